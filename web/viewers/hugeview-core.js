// The huge-file viewer's texts and decisions without the page: the info
// line, the size and status labels, find with wrap-around, and which
// commands a read-only viewer answers itself.

import { translate } from '../i18n/index.js';
import { formatSize } from '../shell/format.js';
import { CancelError } from '../shell/errors.js';
import { searchFileForward, searchFileBackward } from './hugesearch.js';

const group = (n) => Number(n).toLocaleString();

// The count in the locale's digit grouping, singular only for exactly one.
function countedLines(n) {
  return n === 1 ? translate('{n} line', { n: group(n) }) : translate('{n} lines', { n: group(n) });
}

/** "{n} lines" once counted, "{n}+ lines" while the scan runs. */
export function linesText(index, size) {
  const n = index.lines;
  if (index.done(size)) return countedLines(n);
  return translate('{n}+ lines', { n: group(n) });
}

/** The info line: the line count (with the scan's share) and the page's byte range. */
export function viewerInfo(index, size, page) {
  const n = group(index.lines);
  const lines = index.done(size)
    ? countedLines(index.lines)
    : translate('{n}+ lines (counting, {p}%)', { n, p: size > 0 ? Math.floor((index.scanned / size) * 100) : 100 });
  const range = translate('bytes {a}–{b}', { a: formatSize(page ? page.start : 0), b: formatSize(page ? page.end : 0) });
  return `${lines} · ${range}`;
}

/** The size field: the size and the encoding. */
export function sizeField(size, encodingLabel) {
  return `${formatSize(size)} · ${encodingLabel}`;
}

/** The status bar's size: the size and the line count. */
export function sizeLabel(index, size) {
  return `${formatSize(size)} · ${linesText(index, size)}`;
}

/**
 * The status bar's position: the file's line once the page's first line is
 * counted (`base` above 0), else the caret's byte offset.
 */
export function lineLabel(base, line, col, byteOffset) {
  if (base > 0) return translate('Ln {line}, Col {col}', { line: group(base + line - 1), col });
  return translate('Byte {n}, Col {col}', { n: group(byteOffset), col });
}

export function countingText(line) {
  return translate('Counting lines up to {n}…', { n: group(line) });
}

export function searchingText(share) {
  return translate('Searching… {p}%', { p: Math.floor(share * 100) });
}

export function tooFewLinesText(lines) {
  return translate('The file has {n} lines.', { n: group(lines) });
}

/**
 * Finds from a byte offset in a direction (1 forward, -1 backward); when
 * nothing is found there, once more from the file's start or end.
 * @returns {Promise<{start: number, end: number, wrapped: boolean} | null>}
 */
export async function findWithWrap(src, encoding, bom, from, direction, query, opts = {}) {
  const search = direction < 0 ? searchFileBackward : searchFileForward;
  const hit = await search(src, encoding, bom, from, query, opts);
  if (hit) return { ...hit, wrapped: false };
  const again = await search(src, encoding, bom, direction < 0 ? src.size : 0, query, opts);
  return again ? { ...again, wrapped: true } : null;
}

/**
 * The toast after a find: {text, kind} or null when a plain hit needs none.
 * `error` is the failure when the search did not finish.
 */
export function findMessage(result, direction, text, error = null) {
  if (error) {
    if (error instanceof CancelError || error?.name === 'CancelError') return { text: translate('Search stopped.'), kind: 'info' };
    return { text: error instanceof Error ? translate(error.message) : translate(String(error)), kind: 'error' };
  }
  if (!result) return { text: translate('"{text}" was not found.', { text }), kind: 'info' };
  if (!result.wrapped) return null;
  return {
    text: direction < 0 ? translate('Search went on from the end of the file.') : translate('Search went on from the start of the file.'),
    kind: 'info',
  };
}

// Which commands a viewer refuses stays apart from the viewer's code: the
// controller asks it on every command, long before a viewer opens.
export { viewerRefuses, refusedText } from './viewer-refusals.js';

/** Texts of page moves and the line box. */
export const pageTexts = {
  end: () => translate('This is the end of the file.'),
  start: () => translate('This is the start of the file.'),
  typeLine: () => translate('Type a line number.'),
};
