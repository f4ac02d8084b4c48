// The editing engine's interface and the pure rules both engines share.
//
// Every document holds one engine in its `editor` field; the engine is the
// only way to its text, selection, caret, scroll position and marks. Both
// engines implement the operations listed in ENGINE_OPERATIONS with the
// meanings below; `CmEditor` also offers CM_ONLY_OPERATIONS, which callers
// test for before they use them.
//
// Conventions: the text has LF line ends only; an offset counts UTF-16 code
// units from 0 to the text's length; line indexes are 0-based, except in
// `gotoLine` and `EditorStatus`, which count from 1.

/**
 * The preferences `createEditor` hands to an engine; every key is optional.
 * @typedef {object} EditorOptions
 * @property {number} [fontSize]        pixels (15)
 * @property {number} [tabWidth]        display width of a tab (4)
 * @property {boolean} [insertSpaces]   Tab and indentation insert spaces (false)
 * @property {boolean} [wordWrap]       soft wrapping (false)
 * @property {boolean} [lineNumbers]    line-number gutter (true)
 * @property {boolean} [showWhitespace] spaces, tabs and line ends shown (false)
 * @property {boolean} [autocomplete]   word completion while typing (true; CodeMirror only)
 */

/**
 * The caret's status.
 * @typedef {object} EditorStatus
 * @property {number} line        1-based line of the caret
 * @property {number} col         1-based visual column of the caret
 * @property {number} totalLines  line count (an empty text has 1)
 * @property {number} length      text length in code units
 * @property {boolean} large      above the engine's large-document limit
 */

/**
 * One full-line decoration of a compare view.
 * @typedef {{line: number, kind: 'add'|'del'|'mod'}} LineMark
 */

/**
 * Where `edit` leaves the selection: "end" (caret after the inserted text),
 * "select" (the inserted text selected), or [anchor, head] in the resulting text.
 * @typedef {'end'|'select'|[number, number]} SelectionTarget
 */

/** The defaults of `EditorOptions`. */
export const DEFAULT_OPTIONS = Object.freeze({
  fontSize: 15,
  tabWidth: 4,
  insertSpaces: false,
  wordWrap: false,
  lineNumbers: true,
  showWhitespace: false,
  autocomplete: true,
});

/** Every operation of `EditorEngine`, in the interface's order. */
export const ENGINE_OPERATIONS = Object.freeze([
  // display preferences
  'setFontSize',
  'getFontSize',
  'setTabWidth',
  'getTabWidth',
  'setInsertSpaces',
  'setWordWrap',
  'getWordWrap',
  'setLineNumbers',
  'getLineNumbers',
  'setShowWhitespace',
  'getShowWhitespace',
  'setAutocomplete',
  'setLspSource',
  'setLanguage',
  'getLanguage',
  // text
  'getValue',
  'setValue',
  'isLarge',
  // focus and selection
  'focus',
  'hasFocus',
  'selectionStart',
  'selectionEnd',
  'setSelection',
  'selectAll',
  'lineColOf',
  'status',
  'gotoLine',
  'gotoOffset',
  'moveCaret',
  // search marks
  'setSearchMatches',
  'setSearchLen',
  'clearSearchMarks',
  // editing
  'edit',
  'insertText',
  'replaceSelection',
  'replaceRange',
  'replaceAll',
  'undo',
  'redo',
  'indentSelection',
  'outdentSelection',
  'toggleLineComment',
  'duplicateLine',
  'deleteLine',
  'convertIndent',
  'selectNextOccurrence',
  'selectAllOccurrences',
  'selectLine',
  // marks and view
  'setLineMarks',
  'setReadOnly',
  'isReadOnly',
  'setLineNumberBase',
  'topLine',
  'scrollToLine',
  'addScrollListener',
  'visibleLines',
  // linked views
  'link',
  'unlink',
  'isLinked',
  // folding
  'fold',
  // life
  'dispose',
  // internal to each engine
  'applyMetrics',
]);

/** Operations only `CmEditor` offers; callers test for them and fall back. */
export const CM_ONLY_OPERATIONS = Object.freeze([
  'docLength',
  'lineText',
  'loadValue',
  'prepareValue',
  'replaceAllValue',
  'replaceRanges',
  'snapshot',
  'sameAs',
  'bookmarks',
  'setBookmarks',
  'setDiagnostics',
  'offsetOf',
  'positionOf',
  'setHoverSource',
  'setSpellSource',
  'scheduleSpellRefresh',
  'posAtCoords',
  'undrawnSelection',
  'setChangeMarks',
  'makeState',
  'extensions',
  'reconfigure',
  'applyRemote',
  'clamp',
  'torvaneKeys',
]);

/** Line height of a font size: 1.55 times, rounded. */
export function lineHeightFor(fontSize) {
  return Math.round(fontSize * 1.55);
}

