// The outline's side panel: the symbols of the active document, a fuzzy
// filter, and keys to walk and open them. Symbol names come from the text,
// so they are only ever element text.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { focusOn, holdFocus } from '../ui/focus.js';
import { fuzzyScore } from '../ui/fuzzy.js';
import { OUTLINE_KINDS } from './outline.js';

/** The translated label of a symbol kind. */
export function kindLabel(kind) {
  switch (kind) {
    case 'function':
      return translate('function');
    case 'method':
      return translate('method');
    case 'type':
      return translate('type');
    case 'heading':
      return translate('heading');
    case 'section':
      return translate('section');
    case 'macro':
      return translate('macro');
    default:
      return String(kind ?? '');
  }
}

const kindGlyph = (kind) => OUTLINE_KINDS[kind] ?? '';

/** The element that shows a kind's mark, with class `cls`. */
export const kindMark = (kind, cls) =>
  makeElement('span', { cls: `${cls} kind-${kind}${OUTLINE_KINDS[kind] === null ? ' drawn-mark' : ''}`, text: kindGlyph(kind) });

/** The items a filter shows: all for a blank filter, else the fuzzy matches, best first. */
export function filterOutline(items, filter) {
  const q = String(filter ?? '').trim();
  if (!q) return items.map((item, index) => ({ item, index }));
  const scored = [];
  items.forEach((item, index) => {
    const m = fuzzyScore(q, item.name);
    if (m) scored.push({ item, index, score: m.score });
  });
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  return scored;
}

/** Every row of the list is this tall (the style sheet says so too). */
export const OUTLINE_ROW_PX = 20;
/** Rows drawn beyond the visible ones on each side, so a short scroll shows no gap. */
const OUTLINE_ROWS_AROUND = 40;
/** Rows drawn while the list has no height yet (hidden, or not laid out). */
const OUTLINE_ROWS_UNMEASURED = 60;

export class OutlinePanel {
  /** @param {(line: number) => void} openLine */
  constructor(openLine) {
    this.openLine = openLine;
    this.onClose = null;
    this.items = [];
    this.shown = [];
    this.sel = -1;
    this.curLine = -1;
    this.name = '';
    this.drawn = null;
    this.scrollFrame = 0;

    this.title = makeElement('span', { cls: 'ws-title' });
    this.closeBtn = makeElement('button', {
      cls: 'tb-btn',
      text: '×',
      attrs: { type: 'button', title: translate('Close the outline'), 'aria-label': translate('Close the outline') },
    });
    this.closeBtn.addEventListener('focus', () => this.closeBtn.blur());
    this.closeBtn.addEventListener('mousedown', (e) => e.preventDefault());
    this.closeBtn.addEventListener('click', () => this.hide());
    this.filter = makeElement('input', {
      cls: 'input out-filter',
      attrs: {
        type: 'text',
        placeholder: translate('Filter symbols...'),
        'aria-label': translate('Filter symbols'),
        spellcheck: 'false',
        autocomplete: 'off',
      },
    });
    // The list scrolls; `rows` holds the drawn rows and the padding that
    // stands in for the others.
    this.rows = makeElement('div', { cls: 'out-rows' });
    this.list = makeElement('div', { cls: 'out-tree', attrs: { tabindex: '0', role: 'tree', 'aria-label': translate('Outline') } }, this.rows);
    this.el = makeElement('aside', { cls: 'out-panel' }, makeElement('div', { cls: 'ws-head' }, this.title, this.closeBtn), this.filter, this.list);
    this.release = holdFocus(this.el);
    this.el.hidden = true;

    this.filter.addEventListener('input', () => {
      this.sel = -1;
      this.render();
    });
    this.filter.addEventListener('keydown', (e) => this.filterKey(e));
    this.list.addEventListener('keydown', (e) => this.listKey(e));
    this.list.addEventListener('scroll', () => this.followScroll(), { passive: true });
  }

  isOpen() {
    return !this.el.hidden;
  }

  show() {
    this.el.hidden = false;
  }

  hide() {
    this.release();
    this.el.hidden = true;
    if (this.onClose) this.onClose();
  }

  focus() {
    focusOn(this.filter.value ? this.filter : this.list);
  }

  setName(name) {
    this.name = String(name ?? '');
    this.renderTitle();
  }

  setItems(items, line) {
    const list = Array.isArray(items) ? items : [];
    let cur = -1;
    for (const item of list) {
      if (item.line > line) break;
      cur = item.line;
    }
    // The caret moving inside the same symbol changes nothing that shows.
    if (list === this.items && cur === this.curLine && this.drawn) return;
    this.items = list;
    this.curLine = cur;
    this.render();
  }

