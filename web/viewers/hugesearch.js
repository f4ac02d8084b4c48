// Search over the whole of a huge file: the query is matched piece by
// piece (8 MiB each), the pieces overlapping so a match across a cut is
// found. A plain query is matched on the encoded bytes when it can be (any
// case-sensitive one; one of ASCII letters in either case in UTF-8 or
// Windows-1252); any other query on the decoded text, its positions mapped
// back to bytes through the bytes themselves. Every offset is a byte offset
// in the file.

import { CancelError } from '../shell/errors.js';
import { PAGE_BYTES, SCAN_CHUNK, unitSize, decodeChunk, byteOfTextOffset, alignToChar, nextLineStart, prevLineStart } from './hugefile.js';

function clampSize(src, n) {
  return Math.max(0, Math.min(n, src.size));
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The query as a regular expression (global, multi-line, case per the query). */
export function queryRegExp(query) {
  const source = query.regex ? String(query.text) : escapeRegExp(String(query.text));
  return new RegExp(source, 'gm' + (query.matchCase ? '' : 'i'));
}

// How far two search pieces overlap, in bytes: a plain text match is at
// most 3 bytes per code unit long (4 for a pair, 3 for a replaced invalid
// run); a pattern gets one page.
function overlapFor(query, encoding, chunk) {
  const bytes = query.regex ? PAGE_BYTES : String(query.text).length * (unitSize(encoding) === 2 ? 2 : 3) + 4;
  return Math.min(bytes, Math.floor(chunk / 4));
}

// Decodes [start, end) with up to one character before it as context, so ^,
// \b and look-behind see the real neighbour. The text is decoded in parts
// split at `cuts` (character starts), which gives the same text as one
// decode and tells the code-unit index of each cut without walking bytes.
async function readPiece(src, encoding, bom, start, end, cuts = []) {
  const unit = unitSize(encoding);
  const from = Math.min(start, Math.max(bom, start - (unit === 2 ? 2 : encoding === 'utf-8' ? 4 : 1)));
  const bytes = await src.read(from, end - from);
  const decode = (a, b) => decodeChunk(bytes.subarray(a - from, b - from), encoding, { fileStart: false });
  const points = [...new Set(cuts.filter((c) => c > start && c < end))].sort((a, b) => a - b);
  const at = new Map();
  let text = decode(from, start);
  at.set(start, text.length);
  let prev = start;
  for (const c of points) {
    text += decode(prev, c);
    at.set(c, text.length);
    prev = c;
  }
  text += decode(prev, end);
  const unitAt = (off) => (off <= start ? at.get(start) : off >= end ? text.length : at.get(off));
  return { from, bytes, text, unitAt };
}

// A plain query as the bytes it takes in the file ({bytes, fold}), or null
// when it must be matched in decoded text. Valid encoded text never starts
// inside another character, so a byte match is a text match. `fold` lets an
// ASCII letter match in either case: in UTF-8 and Windows-1252 an ASCII
// byte is always that ASCII character, and a case-insensitive pattern
// matches an ASCII letter only with the same letter in either case.
function needleBytes(query, encoding) {
  if (query.regex) return null;
  const text = String(query.text);
  if (!text || text.includes('\ufffd') || /[\ud800-\udfff]/.test(text)) return null;
  if (!query.matchCase) {
    if (!/^[\x00-\x7f]+$/.test(text) || (encoding !== 'utf-8' && encoding !== 'windows-1252')) return null;
    return { bytes: Uint8Array.from(text.toLowerCase(), (c) => c.charCodeAt(0)), fold: true };
  }
  if (encoding === 'utf-8') return { bytes: new TextEncoder().encode(text), fold: false };
  if (encoding === 'windows-1252') return /^[\x00-\x7f]+$/.test(text) ? { bytes: Uint8Array.from(text, (c) => c.charCodeAt(0)), fold: false } : null;
  const out = new Uint8Array(text.length * 2);
  const little = encoding === 'utf-16le';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    out[2 * i + (little ? 0 : 1)] = c & 0xff;
    out[2 * i + (little ? 1 : 0)] = c >> 8;
  }
  return { bytes: out, fold: false };
}

