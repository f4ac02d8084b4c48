// Plain-text matching of a long document a slice at a time, so that the
// window answers keys between slices and a newer query can end the scan of
// an older one. The slices give exactly the matches of `findMatches` over
// the whole text: each slice keeps one character of context on either side
// (for whole-word boundaries) and the scan goes on where the last match
// ended, so a match across a slice's end is found once.
import { findMatches, queryRegExp } from './matcher.js';

/** Code units matched per slice. */
export const SCAN_SLICE = 1 << 20;
/** Time the scan holds the window before it lets input through (ms). */
export const SCAN_BUDGET_MS = 8;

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
 * A scan of a plain query over a reader, from `start` (0) to the end.
 * `step` (units) matches the next slices up to that many code units and
 * answers true when the text is done; `matches` grows as it goes.
 */
export function plainScan(reader, query, options = {}, sliceUnits = SCAN_SLICE) {
  const re = query && !options.regex ? queryRegExp(query, options) : null;
  const matches = [];
  const length = reader.length;
  let pos = 0; // where the next slice's matches may start
  let resume = 0; // where the next match may start (after the last one)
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
        matches.push({ start, end: start + m[0].length });
        resume = start + m[0].length;
      }
      if (resume < to) resume = to;
      pos = to;
    }
    return pos >= length;
  };
  return { matches, step, done: () => !re || pos >= length };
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

const yieldToInput = () =>
  new Promise((resolve) => {
    if (typeof MessageChannel === 'function') {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => {
        ch.port1.close();
        resolve();
      };
      ch.port2.postMessage(0);
    } else setTimeout(resolve, 0);
  });

/**
 * Runs a plain scan to its end, giving the window back every
 * `budgetMs`. `stale` () true ends it (answer null); `progress` (matches)
 * hears of the matches so far after each pause.
 * @returns {Promise<Array<{start: number, end: number}>|null>}
 */
export async function scanPlain(reader, query, options, { stale = () => false, progress = null, budgetMs = SCAN_BUDGET_MS, sliceUnits = SCAN_SLICE } = {}) {
  const scan = plainScan(reader, query, options, sliceUnits);
  let quantum = Math.min(sliceUnits, 1 << 18);
  for (;;) {
    const t0 = performance.now();
    let done = false;
    // Slices while the budget lasts; the slice size follows the time one took.
    do {
      const s0 = performance.now();
      done = scan.step(quantum);
      const took = performance.now() - s0;
      if (took < budgetMs / 4) quantum = Math.min(sliceUnits * 8, quantum * 2);
      else if (took > budgetMs) quantum = Math.max(Math.min(sliceUnits, 1 << 14), quantum >> 1);
    } while (!done && performance.now() - t0 < budgetMs);
    if (done) return scan.matches;
    if (progress) progress(scan.matches);
    await yieldToInput();
    if (stale()) return null;
  }
}
