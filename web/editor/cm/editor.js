// The CodeMirror engine: one CodeMirror 6 view with the program's own
// highlighting, marks, folding rules, completion, theme, bookmarks, linked
// views, read-only mode, diagnostics, hover, spelling marks and keys.

import { Annotation, Compartment, EditorSelection, EditorState, Prec, Text, Transaction } from '@codemirror/state';
import {
  EditorView,
  keymap,
  runScopeHandlers,
  lineNumbers,
  highlightActiveLineGutter,
  drawSelection,
  dropCursor,
  rectangularSelection,
  crosshairCursor,
  highlightActiveLine,
  highlightWhitespace,
} from '@codemirror/view';
import { history, defaultKeymap, historyKeymap, undo, redo, selectLine, isolateHistory } from '@codemirror/commands';
import { bracketMatching, codeFolding, foldGutter, foldKeymap, foldService, indentUnit, foldCode, unfoldCode, foldAll, unfoldAll } from '@codemirror/language';
import { highlightSelectionMatches, selectNextOccurrence, selectSelectionMatches } from '@codemirror/search';
import { lintGutter, setDiagnostics as cmSetDiagnostics } from '@codemirror/lint';

import {
  DEFAULT_OPTIONS,
  publishMetrics,
  lineHeightFor,
  clampOffset,
  visualColumn,
  statusAt,
  smallestReplacement,
  selectionAfterEdit,
  normalizeBookmarkLines,
} from '../interface.js';
import { foldMemo, foldRangeKept } from './fold-memo.js';
import { foldMarker } from './fold-marker.js';
import { caretRest } from './caret-rest.js';
import { highlightPlugin, highlightReset, isLargeDoc } from './highlight.js';
import {
  searchField,
  searchPlugin,
  setSearchEffect,
  lineMarkField,
  setLineMarksEffect,
  changeGutter,
  setChangeMarksEffect,
  bookmarkGutter,
  bookmarkLines,
  setBookmarksEffect,
} from './marks.js';
import { completionConfig } from './complete.js';
import { editorTheme } from './theme.js';
import { steadyWidth } from './steady-width.js';
import { specialChars } from './special-chars.js';
import { docOfPieces, smallestLineReplacement } from './doc-pieces.js';
import { torvaneKeyBindings } from './keys.js';
import { dragSelect } from './drag-select.js';
import { moveEventInit } from '../caret-moves.js';
import { hoverFrom, spellLinter, lspChanges } from './support.js';
import {
  indentLines,
  toggleLineComment as toggleComment,
  duplicateLine as duplicateLineAt,
  deleteLine as deleteLineAt,
  convertIndentation,
} from '../linetools.js';

/** Texts longer than this are joined from their lines when read whole. */
const LARGE_TEXT = 1 << 20;

/** Marks a transaction that a linked engine passed on. */
const fromPeer = Annotation.define();
/** Marks a transaction that asks the spelling linter to run again. */
const spellRefresh = Annotation.define();

const USER_EVENT = 'input.torvane';

function bool(v, def) {
  return typeof v === 'boolean' ? v : def;
}

export { lspChanges };

