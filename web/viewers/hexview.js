// The hex viewer: a read-only tab that shows any file as a hex dump, one
// page of 64 KiB at a time, with rows fitted to the view's width, a byte
// selection by mouse and copying as hex or text. Every byte and character
// goes in as element text. Only the rows in view (and a few around them)
// are in the page: a sizer as tall as all rows of the page keeps the
// scroll bar true, and scrolling draws the rows that come into view.
// Loaded on demand.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { errorText } from '../shell/errors.js';
import { barButton as button, pagingControls } from './viewer-bar.js';
import { formatSize } from '../shell/format.js';
import { sliderValue } from './hugefile.js';
import {
  HEX_PAGE_BYTES,
  HEX_ROW_BYTES,
  readHexPage,
  parseOffset,
  hexRows,
  hexText,
  asciiText,
  bytesThatFit,
  fitRows,
  byteHex,
  byteChar,
  offsetText,
  pressSelection,
  rangeBetween,
  selectionInPage,
  hexInfo,
  hexStatus,
  offsetProblem,
  clampOffset,
  hexRefreshAction,
} from './hexview-core.js';

export { HEX_PAGE_BYTES, readHexPage, parseOffset, hexRows, hexText, asciiText };

/** Rows drawn above and below the ones in view. */
export const HEX_OVERSCAN_ROWS = 8;
/** Rows drawn while the dump has no height yet. */
const ROWS_WITHOUT_HEIGHT = 64;

const px = (v) => {
  const n = parseFloat(v);
  return Number.isFinite(n) ? n : 0;
};

export class HexViewer {
  /**
   * @param {{size: number, read: (offset: number, length: number) => Promise<Uint8Array>, refreshSize: () => Promise<number>}} src
   * @param {{toast: (text: string, kind?: string) => void, onStatus?: () => void, copy: (text: string, what: string) => void}} host
   */
  constructor(src, host, pageBytes = HEX_PAGE_BYTES) {
    this.src = src;
    this.host = host;
    this.pageBytes = pageBytes;
    this.page = null;
    this.sel = null;
    this.closed = false;
    this.cells = [];
    this.highlighted = new Set();
    this.dragFrom = -1;
    this.dragging = false;
    this.perRow = HEX_ROW_BYTES;
    this.refitting = false;
    this.fitFrame = 0;
    this.fittedFor = null;
    this.loads = 0;
    this.rowHeight = 0;
    this.drawn = { from: 0, to: 0 };
    this.viewFrame = 0;
    this.build();
  }

