// The huge-file viewer: a read-only tab that shows a file one page of about
// 2 MiB at a time in a read-only editor, moves by pages, the slider, line
// numbers and search over the whole file, while a background scan counts
// the lines. Only byte ranges are ever read. Loaded on demand.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { CancelError, errorText } from '../shell/errors.js';
import { yieldToLoop } from '../shell/yield.js';
import { textPieces } from '../encodings/decode-pieces.js';
import { barButton as button, iconButton, pagingControls } from './viewer-bar.js';
import {
  PAGE_BYTES,
  HEAD_BYTES,
  detectFileEncoding,
  encodingLabel,
  readPageAt,
  pageStartBefore,
  prevLineStart,
  nextLineStart,
  pagePosOfByte,
  pageByteOfPos,
  LineIndex,
  LineScan,
  headSignature,
  refreshAction,
  parseLineNumber,
  sliderValue,
} from './hugefile.js';
import {
  viewerInfo,
  sizeField,
  sizeLabel,
  lineLabel,
  countingText,
  searchingText,
  tooFewLinesText,
  findWithWrap,
  findMessage,
  pageTexts,
} from './hugeview-core.js';

export { PAGE_BYTES };

/** Status and info refreshes during the scan, at most this often. */
const SCAN_REFRESH_MS = 250;

/** Characters per piece of the first page's document while a count runs. */
const FIRST_PAGE_PIECE = 256 * 1024;

export class HugeViewer {
  /**
   * @param {{size: number, mtime?: number, read: (offset: number, length: number) => Promise<Uint8Array>, refreshSize: () => Promise<number>}} src
   * @param {object} editor a read-only engine
   * @param {{toast: (text: string, kind?: string) => void, onStatus?: () => void}} host
   */
  constructor(src, editor, host, pageBytes = PAGE_BYTES) {
    this.src = src;
    this.editor = editor;
    this.host = host;
    this.pageBytes = pageBytes;
    this.encoding = 'utf-8';
    this.bom = 0;
    this.index = new LineIndex(this.encoding);
    this.lineScan = new LineScan(this.index);
    this.page = null;
    this.base = 0;
    this.closed = false;
    this.busy = 0;
    this.stopSearch = false;
    this.headSig = null;
    this.loads = 0;
    this.lastScanRefresh = 0;
    this.buildBar();
  }

  /** Generation of the running scan. */
  get scanGen() {
    return this.lineScan.gen;
  }

  /** The running scan, or null. */
  get scanning() {
    return this.lineScan.running;
  }

  get encodingLabel() {
    return encodingLabel(this.encoding, this.bom);
  }