export class CmEditor {
  /**
   * @param {Element|null} host not used; the caller places `el`
   * @param {import('../interface.js').EditorOptions} [options]
   */
  constructor(host, options = {}) {
    void host;
    const o = { ...DEFAULT_OPTIONS, ...(options || {}) };
    this.fontSize = Number(o.fontSize) > 0 ? Number(o.fontSize) : DEFAULT_OPTIONS.fontSize;
    this.tabWidth = Math.max(1, Math.round(Number(o.tabWidth)) || DEFAULT_OPTIONS.tabWidth);
    this.insertSpaces = bool(o.insertSpaces, false);
    this.wordWrap = bool(o.wordWrap, false);
    this.lineNumbers = bool(o.lineNumbers, true);
    this.showWhitespace = bool(o.showWhitespace, false);
    this.autocomplete = bool(o.autocomplete, true);
    this.language = 'plaintext';
    this.readOnly = false;
    this.lineBase = 1;
    this.lastSearchLen = 0;
    this.lspSource = null;
    this.spellSource = null;

    this.silent = false;
    this.hasDiagnostics = false;
    this.hasChangeMarks = false;
    this.scrollListeners = new Set();
    this.peers = new Set();
    this.spellRefreshTimer = 0;

    this.lineCommentMarker = '';
    this.onChange = null;
    this.onCursor = null;
    this.lastStatus = null;
    this.onScroll = null;
    this.onGutterBookmark = null;
    this.onDocChanges = null;

    this.compartments = {
      lines: new Compartment(),
      tab: new Compartment(),
      wrap: new Compartment(),
      whitespace: new Compartment(),
      autocomplete: new Compartment(),
      readOnly: new Compartment(),
      lint: new Compartment(),
      spell: new Compartment(),
      git: new Compartment(),
      hover: new Compartment(),
      drawnSelection: new Compartment(),
    };

    this.el = document.createElement('div');
    this.el.className = 'ed ed-cm';
    this.el.classList.toggle('ed-wrap', this.wordWrap);
    this.applyMetrics();
    this.view = new EditorView({ state: this.makeState(''), parent: this.el });
    this.scrollHandler = () => {
      if (this.onScroll) this.onScroll();
      for (const fn of [...this.scrollListeners]) fn();
      this.scheduleSpellRefresh();
    };
    this.view.scrollDOM.addEventListener('scroll', this.scrollHandler, { passive: true });
  }

  // ---- configuration ----

  makeState(text) {
    return EditorState.create({ doc: text, extensions: this.extensions() });
  }

  linesExt() {
    if (!this.lineNumbers) return [];
    const base = this.lineBase;
    const numbers = base === 1 ? lineNumbers() : lineNumbers({ formatNumber: (n) => (base <= 0 ? '' : String(base + n - 1)) });
    return [numbers, highlightActiveLineGutter()];
  }

  tabExt() {
    const unit = this.insertSpaces ? ' '.repeat(Math.max(1, this.tabWidth)) : '\t';
    return [EditorState.tabSize.of(this.tabWidth), indentUnit.of(unit)];
  }

  readOnlyExt() {
    if (!this.readOnly) return [];
    return [EditorState.readOnly.of(true), EditorView.editable.of(false), EditorState.transactionFilter.of((tr) => (tr.docChanged ? [] : tr))];
  }

  extensions() {
    const c = this.compartments;
    return [
      c.lines.of(this.linesExt()),
      specialChars,
      history(),
      c.drawnSelection.of([]),
      drawnSelectionSwitch(c.drawnSelection),
      caretRest,
      dropCursor(),
      dragSelect,
      EditorState.allowMultipleSelections.of(true),
      rectangularSelection(),
      crosshairCursor(),
      highlightActiveLine(),
      bracketMatching(),
      highlightSelectionMatches(),
      c.tab.of(this.tabExt()),
      c.wrap.of(this.wordWrap ? EditorView.lineWrapping : []),
      c.whitespace.of(this.showWhitespace ? highlightWhitespace() : []),
      highlightPlugin(this),
      steadyWidth,
      searchField,
      searchPlugin,
      lineMarkField,
      c.readOnly.of(this.readOnlyExt()),
      foldMemo,
      foldService.of((state, lineStart) => foldRangeKept(state, lineStart, state.tabSize, this.language)),
      codeFolding({ placeholderText: '…' }),
      foldGutter({ markerDOM: foldMarker }),
      c.autocomplete.of(completionConfig(this)),
      c.lint.of([]),
      c.spell.of([]),
      c.git.of([]),
      c.hover.of([]),
      bookmarkGutter((line) => {
        if (this.onGutterBookmark) this.onGutterBookmark(line);
      }),
      editorTheme,
      EditorView.contentAttributes.of({ spellcheck: 'false', autocapitalize: 'off', autocorrect: 'off' }),
      Prec.high(keymap.of(this.torvaneKeys())),
      keymap.of([...defaultKeymap, ...historyKeymap, ...foldKeymap]),
      EditorView.updateListener.of((u) => this.onUpdate(u)),
    ];
  }