const isLower = (b) => b >= 0x61 && b <= 0x7a;

function bytesAt(hay, i, needle) {
  const { bytes, fold } = needle;
  if (i < 0 || i + bytes.length > hay.length) return false;
  for (let k = 0; k < bytes.length; k++) {
    const h = hay[i + k];
    const n = bytes[k];
    if (h !== n && !(fold && isLower(n) && h === n - 0x20)) return false;
  }
  return true;
}

// The needle byte that is rarest in a sample of the haystack (a letter in
// either case counted as both): scanning for it with indexOf stops least
// often. Between bytes as rare, one that is no letter in either case,
// which takes one scan where such a letter takes two.
function rarestByte(hay, needle) {
  const { bytes, fold } = needle;
  const counts = new Uint32Array(256);
  const n = Math.min(hay.length, 65536);
  for (let i = 0; i < n; i++) counts[hay[i]]++;
  const cost = (b) => (fold && isLower(b) ? 2 * (counts[b] + counts[b - 0x20]) + 1 : 2 * counts[b]);
  let best = 0;
  for (let k = 1; k < bytes.length; k++) if (cost(bytes[k]) < cost(bytes[best])) best = k;
  return best;
}

// The indexes where the byte `b` (a letter in either case when `fold`)
// lies, from `start` towards the end or with `last` towards the start.
function byteSteps(hay, b, fold, start, last) {
  const find = last ? (x, at) => (at < 0 ? -1 : hay.lastIndexOf(x, at)) : (x, at) => hay.indexOf(x, at);
  const step = last ? -1 : 1;
  if (!(fold && isLower(b))) {
    let i = find(b, start);
    return { at: () => i, next: () => (i = i < 0 ? -1 : find(b, i + step)) };
  }
  // Both cases: the nearer of the two next places.
  const upper = b - 0x20;
  let lo = find(b, start);
  let up = find(upper, start);
  const pick = () => (lo < 0 ? up : up < 0 ? lo : last ? Math.max(lo, up) : Math.min(lo, up));
  return {
    at: pick,
    next: () => {
      const i = pick();
      if (i === lo) lo = find(b, i + step);
      else up = find(upper, i + step);
      return pick();
    },
  };
}

// First (or with `last` the last) index in [from, to) where the needle
// starts; UTF-16 only at even indexes.
function findBytes(hay, needle, from, to, even, last = false) {
  if (to <= from) return -1;
  const k = rarestByte(hay, needle);
  const b = needle.bytes[k];
  if (!last) {
    const steps = byteSteps(hay, b, needle.fold, from + k, false);
    for (let i = steps.at(); i >= 0 && i - k < to; i = steps.next()) {
      const at = i - k;
      if ((!even || (at & 1) === 0) && bytesAt(hay, at, needle)) return at;
    }
    return -1;
  }
  const steps = byteSteps(hay, b, needle.fold, to - 1 + k, true);
  for (let i = steps.at(); i >= 0 && i - k >= from; i = steps.next()) {
    const at = i - k;
    if ((!even || (at & 1) === 0) && bytesAt(hay, at, needle)) return at;
  }
  return -1;
}

function pieceEnd(src, encoding, start, chunk) {
  if (start + chunk >= src.size) return src.size;
  return alignToChar(src, encoding, start + chunk);
}

function toBytes(piece, encoding, m) {
  const s = byteOfTextOffset(piece.bytes, encoding, 0, m.index);
  const e = byteOfTextOffset(piece.bytes, encoding, s, m[0].length);
  return { start: piece.from + s, end: piece.from + e };
}

/**
 * The first match starting at or after `from`, searching towards the end of
 * the file in overlapping pieces, so a match across a piece's cut is found.
 * @returns {Promise<{start: number, end: number} | null>}
 */
