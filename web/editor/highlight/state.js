// Tokens and line states shared by the tokenizers.

/**
 * @typedef {'comment'|'string'|'number'|'keyword'|'type'|'constant'|'function'|
 *   'property'|'variable'|'operator'|'punctuation'|'tag'|'attr'|'heading'|
 *   'emphasis'|'code'|'link'|'key'|'add'|'del'|'hunk'} TokenType
 * @typedef {{start: number, end: number, type: TokenType}} Token
 * @typedef {{kind: 'none'} | {kind: 'block', close: string} |
 *   {kind: 'string', delim: string} | {kind: 'fence', marker: string}} LineState
 * @typedef {{tokens: Token[], state: LineState}} LineResult
 */

/** Every token type; shown with the CSS class "tok-" plus the type. */
export const TOKEN_TYPES = Object.freeze([
  'comment',
  'string',
  'number',
  'keyword',
  'type',
  'constant',
  'function',
  'property',
  'variable',
  'operator',
  'punctuation',
  'tag',
  'attr',
  'heading',
  'emphasis',
  'code',
  'link',
  'key',
  'add',
  'del',
  'hunk',
]);

/** The class of the line-end symbol of the whitespace display. */
export const EOL_CLASS = 'tok-eol';

/** Nothing open. */
export const STATE_NONE = Object.freeze({ kind: 'none' });

// States are interned so that a carried state costs no allocation per line.
const blocks = new Map();
const strings = new Map();
const fences = new Map();

/** Inside a block comment closed by `close`. */
export function blockState(close) {
  let s = blocks.get(close);
  if (!s) blocks.set(close, (s = Object.freeze({ kind: 'block', close })));
  return s;
}

/** Inside a string that did not end on its line. */
export function stringState(delim) {
  let s = strings.get(delim);
  if (!s) strings.set(delim, (s = Object.freeze({ kind: 'string', delim })));
  return s;
}

/** Inside a Markdown code fence of the character `marker`. */
export function fenceState(marker) {
  let s = fences.get(marker);
  if (!s) fences.set(marker, (s = Object.freeze({ kind: 'fence', marker })));
  return s;
}

/**
 * Two states are equal when their kinds are equal and, for "block", their
 * close markers, for "string" their delimiters, for "fence" their markers.
 */
export function statesEqual(a, b) {
  if (a === b) return true;
  const ka = a ? a.kind : 'none';
  const kb = b ? b.kind : 'none';
  if (ka !== kb) return false;
  switch (ka) {
    case 'block':
      return a.close === b.close;
    case 'string':
      return a.delim === b.delim;
    case 'fence':
      return a.marker === b.marker;
    default:
      return true;
  }
}
