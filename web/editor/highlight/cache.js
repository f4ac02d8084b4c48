// Time-sliced highlighting: the line-token cache of the highlighting plugin
// with its deadline-bound filling, its incremental update after
// an edit and a driver that continues an unfinished pass later.
//
// Nothing here touches CodeMirror or the window: the document is reached
// through a function giving a line's text, and the clock and the timer are
// injectable so that tests can run the slicing deterministically.

import { tokenizeLine, tokenizeLineSteps, PIECE_CHARS } from './index.js';
import { STATE_NONE, statesEqual } from './state.js';

/** Tokenizing time per drawing pass, in milliseconds. */
export const SLICE_MS = 16;
/** The clock is read only at line indices that are multiples of this. */
export const CLOCK_EVERY = 256;
/**
 * An edit inside a line longer than this does not tokenize the line again at
 * once: its tokens move with the text and the line is tokenized anew later
 * (`refreshStale`), so a key in a minified line of megabytes stays cheap.
 */
export const LONG_LINE_CHARS = 20000;

/**
 * A line longer than this, too long to be tokenized in one slice, is begun
 * by a sliced fill in a pass of its own, and once made it is handed to the
 * view at the next pass: neither its first piece nor its last shares a task
 * with the view drawing the line's thousands of marks or the text arriving.
 */
export const BEGIN_APART_CHARS = 4 * PIECE_CHARS;

const defaultNow = () => (typeof performance !== 'undefined' && performance.now ? performance.now() : Date.now());

// Replace arr[start, start + deleteCount) by items, in place.
function spliceIn(arr, start, deleteCount, items) {
  // The usual edit, within a line: the lines stay where they are, and an
  // array of a million lines is not moved for it.
  if (items.length === deleteCount) {
    for (let i = 0; i < items.length; i++) arr[start + i] = items[i];
    return;
  }
  if (items.length < 8192) {
    arr.splice(start, deleteCount, ...items);
    return;
  }
  const tail = arr.slice(start + deleteCount);
  arr.length = start;
  for (let i = 0; i < items.length; i++) arr.push(items[i]);
  for (let i = 0; i < tail.length; i++) arr.push(tail[i]);
}

// A long line's tokens after an edit inside it: rather than adding the
// edit's length to the hundreds of thousands of tokens behind it at every
// key, the array carries the shift still owed to its tail, `shiftBy` from
// index `shiftFrom` on, and each key moves only the tokens between the old
// boundary and its own. Tokens an edit touched stay as empty ones at the
// edit (`dead`), so that nothing behind them moves in the array either.

/** The start of token `i` of a line's tokens, with the shift its line still owes it. */
export function tokenStart(tokens, i) {
  return tokens[i].start + (i >= tokens.shiftFrom ? tokens.shiftBy : 0);
}

/** The end of token `i`, as `tokenStart`. */
export function tokenEnd(tokens, i) {
  return tokens[i].end + (i >= tokens.shiftFrom ? tokens.shiftBy : 0);
}

// Pays the shift a line's tokens owe and drops the tokens edits touched.
function settle(tokens) {
  if (tokens.shiftFrom === undefined) return tokens;
  const { shiftFrom, shiftBy } = tokens;
  for (let i = shiftFrom; i < tokens.length; i++) {
    tokens[i].start += shiftBy;
    tokens[i].end += shiftBy;
  }
  delete tokens.shiftFrom;
  delete tokens.shiftBy;
  let n = 0;
  for (let i = 0; i < tokens.length; i++) if (!tokens[i].dead) tokens[n++] = tokens[i];
  tokens.length = n;
  return tokens;
}

/** The index of the first token of a line (in start order) that ends after `offset`. */
export function firstTokenEndingAfter(tokens, offset) {
  let lo = 0;
  let hi = tokens.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tokenEnd(tokens, mid) <= offset) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Lines cached from the top without gaps, for one language:
 * `tokens[i]` the tokens of line i, `states[i]` the state line i was entered
 * with, `next` the entry state of the first line not yet cached.
 */
