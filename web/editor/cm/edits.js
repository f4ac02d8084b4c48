// The text-edit helpers the engine's editing operations need: each takes the
// whole text and offsets and answers a replacement {from, to, text, select}
// (select is a selection target of `edit`).

function lineStartOf(text, pos) {
  return text.lastIndexOf('\n', pos - 1) + 1;
}

function lineEndOf(text, pos) {
  const at = text.indexOf('\n', pos);
  return at < 0 ? text.length : at;
}

/** Indents (+1) or outdents (−1) the selected lines, selecting them. */
export function indentLines(text, selStart, selEnd, direction, insertSpaces, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  const start = lineStartOf(text, selStart);
  const end = selEnd > selStart && text[selEnd - 1] !== '\n' ? lineEndOf(text, selEnd) : selEnd;
  const pieces = text.slice(start, end).split('\n');
  const keepLast = end > start && text[end - 1] === '\n';
  const changed = keepLast ? pieces.slice(0, -1) : pieces;
  const unit = insertSpaces ? ' '.repeat(w) : '\t';
  const out = changed.map((p) => {
    if (direction > 0) return unit + p;
    if (p.startsWith('\t')) return p.slice(1);
    let n = 0;
    while (n < w && p[n] === ' ') n++;
    return p.slice(n);
  });
  let replaced = out.join('\n');
  if (keepLast) replaced += '\n';
  return { from: start, to: end, text: replaced, select: 'select' };
}

/** Comments or uncomments the selected lines with the marker, selecting them. */
export function toggleComment(text, selStart, selEnd, marker) {
  const start = lineStartOf(text, selStart);
  const end = lineEndOf(text, selEnd);
  const lines = text.slice(start, end).split('\n');
  const all = lines.every((l) => l.replace(/^[ \t]+/, '').startsWith(marker));
  const out = lines.map((l) => {
    if (!all) return marker + l;
    const lead = l.length - l.replace(/^[ \t]+/, '').length;
    let rest = l.slice(lead + marker.length);
    if (rest.startsWith(' ')) rest = rest.slice(1);
    return l.slice(0, lead) + rest;
  });
  return { from: start, to: end, text: out.join('\n'), select: 'select' };
}

/** Copies the caret's line below itself; the caret goes to the same column of the copy. */
export function duplicateLineAt(text, caret) {
  const s = lineStartOf(text, caret);
  const e = lineEndOf(text, caret);
  const line = text.slice(s, e);
  const to = caret + line.length + 1;
  return { from: e, to: e, text: '\n' + line, select: [to, to] };
}

/** Removes the caret's line with its line end. */
export function deleteLineAt(text, caret) {
  let s = lineStartOf(text, caret);
  let e = lineEndOf(text, caret);
  if (e < text.length) e += 1;
  else if (s > 0) s -= 1;
  return { from: s, to: e, text: '', select: [s, s] };
}

/** Rewrites the leading white space of every line as tabs plus spaces, or as spaces. */
export function convertIndentation(text, toTabs, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  return text
    .split('\n')
    .map((line) => {
      const m = /^[ \t]*/.exec(line)[0];
      if (!m) return line;
      let col = 0;
      for (const c of m) col = c === '\t' ? (Math.floor(col / w) + 1) * w : col + 1;
      const lead = toTabs ? '\t'.repeat(Math.floor(col / w)) + ' '.repeat(col % w) : ' '.repeat(col);
      return lead + line.slice(m.length);
    })
    .join('\n');
}

/** The text the Tab key inserts at the caret. */
export function tabTextAt(text, caret, insertSpaces, tabWidth) {
  if (!insertSpaces) return '\t';
  const w = Math.max(1, tabWidth | 0);
  const s = lineStartOf(text, caret);
  let col = 0;
  for (let i = s; i < caret; i++) col = text[i] === '\t' ? (Math.floor(col / w) + 1) * w : col + 1;
  return ' '.repeat(w - (col % w));
}

/** The leading spaces and tabs of the caret's line up to the caret. */
export function enterIndentAt(text, caret) {
  const s = lineStartOf(text, caret);
  return /^[ \t]*/.exec(text.slice(s, caret))[0];
}
