// Encodings and line ends: the page's one conversion between
// file bytes and document text. Text in memory is a UTF-16 string with LF
// line ends only; the encoding, the byte-order mark and the line end are
// recorded per document and applied again when the text is written.
//
// Pure functions; the only state is the cache of code-page tables.

import { HIGH_HALF } from './codepages.js';

/**
 * A document's encoding: "utf-8", "utf-8-bom", "utf-16le", "utf-16be",
 * "latin1" (Windows-1252 with the program's own codec) or "cp:" followed by a
 * label of the code-page table.
 * @typedef {string} EncodingId
 * @typedef {{text: string, encoding: EncodingId, bom: boolean, eol: string}} DecodedText
 * @typedef {DecodedText & {ends: Uint8Array|null, raw?: Uint8Array, binary: boolean}} DecodedFile
 * `ends`: the line end of every line break (`EOL_CODES`) when the file mixes
 * them, else null; `raw`: the bytes themselves, only when encoding the text
 * again would not give them back (invalid bytes replaced by U+FFFD, an odd
 * last byte of UTF-16); `binary`: zero bytes near the start and no UTF-16.
 * @typedef {{count: number, chars: string[]}} UnencodableReport
 */

/** The 24 single-byte code pages offered besides Windows-1252, in menu order. */
export const codePageTable = Object.freeze(
  [
    ['windows-1250', 'Windows-1250 (Central European)'],
    ['windows-1251', 'Windows-1251 (Cyrillic)'],
    ['windows-1253', 'Windows-1253 (Greek)'],
    ['windows-1254', 'Windows-1254 (Turkish)'],
    ['windows-1255', 'Windows-1255 (Hebrew)'],
    ['windows-1256', 'Windows-1256 (Arabic)'],
    ['windows-1257', 'Windows-1257 (Baltic)'],
    ['windows-1258', 'Windows-1258 (Vietnamese)'],
    ['windows-874', 'Windows-874 (Thai)'],
    ['iso-8859-2', 'ISO-8859-2 (Central European)'],
    ['iso-8859-3', 'ISO-8859-3 (South European)'],
    ['iso-8859-4', 'ISO-8859-4 (North European)'],
    ['iso-8859-5', 'ISO-8859-5 (Cyrillic)'],
    ['iso-8859-6', 'ISO-8859-6 (Arabic)'],
    ['iso-8859-7', 'ISO-8859-7 (Greek)'],
    ['iso-8859-8', 'ISO-8859-8 (Hebrew)'],
    ['iso-8859-10', 'ISO-8859-10 (Nordic)'],
    ['iso-8859-13', 'ISO-8859-13 (Baltic)'],
    ['iso-8859-14', 'ISO-8859-14 (Celtic)'],
    ['iso-8859-15', 'ISO-8859-15 (Western, with €)'],
    ['koi8-r', 'KOI8-R (Russian)'],
    ['koi8-u', 'KOI8-U (Ukrainian)'],
    ['ibm866', 'DOS 866 (Cyrillic)'],
    ['macintosh', 'Mac Roman'],
  ].map(([label, name]) => Object.freeze({ label, name })),
);

/** The list of every encoding picker, in order: {encoding, bom, name}. */
export const encodingTable = Object.freeze(
  [
    { encoding: 'utf-8', bom: false, name: 'UTF-8' },
    { encoding: 'utf-8-bom', bom: true, name: 'UTF-8 BOM' },
    { encoding: 'utf-16le', bom: true, name: 'UTF-16 LE' },
    { encoding: 'utf-16be', bom: true, name: 'UTF-16 BE' },
    { encoding: 'latin1', bom: false, name: 'Windows-1252 (ANSI, Western)' },
    ...codePageTable.map((r) => ({ encoding: `cp:${r.label}`, bom: false, name: r.name })),
  ].map((r) => Object.freeze(r)),
);

/** Index of the first `encodingTable` row with that encoding, or -1. */
export function encodingTableIndex(encoding) {
  return encodingTable.findIndex((r) => r.encoding === encoding);
}

/** The line ends. */
export const EOL_LF = '\n';
export const EOL_CRLF = '\r\n';
export const EOL_CR = '\r';

