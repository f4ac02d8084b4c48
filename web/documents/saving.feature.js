// Saving: the document's text written back in its own encoding, byte-order
// mark and line end, through a part file, after the checks that protect a
// file changed by another program and characters the encoding cannot hold.

import { translate, translatePlural } from '../i18n/index.js';
import { showChoice, showConfirm } from '../shell/dialogs.js';
import { isNative } from '../shell/native.js';
import { detectLanguage } from '../editor/languages.js';
import { encodingDisplayName, isSingleByte } from '../encodings/encoding.js';
import { hasFile, isSameFile } from './doc-model.js';
import { dropStamp, linkRepointed, takeStamp } from './disk-stamp.js';
import { saveBytes, unsavableChars } from './disk-form.js';
import { fileDialog } from './file-dialog.js';
import { NativeFS } from './native-fs.js';
import { saveDocument, targetOutcome } from './saver.js';

/** Offers a blob as a browser download under a file name. */
export function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 30000);
}

// What a Save as changes on a document before its write, kept to be put back.
const TARGET_FIELDS = Object.freeze([
  'vfs',
  'path',
  'name',
  'drive',
  'language',
  'manualLanguage',
  'encoding',
  'bom',
  'eol',
  'mtime',
  'stamp',
  'missing',
  'ec',
  'ecProps',
]);

function targetState(doc) {
  const state = {};
  for (const key of TARGET_FIELDS) state[key] = Array.isArray(doc[key]) ? [...doc[key]] : doc[key];
  return state;
}

/** The saves of the open documents, one at a time per document. */
class Saving {
  #ctx;
  // ids of the documents being written now
  #writing = new Set();
  // document id -> the save under way, which the next one of that document waits for
  #runs = new Map();
  // ids of the documents whose autosave failed and said so once
  #autosaveErrors = new Set();

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** True while a save of the document is writing. */
  isSaving(doc) {
    return this.#writing.has(doc.id);
  }

  /** True while any save is under way or waiting its turn. */
  savesUnderWay() {
    return this.#writing.size > 0 || this.#runs.size > 0;
  }

  saveActive() {
    const ctx = this.#ctx;
    const doc = ctx.workbench.active;
    if (!doc) return Promise.resolve(false);
    return hasFile(doc) ? this.saveDoc(doc) : this.saveActiveAs();
  }

  saveActiveAs() {
    const ctx = this.#ctx;
    if (!ctx.workbench.active) return Promise.resolve(false);
    return this.saveDocAs(ctx.workbench.active);
  }

  async saveAll() {
    const ctx = this.#ctx;
    let saved = 0;
    for (const doc of [...ctx.workbench.docs]) {
      if (!ctx.workbench.docs.includes(doc) || !doc.dirty) continue;
      if (doc.isClone && ctx.panes.twinOf(doc)) continue;
      ctx.workbench.activate(doc);
      if (!(await this.saveDoc(doc))) return;
      saved += 1;
    }
    if (saved) ctx.toast(translatePlural('{n} file saved', '{n} files saved', saved));
    else ctx.toast(translate('Nothing to save.'));
  }

