// Files that other programs change, delete or bring back while they are
// open: the back end's change events for the watched files, a poll of each
// file's stat answer (the whole version, not the time alone), a check when
// the window gets the focus and, for events that came under a dialog, when
// the dialog closes. A clean tab is reloaded (as one undoable edit), a dirty
// one asks, a deleted file's tab stays open as unsaved text.

import { translate } from '../i18n/index.js';
import { isModalOpen, onAllDialogsClosed, showChoice } from '../shell/dialogs.js';
import { isNative } from '../shell/native.js';
import { cancelLater, later } from '../shell/pending.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { DELETED_BASELINE, dirtyOf, hasFile, metaKey, textOf } from '../documents/doc-model.js';
import { diskForm, formOf, sameDiskForm } from '../documents/disk-form.js';
import { decodeAsOffPage } from '../documents/disk-text.js';
import { nextFrameTurn } from '../shell/frame-turn.js';
import { changedOnDisk, linkRepointed, takeStamp } from '../documents/disk-stamp.js';
import { NativeFS, listenEvent } from '../documents/native-fs.js';

export const EVENT_COLLECT_MS = 150;
export const BUSY_RETRY_MS = 300;
export const WATCH_SYNC_MS = 300;
export const POLL_MS = 4000;

const filePath = (doc) => [...doc.path, doc.name];

// document -> the saved state it held before its file went missing, so that
// a file that comes back tells a tab nobody edited from one with edits.
const beforeMissing = new WeakMap();

/** True when a document shows the file that a change event names. */
export function docShowsFile(doc, drive, path) {
  return !!doc && hasFile(doc) && doc.vfs instanceof NativeFS && doc.vfs.drive === drive && Array.isArray(path) && filePath(doc).join('/') === path.join('/');
}

/** A file's key in the back end's list of files it cannot watch. */
const watchKey = (doc) => JSON.stringify([doc.drive, ...filePath(doc)]);

/** The watch list: every open file on a native drive, in tab order. */
export function watchList(docs) {
  const list = [];
  for (const doc of docs) {
    if (!hasFile(doc) || !(doc.vfs instanceof NativeFS)) continue;
    list.push({ drive: doc.drive, path: filePath(doc) });
  }
  return list;
}

/** The open files other programs change, delete or bring back. */
class DiskWatch {
  #ctx;
  #checking = false;
  #diskTimer = 0;
  #changedSoon = new Set();
  #changedTimer = 0;
  #watchSyncTimer = 0;
  #watchedKey = '';
  #unwatched = new Set();
  #nativeWatch = false;
  #afterDialog = new Set();
  #afterDialogTimer = 0;
  // The git marks ask again at the focus on their own.
  #onFocusCheck = () => this.checkDiskChanges();

  constructor(ctx) {
    this.#ctx = ctx;
    /** Whether changed files are looked at and reloaded; the toggle and the settings dialog set it. */
    this.autoReload = readSetting('autoReload');
  }

  /** The watch list last handed to the back end, as its key. */
  get watchedKey() {
    return this.#watchedKey;
  }

  /** True while a disk check runs. */
  get checkingDisk() {
    return this.#checking;
  }

