// The classic editing engine: a plain text area whose own text is
// transparent, laid over a layer that shows the same text with syntax
// colours, plus a line-number gutter, a current-line bar and placed marks
// for bracket pairs and search matches. Typing, selection, clipboard and
// undo are the text area's own.
//
// The layer and the gutter hold only the lines in view and one screen
// around them (all lines while wrapping, where line heights vary); the
// line model re-tokenizes only from the edited line until the carried
// state meets the old one. Text reaches the page only as text nodes.

import {
  indentLines,
  toggleLineComment,
  duplicateLine,
  deleteLine,
  convertIndentation,
  tabText,
  enterIndentation,
  lineStartAt,
  lineEndAt,
  visualWidth,
} from './linetools.js';
import { clampOffset, lineHeightFor, publishMetrics, selectionAfterEdit, smallestReplacement } from './interface.js';
import { LineModel, lineSegments, bracketPair, isLargeText } from './classic-lines.js';
import { movedSelection } from './caret-moves.js';
import { eventKey } from '../shell/keymap.js';

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

function div(cls) {
  const el = document.createElement('div');
  el.className = cls;
  return el;
}

function measuringContext() {
  try {
    return document.createElement('canvas').getContext('2d');
  } catch {
    return null;
  }
}

export class ClassicEditor {
  constructor(host, options = {}) {
    void host; // the caller places `el`
    this.fontSize = options.fontSize ?? 15;
    this.tabWidth = options.tabWidth ?? 4;
    this.insertSpaces = options.insertSpaces ?? false;
    this.wordWrap = options.wordWrap ?? false;
    this.lineNumbers = options.lineNumbers ?? true;
    this.showWhitespace = options.showWhitespace ?? false;
    this.language = 'plaintext';
    this.charW = 8.8;
    this.lineH = 23;
    this.ctx = measuringContext();
    this.scrollListeners = new Set();
    this.renderQueued = false;
    this.dirty = true;
    this.lastSearchLen = 0;
    this.lineCommentMarker = '';
    this.onChange = null;
    this.onCursor = null;
    this.onScroll = null;
    this.onGutterBookmark = null;
    this.marks = [];
    this.model = new LineModel('', this.language);
    this.shown = { from: 0, to: 0 }; // the lines the layer and gutter hold
    this.pad = null; // the text area's top and left padding, read once placed
    this.disposed = false;

    this.el = div('ed');
    this.el.setAttribute('role', 'presentation');
    this.gutter = div('ed-gutter');
    this.gutterInner = div('ed-gutter-inner');
    this.gutter.append(this.gutterInner);
    const body = div('ed-body');
    this.hl = document.createElement('pre');
    this.hl.className = 'ed-hl';
    this.hl.setAttribute('aria-hidden', 'true');
    this.curLine = div('ed-curline');
    this.overlays = div('ed-overlays');
    this.ta = document.createElement('textarea');
    this.ta.className = 'ed-ta';
    this.ta.setAttribute('spellcheck', 'false');
    this.ta.setAttribute('autocapitalize', 'off');
    this.ta.setAttribute('autocorrect', 'off');
    this.ta.setAttribute('wrap', 'off');
    body.append(this.hl, this.curLine, this.overlays, this.ta);
    this.el.append(this.gutter, body);

    this.applyMetrics();
    this.applyOptions();

    const ta = this.ta;
    ta.addEventListener('input', () => {
      this.dirty = true;
      this.scheduleRender();
      this.updateCursor();
      this.onChange?.();
    });
    ta.addEventListener('keyup', () => this.updateCursor());
    ta.addEventListener('click', () => this.updateCursor());
    ta.addEventListener('scroll', () => {
      this.syncScroll();
      this.onScroll?.();
      for (const fn of [...this.scrollListeners]) fn();
    });
    ta.addEventListener('keydown', (e) => this.handleKey(e));
  }

  // Display preferences