export class LineTokenCache {
  /** @param {string} lang */
  constructor(lang) {
    this.lang = lang;
    /**
     * The tokens of each line as the plugin reads them: a long line typed
     * into may owe its tail a shift (read them with `tokenStart` and
     * `tokenEnd`). `tokens` gives them settled.
     * @type {import('./state.js').Token[][]}
     */
    this.lineTokens = [];
    /** @type {import('./state.js').LineState[]} */
    this.states = [];
    /** @type {import('./state.js').LineState} */
    this.next = STATE_NONE;
    /** Lines whose tokens were moved with an edit instead of made again. */
    this.stale = new Set();
    /** The long line a fill stopped inside: {line, steps}, resumed by the next fill. */
    this.partial = null;
  }

  /**
   * The edit of a long line, from `from` to `to` of its old text replaced by
   * `inserted` characters: the tokens it touched go, the later ones move.
   * Answers false (nothing done) when the line is short or not cached.
   */
  shiftLongLine(line, from, to, inserted, lineLength) {
    this.partial = null;
    if (line >= this.lineTokens.length || lineLength <= LONG_LINE_CHARS) return false;
    const toks = this.lineTokens[line];
    const lo = firstTokenEndingAfter(toks, from);
    let after = lo;
    while (after < toks.length && tokenStart(toks, after) < to) after++;
    if (after < toks.length && tokenStart(toks, after) === to && to === from) {
      // an insertion right at a token's start: that token may grow, it goes too
      after++;
    }
    // The owed shift's boundary moves to `after`: the tokens between the
    // two take theirs now.
    const owed = toks.shiftFrom === undefined ? 0 : toks.shiftBy;
    const was = toks.shiftFrom === undefined ? toks.length : toks.shiftFrom;
    for (let i = was; i < after; i++) {
      toks[i].start += owed;
      toks[i].end += owed;
    }
    for (let i = after; i < was; i++) {
      toks[i].start -= owed;
      toks[i].end -= owed;
    }
    for (let i = lo; i < after; i++) {
      toks[i].start = toks[i].end = from;
      toks[i].dead = true;
    }
    toks.shiftFrom = after;
    toks.shiftBy = owed + inserted - (to - from);
    this.stale.add(line);
    return true;
  }

  /** Every line's tokens, the shifts long lines owe paid. */
  get tokens() {
    for (const line of this.stale) if (line < this.lineTokens.length) settle(this.lineTokens[line]);
    return this.lineTokens;
  }

  /** Tokenizes the lines an edit left stale, with what follows from them. */
  refreshStale(lineAt, lineCount) {
    const steps = this.refreshSteps(lineAt, lineCount);
    while (!steps.next().done);
  }

  /**
   * `refreshStale` as steps, a piece of a long line each: the caller runs
   * them between keys and drops them at the next edit, which leaves the
   * lines not yet made stale.
   */
  *refreshSteps(lineAt, lineCount) {
    while (this.stale.size) {
      const line = Math.min(...this.stale);
      if (line >= this.lineTokens.length || line >= lineCount) {
        this.stale.delete(line);
        continue;
      }
      const steps = tokenizeLineSteps(this.lang, lineAt(line), this.states[line] || STATE_NONE);
      let got = steps.next();
      while (!got.done) {
        yield line;
        got = steps.next();
      }
      this.stale.delete(line);
      this.updateLines(lineAt, lineCount, line, line, 0, got.value);
    }
  }

  /** Number of cached lines. */
  get length() {
    return this.lineTokens.length;
  }

