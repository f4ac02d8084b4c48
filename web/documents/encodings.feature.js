// The Encoding menu and the status bar's encoding and line-end fields:
// reading a file again in another encoding, and changing the encoding or the
// line end the next save writes.

import { translate } from '../i18n/index.js';
import { showConfirm } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { pickFromList } from '../ui/picker.js';
import { hasFile } from './doc-model.js';
import { takeStamp } from './disk-stamp.js';
import { diskForm, formOf } from './disk-form.js';
import { EOL_CR, EOL_CRLF, EOL_LF, EolLabel, encodingDisplayName, encodingTable, unencodableChars } from '../encodings/encoding.js';
import { nextFrameTurn } from '../shell/frame-turn.js';
import { freshSnapshot } from './opening.feature.js';

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

// The picker rows of the three line ends.
const EOL_ROWS = [
  [EOL_CRLF, () => translate('Windows (CRLF)')],
  [EOL_LF, () => translate('Unix (LF)')],
  [EOL_CR, () => translate('classic Mac (CR)')],
];

/** The encoding and line end of the active document: read again, or written otherwise at the next save. */
class Encodings {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  // The document's dirty mark, tab, title and status after its form changed.
  #refresh(doc) {
    const ctx = this.#ctx;
    ctx.documents.computeDirty(doc);
    ctx.panes.updateTab(doc);
    ctx.panes.updateTitle();
    if (doc === ctx.workbench.active) ctx.emit('status-changed', doc.editor.status());
  }

  /** A picker over the encoding table, the current encoding marked and selected first; the chosen row or null. */
  async #pickEncoding(title, current, help) {
    const at = encodingTable.findIndex((row) => row.encoding === current);
    const items = encodingTable.map((row, i) => ({ label: row.name, hint: i === at ? translate('current') : '', value: i }));
    const index = await pickFromList(title, items, { start: Math.max(0, at), help });
    return typeof index === 'number' ? encodingTable[index] : null;
  }

  /** Reads the active document's file again in a chosen encoding. */
  async reopenWithEncoding(encoding) {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc)) return;
    if (!hasFile(doc)) {
      this.#ctx.toast(translate('Only a file saved on disk can be reopened. Use Convert to encoding to change how this document is saved.'));
      return;
    }
    const title = translate('Reopen with encoding');
    let chosen = encoding;
    if (!chosen) {
      const row = await this.#pickEncoding(
        title,
        doc.encoding,
        translate('Reads the file again from disk in this encoding. Use it when accented letters look wrong.'),
      );
      if (!row) return;
      chosen = row.encoding;
    }
    if (doc.dirty) {
      const ok = await showConfirm(
        title,
        translate('"{name}" has unsaved changes. Reopening it from disk drops them.', { name: doc.name }),
        translate('Reopen'),
        true,
      );
      if (!ok) return;
    }
    const path = [...doc.path, doc.name];
    const ed = doc.editor;
    // The text as it stands: an edit made while the file is read and its
    // new text is made is not dropped without asking.
    const before = freshSnapshot(ed);
    let decoded;
    let entry;
    let value;
    try {
      const found = await doc.vfs.stat(path);
      decoded = await this.#ctx.opening.readDecoded(doc.vfs, path, doc.name, (found && found.size) || 0, chosen, found);
      entry = decoded.entry ?? (await doc.vfs.stat(path).catch(() => null));
      if (typeof ed.prepareValue === 'function' && this.#ctx.workbench.docs.includes(doc) && doc.editor === ed) {
        value = await ed.prepareValue(decoded.pieces, () => nextFrameTurn('reopening a file'));
      }
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
      return;
    }
    if (!this.#ctx.workbench.docs.includes(doc) || doc.editor !== ed) return;
    if (!(before !== undefined ? ed.sameAs(before) : true) && this.#ctx.documents.computeDirty(doc)) {
      const ok = await showConfirm(
        title,
        translate('"{name}" has unsaved changes. Reopening it from disk drops them.', { name: doc.name }),
        translate('Reopen'),
        true,
      );
      if (!ok || !this.#ctx.workbench.docs.includes(doc) || doc.editor !== ed) return;
    }
    const caret = ed.selectionStart();
    doc.encoding = decoded.encoding;
    doc.bom = decoded.bom;
    doc.eol = decoded.eol;
    if (entry && entry.mtime !== undefined) takeStamp(doc, entry);
    ed.setValue(value ?? decoded.text);
    this.#ctx.documents.markSaved(doc, decoded.text, freshSnapshot(ed), diskForm(decoded));
    this.#ctx.editor.applyDocLanguage(doc);
    const at = Math.min(caret, typeof ed.docLength === 'function' ? ed.docLength() : decoded.text.length);
    ed.setSelection(at, at);
    this.#refresh(doc);
    if ((chosen === 'utf-8' || chosen === 'utf-8-bom') && decoded.pieces.some((piece) => piece.includes('\uFFFD'))) {
      this.#ctx.toast(
        translate('Some bytes of "{name}" are not valid UTF-8 and show as �. Saving would write � instead of them.', { name: doc.name }),
        'error',
      );
    } else {
      this.#ctx.toast(translate('Reopened as {enc}', { enc: encodingDisplayName(decoded.encoding, decoded.bom) }));
    }
  }

  async convertEncodingPicker() {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc)) return;
    const row = await this.#pickEncoding(
      translate('Convert to encoding'),
      doc.encoding,
      translate('Keeps the text and changes how the file is saved (on the next save).'),
    );
    if (row) await this.convertEncoding(row.encoding, row.bom);
  }

  /** Changes the encoding the next save writes; the text stays as it is. */
  async convertEncoding(encoding, bom) {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc)) return;
    const enc = encodingDisplayName(encoding, bom);
    if (doc.encoding === encoding && !!doc.bom === !!bom) {
      this.#ctx.toast(translate('"{name}" is already {enc}.', { name: doc.name, enc }));
      return;
    }
    const report = unencodableChars(doc.editor.getValue(), encoding);
    if (report.count) {
      const ok = await showConfirm(
        translate('Convert to encoding'),
        translate('{enc} cannot store {n} character(s) of "{name}": {chars}. They would be saved as "?".', {
          enc,
          n: report.count,
          name: doc.name,
          chars: report.chars.join(' '),
        }),
        translate('Convert anyway'),
        true,
      );
      if (!ok || !this.#ctx.workbench.docs.includes(doc)) return;
    }
    doc.encoding = encoding;
    doc.bom = !!bom;
    this.#refresh(doc);
    this.#ctx.emit('encoding-changed', doc);
    this.#ctx.toast(translate('"{name}" will be saved as {enc}', { name: doc.name, enc }));
  }

  /** Changes the line end the next save writes. */
  convertEol(eol) {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc)) return;
    const label = EolLabel(eol);
    const saved = this.#ctx.documents.baselineOf(doc);
    const form = formOf(saved);
    if (doc.eol === eol && form && form.ends) {
      // A file of mixed line ends: the next save writes this one on every line.
      this.#ctx.documents.replaceBaseline(doc, { ...saved, form: { ...form, ends: null, raw: null } });
      this.#ctx.panes.syncTwin(doc);
      this.#ctx.toast(translate('"{name}" will be saved with {eol} line endings', { name: doc.name, eol: label }));
      return;
    }
    if (doc.eol === eol) {
      this.#ctx.toast(translate('"{name}" already uses {eol} line endings.', { name: doc.name, eol: label }));
      return;
    }
    doc.eol = eol;
    this.#refresh(doc);
    this.#ctx.toast(translate('"{name}" will be saved with {eol} line endings', { name: doc.name, eol: label }));
  }

  async encodingStatusClick() {
    const items = [
      { label: translate('Reopen with encoding...'), hint: translate('the text looks wrong'), value: 'reopen' },
      { label: translate('Convert to encoding...'), hint: translate('save it differently'), value: 'convert' },
    ];
    const choice = await pickFromList(translate('Encoding'), items, { noFilter: true });
    if (choice === 'reopen') await this.reopenWithEncoding();
    else if (choice === 'convert') await this.convertEncodingPicker();
  }

  async eolStatusClick() {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc)) return;
    const at = Math.max(
      0,
      EOL_ROWS.findIndex(([eol]) => eol === doc.eol),
    );
    const items = EOL_ROWS.map(([eol, label], i) => ({ label: label(), hint: i === at ? translate('current') : '', value: eol }));
    const eol = await pickFromList(translate('Line endings'), items, { noFilter: true, start: at });
    if (typeof eol === 'string') this.convertEol(eol);
  }
}

export const feature = {
  name: 'encodings',
  requires: ['documents', 'editor', 'opening', 'panes', 'workbench'],
  create: (ctx) => new Encodings(ctx),
  commands: (enc) => ({
    'enc.reopen': () => enc.reopenWithEncoding(),
    'enc.convert': () => enc.convertEncodingPicker(),
    'enc.toUtf8': () => enc.convertEncoding('utf-8', false),
    'enc.toUtf8Bom': () => enc.convertEncoding('utf-8-bom', true),
    'enc.toUtf16le': () => enc.convertEncoding('utf-16le', true),
    'enc.toUtf16be': () => enc.convertEncoding('utf-16be', true),
    'enc.toAnsi': () => enc.convertEncoding('latin1', false),
    'eol.crlf': () => enc.convertEol(EOL_CRLF),
    'eol.lf': () => enc.convertEol(EOL_LF),
    'eol.cr': () => enc.convertEol(EOL_CR),
  }),
};
