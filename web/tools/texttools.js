// The text tools: twenty small converters of a text, and the runner that
// keeps only the newest result when runs overlap. Labels and hints are
// English here and shown translated.
import { translate } from '../i18n/index.js';
import { crc32Hex, digestHex, toHex } from './digest.js';

const utf8 = (text) => new TextEncoder().encode(text);
const fromUtf8 = (bytes) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);

function base64Encode(text) {
  const bytes = utf8(text);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function base64Decode(text) {
  let s = text.replace(/\s+/g, '').replace(/-/g, '+').replace(/_/g, '/');
  while (s.length % 4) s += '=';
  const binary = atob(s);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return fromUtf8(bytes);
}

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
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
  let out = '';
  let backslashes = 0;
  for (const c of text) {
    if (c === '"' && backslashes % 2 === 0) out += '\\';
    out += c;
    backslashes = c === '\\' ? backslashes + 1 : 0;
  }
  return JSON.parse(`"${out}"`);
}

function rot13(text) {
  return text.replace(/[A-Za-z]/g, (c) => {
    const base = c <= 'Z' ? 65 : 97;
    return String.fromCharCode(((c.charCodeAt(0) - base + 13) % 26) + base);
  });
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

// Lines with their breaks: [[text, break], ...]; the break is '' at the end.
function splitLines(text) {
  const out = [];
  const re = /\r?\n/g;
  let start = 0;
  for (const m of text.matchAll(re)) {
    out.push([text.slice(start, m.index), m[0]]);
    start = m.index + m[0].length;
  }
  out.push([text.slice(start), '']);
  return out;
}

export function numberLines(text) {
  if (!text) return text;
  const lines = splitLines(text);
  const last = lines[lines.length - 1];
  const count = last[0] === '' && lines.length > 1 ? lines.length - 1 : lines.length;
  const width = String(count).length;
  return lines
    .map(([line, br], i) => (i < count ? `${String(i + 1).padStart(width, ' ')}. ${line}${br}` : line + br))
    .join('');
}

export function unnumberLines(text) {
  return splitLines(text)
    .map(([line, br]) => line.replace(/^[ \t]*\d{1,9}[.):\]]\s*/, '').replace(/^[ \t]*\d{1,9} {2,}/, '') + br)
    .join('');
}

export function dedupeWords(text) {
  const seen = new Set();
  let out = '';
  let open = false; // the last thing written is a kept word with no separator yet
  for (const m of text.matchAll(/\s+|\S+/g)) {
    const piece = m[0];
    if (/^\s/.test(piece)) {
      if (open) {
        out += piece.includes('\r\n') ? '\r\n' : piece.includes('\n') ? '\n' : ' ';
        open = false;
      }
    } else {
      const key = piece.toLowerCase();
      if (!seen.has(key)) {
        seen.add(key);
        out += piece;
        open = true;
      }
    }
  }
  return out.replace(/\s+$/, '');
}

const digest = (algorithm) => (text) => digestHex(algorithm, utf8(text));

const tool = (id, label, hint, run, noInput = false) => Object.freeze({ id, label, hint, run, noInput });

export const TEXT_TOOLS = Object.freeze([
  tool('b64e', 'Base64: encode', 'UTF-8 text → Base64', base64Encode),
  tool('b64d', 'Base64: decode', 'Base64 → text (URL-safe and unpadded accepted)', base64Decode),
  tool('urle', 'URL: encode', 'Percent-encode a value for a query string', (t) => encodeURIComponent(t).replace(/%20/g, '+')),
  tool('urld', 'URL: decode', '%20 and + become spaces again', (t) => decodeURIComponent(t.replace(/\+/g, ' '))),
  tool('htmle', 'HTML: escape', '& < > " \' become entities', (t) => t.replace(/[&<>"']/g, (c) => HTML_ESCAPES[c])),
  tool('htmld', 'HTML: unescape', 'Entities become characters again', htmlUnescape),
  tool('jsone', 'JSON: escape', 'A text as the inside of a JSON string', (t) => JSON.stringify(t).slice(1, -1)),
  tool('jsond', 'JSON: unescape', 'Read a JSON string back', jsonUnescape),
  tool('sha1', 'SHA-1 hash', 'Lowercase hex', digest('SHA-1')),
  tool('sha256', 'SHA-256 hash', 'Lowercase hex', digest('SHA-256')),
  tool('sha512', 'SHA-512 hash', 'Lowercase hex', digest('SHA-512')),
  tool('crc32', 'CRC32 checksum', 'The 8-hex-digit checksum of a zip entry', (t) => crc32Hex(utf8(t))),
  tool('uuid', 'UUID (version 4)', 'A new random identifier, no input needed', () => randomUuid(), true),
  tool('date', 'Insert the date and time', 'YYYY-MM-DD HH:MM', () => formatDateTime(), true),
  tool('datefile', 'Insert the date for a file name', 'YYYY-MM-DD_HHMM', () => formatFileDate(), true),
  tool('rot13', 'ROT13', 'Letters shifted by 13 (it undoes itself)', rot13),
  tool('reverse', 'Reverse the text', 'Character by character', (t) => Array.from(t).reverse().join('')),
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
  return async function run(textTool, input) {
    const seq = ++latest;
    let state;
    try {
      const result = String(await textTool.run(textTool.noInput ? '' : input));
      state = { result, error: '', canAct: result !== '' };
    } catch (err) {
      state = { result: '', error: translate('This text cannot be converted: {msg}', { msg: err?.message ?? String(err) }), canAct: false };
    }
    if (seq !== latest) return null;
    show(state);
    return state;
  };
}
