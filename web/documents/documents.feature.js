// The document record's controller side: the saved baselines, the dirty
// rule and the file layer of a drive.

import { readSetting, setSetting } from '../shell/settings.js';
import { fieldApplier } from '../shell/setting-table.js';
import { NativeFS } from './native-fs.js';
import { dirtyOf, metaKey } from './doc-model.js';
import { EOL_CR, EOL_CRLF, EOL_LF } from '../encodings/encoding.js';

function lineEnd(value) {
  return value === EOL_CRLF || value === EOL_CR ? value : EOL_LF;
}

/** The saved state of the open documents, and what a new document gets. */
class Documents {
  #ctx;
  // document id -> the saved text, a snapshot of it, or a record with its disk form
  #baselines = new Map();
  // document id -> the encoding state the file was saved or read with (`metaKey`)
  #savedMeta = new Map();

  constructor(ctx) {
    this.#ctx = ctx;
    /** The encoding and line end a new document gets (the settings dialog sets them). */
    this.newEncoding = readSetting('newEncoding');
    this.newEol = lineEnd(readSetting('newEol'));
    ctx.addSettings({ newEncoding: fieldApplier(this, 'newEncoding', setSetting), newEol: fieldApplier(this, 'newEol', setSetting) });
    // A closed document's saved state goes with it.
    ctx.on('doc-closed', (doc) => {
      this.#baselines.delete(doc.id);
      this.#savedMeta.delete(doc.id);
    });
  }

  /** A new file layer for a drive; layers hold no state and are never cached. */
  nativeFs(drive) {
    return new NativeFS(drive);
  }

  /**
   * Records the saved text (or a snapshot of it) and the encoding state;
   * `form` (`diskForm`) is what the bytes on disk hold beyond the text.
   * Without a snapshot the engine's text is compared with `text` to find
   * one; `null` says the caller knows they differ. `length` is the text's
   * length: with a snapshot, `text` may be null (a save that never joined
   * the text into one string).
   */
  markSaved(doc, text, snapshot, form = null, length = text.length) {
    const editor = doc.editor;
    let snap = snapshot;
    if (snap === undefined && editor && typeof editor.snapshot === 'function') {
      const sameLength = typeof editor.docLength !== 'function' || editor.docLength() === text.length;
      if (sameLength && editor.getValue() === text) snap = editor.snapshot();
    }
    let record = snap ? { snap, length } : text;
    if (form) record = { ...(snap ? record : { text }), length, form };
    this.#baselines.set(doc.id, record);
    this.#savedMeta.set(doc.id, metaKey(doc));
    this.#ctx.emit('baseline', doc);
  }

  /** What was recorded as the document's saved text (text, snapshot or record with its form), or undefined. */
  baselineOf(doc) {
    return this.#baselines.get(doc.id);
  }

  /** Replaces the recorded baseline, its text unchanged (a new disk form, say). */
  replaceBaseline(doc, record) {
    this.#baselines.set(doc.id, record);
  }

  /** The encoding state the file was saved or read with (`metaKey`), or undefined. */
  savedMetaOf(doc) {
    return this.#savedMeta.get(doc.id);
  }

  setSavedMeta(doc, key) {
    this.#savedMeta.set(doc.id, key);
  }

  /** A clone or a twin takes over the saved state of the document it shows. */
  shareBaseline(from, to) {
    if (this.#baselines.has(from.id)) this.#baselines.set(to.id, this.#baselines.get(from.id));
    if (this.#savedMeta.has(from.id)) this.#savedMeta.set(to.id, this.#savedMeta.get(from.id));
    else this.#savedMeta.delete(to.id);
  }

  computeDirty(doc) {
    doc.dirty = dirtyOf(doc, this.#baselines.get(doc.id), this.#savedMeta.get(doc.id));
    return doc.dirty;
  }

  /**
   * An edit of a document's text. The unsaved mark is brought up to date
   * first, so every listener of "doc-changed" (the tab and the title among
   * them) reads the new state; `changes` is the engine's change set and
   * `before` its snapshot of the text the changes apply to, or null when the
   * engine does not say.
   */
  noteEdit(doc, changes = null, before = null) {
    const wasDirty = doc.dirty;
    this.computeDirty(doc);
    doc.changeCount = (doc.changeCount || 0) + 1;
    if (doc.dirty !== wasDirty) this.#ctx.emit('dirty-changed', doc);
    this.#ctx.emit('doc-changed', { doc, changes, before });
  }
}

export const feature = {
  name: 'documents',
  requires: [],
  create: (ctx) => new Documents(ctx),
};
