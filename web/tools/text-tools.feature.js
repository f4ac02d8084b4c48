// "Text tools...": converts the selection (or the whole text) of the active
// document with one of the small converters of the text tools dialog.

import { translate } from '../i18n/index.js';

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

/** The "Text tools..." command on the active document. */
class TextTools {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** Opens the dialog on the selection, or the whole text, with the tool `firstId` first. */
  async textTools(firstId) {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return null;
    const ed = doc.editor;
    let from = ed.selectionStart();
    let to = ed.selectionEnd();
    const text = ed.getValue();
    if (from === to) {
      from = 0;
      to = text.length;
    }
    const { openTextTools } = await import('./texttools-dialog.js');
    return openTextTools(
      {
        text: text.slice(from, to),
        canApply: !doc.temp && !ed.isReadOnly(),
        apply: (result) => {
          ed.edit(from, to, result, 'select');
          ed.focus();
        },
        copy: (result) => this.#ctx['context-menus'].copyText(result, translate('the result')),
      },
      firstId,
    );
  }
}

export const feature = {
  name: 'text-tools',
  requires: ['context-menus', 'workbench'],
  create: (ctx) => new TextTools(ctx),
  commands: (tools) => ({ 'tools.text': () => tools.textTools() }),
};