  reconfigure(compartment, extension) {
    this.view.dispatch({ effects: compartment.reconfigure(extension) });
  }

  applyMetrics() {
    publishMetrics(this.el, this.fontSize, this.tabWidth);
  }

  // ---- display preferences ----

  setFontSize(px) {
    const n = Number(px);
    if (!(n > 0)) return;
    this.fontSize = n;
    this.applyMetrics();
    this.view.requestMeasure();
  }

  getFontSize() {
    return this.fontSize;
  }

  setTabWidth(n) {
    const width = Math.max(1, Math.round(Number(n)) || 1);
    if (width === this.tabWidth && this.view.state.tabSize === width) return;
    this.tabWidth = width;
    this.applyMetrics();
    // A tab's width moves every character after it while the lines keep
    // their heights, so the drawn caret and selection are measured again:
    // the selection is set anew with the new width.
    this.view.dispatch({ effects: this.compartments.tab.reconfigure(this.tabExt()), selection: this.view.state.selection });
    this.view.requestMeasure();
  }

  getTabWidth() {
    return this.tabWidth;
  }

  setInsertSpaces(flag) {
    this.insertSpaces = !!flag;
    this.reconfigure(this.compartments.tab, this.tabExt());
  }

  setWordWrap(flag) {
    this.wordWrap = !!flag;
    this.el.classList.toggle('ed-wrap', this.wordWrap);
    this.reconfigure(this.compartments.wrap, this.wordWrap ? EditorView.lineWrapping : []);
  }

  getWordWrap() {
    return this.wordWrap;
  }

  setLineNumbers(flag) {
    this.lineNumbers = !!flag;
    this.reconfigure(this.compartments.lines, this.linesExt());
  }

  getLineNumbers() {
    return this.lineNumbers;
  }

  setShowWhitespace(flag) {
    this.showWhitespace = !!flag;
    this.view.dispatch({
      effects: [this.compartments.whitespace.reconfigure(this.showWhitespace ? highlightWhitespace() : []), highlightReset.of(null)],
    });
  }

  getShowWhitespace() {
    return this.showWhitespace;
  }

  setAutocomplete(flag) {
    this.autocomplete = !!flag;
    this.reconfigure(this.compartments.autocomplete, completionConfig(this));
  }

  setLspSource(source) {
    this.lspSource = typeof source === 'function' ? source : null;
    this.reconfigure(this.compartments.autocomplete, completionConfig(this));
  }

  setLanguage(id) {
    if (id === this.language) return;
    this.language = String(id || 'plaintext');
    this.view.dispatch({ effects: highlightReset.of(null) });
  }

  getLanguage() {
    return this.language;
  }

  // ---- text ----

  getValue() {
    const doc = this.view.state.doc;
    // A large text is joined from its lines in one go: the engine's own
    // string is built piece by piece, and the first use of it (encoding it
    // for a save) copies it all again to flatten it.
    return doc.length > LARGE_TEXT ? doc.toJSON().join('\n') : doc.toString();
  }

  setValue(text) {
    const marks = this.bookmarks();
    this.silent = true;
    try {
      this.hasDiagnostics = false;
      this.hasChangeMarks = false;
      this.view.setState(this.makeState(text instanceof Text ? text : String(text ?? '')));
      // A new state reaches no update listener: tell the change listener here
      // that the whole text was replaced.
      if (this.onDocChanges) this.onDocChanges(null);
      this.view.scrollDOM.scrollTop = 0;
      if (marks.length) this.setBookmarks(marks);
    } finally {
      this.silent = false;
    }
    if (!CmEditor.settingPeers && this.peers.size) {
      CmEditor.settingPeers = true;
      try {
        for (const p of this.peers) p.setValue(text);
      } finally {
        CmEditor.settingPeers = false;
      }
    }
    if (this.onCursor) this.onCursor(this.status());
  }

  /**
   * `setValue` of a text given as pieces (`textPieces`): the document is
   * built a piece at a time, waiting for `pause` between slices, then set.
   */
  async loadValue(pieces, pause) {
    this.setValue(await this.prepareValue(pieces, pause));
  }