  applyMetrics() {
    const raw = getComputedStyle(document.documentElement).getPropertyValue('--font-mono');
    const family =
      raw
        .split(',')
        .map((f) => f.trim().replace(/^["']|["']$/g, ''))
        .filter(Boolean)
        .join(', ') || 'monospace';
    if (this.ctx) {
      this.ctx.font = `${this.fontSize}px ${family}`;
      const w = this.ctx.measureText('M').width;
      if (w > 0) this.charW = w;
    }
    this.lineH = lineHeightFor(this.fontSize);
    publishMetrics(this.el, this.fontSize, this.tabWidth);
    const s = this.el.style;
    s.fontSize = `${this.fontSize}px`;
    s.lineHeight = `${this.lineH}px`;
  }

  applyOptions() {
    this.el.classList.toggle('ed-wrap', this.wordWrap);
    this.el.classList.toggle('ed-no-lineno', !this.lineNumbers);
    this.ta.setAttribute('wrap', this.wordWrap ? 'soft' : 'off');
    this.redraw();
  }

  redraw() {
    this.dirty = true;
    this.scheduleRender();
  }

  setFontSize(px) {
    this.fontSize = px;
    this.applyMetrics();
    this.redraw();
  }

  getFontSize() {
    return this.fontSize;
  }

  setTabWidth(n) {
    this.tabWidth = n;
    this.el.style.setProperty('--ed-tab-size', String(n));
    this.redraw();
  }

  getTabWidth() {
    return this.tabWidth;
  }

  setInsertSpaces(flag) {
    this.insertSpaces = !!flag;
  }

  setWordWrap(flag) {
    this.wordWrap = !!flag;
    this.applyOptions();
  }

  getWordWrap() {
    return this.wordWrap;
  }

  setLineNumbers(flag) {
    this.lineNumbers = !!flag;
    this.applyOptions();
  }

  getLineNumbers() {
    return this.lineNumbers;
  }

  setShowWhitespace(flag) {
    this.showWhitespace = !!flag;
    this.redraw();
  }

  getShowWhitespace() {
    return this.showWhitespace;
  }

  setAutocomplete() {}

  setLspSource() {}

  setLanguage(id) {
    this.language = id;
    this.redraw();
  }

  getLanguage() {
    return this.language;
  }

  // Text

  getValue() {
    return this.ta.value;
  }

  setValue(text) {
    const value = String(text ?? '');
    this.ta.value = value;
    this.model.reset(value);
    this.dirty = true;
    this.render();
    this.ta.setSelectionRange(0, 0);
    this.ta.scrollTop = 0;
    this.ta.scrollLeft = 0;
    this.updateCursor();
    this.syncScroll();
  }

  // The line model always follows the text area's value.
  syncModel() {
    this.model.update(this.ta.value);
    this.model.setLanguage(this.language);
    return this.model;
  }

  isLarge() {
    const m = this.syncModel();
    return isLargeText(m.text.length, m.lineCount);
  }

  // Focus and selection

  focus() {
    this.ta.focus();
  }

  hasFocus() {
    return document.activeElement === this.ta;
  }

  selectionStart() {
    return this.ta.selectionStart;
  }

  selectionEnd() {
    return this.ta.selectionEnd;
  }

  setSelection(from, to = from) {
    const len = this.ta.value.length;
    const a = clampOffset(from, len);
    const b = clampOffset(to, len);
    this.ta.focus();
    this.ta.setSelectionRange(Math.min(a, b), Math.max(a, b), b < a ? 'backward' : 'forward');
    this.updateCursor();
  }

  selectAll() {
    this.ta.focus();
    this.ta.select();
    this.updateCursor();
  }

  lineColOf(offset) {
    const m = this.syncModel();
    const off = clampOffset(offset, m.text.length);
    const line = m.lineOf(off);
    return { line, col: visualWidth(m.lines[line].slice(0, off - m.starts[line]), this.tabWidth) };
  }

  status() {
    const m = this.syncModel();
    const { line, col } = this.lineColOf(this.ta.selectionStart);
    return { line: line + 1, col: col + 1, totalLines: m.lineCount, length: m.text.length, large: isLargeText(m.text.length, m.lineCount) };
  }

  gotoLine(line, col = 1) {
    const m = this.syncModel();
    const l = clamp(Math.floor(line) || 1, 1, m.lineCount) - 1;
    const off = m.starts[l] + clamp((Math.floor(col) || 1) - 1, 0, m.lines[l].length);
    this.setSelection(off);
    this.ta.scrollTop = Math.max(0, l * this.lineH - this.ta.clientHeight / 2);
    this.syncScroll();
  }

  gotoOffset(offset) {
    this.setSelection(clampOffset(offset, this.ta.value.length));
  }

  /** Moves the caret as a caret-move combo ("Ctrl+Shift+Left") does when typed. */
  moveCaret(combo) {
    const ta = this.ta;
    const back = ta.selectionDirection === 'backward';
    const anchor = back ? ta.selectionEnd : ta.selectionStart;
    const head = back ? ta.selectionStart : ta.selectionEnd;
    const page = Math.max(1, this.visibleLines() - 1);
    const to = movedSelection(ta.value, anchor, head, combo, page);
    ta.setSelectionRange(Math.min(to.anchor, to.head), Math.max(to.anchor, to.head), to.head < to.anchor ? 'backward' : 'forward');
    this.updateCursor();
    this.syncScroll();
    return true;
  }

  updateCursor() {
    if (this.disposed) return;
    const st = this.status();
    this.placeCurLine(st);
    this.redoBrackets();
    this.onCursor?.(st);
  }

  // Editing

  edit(from, to, text, target = 'end') {
    const ta = this.ta;
    const value = ta.value;
    const a = clampOffset(from, value.length);
    const b = Math.max(a, clampOffset(to, value.length));
    const insert = String(text ?? '');
    if (value.slice(a, b) !== insert) {
      if (document.activeElement !== ta) ta.focus();
      ta.setSelectionRange(a, b);
      let done = false;
      // As user input, so that the text area's own undo history has it; the
      // command acts on the focused element, so only while that is ours (a
      // text area not yet placed in the page cannot take the focus).
      if (document.activeElement === ta) {
        try {
          done = document.execCommand(insert ? 'insertText' : 'delete', false, insert);
        } catch {
          done = false;
        }
      }
      const want = value.slice(0, a) + insert + value.slice(b);
      if (!done || ta.value !== want) {
        if (ta.value !== want) ta.value = want;
        this.dirty = true;
        this.render();
        this.onChange?.();
      }
    }
    const [anchor, head] = selectionAfterEdit(target, a, insert, ta.value.length);
    ta.setSelectionRange(Math.min(anchor, head), Math.max(anchor, head), head < anchor ? 'backward' : 'forward');
    this.updateCursor();
  }

  insertText(text) {
    this.edit(this.ta.selectionStart, this.ta.selectionEnd, text, 'end');
  }

  replaceSelection(text) {
    this.insertText(text);
  }

  replaceRange(from, to, text) {
    this.edit(from, to, text, 'end');
  }

  replaceAll(text) {
    const r = smallestReplacement(this.ta.value, String(text ?? ''));
    if (!r) return;
    const top = this.ta.scrollTop;
    const caret = this.ta.selectionStart;
    this.edit(r.from, r.to, r.insert, [caret, caret]);
    this.ta.scrollTop = top;
    this.syncScroll();
  }

  // The page's undo and redo act on the focused element: only on ours.
  undo() {
    this.ta.focus();
    if (document.activeElement === this.ta) document.execCommand('undo');
  }

  redo() {
    this.ta.focus();
    if (document.activeElement === this.ta) document.execCommand('redo');
  }

  applyReplacement(r) {
    if (r) this.edit(r.from, r.to, r.text, r.select);
  }

  indentSelection() {
    this.applyReplacement(indentLines(this.ta.value, this.ta.selectionStart, this.ta.selectionEnd, 1, this.insertSpaces, this.tabWidth));
  }

  outdentSelection() {
    this.applyReplacement(indentLines(this.ta.value, this.ta.selectionStart, this.ta.selectionEnd, -1, this.insertSpaces, this.tabWidth));
  }

  toggleLineComment(marker) {
    this.applyReplacement(toggleLineComment(this.ta.value, this.ta.selectionStart, this.ta.selectionEnd, marker));
  }

  duplicateLine() {
    this.applyReplacement(duplicateLine(this.ta.value, this.ta.selectionStart));
  }

  deleteLine() {
    this.applyReplacement(deleteLine(this.ta.value, this.ta.selectionStart));
  }

  convertIndent(toTabs) {
    this.replaceAll(convertIndentation(this.ta.value, !!toTabs, this.tabWidth));
  }

  selectNextOccurrence() {
    return false;
  }

  selectAllOccurrences() {
    return false;
  }

  selectLine() {
    const text = this.ta.value;
    const a = this.ta.selectionStart;
    const b = this.ta.selectionEnd;
    const last = b > a ? b - 1 : a;
    const end = lineEndAt(text, last);
    this.setSelection(lineStartAt(text, a), end < text.length ? end + 1 : text.length);
  }

  // Marks

  addMark(line, col, len, cls) {
    const el = div(`ed-mark ${cls}`);
    this.overlays.append(el);
    this.marks.push({ el, line, col, len, cls });
  }

  removeMarks(cls) {
    this.marks = this.marks.filter((m) => {
      if (!m.el.classList.contains(cls)) return true;
      m.el.remove();
      return false;
    });
  }

  setSearchMatches(starts, current, lengths) {
    this.removeMarks('ed-search');
    const list = Array.isArray(starts) ? starts : [];
    if (!list.length) return;
    const lenOf = (i) => Math.max(1, (lengths && lengths[i]) ?? this.lastSearchLen);
    const cur = Number.isInteger(current) && current >= 0 && current < list.length ? current : -1;
    if (this.wordWrap || this.isLarge()) {
      const i = cur >= 0 ? cur : 0;
      this.setSelection(list[i], list[i] + lenOf(i));
      return;
    }
    list.forEach((start, i) => {
      const { line, col } = this.lineColOf(start);
      this.addMark(line, col, lenOf(i), i === cur ? 'ed-search cur' : 'ed-search');
    });
    this.positionMarks();
    if (cur >= 0) {
      const { line } = this.lineColOf(list[cur]);
      this.ta.scrollTop = Math.max(0, line * this.lineH - this.ta.clientHeight / 2);
      this.syncScroll();
    }
  }

  setSearchLen(n) {
    this.lastSearchLen = n;
  }

  clearSearchMarks() {
    this.removeMarks('ed-search');
  }

  setLineMarks() {}

  setLineNumberBase() {}

  setReadOnly(flag) {
    this.ta.readOnly = !!flag;
  }

  isReadOnly() {
    return this.ta.readOnly;
  }

  // View

  topLine() {
    return Math.floor(this.ta.scrollTop / this.lineH);
  }

  scrollToLine(line) {
    const l = clamp(Math.floor(line) || 0, 0, this.syncModel().lineCount - 1);
    this.ta.scrollTop = l * this.lineH;
    this.syncScroll();
  }

  visibleLines() {
    return Math.max(1, Math.floor(this.ta.clientHeight / this.lineH));
  }

  addScrollListener(fn) {
    this.scrollListeners.add(fn);
    return () => this.scrollListeners.delete(fn);
  }

  // Features of the other engine

  link() {
    return false;
  }

  unlink() {}

  isLinked() {
    return false;
  }

  fold() {
    return false;
  }

  dispose() {
    this.disposed = true;
    this.scrollListeners.clear();
    this.el.remove();
  }

  // Keys

  handleKey(e) {
    const ta = this.ta;
    const mod = e.ctrlKey || e.altKey || e.metaKey;
    const a = ta.selectionStart;
    const b = ta.selectionEnd;
    if ((e.key === 'Home' || e.key === 'End') && !mod) {
      e.preventDefault();
      const text = ta.value;
      const home = e.key === 'Home';
      if (e.shiftKey) {
        const back = ta.selectionDirection === 'backward';
        const head = back ? a : b;
        const anchor = back ? b : a;
        const to = home ? lineStartAt(text, head) : lineEndAt(text, head);
        ta.setSelectionRange(Math.min(anchor, to), Math.max(anchor, to), to < anchor ? 'backward' : 'forward');
      } else {
        const to = home ? 0 : text.length;
        ta.setSelectionRange(to, to);
      }
      if (home) ta.scrollLeft = 0;
      this.updateCursor();
      this.syncScroll();
    } else if (eventKey(e) === 'Tab' && !mod) {
      e.preventDefault();
      if (a !== b) {
        if (e.shiftKey) this.outdentSelection();
        else this.indentSelection();
      } else if (e.shiftKey) this.outdentSelection();
      else this.insertText(tabText(ta.value, a, this.insertSpaces, this.tabWidth));
    } else if (e.key === 'Enter' && !mod && !e.shiftKey && a === b) {
      const lead = enterIndentation(ta.value, a);
      if (lead) {
        e.preventDefault();
        this.insertText('\n' + lead);
      }
    } else if ((e.ctrlKey || e.metaKey) && e.key === '/' && this.lineCommentMarker) {
      e.preventDefault();
      this.toggleLineComment(this.lineCommentMarker);
    }
  }

  // Rendering

  scheduleRender() {
    if (this.renderQueued || this.disposed) return;
    this.renderQueued = true;
    requestAnimationFrame(() => {
      this.renderQueued = false;
      if (this.dirty) this.render();
    });
  }

  render() {
    if (this.disposed) return;
    this.dirty = false;
    const large = this.isLarge();
    this.el.classList.toggle('ed-large', large);
    this.gutter.hidden = !(this.lineNumbers && !this.wordWrap);
    this.fillLines(large);
    this.syncScroll();
    this.placeCurLine(this.status());
    this.redoBrackets();
  }

  // The lines to hold: all while wrapping, else the view and a screen on each side.
  wantedLines() {
    const n = this.model.lineCount;
    if (this.wordWrap) return { from: 0, to: n };
    const top = Math.floor(this.ta.scrollTop / this.lineH);
    const view = Math.ceil((this.ta.clientHeight || 600) / this.lineH) + 1;
    return { from: clamp(top - view, 0, n), to: clamp(top + 2 * view, 0, n) };
  }

  fillLines(large) {
    const m = this.syncModel();
    const { from, to } = this.wantedLines();
    this.shown = { from, to };
    if (large) this.hl.replaceChildren();
    else {
      m.ensureStates(Math.max(0, to - 1));
      const frag = document.createDocumentFragment();
      for (let i = from; i < to; i++) {
        if (i > from) frag.append('\n');
        for (const [cls, text] of lineSegments(m.lines[i], m.tokensOf(i), this.tabWidth, this.showWhitespace)) {
          if (!cls) frag.append(text);
          else {
            const span = document.createElement('span');
            span.className = cls;
            span.textContent = text;
            frag.append(span);
          }
        }
      }
      this.hl.replaceChildren(frag);
    }
    if (!this.gutter.hidden) {
      const frag = document.createDocumentFragment();
      for (let i = from; i < to; i++) {
        const ln = div('ed-ln');
        ln.textContent = String(i + 1);
        frag.append(ln);
      }
      this.gutterInner.replaceChildren(frag);
      this.gutter.style.minWidth = `max(4.2em, calc(${String(m.lineCount).length}ch + 16px))`;
    }
  }

  padding() {
    if (!this.pad && this.ta.isConnected) {
      const cs = getComputedStyle(this.ta);
      this.pad = { top: parseFloat(cs.paddingTop) || 0, left: parseFloat(cs.paddingLeft) || 0 };
    }
    return this.pad ?? { top: 0, left: 0 };
  }

  syncScroll() {
    if (this.disposed) return;
    const ta = this.ta;
    const top = ta.scrollTop;
    const left = ta.scrollLeft;
    if (!this.wordWrap && !this.dirty) {
      const want = this.wantedLines();
      const view = Math.floor(top / this.lineH);
      const bottom = view + this.visibleLines();
      const n = this.model.lineCount;
      const covered = view >= this.shown.from && Math.min(bottom, n) <= this.shown.to;
      if (!covered && (want.from !== this.shown.from || want.to !== this.shown.to)) {
        this.fillLines(this.el.classList.contains('ed-large'));
      }
    }
    const shift = this.shown.from * this.lineH - top;
    if (this.wordWrap) {
      this.hl.style.width = `${ta.clientWidth}px`;
      this.hl.style.transform = `translateY(${-top}px)`;
    } else {
      this.hl.style.width = '';
      this.hl.style.transform = `translate(${-left}px, ${shift}px)`;
    }
    this.gutterInner.style.transform = `translateY(${shift}px)`;
    this.positionMarks();
    this.placeCurLine(null);
  }

  placeCurLine(st) {
    if (st) this.curLineNo = st.line;
    const bar = this.curLine;
    bar.hidden = this.wordWrap;
    if (this.wordWrap) return;
    bar.style.top = `${this.padding().top + ((this.curLineNo ?? 1) - 1) * this.lineH - this.ta.scrollTop}px`;
    bar.style.height = `${this.lineH}px`;
  }

  positionMarks() {
    const { top: padTop, left: padLeft } = this.padding();
    const top = this.ta.scrollTop;
    const left = this.ta.scrollLeft;
    const height = this.ta.clientHeight;
    for (const m of this.marks) {
      const y = padTop + m.line * this.lineH - top;
      const s = m.el.style;
      s.top = `${y}px`;
      s.left = `${padLeft + m.col * this.charW - left}px`;
      s.width = `${Math.max(m.len, 1) * this.charW}px`;
      s.height = `${this.lineH}px`;
      m.el.hidden = y < -this.lineH || y > height + this.lineH;
    }
  }

  redoBrackets() {
    this.removeMarks('ed-bracket');
    if (this.wordWrap || this.isLarge()) return;
    const pair = bracketPair(this.ta.value, this.ta.selectionStart);
    if (!pair) return;
    for (const at of pair) {
      const { line, col } = this.lineColOf(at);
      this.addMark(line, col, 1, 'ed-bracket');
    }
    this.positionMarks();
  }
}