// Strings are built in blocks of this many characters: the platform's limit
// on the arguments of one String.fromCharCode call.
const BLOCK = 16384;
// Detection looks at most at this many leading bytes for zero bytes and the UTF-16 sniff.
const SNIFF_BYTES = 8192;

const LITTLE_ENDIAN_HOST = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const lenientUtf8 = new TextDecoder('utf-8', { ignoreBOM: true });
const utf8Encoder = new TextEncoder();
// UTF-16 in the host's byte order, for turning code-unit arrays into strings
// in one native call; the mark is kept as text.
const nativeUtf16 = new TextDecoder(LITTLE_ENDIAN_HOST ? 'utf-16le' : 'utf-16be', { ignoreBOM: true });
// Code units converted per native call.
const CHUNK = 1 << 20;

function hasLoneSurrogate(u16) {
  const n = u16.length;
  for (let i = 0; i < n; i++) {
    const c = u16[i];
    if (c < 0xd800 || c > 0xdfff) continue;
    if (c <= 0xdbff && i + 1 < n) {
      const d = u16[i + 1];
      if (d >= 0xdc00 && d <= 0xdfff) {
        i++;
        continue;
      }
    }
    return true;
  }
  return false;
}

// A string of exactly these code units. The native decoder would replace an
// unpaired surrogate, so such input is built in blocks with fromCharCode.
function unitsToString(u16, mayHaveSurrogates = true) {
  if (!mayHaveSurrogates || !hasLoneSurrogate(u16)) return nativeUtf16.decode(u16);
  const parts = [];
  for (let off = 0; off < u16.length; off += BLOCK) {
    parts.push(String.fromCharCode.apply(null, u16.subarray(off, Math.min(u16.length, off + BLOCK))));
  }
  return parts.join('');
}

function asBytes(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  if (Array.isArray(input)) return Uint8Array.from(input);
  if (input == null) return new Uint8Array(0);
  throw new TypeError('decodeBytes needs bytes');
}

// ------------------------------------------------------------ code pages

// Canonical label -> Uint16Array(256): the character of each byte (U+FFFD when none).
const decodeTables = new Map();
// Label -> canonical label, or null when no single-byte decoder exists for it.
const canonicalLabels = new Map();

function platformDecoder(label) {
  try {
    return new TextDecoder(label);
  } catch {
    return null;
  }
}

// The canonical label of a single-byte code page, or null.
function canonicalSingleByte(label) {
  if (canonicalLabels.has(label)) return canonicalLabels.get(label);
  let canon = null;
  const key = String(label).trim().toLowerCase();
  if (Object.prototype.hasOwnProperty.call(HIGH_HALF, key)) canon = key;
  else {
    const dec = platformDecoder(key);
    // UTF-8 gives one character per byte for the 256 values too (half of
    // them U+FFFD), but it is no single-byte encoding.
    if (dec && dec.encoding !== 'utf-8') {
      if (Object.prototype.hasOwnProperty.call(HIGH_HALF, dec.encoding)) canon = dec.encoding;
      else {
        const all = new Uint8Array(256);
        for (let i = 0; i < 256; i++) all[i] = i;
        const s = dec.decode(all);
        if (s.length === 256) {
          const t = new Uint16Array(256);
          for (let i = 0; i < 256; i++) t[i] = s.charCodeAt(i);
          decodeTables.set(dec.encoding, t);
          canon = dec.encoding;
        }
      }
    }
  }
  canonicalLabels.set(label, canon);
  return canon;
}

function decodeTable(canon) {
  let t = decodeTables.get(canon);
  if (t) return t;
  const high = HIGH_HALF[canon];
  t = new Uint16Array(256);
  for (let i = 0; i < 128; i++) t[i] = i;
  for (let i = 0; i < 128; i++) t[128 + i] = high.charCodeAt(i);
  decodeTables.set(canon, t);
  return t;
}

/**
 * The character of each of the 256 byte values of a single-byte code page
 * (the WHATWG Encoding Standard's decoder for the label; U+FFFD for an
 * unassigned byte), or null when the label names no single-byte encoding.
 * @param {string} label
 * @returns {string|null}
 */
export function codePageChars(label) {
  const canon = canonicalSingleByte(label);
  return canon ? String.fromCharCode.apply(null, decodeTable(canon)) : null;
}

