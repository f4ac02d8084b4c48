// Reading a document's lines one after another, so a pass over a long text
// never copies or splits it whole: from a string, or from the engine's
// immutable snapshot of its text where it has one.

/** Lines of a text: one more than its line feeds. */
export function countLines(text) {
  let n = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

/**
 * @typedef {object} LineReader
 * @property {number} count   lines of the text (an empty text has one)
 * @property {number} length  the text's length in code units
 * @property {() => string} next  the next line without its line feed ('' past the end)
 */

/**
 * A reader of `source`: a string, or a text that hands out its lines in
 * order (`iterLines`, with `lines` and `length`), as CodeMirror's does.
 * @returns {LineReader}
 */
export function lineReader(source) {
  if (typeof source !== 'string' && source && typeof source.iterLines === 'function') {
    const iter = source.iterLines();
    return {
      count: source.lines,
      length: source.length,
      next() {
        const r = iter.next();
        return r.done ? '' : r.value;
      },
    };
  }
  const text = String(source ?? '');
  let pos = 0;
  return {
    count: countLines(text),
    length: text.length,
    next() {
      if (pos > text.length) return '';
      const nl = text.indexOf('\n', pos);
      const end = nl < 0 ? text.length : nl;
      const line = text.slice(pos, end);
      pos = end + 1;
      return line;
    },
  };
}

/** A reader of an engine's text: its snapshot when that can be read by lines, else its value. */
export function documentLines(editor) {
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : null;
  return lineReader(snap && typeof snap.iterLines === 'function' ? snap : editor.getValue());
}

function leavesOf(text, out) {
  if (text.children) for (const child of text.children) leavesOf(child, out);
  else out.push(text);
  return out;
}

/**
 * Where two of the engine's snapshots of a text differ, found without
 * reading it whole: an edit makes a new tree that shares every untouched
 * leaf with the old one, so equal leaves at both ends are skipped at once and
 * only the lines in between are compared. Answers the 0-based lines
 * {from, oldTo, newTo}: lines from..oldTo of `a` became from..newTo of `b`
 * (ends not included); null when the texts are the same.
 */
export function changedLines(a, b) {
  if (a === b) return null;
  const la = leavesOf(a, []);
  const lb = leavesOf(b, []);
  let from = 0;
  let i = 0;
  while (i < la.length && i < lb.length && la[i] === lb[i]) from += la[i++].lines;
  let tail = 0;
  for (let j = 1; j <= la.length - i && j <= lb.length - i && la[la.length - j] === lb[lb.length - j]; j++) tail += la[la.length - j].lines;
  let oldTo = a.lines - tail;
  let newTo = b.lines - tail;
  while (from < oldTo && from < newTo && a.line(from + 1).text === b.line(from + 1).text) from++;
  while (oldTo > from && newTo > from && a.line(oldTo).text === b.line(newTo).text) {
    oldTo--;
    newTo--;
  }
  if (from === oldTo && from === newTo) return null;
  return { from, oldTo, newTo };
}

/** The lines from..to (0-based, `to` not included) of an engine's snapshot. */
export function snapshotLines(text, from, to) {
  const out = [];
  if (to <= from) return out;
  const iter = text.iterLines(from + 1, to + 1);
  for (let r = iter.next(); !r.done; r = iter.next()) out.push(r.value);
  return out;
}
