// Saving: the document's text written back in its own encoding, byte-order
// mark and line end, through a part file, after the checks that protect a
// file changed by another program and characters the encoding cannot hold.

import { translate, translatePlural } from '../i18n/index.js';
import { showChoice, showConfirm } from '../shell/dialogs.js';
import { isNative } from '../shell/native.js';
import { detectLanguage } from '../editor/languages.js';
import { encodingDisplayName, isSingleByte, unencodableChars } from '../encodings/encoding.js';
import { hasFile, isSameFile } from './doc-model.js';
import { dropStamp, takeStamp } from './disk-stamp.js';
import { saveBytes } from './disk-form.js';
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

export const feature = {
  name: 'saving',
  requires: ['documents', 'editor', 'editorconfig', 'history', 'panes'],
  methods: {
    /** True while a save of the document is writing. */
    isSaving(doc) {
      return this.saving.has(doc.id);
    },

    /** True while any save is under way or waiting its turn. */
    savesUnderWay() {
      return this.saving.size > 0 || this.saveRuns.size > 0;
    },

    saveActive() {
      const doc = this.active;
      if (!doc) return Promise.resolve(false);
      return hasFile(doc) ? this.saveDoc(doc) : this.saveActiveAs();
    },

    saveActiveAs() {
      if (!this.active) return Promise.resolve(false);
      return this.saveDocAs(this.active);
    },

    async saveAll() {
      let saved = 0;
      for (const doc of [...this.docs]) {
        if (!this.docs.includes(doc) || !doc.dirty) continue;
        if (doc.isClone && this.twinOf(doc)) continue;
        this.activate(doc);
        if (!(await this.saveDoc(doc))) return;
        saved += 1;
      }
      if (saved) this.toast(translatePlural('{n} file saved', '{n} files saved', saved));
      else this.toast(translate('Nothing to save.'));
    },

    /**
     * One save of one document; a save asked for while another of the same
     * document runs waits for it, then writes only when the text changed again.
     */
    async saveDoc(doc, autosave = false, fresh = false) {
      const running = this.saveRuns.get(doc.id);
      if (running) {
        const before = await running.catch(() => false);
        if (!doc.dirty || !this.docs.includes(doc)) return before;
        return this.saveDoc(doc, autosave);
      }
      if (!hasFile(doc)) return this.saveDocAs(doc);
      const run = this.writeDoc(doc, autosave, fresh);
      this.saveRuns.set(doc.id, run);
      try {
        return await run;
      } finally {
        if (this.saveRuns.get(doc.id) === run) this.saveRuns.delete(doc.id);
      }
    },

    // One save through the saver; its outcomes become the questions and
    // messages, and an answer runs the saver again.
    async writeDoc(doc, autosave, fresh = false) {
      this.saving.add(doc.id);
      try {
        const path = [...doc.path, doc.name];
        let prepared = false;
        const job = {
          path,
          fresh,
          prepare: () => {
            if (prepared) return;
            prepared = true;
            if (doc.ec) this.applyEditorConfigOnSave(doc, autosave);
          },
          keep: (entry, knownText, text) => this.keepSavedVersion(doc, path, entry, knownText, text),
        };
        for (;;) {
          // Read again on every run: the file may have been reloaded while a question was open.
          job.baseline = this.baselineOf(doc);
          // An EditorConfig end_of_line asks for that line end on every line.
          job.oneEol = !!(doc.ec && doc.ec.eol);
          const out = await saveDocument(doc, job);
          if (out.kind === 'saved') return this.tookSave(doc, out, autosave);
          if (!(await this.answerSaveOutcome(doc, out, job, autosave))) return false;
        }
      } finally {
        this.saving.delete(doc.id);
      }
    },

    // The document holds what the save wrote.
    tookSave(doc, out, autosave) {
      this.markSaved(doc, out.text, out.snap, out.form);
      this.computeDirty(doc);
      // The version this save made: its own change event then finds nothing new.
      takeStamp(doc, out.entry);
      delete doc.missing;
      this.updateTab(doc);
      this.updateTitle();
      if (!autosave) this.toast(translate('Saved {name}', { name: doc.name }));
      this.emit('saved', doc);
      return true;
    },

    // Asks what a save outcome needs; true when the saver should run again.
    async answerSaveOutcome(doc, out, job, autosave) {
      switch (out.kind) {
        case 'changed-on-disk': {
          if (autosave) return false;
          const ok = await showConfirm(
            translate('File changed'),
            translate('"{name}" was changed by another program. Overwrite it?', { name: doc.name }),
            translate('Overwrite'),
            true,
          );
          job.overwrite = ok;
          return ok;
        }
        case 'unencodable': {
          const answer = await this.askUnencodable(doc, out);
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
          if (!autosave || !this.autosaveErrors.has(doc.id)) this.toast(out.sentence, 'error');
          if (autosave) this.autosaveErrors.add(doc.id);
          return false;
        default:
          return false;
      }
    },

    async confirmEncodable(doc) {
      return (await this.encodableChoice(doc)) !== null;
    },

    // "ok", "utf8" (switched to UTF-8), "lossy" (written with "?"), or null to stop.
    async encodableChoice(doc) {
      // Only the single-byte encodings lack characters; the others need no look at the text.
      if (!isSingleByte(doc.encoding)) return 'ok';
      const report = unencodableChars(doc.editor.getValue(), doc.encoding);
      if (!report.count) return 'ok';
      return this.askUnencodable(doc, report);
    },

    // The question for characters the encoding cannot store: "utf8" (the
    // document switched to UTF-8), "lossy" (write them as "?") or null.
    async askUnencodable(doc, report) {
      const answer = await showChoice(
        translate('Characters cannot be saved'),
        translate('"{name}" is {enc}, which cannot store {n} character(s) in it: {chars}. Save it as UTF-8 instead?', {
          name: doc.name,
          enc: encodingDisplayName(doc.encoding, doc.bom),
          n: report.count,
          chars: report.chars.join(' '),
        }),
        [
          { label: translate('Save as UTF-8'), value: 'utf8', primary: true, key: 'u' },
          { label: translate('Save anyway (replace with ?)'), value: 'lossy', key: 'a' },
          { label: translate('Cancel'), value: null },
        ],
      );
      if (answer === 'utf8') {
        doc.encoding = 'utf-8';
        doc.bom = false;
        if (doc === this.active) this.emit('encoding-changed', doc);
        return 'utf8';
      }
      return answer === 'lossy' ? 'lossy' : null;
    },

    async saveDocAs(doc) {
      if (!isNative()) {
        const choice = await this.encodableChoice(doc);
        if (!choice) return false;
        const bytes = saveBytes(doc.editor.getValue(), doc, this.baselineOf(doc)).bytes;
        // The page cannot know whether the download was kept: the document stays as it is.
        download(new Blob([bytes], { type: 'text/plain' }), doc.name || 'untitled.txt');
        this.updateTab(doc);
        this.updateTitle();
        return true;
      }
      if (doc !== this.active) this.activate(doc);
      const start = hasFile(doc) ? { drive: doc.drive, path: doc.path } : undefined;
      const target = await fileDialog({ title: translate('Save as'), mode: 'save', name: doc.name, start });
      if (!target) return false;
      const sameFile = isSameFile(doc, target.vfs.drive, target.path, target.name);
      const replacing = !sameFile && (await this.targetExists(target));
      if (replacing) {
        const ok = await showConfirm(
          translate('Replace existing file?'),
          translate('"{name}" already exists. Replace it?', { name: target.name }),
          translate('Replace'),
          true,
        );
        if (!ok) return false;
      }
      await this.applySaveAsTarget(doc, target.vfs, target.path, target.name);
      // The user agreed to replace that file; its time is not this document's.
      if (replacing) dropStamp(doc);
      // A name that was free is never replaced by this save: one taken meanwhile asks first.
      return this.saveDoc(doc, false, !sameFile && !replacing);
    },

    // True when the chosen target exists (a failed look counts as existing).
    async targetExists(target) {
      return !!(await targetOutcome(target.vfs, [...target.path, target.name]));
    },

    download(blob, name) {
      download(blob, name);
    },

    async applySaveAsTarget(doc, fs, folder, name) {
      const hadFile = hasFile(doc);
      doc.vfs = fs instanceof NativeFS ? fs : new NativeFS(fs.drive);
      doc.path = [...folder];
      doc.name = name;
      doc.drive = doc.vfs.drive;
      doc.language = detectLanguage(name, doc.editor.getValue()).id;
      doc.manualLanguage = false;
      this.applyDocLanguage(doc);
      this.emit('file-target', doc, hadFile);
      await this.loadEditorConfig(doc);
      // A new file takes the charset its .editorconfig names; an existing one keeps its encoding.
      if (!hadFile && doc.ec && doc.ec.encoding) {
        doc.encoding = doc.ec.encoding;
        doc.bom = !!doc.ec.bom;
        if (doc === this.active) this.emit('encoding-changed', doc);
      }
    },
  },
  install(app) {
    app.saving = new Set();
    app.autosaveErrors = new Set();
    app.saveRuns = new Map();
    app.addCommands({
      'file.save': () => app.saveActive(),
      'file.saveAll': () => app.saveAll(),
      'file.saveAs': () => app.saveActiveAs(),
    });
  },
};
