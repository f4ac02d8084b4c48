// The editor's fold rules: for the line holding an offset, the range that
// folding hides, tried rule by rule (block comment, structured text, tags,
// keyword blocks, brackets, indentation); the first rule with a range wins.
// Every scan is bounded so that folding never walks a whole large document.
//
// The document is anything with `lineAt(offset)`, `line(n)` (1-based),
// `lines`, `length` and `sliceString(from, to)`: a CodeMirror text.

/** Lines looked at below the fold line. */
export const FOLD_LINES = 20000;
/** Characters looked at ahead for a closing bracket, tag or comment marker. */
export const FOLD_CHARS = 200000;
/**
 * Characters of the fold line itself that the comment, tag, keyword and
 * bracket rules read: its last ones. A minified line of megabytes is not
 * walked whole at every change (the fold gutter asks for every line in view
 * after each key).
 */
export const FOLD_LINE_CHARS = 10000;

const SLASH_STAR = [
  'rust',
  'javascript',
  'typescript',
  'jsx',
  'tsx',
  'jsonc',
  'css',
  'scss',
  'less',
  'c',
  'cpp',
  'csharp',
  'java',
  'kotlin',
  'go',
  'php',
  'swift',
  'sql',
  'dart',
];
const ANGLE = ['html', 'xml', 'markdown', 'php'];

/** The block-comment marker pairs of a language, in the order they are tried. */
export function commentPairsOf(lang) {
  const pairs = [];
  if (SLASH_STAR.includes(lang)) pairs.push(['/*', '*/']);
  if (ANGLE.includes(lang)) pairs.push(['<!--', '-->']);
  if (lang === 'lua') pairs.push(['--[[', ']]']);
  return pairs;
}

const VOID_ELEMENTS = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source', 'track', 'wbr']);

// A line that starts with another character is not blank, and not a fence
// or a heading either: most lines are told without a pattern.
const startsBlank = (text) => {
  const c = text.charCodeAt(0);
  return c === 32 || c === 9;
};
const isBlank = (text) => text.length === 0 || (startsBlank(text) && /^[ \t]*$/.test(text));

/**
 * Calls `visit(number, text)` for the lines below `line`, up to FOLD_LINES
 * of them, in order, until it answers true; answers the number of the line
 * it stopped at, or 0. The lines are read on from one to the next (a text's
 * own line iterator, where it has one) rather than each looked up from the
 * top of the text.
 */
function eachLineBelow(doc, line, visit) {
  const last = Math.min(doc.lines, line.number + FOLD_LINES);
  let n = line.number + 1;
  if (n > last) return 0;
  if (typeof doc.iterLines === 'function') {
    const it = doc.iterLines(n, last + 1);
    for (; !it.next().done; n++) if (visit(n, it.value)) return n;
    return 0;
  }
  for (; n <= last; n++) if (visit(n, doc.line(n).text)) return n;
  return 0;
}

/** The first look ahead; each next one is four times longer, up to FOLD_CHARS. */
const FIRST_LOOK = 2048;

/**
 * Looks ahead of `from` in growing windows: `find(text)` answers a result,
 * or undefined when the window ends before it knows. A closer near the fold
 * line is found without copying 200,000 characters of the text for it.
 */
function scanAhead(doc, from, find) {
  const end = Math.min(doc.length, from + FOLD_CHARS);
  for (let size = FIRST_LOOK; ; size *= 4) {
    const to = Math.min(end, from + size);
    const got = find(doc.sliceString(from, to));
    if (got !== undefined) return got;
    if (to >= end) return null;
  }
}

// Rule 1: an opener on the line whose closer lies beyond the line.
function blockCommentRange(doc, line, lang) {
  for (const [open, close] of commentPairsOf(lang)) {
    const at = line.text.lastIndexOf(open);
    if (at < 0) continue;
    if (line.text.indexOf(close, at + open.length) >= 0) continue;
    const start = line.from + at + open.length;
    const found = scanAhead(doc, start, (text) => {
      const i = text.indexOf(close);
      return i < 0 ? undefined : i;
    });
    if (found === null) continue;
    const closeAt = start + found;
    if (closeAt > line.to) return { from: line.to, to: closeAt };
  }
  return null;
}

// A section from the line's end to the end of the last non-blank line before
// the first line for which `ends` answers true (or within the look-ahead).
function sectionRange(doc, line, ends) {
  let lastFull = line.number;
  eachLineBelow(doc, line, (n, text) => {
    if (ends(text)) return true;
    if (!isBlank(text)) lastFull = n;
    return false;
  });
  if (lastFull === line.number) return null;
  return { from: line.to, to: doc.line(lastFull).to };
}