  buildBar() {
    const badge = makeElement('span', {
      cls: 'hv-badge',
      text: translate('Read-only viewer'),
      attrs: { title: translate('The file is shown a page at a time, so files of any size open at once. It cannot be edited here.') },
    });
    this.sizeEl = makeElement('span', { cls: 'hv-size' });
    const paging = pagingControls(this);
    this.slider = paging.slider;
    this.lineBox = makeElement('input', {
      cls: 'input hv-line',
      attrs: { type: 'text', placeholder: translate('Line'), 'aria-label': translate('Go to line'), title: translate('Go to line'), spellcheck: 'false' },
    });
    this.findBox = makeElement('input', {
      cls: 'input hv-find',
      attrs: {
        type: 'text',
        placeholder: translate('Find in the whole file'),
        'aria-label': translate('Find in the whole file'),
        title: translate('Find in the whole file'),
        spellcheck: 'false',
      },
    });
    this.caseBtn = button('Aa', translate('Match case'), 'btn hv-btn hv-toggle');
    this.reBtn = button('.*', translate('Regular expression'), 'btn hv-btn hv-toggle');
    for (const t of [this.caseBtn, this.reBtn]) {
      t.setAttribute('aria-pressed', 'false');
      t.addEventListener('click', () => t.setAttribute('aria-pressed', t.getAttribute('aria-pressed') === 'true' ? 'false' : 'true'));
    }
    const upBtn = iconButton('up', translate('Find previous (Shift+F3)'));
    const downBtn = iconButton('down', translate('Find next (F3)'));
    this.stopBtn = button(translate('Stop'), translate('Stop'), 'btn hv-btn hv-stop');
    this.stopBtn.hidden = true;
    this.info = makeElement('span', { cls: 'hv-info', attrs: { 'aria-live': 'polite' } });

    const bar = makeElement(
      'div',
      { cls: 'hv-bar', attrs: { role: 'toolbar', 'aria-label': translate('Huge-file viewer') } },
      badge,
      this.sizeEl,
      paging.group,
      this.slider,
      this.lineBox,
      makeElement('span', { cls: 'hv-group' }, this.findBox, this.caseBtn, this.reBtn, upBtn, downBtn, this.stopBtn),
      this.info,
    );
    this.edHost = makeElement('div', { cls: 'hv-ed' }, this.editor.el);
    this.el = makeElement('div', { cls: 'huge-wrap' }, bar, this.edHost);

    const on = (el, fn) => el.addEventListener('click', () => this.guard(fn));
    on(upBtn, () => this.find(-1));
    on(downBtn, () => this.find(1));
    this.stopBtn.addEventListener('click', () => {
      this.stopSearch = true;
    });
    this.lineBox.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      const n = parseLineNumber(this.lineBox.value);
      if (n === null) this.host.toast(pageTexts.typeLine(), 'error');
      else this.guard(() => this.gotoLine(n));
    });
    this.findBox.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        this.guard(() => this.find(e.shiftKey ? -1 : 1));
      }
    });
    this.el.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && this.busy && this.stopBtn.hidden === false) {
        e.preventDefault();
        e.stopPropagation();
        this.stopSearch = true;
        return;
      }
      if (e.altKey && !e.ctrlKey && (e.key === 'PageDown' || e.key === 'PageUp')) {
        e.preventDefault();
        e.stopPropagation();
        this.guard(() => (e.key === 'PageDown' ? this.next() : this.prev()));
      }
    });
  }

  /** Runs a user action: a cancellation is silent, another failure an error toast. */
  async guard(fn) {
    try {
      await fn();
    } catch (err) {
      if (err?.name !== 'CancelError') this.host.toast(errorText(err), 'error');
    }
  }

  async readHead() {
    const n = Math.min(HEAD_BYTES, this.src.size);
    return n > 0 ? this.src.read(0, n) : new Uint8Array(0);
  }

  async open() {
    // One read serves the head (encoding, signature) and the first page.
    const size = this.src.size;
    const first = size > 0 ? await this.src.read(0, Math.min(size, Math.max(HEAD_BYTES, this.pageBytes))) : new Uint8Array(0);
    const head = first.subarray(0, Math.min(HEAD_BYTES, first.length));
    const { encoding, bom } = detectFileEncoding(head);
    this.encoding = encoding;
    this.bom = bom;
    this.headSig = headSignature(head, size, this.src.mtime);
    this.index = new LineIndex(encoding);
    this.lineScan = new LineScan(this.index);
    const src = this.src;
    const cached = {
      size,
      read: (offset, length) => (offset + length <= first.length ? Promise.resolve(first.subarray(offset, offset + length)) : src.read(offset, length)),
    };
    // Where the source counts its lines itself (the desktop back end), the
    // count starts before the first page is made, and the first page's
    // document is built in slices with turns of the event loop between
    // them and one more before the page is shown: an answer that is back
    // meanwhile is taken then, not after the first page is laid out and
    // drawn, which on a first open holds the page for tens of milliseconds.
    // A count made in the page starts after the first page, which it would
    // hold up.
    if (typeof src.scanLines === 'function') {
      this.scan();
      await this.load(0, this.pageBytes, 'start', cached, { sliced: true });
      if (this.lineScan.running) await yieldToLoop('the line count of a huge file');
    } else {
      await this.load(0, this.pageBytes, 'start', cached);
      this.scan();
    }
  }

  close() {
    this.closed = true;
    this.stopSearch = true;
    this.lineScan.close();
  }

  /** Starts the background line scan unless one runs. */
  scan() {
    if (this.closed || this.lineScan.running) return;
    const run = this.lineScan.start(this.src, () => {
      const now = Date.now();
      if (now - this.lastScanRefresh < SCAN_REFRESH_MS) return;
      this.lastScanRefresh = now;
      this.refreshBase();
      this.refreshInfo();
    });
    run.then(() => {
      if (this.closed) return;
      this.refreshBase();
      this.refreshInfo();
    });
  }

  /**
   * Shows the page read at the offset. `caret` is "start", "end" or a
   * byte range {start, end} to select again when it is on the new page.
   */
  async load(offset, length = this.pageBytes, caret = 'start', src = this.src, { sliced = false } = {}) {
    const ticket = ++this.loads;
    const page = await readPageAt(src, this.encoding, offset, length);
    if (ticket !== this.loads || this.closed) return;
    if (sliced && typeof this.editor.loadValue === 'function') {
      // The text stays out of the engine until its whole document is made;
      // a newer load or a close meanwhile drops it.
      await this.editor.loadValue(textPieces(page.text, FIRST_PAGE_PIECE), async () => {
        await yieldToLoop('the first page of a huge file');
        if (ticket !== this.loads || this.closed) throw new CancelError();
      });
    }
    const focused = this.barFocus();
    this.page = page;
    this.base = page.start === 0 ? 1 : 0;
    this.editor.setLineNumberBase(this.base);
    if (!sliced || typeof this.editor.loadValue !== 'function') this.editor.setValue(page.text);
    const len = this.textLength();
    if (caret === 'end') this.editor.setSelection(len, len);
    else if (caret && typeof caret === 'object' && caret.start >= page.start && caret.end <= page.end) {
      this.editor.setSelection(this.posOf(caret.start), this.posOf(caret.end));
    } else this.editor.setSelection(0, 0);
    focused?.focus();
    this.refreshBase();
    this.refreshInfo();
  }

  // The page's length in editor positions, without copying the text out.
  textLength() {
    return typeof this.editor.docLength === 'function' ? this.editor.docLength() : this.editor.getValue().length;
  }

  /** Editor position of a byte offset on the current page. */
  posOf(offset) {
    return this.page ? pagePosOfByte(this.page, this.encoding, offset) : 0;
  }

  /** Byte offset of an editor position on the current page. */
  byteOf(pos) {
    return this.page ? pageByteOfPos(this.page, this.encoding, pos) : 0;
  }

  // The page's first line number, once the scan has passed the page's start.
  async refreshBase() {
    const page = this.page;
    if (!page || this.base > 0 || this.index.scanned < page.start) return;
    try {
      const line = await this.index.lineOf(this.src, page.start);
      if (this.page !== page || this.closed || this.base > 0) return;
      this.base = line + 1;
      this.editor.setLineNumberBase(this.base);
      this.host.onStatus?.();
    } catch {
      // the count waits for the next refresh
    }
  }

  first() {
    return this.load(0);
  }

  async next() {
    if (!this.page || this.page.end >= this.src.size) {
      this.host.toast(pageTexts.end());
      return;
    }
    await this.load(this.page.end);
  }

  async prev() {
    if (!this.page || this.page.start <= 0) {
      this.host.toast(pageTexts.start());
      return;
    }
    const at = this.page.start;
    const start = await pageStartBefore(this.src, this.encoding, at, this.pageBytes);
    await this.load(start, at - start, 'end');
  }

  async last() {
    await this.load(await pageStartBefore(this.src, this.encoding, this.src.size, this.pageBytes), this.pageBytes, 'end');
  }

  async jumpTo(offset) {
    const at = Math.max(0, Math.min(Math.floor(Number(offset) || 0), this.src.size - 1));
    await this.load(await prevLineStart(this.src, this.encoding, at));
  }

  /** Selects the byte range, loading a page around it when it is not on this one. */
  async show(start, end) {
    const page = this.page;
    const endsFile = page && page.end >= this.src.size;
    const inside = page && start >= page.start && end <= page.end && (start < page.end || endsFile);
    if (!inside) {
      let at = await nextLineStart(this.src, this.encoding, Math.max(0, start - Math.floor(this.pageBytes / 4)));
      if (at > start) at = await prevLineStart(this.src, this.encoding, start);
      await this.load(at);
    }
    const focused = this.barFocus();
    this.editor.setSelection(this.posOf(start), this.posOf(end));
    focused?.focus();
  }

  // The bar's field that has the focus: selecting in the editor takes the
  // focus, which a search typed in the bar keeps.
  barFocus() {
    const el = globalThis.document?.activeElement;
    return el && el !== this.editor.el && this.el.contains(el) && !this.edHost.contains(el) ? el : null;
  }

  /** Goes to the 1-based line, waiting for the scan to count that far. */
  async gotoLine(n) {
    const line = Math.floor(n);
    this.busy++;
    try {
      if (line - 1 > this.index.breaks && !this.index.done(this.src.size)) {
        this.info.textContent = countingText(line);
        this.scan();
        await this.lineScan.waitForLine(this.src, line - 1, {
          onWait: () => {
            this.info.textContent = countingText(line);
          },
        });
      }
      if (this.closed) return;
      if (line - 1 > this.index.breaks) {
        this.host.toast(tooFewLinesText(this.index.lines), 'error');
        return;
      }
      const at = await this.index.lineStart(this.src, line - 1);
      await this.show(at, at);
    } finally {
      this.busy--;
      this.refreshInfo();
    }
  }

  /** Finds the find box's text forward (1) or backward (-1) over the whole file. */
  async find(direction) {
    const text = this.findBox.value;
    if (!text) {
      this.findBox.focus();
      return;
    }
    if (this.busy) return;
    const query = {
      text,
      matchCase: this.caseBtn.getAttribute('aria-pressed') === 'true',
      regex: this.reBtn.getAttribute('aria-pressed') === 'true',
    };
    const from = this.byteOf(direction < 0 ? this.editor.selectionStart() : this.editor.selectionEnd());
    this.busy++;
    this.stopSearch = false;
    this.stopBtn.hidden = false;
    this.info.textContent = searchingText(0);
    let result = null;
    let error = null;
    try {
      result = await findWithWrap(this.src, this.encoding, this.bom, from, direction, query, {
        cancelled: () => this.stopSearch || this.closed,
        onProgress: (share) => {
          if (!this.closed) this.info.textContent = searchingText(share);
        },
      });
      if (result && !this.closed) await this.show(result.start, result.end);
    } catch (err) {
      error = err;
    } finally {
      this.busy--;
      this.stopBtn.hidden = true;
    }
    if (this.closed) return;
    const message = findMessage(result, direction, text, error);
    if (message) this.host.toast(message.text, message.kind);
    this.refreshInfo();
  }

  /** The find box gets the focus, with a one-line selection of the page copied into it. */
  focusFind() {
    const a = this.editor.selectionStart();
    const b = this.editor.selectionEnd();
    if (b > a) {
      const picked = this.editor.getValue().slice(a, b);
      if (!picked.includes('\n')) this.findBox.value = picked;
    }
    this.findBox.focus();
    this.findBox.select();
  }

  focusLine() {
    this.lineBox.focus();
    this.lineBox.select();
  }

  /** Follows a change on disk: growth keeps the page, a rewrite reloads. */
  async refresh() {
    const oldSize = this.src.size;
    const size = await this.src.refreshSize();
    if (this.closed) return;
    if (this.src.gone) {
      // A deleted file is the disk check's news; the page stays as it is.
      this.src.size = oldSize;
      return;
    }
    const head = await this.readHead();
    const sig = headSignature(head, size, this.src.mtime);
    const action = refreshAction(this.headSig, sig, this.index.scanned);
    this.headSig = sig;
    if (action === 'reload') {
      await this.reload(size);
      return;
    }
    if (action === 'grow' && this.page && this.page.end >= oldSize) {
      const len = this.textLength();
      const a = this.editor.selectionStart();
      const b = this.editor.selectionEnd();
      const keep = a === len && b === len ? 'end' : { start: this.byteOf(a), end: this.byteOf(b) };
      const base = this.base;
      await this.load(this.page.start, this.pageBytes, keep);
      if (base > 0 && this.base === 0) {
        this.base = base;
        this.editor.setLineNumberBase(base);
      }
    }
    if (action === 'grow') this.scan();
    this.refreshInfo();
  }

  /** Starts over: a fresh line index, the page at the nearest line start. */
  async reload(size) {
    await this.lineScan.stop();
    this.index.reset();
    const at = size > 0 && this.page ? await prevLineStart(this.src, this.encoding, Math.min(this.page.start, size)) : 0;
    await this.load(at);
    this.scan();
  }

  refreshInfo() {
    if (this.closed) return;
    const size = this.src.size;
    if (!this.busy) this.info.textContent = viewerInfo(this.index, size, this.page);
    this.sizeEl.textContent = sizeField(size, this.encodingLabel);
    if (this.page) this.slider.value = String(sliderValue(this.page.start, size));
    this.host.onStatus?.();
  }

  /** The status bar's position: the file's line once counted, else the caret's byte. */
  lineLabel(status) {
    const head = this.editor.selectionEnd();
    return lineLabel(this.base, status.line, status.col, this.byteOf(head));
  }

  sizeLabel() {
    return sizeLabel(this.index, this.src.size);
  }
}
