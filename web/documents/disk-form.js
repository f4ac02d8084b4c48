// What a saved baseline remembers of the bytes on disk beyond its text, so
// that a save changes only the bytes the user changed: the line end of each
// line when the file mixes them, and the bytes themselves when the text
// cannot give them back (invalid bytes shown as U+FFFD).

import { myersDiff } from '../search/diff.js';
import { EOL_CODES, encodeText, eolCode, isSingleByte, unencodableChars, utf8TextOf } from '../encodings/encoding.js';
import { metaKey, textOf } from './doc-model.js';

/**
 * The disk form of a decoded file or of written bytes: {ends, raw, meta,
 * eol}, or null when the text and the encoding state alone give the bytes.
 * @param {{ends?: Uint8Array|null, raw?: Uint8Array, encoding: string, bom: boolean, eol: string}|null|undefined} from
 */
export function diskForm(from) {
  if (!from || (!from.ends && !from.raw)) return null;
  return { ends: from.ends || null, raw: from.raw || null, meta: metaKey(from), eol: from.eol };
}

function sameBytes(a, b) {
  if (!a || !b) return a === b || (!a && !b);
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** True when two disk forms (or their absence) stand for the same bytes of the same text. */
export function sameDiskForm(a, b) {
  if (!a || !b) return !a && !b;
  return a.meta === b.meta && sameBytes(a.ends, b.ends) && sameBytes(a.raw, b.raw);
}

/** The disk form a baseline record carries, or null. */
export function formOf(baseline) {
  return baseline && typeof baseline === 'object' && baseline.form ? baseline.form : null;
}

// Walks the lines of `b` against those of `a` in order: same(j, i) for line
// j of b that is line i of a unchanged, changed(j, i) for a changed line,
// with i the line of a it replaced or undefined for a new one. Within a run
// of changes the lines pair up from the run's end: the text after the caret
// carries a line's own end, so a line split by Enter pairs its second half
// with the old line. Lines too different to match up go line by line.
function matchLines(a, b, same, changed) {
  let p = 0;
  while (p < a.length && p < b.length && a[p] === b[p]) {
    same(p, p);
    p++;
  }
  let s = 0;
  while (s < a.length - p && s < b.length - p && a[a.length - 1 - s] === b[b.length - 1 - s]) {
    same(b.length - 1 - s, a.length - 1 - s);
    s++;
  }
  const aMid = a.slice(p, a.length - s);
  const bMid = b.slice(p, b.length - s);
  const steps = aMid.length && bMid.length ? myersDiff(aMid, bMid) : null;
  if (!steps) {
    for (let k = 0; k < bMid.length; k++) changed(p + k, k < aMid.length ? p + k : undefined);
    return;
  }
  let removed = [];
  let added = [];
  const pair = () => {
    const shift = removed.length - added.length;
    added.forEach((j, k) => changed(j, k + shift >= 0 ? removed[k + shift] : undefined));
    removed = [];
    added = [];
  };
  for (const step of steps) {
    if (step.type === ' ') {
      pair();
      same(p + step.b, p + step.a);
    } else if (step.type === '-') removed.push(p + step.a);
    else added.push(p + step.b);
  }
  pair();
}

/**
 * The line ends of a new text, carried over from its baseline: a line the
 * user did not change keeps its own end, a changed line the end of the line
 * it replaced, a new line `eol`. Null when every break ends in `eol`.
 * @param {string} baseText
 * @param {Uint8Array} baseEnds one code per line break of baseText
 * @param {string} text
 * @param {string} eol
 * @returns {Uint8Array|null}
 */
export function carryLineEnds(baseText, baseEnds, text, eol) {
  const a = baseText.split('\n');
  const b = text.split('\n');
  const fallback = eolCode(eol);
  // The end of base line i, or the new-line end for the last line (it has none).
  const endOf = (i) => (i >= 0 && i < a.length - 1 && i < baseEnds.length ? baseEnds[i] : fallback);
  const out = new Uint8Array(Math.max(0, b.length - 1)).fill(fallback);
  const put = (j, end) => {
    if (j < out.length) out[j] = end;
  };
  // A line split by Enter keeps its end on its second half, and two lines
  // joined keep the second's (see matchLines).
  matchLines(
    a,
    b,
    (j, i) => put(j, endOf(i)),
    (j, i) => put(j, i === undefined ? fallback : endOf(i)),
  );
  return out.some((c) => c !== fallback) ? out : null;
}

// The bytes of each line of a single-byte file, without its line end, or
// null when they do not line up with the text's lines one byte a character.
function rawLines(raw, lines) {
  const out = [];
  let at = 0;
  for (let i = 0; i < lines.length; i++) {
    const end = at + lines[i].length;
    if (end > raw.length) return null;
    out.push(raw.subarray(at, end));
    if (i === lines.length - 1) return end === raw.length ? out : null;
    if (raw[end] === 13 && raw[end + 1] === 10) at = end + 2;
    else if (raw[end] === 10 || raw[end] === 13) at = end + 1;
    else return null;
  }
  return out;
}

/**
 * The bytes of a new text in a single-byte code page whose file held bytes
 * the text cannot give back (bytes the code page leaves unassigned, shown
 * as U+FFFD): every character the user did not touch is written as the
 * byte it was read from, and only what was typed is encoded. `typed` counts
 * the typed characters the code page cannot store (written as "?").
 * Null when the file's bytes do not line up with its text.
 * @param {string} baseText
 * @param {Uint8Array} raw the file's bytes
 * @param {string} text
 * @param {string} encoding
 * @param {Uint8Array|null} ends the line end of each break of `text`, else `eol` for all
 * @param {string} eol
 * @returns {{bytes: Uint8Array, typed: {count: number, chars: string[]}}|null}
 */
export function keepUntouchedBytes(baseText, raw, text, encoding, ends, eol) {
  const a = baseText.split('\n');
  const kept = rawLines(raw, a);
  if (!kept) return null;
  const b = text.split('\n');
  const pieces = new Array(b.length);
  const typed = [];
  const encode = (part) => {
    if (!part) return new Uint8Array(0);
    typed.push(part);
    return encodeText(part, encoding, false, '\n');
  };
  // A changed line keeps the bytes of its unchanged start and end.
  const changed = (j, i) => {
    const line = b[j];
    if (i === undefined) return encode(line);
    const old = a[i];
    let p = 0;
    while (p < line.length && p < old.length && line.charCodeAt(p) === old.charCodeAt(p)) p++;
    let q = 0;
    while (q < line.length - p && q < old.length - p && line.charCodeAt(line.length - 1 - q) === old.charCodeAt(old.length - 1 - q)) q++;
    const mid = encode(line.slice(p, line.length - q));
    const out = new Uint8Array(p + mid.length + q);
    out.set(kept[i].subarray(0, p), 0);
    out.set(mid, p);
    out.set(kept[i].subarray(old.length - q), p + mid.length);
    return out;
  };
  matchLines(
    a,
    b,
    (j, i) => {
      pieces[j] = kept[i];
    },
    (j, i) => {
      pieces[j] = changed(j, i);
    },
  );
  let size = 0;
  const endBytes = (j) => {
    const end = ends && j < ends.length ? EOL_CODES[ends[j]] : eol;
    return end === '\r\n' ? 2 : 1;
  };
  for (let j = 0; j < b.length; j++) size += pieces[j].length + (j < b.length - 1 ? endBytes(j) : 0);
  const bytes = new Uint8Array(size);
  let at = 0;
  for (let j = 0; j < b.length; j++) {
    bytes.set(pieces[j], at);
    at += pieces[j].length;
    if (j === b.length - 1) break;
    const end = ends && j < ends.length ? EOL_CODES[ends[j]] : eol;
    for (let k = 0; k < end.length; k++) bytes[at++] = end.charCodeAt(k);
  }
  return { bytes, typed: unencodableChars(typed.join('\n'), encoding) };
}

// The encoding a disk form's bytes are in.
function formEncoding(form) {
  return String(form.meta || '').split('|')[0];
}

/**
 * The bytes a save writes for a text in the document's encoding state, and
 * the line ends they hold. Text equal to the baseline in the same state
 * gives the bytes read from disk; other text keeps the line end of every
 * line the user did not touch, unless the user chose one line end for all.
 * @param {string} text
 * @param {{encoding: string, bom: boolean, eol: string}} doc
 * @param {*} baseline the `lastSaved` record
 * @param {boolean} [oneEol] every line ends in the document's line end
 * @param {boolean} [asText] a UTF-8 text comes back as a Utf8Text, encoded where it is written
 * `keep`: the bytes hold what the text cannot give back (they are the next
 * baseline's form); `typed`: then the characters the user typed that the
 * encoding cannot store, the only ones a save asks about.
 * @returns {{bytes: Uint8Array|import('../encodings/encoding.js').Utf8Text, ends: Uint8Array|null, raw: boolean, keep?: boolean, typed?: {count: number, chars: string[]}}}
 */
export function saveBytes(text, doc, baseline, oneEol = false, asText = false) {
  const encode = (ends) => (asText && utf8TextOf(text, doc.encoding, doc.bom, doc.eol, ends)) || encodeText(text, doc.encoding, doc.bom, doc.eol, ends);
  const form = formOf(baseline);
  if (!form) return { bytes: encode(null), ends: null, raw: false };
  const base = textOf(baseline);
  const same = text === base;
  if (same && form.raw && form.meta === metaKey(doc)) return { bytes: form.raw, ends: form.ends, raw: true };
  let ends = null;
  if (form.ends && form.eol === doc.eol && !oneEol) ends = same ? form.ends : carryLineEnds(base, form.ends, text, doc.eol);
  // A code page's bytes that its text cannot give back stay as they were
  // read wherever the user did not type; the bytes become the new form.
  if (form.raw && isSingleByte(doc.encoding) && formEncoding(form) === doc.encoding) {
    const merged = keepUntouchedBytes(base, form.raw, text, doc.encoding, ends, doc.eol);
    if (merged) return { bytes: merged.bytes, ends, raw: false, keep: true, typed: merged.typed };
  }
  return { bytes: encode(ends), ends, raw: false };
}

/**
 * The characters of a text that a save in the document's encoding could not
 * store: in a code page whose file held unassigned bytes, only those the
 * user typed (the others go back as the bytes they were read from).
 */
export function unsavableChars(text, doc, baseline) {
  if (!isSingleByte(doc.encoding)) return { count: 0, chars: [] };
  return typedUnsavable(saveBytes(text, doc, baseline), text, doc.encoding);
}

/** What of a text that `saveBytes` made bytes of cannot be stored: nothing when the bytes are the file's own. */
export function typedUnsavable(written, text, encoding) {
  if (written.raw) return { count: 0, chars: [] };
  return written.typed || unencodableChars(text, encoding);
}