export async function searchFileForward(src, encoding, bom, from, query, { cancelled, onProgress, chunk = SCAN_CHUNK } = {}) {
  const re = queryRegExp(query);
  const needle = needleBytes(query, encoding);
  const overlap = needle ? Math.min(needle.bytes.length, Math.floor(chunk / 4)) : overlapFor(query, encoding, chunk);
  const origin = await alignToChar(src, encoding, Math.max(bom, clampSize(src, from)));
  let start = Math.max(bom, await prevLineStart(src, encoding, origin));
  while (start < src.size) {
    if (cancelled && cancelled()) throw new CancelError();
    const end = await pieceEnd(src, encoding, start, chunk);
    const last = end >= src.size;
    const next = last ? end : await alignToChar(src, encoding, Math.max(start + 1, end - overlap));
    if (needle) {
      const hay = await src.read(start, end - start);
      const i = findBytes(hay, needle, Math.max(0, origin - start), last ? hay.length : next - start, unitSize(encoding) === 2);
      if (i >= 0) return { start: start + i, end: start + i + needle.bytes.length };
      if (onProgress) onProgress(src.size > 0 ? end / src.size : 1);
      if (last) break;
      start = next;
      continue;
    }
    const piece = await readPiece(src, encoding, bom, start, end, [origin, next]);
    const minUnit = piece.unitAt(origin);
    const maxUnit = last ? Infinity : piece.unitAt(next);
    re.lastIndex = minUnit;
    let m;
    while ((m = re.exec(piece.text)) !== null) {
      if (m.index >= maxUnit) break;
      if (m[0] === '') {
        re.lastIndex = m.index + 1;
        continue;
      }
      if (m.index >= minUnit) return toBytes(piece, encoding, m);
    }
    if (onProgress) onProgress(src.size > 0 ? end / src.size : 1);
    if (last) break;
    start = next;
  }
  return null;
}

/**
 * The last match starting before `from`, searching towards the start of the
 * file in overlapping pieces.
 * @returns {Promise<{start: number, end: number} | null>}
 */
export async function searchFileBackward(src, encoding, bom, from, query, { cancelled, onProgress, chunk = SCAN_CHUNK } = {}) {
  const re = queryRegExp(query);
  const needle = needleBytes(query, encoding);
  const overlap = needle ? Math.min(needle.bytes.length, Math.floor(chunk / 4)) : overlapFor(query, encoding, chunk);
  const origin = await alignToChar(src, encoding, Math.max(bom, clampSize(src, from)));
  // Matches must start before `limit`; the piece reaches past it far enough
  // to hold the whole of such a match.
  let limit = origin;
  let end = Math.max(await nextLineStart(src, encoding, origin), await pieceEnd(src, encoding, origin, overlap));
  while (limit > bom) {
    if (cancelled && cancelled()) throw new CancelError();
    const start = end - chunk <= bom ? bom : await alignToChar(src, encoding, end - chunk);
    if (needle) {
      const hay = await src.read(start, end - start);
      const i = findBytes(hay, needle, 0, limit - start, unitSize(encoding) === 2, true);
      if (i >= 0) return { start: start + i, end: start + i + needle.bytes.length };
      if (onProgress) onProgress(origin > 0 ? 1 - start / origin : 1);
      if (start <= bom) break;
      limit = start;
      end = Math.min(end, await pieceEnd(src, encoding, start, overlap));
      continue;
    }
    const piece = await readPiece(src, encoding, bom, start, end, [limit]);
    const maxUnit = piece.unitAt(limit);
    re.lastIndex = piece.unitAt(start);
    let found = null;
    let m;
    while ((m = re.exec(piece.text)) !== null) {
      if (m.index >= maxUnit) break;
      if (m[0] === '') {
        re.lastIndex = m.index + 1;
        continue;
      }
      found = { index: m.index, 0: m[0] };
    }
    if (found) return toBytes(piece, encoding, found);
    if (onProgress) onProgress(origin > 0 ? 1 - start / origin : 1);
    if (start <= bom) break;
    limit = start;
    end = Math.min(end, await pieceEnd(src, encoding, start, overlap));
  }
  return null;
}
