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
  requires: [],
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

    /** What was recorded as the document's saved text (text, snapshot or record with its form), or undefined. */
    baselineOf(doc) {
      return this.lastSaved.get(doc.id);
    },

    /** Replaces the recorded baseline, its text unchanged (a new disk form, say). */
    replaceBaseline(doc, record) {
      this.lastSaved.set(doc.id, record);
    },

    /** The encoding state the file was saved or read with (`metaKey`), or undefined. */
    savedMetaOf(doc) {
      return this.savedMeta.get(doc.id);
    },

    setSavedMeta(doc, key) {
      this.savedMeta.set(doc.id, key);
    },

    /** A clone or a twin takes over the saved state of the document it shows. */
    shareBaseline(from, to) {
      if (this.lastSaved.has(from.id)) this.lastSaved.set(to.id, this.lastSaved.get(from.id));
      if (this.savedMeta.has(from.id)) this.savedMeta.set(to.id, this.savedMeta.get(from.id));
      else this.savedMeta.delete(to.id);
    },

    computeDirty(doc) {
      doc.dirty = dirtyOf(doc, this.lastSaved.get(doc.id), this.savedMeta.get(doc.id));
      return doc.dirty;
    },

    /**
     * An edit of a document's text. The unsaved mark is brought up to date
     * first, so every listener of "doc-changed" (the tab and the title among
     * them) reads the new state; `changes` is the engine's change set, or
     * null when the engine does not say.
     */
    noteEdit(doc, changes = null) {
      const wasDirty = doc.dirty;
      this.computeDirty(doc);
      doc.changeCount = (doc.changeCount || 0) + 1;
      if (doc.dirty !== wasDirty) this.emit('dirty-changed', doc);
      this.emit('doc-changed', { doc, changes });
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
    // A closed document's saved state goes with it.
    app.on('doc-closed', (doc) => {
      app.lastSaved.delete(doc.id);
      app.savedMeta.delete(doc.id);
    });
  },
};
