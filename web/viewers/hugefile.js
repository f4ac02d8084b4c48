// Byte-level helpers of the huge-file viewer: encoding sniff, pages cut at
// line ends, line starts and the background line index; the whole-file
// search (hugesearch.js) builds on them. Everything reads through a byte
// source
//   { size, read(offset, length) -> Promise<Uint8Array> }
// so only ranges of the file are ever in memory. Every offset here is a byte
// offset into the file.

import { CancelError } from '../shell/errors.js';

const KIB = 1024;
const MIB = 1024 * KIB;

/** Bytes per page shown at a time. */
export const PAGE_BYTES = 2 * MIB;
/** Bytes per step of the line scan and of a search. */
export const SCAN_CHUNK = 8 * MIB;
/** Bytes per read while counting lines from a mark. */
export const LINE_READ = 256 * KIB;
/** Bytes per read while looking for a line boundary, and how far to look. */
export const BOUNDARY_WINDOW = 64 * KIB;
export const BOUNDARY_LIMIT = MIB;
/** Bytes read at opening (encoding, signature). */
export const HEAD_BYTES = 64 * KIB;
/** Bytes the encoding sniff looks at. */
export const SNIFF_BYTES = 4096;
/** A line mark every this many lines. */
export const MARK_EVERY = 1000;

const LF = 0x0a;
const CR = 0x0d;

/** 2 for UTF-16, else 1. */
export function unitSize(encoding) {
  return encoding === 'utf-16le' || encoding === 'utf-16be' ? 2 : 1;
}

/** "UTF-8", "UTF-16 LE" ... followed by " BOM" when the file has a mark. */
export function encodingLabel(encoding, bom = 0) {
  const name = { 'utf-8': 'UTF-8', 'utf-16le': 'UTF-16 LE', 'utf-16be': 'UTF-16 BE', 'windows-1252': 'Windows-1252' }[encoding] || encoding;
  return bom > 0 ? `${name} BOM` : name;
}

// ------------------------------------------------------------- encodings

const MARKS = {
  'utf-8': [0xef, 0xbb, 0xbf],
  'utf-16le': [0xff, 0xfe],
  'utf-16be': [0xfe, 0xff],
};

/** Length of the byte-order mark of the encoding at the start of the bytes, or 0. */
export function markLength(bytes, encoding) {
  const mark = MARKS[encoding];
  if (!mark || bytes.length < mark.length) return 0;
  for (let i = 0; i < mark.length; i++) if (bytes[i] !== mark[i]) return 0;
  return mark.length;
}

// Strict UTF-8 check; a sequence cut off by the end of the bytes passes.
function isUtf8(bytes, n) {
  let i = 0;
  while (i < n) {
    const b = bytes[i];
    if (b < 0x80) {
      i++;
      continue;
    }
    let need;
    let lo = 0x80;
    let hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) need = 1;
    else if (b >= 0xe0 && b <= 0xef) {
      need = 2;
      if (b === 0xe0) lo = 0xa0;
      if (b === 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
      need = 3;
      if (b === 0xf0) lo = 0x90;
      if (b === 0xf4) hi = 0x8f;
    } else return false;
    for (let k = 1; k <= need; k++) {
      if (i + k >= n) return true;
      const c = bytes[i + k];
      if (c < lo || c > hi) return false;
      lo = 0x80;
      hi = 0xbf;
    }
    i += need + 1;
  }
  return true;
}

/**
 * The viewer encoding of a file from its first bytes.
 * @param {Uint8Array} head
 * @returns {{encoding: string, bom: number}}
 */
export function detectFileEncoding(head) {
  if (markLength(head, 'utf-8')) return { encoding: 'utf-8', bom: 3 };
  if (markLength(head, 'utf-16le')) return { encoding: 'utf-16le', bom: 2 };
  if (markLength(head, 'utf-16be')) return { encoding: 'utf-16be', bom: 2 };
  const m = Math.min(head.length, SNIFF_BYTES) & ~1;
  if (m >= 16) {
    const pairs = m >> 1;
    let even = 0;
    let odd = 0;
    for (let i = 0; i < m; i += 2) {
      if (head[i] === 0) even++;
      if (head[i + 1] === 0) odd++;
    }
    if (odd > 0.4 * pairs && even < 0.05 * pairs) return { encoding: 'utf-16le', bom: 0 };
    if (even > 0.4 * pairs && odd < 0.05 * pairs) return { encoding: 'utf-16be', bom: 0 };
  }
  if (isUtf8(head, Math.min(head.length, SNIFF_BYTES))) return { encoding: 'utf-8', bom: 0 };
  return { encoding: 'windows-1252', bom: 0 };
}

