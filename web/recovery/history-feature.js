// The controller side of local history: the version on disk is kept before a
// save or a replace overwrites it, and the "File history" dialog brings one
// back into the tab.

import { translate } from '../i18n/index.js';
import { showConfirm } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { fieldApplier } from '../shell/setting-table.js';
import { decodeBytes } from '../encodings/encoding.js';
import {
  HISTORY_MAX_FILE_BYTES,
  HISTORY_TOTAL_CHARS,
  LazyHistoryStore,
  historyFileKey,
  lineCount,
  pruneHistory,
} from './history.js';

export const feature = {
  name: 'history',
  methods: {
    /**
     * Keeps the file's current disk version before it is overwritten with
     * `newText`. Never fails: whatever goes wrong, the version is simply not
     * kept. `encoding`, when the caller knows the file's encoding, decodes
     * the bytes the way the document reads them.
     */
    async keepFromDisk(reader, path, reason, newText, encoding) {
      if (!this.historyOn || !reader || !Array.isArray(path) || !path.length) return;
      try {
        if (typeof reader.stat === 'function') {
          const entry = await reader.stat(path);
          if (!entry || entry.isDir || entry.size > HISTORY_MAX_FILE_BYTES) return;
        }
        const file = await reader.read(path);
        if (!file || file.size > HISTORY_MAX_FILE_BYTES) return;
        const bytes = new Uint8Array(await file.arrayBuffer());
        const text = decodeBytes(bytes, encoding || undefined).text;
        if (text === newText) return;
        await this.keepVersion(historyFileKey(reader.drive, path.slice(0, -1), path[path.length - 1]), text, reason);
      } catch {
        // a version that cannot be kept never stops the write
      }
    },

    async keepVersion(file, text, reason) {
      const store = this.history;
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
    },

    async openHistory(doc = this.active) {
      if (!doc) return;
      if (doc.viewer) {
        this.toast(translate('The huge-file viewer keeps no history: the file is never changed here.'));
        return;
      }
      if (doc.hex) {
        this.toast(translate('The hex viewer keeps no history: the file is never changed here.'));
        return;
      }
      if (!doc.vfs || !doc.path || !doc.drive) {
        this.toast(translate('"{name}" is not saved to a file yet: there is no history.', { name: doc.name }));
        return;
      }
      try {
        const key = historyFileKey(doc.drive, doc.path, doc.name);
        const versions = this.history ? (await this.history.list(key)).reverse() : [];
        if (!versions.length) {
          this.toast(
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
          load: (id) => this.history.get(id),
          current: () => doc.editor.getValue(),
        });
        if (text === null || !this.docs.includes(doc)) return;
        this.activate(doc);
        doc.editor.replaceAll(text);
        this.toast(translate('Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.'));
      } catch (err) {
        if (err?.name !== 'CancelError') this.toast(errorText(err), 'error');
      }
    },

    async clearHistory() {
      const ok = await showConfirm(
        translate('Delete local history'),
        translate('Delete every kept version of every file? The files themselves are not touched.'),
        translate('Delete'),
        true,
      );
      if (!ok) return;
      try {
        await this.history?.clear();
        this.toast(translate('Local history deleted.'));
      } catch (err) {
        this.toast(errorText(err), 'error');
      }
    },
  },
  install(app) {
    app.history = app.services.history ?? new LazyHistoryStore();
    app.historyOn = readSetting('historyOn');
    app.historyPerFile = readSetting('historyPerFile');
    // The history reads both at each save.
    app.addSettings({ historyOn: fieldApplier(app, 'historyOn', setSetting), historyPerFile: fieldApplier(app, 'historyPerFile', setSetting) });
    app.addCommands({
      'file.history': () => app.openHistory(),
    });
  },
};