  /**
   * Fill from the first uncached line up to `target` (clamped to the last line).
   * Stops early when the deadline has passed at a line index that is a
   * non-zero multiple of 256 (never at the pass's first line), inside a long
   * line, or at a line of more than BEGIN_APART_CHARS characters (see there).
   * @param {(i: number) => string} lineAt text of line i (0-based)
   * @param {number} lineCount
   * @param {number} target last line (0-based) that should be cached
   * @param {number} [deadline] clock value after which the fill may stop
   * @param {() => number} [now] the clock
   * @returns {boolean} whether the target was reached
   */
  fill(lineAt, lineCount, target, deadline = Infinity, now = defaultNow) {
    const sliced = deadline !== Infinity;
    const last = Math.min(target, lineCount - 1);
    const { lineTokens: tokens, states, lang } = this;
    let state = this.next;
    const first = tokens.length;
    let reached = true;
    for (let i = first; i <= last; i++) {
      // The clock is not read at the pass's first line, so that every pass
      // makes progress even when it starts after its deadline.
      if (i !== first && i % CLOCK_EVERY === 0 && now() > deadline) {
        reached = false;
        break;
      }
      // A long line goes a piece at a time; a pass that runs out of time
      // inside it leaves the rest to the next one, which resumes without
      // taking the line's text again.
      const partial = this.partial?.line === i ? this.partial : null;
      this.partial = null;
      const text = partial ? '' : lineAt(i);
      let r;
      if (partial?.result) r = partial.result;
      else if (partial || text.length > PIECE_CHARS) {
        const steps = partial ? partial.steps : tokenizeLineSteps(lang, text, state);
        // A sliced fill begins a line of many pieces in a pass of its own,
        // not in the task that opened the text or changed the language.
        if (!partial && sliced && text.length > BEGIN_APART_CHARS) {
          this.partial = { line: i, steps, result: null };
          reached = false;
          break;
        }
        let got = steps.next();
        while (!got.done && now() <= deadline) got = steps.next();
        if (!got.done || (partial && sliced)) {
          // Unfinished; or finished in a pass that resumed it: the line's
          // marks are then drawn at the next pass, in a task of their own.
          this.partial = { line: i, steps, result: got.done ? got.value : null };
          reached = false;
          break;
        }
        r = got.value;
      } else r = tokenizeLine(lang, text, state);
      states.push(state);
      tokens.push(r.tokens);
      state = r.state;
    }
    this.next = state;
    return reached;
  }

  /**
   * Incremental update after an edit.
   * @param {(i: number) => string} lineAt text of line i of the new document
   * @param {number} lineCount line count of the new document
   * @param {number} firstDirty the old document's line of the first change
   * @param {number} lastChanged the new document's line of the last change
   * @param {number} delta new line count minus old line count
   */
  update(lineAt, lineCount, firstDirty, lastChanged, delta) {
    this.partial = null;
    const stale = this.stale.size ? [...this.stale] : null;
    this.stale.clear();
    this.updateLines(lineAt, lineCount, firstDirty, lastChanged, delta);
    // Stale lines the edit did not reach stay stale at their new places, for
    // the refresh after the typing (a line of megabytes is not made at a key).
    if (!stale) return;
    for (const n of stale) {
      if (n >= firstDirty && n <= lastChanged - delta) continue;
      const line = n >= firstDirty ? n + delta : n;
      if (line < this.lineTokens.length && line < lineCount) this.stale.add(line);
    }
  }

  // `first`, when given, is the result of tokenizing line `firstDirty` already made.
  updateLines(lineAt, lineCount, firstDirty, lastChanged, delta, first = null) {
    const oldLen = this.lineTokens.length;
    if (firstDirty >= oldLen || firstDirty < 0) return;
    const { lineTokens: tokens, states, lang } = this;
    const newTokens = [];
    const newStates = [];
    let state = states[firstDirty] || STATE_NONE;
    let reuseAt = -1;
    for (let g = firstDirty; g < lineCount; g++) {
      if (g > lastChanged) {
        const old = g - delta;
        if (old >= oldLen) break;
        if (old >= 0 && statesEqual(state, states[old])) {
          reuseAt = old;
          break;
        }
      }
      newStates.push(state);
      const r = g === firstDirty && first ? first : tokenizeLine(lang, lineAt(g), state);
      newTokens.push(r.tokens);
      state = r.state;
    }
    if (reuseAt >= 0) {
      // Old lines reuseAt.. stay; `next` stays the old one.
      spliceIn(tokens, firstDirty, reuseAt - firstDirty, newTokens);
      spliceIn(states, firstDirty, reuseAt - firstDirty, newStates);
    } else {
      tokens.length = firstDirty;
      states.length = firstDirty;
      for (let i = 0; i < newTokens.length; i++) {
        tokens.push(newTokens[i]);
        states.push(newStates[i]);
      }
      this.next = state;
    }
  }

  /** Drop the lines from `line` on (used when a document shrinks without an edit record). */
  truncate(line) {
    this.partial = null;
    for (const n of this.stale) if (n >= line) this.stale.delete(n);
    if (line >= this.lineTokens.length) return;
    const n = Math.max(0, line);
    this.next = n < this.states.length ? this.states[n] : STATE_NONE;
    this.lineTokens.length = n;
    this.states.length = n;
  }
}

