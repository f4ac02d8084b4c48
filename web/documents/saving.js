// Saving: the document's text written back in its own encoding, byte-order
// mark and line end, through a part file, after the checks that protect a
// file changed by another program and characters the encoding cannot hold.

import { translate, translatePlural } from '../i18n/index.js';
import { showChoice, showConfirm } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { isNative } from '../shell/native.js';
import { detectLanguage } from '../editor/languages.js';
import { decodeBytes, encodingDisplayName, unencodableChars } from '../encodings/encoding.js';
import { hasFile, isSameFile } from './doc-model.js';
import { changedOnDisk, dropStamp, knowsDiskVersion, takeStamp } from './disk-stamp.js';
import { diskForm, saveBytes } from './disk-form.js';
import { fileDialog } from './file-dialog.js';
import { NativeFS } from './native-fs.js';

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

function isSingleByte(encoding) {
  return encoding === 'latin1' || (typeof encoding === 'string' && encoding.startsWith('cp:'));
}

// The text and a snapshot of it when the engine can make one.
function takeText(doc) {
  const editor = doc.editor;
  const text = editor.getValue();
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : undefined;
  return { text, snap };
}

export const feature = {
  name: 'saving',
  methods: {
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
    async saveDoc(doc, autosave = false) {
      const running = this.saveRuns.get(doc.id);
      if (running) {
        const before = await running.catch(() => false);
        if (!doc.dirty || !this.docs.includes(doc)) return before;
        return this.saveDoc(doc, autosave);
      }
      if (!hasFile(doc)) return this.saveDocAs(doc);
      const run = this.writeDoc(doc, autosave);
      this.saveRuns.set(doc.id, run);
      try {
        return await run;
      } finally {
        if (this.saveRuns.get(doc.id) === run) this.saveRuns.delete(doc.id);
      }
    },

    // The steps of one save, from the conflict test to the toast.
    async writeDoc(doc, autosave) {
      this.saving.add(doc.id);
      try {
        const path = [...doc.path, doc.name];
        const entry = await doc.vfs.stat(path);
        if (knowsDiskVersion(doc) && entry && changedOnDisk(doc, entry)) {
          if (autosave) return false;
          const ok = await showConfirm(
            translate('File changed'),
            translate('"{name}" was changed by another program. Overwrite it?', { name: doc.name }),
            translate('Overwrite'),
            true,
          );
          if (!ok) return false;
        }
        this.emit('before-save', doc);
        if (doc.ec) this.applyEditorConfigOnSave(doc, autosave);
        const choice = await this.encodableChoice(doc);
        if (!choice) return false;
        const { text, snap } = takeText(doc);
        // Bytes the user did not change are written as the file had them.
        // An EditorConfig end_of_line asks for that line end on every line.
        const written = saveBytes(text, doc, this.lastSaved.get(doc.id), !!(doc.ec && doc.ec.eol));
        const bytes = written.bytes;
        const form = diskForm({ ends: written.ends, raw: written.raw ? bytes : null, encoding: doc.encoding, bom: doc.bom, eol: doc.eol });
        this.emit('keep-from-disk', doc, 'save', text);
        // Read before the write starts, so the version kept is the one replaced.
        await this.keepFromDisk(doc.vfs, path, 'save', text, doc.encoding);
        // The bytes go as they are (no copy into a File); the file's time becomes now.
        await doc.vfs.write(path, bytes);
        if (choice === 'lossy') {
          // What the file now holds: the characters it could not store read back as "?".
          this.markSaved(doc, decodeBytes(bytes, doc.encoding).text, undefined, form);
        } else {
          this.markSaved(doc, text, snap, form);
        }
        this.computeDirty(doc);
        // The version this save made (a new inode and status-change time):
        // its own change event then finds nothing new.
        takeStamp(doc, await doc.vfs.stat(path).catch(() => null));
        delete doc.missing;
        this.updateTab(doc);
        this.updateTitle();
        if (!autosave) this.toast(translate('Saved {name}', { name: doc.name }));
        this.emit('saved', doc);
        return true;
      } catch (err) {
        if (err && err.name === 'CancelError') return false;
        if (!autosave || !this.autosaveErrors.has(doc.id)) this.toast(errorText(err), 'error');
        if (autosave) this.autosaveErrors.add(doc.id);
        return false;
      } finally {
        this.saving.delete(doc.id);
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
        const bytes = saveBytes(doc.editor.getValue(), doc, this.lastSaved.get(doc.id)).bytes;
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
      const replacing = !isSameFile(doc, target.vfs.drive, target.path, target.name) && (await this.targetExists(target));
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
      return this.saveDoc(doc);
    },

    // True when the chosen target exists (a failed look counts as existing).
    async targetExists(target) {
      try {
        return !!(await target.vfs.stat([...target.path, target.name]));
      } catch {
        return true;
      }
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
