// Line tools and text-edit helpers: pure functions over the whole text (LF
// line ends) and UTF-16 offsets. Each editing helper answers a replacement
// record {from, to, text, select}: replace [from, to) by text, then apply
// select as the selection target of the engine's `edit` ("end", "select" or
// a pair [anchor, head]). The engines and the controller apply them.

/** Offset of the start of the line that holds `off`. */
export function lineStartAt(text, off) {
  return off <= 0 ? 0 : text.lastIndexOf('\n', off - 1) + 1;
}

/** Offset of the end of the line that holds `off` (its LF, or the text's end). */
export function lineEndAt(text, off) {
  const i = text.indexOf('\n', off);
  return i < 0 ? text.length : i;
}

/** Visual width of a text: a tab advances to the next multiple of the tab width. */
export function visualWidth(s, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  let v = 0;
  for (let i = 0; i < s.length; i++) v = s.charCodeAt(i) === 9 ? v + w - (v % w) : v + 1;
  return v;
}

const endsAfterLf = (text, from, to) => to > from && text.charCodeAt(to - 1) === 10;

/**
 * Indent (direction 1) or outdent (-1) the lines of a selection by one unit.
 * With an empty selection only the part of the caret's line before the caret
 * is touched; a selection ending right after a LF leaves the next line alone.
 */
export function indentLines(text, a, b, direction, insertSpaces, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  const from = lineStartAt(text, a);
  const to = b > a && text.charCodeAt(b - 1) !== 10 ? lineEndAt(text, b) : b;
  const pieces = text.slice(from, to).split('\n');
  const keepLast = endsAfterLf(text, from, to);
  const changed = keepLast ? pieces.slice(0, -1) : pieces;
  const unit = insertSpaces ? ' '.repeat(w) : '\t';
  const out = changed.map((p) => {
    if (direction > 0) return unit + p;
    if (p.startsWith('\t')) return p.slice(1);
    let n = 0;
    while (n < w && p.charCodeAt(n) === 32) n++;
    return p.slice(n);
  });
  if (keepLast) out.push('');
  return { from, to, text: out.join('\n'), select: 'select' };
}

/**
 * Comment or uncomment the lines of a selection with a line-comment marker.
 * When every line already starts with the marker (after its indentation),
 * the marker and one following space go; otherwise every line gets it in
 * front of its first column. Null when there is no marker.
 */
export function toggleLineComment(text, a, b, marker) {
  if (!marker) return null;
  const from = lineStartAt(text, a);
  const to = lineEndAt(text, b);
  const lines = text.slice(from, to).split('\n');
  const all = lines.every((l) => l.replace(/^[ \t]+/, '').startsWith(marker));
  const out = lines.map((l) => {
    if (!all) return marker + l;
    const at = l.indexOf(marker);
    const after = at + marker.length;
    return l.slice(0, at) + l.slice(l.charCodeAt(after) === 32 ? after + 1 : after);
  });
  return { from, to, text: out.join('\n'), select: 'select' };
}

/** Copy the caret's line below itself; the caret goes to the same column of the copy. */
export function duplicateLine(text, caret) {
  const s = lineStartAt(text, caret);
  const e = lineEndAt(text, s);
  const line = text.slice(s, e);
  const at = caret + line.length + 1;
  return { from: e, to: e, text: '\n' + line, select: [at, at] };
}

/** Remove the caret's line with its line end (the LF before it for the last line). */
export function deleteLine(text, caret) {
  const s = lineStartAt(text, caret);
  const e = lineEndAt(text, s);
  const from = e < text.length ? s : Math.max(0, s - 1);
  const to = e < text.length ? e + 1 : text.length;
  return { from, to, text: '', select: [from, from] };
}

/** Rewrite the leading white space of every line as tabs plus spaces, or as spaces. */
export function convertIndentation(text, toTabs, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  return text.replace(/^[ \t]+/gm, (lead) => {
    const v = visualWidth(lead, w);
    return toTabs ? '\t'.repeat(Math.floor(v / w)) + ' '.repeat(v % w) : ' '.repeat(v);
  });
}

