// The read-only viewer tabs of the controller: the huge-file viewer for
// files too large for the editor and the hex viewer for any file. Both read
// only byte ranges through the document's file layer; their code is loaded
// on first use.

import { translate } from '../i18n/index.js';
import { errorText } from '../shell/errors.js';
import { isNative } from '../shell/native.js';
import { detectLanguage } from '../editor/languages.js';
import { EOL_CRLF, EOL_LF } from '../encodings/encoding.js';
import { hasFile, isSameFile } from '../documents/doc-model.js';
import { takeStamp } from '../documents/disk-stamp.js';
import { fileDialog } from '../documents/file-dialog.js';
import { viewerRefuses, refusedText } from './viewer-refusals.js';

/** The first characters of the first page that decide the line ends shown. */
const EOL_SNIFF_CHARS = 65536;

/**
 * The byte source of a file: its size and time from `stat`, ranges through
 * `readRange`, the line count through `scanLines` when the file layer has
 * it. `refreshSize` stats again (0 when the file is gone).
 */
export function byteSource(fs, path, entry) {
  const src = {
    size: Number(entry && entry.size) || 0,
    mtime: Number(entry && entry.mtime) || 0,
    gone: false,
    read: (offset, length) => fs.readRange(path, offset, length),
    // Where the file layer can count lines itself, the viewer's scan asks it.
    scanLines: typeof fs.scanLines === 'function' ? (job, options) => fs.scanLines(path, job, options) : undefined,
    async refreshSize() {
      const now = await fs.stat(path).catch(() => null);
      src.gone = !now;
      src.size = now ? Number(now.size) || 0 : 0;
      if (now) src.mtime = Number(now.mtime) || 0;
      return src.size;
    },
  };
  return src;
}

/** The document's encoding id for the viewer's encoding. */
export function viewerDocEncoding(encoding, bom) {
  if (encoding === 'windows-1252') return 'latin1';
  if (encoding === 'utf-8' && bom > 0) return 'utf-8-bom';
  return encoding;
}

function guarded(app, fn) {
  return Promise.resolve()
    .then(fn)
    .catch((err) => {
      if (err?.name !== 'CancelError') ctx.toast(errorText(err), 'error');
    });
}

// The record of a read-only viewer tab over a file and its read-only
// engine; {open} when a tab of that kind (`flag`) already shows the file,
// which is activated; null (after a toast) when the file is gone.
async function startViewerTab(ctx, flag, fs, folder, name) {
  const open = ctx.workbench.docs.find((d) => d[flag] && isSameFile(d, fs.drive, folder, name));
  if (open) {
    ctx.workbench.activate(open);
    return { open };
  }
  const path = [...folder, name];
  const entry = await fs.stat(path);
  if (!entry) {
    ctx.toast(translate('Cannot open "{name}".', { name }), 'error');
    return null;
  }
  const editor = ctx.editor.makeEditor('cm6');
  editor.setReadOnly(true);
  const doc = ctx.workbench.newDocument({
    name,
    drive: fs.drive,
    path: [...folder],
    vfs: fs,
    encoding: 'utf-8',
    bom: false,
    eol: EOL_LF,
    language: detectLanguage(name, '').id,
    editor,
  });
  takeStamp(doc, entry);
  return { doc, editor, src: byteSource(fs, path, entry) };
}

