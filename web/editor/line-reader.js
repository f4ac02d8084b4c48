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