const decoders = new Map();

function decoderFor(encoding) {
  if (decoders.has(encoding)) return decoders.get(encoding);
  let d = null;
  try {
    // The caller strips a mark at the file's start itself; a U+FEFF in the
    // middle of the file stays a character, so offsets never shift.
    if (typeof TextDecoder === 'function') d = new TextDecoder(encoding, { ignoreBOM: true });
  } catch {
    d = null;
  }
  decoders.set(encoding, d);
  return d;
}

/**
 * The text of bytes in the encoding. At the file's start (the default) a
 * leading byte-order mark is dropped; elsewhere every byte counts.
 * @param {Uint8Array} bytes
 * @param {string} encoding
 * @param {{fileStart?: boolean}} [opts]
 */
export function decodeChunk(bytes, encoding, { fileStart = true } = {}) {
  const skip = fileStart ? markLength(bytes, encoding) : 0;
  const body = skip ? bytes.subarray(skip) : bytes;
  const d = decoderFor(encoding);
  if (d) return d.decode(body);
  let out = '';
  for (let i = 0; i < body.length; i += 8192) out += String.fromCharCode(...body.subarray(i, i + 8192));
  return out;
}

/**
 * Bytes a text takes in the encoding: one per character in Windows-1252,
 * two per code unit in UTF-16, 1 to 4 in UTF-8.
 */
export function byteLength(text, encoding) {
  const s = String(text);
  if (encoding === 'windows-1252') return s.length;
  if (unitSize(encoding) === 2) return s.length * 2;
  let n = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) {
      const d = s.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        n += 4;
        i++;
      } else n += 3;
    } else n += 3;
  }
  return n;
}

// ------------------------------------------------------ bytes <-> text

// Walks bytes exactly as the platform's decoder does (each maximal invalid
// subpart of UTF-8 is one U+FFFD), so a text position maps to the byte it
// came from even when the file holds invalid bytes. Stops at the first
// character start where the code units reach `maxUnits` or the editor
// positions (CR LF counted once) reach `maxPos`, never between the CR and
// the LF of one break.
function walkUtf8(bytes, from, to, maxUnits = Infinity, maxPos = Infinity) {
  let units = 0;
  let pos = 0;
  let prevCr = false;
  let i = from;
  while (i < to) {
    const b = bytes[i];
    if (b < 0x80) {
      const pair = b === LF && prevCr;
      if (!pair && (units >= maxUnits || pos >= maxPos)) break;
      units++;
      if (!pair) pos++;
      prevCr = b === CR;
      i++;
      continue;
    }
    if (units >= maxUnits || pos >= maxPos) break;
    prevCr = false;
    let need = 0;
    let lo = 0x80;
    let hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) need = 1;
    else if (b >= 0xe0 && b <= 0xef) {
      need = 2;
      if (b === 0xe0) lo = 0xa0;
      if (b === 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
      need = 3;
      if (b === 0xf0) lo = 0x90;
      if (b === 0xf4) hi = 0x8f;
    }
    if (need === 0) {
      units++;
      pos++;
      i++;
      continue;
    }
    let k = 1;
    while (k <= need && i + k < to) {
      const c = bytes[i + k];
      if (c < lo || c > hi) break;
      lo = 0x80;
      hi = 0xbf;
      k++;
    }
    const n = k > need && need === 3 ? 2 : 1;
    units += n;
    pos += n;
    i += k;
  }
  return { i, units, pos };
}

function hasDecoder(encoding) {
  return decoderFor(encoding) !== null;
}

/**
 * Code units of the text decoded from bytes[from, at) and its editor
 * position (CR LF counted once). `at` should be a character start.
 */