  /**
   * The engine's document of a text given as pieces, built a piece at a
   * time as `loadValue` builds it, for `setValue`, `sameAs` or
   * `replaceAllValue` once the caller has looked at what changed meanwhile.
   */
  prepareValue(pieces, pause) {
    return docOfPieces(pieces, { pause });
  }

  isLarge() {
    return isLargeDoc(this.view.state.doc);
  }

  docLength() {
    return this.view.state.doc.length;
  }

  lineText(line) {
    const doc = this.view.state.doc;
    if (!Number.isInteger(line) || line < 0 || line >= doc.lines) return '';
    return doc.line(line + 1).text;
  }

  snapshot() {
    return this.view.state.doc;
  }

  sameAs(snapshot) {
    const doc = this.view.state.doc;
    if (snapshot === doc) return true;
    return !!snapshot && typeof snapshot.eq === 'function' && snapshot.eq(doc);
  }

  // ---- focus, selection and offsets ----

  focus() {
    this.view.focus();
    this.placeDomSelection();
  }

  /**
   * Puts the page's selection where the editor's selection is. An editor
   * taken out of the page while it had the focus (a tab switch) keeps a
   * stale record of the page's selection, and when it comes back the engine
   * takes the page's caret, which focusing put at the start of the text, for
   * its own: the caret shows there and typing lands there.
   */
  placeDomSelection() {
    const view = this.view;
    if (!view.hasFocus || view.composing) return;
    const sel = view.root.getSelection?.() ?? document.getSelection();
    if (!sel) return;
    const { anchor, head } = view.state.selection.main;
    const a = view.domAtPos(anchor);
    const h = head === anchor ? a : view.domAtPos(head);
    if (sel.anchorNode === a.node && sel.anchorOffset === a.offset && sel.focusNode === h.node && sel.focusOffset === h.offset) return;
    sel.setBaseAndExtent(a.node, a.offset, h.node, h.offset);
  }

  hasFocus() {
    return this.view.hasFocus;
  }

  clamp(offset) {
    return clampOffset(offset, this.view.state.doc.length);
  }

  selectionStart() {
    return this.view.state.selection.main.from;
  }

  selectionEnd() {
    return this.view.state.selection.main.to;
  }

  setSelection(from, to = from) {
    const anchor = this.clamp(from);
    const head = this.clamp(to);
    this.focus();
    this.view.dispatch({ selection: EditorSelection.single(anchor, head), scrollIntoView: true, userEvent: 'select' });
  }

  /**
   * The selection, when the page shows less of it than it holds: a function
   * answering its whole text (the ranges parted by line breaks, as a copy
   * joins them), taken from the text as it is now. Null when nothing is
   * selected or the one range lies wholly in a drawn part, where what the
   * page shows is the selection.
   */
  undrawnSelection() {
    const { state } = this.view;
    const ranges = state.selection.ranges.filter((r) => !r.empty);
    if (!ranges.length) return null;
    const [only] = ranges;
    if (ranges.length === 1 && this.view.visibleRanges.some((v) => v.from <= only.from && only.to <= v.to)) return null;
    return () => ranges.map((r) => state.sliceDoc(r.from, r.to)).join(state.lineBreak);
  }

  selectAll() {
    this.focus();
    this.view.dispatch({ selection: EditorSelection.single(0, this.view.state.doc.length), userEvent: 'select' });
  }

  lineColOf(offset) {
    const doc = this.view.state.doc;
    const pos = this.clamp(offset);
    const line = doc.lineAt(pos);
    return { line: line.number - 1, col: visualColumn(line.text, pos - line.from, this.tabWidth) };
  }

  status() {
    const state = this.view.state;
    const head = state.selection.main.head;
    // Asked for by the caret event and again by the status bar for the same
    // state: the column of a caret in a long line costs a search of the line.
    const last = this.lastStatus;
    if (last && last.doc === state.doc && last.head === head && last.tabWidth === this.tabWidth) return { ...last.status };
    const status = statusAt(state.doc, head, this.tabWidth, isLargeDoc(state.doc));
    this.lastStatus = { doc: state.doc, head, tabWidth: this.tabWidth, status };
    return { ...status };
  }