  /**
   * One save of one document; a save asked for while another of the same
   * document runs waits for it, then writes only when the text changed again.
   */
  async saveDoc(doc, autosave = false, fresh = false) {
    const ctx = this.#ctx;
    const running = this.#runs.get(doc.id);
    if (running) {
      const before = await running.catch(() => false);
      if (!doc.dirty || !ctx.workbench.docs.includes(doc)) return before;
      return this.saveDoc(doc, autosave);
    }
    if (!hasFile(doc)) return this.saveDocAs(doc);
    const run = this.#write(doc, autosave, fresh);
    this.#runs.set(doc.id, run);
    try {
      return await run;
    } finally {
      if (this.#runs.get(doc.id) === run) this.#runs.delete(doc.id);
    }
  }

  // One save through the saver; its outcomes become the questions and
  // messages, and an answer runs the saver again.
  async #write(doc, autosave, fresh = false) {
    const ctx = this.#ctx;
    this.#writing.add(doc.id);
    try {
      const path = [...doc.path, doc.name];
      let prepared = false;
      const job = {
        path,
        fresh,
        prepare: () => {
          if (prepared) return;
          prepared = true;
          if (doc.ec) ctx.editorconfig.applyEditorConfigOnSave(doc, autosave);
        },
        keep: (entry, knownText, text) => ctx.history.keepSavedVersion(doc, path, entry, knownText, text),
      };
      for (;;) {
        // Read again on every run: the file may have been reloaded while a question was open.
        job.baseline = ctx.documents.baselineOf(doc);
        // An EditorConfig end_of_line asks for that line end on every line.
        job.oneEol = !!(doc.ec && doc.ec.eol);
        const out = await saveDocument(doc, job);
        if (out.kind === 'saved') return this.#tookSave(doc, out, autosave);
        if (!(await this.#answerOutcome(doc, out, job, autosave))) return false;
      }
    } finally {
      this.#writing.delete(doc.id);
    }
  }

  // The document holds what the save wrote.
  #tookSave(doc, out, autosave) {
    const ctx = this.#ctx;
    ctx.documents.markSaved(doc, out.text, out.snap, out.form, out.length);
    ctx.documents.computeDirty(doc);
    // The version this save made: its own change event then finds nothing new.
    takeStamp(doc, out.entry);
    delete doc.missing;
    ctx.panes.updateTab(doc);
    ctx.panes.updateTitle();
    if (!autosave) ctx.toast(translate('Saved {name}', { name: doc.name }));
    ctx.emit('saved', doc);
    return true;
  }

  // Asks what a save outcome needs; true when the saver should run again.
  async #answerOutcome(doc, out, job, autosave) {
    const ctx = this.#ctx;
    switch (out.kind) {
      case 'changed-on-disk': {
        if (autosave) return false;
        const target = linkRepointed(doc.stamp, out.entry);
        const ok = await showConfirm(
          translate('File changed'),
          target
            ? translate('"{name}" is a link that another program pointed to another file, "{target}". Write your version into that file?', {
                name: doc.name,
                target,
              })
            : translate('"{name}" was changed by another program. Overwrite it?', { name: doc.name }),
          translate('Overwrite'),
          true,
        );
        job.overwrite = ok;
        return ok;
      }
      case 'read-only': {
        // Autosave never replaces a file its mode protects.
        if (autosave) return false;
        const ok = await showConfirm(
          translate('File is read-only'),
          translate('"{name}" is read-only on disk. Replace it with your version anyway?', { name: doc.name }),
          translate('Replace'),
          true,
        );
        job.replaceReadOnly = ok;
        return ok;
      }
      case 'unencodable': {
        const answer = await this.#askUnencodable(doc, out);
        if (answer === 'lossy') job.lossy = true;
        return answer !== null;
      }
      case 'exists': {
        const ok = await showConfirm(
          translate('Replace existing file?'),
          translate('"{name}" already exists. Replace it?', { name: doc.name }),
          translate('Replace'),
          true,
        );
        if (ok) dropStamp(doc);
        job.fresh = false;
        return ok;
      }
      case 'failed':
        if (!autosave || !this.#autosaveErrors.has(doc.id)) ctx.toast(out.sentence, 'error');
        if (autosave) this.#autosaveErrors.add(doc.id);
        return false;
      default:
        return false;
    }
  }

  // "ok", "utf8" (switched to UTF-8), "lossy" (written with "?"), or null to stop.
  async #encodableChoice(doc) {
    // Only the single-byte encodings lack characters; the others need no look at the text.
    if (!isSingleByte(doc.encoding)) return 'ok';
    const report = unsavableChars(doc.editor.getValue(), doc, this.#ctx.documents.baselineOf(doc));
    if (!report.count) return 'ok';
    return this.#askUnencodable(doc, report);
  }

  // The question for characters the encoding cannot store: "utf8" (the
  // document switched to UTF-8), "lossy" (write them as "?") or null.
  async #askUnencodable(doc, report) {
    const ctx = this.#ctx;
    const answer = await showChoice(
      translate('Characters cannot be saved'),
      translate('"{name}" is {enc}, which cannot store {n} character(s) in it: {chars}. Save it as UTF-8 instead?', {
        name: doc.name,
        enc: encodingDisplayName(doc.encoding, doc.bom),
        n: report.count,
        chars: report.chars.join(' '),
      }),
      // Enter writes nothing: neither a change of the file's encoding nor a
      // lost character is made without being chosen.
      [
        { label: translate('Save as UTF-8'), value: 'utf8', key: 'u' },
        { label: translate('Save anyway (replace with ?)'), value: 'lossy', key: 'a' },
        { label: translate('Cancel'), value: null, primary: true },
      ],
    );
    if (answer === 'utf8') {
      doc.encoding = 'utf-8';
      doc.bom = false;
      if (doc === ctx.workbench.active) ctx.emit('encoding-changed', doc);
      return 'utf8';
    }
    return answer === 'lossy' ? 'lossy' : null;
  }

