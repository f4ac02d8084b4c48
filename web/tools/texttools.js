// The text tools: twenty small converters of a text, and the runner that
// keeps only the newest result when runs overlap. Labels and hints are
// English here and shown translated.
import { translate } from '../i18n/index.js';
import { crc32Hex, digestHex, toHex } from './digest.js';

const ENCODER = new TextEncoder();

/**
 * A buffer that the runs of one runner write into in turn, grown as needed
 * and kept as long as the runner: a run of tools on a long text then neither
 * asks for fresh megabytes each time nor wakes the collector to free them.
 * A tool uses it only before it first waits, so a later run may take it.
 */
export class Scratch {
  #bytes = null;
  /** `n` bytes of the buffer, their contents left from the last use. */
  bytes(n) {
    if (!this.#bytes || this.#bytes.length < n) this.#bytes = new Uint8Array(n);
    return this.#bytes.subarray(0, n);
  }
}

const bytesFor = (n, scratch) => (scratch ? scratch.bytes(n) : new Uint8Array(n));

/**
 * The UTF-8 bytes of a text, and whether it is ASCII. An ASCII text, most
 * text, is written straight into `scratch` (or a buffer of its own length):
 * encodeInto reads all of it into that many bytes only when every character
 * takes one byte. Any other text is encoded into a buffer of its own.
 */
function utf8(text, scratch) {
  const bytes = bytesFor(text.length, scratch);
  if (ENCODER.encodeInto(text, bytes).read === text.length) return { bytes, ascii: true };
  return { bytes: ENCODER.encode(text), ascii: false };
}
const fromUtf8 = (bytes) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
// Code units back to a string in one native call (no per-character strings).
// The decoder would turn a lone surrogate into U+FFFD, so a text holding one
// is built from runs of code units instead, every unit as it was.
const UTF16 = new TextDecoder('utf-16le', { ignoreBOM: true, fatal: true });
const UNIT_RUN = 8192;
function fromUnits(units) {
  try {
    return UTF16.decode(units);
  } catch {
    const runs = [];
    for (let i = 0; i < units.length; i += UNIT_RUN) runs.push(String.fromCharCode.apply(null, units.subarray(i, i + UNIT_RUN)));
    return runs.join('');
  }
}
// ASCII bytes to a string in one native call.
const fromAscii = (bytes) => new TextDecoder('latin1').decode(bytes);

const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const B64_CODES = Uint8Array.from(B64, (c) => c.charCodeAt(0));
const B64_VALUES = (() => {
  const v = new Int16Array(128).fill(-1);
  for (let i = 0; i < 64; i++) v[B64.charCodeAt(i)] = i;
  return v;
})();

/** Standard Base64 with padding of bytes, through a table into one byte buffer. */
export function bytesToBase64(bytes) {
  if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
  const n = bytes.length;
  const out = new Uint8Array(Math.ceil(n / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < n; i += 3) {
    const x = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = B64_CODES[x >>> 18];
    out[o++] = B64_CODES[(x >>> 12) & 63];
    out[o++] = B64_CODES[(x >>> 6) & 63];
    out[o++] = B64_CODES[x & 63];
  }
  if (i < n) {
    const x = (bytes[i] << 16) | (i + 1 < n ? bytes[i + 1] << 8 : 0);
    out[o++] = B64_CODES[x >>> 18];
    out[o++] = B64_CODES[(x >>> 12) & 63];
    out[o++] = i + 1 < n ? B64_CODES[(x >>> 6) & 63] : 61;
    out[o++] = 61;
  }
  return fromAscii(out);
}

// The platform's own sentence for text that is not Base64.
function invalidBase64(s) {
  try {
    atob(s);
  } catch (err) {
    return err;
  }
  return new Error('Invalid Base64');
}

/** The bytes of padded standard Base64 (no white space); invalid input throws. */
export function base64ToBytes(s) {
  if (s.length % 4) throw invalidBase64(s);
  let pad = 0;
  if (s.endsWith('==')) pad = 2;
  else if (s.endsWith('=')) pad = 1;
  const n = s.length;
  const out = new Uint8Array((n / 4) * 3 - pad);
  let o = 0;
  for (let i = 0; i < n; i += 4) {
    const last = i + 4 === n;
    const a = B64_VALUES[s.charCodeAt(i) & 127] | (s.charCodeAt(i) > 127 ? -1 : 0);
    const b = B64_VALUES[s.charCodeAt(i + 1) & 127] | (s.charCodeAt(i + 1) > 127 ? -1 : 0);
    const c3 = s.charCodeAt(i + 2);
    const c4 = s.charCodeAt(i + 3);
    const c = last && pad === 2 && c3 === 61 ? 0 : B64_VALUES[c3 & 127] | (c3 > 127 ? -1 : 0);
    const d = last && pad >= 1 && c4 === 61 ? 0 : B64_VALUES[c4 & 127] | (c4 > 127 ? -1 : 0);
    if ((a | b | c | d) < 0) throw invalidBase64(s);
    const x = (a << 18) | (b << 12) | (c << 6) | d;
    out[o++] = x >>> 16;
    if (o < out.length) out[o++] = (x >>> 8) & 255;
    if (o < out.length) out[o++] = x & 255;
  }
  return out;
}

function base64Encode(text, scratch) {
  return bytesToBase64(utf8(text, scratch).bytes);
}

function base64Decode(text) {
  let s = /[\s\-_]/.test(text) ? text.replace(/\s+/g, '').replace(/-/g, '+').replace(/_/g, '/') : text;
  if (s.length % 4) s += '='.repeat(4 - (s.length % 4));
  return fromUtf8(base64ToBytes(s));
}

// Bytes a query value keeps as they are: letters, digits and - _ . ! ~ * ' ( ).
const URL_KEEP = (() => {
  const keep = new Uint8Array(128);
  for (const c of "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()") keep[c.charCodeAt(0)] = 1;
  return keep;
})();
const HEX_UPPER = Uint8Array.from('0123456789ABCDEF', (c) => c.charCodeAt(0));

/** Percent-encoding of the UTF-8 bytes as encodeURIComponent gives it, with "+" for a blank. */
export function urlEncode(text, scratch) {
  const { bytes } = utf8(text, scratch);
  // A lone surrogate cannot be encoded: encodeURIComponent says so in its own words.
  if (typeof text.isWellFormed === 'function' ? !text.isWellFormed() : /[\ud800-\udfff]/.test(text)) encodeURIComponent(text);
  let size = 0;
  for (let i = 0; i < bytes.length; i++) size += bytes[i] < 128 && (URL_KEEP[bytes[i]] || bytes[i] === 32) ? 1 : 3;
  const out = new Uint8Array(size);
  let o = 0;
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b < 128 && URL_KEEP[b]) out[o++] = b;
    else if (b === 32) out[o++] = 43;
    else {
      out[o++] = 37;
      out[o++] = HEX_UPPER[b >>> 4];
      out[o++] = HEX_UPPER[b & 15];
    }
  }
  return fromAscii(out);
}

