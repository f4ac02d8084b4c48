// The classic engine's view of its text: the lines with their start offsets
// and the tokenizer's entry state of each line, kept up to date by splicing
// only the lines an edit touched. Also the pieces of one highlighted line and
// the bracket matcher. Pure: no window.

import { tokenizeLine, statesEqual, STATE_NONE } from './highlight/index.js';
import { commonPrefix, commonSuffix } from './linetools.js';

/** Above either limit the text is large: no highlighting, bracket or search marks. */
export const CLASSIC_MAX_CHARS = 4_000_000;
export const CLASSIC_MAX_LINES = 200_000;

export function isLargeText(length, lineCount) {
  return length > CLASSIC_MAX_CHARS || lineCount > CLASSIC_MAX_LINES;
}

// Replaces count entries at `at` by `items` without spreading a long list
// into one call's arguments.
function spliceInto(list, at, count, items) {
  if (items.length < 10000) {
    list.splice(at, count, ...items);
    return list;
  }
  return list.slice(0, at).concat(items, list.slice(at + count));
}

/**
 * Lines, start offsets and entry states of one text.
 *
 * States: `states[i]` is the state line i is entered with. Lines below
 * `valid` have states known to be right. Beyond it the stored states are
 * what an earlier pass computed for the lines as they were then (or nothing
 * before the first pass, when `dirtyTo` is the line count); lines from
 * `dirtyTo` on have not been edited since, so when the carried state meets
 * the stored one at or after `dirtyTo`, every later state is right again and
 * the walk stops.
 */
export class LineModel {
  constructor(text = '', lang = 'plaintext') {
    this.lang = lang;
    this.reset(text);
  }

  reset(text) {
    this.text = text;
    this.lines = text.split('\n');
    this.starts = new Array(this.lines.length);
    let at = 0;
    for (let i = 0; i < this.lines.length; i++) {
      this.starts[i] = at;
      at += this.lines[i].length + 1;
    }
    this.resetStates();
  }

  resetStates() {
    const n = this.lines.length;
    this.states = new Array(n).fill(null);
    this.states[0] = STATE_NONE;
    this.valid = 1;
    this.dirtyTo = n;
  }

  setLanguage(lang) {
    if (lang === this.lang) return;
    this.lang = lang;
    this.resetStates();
  }

  get lineCount() {
    return this.lines.length;
  }

  /** The 0-based line that holds an offset (clamped to the text). */
  lineOf(offset) {
    const starts = this.starts;
    let lo = 0;
    let hi = starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (starts[mid] <= offset) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  /**
   * Brings the model to a new text by replacing only the lines between the
   * common prefix and suffix of the old and new text. Answers the first
   * changed line, or -1 when the text is the same.
   */
  update(text) {
    const old = this.text;
    if (text === old) return -1;
    const p = commonPrefix(old, text);
    const s = commonSuffix(old, text, Math.min(old.length, text.length) - p);
    const l0 = this.lineOf(p);
    const l1 = this.lineOf(old.length - s);
    const from = this.starts[l0];
    const oldEnd = this.starts[l1] + this.lines[l1].length;
    const fresh = text.slice(from, oldEnd + text.length - old.length).split('\n');
    const removed = l1 - l0 + 1;
    const grow = fresh.length - removed;
    const delta = text.length - old.length;

    this.lines = spliceInto(this.lines, l0, removed, fresh);
    const starts = new Array(fresh.length);
    for (let i = 0, at = from; i < fresh.length; i++) {
      starts[i] = at;
      at += fresh[i].length + 1;
    }
    this.starts = spliceInto(this.starts, l0, removed, starts);
    for (let i = l0 + fresh.length; i < this.starts.length; i++) this.starts[i] += delta;

    const entry = this.states[l0];
    const states = new Array(fresh.length).fill(null);
    states[0] = entry;
    this.states = spliceInto(this.states, l0, removed, states);
    const shift = (x) => (x > l1 ? x + grow : x > l0 ? l0 + fresh.length : x);
    this.dirtyTo = Math.min(this.lines.length, Math.max(shift(this.dirtyTo), l0 + fresh.length));
    this.valid = Math.min(this.valid, l0 + 1);
    this.text = text;
    return l0;
  }

  /** Makes the entry states of lines 0 to `line` right. */
  ensureStates(line) {
    const n = this.lines.length;
    const upTo = Math.min(line, n - 1);
    const { lines, states, lang } = this;
    while (this.valid <= upTo) {
      const i = this.valid - 1;
      const out = tokenizeLine(lang, lines[i], states[i]).state;
      if (this.valid >= this.dirtyTo && statesEqual(out, states[this.valid])) {
        this.valid = n;
        break;
      }
      states[this.valid++] = out;
    }
    if (this.valid >= n) this.dirtyTo = 0;
  }

  /** The tokens of one line. */
  tokensOf(line) {
    this.ensureStates(line);
    return tokenizeLine(this.lang, this.lines[line], this.states[line]).tokens;
  }
}

/**
 * The pieces of one highlighted line: [class, text] pairs in order, class
 * "" for plain text and "tok-" plus the type for a token. With the white
 * space shown, a space is "·", a tab "→" and spaces up to the next multiple
 * of the tab width (counting what was written on the line), and the line
 * ends with "¶" of class "tok-eol".
 */
export function lineSegments(line, tokens, tabWidth, showWhitespace) {
  const w = Math.max(1, tabWidth | 0);
  const segs = [];
  let col = 0;
  const put = (cls, s) => {
    if (!s) return;
    if (showWhitespace) {
      let out = '';
      for (let i = 0; i < s.length; i++) {
        const c = s.charCodeAt(i);
        if (c === 32) out += '·';
        else if (c === 9) {
          out += '→';
          const pad = (w - ((col + out.length) % w)) % w;
          out += ' '.repeat(pad);
        } else out += s[i];
      }
      col += out.length;
      s = out;
    }
    segs.push([cls, s]);
  };
  let pos = 0;
  for (const t of tokens) {
    if (t.start > pos) put('', line.slice(pos, t.start));
    put('tok-' + t.type, line.slice(t.start, t.end));
    pos = t.end;
  }
  if (pos < line.length) put('', line.slice(pos));
  if (showWhitespace) segs.push(['tok-eol', '¶']);
  return segs;
}

const OPENERS = '([{';
const CLOSERS = ')]}';

// The offset of the bracket matching the one at pos, -1 when unmatched and
// null when pos holds no bracket. Strings and comments are not skipped.
function matchAt(text, pos) {
  const ch = text[pos];
  let k = OPENERS.indexOf(ch);
  if (k >= 0) {
    const close = CLOSERS[k];
    for (let i = pos, depth = 0; i < text.length; i++) {
      const c = text[i];
      if (c === ch) depth++;
      else if (c === close && --depth === 0) return i;
    }
    return -1;
  }
  k = CLOSERS.indexOf(ch);
  if (k >= 0) {
    const open = OPENERS[k];
    for (let i = pos, depth = 0; i >= 0; i--) {
      const c = text[i];
      if (c === ch) depth++;
      else if (c === open && --depth === 0) return i;
    }
    return -1;
  }
  return null;
}

/** The bracket pair at the caret, else just before it: [at, match] or null. */
export function bracketPair(text, caret) {
  for (const pos of [caret, caret - 1]) {
    if (pos < 0 || pos >= text.length) continue;
    const m = matchAt(text, pos);
    if (m === null) continue;
    return m >= 0 ? [pos, m] : null;
  }
  return null;
}