  async saveDocAs(doc) {
    const ctx = this.#ctx;
    if (!isNative()) {
      const choice = await this.#encodableChoice(doc);
      if (!choice) return false;
      const bytes = saveBytes(doc.editor.getValue(), doc, ctx.documents.baselineOf(doc)).bytes;
      // The page cannot know whether the download was kept: the document stays as it is.
      download(new Blob([bytes], { type: 'text/plain' }), doc.name || 'untitled.txt');
      ctx.panes.updateTab(doc);
      ctx.panes.updateTitle();
      return true;
    }
    if (doc !== ctx.workbench.active) ctx.workbench.activate(doc);
    const start = hasFile(doc) ? { drive: doc.drive, path: doc.path } : undefined;
    const target = await fileDialog({ title: translate('Save as'), mode: 'save', name: doc.name, start });
    if (!target) return false;
    const sameFile = isSameFile(doc, target.vfs.drive, target.path, target.name);
    let replacing = false;
    if (!sameFile) {
      const look = await targetOutcome(target.vfs, [...target.path, target.name]);
      // A look that failed says nothing of the name: the save stops with its sentence.
      if (look && look.kind === 'failed') {
        ctx.toast(look.sentence, 'error');
        return false;
      }
      replacing = !!look;
    }
    if (replacing) {
      const ok = await showConfirm(
        translate('Replace existing file?'),
        translate('"{name}" already exists. Replace it?', { name: target.name }),
        translate('Replace'),
        true,
      );
      if (!ok) return false;
    }
    const before = sameFile ? null : targetState(doc);
    await this.applySaveAsTarget(doc, target.vfs, target.path, target.name);
    // The user agreed to replace that file; its time is not this document's.
    if (replacing) dropStamp(doc);
    // A name that was free is never replaced by this save: one taken meanwhile asks first.
    const saved = await this.saveDoc(doc, false, !sameFile && !replacing);
    // The document keeps the file it had until a write under the new name succeeded.
    if (!saved && before && ctx.workbench.docs.includes(doc)) await this.#takeBackTarget(doc, before);
    return saved;
  }

  // A Save as that wrote nothing: the document goes back to its own file.
  async #takeBackTarget(doc, before) {
    const ctx = this.#ctx;
    const hadFile = hasFile(doc);
    for (const key of TARGET_FIELDS) {
      if (before[key] === undefined) delete doc[key];
      else doc[key] = before[key];
    }
    ctx.editor.applyDocLanguage(doc);
    ctx.emit('file-target', doc, hadFile);
    // The options of its own place again (tab width, indent, clean-ups).
    await ctx.editorconfig.loadEditorConfig(doc);
    if (doc === ctx.workbench.active) ctx.emit('encoding-changed', doc);
    ctx.panes.updateTab(doc);
    ctx.panes.updateTitle();
  }

  download(blob, name) {
    download(blob, name);
  }

  async applySaveAsTarget(doc, fs, folder, name) {
    const ctx = this.#ctx;
    const hadFile = hasFile(doc);
    doc.vfs = fs instanceof NativeFS ? fs : new NativeFS(fs.drive);
    doc.path = [...folder];
    doc.name = name;
    doc.drive = doc.vfs.drive;
    doc.language = detectLanguage(name, doc.editor.getValue()).id;
    doc.manualLanguage = false;
    ctx.editor.applyDocLanguage(doc);
    ctx.emit('file-target', doc, hadFile);
    await ctx.editorconfig.loadEditorConfig(doc);
    // A new file takes the charset its .editorconfig names; an existing one keeps its encoding.
    if (!hadFile && doc.ec && doc.ec.encoding) {
      doc.encoding = doc.ec.encoding;
      doc.bom = !!doc.ec.bom;
      if (doc === ctx.workbench.active) ctx.emit('encoding-changed', doc);
    }
  }
}

export const feature = {
  name: 'saving',
  requires: ['documents', 'editor', 'editorconfig', 'history', 'panes', 'workbench'],
  create: (ctx) => new Saving(ctx),
  commands: (saving) => ({
    'file.save': () => saving.saveActive(),
    'file.saveAll': () => saving.saveAll(),
    'file.saveAs': () => saving.saveActiveAs(),
  }),
};
