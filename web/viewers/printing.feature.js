// Printing the active document with syntax colours and line numbers, and
// exporting it as a standalone HTML page in the skin's colours. The markup
// code is loaded on first use.

import { translate } from '../i18n/index.js';
import { showConfirm } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { isNative } from '../shell/native.js';
import { hasFile } from '../documents/doc-model.js';
import { fileDialog } from '../documents/file-dialog.js';
import { nativeCall } from '../documents/native-fs.js';
import { lazy } from '../shell/lazy.js';

/** The print and export code, loaded once. */
const loadPrintExport = lazy(() => import('./printexport.js'), 'the print code');

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

/** Printing the active document and exporting it as HTML. */
class Printing {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** Render options of a document: the print palette on white, or the skin's colours. */
  async htmlOptions(doc, forPrint) {
    const pe = await loadPrintExport();
    const view = this.#ctx['view-options'];
    return pe.htmlOptions(doc, !!forPrint, { lineNumbers: view.lineNumbers, tabSize: view.tabWidth }, () => pe.colorsFromCss());
  }

  async printActive() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    if (isViewer(doc)) {
      this.#ctx.toast(translate('This view cannot be printed: open the file in the editor.'), 'error');
      return;
    }
    try {
      const pe = await loadPrintExport();
      const options = await this.htmlOptions(doc, true);
      const print = isNative() ? () => nativeCall('print_page') : undefined;
      await pe.printHtml(doc.editor.getValue(), options, window, print);
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
    }
  }

  async exportHtml() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    if (isViewer(doc)) {
      this.#ctx.toast(translate('This view cannot be exported: open the file in the editor.'), 'error');
      return;
    }
    const pe = await loadPrintExport();
    const html = pe.toHtml(doc.editor.getValue(), await this.htmlOptions(doc, false));
    const name = pe.exportFileName(doc.name);
    if (!isNative()) {
      this.#ctx.saving.download(new Blob([html], { type: 'text/html' }), name);
      return;
    }
    const start = hasFile(doc) ? { drive: doc.drive, path: doc.path } : undefined;
    const target = await fileDialog({ title: translate('Export as HTML...'), mode: 'save', name, start });
    if (!target) return;
    try {
      const path = [...target.path, target.name];
      // A failed look counts as existing, so nothing is replaced unasked.
      const exists = await target.vfs.stat(path).then(
        (e) => !!e,
        () => true,
      );
      if (exists) {
        const ok = await showConfirm(
          translate('Replace existing file?'),
          translate('"{name}" already exists. Replace it?', { name: target.name }),
          translate('Replace'),
          true,
        );
        if (!ok) return;
      }
      await target.vfs.write(path, new TextEncoder().encode(html));
      this.#ctx.toast(translate('Exported to {name}.', { name: target.name }));
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
    }
  }
}

export const feature = {
  name: 'printing',
  requires: ['saving', 'view-options', 'workbench'],
  create: (ctx) => new Printing(ctx),
  commands: (printing) => ({
    'file.print': () => printing.printActive(),
    'file.exportHtml': () => printing.exportHtml(),
  }),
  listeners: (printing) => ({ 'print-active': () => printing.printActive() }),
};