function decodeSingleByte(bytes, table) {
  const n = bytes.length;
  if (n === 0) return '';
  const buf = new Uint16Array(Math.min(n, CHUNK));
  const parts = [];
  for (let off = 0; off < n; off += CHUNK) {
    const m = Math.min(CHUNK, n - off);
    for (let i = 0; i < m; i++) buf[i] = table[bytes[off + i]];
    // The tables hold no surrogates, so the native decoder gives the units unchanged.
    parts.push(unitsToString(m === buf.length ? buf : buf.subarray(0, m), false));
  }
  return parts.length === 1 ? parts[0] : parts.join('');
}

// Label -> {map, fast}: map (character code -> byte) and fast, an Int16Array
// over all 65,536 code units (-1 for no byte).
const encoders = new Map();

function encoderFor(label) {
  let e = encoders.get(label);
  if (e) return e;
  const canon = canonicalSingleByte(label);
  if (!canon) {
    const dec = platformDecoder(String(label).trim().toLowerCase());
    if (dec) throw new Error(`${label} is not a single-byte encoding`);
    throw new Error(`${label} is not a known encoding`);
  }
  e = encoders.get(canon);
  if (!e) {
    const t = decodeTable(canon);
    const map = new Map();
    const fast = new Int16Array(0x10000).fill(-1);
    for (let b = 0; b < 256; b++) {
      const code = t[b];
      if (code === 0xfffd || map.has(code)) continue; // the lowest byte wins
      map.set(code, b);
      fast[code] = b;
    }
    e = { map, fast };
    encoders.set(canon, e);
  }
  encoders.set(label, e);
  return e;
}

/**
 * The encoder map of a single-byte code page: character code -> byte,
 * cached per label. Fails with "{label} is not a single-byte encoding" for a
 * label whose decoder does not give one character per byte.
 * @param {string} label
 * @returns {Map<number, number>}
 */
export function singleByteEncoder(label) {
  return encoderFor(label).map;
}

function encodeSingleByte(text, fast) {
  const n = text.length;
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    const b = fast[text.charCodeAt(i)];
    out[i] = b < 0 ? 0x3f : b;
  }
  return out;
}

// ---------------------------------------------------------------- UTF-16

function decodeUtf16(bytes, start, little) {
  const n = bytes.length - start;
  const units = n >> 1;
  const parts = [];
  const native = little === LITTLE_ENDIAN_HOST && (bytes.byteOffset + start) % 2 === 0;
  const all = native ? new Uint16Array(bytes.buffer, bytes.byteOffset + start, units) : null;
  const buf = native ? null : new Uint16Array(Math.min(units, CHUNK + 1));
  const hi = little ? 1 : 0;
  const lo = little ? 0 : 1;
  for (let off = 0; off < units;) {
    let m = Math.min(CHUNK, units - off);
    let chunk;
    if (native) {
      // A chunk never ends between the two halves of a pair.
      if (off + m < units && all[off + m - 1] >= 0xd800 && all[off + m - 1] <= 0xdbff) m++;
      chunk = all.subarray(off, off + m);
    } else {
      let p = start + off * 2;
      for (let i = 0; i < m; i++, p += 2) buf[i] = (bytes[p + hi] << 8) | bytes[p + lo];
      if (off + m < units && buf[m - 1] >= 0xd800 && buf[m - 1] <= 0xdbff) {
        buf[m] = (bytes[p + hi] << 8) | bytes[p + lo];
        m++;
      }
      chunk = buf.subarray(0, m);
    }
    parts.push(unitsToString(chunk));
    off += m;
  }
  if (n & 1) parts.push('\uFFFD');
  return parts.length === 1 ? parts[0] : parts.join('');
}

function encodeUtf16(text, little, bom) {
  const n = text.length;
  const k = bom ? 1 : 0;
  const out = new Uint8Array((n + k) * 2);
  if (LITTLE_ENDIAN_HOST) {
    const u16 = new Uint16Array(out.buffer);
    if (little) {
      if (bom) u16[0] = 0xfeff;
      for (let i = 0; i < n; i++) u16[i + k] = text.charCodeAt(i);
    } else {
      if (bom) u16[0] = 0xfffe;
      for (let i = 0; i < n; i++) {
        const c = text.charCodeAt(i);
        u16[i + k] = (c >> 8) | ((c & 0xff) << 8);
      }
    }
  } else {
    const hi = little ? 1 : 0;
    const lo = little ? 0 : 1;
    if (bom) {
      out[hi] = 0xfe;
      out[lo] = 0xff;
    }
    for (let i = 0, p = k * 2; i < n; i++, p += 2) {
      const c = text.charCodeAt(i);
      out[p + hi] = c >> 8;
      out[p + lo] = c & 0xff;
    }
  }
  return out;
}

