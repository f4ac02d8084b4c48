// Format, minify and unminify of the active document, each one undoable
// edit. Long texts are formatted in slices behind a progress dialog that can
// cancel; the result goes in only when the document is still open and has not
// changed meanwhile.

import { translate } from '../i18n/index.js';
import { languageById } from '../editor/languages.js';
import { showProgress } from '../shell/progress.js';
import { sleep } from '../ui/dom.js';
import { lazy } from '../shell/lazy.js';
import { track } from '../shell/pending.js';

// The formatter and the minifier are read on first use.
const formatter = lazy(() => import('./formatter.js'), 'the formatter');
const minifier = lazy(() => import('./minify.js'), 'the minifier');

/** Texts from this length are formatted in slices behind the progress dialog. */
export const ASYNC_FROM = 50000;

// The active document's engine when it may be changed; null after the refusal's toast.
function writableEngine(ctx) {
  const doc = ctx.workbench.active;
  if (!doc) return null;
  const ed = doc.editor;
  if (doc.viewer || doc.hex || !ed || (typeof ed.isReadOnly === 'function' && ed.isReadOnly())) {
    ctx.toast(translate('This tab is read-only.'));
    return null;
  }
  return ed;
}

/** Format, minify and unminify of the active document. */
class Formats {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  async formatActive() {
    if (!this.#ctx.workbench.active) return;
    const { clampIndent, formatCode, formatCodeAsync, formatterFamily } = await formatter();
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    const ed = writableEngine(this.#ctx);
    if (!ed) return;
    const lang = doc.language;
    if (formatterFamily(lang) === 'plain') {
      if (await this.#ctx.lsp.lspFormat(doc)) return;
      this.#ctx.toast(translate('Code format is not available for {lang} files.', { lang: translate(languageById(lang).name) }));
      return;
    }
    const text = ed.getValue();
    const indent = clampIndent(this.#ctx['view-options'].tabWidth);
    let out;
    if (text.length < ASYNC_FROM) {
      out = formatCode(text, lang, indent);
    } else {
      const changes = doc.changeCount || 0;
      const dlg = showProgress(translate('Formatting code'), true);
      await track(sleep(30), 'the formatter');
      const line = translate('Formatting code…');
      out = await formatCodeAsync(text, lang, indent, (done, total) => {
        if (dlg.cancelled()) return false;
        dlg.update({ file: `${line} ${translate('{done} of {total} lines', { done, total })}`, done, total });
        return true;
      });
      const cancelled = dlg.cancelled();
      dlg.close();
      const same = this.#ctx.workbench.docs.includes(doc) && (doc.changeCount || 0) === changes && doc.editor === ed && ed.getValue() === text;
      if (out === null || cancelled || !same) {
        this.#ctx.toast(translate('Formatting cancelled.'));
        return;
      }
    }
    if (out === text) {
      this.#ctx.toast(translate('Code is already formatted.'));
      return;
    }
    ed.replaceAll(out);
    this.#ctx.toast(translate('Code formatted. Press Undo to revert.'));
  }

  async minifyActive() {
    if (!this.#ctx.workbench.active) return;
    const { minifyCode } = await minifier();
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    const ed = writableEngine(this.#ctx);
    if (!ed) return;
    const text = ed.getValue();
    const out = minifyCode(text, doc.language);
    if (out === text) {
      this.#ctx.toast(translate('Nothing to minify.'));
      return;
    }
    ed.replaceAll(out);
    this.#ctx.toast(translate('Minified. Press Undo to revert.'));
  }

  async unminifyActive() {
    if (!this.#ctx.workbench.active) return;
    const { clampIndent } = await formatter();
    const { unminifyCode } = await minifier();
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    const ed = writableEngine(this.#ctx);
    if (!ed) return;
    const text = ed.getValue();
    const out = unminifyCode(text, doc.language, clampIndent(this.#ctx['view-options'].tabWidth));
    if (out === text) {
      this.#ctx.toast(translate('Nothing to unminify.'));
      return;
    }
    ed.replaceAll(out);
    this.#ctx.toast(translate('Unminified. Press Undo to revert.'));
  }
}

export const feature = {
  name: 'formats',
  requires: ['lsp', 'view-options', 'workbench'],
  create: (ctx) => new Formats(ctx),
  commands: (formats) => ({
    'edit.format': () => formats.formatActive(),
    'edit.minify': () => formats.minifyActive(),
    'edit.unminify': () => formats.unminifyActive(),
  }),
};