export function textOffsetOfByte(bytes, encoding, from, at) {
  const end = Math.max(from, Math.min(at, bytes.length));
  if (encoding === 'utf-8' && hasDecoder(encoding)) {
    const r = walkUtf8(bytes, from, end);
    return { units: r.units, pos: r.pos };
  }
  const unit = hasDecoder(encoding) ? unitSize(encoding) : 1;
  const units = Math.ceil((end - from) / unit);
  let crlf = 0;
  if (unit === 1) {
    for (let i = from + 1; i < end; i++) if (bytes[i] === LF && bytes[i - 1] === CR) crlf++;
  } else {
    const little = encoding === 'utf-16le';
    for (let i = from + 2; i + 1 < end; i += 2) {
      const a = little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1];
      if (a !== LF) continue;
      const b = little ? bytes[i - 2] | (bytes[i - 1] << 8) : (bytes[i - 2] << 8) | bytes[i - 1];
      if (b === CR) crlf++;
    }
  }
  return { units, pos: units - crlf };
}

/**
 * The byte index in bytes (from `from`) where the decoded text reaches the
 * given count of code units (`by` "units") or editor positions (`by` "pos").
 */
export function byteOfTextOffset(bytes, encoding, from, count, by = 'units') {
  if (count <= 0) return from;
  if (encoding === 'utf-8' && hasDecoder(encoding)) {
    const r = by === 'pos' ? walkUtf8(bytes, from, bytes.length, Infinity, count) : walkUtf8(bytes, from, bytes.length, count);
    return r.i;
  }
  const unit = hasDecoder(encoding) ? unitSize(encoding) : 1;
  if (by !== 'pos') return Math.min(bytes.length, from + count * unit);
  const little = encoding === 'utf-16le';
  const at = (i) => (unit === 1 ? bytes[i] : little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
  let pos = 0;
  let i = from;
  let prevCr = false;
  while (i + unit <= bytes.length) {
    const c = at(i);
    const counts = !(c === LF && prevCr);
    if (counts && pos >= count) return i;
    if (counts) pos++;
    prevCr = c === CR;
    i += unit;
  }
  return bytes.length;
}

/**
 * Editor position in a page of a byte offset of the file, and the byte
 * offset of an editor position: both walk the page's own bytes, so a page
 * holding invalid bytes or CR LF line ends still maps exactly.
 * @param {{start: number, bytes: Uint8Array, skip?: number}} page
 */
export function pagePosOfByte(page, encoding, offset) {
  const from = page.skip || 0;
  return textOffsetOfByte(page.bytes, encoding, from, Math.max(from, offset - page.start)).pos;
}

export function pageByteOfPos(page, encoding, pos) {
  const from = page.skip || 0;
  return page.start + byteOfTextOffset(page.bytes, encoding, from, pos, 'pos');
}

// ------------------------------------------------------------ line ends

function clampSize(src, n) {
  return Math.max(0, Math.min(n, src.size));
}

// Index just past the first line break in bytes[from, to) (bytes[0] is at
// an even file offset for UTF-16), or -1.
function firstBreakEnd(bytes, encoding, from, to) {
  if (unitSize(encoding) === 1) {
    const i = bytes.indexOf(LF, from);
    return i >= 0 && i < to ? i + 1 : -1;
  }
  const little = encoding === 'utf-16le';
  let i = from + (from & 1);
  for (;;) {
    const j = bytes.indexOf(LF, little ? i : i + 1);
    if (j < 0 || j >= to) return -1;
    const at = little ? j : j - 1;
    if ((at & 1) === 0 && at + 1 < to && bytes[little ? at + 1 : at] === 0) return at + 2;
    i = (at & 1) === 0 ? at + 2 : at + 1;
    if (i >= to) return -1;
  }
}

// Index just past the last line break inside bytes[0, to), or -1.
function lastBreakEnd(bytes, encoding, to) {
  if (unitSize(encoding) === 1) {
    const i = bytes.lastIndexOf(LF, to - 1);
    return i >= 0 ? i + 1 : -1;
  }
  const little = encoding === 'utf-16le';
  let limit = to - 1;
  while (limit >= 0) {
    const j = bytes.lastIndexOf(LF, limit);
    if (j < 0) return -1;
    const at = little ? j : j - 1;
    if (at >= 0 && (at & 1) === 0 && at + 2 <= to && bytes[little ? at + 1 : at] === 0) return at + 2;
    limit = j - 1;
  }
  return -1;
}

// LF bytes in bytes[0, to), four at a time: a word without a zero byte
// after XOR with 0x0a0a0a0a holds no LF. Pushes a mark (file offset `base`
// plus the index after the break) at every `every`-th break counted from
// `breaks`; gives the new count.
function countLf(bytes, to, breaks, every, base, marks) {
  let n = breaks;
  let i = 0;
  const one = (at) => {
    n++;
    if (marks && n % every === 0) marks.push(base + at + 1);
  };
  while (i < to && ((bytes.byteOffset + i) & 3) !== 0) {
    if (bytes[i] === LF) one(i);
    i++;
  }
  const words = (to - i) >> 2;
  if (words > 0) {
    const w = new Uint32Array(bytes.buffer, bytes.byteOffset + i, words);
    for (let k = 0; k < words; k++) {
      const x = w[k] ^ 0x0a0a0a0a;
      if (((x - 0x01010101) & ~x & 0x80808080) === 0) continue;
      const p = i + (k << 2);
      if (bytes[p] === LF) one(p);
      if (bytes[p + 1] === LF) one(p + 1);
      if (bytes[p + 2] === LF) one(p + 2);
      if (bytes[p + 3] === LF) one(p + 3);
    }
    i += words << 2;
  }
  for (; i < to; i++) if (bytes[i] === LF) one(i);
  return n;
}

/** Line breaks in bytes[0, to) (bytes[0] at an even file offset for UTF-16). */
function countBreaks(bytes, encoding, to, onBreak) {
  let n = 0;
  if (unitSize(encoding) === 1 && !onBreak) return countLf(bytes, to, 0, 1, 0, null);
  let from = 0;
  for (;;) {
    const end = firstBreakEnd(bytes, encoding, from, to);
    if (end < 0) return n;
    n++;
    if (onBreak) onBreak(end, n);
    from = end;
  }
}

/**
 * The offset moved forward to the start of a character.
 */
export async function alignToChar(src, encoding, offset) {
  if (offset <= 0) return 0;
  if (offset >= src.size) return src.size;
  if (unitSize(encoding) === 2) {
    // An even offset, and never between the two halves of a surrogate pair.
    const even = offset + (offset & 1);
    if (even + 2 > src.size) return Math.min(src.size, even);
    const u = await src.read(even, 2);
    const unit = encoding === 'utf-16le' ? u[0] | (u[1] << 8) : (u[0] << 8) | u[1];
    return unit >= 0xdc00 && unit <= 0xdfff ? Math.min(src.size, even + 2) : even;
  }
  if (encoding !== 'utf-8') return offset;
  const bytes = await src.read(offset, Math.min(4, src.size - offset));
  let k = 0;
  while (k < bytes.length && (bytes[k] & 0xc0) === 0x80) k++;
  return Math.min(src.size, offset + k);
}

/** The first line start at or after the offset (the size at the end). */
export async function nextLineStart(src, encoding, offset) {
  if (offset <= 0) return 0;
  const unit = unitSize(encoding);
  const target = unit === 2 ? offset + (offset & 1) : offset;
  let pos = Math.max(0, target - unit);
  const limit = pos + BOUNDARY_LIMIT;
  while (pos < src.size && pos < limit) {
    const len = Math.min(BOUNDARY_WINDOW, src.size - pos);
    const bytes = await src.read(pos, len);
    if (!bytes.length) break;
    let from = 0;
    for (;;) {
      const end = firstBreakEnd(bytes, encoding, from, bytes.length);
      if (end < 0) break;
      if (pos + end >= target) return pos + end;
      from = end;
    }
    // Windows start at even offsets in UTF-16, so no break straddles two.
    pos += bytes.length;
    if (bytes.length < len) break;
  }
  if (pos >= src.size) return src.size;
  if (offset >= src.size) return src.size;
  return alignToChar(src, encoding, offset);
}

/** The start of the line holding the offset (an offset right after a break is its own). */
export async function prevLineStart(src, encoding, offset) {
  let end = clampSize(src, offset);
  if (unitSize(encoding) === 2) end &= ~1;
  const origin = end;
  while (end > 0 && origin - end < BOUNDARY_LIMIT) {
    const start = Math.max(0, end - BOUNDARY_WINDOW);
    const bytes = await src.read(start, end - start);
    // UTF-16 reads start at even offsets since `end` and the window are even.
    const hit = lastBreakEnd(bytes, encoding, bytes.length);
    if (hit >= 0) return start + hit;
    end = start;
  }
  if (end <= 0) return 0;
  return alignToChar(src, encoding, origin);
}

// Where a read of bytes that stops short of the file's end is cut so no
// character is split: UTF-16 to an even length, UTF-8 before an
// incomplete sequence at the end.
function wholeCharEnd(bytes, encoding) {
  const n = bytes.length;
  if (unitSize(encoding) === 2) {
    const even = n & ~1;
    if (even < 2) return even;
    const u = encoding === 'utf-16le' ? bytes[even - 2] | (bytes[even - 1] << 8) : (bytes[even - 2] << 8) | bytes[even - 1];
    return u >= 0xd800 && u <= 0xdbff && even > 2 ? even - 2 : even;
  }
  if (encoding !== 'utf-8') return n;
  for (let back = 1; back <= Math.min(4, n); back++) {
    const b = bytes[n - back];
    if ((b & 0xc0) === 0x80) continue;
    const len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    return len > back ? n - back : n;
  }
  return n;
}

/**
 * A page read at the offset: cut right after its last line break, or at
 * the last whole character, unless it reaches the end of the file.
 * @returns {Promise<{start: number, end: number, bytes: Uint8Array, text: string, skip: number}>}
 */
export async function readPageAt(src, encoding, offset, length = PAGE_BYTES) {
  const start = clampSize(src, offset);
  const want = Math.max(0, Math.min(length, src.size - start));
  let bytes = want > 0 ? await src.read(start, want) : new Uint8Array(0);
  if (start + bytes.length < src.size) {
    let cut = lastBreakEnd(bytes, encoding, bytes.length);
    if (cut <= 0) cut = wholeCharEnd(bytes, encoding);
    if (cut > 0) bytes = bytes.subarray(0, cut);
  }
  const skip = start === 0 ? markLength(bytes, encoding) : 0;
  const text = decodeChunk(bytes.subarray(skip), encoding, { fileStart: false });
  return { start, end: start + bytes.length, bytes, text, skip };
}

/** The start of the page of at most `length` bytes that ends at the offset. */
export async function pageStartBefore(src, encoding, offset, length = PAGE_BYTES) {
  if (offset <= 0) return 0;
  const from = offset - length;
  if (from <= 0) return 0;
  const ls = await nextLineStart(src, encoding, from);
  if (ls < offset) return ls;
  return alignToChar(src, encoding, from);
}

// ------------------------------------------------------------ line index

/** Line marks and the count of line breaks, built by a scan over the file. */
export class LineIndex {
  constructor(encoding, every = MARK_EVERY) {
    this.encoding = encoding;
    this.every = every;
    this.reset();
  }

  reset() {
    /** Byte offsets where lines 0, every, 2 * every ... start. */
    this.marks = [0];
    /** Bytes counted so far (even for UTF-16). */
    this.scanned = 0;
    /** Line breaks counted in those bytes. */
    this.breaks = 0;
  }

  get lines() {
    return this.breaks + 1;
  }

  done(size) {
    return this.scanned >= size;
  }

  /**
   * Counts further pieces until the whole file is scanned or `until` says
   * stop; `cancelled` ends it with a CancelError.
   */
  async extend(src, { chunk = SCAN_CHUNK, until, cancelled, onProgress } = {}) {
    if (!until && typeof src.scanLines === 'function') return this.extendWhereTheBytesAre(src, { cancelled, onProgress });
    const unit = unitSize(this.encoding);
    const piece = unit === 2 ? Math.max(2, chunk & ~1) : Math.max(1, chunk);
    // The next piece is asked for while this one is counted, so reading and
    // counting overlap; at most two pieces are in memory.
    let ahead = null;
    const readAt = (at) => {
      const p = src.read(at, Math.min(piece, src.size - at));
      p.catch(() => {});
      return { at, p };
    };
    while (this.scanned < src.size) {
      if (until && until(this)) return;
      if (cancelled && cancelled()) throw new CancelError();
      const start = this.scanned;
      const bytes = await (ahead && ahead.at === start ? ahead.p : readAt(start).p);
      ahead = null;
      // A stale scan must not count into an index that was reset meanwhile.
      if (cancelled && cancelled()) throw new CancelError();
      if (!bytes.length || this.scanned !== start) return;
      const usable = unit === 2 ? bytes.length & ~1 : bytes.length;
      if (usable && start + usable < src.size && bytes.length === Math.min(piece, src.size - start)) ahead = readAt(start + usable);
      const every = this.every;
      let breaks = this.breaks;
      if (unit === 1) breaks = countLf(bytes, usable, breaks, every, start, this.marks);
      else {
        countBreaks(bytes, this.encoding, usable, (end) => {
          breaks++;
          if (breaks % every === 0) this.marks.push(start + end);
        });
      }
      this.breaks = breaks;
      this.scanned = start + (usable || bytes.length);
      if (onProgress) onProgress(src.size > 0 ? this.scanned / src.size : 1);
      if (!usable) return;
    }
    if (onProgress && src.size === 0) onProgress(1);
  }

  // The same count made by the source itself (the desktop back end reads
  // and counts the file without copying it to the page). Progress messages
  // bring the marks found so far; the answer brings them all once more, so
  // a message that is late or missing changes nothing.
  async extendWhereTheBytesAre(src, { cancelled, onProgress } = {}) {
    const size = src.size;
    if (this.scanned >= size) {
      if (onProgress && size === 0) onProgress(1);
      return;
    }
    if (cancelled && cancelled()) throw new CancelError();
    const start = this.scanned;
    const kept = this.marks.length;
    let reached = start;
    let finished = false;
    // A stale scan must not count into an index that was reset meanwhile.
    const current = () => !finished && this.scanned === reached && !(cancelled && cancelled());
    const answer = await src.scanLines(
      { from: start, to: size, breaks: this.breaks, encoding: this.encoding, every: this.every },
      {
        cancelled,
        onProgress: (msg) => {
          if (!current() || !msg || !(msg.scanned > reached)) return;
          for (const m of msg.marks || []) this.marks.push(m);
          this.breaks = msg.breaks;
          this.scanned = reached = msg.scanned;
          if (onProgress) onProgress(size > 0 ? this.scanned / size : 1);
        },
      },
    );
    if (cancelled && cancelled()) throw new CancelError();
    if (!current()) return;
    finished = true;
    this.marks.length = kept;
    for (const m of answer.marks) this.marks.push(m);
    this.breaks = answer.breaks;
    this.scanned = answer.scanned;
    if (onProgress) onProgress(size > 0 ? this.scanned / size : 1);
  }

  /** Byte offset where the 0-based line n starts. */
  async lineStart(src, n) {
    const line = Math.max(0, Math.min(Math.floor(n), this.breaks));
    const k = Math.min(Math.floor(line / this.every), this.marks.length - 1);
    let pos = this.marks[k];
    let left = line - k * this.every;
    while (left > 0 && pos < src.size) {
      const bytes = await src.read(pos, Math.min(LINE_READ, src.size - pos));
      if (!bytes.length) break;
      const usable = unitSize(this.encoding) === 2 ? bytes.length & ~1 : bytes.length;
      let from = 0;
      while (left > 0) {
        const end = firstBreakEnd(bytes, this.encoding, from, usable);
        if (end < 0) break;
        left--;
        from = end;
      }
      if (left === 0) return pos + from;
      if (!usable) break;
      pos += usable;
    }
    return pos;
  }

  /** 0-based line of a byte offset (inside the scanned part). */
  async lineOf(src, offset) {
    const marks = this.marks;
    let lo = 0;
    let hi = marks.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (marks[mid] <= offset) lo = mid;
      else hi = mid - 1;
    }
    let line = lo * this.every;
    let pos = marks[lo];
    const target = Math.min(offset, src.size);
    while (pos < target) {
      const bytes = await src.read(pos, Math.min(LINE_READ, target - pos));
      if (!bytes.length) break;
      const usable = unitSize(this.encoding) === 2 ? bytes.length & ~1 : bytes.length;
      if (!usable) break;
      line += countBreaks(bytes, this.encoding, usable);
      pos += usable;
    }
    return line;
  }
}