/**
 * The UTF-16 sniff for input without a byte-order mark: "utf-16le",
 * "utf-16be" or null.
 * @param {Uint8Array} bytes
 */
export function sniffUtf16(bytes) {
  const len = bytes.length;
  if (len < 4 || len & 1) return null;
  const m = Math.min(len, SNIFF_BYTES) & ~1;
  const pairs = m >> 1;
  let zEven = 0;
  let zOdd = 0;
  for (let i = 0; i < m; i += 2) {
    if (bytes[i] === 0) zEven++;
    if (bytes[i + 1] === 0) zOdd++;
  }
  if (zOdd > 0.4 * pairs && zEven < 0.05 * pairs) return 'utf-16le';
  if (zEven > 0.4 * pairs && zOdd < 0.05 * pairs) return 'utf-16be';
  return null;
}

function hasZeroByte(bytes) {
  const m = Math.min(bytes.length, SNIFF_BYTES);
  for (let i = 0; i < m; i++) if (bytes[i] === 0) return true;
  return false;
}

// ------------------------------------------------------------- line ends

/** The line ends by code, as `DecodedText.ends` records them. */
export const EOL_CODES = Object.freeze([EOL_LF, EOL_CRLF, EOL_CR]);

/** The code of a line end in `EOL_CODES` (LF for anything else). */
export function eolCode(eol) {
  return eol === EOL_CRLF ? 1 : eol === EOL_CR ? 2 : 0;
}

/**
 * The line end of every line break of a text before normalisation, in the
 * order `normalizeEol` finds them, or null when all of them are alike.
 * @param {string} text
 * @param {{pairs: number, lf: number, cr: number}} [counts] its line ends, counted
 * @returns {Uint8Array|null}
 */
export function lineEndsOf(text, counts = eolCounts(text)) {
  const kinds = (counts.lf > 0) + (counts.pairs > 0) + (counts.cr > 0);
  if (kinds < 2) return null;
  const n = text.length;
  const ends = new Uint8Array(counts.lf + counts.pairs + counts.cr);
  for (let i = 0, k = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c === 13) {
      if (i + 1 < n && text.charCodeAt(i + 1) === 10) {
        ends[k++] = 1;
        i++;
      } else ends[k++] = 2;
    } else if (c === 10) ends[k++] = 0;
  }
  return ends;
}

/**
 * The text with its LF turned into the recorded line ends: break i takes
 * `ends[i]`, breaks past the record take `eol`.
 * @param {string} text
 * @param {Uint8Array} ends
 * @param {string} eol
 */
export function applyLineEnds(text, ends, eol) {
  const lines = text.split('\n');
  const out = new Array(lines.length * 2 - 1);
  for (let i = 0; i < lines.length; i++) {
    out[2 * i] = lines[i];
    if (i + 1 < lines.length) out[2 * i + 1] = i < ends.length ? EOL_CODES[ends[i]] : eol;
  }
  return out.join('');
}

/**
 * The line end of a text before normalisation: CR LF when the CR LF pairs
 * outnumber both lone LF and lone CR; otherwise CR when lone CR outnumber
 * lone LF; otherwise LF.
 * @param {string} text
 */
export function detectEol(text, counts = eolCounts(text)) {
  const { pairs, lf, cr } = counts;
  if (pairs > lf && pairs > cr) return EOL_CRLF;
  if (cr > lf) return EOL_CR;
  return EOL_LF;
}

// The CR LF pairs, lone LF and lone CR of a text. A text without CR has
// one kind of line end, LF, and is not walked: its counts stay 0.
function eolCounts(text) {
  const n = text.length;
  let pairs = 0;
  let lf = 0;
  let cr = 0;
  if (text.indexOf('\r') < 0) return { pairs, lf, cr };
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c === 13) {
      if (i + 1 < n && text.charCodeAt(i + 1) === 10) {
        pairs++;
        i++;
      } else cr++;
    } else if (c === 10) lf++;
  }
  return { pairs, lf, cr };
}