  gotoLine(line, col = 1) {
    const doc = this.view.state.doc;
    const n = Math.min(doc.lines, Math.max(1, Math.trunc(Number(line)) || 1));
    const l = doc.line(n);
    const ch = Math.min(l.length, Math.max(0, (Math.trunc(Number(col)) || 1) - 1));
    const pos = l.from + ch;
    this.focus();
    this.view.dispatch({
      selection: EditorSelection.cursor(pos),
      effects: EditorView.scrollIntoView(pos, { y: 'center' }),
      userEvent: 'select',
    });
  }

  gotoOffset(offset) {
    this.setSelection(this.clamp(offset));
  }

  /** Moves the caret as a caret-move combo ("Ctrl+Shift+Left") does when typed, through the same key bindings. */
  moveCaret(combo) {
    const init = moveEventInit(combo);
    if (!init) return false;
    return runScopeHandlers(this.view, new KeyboardEvent('keydown', init), 'editor');
  }

  offsetOf(line, character) {
    const doc = this.view.state.doc;
    if (line >= doc.lines) return doc.length;
    const l = doc.line(Math.max(0, Math.trunc(line) || 0) + 1);
    return l.from + Math.min(l.length, Math.max(0, Math.trunc(character) || 0));
  }

  positionOf(offset) {
    const doc = this.view.state.doc;
    const pos = this.clamp(offset);
    const l = doc.lineAt(pos);
    return { line: l.number - 1, character: pos - l.from };
  }

  posAtCoords(x, y) {
    try {
      const pos = this.view.posAtCoords({ x, y });
      return pos === null || pos === undefined ? null : pos;
    } catch {
      return null;
    }
  }

  // ---- search marks ----

  setSearchMatches(starts, current, lengths) {
    const doc = this.view.state.doc;
    const list = [];
    const n = Array.isArray(starts) ? starts.length : 0;
    for (let i = 0; i < n; i++) {
      const len = Math.max(1, Array.isArray(lengths) ? Number(lengths[i]) || 0 : this.lastSearchLen);
      const from = this.clamp(starts[i]);
      const to = Math.min(doc.length, from + len);
      if (to > from) list.push({ from, to, cur: i === current });
    }
    list.sort((a, b) => a.from - b.from || a.to - b.to);
    const cur = list.find((m) => m.cur);
    const effects = [setSearchEffect.of(list)];
    if (cur) effects.push(EditorView.scrollIntoView(cur.from, { y: 'center' }));
    this.view.dispatch({ effects });
  }

  setSearchLen(n) {
    this.lastSearchLen = Math.max(0, Math.trunc(Number(n)) || 0);
  }

  clearSearchMarks() {
    this.view.dispatch({ effects: setSearchEffect.of([]) });
  }

  // ---- editing ----

  edit(from, to, text, target = 'end') {
    const doc = this.view.state.doc;
    const a = this.clamp(from);
    const b = Math.min(doc.length, Math.max(a, this.clamp(to)));
    const insert = String(text ?? '');
    const same = doc.sliceString(a, b) === insert;
    const length = doc.length - (b - a) + insert.length;
    const [anchor, head] = selectionAfterEdit(target, a, insert, length);
    const spec = { selection: EditorSelection.single(anchor, head), scrollIntoView: true };
    if (!same) {
      spec.changes = { from: a, to: b, insert };
      spec.userEvent = USER_EVENT;
      spec.annotations = isolateHistory.of('full');
    } else spec.userEvent = 'select';
    this.view.dispatch(spec);
  }

  insertText(text) {
    this.edit(this.selectionStart(), this.selectionEnd(), text, 'end');
  }

  replaceSelection(text) {
    this.edit(this.selectionStart(), this.selectionEnd(), text, 'end');
  }

  replaceRange(from, to, text) {
    this.edit(from, to, text, 'end');
  }