  select(index) {
    if (!this.shown.length) {
      this.sel = -1;
      return;
    }
    this.sel = Math.max(0, Math.min(this.shown.length - 1, index));
    this.revealSelected();
    this.render();
  }

  renderTitle() {
    this.title.textContent = this.items.length ? `${this.name} (${this.items.length})` : this.name;
  }

  render() {
    this.renderTitle();
    this.shown = filterOutline(this.items, this.filter.value).map((s) => s.item);
    if (!this.shown.length) {
      this.sel = -1;
      const text = this.items.length ? translate('No symbol matches.') : translate('No symbols in this file.');
      this.rows.style.paddingTop = '';
      this.rows.style.paddingBottom = '';
      this.drawn = null;
      this.rows.replaceChildren(makeElement('div', { cls: 'ws-empty muted', text }));
      return;
    }
    if (this.sel >= this.shown.length) this.sel = this.shown.length - 1;
    this.renderRows();
  }

  // Only the rows in and near the scrolled-to part of the list exist; the
  // padding of `rows` stands in for the others, so a file with tens of
  // thousands of symbols costs no more to show than one with a hundred.
  renderRows() {
    const count = this.shown.length;
    const seen = Math.ceil((this.list.clientHeight || 0) / OUTLINE_ROW_PX) || OUTLINE_ROWS_UNMEASURED;
    const top = Math.floor((this.list.scrollTop || 0) / OUTLINE_ROW_PX);
    const first = Math.max(0, Math.min(top, count - seen) - OUTLINE_ROWS_AROUND);
    const last = Math.min(count, top + seen + OUTLINE_ROWS_AROUND);
    const rows = [];
    for (let i = first; i < last; i++) rows.push(this.row(this.shown[i], i));
    this.rows.style.paddingTop = first ? `${first * OUTLINE_ROW_PX}px` : '';
    this.rows.style.paddingBottom = last < count ? `${(count - last) * OUTLINE_ROW_PX}px` : '';
    this.rows.replaceChildren(...rows);
    this.drawn = { first, last };
  }

  row(item, i) {
    let cls = 'out-row';
    if (item.line === this.curLine) cls += ' cur';
    if (i === this.sel) cls += ' on';
    const row = makeElement(
      'div',
      { cls, attrs: { role: 'treeitem', title: `${item.name} — ${kindLabel(item.kind)}` } },
      makeElement('span', { cls: 'ws-indent' }),
      kindMark(item.kind, 'out-glyph'),
      makeElement('span', { cls: 'ws-name', text: item.name }),
    );
    row.firstChild.style.width = `${Math.min(item.depth, 12) * 13 + 4}px`;
    row.addEventListener('click', () => {
      this.sel = i;
      this.list.focus();
      this.openLine(item.line);
      this.render();
    });
    return row;
  }

  // Scrolls the list just enough that the selected row is in view.
  revealSelected() {
    const list = this.list;
    const y = this.sel * OUTLINE_ROW_PX;
    const h = list.clientHeight || 0;
    if (y < list.scrollTop) list.scrollTop = y;
    else if (h && y + OUTLINE_ROW_PX > list.scrollTop + h) list.scrollTop = y + OUTLINE_ROW_PX - h;
  }

  // A scroll past the rows that exist draws the rows now in view.
  followScroll() {
    if (this.scrollFrame || !this.drawn) return;
    const draw = () => {
      this.scrollFrame = 0;
      if (!this.shown.length || !this.drawn) return;
      const top = Math.floor(this.list.scrollTop / OUTLINE_ROW_PX);
      const seen = Math.ceil(this.list.clientHeight / OUTLINE_ROW_PX);
      const { first, last } = this.drawn;
      if (top >= first && Math.min(this.shown.length, top + seen) <= last) return;
      this.renderRows();
    };
    if (typeof requestAnimationFrame === 'function') this.scrollFrame = requestAnimationFrame(draw);
    else draw();
  }

  listKey(e) {
    if (!this.shown.length) return;
    let next = null;
    if (e.key === 'ArrowDown') next = this.sel + 1;
    else if (e.key === 'ArrowUp') next = this.sel - 1;
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = this.shown.length - 1;
    else if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      const item = this.shown[this.sel];
      if (item) this.openLine(item.line);
      return;
    } else return;
    e.preventDefault();
    e.stopPropagation();
    this.select(next);
  }

  filterKey(e) {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      e.stopPropagation();
      this.list.focus();
      this.select(this.sel >= 0 ? this.sel : 0);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      this.filter.value = '';
      this.render();
    }
  }
}