/** The text with CR LF and lone CR turned into LF. */
export function normalizeEol(text) {
  return text.indexOf('\r') < 0 ? text : text.replace(/\r\n?/g, '\n');
}

/** The text with every LF turned into the line end (a CR already present stays). */
export function applyEol(text, eol) {
  if (eol === EOL_CRLF) return text.indexOf('\n') < 0 ? text : text.replaceAll('\n', EOL_CRLF);
  if (eol === EOL_CR) return text.indexOf('\n') < 0 ? text : text.replaceAll('\n', EOL_CR);
  return text;
}

/** The status-bar label of a line end. */
export function EolLabel(eol) {
  if (eol === EOL_CRLF) return 'CRLF';
  if (eol === EOL_CR) return 'CR';
  return 'LF';
}
export const eolLabel = EolLabel;

// -------------------------------------------------------------- decoding

function startsWith(bytes, a, b, c) {
  if (c === undefined) return bytes.length >= 2 && bytes[0] === a && bytes[1] === b;
  return bytes.length >= 3 && bytes[0] === a && bytes[1] === b && bytes[2] === c;
}

// A UTF-32 byte-order mark (FF FE 00 00 or 00 00 FE FF): no encoding here
// reads such a file, and its first two bytes are not a UTF-16 mark.
function utf32Mark(bytes) {
  if (bytes.length < 4) return false;
  return (
    (bytes[0] === 0xff && bytes[1] === 0xfe && bytes[2] === 0 && bytes[3] === 0) || (bytes[0] === 0 && bytes[1] === 0 && bytes[2] === 0xfe && bytes[3] === 0xff)
  );
}

// A UTF-16 byte-order mark that is not the start of a UTF-32 one.
function utf16Mark(bytes) {
  return !utf32Mark(bytes) && (startsWith(bytes, 0xff, 0xfe) || startsWith(bytes, 0xfe, 0xff));
}

function decodeLatin1(bytes) {
  return decodeSingleByte(bytes, decodeTable('windows-1252'));
}

// True when some byte of the input would not come back from the code page's
// encoder: an unassigned byte (U+FFFD) or a second byte of the same character.
function losesBytes(bytes, canon) {
  const table = decodeTable(canon);
  const fast = encoderFor(canon).fast;
  const lost = new Uint8Array(256);
  let any = false;
  for (let b = 0; b < 256; b++) {
    if (fast[table[b]] !== b) {
      lost[b] = 1;
      any = true;
    }
  }
  if (!any) return false;
  for (let i = 0; i < bytes.length; i++) if (lost[bytes[i]]) return true;
  return false;
}

// The decoded string before line-end normalisation, with `exact` telling
// whether encoding it again in the same way gives the same bytes.
function decodeRaw(bytes, forced) {
  switch (forced) {
    case 'latin1':
      return { text: decodeLatin1(bytes), encoding: 'latin1', bom: false, exact: true };
    case 'utf-16le':
    case 'utf-16be': {
      const little = forced === 'utf-16le';
      const mark = little ? startsWith(bytes, 0xff, 0xfe) : startsWith(bytes, 0xfe, 0xff);
      return { text: decodeUtf16(bytes, mark ? 2 : 0, little), encoding: forced, bom: mark, exact: bytes.length % 2 === 0 };
    }
    case 'utf-8':
    case 'utf-8-bom': {
      const mark = startsWith(bytes, 0xef, 0xbb, 0xbf);
      const body = mark ? bytes.subarray(3) : bytes;
      const encoding = mark ? 'utf-8-bom' : 'utf-8';
      try {
        return { text: strictUtf8.decode(body), encoding, bom: mark, exact: true };
      } catch {
        return { text: lenientUtf8.decode(body), encoding, bom: mark, exact: false };
      }
    }
    default:
      break;
  }
  if (typeof forced === 'string' && forced.startsWith('cp:')) {
    const label = forced.slice(3);
    const canon = canonicalSingleByte(label);
    if (canon) {
      return { text: decodeSingleByte(bytes, decodeTable(canon)), encoding: forced, bom: false, exact: !losesBytes(bytes, canon) };
    }
    const dec = platformDecoder(label.trim().toLowerCase());
    if (dec) return { text: dec.decode(bytes), encoding: forced, bom: false, exact: false };
    // A label that no decoder knows: detection.
  }
  // Detection.
  if (startsWith(bytes, 0xef, 0xbb, 0xbf)) {
    try {
      return { text: strictUtf8.decode(bytes.subarray(3)), encoding: 'utf-8-bom', bom: true, exact: true };
    } catch {
      return { text: decodeLatin1(bytes), encoding: 'latin1', bom: false, exact: true };
    }
  }
  const even = bytes.length % 2 === 0;
  if (utf16Mark(bytes) && startsWith(bytes, 0xff, 0xfe)) return { text: decodeUtf16(bytes, 2, true), encoding: 'utf-16le', bom: true, exact: even };
  if (utf16Mark(bytes) && startsWith(bytes, 0xfe, 0xff)) return { text: decodeUtf16(bytes, 2, false), encoding: 'utf-16be', bom: true, exact: even };
  if (hasZeroByte(bytes)) {
    const order = sniffUtf16(bytes);
    if (order) return { text: decodeUtf16(bytes, 0, order === 'utf-16le'), encoding: order, bom: false, exact: true };
  }
  try {
    return { text: strictUtf8.decode(bytes), encoding: 'utf-8', bom: false, exact: true };
  } catch {
    return { text: decodeLatin1(bytes), encoding: 'latin1', bom: false, exact: true };
  }
}