/**
 * The lines an edit dirtied, from its changed ranges.
 * @param {{fromA: number, toA: number, fromB: number, toB: number}[]} changes
 * @param {(offset: number) => number} oldLineOf 0-based line of an old-text offset
 * @param {(offset: number) => number} newLineOf 0-based line of a new-text offset
 * @param {number} oldLineCount
 * @param {number} newLineCount
 * @returns {{firstDirty: number, lastChanged: number, delta: number}|null}
 */
export function dirtyLines(changes, oldLineOf, newLineOf, oldLineCount, newLineCount) {
  if (!changes || changes.length === 0) return null;
  let fromA = Infinity;
  let fromB = Infinity;
  let toB = -Infinity;
  for (const c of changes) {
    if (c.fromA < fromA) fromA = c.fromA;
    if (c.fromB < fromB) fromB = c.fromB;
    if (c.toB > toB) toB = c.toB;
  }
  return {
    firstDirty: oldLineOf(fromA),
    lastChanged: newLineOf(Math.max(toB, fromB)),
    delta: newLineCount - oldLineCount,
  };
}

/**
 * Runs the deadline-bound fills of one highlighter: each pass tokenizes for
 * at most `sliceMs`; a pass that stopped early starts one zero-delay timer
 * (unless one is pending) that calls `onContinue`, which should start the
 * next pass (the CodeMirror plugin dispatches its continue signal there).
 */
export class SlicedHighlighter {
  /**
   * @param {object} [opts]
   * @param {() => number} [opts.now] the clock, in ms
   * @param {(fn: () => void) => any} [opts.schedule] starts a zero-delay timer
   * @param {(handle: any) => void} [opts.cancel] cancels it
   * @param {() => void} [opts.onContinue] called when the timer fires
   * @param {number} [opts.sliceMs]
   */
  constructor(opts = {}) {
    this.now = opts.now || defaultNow;
    this.schedule = opts.schedule || ((fn) => setTimeout(fn, 0));
    this.cancel = opts.cancel || ((h) => clearTimeout(h));
    this.onContinue = opts.onContinue || null;
    this.sliceMs = opts.sliceMs ?? SLICE_MS;
    this.pending = null;
    this.destroyed = false;
  }

  /** True while a continuation timer is pending. */
  get continuing() {
    return this.pending !== null;
  }

  /**
   * One pass: fill `cache` up to `target` within the time slice. While a
   * continuation is pending the pass fills nothing: that continuation does.
   * @returns {boolean} whether the target was reached
   */
  pass(cache, lineAt, lineCount, target) {
    // One slice per continuation: the passes of the same task (a dispatch,
    // then the view's measure) would each take a slice of their own.
    if (this.pending !== null) return false;
    const reached = cache.fill(lineAt, lineCount, target, this.now() + this.sliceMs, this.now);
    if (!reached && !this.destroyed) {
      this.pending = this.schedule(() => {
        this.pending = null;
        if (!this.destroyed && this.onContinue) this.onContinue();
      });
    }
    return reached;
  }

  /** Cancel the pending continuation (the plugin's destruction). */
  destroy() {
    this.destroyed = true;
    if (this.pending !== null) {
      this.cancel(this.pending);
      this.pending = null;
    }
  }
}

/**
 * Tokenize a whole text in time slices, yielding to the scheduler between
 * slices. Resolves with the filled cache.
 * @param {string} lang
 * @param {string} text
 * @param {{now?: () => number, schedule?: (fn: () => void) => any, sliceMs?: number,
 *   onSlice?: (linesDone: number, lineCount: number) => void}} [opts]
 * @returns {Promise<LineTokenCache>}
 */
export function tokenizeInSlices(lang, text, opts = {}) {
  const lines = String(text ?? '').split('\n');
  const cache = new LineTokenCache(lang);
  const lineAt = (i) => lines[i];
  return new Promise((resolve) => {
    const driver = new SlicedHighlighter({
      now: opts.now,
      schedule: opts.schedule,
      sliceMs: opts.sliceMs,
      onContinue: step,
    });
    function step() {
      const done = driver.pass(cache, lineAt, lines.length, lines.length - 1);
      if (opts.onSlice) opts.onSlice(cache.length, lines.length);
      if (done) resolve(cache);
    }
    step();
  });
}