  build() {
    const badge = makeElement('span', {
      cls: 'hv-badge',
      text: translate('Read-only'),
      attrs: { title: translate('The file is shown as a hex dump and cannot be edited here.') },
    });
    this.sizeEl = makeElement('span', { cls: 'hv-size' });
    const paging = pagingControls(this);
    this.slider = paging.slider;
    this.offBox = makeElement('input', {
      cls: 'input hv-line hex-offbox',
      attrs: { type: 'text', placeholder: translate('Offset'), 'aria-label': translate('Go to offset'), title: translate('Go to offset'), spellcheck: 'false' },
    });
    this.copyHexBtn = button(translate('Copy hex'), translate('Copy hex'));
    this.copyAsciiBtn = button(translate('Copy ASCII'), translate('Copy ASCII'));
    this.copyHexBtn.disabled = true;
    this.copyAsciiBtn.disabled = true;
    this.info = makeElement('span', { cls: 'hv-info', attrs: { 'aria-live': 'polite' } });
    const bar = makeElement(
      'div',
      { cls: 'hv-bar', attrs: { role: 'toolbar', 'aria-label': translate('Hex viewer') } },
      badge,
      this.sizeEl,
      paging.group,
      this.slider,
      this.offBox,
      makeElement('span', { cls: 'hv-group' }, this.copyHexBtn, this.copyAsciiBtn),
      this.info,
    );
    this.rowsEl = makeElement('div', { cls: 'hex-rows' });
    this.sizer = makeElement('div', { cls: 'hex-sizer' }, this.rowsEl);
    this.dump = makeElement('div', { cls: 'hex-dump', attrs: { tabindex: '0' } }, this.sizer);
    this.dump.addEventListener('scroll', () => this.scheduleView());
    this.probe = makeElement('span', { cls: 'hex-probe', text: '0'.repeat(64), attrs: { 'aria-hidden': 'true' } });
    this.el = makeElement('div', { cls: 'hex-wrap' }, bar, this.dump, this.probe);

    const on = (el, fn) => el.addEventListener('click', () => this.guard(fn));
    on(this.copyHexBtn, () => this.copyHex());
    on(this.copyAsciiBtn, () => this.copyAscii());
    this.offBox.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      const offset = parseOffset(this.offBox.value);
      const problem = offsetProblem(offset, this.src.size);
      if (problem) this.host.toast(problem, 'error');
      else this.guard(() => this.jumpTo(offset));
    });
    this.el.addEventListener('keydown', (e) => {
      if (e.altKey && !e.ctrlKey && (e.key === 'PageDown' || e.key === 'PageUp')) {
        e.preventDefault();
        e.stopPropagation();
        this.guard(() => (e.key === 'PageDown' ? this.next() : this.prev()));
      }
    });

    const cellIndex = (target) => {
      const cell = target instanceof Element ? target.closest('.hex-byte') : null;
      if (!cell || !cell.dataset.i) return -1;
      return Number(cell.dataset.i);
    };
    this.dump.addEventListener('mousedown', (e) => {
      if (e.button !== 0) return;
      const i = cellIndex(e.target);
      if (i < 0) return;
      e.preventDefault();
      this.beginSelect(this.page.start + i, e.shiftKey);
    });
    this.dump.addEventListener('mouseover', (e) => {
      if (!this.dragging) return;
      const i = cellIndex(e.target);
      if (i >= 0) this.extendSelect(this.page.start + i);
    });
    const up = () => {
      this.dragging = false;
    };
    globalThis.addEventListener?.('mouseup', up);
    this.stopDrag = () => {
      this.dragging = false;
      globalThis.removeEventListener?.('mouseup', up);
    };

    if (typeof ResizeObserver === 'function') {
      this.ro = new ResizeObserver(() => {
        this.scheduleFit();
        this.scheduleView();
      });
      this.ro.observe(this.dump);
      this.ro.observe(this.probe);
    } else this.ro = null;
  }

  async guard(fn) {
    try {
      await fn();
    } catch (err) {
      if (err?.name !== 'CancelError') this.host.toast(errorText(err), 'error');
    }
  }

  open() {
    return this.load(0);
  }

  close() {
    this.closed = true;
    this.ro?.disconnect();
    this.ro = null;
    for (const key of ['fitFrame', 'viewFrame']) {
      if (this[key]) (globalThis.cancelAnimationFrame || clearTimeout)(this[key]);
      this[key] = 0;
    }
    this.stopDrag();
  }

  async load(offset, keepSel = false) {
    const ticket = ++this.loads;
    const page = await readHexPage(this.src, offset, this.pageBytes);
    if (ticket !== this.loads || this.closed) return;
    const samePage = this.page && this.page.start === page.start;
    this.page = page;
    if (!keepSel) this.sel = null;
    // A new page starts at its top; the same page read again stays where it was.
    if (!samePage) this.dump.scrollTop = 0;
    this.render();
    this.fitWidth();
    this.refreshInfo();
  }

  first() {
    return this.load(0);
  }

  async next() {
    if (!this.page || this.page.end >= this.src.size) {
      this.host.toast(translate('This is the end of the file.'));
      return;
    }
    await this.load(this.page.end);
  }

  async prev() {
    if (!this.page || this.page.start <= 0) {
      this.host.toast(translate('This is the start of the file.'));
      return;
    }
    await this.load(Math.max(0, this.page.start - this.pageBytes));
  }

  last() {
    return this.load(Math.max(0, this.src.size - this.pageBytes));
  }

  /** Loads the page of the byte, selects it and scrolls it into view. */
  async jumpTo(offset) {
    const at = clampOffset(offset, this.src.size);
    if (at < 0) return;
    await this.load(at);
    this.sel = { a: at, b: at + 1 };
    const row = Math.floor((at - this.page.start) / this.perRow);
    const h = this.rowHeight || 0;
    if (h && this.dump.clientHeight) this.dump.scrollTop = Math.max(0, row * h - (this.dump.clientHeight - h) / 2);
    this.renderView();
    this.applySel();
    this.refreshInfo();
    this.cells[at - this.page.start]?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }

  focusOffset() {
    this.offBox.focus();
    this.offBox.select();
  }

  /** The selected bytes inside the page. */
  selectedBytes() {
    const part = selectionInPage(this.sel, this.page);
    return part ? this.page.bytes.subarray(part.from, part.to) : new Uint8Array(0);
  }

  copyHex() {
    return this.host.copy(hexText(this.selectedBytes()), 'hex');
  }

  copyAscii() {
    return this.host.copy(asciiText(this.selectedBytes()), 'ASCII');
  }

  /** Follows a change on disk; the page is read again even when the size stayed. */
  async refresh() {
    const oldSize = this.src.size;
    const size = await this.src.refreshSize();
    if (this.closed || !this.page) return;
    if (this.src.gone) {
      // A deleted file is the disk check's news; the page stays as it is.
      this.src.size = oldSize;
      return;
    }
    const action = hexRefreshAction(oldSize, size, this.page);
    if (action && action.load !== undefined) await this.load(action.load, size >= oldSize);
    else this.refreshInfo();
  }

  hexStatus() {
    return hexStatus(this.sel, this.page);
  }

  sizeLabel() {
    return formatSize(this.src.size);
  }

  // ---- drawing ----

  /** Draws the page: the sizer for all its rows and the rows in view. */
  render() {
    const page = this.page;
    if (!page) return;
    const rows = Math.ceil(page.bytes.length / this.perRow);
    this.drawn = { from: 0, to: 0 };
    this.rowsEl.replaceChildren();
    this.cells = [];
    this.highlighted = new Set();
    if (!this.rowHeight) {
      // One row drawn and measured sets the height of every row.
      this.drawRows(0, Math.min(1, rows));
      const h = this.rowsEl.firstElementChild?.getBoundingClientRect().height || 0;
      if (h > 0) this.rowHeight = h;
    }
    this.sizer.style.height = this.rowHeight ? `${rows * this.rowHeight}px` : '';
    this.renderView(true);
  }

  /** The rows of the page that the view shows now, with a margin. */
  rowsInView() {
    const rows = this.page ? Math.ceil(this.page.bytes.length / this.perRow) : 0;
    const h = this.rowHeight;
    const height = this.dump.clientHeight;
    if (!h || !height) return { from: 0, to: Math.min(rows, ROWS_WITHOUT_HEIGHT) };
    const top = Math.max(0, this.dump.scrollTop - this.sizer.offsetTop);
    const from = Math.max(0, Math.floor(top / h) - HEX_OVERSCAN_ROWS);
    const to = Math.min(rows, Math.ceil((top + height) / h) + HEX_OVERSCAN_ROWS);
    return { from, to: Math.max(from, to) };
  }

  /** Draws the rows in view when they are not the ones drawn (or always with `force`). */
  renderView(force = false) {
    if (!this.page || this.closed) return;
    const want = this.rowsInView();
    if (!force && want.from === this.drawn.from && want.to === this.drawn.to) return;
    this.rowsEl.replaceChildren();
    this.cells = [];
    this.highlighted = new Set();
    this.drawRows(want.from, want.to);
    this.rowsEl.style.top = `${want.from * (this.rowHeight || 0)}px`;
    this.drawn = want;
    this.applySel();
  }

  scheduleView() {
    if (this.closed || this.viewFrame) return;
    const raf = globalThis.requestAnimationFrame;
    const run = () => {
      this.viewFrame = 0;
      this.renderView();
    };
    this.viewFrame = typeof raf === 'function' ? raf(run) : setTimeout(run, 16);
  }

  /** Appends the rows [from, to) of the page, cells by page index in `cells`. */
  drawRows(from, to) {
    const page = this.page;
    const bytes = page.bytes;
    const per = this.perRow;
    const doc = this.dump.ownerDocument;
    const frag = doc.createDocumentFragment();
    for (let r = from; r < to; r++) {
      const at = r * per;
      const rowEl = doc.createElement('div');
      rowEl.className = 'hex-row';
      const off = doc.createElement('span');
      off.className = 'hex-off';
      off.textContent = offsetText(page.start + at);
      rowEl.appendChild(off);
      const cellsEl = doc.createElement('span');
      cellsEl.className = 'hex-bytes';
      let ascii = '';
      for (let col = 0; col < per; col++) {
        const i = at + col;
        const c = doc.createElement('span');
        const group = col > 0 && col % 8 === 0;
        if (i < bytes.length) {
          c.className = group ? 'hex-byte hex-grp' : 'hex-byte';
          c.textContent = byteHex(bytes[i]);
          c.dataset.i = String(i);
          this.cells[i] = c;
          ascii += byteChar(bytes[i]);
        } else {
          c.className = group ? 'hex-byte hex-grp hex-gap' : 'hex-byte hex-gap';
          c.textContent = '  ';
        }
        cellsEl.appendChild(c);
      }
      rowEl.appendChild(cellsEl);
      const asciiEl = doc.createElement('span');
      asciiEl.className = 'hex-ascii';
      asciiEl.textContent = ascii;
      rowEl.appendChild(asciiEl);
      frag.appendChild(rowEl);
    }
    this.rowsEl.appendChild(frag);
  }

  scheduleFit() {
    if (this.closed || this.fitFrame) return;
    const raf = globalThis.requestAnimationFrame;
    const run = () => {
      this.fitFrame = 0;
      this.fitWidth();
    };
    this.fitFrame = typeof raf === 'function' ? raf(run) : setTimeout(run, 16);
  }

  charWidth() {
    const w = this.probe.getBoundingClientRect().width;
    return w > 0 ? w / 64 : 0;
  }

  // Bytes per row that fit the dump's width as it is drawn now.
  bytesThatFit() {
    const style = getComputedStyle(this.dump);
    const inner = this.dump.clientWidth - px(style.paddingLeft) - px(style.paddingRight);
    const charWidth = this.charWidth();
    const row = this.dump.querySelector('.hex-row');
    const cell = row?.querySelector('.hex-byte:not(.hex-grp)');
    const off = row?.querySelector('.hex-off');
    const rowStyle = row ? getComputedStyle(row) : null;
    const gap = px(getComputedStyle(this.el).getPropertyValue('--hex-group-gap'));
    const cellStyle = cell ? getComputedStyle(cell) : null;
    const cellWidth = cell ? cell.getBoundingClientRect().width + px(cellStyle.marginLeft) + px(cellStyle.marginRight) : 0;
    return bytesThatFit({
      innerWidth: inner,
      charWidth,
      cellWidth,
      offsetWidth: off ? off.getBoundingClientRect().width + px(rowStyle.columnGap) : 0,
      textPad: rowStyle ? px(rowStyle.columnGap) : undefined,
      groupGap: gap,
    });
  }

  fitWidth() {
    if (this.refitting || this.closed || !this.dump.isConnected) return;
    const width = this.dump.clientWidth;
    if (!width) return;
    const charWidth = this.charWidth();
    if (this.fittedFor && this.fittedFor.width === width && this.fittedFor.charWidth === charWidth) return;
    this.refitting = true;
    try {
      // The font may have changed: the rows are measured again.
      this.rowHeight = 0;
      this.render();
      const n = this.bytesThatFit();
      if (n <= 0) return;
      const overflow = () => this.dump.scrollWidth - this.dump.clientWidth;
      this.perRow = fitRows(
        n,
        this.perRow,
        (per) => {
          this.perRow = per;
          this.render();
        },
        overflow,
      );
      this.fittedFor = { width, charWidth };
    } finally {
      this.refitting = false;
    }
  }

  // ---- selection ----

  beginSelect(offset, shift) {
    const prior = this.sel;
    this.sel = pressSelection(prior, offset, shift);
    // A drag after Shift grows from the far end of the earlier selection.
    this.dragFrom = shift && prior ? (offset >= prior.a ? prior.a : prior.b - 1) : offset;
    this.dragging = true;
    this.applySel();
    this.refreshInfo();
  }

  extendSelect(offset) {
    if (this.dragFrom < 0) return;
    this.sel = rangeBetween(this.dragFrom, offset);
    this.applySel();
    this.refreshInfo();
  }

  /** Marks the selected cells among those drawn, touching only those whose state changes. */
  applySel() {
    const part = selectionInPage(this.sel, this.page);
    const next = new Set();
    const per = this.perRow;
    const lo = Math.max(part ? part.from : 0, this.drawn.from * per);
    const hi = Math.min(part ? part.to : 0, this.drawn.to * per);
    for (let i = lo; i < hi; i++) next.add(i);
    for (const i of this.highlighted) if (!next.has(i)) this.cells[i]?.classList.remove('hex-sel');
    for (const i of next) if (!this.highlighted.has(i)) this.cells[i]?.classList.add('hex-sel');
    this.highlighted = next;
  }

  refreshInfo() {
    if (this.closed) return;
    this.info.textContent = hexInfo(this.sel, this.page);
    this.sizeEl.textContent = formatSize(this.src.size);
    if (this.page) this.slider.value = String(sliderValue(this.page.start, this.src.size));
    const none = this.selectedBytes().length === 0;
    this.copyHexBtn.disabled = none;
    this.copyAsciiBtn.disabled = none;
    this.host.onStatus?.();
  }
}