  replaceAll(text) {
    const state = this.view.state;
    const oldText = state.doc.toString();
    const newText = String(text ?? '');
    const r = smallestReplacement(oldText, newText);
    if (!r) return;
    const head = Math.min(newText.length, state.selection.main.head);
    const marks = this.bookmarks();
    const newLines = countLines(newText);
    this.view.dispatch({
      changes: r,
      selection: EditorSelection.cursor(head),
      effects: setBookmarksEffect.of(normalizeBookmarkLines(marks, newLines)),
      userEvent: USER_EVENT,
      annotations: isolateHistory.of('full'),
    });
  }

  /**
   * Replaces many ranges at once as one undoable edit: `ranges` are
   * {from, to, insert} in increasing order, none overlapping. The span
   * from the first to the last is rebuilt from the document's own pieces,
   * so a replace-all of a long text neither joins nor compares the whole
   * text. The caret stays where it was, mapped.
   */
  replaceRanges(ranges) {
    if (!ranges.length) return;
    const state = this.view.state;
    const doc = state.doc;
    // One change from the first range to the last, with the text between
    // them: a change set of a hundred thousand pieces takes seconds to
    // apply, and every position mapped through it (marks, bookmarks,
    // decorations) costs a millisecond; pieces of 64 Ki measured slower in
    // the window than the one change.
    const start = this.clamp(ranges[0].from);
    // The span read once: a slice of a string is cheap, one of the engine's tree is not.
    const span = doc.sliceString(start, Math.max(start, this.clamp(ranges[ranges.length - 1].to)));
    const parts = [];
    let end = start;
    for (const r of ranges) {
      const from = Math.max(end, this.clamp(r.from));
      const to = Math.max(from, this.clamp(r.to));
      if (from > end) parts.push(span.slice(end - start, from - start));
      parts.push(String(r.insert ?? ''));
      end = to;
    }
    const insert = parts.join('');
    const changes = state.changes({ from: start, to: end, insert });
    if (changes.empty) return;
    // Bookmarks keep their line numbers, as after `replaceAll`.
    const marks = this.bookmarks();
    const newLines = doc.lines - (doc.lineAt(end).number - doc.lineAt(start).number) + countLines(insert) - 1;
    this.view.dispatch({
      changes,
      selection: EditorSelection.cursor(Math.min(doc.length - (end - start) + insert.length, state.selection.main.head)),
      effects: setBookmarksEffect.of(normalizeBookmarkLines(marks, newLines)),
      userEvent: USER_EVENT,
      annotations: isolateHistory.of('full'),
    });
  }

  /**
   * `replaceAll` of a document from `prepareValue`: one undoable edit of
   * the lines between the first and the last that differ, found line by
   * line without joining either text.
   */
  replaceAllValue(next) {
    if (!(next instanceof Text)) {
      this.replaceAll(next);
      return;
    }
    const state = this.view.state;
    const r = smallestLineReplacement(state.doc, next);
    if (!r) return;
    const marks = this.bookmarks();
    this.view.dispatch({
      changes: { from: r.from, to: r.to, insert: next.slice(r.from, r.from + r.length) },
      selection: EditorSelection.cursor(Math.min(next.length, state.selection.main.head)),
      effects: setBookmarksEffect.of(normalizeBookmarkLines(marks, next.lines)),
      userEvent: USER_EVENT,
      annotations: isolateHistory.of('full'),
    });
  }

  undo() {
    undo(this.view);
  }

  redo() {
    redo(this.view);
  }

  // The smallest stretch of whole lines around [from, to), as text and start.
  linesAround(from, to) {
    const doc = this.view.state.doc;
    const start = doc.lineAt(from).from;
    const end = doc.lineAt(to).to;
    const next = end < doc.length ? end + 1 : end;
    return { start, text: doc.sliceString(start, next) };
  }

  // Applies a helper's replacement computed on a stretch starting at `start`.
  applyLocal(r, start) {
    const select = Array.isArray(r.select) ? [r.select[0] + start, r.select[1] + start] : r.select;
    this.edit(r.from + start, r.to + start, r.text, select);
  }

  indentSelection() {
    this.shiftLines(1);
  }

  outdentSelection() {
    this.shiftLines(-1);
  }

  shiftLines(direction) {
    const { from, to } = this.view.state.selection.main;
    const { start, text } = this.linesAround(from, to);
    this.applyLocal(indentLines(text, from - start, to - start, direction, this.insertSpaces, this.tabWidth), start);
  }

