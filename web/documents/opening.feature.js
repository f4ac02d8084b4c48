// Opening: files from the dialog, the recent list, absolute paths (the
// command line, a second launch, drops), and the browser's own picker.

import { translate } from '../i18n/index.js';
import { isModalOpen, showChoice } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { formatSize, nativePathText, shownName } from '../shell/format.js';
import { isNative } from '../shell/native.js';
import { takeEarly } from '../shell/early.js';
import { pickFromList } from '../ui/picker.js';
import { showProgress } from '../shell/progress.js';
import { getSetting, setSetting } from '../shell/settings.js';
import { detectLanguage } from '../editor/languages.js';
import { decodeFileOffPage, PIECE_CHARS } from '../encodings/decode-pieces.js';
import { nextFrameTurn } from '../shell/frame-turn.js';
import { diskForm } from './disk-form.js';
import { fileKey, isSameFile } from './doc-model.js';
import { sameVersion, takeStamp } from './disk-stamp.js';
import { fileDialog } from './file-dialog.js';
import { listenEvent, nativeCall } from './native-fs.js';
import { parseCliArgs } from './cli-args.js';

export const VIEWER_OFFER_BYTES = 64 * 1024 * 1024;
export const VIEWER_ONLY_BYTES = 256 * 1024 * 1024;
export const READ_PIECE_BYTES = 4194304;
export const RECENT_MAX = 20;

/** The recent list with an entry first, its older copy removed, cut to 20. */
export function withRecent(list, entry) {
  const key = (e) => fileKey(e.drive, e.path, e.name);
  const clean = { drive: entry.drive, path: [...(entry.path || [])], name: entry.name };
  return [clean, ...list.filter((e) => e && key(e) !== key(clean))].slice(0, RECENT_MAX);
}

/** Lets the user choose files with the browser's chooser; cancelling gives none. */
export function pickFiles() {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.hidden = true;
    let done = false;
    const finish = (files) => {
      if (done) return;
      done = true;
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish([...(input.files || [])]));
    input.addEventListener('cancel', () => finish([]));
    document.body.append(input);
    input.click();
  });
}

/**
 * A snapshot of an engine that was just given its text, when the engine can
 * make one; it stands for that text without reading it back.
 */
export function freshSnapshot(editor) {
  return typeof editor.snapshot === 'function' ? editor.snapshot() : undefined;
}

/**
 * A decoded file's text into a new document's engine. An engine that
 * builds its document from pieces does so between keys, with the
 * document's language set first so that the text is coloured once.
 */
async function putDecoded(doc, decoded) {
  const ed = doc.editor;
  if (typeof ed.loadValue !== 'function') {
    ed.setValue(decoded.text);
    return;
  }
  const pause = () => nextFrameTurn('opening a file');
  ed.setLanguage(doc.language);
  await ed.loadValue(decoded.pieces, pause);
  // Showing the document, its first measure and what listens for it come in
  // a task of their own, after a text of several pieces or of one line
  // longer than a piece (setting it and showing it would share a gap).
  if (decoded.pieces.length > 1 || decoded.pieces[0]?.length > PIECE_CHARS) await pause();
}

/** Files into documents: the dialog, paths, drops, the browser's picker and the recent list. */
class Opening {
  #ctx;
  // keys of the files being opened now, so that a second open of one waits its turn
  #opening = new Set();
  // the recent files, newest first
  #recent;

  constructor(ctx) {
    this.#ctx = ctx;
    const stored = getSetting('recent');
    this.#recent = Array.isArray(stored) ? stored.filter((e) => e && typeof e.name === 'string' && Array.isArray(e.path)) : [];
  }

  /** The recent files, newest first: {drive, path, name}. */
  get recent() {
    return this.#recent;
  }

  async openDialog() {
    if (!isNative()) return this.openBrowserFiles();
    const doc = this.#ctx.workbench.active;
    const start = doc && doc.vfs && doc.path ? { drive: doc.drive, path: doc.path } : undefined;
    const chosen = await fileDialog({ title: translate('Open file'), mode: 'open', start });
    if (chosen) await this.openNativeFile(chosen.vfs, chosen.path, chosen.name);
    return undefined;
  }

