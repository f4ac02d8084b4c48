// Character classes of the tokenizers, with an ASCII fast path.

// 1 letter, 2 not a letter, 0 not yet known (code units from 0x80).
const letterCache = new Uint8Array(0x10000);
const UNICODE_LETTER = /\p{L}/u;

/** A letter (ASCII or any Unicode letter of the Basic Multilingual Plane). */
export function isLetter(c) {
  if (c < 0x80) return (c >= 97 && c <= 122) || (c >= 65 && c <= 90);
  if (c >= 0xd800 && c <= 0xdfff) return false;
  let k = letterCache[c];
  if (k === 0) {
    k = UNICODE_LETTER.test(String.fromCharCode(c)) ? 1 : 2;
    letterCache[c] = k;
  }
  return k === 1;
}

export const isDigit = (c) => c >= 48 && c <= 57;

/** A letter, "_" or "$". */
export const isIdentStart = (c) => c === 95 || c === 36 || isLetter(c);

/** A letter, digit, "_" or "$". */
export const isIdentPart = (c) => c === 95 || c === 36 || isDigit(c) || isLetter(c);

/** A letter, digit or "_". */
export const isWordChar = (c) => c === 95 || isDigit(c) || isLetter(c);

export const isSpaceOrTab = (c) => c === 32 || c === 9;

/** White space for the Markdown and YAML rules. */
export const isWhite = (c) => c === 32 || c === 9 || c === 10 || c === 13 || c === 12 || c === 11 || c === 0xa0;

/** Index of the first character that is not a space or tab, from `from`. */
export function skipSpaces(line, from = 0) {
  let i = from;
  while (i < line.length && isSpaceOrTab(line.charCodeAt(i))) i++;
  return i;
}

/**
 * Index of the closing quote `q` (a one-character string) after `from`, a
 * backslash skipping the next character; -1 when there is none.
 */
export function findQuote(line, from, q) {
  const qc = q.charCodeAt(0);
  const len = line.length;
  for (let i = from; i < len; i++) {
    const c = line.charCodeAt(i);
    if (c === 92) i++;
    else if (c === qc) return i;
  }
  return -1;
}
