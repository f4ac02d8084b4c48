// Plain-text matching of a long document a slice at a time, so that the
// window answers keys between slices and a newer query can end the scan of
// an older one. The slices give exactly the matches of `findMatches` over
// the whole text: each slice keeps one character of context on either side
// (for whole-word boundaries) and the scan goes on where the last match
// ended, so a match across a slice's end is found once.
import { findMatches, queryRegExp } from './matcher.js';
import { yieldToLoop } from '../shell/yield.js';

/** Code units matched per slice (well under a millisecond of matching). */
export const SCAN_SLICE = 1 << 15;
/** Time the scan holds the window before it lets input through (ms). */
export const SCAN_BUDGET_MS = 6;

/**
 * A reader of an editor's text by ranges: the engine's own document where
 * it has one (no joined copy of a long text), else its text.
 * @returns {{length: number, slice: (from: number, to: number) => string}}
 */
export function textReader(editor) {
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : null;
  if (snap && typeof snap.sliceString === 'function') return { length: snap.length, slice: (a, b) => snap.sliceString(a, b) };
  const text = editor.getValue();
  return { length: text.length, slice: (a, b) => text.slice(a, b) };
}

/**
 * A scan of a plain query over a reader, from the start to the end.
 * `step` (units) matches the next slices up to that many code units and
 * answers true when the text is done. The starts are kept in a typed
 * array while the scan runs (a million matches of one letter would be a
 * million objects for the collector); `count` () tells how many so far,
 * `matches` () gives them as {start, end} and `offsets` () as {starts,
 * ends}.
 */
export function plainScan(reader, query, options = {}, sliceUnits = SCAN_SLICE) {
  const re = query && !options.regex ? queryRegExp(query, options) : null;
  let starts = new Float64Array(1024);
  let ends = new Float64Array(1024);
  let n = 0;
  const length = reader.length;
  let pos = 0; // where the next slice's matches may start
  let resume = 0; // where the next match may start (after the last one)
  const push = (start, end) => {
    if (n === starts.length) {
      const grow = (a) => {
        const b = new Float64Array(a.length * 2);
        b.set(a);
        return b;
      };
      starts = grow(starts);
      ends = grow(ends);
    }
    starts[n] = start;
    ends[n] = end;
    n++;
  };
  const step = (units = sliceUnits) => {
    if (!re) return true;
    const stop = Math.min(length, pos + Math.max(1, units));
    while (pos < stop) {
      const to = Math.min(stop, pos + sliceUnits);
      const from = Math.max(0, resume - 1);
      const text = reader.slice(from, Math.min(length, to + query.length + 1));
      re.lastIndex = Math.max(0, resume - from);
      for (;;) {
        const m = re.exec(text);
        if (!m || m.index + from >= to) break;
        const start = m.index + from;
        resume = start + m[0].length;
        push(start, resume);
      }
      if (resume < to) resume = to;
      pos = to;
    }
    return pos >= length;
  };
  const matches = () => {
    const out = new Array(n);
    for (let i = 0; i < n; i++) out[i] = { start: starts[i], end: ends[i] };
    return out;
  };
  // The starts and ends found so far, in arrays of their own.
  const offsets = () => ({ starts: starts.slice(0, n), ends: ends.slice(0, n) });
  return { step, matches, offsets, count: () => n, done: () => !re || pos >= length };
}

/** The matches of a plain query that start inside [from, to) of the reader (marks for the view). */
export function matchesInRange(reader, query, options, from, to) {
  if (!query || options.regex) return [];
  const a = Math.max(0, from);
  const b = Math.min(reader.length, to);
  if (b <= a) return [];
  const text = reader.slice(a, Math.min(reader.length, b + query.length));
  return findMatches(text, query, options)
    .filter((m) => m.start < b - a)
    .map((m) => ({ start: m.start + a, end: m.end + a }));
}

/**
 * Runs a plain scan to its end, giving the window back every
 * `budgetMs`. `stale` () true ends it (answer null); `progress` (count)
 * hears how many matches there are so far after each pause. Nothing is
 * matched in the caller's turn: a key that starts a scan is done with at
 * once, and the next key comes in before the first slice.
 * @returns {Promise<Array<{start: number, end: number}>|null>}
 */
export async function scanPlain(reader, query, options, { stale = () => false, progress = null, budgetMs = SCAN_BUDGET_MS, sliceUnits = SCAN_SLICE } = {}) {
  const scan = plainScan(reader, query, options, sliceUnits);
  for (;;) {
    await yieldToLoop('a slice of the find scan');
    if (stale()) return null;
    const t0 = performance.now();
    let done = false;
    do done = scan.step(sliceUnits);
    while (!done && performance.now() - t0 < budgetMs);
    if (done) return scan.matches();
    if (progress) progress(scan.count());
  }
}