  async openNativeFile(fs, folder, name, forced) {
    const key = fileKey(fs.drive, folder, name);
    if (!forced && this.#opening.has(key)) return;
    const guarded = !this.#opening.has(key);
    if (guarded) this.#opening.add(key);
    try {
      if (!forced) {
        const open = this.#ctx.workbench.docs.find((d) => isSameFile(d, fs.drive, folder, name));
        if (open) {
          this.#ctx.workbench.activate(open);
          return;
        }
      }
      const path = [...folder, name];
      const entry = await fs.stat(path);
      const size = (entry && entry.size) || 0;
      // Above the viewer-only size a file is never read whole, forced encoding or not.
      if ((!forced && size > VIEWER_OFFER_BYTES) || size > VIEWER_ONLY_BYTES) {
        const answer = await this.askLargeFile(name, size);
        if (answer !== 'editor') {
          if (answer === 'viewer') this.#ctx.emit('open-viewer', fs, [...folder], name, forced);
          return;
        }
      }
      const decoded = await this.readDecoded(fs, path, name, size, forced, entry);
      // A binary file opens as text only when the user says so.
      const binaryAnswer = decoded.binary ? await this.askBinaryFile(name) : null;
      if (decoded.binary && binaryAnswer !== 'view' && binaryAnswer !== 'edit') {
        if (binaryAnswer === 'hex') this.#ctx.emit('open-hex', fs, [...folder], name);
        return;
      }
      // The question gave another open of the same file its chance.
      if (binaryAnswer && !forced) {
        const open = this.#ctx.workbench.docs.find((d) => isSameFile(d, fs.drive, folder, name));
        if (open) {
          this.#ctx.workbench.activate(open);
          return;
        }
      }
      const doc = this.#ctx.workbench.newDocument({
        name,
        drive: fs.drive,
        path: [...folder],
        vfs: fs,
        encoding: decoded.encoding,
        bom: decoded.bom,
        eol: decoded.eol,
        language: detectLanguage(name, decoded.head).id,
        editor: this.#ctx.editor.makeEditor(),
      });
      takeStamp(doc, decoded.entry || entry);
      if (this.#ctx.workbench.focusPane === 1) doc.pane = 1;
      await putDecoded(doc, decoded);
      if (binaryAnswer === 'view') doc.editor.setReadOnly(true);
      this.#ctx.editor.applyDocLanguage(doc);
      this.#ctx.documents.markSaved(doc, decoded.text, freshSnapshot(doc.editor), diskForm(decoded));
      this.#ctx.workbench.open(doc);
      this.addRecent({ drive: fs.drive, path: folder, name });
    } catch (err) {
      if (!err || err.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
    } finally {
      if (guarded) this.#opening.delete(key);
    }
  }

  // "hex", "view" (text, read-only), "edit" (text, editable) or null.
  askBinaryFile(name) {
    return showChoice(
      translate('Binary file'),
      translate(
        '"{name}" is a binary file: it holds zero bytes, so it is not plain text. The hex viewer shows its bytes; as text it opens read-only unless you choose to edit it. A save writes back every byte you did not change.',
        { name },
      ),
      [
        { label: translate('Open in the hex viewer'), value: 'hex', primary: true, key: 'h' },
        { label: translate('Open read-only'), value: 'view', key: 'r' },
        { label: translate('Edit anyway'), value: 'edit', key: 'e' },
        { label: translate('Cancel'), value: null },
      ],
    );
  }

  // "viewer", "editor" or null.
  askLargeFile(name, size) {
    const values = { name, size: formatSize(size) };
    const viewer = { label: translate('Open in the viewer'), value: 'viewer', primary: true };
    const cancel = { label: translate('Cancel'), value: null };
    if (size > VIEWER_ONLY_BYTES) {
      return showChoice(
        translate('Large file'),
        translate(
          '"{name}" is {size}: too big for the editor. The huge-file viewer shows it at once, a page at a time (read-only), with go to line and search.',
          values,
        ),
        [viewer, cancel],
      );
    }
    return showChoice(
      translate('Large file'),
      translate(
        '"{name}" is {size}. The huge-file viewer shows it at once, a page at a time (read-only). The editor reads it whole, which takes memory and time.',
        values,
      ),
      [viewer, { label: translate('Open in the editor'), value: 'editor' }, cancel],
    );
  }

  /**
   * Reads and decodes a file: one read up to 4 MiB, pieces above it. A
   * file that changes while its pieces are read is read once more, and
   * then shown with a warning rather than cut short in silence.
   */
  /** `entry` is the stat answer the size came from; a piecewise read answers the one after it as `entry`. */
  async readDecoded(fs, path, name, size, forced, entry) {
    if (size <= READ_PIECE_BYTES) return decodeFileOffPage(await fs.readBytes(path), forced);
    const progress = showProgress(translate('Loading...'), false);
    progress.text(name);
    try {
      let expect = { size, entry };
      for (let attempt = 0; ; attempt++) {
        const bytes = new Uint8Array(expect.size);
        let done = 0;
        while (done < expect.size) {
          const piece = await fs.readRange(path, done, Math.min(READ_PIECE_BYTES, expect.size - done));
          if (!piece.length) break;
          bytes.set(piece.subarray(0, expect.size - done), done);
          done += Math.min(piece.length, expect.size - done);
          progress.update({ file: name, done: 0, total: 0, bytesDone: done, bytesTotal: expect.size });
        }
        const after = await fs.stat(path).catch(() => null);
        const now = { size: (after && after.size) || 0, entry: after };
        const steady = done === expect.size && (!expect.entry || sameVersion(now.entry, expect.entry));
        if (steady || attempt === 1 || now.size > VIEWER_ONLY_BYTES) {
          if (!steady) this.#ctx.toast(translate('"{name}" changed while it was read; it may be incomplete.', { name }), 'warn');
          const decoded = await decodeFileOffPage(bytes.subarray(0, done), forced);
          decoded.entry = now.entry || expect.entry;
          return decoded;
        }
        expect = now;
      }
    } finally {
      progress.close();
    }
  }

  async openAbsolutePath(text, forced, line, col) {
    try {
      const answer = await nativeCall('fs_locate', { paths: [String(text)] });
      const found = Array.isArray(answer) ? answer[0] : null;
      if (!found || !Array.isArray(found.path) || !found.path.length) {
        this.#ctx.toast(translate('Cannot open "{name}".', { name: text }), 'error');
        return false;
      }
      const name = found.path[found.path.length - 1];
      const folder = found.path.slice(0, -1);
      const fs = this.#ctx.documents.nativeFs(found.drive);
      const entry = await fs.stat(found.path).catch(() => null);
      if (entry && entry.isDir) {
        this.#ctx.emit('open-folder', { drive: found.drive, path: [...found.path], name });
        return true;
      }
      await this.openNativeFile(fs, folder, name, forced);
      const doc = this.#ctx.workbench.active;
      const here = doc && isSameFile(doc, found.drive, folder, name);
      if (here && line && !doc.viewer && !doc.hex) doc.editor.gotoLine(line, col || 1);
      return !!here;
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
      return false;
    }
  }

  async openCliFiles() {
    if (!isNative()) return 0;
    let args;
    try {
      args = await (takeEarly('cli_args') ?? nativeCall('cli_args'));
    } catch {
      return 0;
    }
    let count = 0;
    for (const entry of parseCliArgs(Array.isArray(args) ? args : [])) {
      if (await this.openAbsolutePath(entry.path, entry.encoding, entry.line, entry.col)) {
        count += 1;
        if (entry.print) this.#ctx.emit('print-active', this.#ctx.workbench.active);
      }
    }
    return count;
  }

  listenCliForwarding() {
    if (!isNative()) return;
    try {
      const stop = listenEvent('torvane-cli-args', (payload) => {
        for (const entry of parseCliArgs(Array.isArray(payload) ? payload : [])) {
          this.openAbsolutePath(entry.path, entry.encoding, entry.line, entry.col).then((ok) => {
            if (ok && entry.print) this.#ctx.emit('print-active', this.#ctx.workbench.active);
          });
        }
      });
      this.#ctx.addDisposer(stop);
    } catch (err) {
      console.error('Torvane: could not enable single-instance file forwarding', err);
    }
  }

  listenNativeDrops() {
    if (!isNative()) return;
    try {
      const stop = listenEvent('window-file-drop', (payload) => {
        if (!payload || (payload.type !== undefined && payload.type !== 'drop') || isModalOpen()) return;
        for (const path of Array.isArray(payload.paths) ? payload.paths : []) this.openAbsolutePath(path);
      });
      this.#ctx.addDisposer(stop);
    } catch (err) {
      console.error('Torvane: could not enable drag-and-drop', err);
    }
  }

  pickFiles() {
    return pickFiles();
  }

  async openBrowserFiles() {
    const files = await this.pickFiles();
    for (const file of files) {
      try {
        const decoded = await decodeFileOffPage(file);
        const doc = this.#ctx.workbench.newDocument({
          name: file.name,
          encoding: decoded.encoding,
          bom: decoded.bom,
          eol: decoded.eol,
          language: detectLanguage(file.name, decoded.head).id,
          editor: this.#ctx.editor.makeEditor(),
        });
        if (this.#ctx.workbench.focusPane === 1) doc.pane = 1;
        await putDecoded(doc, decoded);
        this.#ctx.editor.applyDocLanguage(doc);
        this.#ctx.documents.markSaved(doc, decoded.text, freshSnapshot(doc.editor), diskForm(decoded));
        this.#ctx.workbench.add(doc);
        this.#ctx.workbench.activate(doc);
      } catch (err) {
        this.#ctx.toast(errorText(err), 'error');
      }
    }
  }

  addRecent(entry) {
    this.#recent = withRecent(this.#recent, entry);
    setSetting('recent', this.#recent);
  }

  async recentPicker() {
    if (!this.#recent.length) {
      this.#ctx.toast(translate('No recent files.'));
      return;
    }
    const items = this.#recent.map((e) => ({ label: shownName(e.name), hint: nativePathText(e.drive, e.path), value: e }));
    const chosen = await pickFromList(translate('Recent files'), items, { placeholder: translate('Filter...') });
    if (chosen) await this.openNativeFile(this.#ctx.documents.nativeFs(chosen.drive), chosen.path, chosen.name);
  }
}

export const feature = {
  name: 'opening',
  requires: ['documents', 'editor', 'workbench'],
  create: (ctx) => new Opening(ctx),
  commands: (opening) => ({
    'file.open': () => opening.openDialog(),
    'file.recent': () => opening.recentPicker(),
  }),
  start: (opening) => ({
    listen: () => {
      opening.listenNativeDrops();
      opening.listenCliForwarding();
    },
    files: () => opening.openCliFiles(),
  }),
};