/** What the Tab key inserts at the caret: a tab, or spaces to the next tab stop. */
export function tabText(text, caret, insertSpaces, tabWidth) {
  if (!insertSpaces) return '\t';
  const w = Math.max(1, tabWidth | 0);
  const v = visualWidth(text.slice(lineStartAt(text, caret), caret), w);
  return ' '.repeat(w - (v % w));
}

/** The leading spaces and tabs of the caret's line, up to the caret. */
export function enterIndentation(text, caret) {
  return /^[ \t]*/.exec(text.slice(lineStartAt(text, caret), caret))[0];
}

/**
 * Move the selected lines one line up (-1) or down (1) by moving the line
 * above below them, or the line below above them. Null at the text's edge.
 */
export function moveLines(text, a, b, direction) {
  const start = lineStartAt(text, a);
  const end = b > a && text.charCodeAt(b - 1) === 10 ? b - 1 : lineEndAt(text, b);
  const block = text.slice(start, end);
  if (direction < 0) {
    if (start === 0) return null;
    const ps = lineStartAt(text, start - 1);
    const prev = text.slice(ps, start - 1);
    const d = prev.length + 1;
    return { from: ps, to: end, text: block + '\n' + prev, select: [a - d, b - d] };
  }
  if (end >= text.length) return null;
  const ne = lineEndAt(text, end + 1);
  const next = text.slice(end + 1, ne);
  const d = next.length + 1;
  return { from: start, to: ne, text: next + '\n' + block, select: [a + d, b + d] };
}

const byCodeUnits = (x, y) => (x < y ? -1 : x > y ? 1 : 0);

// A number at the start of a line: optional white space and sign, digits with
// an optional decimal part after "." or "," (or a decimal part alone), an
// optional exponent. The comma counts as the decimal point.
const LEADING_NUMBER = /^\s*([+-]?(?:\d+(?:[.,]\d+)?|[.,]\d+)(?:[eE][+-]?\d+)?)/;

/** The number a line starts with, or null. */
export function leadingNumber(line) {
  const m = LEADING_NUMBER.exec(line);
  if (!m) return null;
  const v = Number(m[1].replace(',', '.'));
  return Number.isFinite(v) ? v : null;
}

function sortByNumber(lines, sign) {
  const numbered = [];
  const rest = [];
  for (const line of lines) {
    const v = leadingNumber(line);
    if (v === null) rest.push(line);
    else numbered.push({ line, v });
  }
  numbered.sort((x, y) => sign * (x.v - y.v));
  return [...numbered.map((n) => n.line), ...rest];
}

let collator = null;
function baseCollator() {
  collator ??= new Intl.Collator(undefined, { sensitivity: 'base', numeric: false });
  return collator;
}

const trimEnd = (l) => l.replace(/[ \t]+$/, '');
const trimStart = (l) => l.replace(/^[ \t]+/, '');

/**
 * One line tool over a list of lines; answers a new list. Every sort is
 * stable. `random` gives numbers in [0, 1) for the shuffle.
 */
