// What a saved baseline remembers of the bytes on disk beyond its text, so
// that a save changes only the bytes the user changed: the line end of each
// line when the file mixes them, and the bytes themselves when the text
// cannot give them back (invalid bytes shown as U+FFFD).

import { myersDiff } from '../search/diff.js';
import { encodeText, eolCode, utf8TextOf } from '../encodings/encoding.js';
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

/** The disk form a baseline record carries, or null. */
export function formOf(baseline) {
  return baseline && typeof baseline === 'object' && baseline.form ? baseline.form : null;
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
  let p = 0;
  while (p < a.length && p < b.length && a[p] === b[p]) p++;
  let s = 0;
  while (s < a.length - p && s < b.length - p && a[a.length - 1 - s] === b[b.length - 1 - s]) s++;
  for (let j = 0; j < p && j < out.length; j++) out[j] = endOf(j);
  for (let k = 1; k <= s; k++) {
    const j = b.length - k;
    if (j < out.length) out[j] = endOf(a.length - k);
  }
  const aMid = a.slice(p, a.length - s);
  const bMid = b.slice(p, b.length - s);
  const steps = bMid.length && aMid.length ? myersDiff(aMid, bMid) : null;
  if (steps) {
    // Within a run of changes the lines pair up from the run's end: the text
    // after the caret carries a line's own end, so a line split by Enter
    // keeps it on its second half and two lines joined keep the second's.
    let removed = [];
    let added = [];
    const pair = () => {
      const shift = removed.length - added.length;
      added.forEach((j, k) => {
        if (j < out.length) out[j] = k + shift >= 0 ? endOf(removed[k + shift]) : fallback;
      });
      removed = [];
      added = [];
    };
    for (const step of steps) {
      if (step.type === ' ') {
        pair();
        if (p + step.b < out.length) out[p + step.b] = endOf(p + step.a);
      } else if (step.type === '-') removed.push(p + step.a);
      else added.push(p + step.b);
    }
    pair();
  } else {
    // Too different to match up, or only lines added or removed: line by line.
    for (let k = 0; k < bMid.length; k++) {
      const j = p + k;
      if (j < out.length) out[j] = k < aMid.length ? endOf(p + k) : fallback;
    }
  }
  return out.some((c) => c !== fallback) ? out : null;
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
 * @returns {{bytes: Uint8Array|import('../encodings/encoding.js').Utf8Text, ends: Uint8Array|null, raw: boolean}}
 */
export function saveBytes(text, doc, baseline, oneEol = false, asText = false) {
  const encode = (ends) =>
    (asText && utf8TextOf(text, doc.encoding, doc.bom, doc.eol, ends)) || encodeText(text, doc.encoding, doc.bom, doc.eol, ends);
  const form = formOf(baseline);
  if (!form) return { bytes: encode(null), ends: null, raw: false };
  const base = textOf(baseline);
  const same = text === base;
  if (same && form.raw && form.meta === metaKey(doc)) return { bytes: form.raw, ends: form.ends, raw: true };
  let ends = null;
  if (form.ends && form.eol === doc.eol && !oneEol) ends = same ? form.ends : carryLineEnds(base, form.ends, text, doc.eol);
  return { bytes: encode(ends), ends, raw: false };
}