/**
 * The binary test: a zero byte among the first 8,192 bytes of a file that
 * does not start with a UTF-16 byte-order mark (a UTF-32 mark is not one:
 * such a file is not text this program can read).
 * @param {Uint8Array|ArrayBuffer|ArrayBufferView} input
 */
export function looksBinary(input) {
  const bytes = asBytes(input);
  return !utf16Mark(bytes) && hasZeroByte(bytes);
}

/**
 * File bytes to text (LF line ends), encoding, byte-order mark and line end.
 * Never fails. With a forced encoding the bytes are decoded in it; otherwise
 * the encoding is detected (mark, UTF-16 sniff, strict UTF-8, Windows-1252).
 * @param {Uint8Array|ArrayBuffer|ArrayBufferView} input
 * @param {EncodingId} [forced]
 * @returns {DecodedText}
 */
export function decodeBytes(input, forced) {
  const { text, encoding, bom, eol } = decodeFile(input, forced);
  return { text, encoding, bom, eol };
}

/**
 * `decodeBytes` for a file that may be saved again, with what the text does
 * not tell: the line end of each line when the file mixes them (`ends`), the
 * bytes themselves when the text cannot give them back (`raw`), and the
 * binary test (`binary`).
 * @param {Uint8Array|ArrayBuffer|ArrayBufferView} input
 * @param {EncodingId} [forced]
 * @returns {DecodedFile}
 */
export function decodeFile(input, forced) {
  const bytes = asBytes(input);
  const r = decodeRaw(bytes, forced);
  const counts = eolCounts(r.text);
  const out = {
    text: normalizeEol(r.text),
    encoding: r.encoding,
    bom: r.bom,
    eol: detectEol(r.text, counts),
    ends: lineEndsOf(r.text, counts),
    // Text that decodes as UTF-16 (a mark, the sniff or a forced byte order) is text.
    binary: (!r.encoding.startsWith('utf-16') || utf32Mark(bytes)) && looksBinary(bytes),
  };
  if (!r.exact) out.raw = bytes;
  return out;
}

// -------------------------------------------------------------- encoding

function labelOf(encoding) {
  return encoding.startsWith('cp:') ? encoding.slice(3) : encoding;
}

/**
 * Text to file bytes: the line end applied, then the encoding, with the
 * byte-order mark where the encoding has one and `bom` (or "utf-8-bom") asks
 * for it. A character that a single-byte encoding cannot store is written as
 * "?" (0x3F), one per UTF-16 code unit.
 * @param {string} text
 * @param {EncodingId} encoding
 * @param {boolean} [bom]
 * @param {string} [eol] "\n", "\r\n" or "\r"
 * @param {Uint8Array|null} [ends] the line end of each break (`lineEndsOf`); `eol` past them
 * @returns {Uint8Array}
 */