export function lineTransform(lines, tool, random = Math.random) {
  const list = [...lines];
  switch (tool?.kind) {
    case 'sort':
      switch (tool.mode) {
        case 'asc':
          return list.sort(byCodeUnits);
        case 'desc':
          return list.sort((x, y) => byCodeUnits(y, x));
        case 'ascCI':
          return list.sort((x, y) => baseCollator().compare(x, y) || byCodeUnits(x, y));
        case 'descCI':
          return list.sort((x, y) => -(baseCollator().compare(x, y) || byCodeUnits(x, y)));
        case 'numAsc':
          return sortByNumber(list, 1);
        case 'numDesc':
          return sortByNumber(list, -1);
        case 'lenAsc':
          return list.sort((x, y) => x.length - y.length);
        case 'lenDesc':
          return list.sort((x, y) => y.length - x.length);
        default:
          return list;
      }
    case 'unique': {
      const seen = new Set();
      return list.filter((l) => !seen.has(l) && seen.add(l));
    }
    case 'uniqueConsecutive':
      return list.filter((l, i) => i === 0 || l !== list[i - 1]);
    case 'removeEmpty':
      return list.filter((l) => l.length > 0);
    case 'removeBlank':
      return list.filter((l) => l.trim() !== '');
    case 'trimTrailing':
      return list.map(trimEnd);
    case 'trimLeading':
      return list.map(trimStart);
    case 'trimBoth':
      return list.map((l) => trimStart(trimEnd(l)));
    case 'join': {
      if (!list.length) return list;
      const rest = list
        .slice(1)
        .map((l) => l.trim())
        .filter((l) => l !== '');
      return [[trimEnd(list[0]), ...rest].join(' ')];
    }
    case 'reverse':
      return list.reverse();
    case 'shuffle':
      for (let i = list.length - 1; i > 0; i--) {
        const j = Math.floor(random() * (i + 1));
        [list[i], list[j]] = [list[j], list[i]];
      }
      return list;
    default:
      return list;
  }
}

/**
 * The replacement of a line tool: with an empty selection the whole text but
 * one final LF (whole = true), otherwise the selected lines, where a
 * selection ending right after a LF leaves the following line out. Null
 * when nothing changes.
 */
export function applyLineTool(text, a, b, tool, random = Math.random) {
  let from = 0;
  let to = text.length;
  const whole = a === b;
  if (whole) {
    if (text.endsWith('\n')) to--;
  } else {
    from = lineStartAt(text, a);
    to = Math.max(from, text.charCodeAt(b - 1) === 10 ? b - 1 : lineEndAt(text, b));
  }
  const old = text.slice(from, to);
  const out = lineTransform(old.split('\n'), tool, random).join('\n');
  return out === old ? null : { from, to, text: out, whole };
}

const LETTER = /\p{L}/u;
const WORD_PART = /[\p{L}\p{N}'\u2019]/u;

/** Case conversions: "upper", "lower", "title", "sentence", "invert". */
export function caseTransform(text, mode) {
  switch (mode) {
    case 'upper':
      return text.toUpperCase();
    case 'lower':
      return text.toLowerCase();
    case 'invert': {
      let out = '';
      for (const ch of text) {
        const up = ch.toUpperCase();
        out += ch === up ? ch.toLowerCase() : up;
      }
      return out;
    }
    case 'title': {
      let out = '';
      let prev = '';
      for (const ch of text.toLowerCase()) {
        out += LETTER.test(ch) && (prev === '' || !WORD_PART.test(prev)) ? ch.toUpperCase() : ch;
        prev = ch;
      }
      return out;
    }
    case 'sentence':
      return text
        .toLowerCase()
        .replace(/^(\s*)(\p{L})/u, (_, sp, ch) => sp + ch.toUpperCase())
        .replace(/([.!?]\s+)(\p{L})/gu, (_, lead, ch) => lead + ch.toUpperCase());
    default:
      return text;
  }
}

/**
 * Length of the longest common prefix of a and b. Compares in blocks first:
 * a native comparison of 1,024 code units at a time is much faster than a
 * loop over long texts.
 */
export function commonPrefix(a, b) {
  const n = Math.min(a.length, b.length);
  const block = 1024;
  let i = 0;
  while (i + block <= n && a.substr(i, block) === b.substr(i, block)) i += block;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

/** Length of the longest common suffix of a and b, at most `limit`. */
export function commonSuffix(a, b, limit = Math.min(a.length, b.length)) {
  const block = 1024;
  let s = 0;
  while (s + block <= limit && a.substr(a.length - s - block, block) === b.substr(b.length - s - block, block)) s += block;
  while (s < limit && a.charCodeAt(a.length - 1 - s) === b.charCodeAt(b.length - 1 - s)) s++;
  return s;
}
