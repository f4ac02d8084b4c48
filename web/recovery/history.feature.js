// The controller side of local history: the version on disk is kept before a
// save or a replace overwrites it, and the "File history" dialog brings one
// back into the tab.

import { translate } from '../i18n/index.js';
import { showConfirm } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { fieldApplier } from '../shell/setting-table.js';
import { decodeBytes } from '../encodings/encoding.js';
import { HISTORY_MAX_FILE_BYTES, HISTORY_TOTAL_CHARS, LazyHistoryStore, historyFileKey, lineCount, pruneHistory } from './history.js';

async function fileBytes(reader, path) {
  const file = await reader.read(path);
  return file ? new Uint8Array(await file.arrayBuffer()) : null;
}

/** The versions kept of the files the page saves over. */
class History {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
    /** The store the versions live in (the page's own unless the services give one). */
    this.store = ctx.services.history ?? new LazyHistoryStore();
    // Both are read at each save; the settings dialog sets them.
    this.historyOn = readSetting('historyOn');
    this.historyPerFile = readSetting('historyPerFile');
    ctx.addSettings({ historyOn: fieldApplier(this, 'historyOn', setSetting), historyPerFile: fieldApplier(this, 'historyPerFile', setSetting) });
  }

  /** The versions kept of a document's file, newest first. */
  async keptVersions(doc) {
    return this.store ? [...(await this.store.list(historyFileKey(doc.drive, doc.path, doc.name)))].reverse() : [];
  }

  /** One kept version with its text, or null. */
  keptVersion(id) {
    return this.store.get(id);
  }

  /**
   * Keeps the file's current disk version before it is overwritten with
   * `newText`. Never fails: whatever goes wrong, the version is simply not
   * kept. `encoding`, when the caller knows the file's encoding, decodes
   * the bytes the way the document reads them.
   */
  async keepFromDisk(reader, path, reason, newText, encoding, known) {
    if (!this.historyOn || !reader || !Array.isArray(path) || !path.length) return;
    try {
      if (typeof reader.stat === 'function' || known) {
        // A stat the caller just took needs no second one.
        const entry = known || (await reader.stat(path));
        if (!entry || entry.isDir || entry.size > HISTORY_MAX_FILE_BYTES) return;
      }
      // The bytes alone: the time a File would carry is not needed here.
      const bytes = typeof reader.readBytes === 'function' ? await reader.readBytes(path) : await fileBytes(reader, path);
      if (!bytes || bytes.byteLength > HISTORY_MAX_FILE_BYTES) return;
      const text = decodeBytes(bytes, encoding || undefined).text;
      if (text === newText) return;
      await this.keepVersion(historyFileKey(reader.drive, path.slice(0, -1), path[path.length - 1]), text, reason);
    } catch {
      // a version that cannot be kept never stops the write
    }
  }

  /**
   * Keeps the version a save is about to replace. `entry` is the stat the
   * save just took; when it is the version the document was read or last
   * saved with, `knownText()` (the saved baseline) is that version's text
   * and the file is not read back. Any other version is read from the disk.
   * `newText` is the text being written, or a function that makes it.
   */
  async keepSavedVersion(doc, path, entry, knownText, newText) {
    if (!this.historyOn || !doc.vfs || entry.size > HISTORY_MAX_FILE_BYTES) return;
    const diskText = knownText();
    const text = typeof newText === 'function' ? newText() : newText;
    if (diskText === null) return this.keepFromDisk(doc.vfs, path, 'save', text, doc.encoding, entry);
    if (diskText === text) return;
    try {
      await this.keepVersion(historyFileKey(doc.vfs.drive, path.slice(0, -1), path[path.length - 1]), diskText, 'save');
    } catch {
      // a version that cannot be kept never stops the write
    }
  }

  async keepVersion(file, text, reason) {
    const store = this.store;
    if (!store) return;
    const known = await store.list(file);
    const newest = known[known.length - 1];
    if (newest && newest.size === text.length) {
      const full = await store.get(newest.id);
      if (full && full.text === text) return;
    }
    await store.add({ file, time: Date.now(), size: text.length, lines: lineCount(text), reason, text });
    const all = await store.list();
    for (const id of pruneHistory(all, this.historyPerFile, HISTORY_TOTAL_CHARS)) await store.delete(id);
  }

  async openHistory(doc = this.#ctx.workbench.active) {
    const ctx = this.#ctx;
    if (!doc) return;
    if (doc.viewer) {
      ctx.toast(translate('The huge-file viewer keeps no history: the file is never changed here.'));
      return;
    }
    if (doc.hex) {
      ctx.toast(translate('The hex viewer keeps no history: the file is never changed here.'));
      return;
    }
    if (!doc.vfs || !doc.path || !doc.drive) {
      ctx.toast(translate('"{name}" is not saved to a file yet: there is no history.', { name: doc.name }));
      return;
    }
    try {
      const versions = await this.keptVersions(doc);
      if (!versions.length) {
        ctx.toast(
          this.historyOn
            ? translate('No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.', {
                name: doc.name,
              })
            : translate('Local history is off (Settings > Files).'),
        );
        return;
      }
      const { historyDialog } = await import('./history-dialog.js');
      const text = await historyDialog({
        name: doc.name,
        versions,
        load: (id) => this.keptVersion(id),
        current: () => doc.editor.getValue(),
      });
      if (text === null || !ctx.workbench.docs.includes(doc)) return;
      ctx.workbench.activate(doc);
      doc.editor.replaceAll(text);
      ctx.toast(translate('Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.'));
    } catch (err) {
      if (err?.name !== 'CancelError') ctx.toast(errorText(err), 'error');
    }
  }

  async clearHistory() {
    const ctx = this.#ctx;
    const ok = await showConfirm(
      translate('Delete local history'),
      translate('Delete every kept version of every file? The files themselves are not touched.'),
      translate('Delete'),
      true,
    );
    if (!ok) return;
    try {
      await this.store?.clear();
      ctx.toast(translate('Local history deleted.'));
    } catch (err) {
      ctx.toast(errorText(err), 'error');
    }
  }
}

export const feature = {
  name: 'history',
  requires: ['workbench'],
  create: (ctx) => new History(ctx),
  commands: (history) => ({
    'file.history': () => history.openHistory(),
  }),
};
