// The find bar below the editor: the find and replace fields, the match
// counter, the three option toggles and the step, replace and close
// buttons. It only gathers input; the controller's callbacks do the work.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';

export class SearchBar {
  /**
   * @param {{find: Function, next: Function, replace: Function, replaceAll: Function, close: Function}} callbacks
   *   find(query, options), next(direction), replace(text), replaceAll(text), close() (kept as `onClose`)
   */
  constructor(callbacks = {}) {
    this.find = callbacks.find ?? (() => {});
    this.next = callbacks.next ?? (() => {});
    this.replace = callbacks.replace ?? (() => {});
    this.replaceAll = callbacks.replaceAll ?? (() => {});
    // The close callback; `close()` itself only hides the bar.
    this.onClose = callbacks.close ?? (() => {});
    this.active = false;

    const field = (placeholder) =>
      makeElement('input', {
        cls: 'input search-in',
        attrs: { type: 'text', placeholder, 'aria-label': placeholder, spellcheck: 'false', autocomplete: 'off' },
      });
    this.findInput = field(translate('Find'));
    this.replaceInput = field(translate('Replace with'));
    this.count = makeElement('span', { cls: 'search-count muted', attrs: { 'aria-live': 'polite' } });
    this.caseBtn = this.toggleBtn('Aa', translate('Case sensitive'));
    this.wordBtn = this.toggleBtn('ab', translate('Whole word'));
    this.regexBtn = this.toggleBtn('.*', translate('Regular expression'));
    const button = (text, title, cls, run) => makeElement('button', { cls, text, attrs: { type: 'button', title: title || null }, on: { click: run } });
    const prev = button('↑', translate('Previous match (Shift+Enter)'), 'btn', () => this.next(-1));
    const nextBtn = button('↓', translate('Next match (Enter)'), 'btn', () => this.next(1));
    const one = button(translate('Replace'), '', 'btn', () => this.replace(this.replaceInput.value));
    const all = button(translate('Replace all'), '', 'btn', () => this.replaceAll(this.replaceInput.value));
    const x = button('×', translate('Close (Esc)'), 'btn dlg-x search-x', () => this.onClose());
    x.setAttribute('aria-label', translate('Close'));

    this.el = makeElement(
      'div',
      { cls: 'searchbar', attrs: { role: 'search' } },
      this.findInput,
      this.replaceInput,
      this.count,
      this.caseBtn,
      this.wordBtn,
      this.regexBtn,
      prev,
      nextBtn,
      one,
      all,
      x,
    );

    this.findInput.addEventListener('input', () => this.find(this.query(), this.options()));
    this.findInput.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      this.next(e.shiftKey ? -1 : 1);
    });
    this.replaceInput.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      this.replace(this.replaceInput.value);
    });
    this.el.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      this.onClose();
    });
  }

  /** An option toggle; a click flips it and searches again. */
  toggleBtn(label, title) {
    const btn = makeElement('button', {
      cls: 'btn search-opt',
      text: label,
      attrs: { type: 'button', title, 'aria-label': title, 'aria-pressed': 'false' },
    });
    btn.dataset.on = '0';
    btn.addEventListener('click', () => {
      const on = btn.dataset.on !== '1';
      btn.dataset.on = on ? '1' : '0';
      btn.classList.toggle('on', on);
      btn.setAttribute('aria-pressed', on ? 'true' : 'false');
      this.find(this.query(), this.options());
    });
    return btn;
  }

  /** Shows the bar with a text in the find field, focused and selected; opening does not search. */
  open(text = '', withReplace = false) {
    this.active = true;
    this.el.classList.add('open');
    this.findInput.value = String(text ?? '');
    this.replaceInput.hidden = !withReplace;
    if (withReplace) {
      this.replaceInput.focus();
      this.replaceInput.select();
      // The find text is still selected for overtyping when the user goes back to it.
      this.findInput.setSelectionRange(0, this.findInput.value.length);
    } else {
      this.findInput.focus();
      this.findInput.select();
    }
  }

  close() {
    this.active = false;
    this.el.classList.remove('open');
  }

  isOpen() {
    return this.active;
  }

  /** The counter; `partial` marks a count that a running search is still raising. */
  setCount(n, index, partial = false) {
    this.count.textContent = n ? `${index + 1} / ${n}${partial ? '…' : ''}` : translate('No matches');
  }

  /** Empties the counter: no search has run for the text in the field. */
  clearCount() {
    this.count.textContent = '';
  }

  query() {
    return this.findInput.value;
  }

  /** @returns {{caseSensitive: boolean, wholeWord: boolean, regex: boolean}} */
  options() {
    return {
      caseSensitive: this.caseBtn.dataset.on === '1',
      wholeWord: this.wordBtn.dataset.on === '1',
      regex: this.regexBtn.dataset.on === '1',
    };
  }
}

/**
 * The line and column of a go-to-line answer: digits, optionally ":" or ","
 * and more digits, blanks allowed around each part. Null for anything else.
 * @returns {{line: number, col: number}|null}
 */
export function parseGotoLine(text) {
  const m = /^\s*(\d+)\s*(?:[:,]\s*(\d+)\s*)?$/.exec(String(text ?? ''));
  if (!m) return null;
  return { line: Number(m[1]), col: m[2] === undefined ? 1 : Number(m[2]) };
}