/** Pieces joined into a run at a time; see `Pieces`. */
const PIECES_PER_RUN = 4096;

/**
 * The pieces of a long result (slices of the text and the short strings
 * between them), joined a few thousand at a time and the runs joined at the
 * end: one array of a million short strings costs the collector several
 * times what a thousand short-lived arrays of a thousand cost.
 */
class Pieces {
  runs = [];
  parts = [];
  push(piece) {
    const parts = this.parts;
    parts.push(piece);
    if (parts.length >= PIECES_PER_RUN) {
      this.runs.push(parts.join(''));
      this.parts = [];
    }
  }
  join() {
    if (!this.runs.length) return this.parts.join('');
    this.runs.push(this.parts.join(''));
    return this.runs.join('');
  }
}

// The entity of each character HTML escaping replaces, by its code ('' for the others).
const HTML_ENTITY = (() => {
  const t = new Array(63).fill('');
  t[38] = '&amp;';
  t[60] = '&lt;';
  t[62] = '&gt;';
  t[34] = '&quot;';
  t[39] = '&#39;';
  return t;
})();

/**
 * & < > " ' as entities, in one pass over the code units: the runs between
 * them are kept as slices of the text, so no callback runs per character
 * and no text-sized copy is made on the way.
 */
export function htmlEscape(text) {
  const out = new Pieces();
  let kept = 0;
  for (let i = 0, n = text.length; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c > 62) continue;
    const entity = HTML_ENTITY[c];
    if (!entity) continue;
    if (i > kept) out.push(text.slice(kept, i));
    out.push(entity);
    kept = i + 1;
  }
  if (!kept) return text;
  if (kept < text.length) out.push(text.slice(kept));
  return out.join();
}

