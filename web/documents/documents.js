// The document record's controller side: the saved baselines, the dirty
// rule and the file layer of a drive.

import { readSetting, setSetting } from '../shell/settings.js';
import { fieldApplier } from '../shell/setting-table.js';
import { NativeFS } from './native-fs.js';
import { dirtyOf, metaKey, textOf } from './doc-model.js';
import { EOL_CR, EOL_CRLF, EOL_LF } from '../encodings/encoding.js';

function lineEnd(value) {
  return value === EOL_CRLF || value === EOL_CR ? value : EOL_LF;
}

export const feature = {
  name: 'documents',
  methods: {
    /** A new file layer for a drive; layers hold no state and are never cached. */
    nativeFs(drive) {
      return new NativeFS(drive);
    },

    /**
     * Records the saved text (or a snapshot of it) and the encoding state;
     * `form` (`diskForm`) is what the bytes on disk hold beyond the text.
     * Without a snapshot the engine's text is compared with `text` to find
     * one; `null` says the caller knows they differ.
     */
    markSaved(doc, text, snapshot, form = null) {
      const editor = doc.editor;
      let snap = snapshot;
      if (snap === undefined && editor && typeof editor.snapshot === 'function') {
        const sameLength = typeof editor.docLength !== 'function' || editor.docLength() === text.length;
        if (sameLength && editor.getValue() === text) snap = editor.snapshot();
      }
      let record = snap ? { snap, length: text.length } : text;
      if (form) record = { ...(snap ? record : { text }), length: text.length, form };
      this.lastSaved.set(doc.id, record);
      this.savedMeta.set(doc.id, metaKey(doc));
      this.emit('baseline', doc);
    },

    computeDirty(doc) {
      doc.dirty = dirtyOf(doc, this.lastSaved.get(doc.id), this.savedMeta.get(doc.id));
      return doc.dirty;
    },

    textOf(baseline) {
      return textOf(baseline);
    },

    metaKey(doc) {
      return metaKey(doc);
    },
  },
  install(app) {
    app.lastSaved = new Map();
    app.savedMeta = new Map();
    app.newEncoding = readSetting('newEncoding');
    app.newEol = lineEnd(readSetting('newEol'));
    // What new documents get.
    app.addSettings({ newEncoding: fieldApplier(app, 'newEncoding', setSetting), newEol: fieldApplier(app, 'newEol', setSetting) });
  },
};
