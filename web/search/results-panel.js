// The find-in-files results panel: a title with the query, the place and a
// summary, one group per file with its matching lines, the match in a mark
// element. With a replacement every file and line has a check box and the
// panel offers "Preview changes..." and "Replace checked". Line texts come
// from files, so they go in only as text nodes.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../shell/dom.js';
import { focusOn, holdFocus } from '../shell/focus.js';

export const FIF_HEIGHT_MIN = 90;
const FIRST_ROWS = 400;
const ROWS_PER_SLICE = 1500;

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
  if (result.truncated) notes.push(translate('only the first {n} files were searched', { n: cap }));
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
    this.boxes = [];
    this.groups = [];
    this.truncationCap = 5000;
    this.showSeq = 0;
    this.withBoxes = false;
    this.totalLines = 0;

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
    const token = ++this.showSeq;
    this.rows = [];
    this.boxes = [];
    this.groups = [];
    this.cur = -1;
    this.withBoxes = withBoxes;
    this.totalLines = 0;
    const blocks = [];
    const todo = [];
    for (const file of result.files) {
      const tw = makeElement('span', { cls: 'fif-tw', text: '▾' });
      const headBox = withBoxes ? this.box(translate('Use this file')) : null;
      const head = makeElement(
        'div',
        { cls: 'fif-file' },
        headBox,
        tw,
        makeElement('span', { cls: 'fif-path', text: [...file.path, file.name].join('\\') }),
        makeElement('span', { cls: 'muted fif-count', text: ` (${file.count})` }),
      );
      const lines = makeElement('div', { cls: 'fif-lines' });
      // Groups out of view are not laid out (see the style sheet); this is their stand-in height.
      lines.style.containIntrinsicSize = `auto ${file.lines.length * 20}px`;
      head.addEventListener('click', (e) => {
        if (headBox && e.target === headBox) return;
        const closed = lines.classList.toggle('closed');
        tw.textContent = closed ? '▸' : '▾';
      });
      const group = { head: headBox, lines: [], file, total: file.lines.length, defaultOn: true, container: lines, boxOf: new Map() };
      if (headBox) {
        headBox.addEventListener('change', () => {
          group.defaultOn = headBox.checked;
          for (const b of group.lines) b.checked = headBox.checked;
          this.refreshChecked();
        });
        this.groups.push(group);
      }
      this.totalLines += file.lines.length;
      todo.push(group);
      blocks.push(head, lines);
    }
    this.list.replaceChildren(...blocks);
    this.el.classList.toggle('fif-has-actions', withBoxes);
    this.previewBtn.hidden = !withBoxes;
    this.replaceBtn.hidden = !withBoxes;
    this.el.hidden = false;

    // Rows are built in slices, so a result of many thousand lines shows at
    // once and the window stays responsive while the rest is added.
    let g = 0;
    let k = 0;
    const build = (budget) => {
      while (g < todo.length && budget > 0) {
        const group = todo[g];
        const lines = group.file.lines;
        const frag = document.createDocumentFragment();
        for (; k < lines.length && budget > 0; k++, budget--) frag.append(this.makeRow(group, lines[k]));
        group.container.append(frag);
        if (k >= lines.length) {
          g++;
          k = 0;
        }
      }
      return g >= todo.length;
    };
    const more = () => {
      if (token !== this.showSeq) return;
      if (!build(ROWS_PER_SLICE)) setTimeout(more, 0);
      else this.refreshChecked();
    };
    const done = build(FIRST_ROWS);
    this.refreshChecked();
    // The first row is at the top already; scrolling to it would lay out the whole list.
    if (this.rows.length) this.select(0, false);
    if (!done) setTimeout(more, 0);
  }

  makeRow(group, line) {
    const file = group.file;
    const box = this.withBoxes ? this.box(translate('Replace this match')) : null;
    const start = Math.max(0, Math.min(line.textCol, line.text.length));
    const end = Math.min(line.text.length, start + line.len);
    const row = makeElement(
      'div',
      { cls: 'fif-row', attrs: { role: 'option' } },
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
    const index = this.rows.length;
    this.rows.push({ row, file, line });
    row.addEventListener('click', (e) => {
      if (box && e.target === box) return;
      this.select(index);
      this.open(index);
    });
    if (box) {
      box.checked = group.defaultOn;
      box.addEventListener('change', () => this.refreshChecked());
      this.boxes.push({ box, file, line });
      group.lines.push(box);
      group.boxOf.set(line, box);
    }
    return row;
  }

  box(name) {
    const box = makeElement('input', { cls: 'chk fif-pick', attrs: { type: 'checkbox', 'aria-label': name } });
    box.checked = true;
    return box;
  }

  /** Whether a listed line is checked; a row not built yet follows its file's box. */
  isChecked(group, line) {
    const box = group.boxOf.get(line);
    return box ? box.checked : group.defaultOn;
  }

  refreshChecked() {
    if (!this.withBoxes || !this.groups.length) {
      this.countLabel.textContent = '';
      return;
    }
    let on = 0;
    for (const g of this.groups) {
      let checked = 0;
      for (const line of g.file.lines) if (this.isChecked(g, line)) checked++;
      on += checked;
      g.head.checked = checked === g.total;
      g.head.indeterminate = checked > 0 && checked < g.total;
    }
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
      const lines = g ? f.lines.filter((l) => this.isChecked(g, l)) : f.lines;
      if (lines.length) files.push({ ...f, lines, count: lines.length });
    }
    return { ...result, files, matches: files.reduce((s, f) => s + f.count, 0) };
  }

  clearActions() {
    this.boxes = [];
    this.groups = [];
    this.withBoxes = false;
    this.onPreview = null;
    this.onReplace = null;
    this.el.classList.remove('fif-has-actions');
    this.previewBtn.hidden = true;
    this.replaceBtn.hidden = true;
    this.countLabel.textContent = '';
  }

  select(i, scroll = true) {
    const was = this.rows[this.cur];
    if (was) {
      was.row.classList.remove('on');
      was.row.removeAttribute('aria-selected');
    }
    this.cur = i;
    const r = this.rows[i];
    if (!r) return;
    r.row.classList.add('on');
    r.row.setAttribute('aria-selected', 'true');
    if (scroll && typeof r.row.scrollIntoView === 'function') r.row.scrollIntoView({ block: 'nearest' });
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

  /** Rows of unfolded files, in order, as indexes into `rows`. */
  visibleRows() {
    const out = [];
    this.rows.forEach((r, i) => {
      if (!r.row.parentNode?.classList.contains('closed')) out.push(i);
    });
    return out;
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
    const shown = this.visibleRows();
    if (!shown.length) return;
    const at = shown.indexOf(this.cur);
    let to;
    if (e.key === 'Home') to = shown[0];
    else if (e.key === 'End') to = shown[shown.length - 1];
    else if (e.key === 'ArrowDown') to = at < 0 ? shown[0] : shown[Math.min(shown.length - 1, at + 1)];
    else to = at < 0 ? shown[shown.length - 1] : shown[Math.max(0, at - 1)];
    this.select(to);
  }
}