  toggleLineComment(marker) {
    if (!marker) return;
    const { from, to } = this.view.state.selection.main;
    const { start, text } = this.linesAround(from, to);
    this.applyLocal(toggleComment(text, from - start, to - start, marker), start);
  }

  duplicateLine() {
    const head = this.view.state.selection.main.head;
    const { start, text } = this.linesAround(head, head);
    this.applyLocal(duplicateLineAt(text, head - start), start);
  }

  deleteLine() {
    const doc = this.view.state.doc;
    const head = this.view.state.selection.main.head;
    const line = doc.lineAt(head);
    // The line before the last one is needed when the last line goes.
    const start = line.number > 1 ? doc.line(line.number - 1).from : 0;
    const end = line.to < doc.length ? line.to + 1 : line.to;
    this.applyLocal(deleteLineAt(doc.sliceString(start, end), head - start), start);
  }

  convertIndent(toTabs) {
    this.replaceAll(convertIndentation(this.getValue(), !!toTabs, this.tabWidth));
  }

  selectNextOccurrence() {
    this.focus();
    selectNextOccurrence(this.view);
    return true;
  }

  selectAllOccurrences() {
    this.focus();
    selectSelectionMatches(this.view);
    return true;
  }

  selectLine() {
    this.focus();
    selectLine(this.view);
  }

  // ---- marks and view ----

  setLineMarks(marks) {
    this.view.dispatch({ effects: setLineMarksEffect.of(Array.isArray(marks) ? marks : []) });
  }

  setReadOnly(flag) {
    this.readOnly = !!flag;
    this.reconfigure(this.compartments.readOnly, this.readOnlyExt());
  }

  isReadOnly() {
    return this.readOnly;
  }

  setLineNumberBase(n) {
    const base = Math.trunc(Number(n));
    const next = Number.isFinite(base) ? base : 1;
    if (next === this.lineBase) return;
    this.lineBase = next;
    this.reconfigure(this.compartments.lines, this.linesExt());
  }

  topLine() {
    const view = this.view;
    const top = Math.max(0, view.scrollDOM.scrollTop - view.documentPadding.top);
    return view.state.doc.lineAt(view.lineBlockAtHeight(top).from).number - 1;
  }

  scrollToLine(line) {
    const doc = this.view.state.doc;
    const n = Math.min(doc.lines, Math.max(1, (Math.trunc(Number(line)) || 0) + 1));
    // No margin above: the line becomes exactly the one `topLine` answers.
    this.view.dispatch({ effects: EditorView.scrollIntoView(doc.line(n).from, { y: 'start', yMargin: 0 }) });
  }

  addScrollListener(fn) {
    this.scrollListeners.add(fn);
    return () => this.scrollListeners.delete(fn);
  }

  visibleLines() {
    const measured = this.view.defaultLineHeight;
    const lh = measured > 0 ? measured : lineHeightFor(this.fontSize);
    return Math.max(1, Math.floor(this.view.scrollDOM.clientHeight / lh));
  }

  // ---- bookmarks ----

  bookmarks() {
    return bookmarkLines(this.view.state);
  }

  setBookmarks(lines) {
    const kept = normalizeBookmarkLines(lines, this.view.state.doc.lines);
    this.view.dispatch({ effects: setBookmarksEffect.of(kept) });
  }

  // ---- linked views ----

  link(other) {
    if (other === this || !(other instanceof CmEditor)) return false;
    if (other.getValue() !== this.getValue()) other.setValue(this.getValue());
    this.peers.add(other);
    other.peers.add(this);
    return true;
  }

  unlink() {
    for (const p of this.peers) p.peers.delete(this);
    this.peers.clear();
  }

  isLinked() {
    return this.peers.size > 0;
  }

  applyRemote(changes) {
    try {
      this.view.dispatch({
        changes,
        annotations: [fromPeer.of(true), Transaction.addToHistory.of(false)],
      });
    } catch {
      // the texts drifted apart (a read-only twin refused an edit): this view keeps its own
    }
  }

  // ---- folding ----