  /** Files the user deleted in the program itself: their tabs are marked at once. */
  filesRemoved(docs) {
    for (const doc of docs) if (!doc.missing && this.#ctx.workbench.docs.includes(doc)) this.markMissing(doc);
  }

  watchDisk() {
    window.addEventListener('focus', this.#onFocusCheck);
    // Files whose change events came while a dialog was open are looked
    // at as soon as the last dialog closes, once the code that waited for
    // the dialog has run on.
    this.#ctx.addDisposer(
      onAllDialogsClosed(() => {
        if (!this.#afterDialog.size) return;
        cancelLater(this.#afterDialogTimer);
        this.#afterDialogTimer = later(
          () => {
            this.#afterDialogTimer = 0;
            const set = new Set([...this.#afterDialog].filter((doc) => this.#ctx.workbench.docs.includes(doc)));
            this.#afterDialog.clear();
            if (set.size) this.checkDiskChanges(set);
          },
          0,
          'the disk check',
        );
      }),
    );
    this.#listenDiskChanges();
    this.#pollDisk();
  }

  // The poll looks at the files no change event tells of: every open file
  // without the back end's watch, else only those it cannot vouch for (on a
  // network share, say). While there are none no timer runs at all, so an
  // idle window sleeps.
  #pollDisk() {
    const polled = () => (this.#nativeWatch ? this.#ctx.workbench.docs.filter((doc) => this.#unwatched.has(watchKey(doc))) : null);
    const want = !this.#nativeWatch || this.#unwatched.size > 0;
    if (want === !!this.#diskTimer) return;
    clearInterval(this.#diskTimer);
    this.#diskTimer = 0;
    if (!want) return;
    this.#diskTimer = setInterval(() => {
      if (document.hidden) return;
      const docs = polled();
      if (!docs) this.checkDiskChanges();
      else if (docs.length) this.checkDiskChanges(new Set(docs));
    }, POLL_MS);
  }

  #listenDiskChanges() {
    if (!isNative()) return;
    try {
      const stop = listenEvent('fs-changed', (payload) => {
        if (!payload || typeof payload.drive !== 'string' || !Array.isArray(payload.path)) return;
        let matched = false;
        for (const doc of this.#ctx.workbench.docs) {
          if (!docShowsFile(doc, payload.drive, payload.path)) continue;
          this.#changedSoon.add(doc);
          matched = true;
        }
        if (matched) this.#checkChangedSoon(EVENT_COLLECT_MS);
      });
      this.#ctx.addDisposer(stop);
      this.#nativeWatch = true;
      this.syncWatch();
    } catch {
      this.#nativeWatch = false;
    }
  }

  // Checks the documents collected from events after a pause.
  #checkChangedSoon(delay) {
    cancelLater(this.#changedTimer);
    this.#changedTimer = later(
      () => {
        this.#changedTimer = 0;
        const set = new Set(this.#changedSoon);
        this.#changedSoon.clear();
        if (set.size) this.checkDiskChanges(set);
      },
      delay,
      'the disk check',
    );
  }

  syncWatch() {
    if (!this.#nativeWatch) return;
    cancelLater(this.#watchSyncTimer);
    this.#watchSyncTimer = later(
      () => {
        this.#watchSyncTimer = 0;
        const list = watchList(this.#ctx.workbench.docs);
        const key = JSON.stringify(list);
        if (key === this.#watchedKey) return;
        this.#watchedKey = key;
        NativeFS.watch(list)
          .then(
            (unwatched) => unwatched,
            () => {
              this.#watchedKey = '';
              return list; // no watch stands: every file is polled
            },
          )
          .then((unwatched) => {
            if (this.#watchedKey !== '' && this.#watchedKey !== key) return; // a newer list is under way
            this.#unwatched = new Set(unwatched.map((file) => JSON.stringify([file.drive, ...file.path])));
            this.#pollDisk();
          });
      },
      WATCH_SYNC_MS,
      'the file watch',
    );
  }

  /** Checks every open file, or only the documents of `set`. */
  async checkDiskChanges(set) {
    if (!this.autoReload) return;
    if (isModalOpen()) {
      if (set) for (const doc of set) this.#afterDialog.add(doc);
      return;
    }
    if (this.#checking) {
      if (set) {
        for (const doc of set) this.#changedSoon.add(doc);
        this.#checkChangedSoon(BUSY_RETRY_MS);
      }
      return;
    }
    this.#checking = true;
    try {
      const handled = new Set();
      for (const doc of [...this.#ctx.workbench.docs]) {
        if (set && !set.has(doc) && !(doc.twin && set.has(doc.twin))) continue;
        if (!hasFile(doc) || this.#ctx.saving.isSaving(doc) || !this.#ctx.workbench.docs.includes(doc)) continue;
        const twin = this.#ctx.panes.twinOf(doc);
        if (twin && handled.has(twin)) continue;
        handled.add(doc);
        let info;
        try {
          info = await doc.vfs.stat(filePath(doc));
        } catch {
          continue; // the next check tries again
        }
        if (!this.#ctx.workbench.docs.includes(doc) || this.#ctx.saving.isSaving(doc)) continue;
        const gone = !info || info.isDir;
        const view = doc.viewer || doc.hex;
        if (view) {
          await this.#checkViewer(doc, view, gone ? null : info);
          continue;
        }
        if (gone) {
          if (doc.missing) continue;
          this.markMissing(doc);
          this.#ctx.toast(
            translate('"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.', {
              name: doc.name,
            }),
            'error',
          );
          continue;
        }
        if (doc.missing || changedOnDisk(doc, info)) {
          await this.onDiskChange(doc, info);
          this.#ctx.panes.syncTwin(doc);
        } else if (!doc.stamp) {
          // Restored with its time alone: the same time now names the whole version.
          takeStamp(doc, info);
          this.#ctx.panes.syncTwin(doc);
        }
      }
    } finally {
      this.#checking = false;
    }
  }

  // A tab whose file is gone keeps its text as unsaved.
  markMissing(doc) {
    doc.missing = true;
    if (doc.viewer || doc.hex) return;
    beforeMissing.set(doc, { baseline: this.#ctx.documents.baselineOf(doc), meta: this.#ctx.documents.savedMetaOf(doc) });
    this.#ctx.documents.markSaved(doc, DELETED_BASELINE);
    doc.dirty = true;
    this.#ctx.panes.updateTab(doc);
    this.#ctx.panes.updateTitle();
  }

  // A huge-file or hex viewer follows its file; it has no text of its own to keep.
  async #checkViewer(doc, view, info) {
    if (!info) {
      if (doc.missing) return;
      doc.missing = true;
      this.#ctx.toast(translate('"{name}" was deleted or moved by another program.', { name: doc.name }), 'error');
      return;
    }
    if (!doc.missing && !changedOnDisk(doc, info)) return;
    delete doc.missing;
    takeStamp(doc, info);
    try {
      if (typeof view.refresh === 'function') await view.refresh();
    } catch (err) {
      this.#ctx.toast(err instanceof Error ? err.message : String(err), 'error');
    }
  }

  /** `info` is the stat answer that showed the change. */
  async onDiskChange(doc, info) {
    let decoded;
    let value;
    const ed = doc.editor;
    const { stamp, mtime } = doc;
    try {
      decoded = await decodeAsOffPage(await doc.vfs.readBytes(filePath(doc)), doc.encoding);
      // A long text becomes the engine's document between keys. What the
      // user types meanwhile is not lost: the text is compared, and the
      // tab's state read, only once it is ready, in the same task as the
      // reload (or the question).
      if (this.#ctx.workbench.docs.includes(doc) && doc.editor === ed && typeof ed.prepareValue === 'function') {
        value = await ed.prepareValue(decoded.pieces, () => nextFrameTurn('reloading a file'));
      }
    } catch {
      return; // the time stays, so the next check reads again
    }
    if (!this.#ctx.workbench.docs.includes(doc)) return;
    // Saved (or read again) meanwhile: the next check looks at the disk anew.
    if (this.#ctx.saving.isSaving(doc) || doc.stamp !== stamp || doc.mtime !== mtime) return;
    if (doc.editor !== ed) value = undefined;
    const wasMissing = !!doc.missing;
    // A tab whose file went missing is unsaved only for the edits made
    // since the version it last held; one nobody edited follows the file.
    const kept = wasMissing ? beforeMissing.get(doc) : null;
    const edited = wasMissing ? !kept || dirtyOf(doc, kept.baseline, kept.meta) : doc.dirty;
    delete doc.missing;
    beforeMissing.delete(doc);
    const name = doc.name;
    if (value ? doc.editor.sameAs(value) : decoded.text === doc.editor.getValue()) {
      takeStamp(doc, info);
      this.#ctx.documents.markSaved(doc, decoded.text, value ? doc.editor.snapshot() : undefined, diskForm(decoded));
      this.#ctx.documents.setSavedMeta(doc, metaKey(decoded));
      this.#ctx.documents.computeDirty(doc);
      this.#ctx.panes.updateTab(doc);
      this.#ctx.panes.updateTitle();
      return;
    }
    if (!wasMissing && this.#holdsDiskVersion(doc, decoded)) {
      // Only the file's status changed (its mode, owner or times): the
      // bytes are the ones the tab was read or saved with.
      takeStamp(doc, info);
      return;
    }
    if (edited) {
      this.#ctx.workbench.activate(doc);
      const target = linkRepointed(stamp, info);
      const answer = await showChoice(
        translate('File changed on disk'),
        target
          ? translate(
              '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?',
              { name, target },
            )
          : translate('"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?', { name }),
        [
          { label: translate('Keep mine'), value: 'keep', primary: true, key: 'k' },
          { label: translate('Reload from disk'), value: 'reload', key: 'r' },
        ],
      );
      if (!this.#ctx.workbench.docs.includes(doc)) return;
      if (doc.editor !== ed) value = undefined;
      if (answer !== 'reload') {
        // The tab keeps its text; the version on disk is the one it was
        // shown, so the next save overwrites that version without asking
        // again, and no other.
        takeStamp(doc, info);
        this.#ctx.documents.markSaved(doc, decoded.text, null, diskForm(decoded));
        this.#ctx.documents.setSavedMeta(doc, metaKey(decoded));
        this.#ctx.documents.computeDirty(doc);
        this.#ctx.panes.updateTab(doc);
        this.#ctx.panes.updateTitle();
        return;
      }
    }
    this.#reloadFromDisk(doc, decoded, info, value);
    this.#ctx.toast(translate('"{name}" was changed by another program and has been reloaded.', { name }));
  }

  // True when the decoded file is the very version the tab's baseline holds.
  #holdsDiskVersion(doc, decoded) {
    const base = this.#ctx.documents.baselineOf(doc);
    if (base === undefined || base === DELETED_BASELINE) return false;
    if (this.#ctx.documents.savedMetaOf(doc) !== metaKey(decoded)) return false;
    return sameDiskForm(formOf(base), diskForm(decoded)) && textOf(base) === decoded.text;
  }

  /**
   * The disk's text as one undoable edit, and the disk's encoding state;
   * `value` is the engine's own document of that text when it made one.
   */
  #reloadFromDisk(doc, decoded, info, value) {
    doc.encoding = decoded.encoding;
    doc.bom = decoded.bom;
    doc.eol = decoded.eol;
    // A read-only tab (a binary file) follows its file too.
    const readOnly = !!doc.editor.isReadOnly?.();
    if (readOnly) doc.editor.setReadOnly(false);
    if (value && typeof doc.editor.replaceAllValue === 'function') doc.editor.replaceAllValue(value);
    else doc.editor.replaceAll(decoded.text);
    if (readOnly) doc.editor.setReadOnly(true);
    this.#ctx.documents.markSaved(doc, decoded.text, value && doc.editor.sameAs(value) ? doc.editor.snapshot() : undefined, diskForm(decoded));
    takeStamp(doc, info);
    this.#ctx.documents.computeDirty(doc);
    doc.dirty = false;
    this.#ctx.panes.updateTab(doc);
    this.#ctx.panes.updateTitle();
    if (doc === this.#ctx.workbench.active) this.#ctx.emit('status-changed', doc.editor.status());
  }

  toggleAutoReload() {
    this.autoReload = !this.autoReload;
    setSetting('autoReload', this.autoReload);
    this.#ctx.toast(
      this.autoReload ? translate('Files changed by other programs are reloaded') : translate('Files changed by other programs are no longer checked'),
    );
    if (this.autoReload) this.checkDiskChanges();
  }

  dispose() {
    window.removeEventListener('focus', this.#onFocusCheck);
    clearInterval(this.#diskTimer);
    cancelLater(this.#changedTimer);
    cancelLater(this.#watchSyncTimer);
    cancelLater(this.#afterDialogTimer);
    this.#diskTimer = 0;
  }
}

export const feature = {
  name: 'disk-watch',
  requires: ['documents', 'panes', 'saving', 'workbench'],
  create: (ctx) => new DiskWatch(ctx),
  settings: (watch) => ({
    autoReload: flagApplier(
      () => watch.autoReload,
      () => watch.toggleAutoReload(),
    ),
  }),
  listeners: (watch) => ({
    'tabs-changed': () => watch.syncWatch(),
    // Files the user deleted in the program itself: the disk check has nothing to tell.
    'files-removed': (docs) => watch.filesRemoved(docs),
  }),
  start: (watch) => ({ running: () => watch.watchDisk() }),
  commands: (watch) => ({
    'file.autoReload': () => watch.toggleAutoReload(),
  }),
};
