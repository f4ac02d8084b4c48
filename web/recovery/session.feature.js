// Session restore: the open tabs as a record in the settings store and the
// unsaved texts as backups, saved shortly after every change and brought
// back at the next start, also after the program was killed.

import { translate, translatePlural } from '../i18n/index.js';
import { showConfirm } from '../shell/dialogs.js';
import { CancelError, errorText } from '../shell/errors.js';
import { isNative, nativeInfo, storageProblem } from '../shell/native.js';
import { cancelLater, later } from '../shell/pending.js';
import { paneOf } from '../workbench/panes.feature.js';
import { showProgress } from '../shell/progress.js';
import { getSetting, readSetting, setSetting, watchRefusedWrites } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { detectLanguage } from '../editor/languages.js';
import { hasFile, metaKey } from '../documents/doc-model.js';
import { makeBackupStore, TwoLevelBackupStore } from './backup-stores.js';
import { SavePace } from './save-pace.js';
import { makeElement } from '../ui/dom.js';
import { diskForm } from '../documents/disk-form.js';
import { decodeAs } from '../documents/disk-text.js';
import { takeStamp } from '../documents/disk-stamp.js';
import { VIEWER_ONLY_BYTES, freshSnapshot } from '../documents/opening.feature.js';
import { adoptionKey, buildSession, makeRunId, mergeSession, staleBackupKeys, unnamedBackupKeys, validateSession } from './session-record.js';

/** A session save follows the first unsaved change by this much. */
export const SESSION_DELAY_MS = 1500;
const SESSION_MIN_DELAY_MS = 250;
export const RESTORE_WORKERS = 6;
export const RESTORE_PROGRESS_MS = 300;
/** While no backup would be deleted, the web storage's disk is checked at most this often. */
export const STORAGE_CHECK_MS = 5000;

const isText = (v) => typeof v === 'string';

// Resolves once the page has drawn a frame; a hidden page draws none, so
// the wait is cut short there (and is none without a page).
const FRAME_WAIT_MS = 100;
const nextFrame = () =>
  typeof requestAnimationFrame === 'function'
    ? new Promise((r) => {
        requestAnimationFrame(() => setTimeout(r, 0));
        setTimeout(r, FRAME_WAIT_MS);
      })
    : Promise.resolve();

// The backup of a key with whether one of two stores could not answer (a
// newer copy may then sit where it could not be read).
async function readBackup(store, key) {
  if (store instanceof TwoLevelBackupStore) {
    const found = await store.getStamped(key);
    return found ? { text: found.text, partial: !!found.partial } : null;
  }
  const text = await store.get(key);
  return text === null || text === undefined ? null : { text, partial: false };
}

/** The status-bar note while backups go to the web view's storage: the short text and the sentence. */
export function backupFallbackNote(err) {
  return {
    text: translate('Backups in web storage'),
    title: translate("The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.", {
      msg: errorText(err),
    }),
  };
}

/** The status-bar note while the web view's storage refuses writes: the short text and the sentence. */
export function storageRefusedNote(err) {
  return {
    text: translate('Settings not kept'),
    title: translate(
      "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.",
      { msg: errorText(err) },
    ),
  };
}

function clampOffset(value, length) {
  const n = Number(value);
  return Number.isFinite(n) ? Math.max(0, Math.min(Math.trunc(n), length)) : 0;
}