  fold(kind) {
    const run = { fold: foldCode, unfold: unfoldCode, foldAll, unfoldAll }[kind];
    if (run) run(this.view);
    return true;
  }

  // ---- language-server and spelling support ----

  setDiagnostics(list) {
    const doc = this.view.state.doc;
    const diagnostics = (Array.isArray(list) ? list : []).map((d) => {
      const from = this.clamp(d.from);
      const to = Math.min(doc.length, Math.max(from, this.clamp(d.to)));
      const out = { from, to, severity: d.severity, message: String(d.message ?? '') };
      if (d.source) out.source = String(d.source);
      return out;
    });
    if (diagnostics.length && !this.hasDiagnostics) {
      this.hasDiagnostics = true;
      this.reconfigure(this.compartments.lint, lintGutter());
    }
    this.view.dispatch(cmSetDiagnostics(this.view.state, diagnostics));
  }

  setHoverSource(fn) {
    this.reconfigure(this.compartments.hover, typeof fn === 'function' ? hoverFrom(fn) : []);
  }

  setSpellSource(fn) {
    clearTimeout(this.spellRefreshTimer);
    this.spellRefreshTimer = 0;
    this.spellSource = typeof fn === 'function' ? fn : null;
    this.reconfigure(this.compartments.spell, this.spellSource ? spellLinter(this.spellSource, spellRefresh) : []);
  }

  scheduleSpellRefresh() {
    if (!this.spellSource) return;
    clearTimeout(this.spellRefreshTimer);
    this.spellRefreshTimer = setTimeout(() => {
      this.spellRefreshTimer = 0;
      if (this.spellSource) this.view.dispatch({ annotations: spellRefresh.of(true) });
    }, 350);
  }

  setChangeMarks(list) {
    const marks = Array.isArray(list) ? list : [];
    if (!marks.length && !this.hasChangeMarks) return;
    if (!this.hasChangeMarks) {
      this.hasChangeMarks = true;
      this.reconfigure(this.compartments.git, changeGutter());
    }
    this.view.dispatch({ effects: setChangeMarksEffect.of(marks) });
  }

  // ---- keys ----

  torvaneKeys() {
    return torvaneKeyBindings(this);
  }

  // ---- updates ----

  onUpdate(u) {
    if (u.docChanged && this.peers.size) {
      for (const tr of u.transactions) {
        if (!tr.docChanged || tr.annotation(fromPeer)) continue;
        for (const p of [...this.peers]) p.applyRemote(tr.changes);
      }
    }
    if (u.docChanged && this.onDocChanges) {
      if (this.silent) this.onDocChanges(null);
      else for (const tr of u.transactions) if (tr.docChanged) this.onDocChanges(lspChanges(tr));
    }
    if (this.silent) return;
    if (u.docChanged && this.onChange) this.onChange(u.changes, u.startState.doc);
    if ((u.docChanged || u.selectionSet) && this.onCursor) this.onCursor(this.status());
  }

  // ---- life ----

  dispose() {
    clearTimeout(this.spellRefreshTimer);
    this.spellRefreshTimer = 0;
    this.unlink();
    this.view.scrollDOM.removeEventListener('scroll', this.scrollHandler);
    this.view.destroy();
    this.el.remove();
  }
}

/**
 * The page's own caret and selection show a lone caret: the skin colours it
 * (caret-color) and the browser blinks it without a style change per key.
 * The engine draws its layers only while there is more to show than one
 * caret (a selected stretch or several carets), so every selection looks as
 * the skin says and typing pays for no layer.
 */
function drawnSelectionSwitch(compartment) {
  const drawn = drawSelection();
  return EditorState.transactionExtender.of((tr) => {
    if (!tr.selection) return null;
    const sel = tr.newSelection;
    const want = sel.ranges.length > 1 || !sel.main.empty;
    const has = compartment.get(tr.startState) === drawn;
    if (want === has) return null;
    return { effects: compartment.reconfigure(want ? drawn : []) };
  });
}

/** True while one engine passes a `setValue` on to its peers. */
CmEditor.settingPeers = false;

function countLines(text) {
  let n = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
  return n;
}
