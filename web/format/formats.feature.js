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

  formatActive() {
    return this.#rewrite(formatter, translate('Code is already formatted.'), translate('Code formatted. Press Undo to revert.'), (code, doc, ed, text) =>
      this.#formatted(code, doc, ed, text),
    );
  }

  minifyActive() {
    return this.#rewrite(minifier, translate('Nothing to minify.'), translate('Minified. Press Undo to revert.'), ({ minifyCode }, doc, ed, text) =>
      minifyCode(text, doc.language),
    );
  }

  unminifyActive() {
    const both = async () => ({ ...(await formatter()), ...(await minifier()) });
    return this.#rewrite(
      both,
      translate('Nothing to unminify.'),
      translate('Unminified. Press Undo to revert.'),
      ({ clampIndent, unminifyCode }, doc, ed, text) => unminifyCode(text, doc.language, clampIndent(this.#ctx['view-options'].tabWidth)),
    );
  }

  // The frame the three share: load the code the change needs, take the
  // active document's engine when it may be changed, work out the new text
  // and put it in as one undoable edit, saying so (or that the text was
  // already so). `change` answers undefined when it has said why nothing
  // changed.
  async #rewrite(load, sameText, doneText, change) {
    if (!this.#ctx.workbench.active) return;
    const code = await load();
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    const ed = writableEngine(this.#ctx);
    if (!ed) return;
    const text = ed.getValue();
    const out = await change(code, doc, ed, text);
    if (out === undefined) return;
    if (out === text) {
      this.#ctx.toast(sameText);
      return;
    }
    ed.replaceAll(out);
    this.#ctx.toast(doneText);
  }

  // The formatted text, or undefined after the toast that says why there is none.
  async #formatted({ clampIndent, formatCode, formatCodeAsync, formatterFamily }, doc, ed, text) {
    const lang = doc.language;
    if (formatterFamily(lang) === 'plain') {
      if (await this.#ctx.lsp.lspFormat(doc)) return undefined;
      this.#ctx.toast(translate('Code format is not available for {lang} files.', { lang: translate(languageById(lang).name) }));
      return undefined;
    }
    const indent = clampIndent(this.#ctx['view-options'].tabWidth);
    if (text.length < ASYNC_FROM) return formatCode(text, lang, indent);
    const changes = doc.changeCount || 0;
    const dlg = showProgress(translate('Formatting code'), true);
    await track(sleep(30), 'the formatter');
    const line = translate('Formatting code…');
    const out = await formatCodeAsync(text, lang, indent, (done, total) => {
      if (dlg.cancelled()) return false;
      dlg.update({ file: `${line} ${translate('{done} of {total} lines', { done, total })}`, done, total });
      return true;
    });
    const cancelled = dlg.cancelled();
    dlg.close();
    const same = this.#ctx.workbench.docs.includes(doc) && (doc.changeCount || 0) === changes && doc.editor === ed && ed.getValue() === text;
    if (out === null || cancelled || !same) {
      this.#ctx.toast(translate('Formatting cancelled.'));
      return undefined;
    }
    return out;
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