const HTML_NAMES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

function htmlUnescape(text) {
  return text.replace(/&#(\d+);|&#[xX]([0-9a-fA-F]+);|&([A-Za-z]+);/g, (whole, dec, hex, name) => {
    if (name !== undefined) return HTML_NAMES[name.toLowerCase()] ?? whole;
    const digits = (dec ?? hex).replace(/^0+(?=.)/, '');
    if (digits.length > 7) return whole;
    const cp = parseInt(digits, dec !== undefined ? 10 : 16);
    if (cp < 1 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return whole;
    return String.fromCodePoint(cp);
  });
}

// A double quote not already escaped (after an even number of backslashes)
// gets one; then the text is read as the inside of a JSON string.
function jsonUnescape(text) {
  const quoted = text.includes('"') ? text.replace(/(\\*)"/g, (m, bs) => (bs.length % 2 ? m : `${bs}\\"`)) : text;
  return JSON.parse(`"${quoted}"`);
}

// Letters moved 13 places, by a table over the code units.
const ROT13 = (() => {
  const t = new Uint16Array(128);
  for (let c = 0; c < 128; c++) t[c] = c;
  for (let i = 0; i < 26; i++) {
    t[65 + i] = 65 + ((i + 13) % 26);
    t[97 + i] = 97 + ((i + 13) % 26);
  }
  return t;
})();

/**
 * ROT13. A well-formed text goes through its UTF-8 bytes, where every
 * letter is one byte and every other character's bytes are left alone:
 * native calls make the bytes and the string, and one loop turns the
 * letters. A text with a lone surrogate, which UTF-8 cannot carry, is
 * turned a code unit at a time.
 */
function rot13(text, scratch) {
  if (text.isWellFormed?.()) {
    const { bytes, ascii } = utf8(text, scratch);
    for (let i = 0; i < bytes.length; i++) {
      const c = bytes[i];
      const lower = c | 32;
      if (lower >= 97 && lower <= 122) bytes[i] = lower <= 109 ? c + 13 : c - 13;
    }
    return ascii ? fromAscii(bytes) : fromUtf8(bytes);
  }
  const n = text.length;
  const out = new Uint16Array(n);
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    out[i] = c < 128 ? ROT13[c] : c;
  }
  return fromUnits(out);
}

/** The code points in reverse order; a surrogate pair stays a pair. */
export function reverseText(text) {
  const n = text.length;
  const out = new Uint16Array(n);
  for (let i = 0, o = n - 1; i < n; i++, o--) {
    const c = text.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < n) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        out[o - 1] = c;
        out[o] = d;
        i++;
        o--;
        continue;
      }
    }
    out[o] = c;
  }
  return fromUnits(out);
}

const two = (n) => String(n).padStart(2, '0');

/** Local date and time as YYYY-MM-DD HH:MM. */
export function formatDateTime(date = new Date()) {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** Local date and time as YYYY-MM-DD_HHMM, for file names. */
export function formatFileDate(date = new Date()) {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}_${two(date.getHours())}${two(date.getMinutes())}`;
}

/** A random version 4 UUID. */
export function randomUuid(random = (bytes) => globalThis.crypto.getRandomValues(bytes)) {
  const b = random(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = toHex(b);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/**
 * Moves the lines of `units` from `from` on to its start, each after its
 * number ("1. " right-aligned to `width` digits, counted in place), the
 * units before `from` being exactly the room the numbers take: every line
 * lands at or before where it was read, so none is written over before it
 * is moved. A line ends after a "\n" (10 in UTF-8 and in code units alike).
 */
function numberInto(units, from, width) {
  const step = width + 2;
  const number = new units.constructor(step).fill(32);
  number[width] = 46;
  const end = units.length;
  let o = 0;
  for (let at = from; at < end;) {
    let d = width - 1;
    while (number[d] === 57) number[d--] = 48;
    number[d] = number[d] === 32 ? 49 : number[d] + 1;
    units.set(number, o);
    o += step;
    const nl = units.indexOf(10, at);
    const next = nl < 0 ? end : nl + 1;
    units.copyWithin(o, at, next);
    o += next - at;
    at = next;
  }
  return units;
}

/**
 * "1. " and so on before every line, the numbers right-aligned to the
 * widest; an empty last line after the final break is no line, and a
 * break ("\r\n" too) stays with its line. The lines are moved within one
 * buffer of the result's length by native copies: UTF-8 bytes for a
 * well-formed text (written straight after the room for the numbers when
 * it is ASCII), code units for a text with a lone surrogate.
 */
export function numberLines(text, scratch) {
  if (!text) return text;
  let count = text.endsWith('\n') ? 0 : 1;
  for (let nl = text.indexOf('\n'); nl >= 0; nl = text.indexOf('\n', nl + 1)) count++;
  const width = String(count).length;
  const room = count * (width + 2);
  const n = text.length;
  if (text.isWellFormed?.()) {
    const out = bytesFor(room + n, scratch);
    if (ENCODER.encodeInto(text, out.subarray(room)).read === n) return fromAscii(numberInto(out, room, width));
    const bytes = ENCODER.encode(text);
    const wide = bytesFor(room + bytes.length, scratch);
    wide.set(bytes, room);
    return fromUtf8(numberInto(wide, room, width));
  }
  const units = new Uint16Array(room + n);
  for (let i = 0; i < n; i++) units[room + i] = text.charCodeAt(i);
  return fromUnits(numberInto(units, room, width));
}

// White space as a regular expression's \s reads it.
const isBlankUnit = (c) =>
  c === 32 ||
  (c >= 9 && c <= 13) ||
  c === 0xa0 ||
  c === 0x1680 ||
  (c >= 0x2000 && c <= 0x200a) ||
  c === 0x2028 ||
  c === 0x2029 ||
  c === 0x202f ||
  c === 0x205f ||
  c === 0x3000 ||
  c === 0xfeff;

// The length of the white space (as \s reads it) that starts at `i` of
// UTF-8 bytes, or 0: the characters past ASCII are two or three bytes.
function blankBytes(bytes, i) {
  const c = bytes[i];
  if (c < 128) return c === 32 || (c >= 9 && c <= 13) ? 1 : 0;
  const d = bytes[i + 1];
  const e = bytes[i + 2];
  if (c === 0xc2) return d === 0xa0 ? 2 : 0;
  if (c === 0xe1) return d === 0x9a && e === 0x80 ? 3 : 0;
  if (c === 0xe2) return (d === 0x80 && (e <= 0x8a || e === 0xa8 || e === 0xa9 || e === 0xaf)) || (d === 0x81 && e === 0x9f) ? 3 : 0;
  if (c === 0xe3) return d === 0x80 && e === 0x80 ? 3 : 0;
  if (c === 0xef) return d === 0xbb && e === 0xbf ? 3 : 0;
  return 0;
}

// The same for code units: one, or none.
const blankUnit = (units, i) => (isBlankUnit(units[i]) ? 1 : 0);

// After blanks and tabs from `at`, where a run of one to nine digits ends,
// or -1 when the run is missing or longer.
function digitsEnd(units, at, end) {
  let i = at;
  while (i < end && (units[i] === 32 || units[i] === 9)) i++;
  const first = i;
  while (i < end && i - first < 10 && units[i] >= 48 && units[i] <= 57) i++;
  const n = i - first;
  return n >= 1 && n <= 9 ? i : -1;
}

// Where the text of the line [at, end) starts once a leading "12. ",
// "12) ", "12: ", "12] " (with all the white space after it, each blank
// `blank` units long) and then a leading "12  " are taken off.
function unnumberedStart(units, at, end, blank) {
  let start = at;
  let i = digitsEnd(units, at, end);
  if (i >= 0 && i < end) {
    const c = units[i];
    if (c === 46 || c === 41 || c === 58 || c === 93) {
      i++;
      for (let w; i < end && (w = blank(units, i)) > 0; i += w);
      start = i;
    }
  }
  i = digitsEnd(units, start, end);
  if (i >= 0) {
    let j = i;
    while (j < end && units[j] === 32) j++;
    if (j - i >= 2) start = j;
  }
  return start;
}

// Takes the leading numbers off the lines of `units` in place, moving each
// kept run forward once by a native copy; answers the length left, or -1
// when no line had one. A line ends at "\n"; a "\r" before it belongs to
// the break.
function unnumberInto(units, blank) {
  const n = units.length;
  let o = 0;
  let kept = 0;
  for (let at = 0; at <= n;) {
    const nl = units.indexOf(10, at);
    const next = nl < 0 ? n + 1 : nl + 1;
    const end = nl < 0 ? n : nl > at && units[nl - 1] === 13 ? nl - 1 : nl;
    const c = units[at];
    // Only a line that starts with a blank, a tab or a digit can lose anything.
    if (c === 32 || c === 9 || (c >= 48 && c <= 57)) {
      const start = unnumberedStart(units, at, end, blank);
      if (start > at) {
        units.copyWithin(o, kept, at);
        o += at - kept;
        kept = start;
      }
    }
    at = next;
  }
  if (!kept) return -1;
  units.copyWithin(o, kept, n);
  return o + n - kept;
}

/**
 * Takes a leading number off each line in one pass: only the first
 * characters of a line are read, and the text is moved up within one
 * buffer, its UTF-8 bytes (or its code units when it holds a lone
 * surrogate), and made a string once.
 */
export function unnumberLines(text, scratch) {
  if (text.isWellFormed?.()) {
    const { bytes, ascii } = utf8(text, scratch);
    const length = unnumberInto(bytes, blankBytes);
    if (length < 0) return text;
    return ascii ? fromAscii(bytes.subarray(0, length)) : fromUtf8(bytes.subarray(0, length));
  }
  const units = new Uint16Array(text.length);
  for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  const length = unnumberInto(units, blankUnit);
  return length < 0 ? text : fromUnits(units.subarray(0, length));
}

/**
 * The words (runs of anything but white space) with each word's later
 * repeats left out, ignoring case. A kept word is followed by one separator,
 * read from the white space right after it: "\r\n" when that holds one,
 * else "\n" when it holds a line break, else a blank. One pass over the code
 * units; only a word with a capital or a character past ASCII is lowered.
 */
export function dedupeWords(text) {
  // A Map, not a Set: in WebKit's engine it takes a million short keys several times faster.
  const seen = new Map();
  const out = new Pieces();
  const n = text.length;
  let open = false; // the last kept word has no separator yet
  let sep = ''; // the separator after the last kept word, written before the next one
  for (let i = 0; ;) {
    const blank = i;
    let lf = false;
    let crlf = false;
    for (; i < n; i++) {
      const c = text.charCodeAt(i);
      if (c === 10) {
        lf = true;
        if (text.charCodeAt(i - 1) === 13) crlf = true;
      } else if (!isBlankUnit(c)) break;
    }
    if (i >= n) break;
    if (open && i > blank) {
      sep = crlf ? '\r\n' : lf ? '\n' : ' ';
      open = false;
    }
    const start = i;
    let lower = true; // no capital and nothing past ASCII: the word is its own key
    for (; i < n; i++) {
      const c = text.charCodeAt(i);
      if (c < 128) {
        if (c === 32 || (c >= 9 && c <= 13)) break;
        if (c >= 65 && c <= 90) lower = false;
      } else if (isBlankUnit(c)) break;
      else lower = false;
    }
    const word = text.slice(start, i);
    const key = lower ? word : word.toLowerCase();
    if (!seen.has(key)) {
      seen.set(key, true);
      if (sep) out.push(sep);
      out.push(word);
      open = true;
    }
  }
  return out.join();
}

const digest = (algorithm) => (text, scratch) => digestHex(algorithm, utf8(text, scratch).bytes);

const tool = (id, label, hint, run, noInput = false) => Object.freeze({ id, label, hint, run, noInput });

export const TEXT_TOOLS = Object.freeze([
  tool('b64e', 'Base64: encode', 'UTF-8 text → Base64', base64Encode),
  tool('b64d', 'Base64: decode', 'Base64 → text (URL-safe and unpadded accepted)', base64Decode),
  tool('urle', 'URL: encode', 'Percent-encode a value for a query string', urlEncode),
  tool('urld', 'URL: decode', '%20 and + become spaces again', (t) => decodeURIComponent(t.replace(/\+/g, ' '))),
  tool('htmle', 'HTML: escape', '& < > " \' become entities', htmlEscape),
  tool('htmld', 'HTML: unescape', 'Entities become characters again', htmlUnescape),
  tool('jsone', 'JSON: escape', 'A text as the inside of a JSON string', (t) => JSON.stringify(t).slice(1, -1)),
  tool('jsond', 'JSON: unescape', 'Read a JSON string back', jsonUnescape),
  tool('sha1', 'SHA-1 hash', 'Lowercase hex', digest('SHA-1')),
  tool('sha256', 'SHA-256 hash', 'Lowercase hex', digest('SHA-256')),
  tool('sha512', 'SHA-512 hash', 'Lowercase hex', digest('SHA-512')),
  tool('crc32', 'CRC32 checksum', 'The 8-hex-digit checksum of a zip entry', (t, scratch) => crc32Hex(utf8(t, scratch).bytes)),
  tool('uuid', 'UUID (version 4)', 'A new random identifier, no input needed', () => randomUuid(), true),
  tool('date', 'Insert the date and time', 'YYYY-MM-DD HH:MM', () => formatDateTime(), true),
  tool('datefile', 'Insert the date for a file name', 'YYYY-MM-DD_HHMM', () => formatFileDate(), true),
  tool('rot13', 'ROT13', 'Letters shifted by 13 (it undoes itself)', rot13),
  tool('reverse', 'Reverse the text', 'Character by character', reverseText),
  tool('number', 'Number the lines', '1. first line, 2. second...', numberLines),
  tool('unnumber', 'Remove line numbers', 'Take a leading "12. " or "12  " off each line', unnumberLines),
  tool('dedupe', 'Remove repeated words', 'Words on one line or several, keeping the first', dedupeWords),
]);

export function textToolById(id) {
  return TEXT_TOOLS.find((t) => t.id === id) ?? null;
}

/**
 * A runner of text tools: every run takes a new sequence number, and
 * `show` hears only of the newest run, as {result, error, canAct}.
 */
export function createTextToolRunner(show) {
  let latest = 0;
  const scratch = new Scratch();
  return async function run(textTool, input) {
    const seq = ++latest;
    let state;
    try {
      const result = String(await textTool.run(textTool.noInput ? '' : input, scratch));
      state = { result, error: '', canAct: result !== '' };
    } catch (err) {
      state = { result: '', error: translate('This text cannot be converted: {msg}', { msg: err?.message ?? String(err) }), canAct: false };
    }
    if (seq !== latest) return null;
    show(state);
    return state;
  };
}
