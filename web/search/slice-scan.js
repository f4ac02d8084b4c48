// Plain-text matching of a long document a stretch at a time, so that the
// window answers keys between stretches and a newer query can end the scan
// of an older one. The stretches give exactly the matches of `findMatches`
// over the whole text. A text read by ranges is matched in slices, each
// with one character of context on either side (for whole-word
// boundaries), the scan going on where the last match ended, so a match
// across a slice's end is found once. The engine's own document is matched
// line by line, on the very strings it keeps: a query without a line break
// never matches across one, and a line break is no word character, so the
// lines give the matches of the whole text without copying any of it.
import { findMatches, queryRegExp } from './matcher.js';
import { yieldToLoop } from '../shell/yield.js';

/** Code units matched per slice (well under a millisecond of matching). */
export const SCAN_SLICE = 1 << 15;
/** Time the scan holds the window before it lets input through (ms). */
export const SCAN_BUDGET_MS = 6;
/** Matches made into {start, end} between two turns of the window. */
export const MATCHES_PER_TURN = 1 << 16;

/**
 * A reader of an editor's text by ranges: the engine's own document where
 * it has one (no joined copy of a long text, and `doc` to read it by
 * lines), else its text.
 * @returns {{length: number, slice: (from: number, to: number) => string, doc?: object}}
 */
export function textReader(editor) {
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : null;
  if (snap && typeof snap.sliceString === 'function') return { length: snap.length, slice: (a, b) => snap.sliceString(a, b), doc: snap };
  const text = editor.getValue();
  return { length: text.length, slice: (a, b) => text.slice(a, b) };
}

/**
 * The leaves of an engine's document in order, one a call (null past the
 * last): a node holds its parts in `children`, a leaf none; between two
 * leaves there is a line break.
 */
function leafWalk(doc) {
  const stack = [[doc, 0]];
  return () => {
    while (stack.length) {
      const top = stack[stack.length - 1];
      const node = top[0];
      if (!node.children) {
        stack.pop();
        return node;
      }
      if (top[1] === node.children.length) stack.pop();
      else stack.push([node.children[top[1]++], 0]);
    }
    return null;
  };
}

/** The lines of a leaf: the array it keeps them in, or its text split. */
function leafLines(leaf) {
  const kept = leaf.text;
  if (Array.isArray(kept) && kept.length === leaf.lines) return kept;
  return leaf.sliceString(0, leaf.length).split('\n');
}

/** True for a document that can be read by its leaves (an engine's document tree). */
const byLines = (doc) => !!doc && typeof doc.length === 'number' && typeof doc.lines === 'number' && 'children' in doc;

/**
 * A scan of a plain query over a reader, from the start to the end.
 * `step` (units) matches the next stretch of about that many code units
 * and answers true when the text is done. The starts are kept in a typed
 * array while the scan runs (a million matches of one letter would be a
 * million objects for the collector); `count` () tells how many so far,
 * `matches` () gives them as {start, end} and `offsets` () as {starts,
 * ends}. A line longer than `sliceUnits` is matched in slices of it.
 */
export function plainScan(reader, query, options = {}, sliceUnits = SCAN_SLICE) {
  const re = query && !options.regex ? queryRegExp(query, options) : null;
  let starts = new Float64Array(1024);
  let ends = new Float64Array(1024);
  let n = 0;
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
  // The matches that start before `to` in a text read by `slice` (its
  // offsets counted from `base`), going on from `resume`, where the last
  // match ended; answers where the next one may start.
  const sliceMatches = (slice, length, base, to, resume) => {
    const from = Math.max(0, resume - 1);
    const text = slice(from, Math.min(length, to + query.length + 1));
    re.lastIndex = Math.max(0, resume - from);
    for (;;) {
      const m = re.exec(text);
      if (!m || m.index + from >= to) break;
      const start = m.index + from;
      resume = start + m[0].length;
      push(base + start, base + resume);
    }
    return resume < to ? to : resume;
  };
  const length = reader.length;
  let step;
  let finished;
  if (re && byLines(reader.doc) && !query.includes('\n')) {
    const nextLeaf = leafWalk(reader.doc);
    let lines = [];
    let j = 0; // the next line of `lines`
    let pos = 0; // where that line starts in the text
    let within = 0; // how far a long line has been matched
    let resume = 0; // where the next match in a long line may start
    const lineSlice = (line) => (a, b) => line.slice(a, b);
    finished = () => pos > length;
    step = (units = sliceUnits) => {
      for (let left = Math.max(1, units); left > 0 && pos <= length;) {
        if (j === lines.length) {
          const leaf = nextLeaf();
          if (!leaf) {
            pos = length + 1;
            break;
          }
          lines = leafLines(leaf);
          j = 0;
          continue;
        }
        const line = lines[j];
        if (line.length <= sliceUnits) {
          if (line.length >= query.length) {
            re.lastIndex = 0;
            for (let m = re.exec(line); m; m = re.exec(line)) push(pos + m.index, pos + m.index + m[0].length);
          }
          left -= line.length + 1;
        } else {
          const to = Math.min(line.length, within + sliceUnits);
          resume = sliceMatches(lineSlice(line), line.length, pos, to, resume);
          left -= to - within;
          within = to;
          if (within < line.length) continue;
          within = 0;
          resume = 0;
        }
        pos += line.length + 1;
        j++;
      }
      return pos > length;
    };
  } else {
    let pos = 0; // where the next slice's matches may start
    let resume = 0; // where the next match may start (after the last one)
    finished = () => !re || pos >= length;
    step = (units = sliceUnits) => {
      if (!re) return true;
      const stop = Math.min(length, pos + Math.max(1, units));
      while (pos < stop) {
        const to = Math.min(stop, pos + sliceUnits);
        resume = sliceMatches(reader.slice, length, 0, to, resume);
        pos = to;
      }
      return pos >= length;
    };
  }
  const matches = () => {
    const out = new Array(n);
    for (let i = 0; i < n; i++) out[i] = { start: starts[i], end: ends[i] };
    return out;
  };
  // The starts and ends found so far, in arrays of their own.
  const offsets = () => ({ starts: starts.slice(0, n), ends: ends.slice(0, n) });
  return { step, matches, offsets, count: () => n, done: finished };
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
    if (done) return offsetMatches(scan.offsets(), stale);
    if (progress) progress(scan.count());
  }
}

/**
 * Matches given as {starts, ends} (the scan's or the worker's) as {start,
 * end}, a stretch a turn, so that a million matches of one letter hold no
 * key; null when `stale` () says a newer search took over. An array is
 * answered as it is.
 */
export async function offsetMatches(found, stale = () => false) {
  if (Array.isArray(found)) return found;
  const { starts, ends } = found;
  const out = new Array(starts.length);
  for (let i = 0; i < starts.length; i++) {
    if (i && i % MATCHES_PER_TURN === 0) {
      await yieldToLoop('the matches of the find');
      if (stale()) return null;
    }
    out[i] = { start: starts[i], end: ends[i] };
  }
  return out;
}
