// The find-in-files results panel: a title with the query, the place and a
// summary, one group per file with its matching lines, the match in a mark
// element. With a replacement every file and line has a check box and the
// panel offers "Preview changes..." and "Replace checked". Line texts come
// from files, so they go in only as text nodes.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { twisty } from '../ui/twisty.js';
import { focusOn, holdFocus } from '../ui/focus.js';

export const FIF_HEIGHT_MIN = 90;
/** Every file head and row of the list is this tall (the style sheet says so too). */
export const FIF_ROW_PX = 20;
/** The list's own padding above and below the items. */
const LIST_PAD = 4;
/** Items drawn beyond the visible ones on each side, so a short scroll shows no gap. */
const ROWS_AROUND = 10;
/** Items drawn while the list has no height yet (hidden, or not laid out). */
const ROWS_UNMEASURED = 60;

// The place of `v` in the ascending list `a` (which holds it).
function indexIn(a, v) {
  let lo = 0;
  let hi = a.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (a[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return a[lo] === v ? lo : -1;
}

/** The largest panel height for a window height (800 when unknown). */
export function maxPanelHeight(innerHeight) {
  const h = Number(innerHeight) > 0 ? Number(innerHeight) : 800;
  return Math.max(120, h * 0.7);
}

/** A height clamped to 90 … the largest height, in whole pixels. */
export function clampPanelHeight(h, innerHeight) {
  const n = Number(h);
  return Math.round(Math.min(maxPanelHeight(innerHeight), Math.max(FIF_HEIGHT_MIN, Number.isFinite(n) ? n : FIF_HEIGHT_MIN)));
}

/**
 * The panel's title for a result.
 * @param {object} result `FindInFilesResult`
 * @param {number} cap the cap of the walk that ran (the note names it)
 */
export function resultTitle(result, query, place, cap) {
  const summary = result.matches
    ? translatePlural('{n} match', '{n} matches', result.matches) + ' ' + translatePlural('in {n} file', 'in {n} files', result.files.length)
    : translate('No matches');
  const notes = [];
  if (result.cancelled) notes.push(translate('stopped'));
  if (result.truncated && result.stoppedAt)
    notes.push(
      translate('the first {n} files with matches are listed; the search stopped in {folder}, before the end of the tree', {
        n: result.files.length,
        folder: result.stoppedAt,
      }),
    );
  else if (result.truncated) notes.push(translate('only the first {n} files were searched', { n: cap }));
  if (result.skippedBinary) notes.push(translatePlural('{n} binary file skipped', '{n} binary files skipped', result.skippedBinary));
  if (result.skippedLarge) notes.push(translatePlural('{n} file over 8 MB skipped', '{n} files over 8 MB skipped', result.skippedLarge));
  let title = translate('"{q}" in {where}: {summary}', { q: query, where: place, summary });
  if (notes.length) title += ' (' + notes.join(', ') + ')';
  return title;
}

export class FindResultsPanel {
  /**
   * @param {(file: object, line: object) => void} onOpen
   * @param {number} height initial height
   * @param {(height: number) => void} onResize
   */
  constructor(onOpen, height, onResize) {
    this.onOpen = onOpen;
    this.onResize = onResize;
    this.onPreview = null;
    this.onReplace = null;
    this.rows = [];
    this.cur = -1;
    this.groups = [];
    this.truncationCap = 5000;
    this.withBoxes = false;
    this.totalLines = 0;
    this.items = new Int32Array(0);
    this.shownRows = [];
    this.itemOf = new Int32Array(0);
    this.drawn = null;
    // The drawn row or file head an element is, for the list's own click
    // and change listeners.
    this.rowOfElement = new WeakMap();
    this.groupOfElement = new WeakMap();
    this.scrollFrame = 0;
    this.sheet = makeElement('div', { cls: 'fif-sheet' });

    const grip = makeElement('div', { cls: 'fif-grip', attrs: { title: translate('Drag to resize') } });
    this.title = makeElement('span', { cls: 'fif-title' });
    const close = makeElement('button', {
      cls: 'dlg-x',
      text: '×',
      attrs: { type: 'button', title: translate('Close (Esc)'), 'aria-label': translate('Close') },
      on: { click: () => this.hide() },
    });
    this.countLabel = makeElement('span', { cls: 'muted fif-checked' });
    this.previewBtn = makeElement('button', {
      cls: 'btn fif-act',
      text: translate('Preview changes...'),
      attrs: { type: 'button' },
      on: { click: () => this.onPreview?.() },
    });
    this.replaceBtn = makeElement('button', {
      cls: 'btn btn-primary fif-act',
      text: translate('Replace checked'),
      attrs: { type: 'button' },
      on: { click: () => this.onReplace?.() },
    });
    this.list = makeElement('div', {
      cls: 'fif-list',
      attrs: { tabindex: '0', role: 'listbox', 'aria-label': translate('Find in files results') },
    });
    this.el = makeElement(
      'div',
      { cls: 'fif-panel' },
      grip,
      makeElement('div', { cls: 'fif-head' }, this.title, close),
      makeElement('div', { cls: 'fif-actions' }, this.countLabel, this.previewBtn, this.replaceBtn),
      this.list,
    );
    this.el.hidden = true;
    this.release = holdFocus(this.el);
    this.setHeight(height);
    this.list.addEventListener('keydown', (e) => this.onKey(e));
    this.list.addEventListener('click', (e) => this.onClick(e));
    this.list.addEventListener('change', (e) => this.onChange(e));
    this.list.addEventListener('scroll', () => this.followScroll(), { passive: true });
    this.grip(grip);
  }

  grip(grip) {
    let drag = null;
    grip.addEventListener('pointerdown', (e) => {
      drag = { id: e.pointerId, y: e.clientY, h: this.height };
      try {
        grip.setPointerCapture(e.pointerId);
      } catch {
        // synthetic pointers cannot be captured
      }
      e.preventDefault();
    });
    grip.addEventListener('pointermove', (e) => {
      if (!drag || e.pointerId !== drag.id) return;
      this.setHeight(drag.h + (drag.y - e.clientY));
    });
    const end = (e) => {
      if (!drag || e.pointerId !== drag.id) return;
      drag = null;
      this.onResize?.(this.height);
    };
    grip.addEventListener('pointerup', end);
    grip.addEventListener('pointercancel', end);
  }

  setHeight(h) {
    this.height = clampPanelHeight(h, globalThis.window?.innerHeight);
    this.el.style.height = `${this.height}px`;
  }

  isOpen() {
    return !this.el.hidden;
  }

  hide() {
    this.release();
    this.el.hidden = true;
  }

  focus() {
    focusOn(this.list);
  }

  show(result, query, place, { replace = false } = {}) {
    this.title.textContent = resultTitle(result, query, place, this.truncationCap);
    const withBoxes = !!replace && result.files.length > 0;
    this.withBoxes = withBoxes;
    this.rows = [];
    this.groups = [];
    this.cur = -1;
    for (const file of result.files) {
      const group = { file, first: this.rows.length, total: file.lines.length, on: file.lines.length, closed: false };
      for (const line of file.lines) this.rows.push({ file, line, group, on: true });
      this.groups.push(group);
    }
    this.totalLines = this.rows.length;
    this.el.classList.toggle('fif-has-actions', withBoxes);
    this.previewBtn.hidden = !withBoxes;
    this.replaceBtn.hidden = !withBoxes;
    this.el.hidden = false;
    this.layout();
    this.list.scrollTop = 0;
    this.draw();
    this.refreshChecked();
    if (this.rows.length) this.select(0, false);
  }

  // The list as drawn from top to bottom: each file's head (as -1 - its
  // group's index), then its rows unless it is folded. Every item is one
  // row high, so an item's place in this list is its place on screen.
  layout() {
    let n = 0;
    for (const g of this.groups) n += 1 + (g.closed ? 0 : g.total);
    const items = new Int32Array(n);
    const shown = [];
    const at = new Int32Array(this.rows.length).fill(-1);
    let k = 0;
    this.groups.forEach((g, gi) => {
      items[k++] = -1 - gi;
      if (g.closed) return;
      for (let i = g.first; i < g.first + g.total; i++) {
        at[i] = k;
        items[k++] = i;
        shown.push(i);
      }
    });
    this.items = items;
    this.shownRows = shown;
    this.itemOf = at;
  }

  // Only the items in and near the scrolled-to part of the list exist; the
  // list's padding stands in for the others, so 50,000 rows cost no more to
  // show or scroll than fifty. A draw after a scroll keeps the rows and
  // heads still in range as they are (`keep`); a new result, a fold or new
  // check boxes make them all anew.
  draw(keep = false) {
    const before = keep ? this.drawn : null;
    const count = this.items.length;
    const seen = Math.ceil((this.list.clientHeight || 0) / FIF_ROW_PX) || ROWS_UNMEASURED;
    const top = Math.floor(Math.max(0, (this.list.scrollTop || 0) - LIST_PAD) / FIF_ROW_PX);
    const first = Math.max(0, Math.min(top, count - seen) - ROWS_AROUND);
    const last = Math.min(count, top + seen + ROWS_AROUND);
    const drawn = { first, last, heads: new Map(), headRows: new Map(), rows: new Map() };
    const blocks = [];
    let lines = null;
    for (let k = first; k < last; k++) {
      const item = this.items[k];
      if (item < 0) {
        const gi = -1 - item;
        const group = this.groups[gi];
        blocks.push(this.makeHead(group, drawn, before));
        lines = makeElement('div', { cls: group.closed ? 'fif-lines closed' : 'fif-lines' });
        blocks.push(lines);
        continue;
      }
      if (!lines) {
        lines = makeElement('div', { cls: 'fif-lines' });
        blocks.push(lines);
      }
      lines.append(this.makeRow(item, drawn, before));
    }
    // The padding of an inner block, not of the list: a flex item is never
    // shorter than its own padding.
    this.sheet.style.paddingTop = `${first * FIF_ROW_PX}px`;
    this.sheet.style.paddingBottom = `${(count - last) * FIF_ROW_PX}px`;
    // A focused box or row that is drawn again hands the keys to the list,
    // never to whatever the page gives them when a focused element goes.
    const held = this.list.contains(document.activeElement) && document.activeElement !== this.list;
    this.sheet.replaceChildren(...blocks);
    if (count) {
      if (this.sheet.parentNode !== this.list) this.list.replaceChildren(this.sheet);
    } else this.list.replaceChildren();
    if (held && !this.list.contains(document.activeElement)) this.list.focus({ preventScroll: true });
    this.drawn = drawn;
  }

  makeHead(group, drawn, before) {
    const kept = before?.headRows.get(group);
    if (kept) {
      drawn.headRows.set(group, kept);
      const box = before.heads.get(group);
      if (box) drawn.heads.set(group, box);
      return kept;
    }
    const headBox = this.withBoxes ? this.box(translate('Use this file')) : null;
    const tw = twisty(!group.closed, 'fif-tw');
    const file = group.file;
    const head = makeElement(
      'div',
      { cls: 'fif-file' },
      headBox,
      tw,
      makeElement('span', { cls: 'fif-path', text: [...file.path, file.name].join('\\') }),
      makeElement('span', { cls: 'muted fif-count', text: ` (${file.count})` }),
    );
    this.groupOfElement.set(head, group);
    drawn.headRows.set(group, head);
    if (headBox) {
      this.showHeadBox(headBox, group);
      drawn.heads.set(group, headBox);
    }
    return head;
  }

  // Clicks in the list: on a file's head (anywhere but its box) it folds or
  // unfolds; on a row (anywhere but its box) it selects and opens the row.
  onClick(e) {
    const target = e.target;
    if (!(target instanceof Element) || target.classList.contains('fif-pick')) return;
    const row = target.closest('.fif-row');
    const index = row ? this.rowOfElement.get(row) : undefined;
    if (index !== undefined) {
      this.select(index);
      this.open(index);
      return;
    }
    const head = target.closest('.fif-file');
    const group = head ? this.groupOfElement.get(head) : undefined;
    if (group) this.fold(group, !group.closed);
  }

  // A file's box sets all its lines; a line's box counts itself in or out.
  onChange(e) {
    const box = e.target;
    if (!(box instanceof Element) || !box.classList.contains('fif-pick')) return;
    const row = box.closest('.fif-row');
    const index = row ? this.rowOfElement.get(row) : undefined;
    if (index !== undefined) {
      const r = this.rows[index];
      if (!r || r.on === box.checked) return;
      r.on = box.checked;
      r.group.on += r.on ? 1 : -1;
      this.refreshChecked();
      return;
    }
    const head = box.closest('.fif-file');
    const group = head ? this.groupOfElement.get(head) : undefined;
    if (!group) return;
    const on = box.checked;
    for (let i = group.first; i < group.first + group.total; i++) {
      this.rows[i].on = on;
      const lineBox = this.drawn?.rows.get(i)?.box;
      if (lineBox) lineBox.checked = on;
    }
    group.on = on ? group.total : 0;
    this.refreshChecked();
  }

  showHeadBox(box, group) {
    box.checked = group.on === group.total;
    box.indeterminate = group.on > 0 && group.on < group.total;
  }

  fold(group, closed) {
    if (group.closed === closed) return;
    group.closed = closed;
    this.layout();
    this.draw();
  }

  makeRow(index, drawn, before) {
    const kept = before?.rows.get(index);
    if (kept) {
      drawn.rows.set(index, kept);
      return kept.row;
    }
    const r = this.rows[index];
    const line = r.line;
    const box = this.withBoxes ? this.box(translate('Replace this match')) : null;
    const start = Math.max(0, Math.min(line.textCol, line.text.length));
    const end = Math.min(line.text.length, start + line.len);
    const row = makeElement(
      'div',
      { cls: index === this.cur ? 'fif-row on' : 'fif-row', attrs: { role: 'option' } },
      box,
      makeElement('span', { cls: 'fif-ln', text: String(line.line) }),
      makeElement(
        'span',
        { cls: 'fif-tx' },
        line.text.slice(0, start),
        makeElement('mark', { cls: 'fif-hit', text: line.text.slice(start, end) }),
        line.text.slice(end),
      ),
    );
    if (index === this.cur) row.setAttribute('aria-selected', 'true');
    if (box) box.checked = r.on;
    this.rowOfElement.set(row, index);
    drawn.rows.set(index, { row, box });
    return row;
  }

  box(name) {
    const box = makeElement('input', { cls: 'chk fif-pick', attrs: { type: 'checkbox', 'aria-label': name } });
    box.checked = true;
    return box;
  }

  refreshChecked() {
    if (!this.withBoxes || !this.groups.length) {
      this.countLabel.textContent = '';
      return;
    }
    let on = 0;
    for (const g of this.groups) on += g.on;
    for (const [g, box] of this.drawn?.heads ?? []) this.showHeadBox(box, g);
    this.countLabel.textContent = translate('{on} of {total} matches checked', { on, total: this.totalLines });
    this.previewBtn.disabled = on === 0;
    this.replaceBtn.disabled = on === 0;
  }

  /** The result with only the checked lines (the result itself without boxes). */
  checkedResult(result) {
    if (!this.withBoxes || !this.groups.length) return result;
    const byFile = new Map(this.groups.map((g) => [g.file, g]));
    const files = [];
    for (const f of result.files) {
      const g = byFile.get(f);
      const lines = g ? f.lines.filter((_, k) => this.rows[g.first + k].on) : f.lines;
      if (lines.length) files.push({ ...f, lines, count: lines.length });
    }
    return { ...result, files, matches: files.reduce((s, f) => s + f.count, 0) };
  }

  clearActions() {
    this.withBoxes = false;
    this.onPreview = null;
    this.onReplace = null;
    this.el.classList.remove('fif-has-actions');
    this.previewBtn.hidden = true;
    this.replaceBtn.hidden = true;
    this.countLabel.textContent = '';
    if (this.drawn) this.draw();
  }

  select(i, scroll = true) {
    const was = this.drawn?.rows.get(this.cur)?.row;
    if (was) {
      was.classList.remove('on');
      was.removeAttribute('aria-selected');
    }
    this.cur = i;
    if (!this.rows[i]) return;
    if (scroll) this.reveal(i);
    const now = this.drawn?.rows.get(i)?.row;
    if (now) {
      now.classList.add('on');
      now.setAttribute('aria-selected', 'true');
    }
  }

  // Scrolls the list just enough that row i is in view (a row of a folded
  // file has no place to scroll to) and draws what is then in view.
  reveal(i) {
    const k = this.itemOf[i];
    if (k < 0) return;
    const list = this.list;
    const y = LIST_PAD + k * FIF_ROW_PX;
    const h = list.clientHeight || 0;
    const before = list.scrollTop;
    if (y < list.scrollTop) list.scrollTop = y;
    else if (h && y + FIF_ROW_PX > list.scrollTop + h) list.scrollTop = y + FIF_ROW_PX - h;
    const { first, last } = this.drawn;
    if (list.scrollTop !== before || k < first || k >= last) this.draw(true);
  }

  // A scroll past the items that exist draws the items now in view.
  followScroll() {
    if (this.scrollFrame || !this.drawn) return;
    const draw = () => {
      this.scrollFrame = 0;
      if (!this.drawn) return;
      const top = Math.floor(Math.max(0, this.list.scrollTop - LIST_PAD) / FIF_ROW_PX);
      const seen = Math.ceil(this.list.clientHeight / FIF_ROW_PX);
      const { first, last } = this.drawn;
      if (top >= first && Math.min(this.items.length, top + seen) <= last) return;
      this.draw(true);
    };
    if (typeof requestAnimationFrame === 'function') this.scrollFrame = requestAnimationFrame(draw);
    else draw();
  }

  step(d) {
    if (!this.rows.length) return false;
    let i;
    if (this.cur < 0) i = d > 0 ? 0 : this.rows.length - 1;
    else i = (((this.cur + d) % this.rows.length) + this.rows.length) % this.rows.length;
    this.select(i);
    this.open(i);
    return true;
  }

  open(i) {
    const r = this.rows[i];
    return r ? this.onOpen?.(r.file, r.line) : undefined;
  }

  onKey(e) {
    const keys = ['ArrowDown', 'ArrowUp', 'Home', 'End', 'Enter', 'Escape'];
    if (!keys.includes(e.key)) return;
    e.preventDefault();
    e.stopPropagation();
    if (e.key === 'Escape') {
      this.hide();
      return;
    }
    if (e.key === 'Enter') {
      if (this.cur >= 0) Promise.resolve(this.open(this.cur)).then(() => focusOn(this.list));
      return;
    }
    const shown = this.shownRows;
    if (!shown.length) return;
    const at = this.cur >= 0 && this.itemOf[this.cur] >= 0 ? indexIn(shown, this.cur) : -1;
    let to;
    if (e.key === 'Home') to = shown[0];
    else if (e.key === 'End') to = shown[shown.length - 1];
    else if (e.key === 'ArrowDown') to = at < 0 ? shown[0] : shown[Math.min(shown.length - 1, at + 1)];
    else to = at < 0 ? shown[shown.length - 1] : shown[Math.max(0, at - 1)];
    this.select(to);
  }
}