const FENCE = /^[ \t]*(```|~~~)/;
const HEADING = /^(#{1,6})\s/;
const INI_SECTION = /^[ \t]*\[[^\]]+\]/;

// Rule 2: fences and headings of markdown, sections of ini and toml, diff files and hunks.
function structuredRange(doc, line, lang) {
  const text = line.text;
  if (lang === 'markdown') {
    const fence = FENCE.exec(text);
    if (fence) {
      const marker = fence[1];
      const n = eachLineBelow(doc, line, (_, text) => text.replace(/^\s+/, '').startsWith(marker));
      if (!n || n === line.number + 1) return null;
      return { from: line.to, to: doc.line(n - 1).to };
    }
    const heading = HEADING.exec(text);
    if (heading) {
      const level = heading[1].length;
      let inCode = false;
      return sectionRange(doc, line, (t) => {
        const c = t.charCodeAt(0);
        if (c !== 35 && c !== 96 && c !== 126 && c !== 32 && c !== 9) return false;
        if (FENCE.test(t)) {
          inCode = !inCode;
          return false;
        }
        if (inCode) return false;
        const h = HEADING.exec(t);
        return !!h && h[1].length <= level;
      });
    }
    return null;
  }
  if (lang === 'ini' || lang === 'toml') {
    if (!INI_SECTION.test(text)) return null;
    return sectionRange(doc, line, (t) => INI_SECTION.test(t));
  }
  if (lang === 'diff') {
    if (text.startsWith('diff ')) return sectionRange(doc, line, (t) => t.startsWith('diff '));
    if (text.startsWith('@@')) return sectionRange(doc, line, (t) => t.startsWith('@@') || t.startsWith('diff '));
  }
  return null;
}

const TAG = /<(\/?)([A-Za-z][A-Za-z0-9_:.-]*)([^>]*)>/g;

// Rule 3: the last tag opened on the line and not closed there.
function tagRange(doc, line, lang) {
  if (lang !== 'html' && lang !== 'xml') return null;
  const html = lang === 'html';
  const norm = (name) => (html ? name.toLowerCase() : name);
  const stack = [];
  TAG.lastIndex = 0;
  for (let m; (m = TAG.exec(line.text));) {
    const closing = m[1] === '/';
    const name = norm(m[2]);
    const selfClosing = m[3].endsWith('/');
    if (closing) {
      if (stack.length && stack[stack.length - 1].name === name) stack.pop();
    } else if (!selfClosing && !(html && VOID_ELEMENTS.has(name))) {
      stack.push({ name, end: line.from + m.index + m[0].length });
    }
  }
  if (!stack.length) return null;
  const open = stack[stack.length - 1];
  const re = new RegExp(`<(/?)(${open.name.replace(/[.]/g, '\\.')})(?=[\\s/>])([^>]*)>`, html ? 'gi' : 'g');
  // A tag cut by a window's end does not match in it, and every whole tag
  // before the cut matches as in the longer text: the first window that
  // brings the depth to zero answers as the whole look-ahead would.
  return scanAhead(doc, open.end, (text) => {
    re.lastIndex = 0;
    let depth = 1;
    for (let m; (m = re.exec(text));) {
      if (m[1] === '/') depth--;
      else if (!m[3].endsWith('/')) depth++;
      if (depth === 0) {
        const closeAt = open.end + m.index;
        return closeAt > line.to ? { from: open.end, to: closeAt } : null;
      }
    }
    return undefined;
  });
}

const KEYWORD_LANGS = new Set(['shell', 'ruby', 'lua', 'sql', 'makefile']);

function stripForWeight(text, lang) {
  let out = text.replace(/"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'/g, (q) => q[0] + q[0]);
  const marker = lang === 'lua' || lang === 'sql' ? '--' : '#';
  const at = out.indexOf(marker);
  if (at >= 0) out = out.slice(0, at);
  return out;
}

/** The block weight of a line for the keyword-block rule. */
export function keywordWeight(text, lang) {
  const words = stripForWeight(text, lang).match(/[A-Za-z_][A-Za-z0-9_]*/g) || [];
  let w = 0;
  switch (lang) {
    case 'shell':
      for (const x of words) {
        if (x === 'if' || x === 'case' || x === 'do') w++;
        else if (x === 'fi' || x === 'esac' || x === 'done') w--;
      }
      return w;
    case 'ruby':
      words.forEach((x, i) => {
        if (['def', 'class', 'module', 'case', 'begin', 'do'].includes(x)) w++;
        else if (i === 0 && ['if', 'unless', 'while', 'until'].includes(x)) w++;
        else if (x === 'end') w--;
      });
      return w;
    case 'lua':
      for (const x of words) {
        if (['function', 'do', 'if', 'repeat'].includes(x)) w++;
        else if (x === 'end' || x === 'until') w--;
      }
      return w;
    case 'sql': {
      const up = words.map((x) => x.toUpperCase());
      up.forEach((x, i) => {
        const next = up[i + 1];
        if (x === 'BEGIN' && next !== 'TRAN' && next !== 'TRANSACTION') w++;
        else if (x === 'CASE') w++;
        else if (x === 'END' && !['IF', 'LOOP', 'WHILE', 'REPEAT'].includes(next)) w--;
      });
      return w;
    }
    case 'makefile': {
      const first = words[0];
      if (['ifeq', 'ifneq', 'ifdef', 'ifndef', 'define'].includes(first)) return 1;
      if (first === 'endif' || first === 'endef') return -1;
      return 0;
    }
    default:
      return 0;
  }
}

// Rule 4: keyword blocks.
function keywordRange(doc, line, lang) {
  if (!KEYWORD_LANGS.has(lang)) return null;
  let sum = keywordWeight(line.text, lang);
  if (sum <= 0) return null;
  const n = eachLineBelow(doc, line, (_, text) => (sum += keywordWeight(text, lang)) <= 0);
  if (!n || n - 1 === line.number) return null;
  return { from: line.to, to: doc.line(n - 1).to };
}

const CLOSER = { '{': '}', '[': ']', '(': ')' };
const OPENER = { '}': '{', ']': '[', ')': '(' };

// Rule 5: the last bracket left open on the line.
function bracketRange(doc, line) {
  const stack = [];
  const text = line.text;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (CLOSER[c]) stack.push(i);
    else if (OPENER[c] && stack.length && text[stack[stack.length - 1]] === OPENER[c]) stack.pop();
  }
  if (!stack.length) return null;
  const at = stack[stack.length - 1];
  const open = text[at];
  const close = CLOSER[open];
  const start = line.from + at + 1;
  return scanAhead(doc, start, (rest) => {
    let depth = 1;
    for (let i = 0; i < rest.length; i++) {
      const c = rest[i];
      if (c === open) depth++;
      else if (c === close && --depth === 0) {
        const closeAt = start + i;
        return closeAt > line.to ? { from: start, to: closeAt } : null;
      }
    }
    return undefined;
  });
}

/** The visual width of a line's leading spaces and tabs. */
export function indentWidth(text, tabWidth) {
  const w = Math.max(1, tabWidth | 0);
  let col = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 32) col++;
    else if (c === 9) col = (Math.floor(col / w) + 1) * w;
    else break;
  }
  return col;
}

/** How much of a long line's start is read for its indentation. */
const HEAD_CHARS = 256;

// The start of a long line, enough to tell its indentation and whether it is
// blank; a line of ordinary length, or one that starts with that many spaces
// and tabs, whole.
function lineHead(line) {
  if (line.text.length <= FOLD_LINE_CHARS) return line.text;
  const head = line.text.slice(0, HEAD_CHARS);
  return isBlank(head) ? line.text : head;
}

// Rule 6: the following lines indented deeper than this one.
function indentRange(doc, line, tabWidth) {
  const head = lineHead(line);
  if (isBlank(head)) return null;
  const base = indentWidth(head, tabWidth);
  let lastDeeper = 0;
  eachLineBelow(doc, line, (n, text) => {
    if (isBlank(text)) return false;
    if (indentWidth(text, tabWidth) <= base) return true;
    lastDeeper = n;
    return false;
  });
  return lastDeeper ? { from: line.to, to: doc.line(lastDeeper).to } : null;
}

/**
 * The fold range of the line holding `offset`, or null.
 * @param {import('@codemirror/state').Text} doc
 * @param {number} offset
 * @param {number} tabWidth
 * @param {string} lang language id
 * @returns {{from: number, to: number}|null}
 */
export function foldRangeAt(doc, offset, tabWidth, lang) {
  const line = doc.lineAt(Math.min(Math.max(0, offset), doc.length));
  const tail = lineTail(line);
  return (
    blockCommentRange(doc, tail, lang) ||
    structuredRange(doc, line, lang) ||
    tagRange(doc, tail, lang) ||
    keywordRange(doc, tail, lang) ||
    bracketRange(doc, tail) ||
    indentRange(doc, line, tabWidth)
  );
}

/** Languages whose structured rule may read a line whole: fences, headings, sections, hunks. */
const WHOLE_LINE_LANGS = new Set(['markdown', 'ini', 'toml', 'diff']);

/**
 * The part of a long line that no rule reads, as document offsets
 * `{from, to}`: everything after its first character that is not a space or
 * a tab, up to its last FOLD_LINE_CHARS characters. An edit inside it, of
 * no line break, leaves the line's fold range as it was, moved with the
 * text after the edit. Null for a line of ordinary length, or one a rule of
 * the language may read whole.
 * @param {{from: number, to: number, text: string}} line
 * @param {string} lang
 */
export function unreadPart(line, lang) {
  if (line.text.length <= FOLD_LINE_CHARS || WHOLE_LINE_LANGS.has(lang)) return null;
  const head = lineHead(line);
  const lead = /^[ \t]*/.exec(head)[0].length;
  const from = line.from + lead + 1;
  const to = line.to - FOLD_LINE_CHARS;
  return from < to ? { from, to } : null;
}

// The line as the scanning rules see it: a long one cut to its last
// FOLD_LINE_CHARS characters, with its number and end kept.
function lineTail(line) {
  if (line.text.length <= FOLD_LINE_CHARS) return line;
  const cut = line.text.length - FOLD_LINE_CHARS;
  return { number: line.number, from: line.from + cut, to: line.to, text: line.text.slice(cut) };
}