export function encodeText(text, encoding, bom = false, eol = EOL_LF, ends = null) {
  let s = String(text ?? '');
  if (ends) {
    s = applyLineEnds(s, ends, eol);
    eol = EOL_LF;
  }
  const enc = encoding || 'utf-8';
  switch (enc) {
    case 'utf-8':
    case 'utf-8-bom':
      return withByteEol(encodeUtf8(s, enc === 'utf-8-bom' || bom ? UTF8_MARK : null), eol, null);
    case 'utf-16le':
      return encodeUtf16(applyEol(s, eol), true, !!bom);
    case 'utf-16be':
      return encodeUtf16(applyEol(s, eol), false, !!bom);
    case 'latin1':
      return withByteEol(encodeSingleByte(s, encoderFor('windows-1252').fast), eol, null);
    default:
      return withByteEol(encodeSingleByte(s, encoderFor(labelOf(enc)).fast), eol, null);
  }
}

const UTF8_MARK = Uint8Array.of(0xef, 0xbb, 0xbf);

/**
 * A text to be written as UTF-8, not encoded yet: a file layer that can
 * have its UTF-8 bytes made where they travel takes it as it is, any other
 * calls `bytes()`. The bytes are the same either way: the byte-order mark
 * when `bom`, every "\n" as `eol`, a lone surrogate as U+FFFD.
 */
export class Utf8Text {
  /**
   * @param {string|string[]} pieces the text, or its pieces in order
   * @param {boolean} bom
   * @param {string} eol "\n", "\r\n" or "\r"
   */
  constructor(pieces, bom = false, eol = EOL_LF) {
    this.pieces = pieces;
    /** The text's lines when it is given as lines (`ofLines`), else null. */
    this.lines = null;
    this.bom = !!bom;
    this.eol = eol === EOL_CRLF || eol === EOL_CR ? eol : EOL_LF;
  }

  /**
   * A text given as its lines, each parted from the next by a line break,
   * so that it need not be joined into one string where the bytes are made:
   * an array of lines, or a text that cuts itself at line ends (an editor's
   * snapshot with `lineAt` and `slice`, whose string is its lines parted
   * by "\n").
   * @param {string[]|{length: number, lineAt: Function, slice: Function}} lines
   */
  static ofLines(lines, bom = false, eol = EOL_LF) {
    const out = new Utf8Text('', bom, eol);
    out.lines = lines;
    return out;
  }

  /** Its bytes, encoded in the page. */
  bytes() {
    let text = this.lines ? (Array.isArray(this.lines) ? this.lines.join('\n') : this.lines.toString()) : this.pieces;
    if (typeof text !== 'string') text = text.join('');
    return withByteEol(encodeUtf8(text, this.bom ? UTF8_MARK : null), this.eol, null);
  }
}

/**
 * `encodeText` left undone for the UTF-8 encodings: the Utf8Text of the
 * same bytes, or null for any other encoding.
 * @returns {Utf8Text|null}
 */
export function utf8TextOf(text, encoding, bom = false, eol = EOL_LF, ends = null) {
  const enc = encoding || 'utf-8';
  if (enc !== 'utf-8' && enc !== 'utf-8-bom') return null;
  let s = String(text ?? '');
  if (ends) {
    s = applyLineEnds(s, ends, eol);
    eol = EOL_LF;
  }
  return new Utf8Text(s, enc === 'utf-8-bom' || !!bom, eol);
}

/**
 * `utf8TextOf` for a text given as its lines (no line breaks in them), or
 * null for any other encoding.
 * @param {string[]} lines
 * @returns {Utf8Text|null}
 */
export function utf8LinesOf(lines, encoding, bom = false, eol = EOL_LF) {
  const enc = encoding || 'utf-8';
  if (enc !== 'utf-8' && enc !== 'utf-8-bom') return null;
  return Utf8Text.ofLines(lines, enc === 'utf-8-bom' || !!bom, eol);
}

/**
 * UTF-8 bytes of a text after an optional prefix, encoded in place: one
 * pass into an array the text's length, which holds most text whole (about
 * twice as fast as `encode`, and no copy for the prefix). What does not fit
 * goes on into a larger array sized for the rest.
 * @param {string} s
 * @param {Uint8Array|null} prefix
 */