/**
 * Runs the line scan of a viewer in the background. Each start takes a new
 * generation; a scan whose generation is no longer current stops at its
 * next piece, so a reload never counts into a fresh index.
 */
export class LineScan {
  constructor(index, { chunk = SCAN_CHUNK } = {}) {
    this.index = index;
    this.chunk = chunk;
    this.gen = 0;
    this.running = null;
    this.closed = false;
    this.waiters = [];
  }

  /** Starts a scan unless one runs or the scan is closed; settles when it ends. */
  start(src, onProgress) {
    if (this.running || this.closed) return this.running || Promise.resolve();
    const gen = ++this.gen;
    const run = this.index
      .extend(src, {
        chunk: this.chunk,
        cancelled: () => this.closed || gen !== this.gen,
        onProgress: (p) => {
          this.wake();
          if (onProgress) onProgress(p);
        },
      })
      .catch(() => {})
      .finally(() => {
        if (this.running === run) this.running = null;
        this.wake();
      });
    this.running = run;
    return run;
  }

  /** Stops the running scan and waits for it to end. */
  async stop() {
    this.gen++;
    const run = this.running;
    if (run) await run;
  }

  close() {
    this.closed = true;
    this.gen++;
    this.wake();
  }

  /** Settles at the next progress or end of the scan. */
  nextTick() {
    return new Promise((resolve) => this.waiters.push(resolve));
  }