/** Publishes the metrics both engines' styles read, as custom properties on `el`. */
export function publishMetrics(el, fontSize, tabWidth) {
  el.style.setProperty('--ed-font-size', fontSize + 'px');
  el.style.setProperty('--ed-line-height', lineHeightFor(fontSize) + 'px');
  el.style.setProperty('--ed-tab-size', String(tabWidth));
}

/** Clamps an offset into [0, length]; anything that is not a number counts as 0. */
export function clampOffset(offset, length) {
  const n = Number(offset);
  if (!Number.isFinite(n)) return 0;
  return Math.min(length, Math.max(0, Math.trunc(n)));
}

/**
 * Visual column of a position in a line: characters from the line start,
 * a tab advancing to the next multiple of the tab width.
 * @param {string} lineText
 * @param {number} ch position inside the line (code units)
 * @param {number} tabWidth
 */
export function visualColumn(lineText, ch, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  const end = Math.min(ch, lineText.length);
  // No tab before the caret: the search goes back from the caret only, not
  // through the rest of a long line.
  if (end <= 0 || lineText.lastIndexOf('\t', end - 1) < 0) return Math.max(0, end);
  // From tab to tab: the caret in a long line without tabs costs one search.
  let col = 0;
  let i = 0;
  for (let tab = lineText.indexOf('\t'); tab >= 0 && tab < end; tab = lineText.indexOf('\t', i)) {
    col += tab - i;
    col = (Math.floor(col / w) + 1) * w;
    i = tab + 1;
  }
  return col + Math.max(0, end - i);
}

/**
 * The `EditorStatus` of an offset in a document that answers `lineAt`,
 * `lines` and `length` (a CodeMirror text).
 * @returns {EditorStatus}
 */
export function statusAt(doc, offset, tabWidth, large = false) {
  const pos = clampOffset(offset, doc.length);
  const line = doc.lineAt(pos);
  return {
    line: line.number,
    col: visualColumn(line.text, pos - line.from, tabWidth) + 1,
    totalLines: doc.lines,
    length: doc.length,
    large,
  };
}

/**
 * The `EditorStatus` of an offset in a text given as a string.
 * @returns {EditorStatus}
 */
export function statusOfText(text, offset, tabWidth, large = false) {
  const pos = clampOffset(offset, text.length);
  const lineStart = text.lastIndexOf('\n', pos - 1) + 1;
  let line = 1;
  for (let i = text.indexOf('\n'); i !== -1 && i < lineStart; i = text.indexOf('\n', i + 1)) line++;
  let totalLines = line;
  for (let i = text.indexOf('\n', lineStart); i !== -1; i = text.indexOf('\n', i + 1)) totalLines++;
  const col = visualColumn(text.slice(lineStart, pos), pos - lineStart, tabWidth) + 1;
  return { line, col, totalLines, length: text.length, large };
}

/**
 * The smallest replacement that turns one text into another: the part
 * between the longest common prefix and the longest common suffix, the
 * suffix never overlapping the prefix. Null when the texts are equal.
 * @returns {{from: number, to: number, insert: string}|null}
 */
export function smallestReplacement(oldText, newText) {
  if (oldText === newText) return null;
  const oldLen = oldText.length;
  const newLen = newText.length;
  const min = Math.min(oldLen, newLen);
  let p = 0;
  while (p < min && oldText.charCodeAt(p) === newText.charCodeAt(p)) p++;
  let s = 0;
  while (s < min - p && oldText.charCodeAt(oldLen - 1 - s) === newText.charCodeAt(newLen - 1 - s)) s++;
  return { from: p, to: oldLen - s, insert: newText.slice(p, newLen - s) };
}

/**
 * The [anchor, head] pair a selection target gives after `text` was put at `from`,
 * clamped to the resulting text's length.
 * @param {SelectionTarget} target
 */
export function selectionAfterEdit(target, from, text, length) {
  if (Array.isArray(target)) return [clampOffset(target[0], length), clampOffset(target[1], length)];
  const end = clampOffset(from + text.length, length);
  if (target === 'select') return [clampOffset(from, length), end];
  return [end, end];
}

/**
 * The normalised bookmark list of an engine: integers in [0, lineCount),
 * each once, ascending.
 */
export function normalizeBookmarkLines(lines, lineCount) {
  if (!Array.isArray(lines)) return [];
  const kept = new Set();
  for (const n of lines) if (Number.isInteger(n) && n >= 0 && n < lineCount) kept.add(n);
  return [...kept].sort((a, b) => a - b);
}

/** The engine id a stored setting value stands for: only "classic" is classic. */
export function engineIdOf(value) {
  return value === 'classic' ? 'classic' : 'cm6';
}