/** The read-only viewer tabs: the huge-file viewer and the hex viewer. */
class Viewers {
  #ctx;
  // the viewer tabs other features asked for that are still opening
  #opens = new Set();

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /**
   * A viewer tab ("viewer" or "hex") another feature asked for: a failure
   * is told, and start-up waits for it before it decides whether an empty
   * tab is needed.
   */
  openAsked(kind, fs, folder, name) {
    const work = guarded(this.#ctx.toast, () => (kind === 'hex' ? this.openHex(fs, folder, name) : this.openViewer(fs, folder, name)));
    this.#opens.add(work);
    work.finally(() => this.#opens.delete(work));
  }

  /** Settles when the viewer tabs asked for so far are open (or failed). */
  asked() {
    return Promise.all([...this.#opens]);
  }

  /** Opens the file in a huge-file viewer tab (or activates the one that shows it). */
  async openViewer(fs, folder, name) {
    const start = await startViewerTab(this.#ctx, 'viewer', fs, folder, name);
    if (!start || start.open) return start ? start.open : null;
    const { doc, editor, src } = start;
    try {
      const { HugeViewer } = await import('./hugeview.js');
      const viewer = new HugeViewer(src, editor, {
        toast: (text, kind) => this.#ctx.toast(text, kind),
        onStatus: () => {
          if (this.#ctx.workbench.active === doc) this.#ctx.emit('status-changed', editor.status());
        },
      });
      doc.viewer = viewer;
      await viewer.open();
      doc.encoding = viewerDocEncoding(viewer.encoding, viewer.bom);
      doc.bom = viewer.bom > 0;
      const text = viewer.page ? viewer.page.text : '';
      doc.eol = text.slice(0, EOL_SNIFF_CHARS).includes('\r\n') ? EOL_CRLF : EOL_LF;
      this.#ctx.editor.applyDocLanguage(doc);
      // The page as the baseline; the engine's snapshot stands for its text.
      this.#ctx.documents.markSaved(doc, text, typeof editor.snapshot === 'function' ? editor.snapshot() : undefined);
      if (this.#ctx.workbench.focusPane === 1) doc.pane = 1;
      this.#ctx.workbench.add(doc);
      this.#ctx.workbench.activate(doc);
      this.#ctx.opening.addRecent({ drive: fs.drive, path: folder, name });
      return doc;
    } catch (err) {
      editor.dispose();
      throw err;
    }
  }

  async openViewerDialog() {
    if (!isNative()) {
      this.#ctx.toast(translate('The huge-file viewer needs the desktop app.'), 'error');
      return;
    }
    const doc = this.#ctx.workbench.active;
    const start = doc && hasFile(doc) ? { drive: doc.drive, path: doc.path } : undefined;
    const chosen = await fileDialog({ title: translate('Open in the huge-file viewer'), mode: 'open', start });
    if (chosen) await this.openViewer(chosen.vfs, chosen.path, chosen.name);
  }

  /** Commands the huge-file viewer answers itself; true when handled. */
  viewerCommand(id, viewer) {
    switch (id) {
      case 'search.find':
      case 'search.replace':
        viewer.focusFind();
        return true;
      case 'search.next':
        guarded(this.#ctx.toast, () => viewer.find(1));
        return true;
      case 'search.prev':
        guarded(this.#ctx.toast, () => viewer.find(-1));
        return true;
      case 'search.gotoLine':
        viewer.focusLine();
        return true;
      default:
        if (!viewerRefuses(id)) return false;
        this.#ctx.toast(refusedText(false));
        return true;
    }
  }

  /** Opens the file as a hex dump in a tab of its own (or activates the one that shows it). */
  async openHex(fs, folder, name) {
    const start = await startViewerTab(this.#ctx, 'hex', fs, folder, name);
    if (!start || start.open) return start ? start.open : null;
    const { doc, editor, src } = start;
    try {
      const { HexViewer } = await import('./hexview.js');
      const hex = new HexViewer(src, {
        toast: (text, kind) => this.#ctx.toast(text, kind),
        onStatus: () => {
          if (this.#ctx.workbench.active === doc) this.#ctx.emit('status-changed');
        },
        copy: (text, what) => this.#ctx.emit('copy-text', text, what),
      });
      doc.hex = hex;
      await hex.open();
      this.#ctx.documents.markSaved(doc, '');
      if (this.#ctx.workbench.focusPane === 1) doc.pane = 1;
      this.#ctx.workbench.add(doc);
      this.#ctx.workbench.activate(doc);
      // The dump is measured once it is in the page.
      hex.scheduleFit();
      this.#ctx.opening.addRecent({ drive: fs.drive, path: folder, name });
      return doc;
    } catch (err) {
      editor.dispose();
      throw err;
    }
  }

  async viewHexDialog() {
    const doc = this.#ctx.workbench.active;
    if (doc && hasFile(doc)) {
      await this.openHex(doc.vfs, doc.path, doc.name);
      return;
    }
    if (!isNative()) {
      this.#ctx.toast(translate('The hex viewer needs the desktop app.'), 'error');
      return;
    }
    const chosen = await fileDialog({ title: translate('View as hex...'), mode: 'open' });
    if (chosen) await this.openHex(chosen.vfs, chosen.path, chosen.name);
  }

  /** Commands the hex viewer answers itself; true when handled. */
  hexCommand(id, viewer) {
    if (id === 'search.gotoLine') {
      viewer.focusOffset();
      return true;
    }
    if (!viewerRefuses(id, { hex: true })) return false;
    this.#ctx.toast(refusedText(true));
    return true;
  }
}

export const feature = {
  name: 'viewers',
  requires: ['documents', 'editor', 'opening', 'workbench'],
  create: (ctx) => new Viewers(ctx),
  commands: (viewers) => ({
    'file.openViewer': () => viewers.openViewerDialog(),
    'file.viewHex': () => viewers.viewHexDialog(),
  }),
  listeners: (viewers) => ({
    'open-viewer': (fs, folder, name) => viewers.openAsked('viewer', fs, folder, name),
    'open-hex': (fs, folder, name) => viewers.openAsked('hex', fs, folder, name),
  }),
  // Viewer tabs asked for while the files of the command line open are
  // waited for before start-up decides whether an empty tab is needed.
  start: (viewers) => ({ files: () => viewers.asked() }),
};