/** The open tabs kept as a record and their unsaved texts as backups, brought back at the next start. */
class Session {
  #ctx;
  #store;
  // this run's id: the prefix of its backup keys
  #run = makeRunId();
  // backup key -> the change count of the text written under it
  #written = new Map();
  // keys of an earlier run's backups taken over by this one
  #restoredKeys = new Set();
  // adoption keys of the earlier run's tabs this one brought back
  #adoptedKeys = new Set();
  #timer = 0;
  #saving = null;
  // the running session save gave way to a file save
  #overtaken = false;
  #savePace = new SavePace();
  #due = 0;
  #armedAt = 0;
  // The status bar's backup note and portable badge, made on first use.
  #fields = null;
  // The note is said once the shell is laid out, in the status bar, while
  // backups cannot reach the folder or the web view's storage refuses
  // writes (the graver of the two).
  #noteMounted = false;
  #backupNote = null;
  #storageNote = null;
  #storageCheckedAt = 0;
  #unnamedOffer = null;
  #unwatch;
  #onUnload = (e) => {
    if (this.sessionOn) {
      this.saveSessionNow();
      return;
    }
    if (this.#ctx.workbench.docs.some((d) => d.dirty)) {
      e.preventDefault();
      e.returnValue = '';
    }
  };
  #onHide = () => this.saveSessionNow();

  constructor(ctx) {
    this.#ctx = ctx;
    /** Whether the tabs are kept; the toggle and the settings dialog change it. */
    this.sessionOn = readSetting('sessionRestore');
    /** True once the restore at start is over: saves wait for it. */
    this.sessionReady = false;
    this.#store = ctx.services.store ?? makeBackupStore(isNative());
    this.#unwatch = watchRefusedWrites((err) => this.#noteStorageRefused(err));
    this.#store.onFallback = (err) => {
      this.#backupNote = backupFallbackNote(err);
      this.#showNote();
    };
    this.#store.onRecover = () => {
      this.#backupNote = null;
      this.#showNote();
    };
  }

  /** The store the backups live in. */
  get store() {
    return this.#store;
  }

  /** This run's id, the prefix of its backup keys. */
  get run() {
    return this.#run;
  }

  /** Backup key -> the change count of the text last written under it. */
  get written() {
    return this.#written;
  }

  /** The earlier run's backup keys this run took over. */
  get restoredKeys() {
    return this.#restoredKeys;
  }

  /** The adoption keys of the earlier run's tabs this run brought back. */
  get adoptedKeys() {
    return this.#adoptedKeys;
  }

  /** The timer of the next session save, or 0. */
  get sessionTimer() {
    return this.#timer;
  }

  /** The session save under way, or null. */
  get sessionSaving() {
    return this.#saving;
  }

  /** The status bar's note while backups go to the web view's storage, or null. */
  get backupNote() {
    return this.#backupNote;
  }

  /** The status bar's note while the web view's storage refuses writes, or null. */
  get storageNote() {
    return this.#storageNote;
  }

  get #status() {
    return (this.#fields ??= {
      backup: makeElement('span', { cls: 'st-backup' }),
      portable: makeElement('span', { cls: 'st-portable' }),
    });
  }

  /** Where the backup note and the portable badge go on the page. */
  parts() {
    return [
      { place: 'status-right', order: 50, el: this.#status.backup },
      { place: 'status-right', order: 60, el: this.#status.portable },
    ];
  }

  #showNote() {
    if (!this.#noteMounted) return;
    const note = this.#storageNote ?? this.#backupNote;
    this.#status.backup.textContent = note?.text ?? '';
    this.#status.backup.title = note?.title ?? '';
  }

  #noteStorageRefused(err) {
    if (this.#storageNote) return;
    this.#storageNote = storageRefusedNote(err);
    this.#showNote();
  }

  #noteStorageTaken() {
    if (!this.#storageNote) return;
    this.#storageNote = null;
    this.#showNote();
  }

  /** The backup note is said from the layout on. */
  mountNote() {
    this.#noteMounted = true;
    this.#showNote();
  }

  /** The portable badge: shown only when the back end runs from a portable folder. */
  showPortableBadge() {
    const el = this.#status.portable;
    if (nativeInfo()?.portable) {
      el.textContent = translate('Portable');
      el.title = translate('Portable mode: settings, session and history are kept in a data folder next to the program.');
    } else {
      el.textContent = '';
      el.title = '';
    }
  }

  /** The start's restore step: the last session back when it is kept. */
  async restoreAtStart() {
    try {
      if (this.sessionOn) await this.restoreSession();
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
    } finally {
      this.sessionReady = true;
    }
  }

  /** Offers, once, the backups the restored record does not name; settles when answered. */
  offerUnnamed() {
    const offer = this.#unnamedOffer;
    this.#unnamedOffer = null;
    return offer ? offer() : Promise.resolve();
  }

  /** Saves on leaving the page, or asks about unsaved changes when nothing is kept. */
  watchUnload() {
    window.addEventListener('beforeunload', this.#onUnload);
  }

  /** Once running: the backups nobody named are offered, and hiding the page saves. */
  startRunning() {
    this.offerUnnamed().catch((err) => this.#ctx.toast(errorText(err), 'error'));
    window.addEventListener('pagehide', this.#onHide);
  }

  /**
   * A session save soon. The first change after a save arms the timer and
   * later ones leave it running, so steady typing is backed up within
   * 1.5 s of its first unsaved character instead of only after a pause.
   * The wait leaves room for the write itself, judged on the safe side
   * (`SavePace`): the slowest of the recent saves, scaled to the
   * characters this one will write, so a large paste, a busy machine or
   * the first backup of a big tab brings the save forward.
   */
  scheduleSession() {
    if (!this.sessionOn || !this.sessionReady) return;
    const now = Date.now();
    if (!this.#timer) this.#armedAt = now;
    const due = this.#armedAt + Math.max(SESSION_MIN_DELAY_MS, SESSION_DELAY_MS - this.#expectedSaveMs());
    if (this.#timer && due >= this.#due) return;
    cancelLater(this.#timer);
    this.#due = due;
    this.#timer = later(
      () => {
        this.#timer = 0;
        return this.saveSessionNow();
      },
      Math.max(0, due - now),
      'the session save',
    );
  }

  // The characters the next save writes: the texts that changed since their last write.
  #pendingBackupChars() {
    let chars = 0;
    for (const doc of this.#ctx.workbench.docs) {
      if (!doc.dirty || !doc.editor || this.#written.get(`${this.#run}-${doc.id}`) === (doc.changeCount || 0)) continue;
      chars += typeof doc.editor.docLength === 'function' ? doc.editor.docLength() : doc.editor.getValue().length;
    }
    return chars;
  }

  #expectedSaveMs() {
    return Math.min(SESSION_DELAY_MS - SESSION_MIN_DELAY_MS, this.#savePace.estimate(this.#pendingBackupChars()));
  }

  /** The documents a session keeps, as plain records, and the active one's place. */
  #sessionItems() {
    const items = [];
    let activeIndex = -1;
    const current =
      this.#ctx.workbench.active && this.#ctx.workbench.active.isClone
        ? this.#ctx.panes.twinOf(this.#ctx.workbench.active) || this.#ctx.workbench.active
        : this.#ctx.workbench.active;
    for (const doc of this.#ctx.workbench.docs) {
      if (doc.temp || doc.viewer || doc.hex) continue;
      if (doc.isClone && this.#ctx.panes.twinOf(doc)) continue;
      const ed = doc.editor;
      if (!ed) continue;
      if (doc === current) activeIndex = items.length;
      const pane = paneOf(doc);
      items.push({
        id: doc.id,
        name: doc.name,
        drive: doc.drive,
        path: Array.isArray(doc.path) ? doc.path : [],
        encoding: doc.encoding,
        bom: doc.bom,
        eol: doc.eol,
        language: doc.language,
        manualLanguage: doc.manualLanguage,
        dirty: !!doc.dirty,
        mtime: doc.mtime,
        caret: [ed.selectionStart(), ed.selectionEnd()],
        bookmarks: typeof ed.bookmarks === 'function' ? ed.bookmarks() : undefined,
        pinned: !!doc.pinned,
        readOnly: !!ed.isReadOnly?.(),
        // The engine's snapshot where it has one: the store encodes it in slices.
        text: () => (typeof ed.snapshot === 'function' ? ed.snapshot() : ed.getValue()),
        noFile: !hasFile(doc),
        pane,
        shown: this.#ctx.workbench.panes[pane]?.active === doc,
      });
    }
    return { items, activeIndex };
  }

  /** Saves the record and the changed backups; true when every step worked. */
  async saveSessionNow() {
    if (!this.sessionOn || !this.sessionReady) return true;
    cancelLater(this.#timer);
    this.#timer = 0;
    while (this.#saving) await this.#saving.catch(() => {});
    if (!this.sessionOn || !this.sessionReady) return true;
    const started = Date.now();
    const chars = this.#pendingBackupChars();
    const run = this.writeSession();
    this.#saving = run;
    try {
      return await run;
    } finally {
      if (this.#saving === run) this.#saving = null;
      const overtaken = this.#overtaken;
      this.#overtaken = false;
      // A save cut short says nothing of how long a whole one takes.
      if (!overtaken) this.#savePace.note(Date.now() - started, chars);
      // Changes made while this save ran wait on a timer armed with the old estimate.
      if (this.#timer || overtaken) this.scheduleSession();
    }
  }

  // One save: the backups that moved, the merged record, the stale keys.
  async writeSession() {
    const counts = new Map(this.#ctx.workbench.docs.map((d) => [d.id, d.changeCount || 0]));
    const { items, activeIndex } = this.#sessionItems();
    const { session, writes } = buildSession(items, activeIndex, this.#run, this.#written, (id) => counts.get(id) ?? 0, Date.now());
    try {
      for (const w of writes) {
        await this.#store.put(w.key, w.text);
        this.#written.set(w.key, w.version);
      }
      const merged = mergeSession(validateSession(getSetting('session')), session, this.#run, this.#adoptedKeys, Date.now());
      // Backups go only once a record that no longer names them is known
      // to be stored: the store took it, and its disk still takes writes.
      if (!setSetting('session', merged)) return false;
      const keys = await this.#store.keys();
      const stale = staleBackupKeys(merged, keys, this.#run, this.#restoredKeys, Date.now());
      // The disk is asked when a backup would go, and otherwise now and
      // then, so a save while typing costs no write beyond its own.
      const due = stale.length || Date.now() - this.#storageCheckedAt >= STORAGE_CHECK_MS;
      if (due && !(await this.#storageTakesWrites())) return false;
      for (const key of stale) {
        await this.#store.delete(key);
        this.#written.delete(key);
        this.#restoredKeys.delete(key);
      }
      return true;
    } catch (err) {
      if (err instanceof CancelError) {
        // A backup gave way to a save of the same moment; the texts not yet
        // written go in the next session save, in the same order.
        this.#overtaken = true;
        return false;
      }
      this.#ctx.toast(translate('Could not save the session backup: {msg}', { msg: errorText(err) }), 'error');
      return false;
    }
  }

  /**
   * Whether the web view's storage still takes writes: a small write to its
   * database that must reach the disk. A refusal is noted in the status bar
   * (once) and answers false; a store without the check answers true.
   */
  async #storageTakesWrites() {
    // Storage the shell could only keep in memory keeps nothing for the next start.
    if (storageProblem()) {
      this.#noteStorageRefused(new Error(storageProblem()));
      return false;
    }
    if (typeof this.#store.probe !== 'function') return true;
    this.#storageCheckedAt = Date.now();
    try {
      await this.#store.probe();
    } catch (err) {
      this.#noteStorageRefused(err);
      return false;
    }
    this.#noteStorageTaken();
    return true;
  }

  /**
   * Backups that the stored record does not name (a run whose record could
   * not be stored left them): offered in new tabs, and kept when declined.
   */
  async #offerUnnamedBackups(stored) {
    let keys;
    try {
      keys = unnamedBackupKeys(stored, await this.#store.keys(), this.#run);
    } catch {
      return;
    }
    if (!keys.length) return;
    const confirm = this.#ctx.services?.confirm ?? showConfirm;
    const ok = await confirm(
      translate('Unsaved text found'),
      translatePlural(
        'A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?',
        '{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?',
        keys.length,
      ),
      translate('Open'),
    );
    if (!ok) return;
    let last = null;
    for (const key of keys) {
      let text;
      try {
        text = await this.#store.get(key);
      } catch {
        continue;
      }
      if (typeof text !== 'string') continue;
      const doc = this.#ctx.workbench.newDocument({ name: translate('Recovered text'), editor: this.#ctx.editor.makeEditor() });
      doc.editor.setValue(text);
      this.#ctx.documents.markSaved(doc, '');
      doc.language = detectLanguage(doc.name, text).id;
      this.#ctx.editor.applyDocLanguage(doc);
      this.#ctx.documents.computeDirty(doc);
      this.#ctx.workbench.add(doc);
      // Taken over: it goes once a stored record names the new tab's own backup.
      this.#restoredKeys.add(key);
      last = doc;
    }
    if (last) {
      this.#ctx.workbench.activate(last);
      this.#ctx.workbench.renderTabs();
    }
  }

  /** Brings back the tabs of the stored record (once, at start). */
  async restoreSession() {
    const stored = validateSession(getSetting('session'));
    // Asked once the start is done; the saves meanwhile leave these backups alone.
    this.#unnamedOffer = () => this.#offerUnnamedBackups(stored);
    if (!stored || !stored.docs.length) return;
    const entries = stored.docs;
    const outcomes = new Array(entries.length).fill(null);
    let done = 0;
    let lastName = '';
    let progress = null;
    const report = () => progress?.update({ file: lastName, done, total: entries.length, bytesDone: 0, bytesTotal: 0 });
    const timer = setTimeout(() => {
      progress = showProgress(translate('Reopening your tabs...'), false);
      report();
    }, RESTORE_PROGRESS_MS);
    this.#ctx.editorconfig.startSharedReads();
    // The tabs in view are read first and shown as soon as they are there;
    // the others go on meanwhile and join them in the record's order.
    const inView = new Set(entries.map((entry, i) => i).filter((i) => i === stored.active || entries[i].shown));
    const order = [...inView, ...entries.map((entry, i) => i).filter((i) => !inView.has(i))];
    let shownEarly = null;
    const placed = { docs: new Set(), active: null };
    const restoreAt = async (index) => {
      lastName = entries[index].name;
      report();
      try {
        outcomes[index] = await this.#restoreEntry(entries[index]);
      } catch {
        outcomes[index] = { result: null, unread: true };
      }
      done += 1;
      report();
      inView.delete(index);
      if (!inView.size && !shownEarly) {
        // The tabs in view are there to be used: no dialog opens over them
        // now (it would take the keys the user types into them, a save
        // among them), and one that opened goes; the rest join quietly.
        clearTimeout(timer);
        progress?.close();
        progress = null;
        shownEarly = this.#showRestoredEarly(entries, outcomes, stored.active, placed);
      }
    };
    let next = 0;
    const worker = async () => {
      while (next < order.length) await restoreAt(order[next++]);
    };
    try {
      await Promise.all(Array.from({ length: Math.min(RESTORE_WORKERS, entries.length) }, worker));
      await shownEarly;
    } finally {
      clearTimeout(timer);
      progress?.close();
      this.#ctx.editorconfig.endSharedReads();
    }

    // Only what was really read counts as taken over from the old run: a
    // backup that could not be read stays, with its key, for a later start.
    let failed = 0;
    const unread = [];
    entries.forEach((entry, i) => {
      const outcome = outcomes[i];
      if (outcome.unread) {
        unread.push(entry.name);
        if (!outcome.result) failed += 1;
        return;
      }
      // A backup read while one store could not answer stays for a later start.
      if (isText(entry.backup) && !outcome.keepBackup) this.#restoredKeys.add(entry.backup);
      const adoption = adoptionKey(entry);
      if (adoption !== null) this.#adoptedKeys.add(adoption);
    });

    for (const [i, outcome] of outcomes.entries()) {
      if (outcome.result !== 'big') continue;
      const entry = entries[i];
      try {
        await this.#ctx.viewers.openViewer(this.#ctx.documents.nativeFs(entry.drive), [...entry.path], entry.name);
      } catch {
        failed += 1;
      }
    }

    for (const outcome of outcomes) if (!outcome.result && !outcome.unread) failed += 1;
    await this.#showRestored(entries, outcomes, stored.active, placed);
    for (const name of unread) {
      this.#ctx.toast(translate('The unsaved text of "{name}" could not be read now; its backup is kept for the next start.', { name }), 'error');
    }
    if (failed) {
      this.#ctx.toast(
        translatePlural('{n} tab of the last session could not be restored.', '{n} tabs of the last session could not be restored.', failed),
        'error',
      );
    }
  }

  // Puts the restored documents among the tabs in the record's order and
  // shows the ones that were in view; answers whether any came back. The
  // documents of an earlier call (`placed`: those and the one it made
  // active) are taken out and put back in order, except those the user
  // closed meanwhile; a tab the user chose meanwhile stays active.
  async #showRestored(entries, outcomes, active, placed) {
    const restored = [];
    const shown = new Set();
    const chosen =
      placed.active && this.#ctx.workbench.active !== placed.active && this.#ctx.workbench.docs.includes(this.#ctx.workbench.active)
        ? this.#ctx.workbench.active
        : null;
    outcomes.forEach((outcome, i) => {
      const doc = outcome?.result;
      if (!doc || doc === 'big') return;
      if (placed.docs.has(doc) && !this.#ctx.workbench.docs.includes(doc)) return;
      if (entries[i].pane === 1) doc.pane = 1;
      else delete doc.pane;
      if (entries[i].shown) shown.add(doc);
      restored.push({ doc, index: i });
    });
    if (!restored.length) return false;
    for (const { doc } of restored) this.#ctx.workbench.remove(doc);
    for (const { doc } of restored) this.#ctx.workbench.add(doc);
    this.#ctx.tabs.normalizePinnedOrder();
    this.#ctx.panes.normalizePanes();
    for (const index of [0, 1]) {
      const list = this.#ctx.panes.docsIn(index);
      const pick = list.find((d) => shown.has(d)) || list[0];
      if (pick) this.#ctx.panes.showInPane(index, pick);
    }
    const wanted = restored.find((r) => r.index === active);
    const target = wanted ? wanted.doc : restored[clampOffset(active, restored.length - 1)].doc;
    placed.active = chosen ?? target;
    this.#ctx.workbench.activate(placed.active);
    this.#ctx.workbench.renderTabs();
    for (const { doc } of restored) placed.docs.add(doc);
    return true;
  }

  // The tabs restored so far, shown and drawn while the others are read.
  async #showRestoredEarly(entries, outcomes, active, placed) {
    if (!(await this.#showRestored(entries, outcomes, active, placed))) return;
    await nextFrame();
    globalThis.performance?.mark?.('torvane:restore-shown');
  }

  /** One entry of the record as a document, the text "big", or null. */
  async restoreDoc(entry) {
    return (await this.#restoreEntry(entry)).result;
  }

  // The document of an entry, and whether its backup could not be read.
  async #restoreEntry(entry) {
    let backup = null;
    let unread = false;
    let keepBackup = false;
    if (isText(entry.backup)) {
      try {
        const found = await readBackup(this.#store, entry.backup);
        backup = found ? found.text : null;
        keepBackup = !!found?.partial;
      } catch {
        unread = true;
      }
    }
    let vfs = null;
    let disk = null;
    let mtime = null;
    let read = null;
    if (isText(entry.drive) && Array.isArray(entry.path) && isNative()) {
      vfs = this.#ctx.documents.nativeFs(entry.drive);
      const path = [...entry.path, entry.name];
      // A save of the last run killed half way left its part file here.
      vfs.cleanParts?.(path).catch(() => {});
      try {
        const info = await vfs.stat(path);
        if (info && !info.isDir) {
          if (info.size > VIEWER_ONLY_BYTES) {
            if (!entry.dirty) return { result: 'big', unread, keepBackup };
          } else {
            disk = decodeAs(await vfs.readBytes(path), entry.encoding);
            mtime = info.mtime ?? null;
            read = info;
          }
        }
      } catch {
        disk = null;
      }
    }
    const hasBackup = backup !== null && backup !== undefined;
    let text;
    let fromDisk = false;
    if (entry.dirty && hasBackup) text = backup;
    else if (disk) {
      text = disk.text;
      fromDisk = true;
    } else if (hasBackup) text = backup;
    else if (unread)
      text = ''; // the tab comes back so the user sees which text is missing
    else return { result: null, unread, keepBackup };
    if (entry.dirty && !hasBackup && !unread) {
      this.#ctx.toast(translate('The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.', { name: entry.name }), 'error');
    }

    const useDisk = fromDisk && !entry.dirty;
    const doc = this.#ctx.workbench.newDocument({
      name: entry.name,
      encoding: useDisk ? disk.encoding : entry.encoding,
      bom: useDisk ? disk.bom : !!entry.bom,
      eol: useDisk ? disk.eol : isText(entry.eol) ? entry.eol : '\n',
      language: isText(entry.language) ? entry.language : 'plaintext',
      manualLanguage: !!entry.manualLanguage,
      dirty: false,
      mtime: mtime ?? (Number(entry.mtime) || 0),
      editor: this.#ctx.editor.makeEditor(),
    });
    if (read) takeStamp(doc, read);
    if (vfs) {
      doc.drive = entry.drive;
      doc.path = [...entry.path];
      doc.vfs = vfs;
    }
    doc.editor.setValue(text);
    // A binary file comes back read-only, as it opened, unless the tab was
    // editable ("Edit anyway"); its edits come back editable.
    if (useDisk && disk.binary && entry.readOnly !== false) doc.editor.setReadOnly(true);
    const baseline = vfs ? (disk ? disk.text : '') : entry.dirty ? '' : text;
    // As at opening: the engine's snapshot stands for the text it was just
    // given, and another baseline is known not to be its text; neither is
    // read back from the engine.
    const snapshot = baseline === text ? freshSnapshot(doc.editor) : null;
    this.#ctx.documents.markSaved(doc, baseline, snapshot, disk ? diskForm(disk) : null);
    if (disk) this.#ctx.documents.setSavedMeta(doc, metaKey(disk));
    if (!doc.manualLanguage) doc.language = detectLanguage(doc.name, text).id;
    this.#ctx.editor.applyDocLanguage(doc);
    this.#ctx.documents.computeDirty(doc);
    const caret = Array.isArray(entry.caret) ? entry.caret : [];
    doc.editor.setSelection(clampOffset(caret[0], text.length), clampOffset(caret[1] ?? caret[0], text.length));
    if (Array.isArray(entry.bookmarks) && typeof doc.editor.setBookmarks === 'function') doc.editor.setBookmarks(entry.bookmarks);
    if (entry.pinned) doc.pinned = true;
    try {
      await this.#ctx.editorconfig.loadEditorConfig(doc);
    } catch {
      // the document opens without its EditorConfig
    }
    return { result: doc, unread, keepBackup };
  }

  /** Session restore on or off; switching off forgets every backup. */
  async toggleSession() {
    if (!this.sessionOn) {
      this.sessionOn = true;
      setSetting('sessionRestore', true);
      this.sessionReady = true;
      await this.saveSessionNow();
      this.#ctx.toast(translate('Torvane will reopen your tabs, unsaved changes included'));
      return;
    }
    const keys = await this.#store.keys().catch(() => []);
    if (keys.length) {
      const ok = await showConfirm(
        translate('Forget unsaved changes?'),
        translatePlural(
          'A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.',
          'Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.',
          keys.length,
        ),
        translate('Switch off'),
        true,
      );
      if (!ok) return;
    }
    this.sessionOn = false;
    setSetting('sessionRestore', false);
    cancelLater(this.#timer);
    this.#timer = 0;
    // The backups go only once no stored record names them any more.
    const forgotten = setSetting('session', null) && (await this.#storageTakesWrites());
    if (forgotten) for (const key of keys) await this.#store.delete(key).catch(() => {});
    this.#written.clear();
    this.#restoredKeys.clear();
    this.#adoptedKeys.clear();
    this.#ctx.toast(translate('Open tabs are no longer remembered; Torvane asks about unsaved changes on exit'));
  }

  dispose() {
    this.#unwatch();
    if (typeof window !== 'undefined') {
      window.removeEventListener('beforeunload', this.#onUnload);
      window.removeEventListener('pagehide', this.#onHide);
    }
    cancelLater(this.#timer);
    this.#timer = 0;
    this.sessionReady = false;
  }
}

export const feature = {
  name: 'session',
  requires: ['documents', 'editor', 'editorconfig', 'panes', 'tabs', 'viewers', 'workbench'],
  create: (ctx) => new Session(ctx),
  settings: (session) => ({
    sessionRestore: flagApplier(
      () => session.sessionOn,
      () => session.toggleSession(),
    ),
  }),
  listeners: (session) => ({
    'tabs-changed': () => session.scheduleSession(),
    'session-changed': () => session.scheduleSession(),
    // The backup follows every edit and the caret.
    'doc-changed': () => session.scheduleSession(),
    'caret-moved': () => session.scheduleSession(),
  }),
  start: (session) => ({
    layout: () => session.mountNote(),
    native: () => session.showPortableBadge(),
    keys: () => session.watchUnload(),
    restore: () => session.restoreAtStart(),
    running: () => session.startRunning(),
  }),
  parts: (session) => session.parts(),
  commands: (session) => ({
    'session.restore': () => session.toggleSession(),
  }),
};