export function encodeUtf8(s, prefix = null) {
  const pre = prefix ? prefix.length : 0;
  let out = new Uint8Array(pre + s.length);
  if (pre) out.set(prefix, 0);
  let { read, written } = utf8Encoder.encodeInto(s, out.subarray(pre));
  let at = pre + written;
  if (read === s.length) return at === out.length ? out : out.subarray(0, at);
  // At most three bytes for each code unit left (a pair of surrogates takes four for two).
  const rest = s.length - read;
  const more = new Uint8Array(at + rest * 3);
  more.set(out.subarray(0, at), 0);
  out = more;
  ({ read, written } = utf8Encoder.encodeInto(read ? s.slice(read) : s, out.subarray(at)));
  at += written;
  return out.subarray(0, at);
}

// The line end applied to encoded bytes in which byte 0x0A stands only for
// LF (UTF-8 and every single-byte code page here), with an optional prefix.
// `body` is a fresh array that may be changed in place.
function withByteEol(body, eol, prefix) {
  const pre = prefix ? prefix.length : 0;
  if (eol === EOL_CR) {
    for (let i = 0; i < body.length; i++) if (body[i] === 10) body[i] = 13;
  }
  if (eol !== EOL_CRLF) {
    if (!pre) return body;
    const out = new Uint8Array(body.length + pre);
    out.set(prefix, 0);
    out.set(body, pre);
    return out;
  }
  const n = body.length;
  let count = 0;
  for (let i = 0; i < n; i++) if (body[i] === 10) count++;
  if (!count && !pre) return body;
  const out = new Uint8Array(n + count + pre);
  if (pre) out.set(prefix, 0);
  let to = pre;
  for (let i = 0; i < n; i++) {
    const b = body[i];
    if (b === 10) out[to++] = 13;
    out[to++] = b;
  }
  return out;
}

/** The single-byte encodings, the only ones that lack characters. */
export function isSingleByte(encoding) {
  return encoding === 'latin1' || (typeof encoding === 'string' && encoding.startsWith('cp:'));
}

/**
 * The characters of a text that a single-byte encoding cannot store: every
 * occurrence counted, up to `max` distinct characters listed in order of
 * first occurrence. The Unicode encodings store everything.
 * @param {string} text
 * @param {EncodingId} encoding
 * @param {number} [max]
 * @returns {UnencodableReport}
 */
export function unencodableChars(text, encoding, max = 8) {
  const chars = [];
  if (!isSingleByte(encoding)) return { count: 0, chars };
  const fast = encoderFor(encoding === 'latin1' ? 'windows-1252' : labelOf(encoding)).fast;
  const s = String(text ?? '');
  const n = s.length;
  const seen = new Set();
  let count = 0;
  for (let i = 0; i < n; i++) {
    const c = s.charCodeAt(i);
    let ch = null;
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < n) {
      const d = s.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        // A pair: no single-byte encoding stores either half.
        ch = s.slice(i, i + 2);
        i++;
      }
    }
    if (ch === null) {
      if (fast[c] >= 0) continue;
      ch = s[i];
    }
    count++;
    if (chars.length < max && !seen.has(ch)) {
      seen.add(ch);
      chars.push(ch);
    }
  }
  return { count, chars };
}

/**
 * The label of an encoding for the status bar and messages.
 * @param {EncodingId} encoding
 * @param {boolean} [bom]
 */
export function encodingDisplayName(encoding, bom = false) {
  switch (encoding) {
    case 'utf-8-bom':
      return 'UTF-8 BOM';
    case 'utf-16le':
      return 'UTF-16 LE';
    case 'utf-16be':
      return 'UTF-16 BE';
    case 'latin1':
      return 'Windows-1252';
    case 'utf-8':
      return bom ? 'UTF-8 BOM' : 'UTF-8';
    default:
      break;
  }
  if (typeof encoding === 'string' && encoding.startsWith('cp:')) {
    const label = encoding.slice(3);
    const row = codePageTable.find((r) => r.label === label);
    return row ? row.name.replace(/\s*\([^()]*\)\s*$/, '') : label;
  }
  return String(encoding ?? '');
}

/** True for an id that `encodeText` can write. */
export function isKnownEncoding(encoding) {
  if (['utf-8', 'utf-8-bom', 'utf-16le', 'utf-16be', 'latin1'].includes(encoding)) return true;
  return typeof encoding === 'string' && encoding.startsWith('cp:') && canonicalSingleByte(encoding.slice(3)) !== null;
}