  wake() {
    const w = this.waiters;
    this.waiters = [];
    for (const resolve of w) resolve();
  }

  /**
   * Waits until the 0-based line is counted, the scan ended, or `cancelled`
   * says stop; starts the scan when none runs. True when the line exists.
   */
  async waitForLine(src, line, { cancelled, onWait } = {}) {
    while (this.index.breaks < line && !this.index.done(src.size)) {
      if (this.closed || (cancelled && cancelled())) throw new CancelError();
      if (onWait) onWait();
      const tick = this.nextTick();
      if (!this.running) this.start(src);
      await tick;
    }
    return this.index.breaks >= line;
  }
}

// ------------------------------------------------------------ signatures

/** FNV-1a 32-bit hash of the bytes, lower-case hexadecimal. */
export function fnv1a32(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) {
    h ^= bytes[i];
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h.toString(16);
}

/**
 * What the viewer remembers of the file to tell a rewrite from growth: the
 * hash of the first 64 KiB, the size and the modification time.
 */
export function headSignature(head, size, mtime) {
  return { hash: fnv1a32(head), size: Number(size) || 0, mtime: Number(mtime) || 0 };
}

/**
 * How a viewer follows a change on disk: "reload" (start over from the
 * nearest line start), "grow" (keep the page, scan the new bytes) or
 * "same". A file whose size and first 64 KiB stayed but whose time moved
 * was rewritten in place: the line index may be stale, so it reloads.
 */
export function refreshAction(before, after, scanned = 0) {
  if (after.size < before.size || after.size < scanned) return 'reload';
  if (after.hash !== before.hash) return 'reload';
  if (after.size === before.size) return after.mtime === before.mtime ? 'same' : 'reload';
  return 'grow';
}

// ------------------------------------------------------------ small bits

/** A line box's text as a line number, or null: blanks and group marks go. */
export function parseLineNumber(text) {
  const s = String(text ?? '').replace(/[\s,.'_]/g, '');
  if (!/^\d+$/.test(s)) return null;
  const n = Number(s);
  return Number.isSafeInteger(n) && n >= 1 ? n : null;
}

/** Slider value (0 to 1,000) to a byte offset and back. */
export function sliderOffset(value, size) {
  return Math.round((Number(value) / 1000) * size);
}

export function sliderValue(start, size) {
  return size > 0 ? Math.round((start / size) * 1000) : 0;
}
