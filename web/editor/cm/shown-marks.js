// The highlighter's marks for the lines in view: every token of a line of
// ordinary length, and of a long line only the tokens over the parts the
// view draws. The view leaves a long line's parts out of view undrawn (its
// line gaps), so a line of megabytes is shown at its start and around the
// caret, and marks for what lies between would only make the engine's
// decoration set as large as the line.

import { firstTokenEndingAfter, tokenEnd, tokenStart } from '../highlight/cache.js';

/** Lines longer than this get the marks of their parts in view only. */
export const LONG_LINE = 10000;

/**
 * Calls `mark(from, to, type)` for each token shown and `eol(pos)` at the
 * end of each line in view, in document order, as a RangeSetBuilder needs.
 * @param {import('@codemirror/state').Text} doc
 * @param {readonly {from: number, to: number}[]} ranges the view's visible ranges, in order
 * @param {(line: number) => (import('../highlight/state.js').Token[]|null)} tokensOf 0-based line's tokens (read through tokenStart and tokenEnd: a long line's may owe a shift), or null when not made yet
 * @param {(from: number, to: number, type: string) => void} mark
 * @param {((pos: number) => void)|null} eol
 */
export function shownMarks(doc, ranges, tokensOf, mark, eol) {
  let done = -1;
  // A long line running through several ranges: the next token to look at.
  let longLine = -1;
  let nextToken = 0;
  let at = 0;
  for (let r = 0; r < ranges.length; r++) {
    const { from, to } = ranges[r];
    let line = doc.lineAt(from);
    for (;;) {
      const idx = line.number - 1;
      const long = line.length > LONG_LINE;
      if (idx > done) {
        const tokens = tokensOf(idx);
        const len = line.length;
        if (tokens) {
          let k = 0;
          let last = len;
          if (long) {
            if (longLine !== idx) {
              longLine = idx;
              nextToken = 0;
              at = 0;
            }
            k = Math.max(nextToken, firstTokenEndingAfter(tokens, Math.max(from, line.from) - line.from));
            last = Math.min(to, line.to) - line.from;
          } else at = 0;
          for (; k < tokens.length; k++) {
            const start = tokenStart(tokens, k);
            if (start > last) break;
            const end = tokenEnd(tokens, k);
            if (end > start && end <= len && start >= at) {
              mark(line.from + start, line.from + end, tokens[k].type);
              at = start;
            }
          }
          if (long) nextToken = k;
        }
        // The line's end once its last range in view is done.
        const endsHere = !long || r === ranges.length - 1 || ranges[r + 1].from > line.to;
        if (endsHere) {
          done = idx;
          if (eol) eol(line.to);
        }
      }
      if (line.to >= to || line.number >= doc.lines) break;
      line = doc.line(line.number + 1);
    }
  }
}
