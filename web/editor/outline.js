// Symbols per line for the outline, the breadcrumbs and go to anything:
// functions, methods, types, headings and sections, found by per-language
// rules and nested by indentation or heading level.
//
// Every rule sees at most the first 1,000 characters of a line and none has
// two repeats that can share characters, so a long line (a minified file, a
// line of blanks) costs time in proportion to its length.

import { tokenizeLine, STATE_NONE } from './highlight/index.js';

export const OUTLINE_LINE_CUT = 1000;
export const OUTLINE_MAX_DEPTH = 20;

// The mark of each kind: a letter the interface fonts have, or null where the
// style sheet draws it (`.kind-<kind>`): symbol characters would send the web
// view searching the system's fonts the first time one is shown.
export const OUTLINE_KINDS = Object.freeze({
  function: 'ƒ',
  method: 'ƒ',
  type: null,
  heading: '§',
  section: null,
  macro: null,
});

/** Names that look like methods but are keywords opening a block. */
export const NOT_METHODS = new Set([
  'if',
  'for',
  'while',
  'switch',
  'case',
  'catch',
  'return',
  'function',
  'class',
  'else',
  'do',
  'try',
  'finally',
  'new',
  'await',
  'delete',
  'typeof',
  'throw',
  'with',
  'foreach',
  'using',
  'lock',
  'fixed',
  'match',
  'when',
  'constructor',
]);

const TYPE_RULE =
  /^\s*(?:export\s+)?(?:(?:abstract|sealed|final|open)\s+)?(?:class|struct|enum|interface|trait|impl|object|type|namespace|module|record)\s+([A-Za-z_]\w*)/;
const FN_KEYWORD_RULE = /^\s*(?:export\s+)?(?:pub\s+)?(?:async\s+)?(?:fn|func|function|def|sub)\s+([A-Za-z_]\w*)/;
const VAR_FN_RULE = /^\s*(?:export\s+)?(?:const|let|var)\s+([A-Za-z_$][\w$]*)\s*=\s*(?:async\b\s*)?[(A-Za-z_]/;
const DECL_WORD = /^[A-Za-z_][\w.<>,[\]? ]*$/;
const METHOD_HEAD = /^\s+(?:(?:public|private|protected|static|async|override|readonly|get|set|abstract|virtual|inline|export)\s+)*([A-Za-z_$][\w$]*)\s*\(/;

const isSpace = (c) => c === ' ' || c === '\t' || c === '\f' || c === '\v' || c === '\r' || c === '\u00a0' || c === '\ufeff';
const isWord = (c) => /\w/.test(c);

// Rule 3: a declaration word (a return type, say), white space, the name and
// "(". The name is the word just before the first "(", so the line is read
// once instead of trying every split of the words before it.
function declaration(line) {
  const paren = line.indexOf('(');
  if (paren < 0) return null;
  let end = paren;
  while (end > 0 && isSpace(line[end - 1])) end--;
  let start = end;
  while (start > 0 && isWord(line[start - 1])) start--;
  if (start === end || !/[A-Za-z_]/.test(line[start])) return null;
  let before = start;
  while (before > 0 && isSpace(line[before - 1])) before--;
  if (before === start) return null;
  let head = line.slice(0, before).trimStart();
  if (!DECL_WORD.test(head)) {
    const exported = /^export\s/.exec(head);
    if (!exported) return null;
    head = head.slice(6).trimStart();
    if (!DECL_WORD.test(head)) return null;
  }
  return line.slice(start, end);
}

// Rule 5: an indented method head ending in "{": modifiers, the name, the
// parameters (no ";" or "{"), an optional ": type", then only blanks.
function method(line) {
  const head = METHOD_HEAD.exec(line);
  if (!head) return null;
  let end = line.length;
  while (end > 0 && isSpace(line[end - 1])) end--;
  if (line[end - 1] !== '{') return null;
  const rest = line.slice(head[0].length, end - 1);
  if (rest.includes(';') || rest.includes('{')) return null;
  // Some ")" must be followed by blanks and then nothing, or a ":".
  for (let i = 0; i < rest.length; i++) {
    if (rest[i] !== ')') continue;
    let j = i + 1;
    while (j < rest.length && isSpace(rest[j])) j++;
    if (j === rest.length || rest[j] === ':') return NOT_METHODS.has(head[1].toLowerCase()) ? null : head[1];
  }
  return null;
}

// A Markdown heading's text without trailing blanks and closing "#"s.
function headingText(rest) {
  let end = rest.length;
  while (end > 0 && isSpace(rest[end - 1])) end--;
  let hashes = end;
  while (hashes > 0 && rest[hashes - 1] === '#') hashes--;
  if (hashes < end && (hashes === 0 || isSpace(rest[hashes - 1]))) end = hashes;
  while (end > 0 && isSpace(rest[end - 1])) end--;
  return rest.slice(0, end);
}

const rx = (kind, re) => (line) => {
  const m = re.exec(line);
  return m ? { kind, name: m[1] } : null;
};

const GENERIC = [
  rx('type', TYPE_RULE),
  rx('function', FN_KEYWORD_RULE),
  (line) => {
    const name = declaration(line);
    return name ? { kind: 'function', name } : null;
  },
  rx('function', VAR_FN_RULE),
  (line) => {
    const name = method(line);
    return name ? { kind: 'method', name } : null;
  },
];

const OWN = {
  python: [rx('type', /^class\s+([A-Za-z_]\w*)/), rx('function', /^def\s+([A-Za-z_]\w*)/), rx('method', /^\s+def\s+([A-Za-z_]\w*)/)],
  markdown: [
    (line) => {
      const m = /^(#{1,6})[ \t]+(.*)$/.exec(line);
      return m ? { kind: 'heading', name: headingText(m[2]), level: m[1].length } : null;
    },
  ],
  shell: [rx('function', /^\s*(?:function\s+)?([A-Za-z_][\w.:-]*)\s*\( *\)\s*(?:\{\s*)?$/)],
  // "NAME := value" and "NAME ::= value" are assignments, not targets.
  makefile: [rx('section', /^([A-Za-z_][\w./-]*)\s*:(?!:?=)/)],
  ini: [rx('section', /^\s*\[([^\]]+)\]/)],
  toml: [rx('section', /^\s*\[+([^[\]]+)\]/)],
  sql: [rx('function', /^\s*(?:create\s+)?(?:or\s+replace\s+)?(?:function|procedure)\s+([\w.$"]+)/i)],
};

// The line with what the highlighter colours as a comment or a string
// blanked out (columns kept), so that no rule names a word of a licence
// text or a message. `carry.state` is the highlighter's state between lines.
function codeOnly(languageId, line, carry) {
  const { tokens, state } = tokenizeLine(languageId, line, carry.state);
  carry.state = state;
  let out = null;
  for (const t of tokens) {
    if (t.type !== 'comment' && t.type !== 'string') continue;
    out ??= line.split('');
    for (let k = t.start; k < t.end && k < out.length; k++) out[k] = ' ';
  }
  return out ? out.join('') : line;
}

/**
 * [{line, name, kind}] of a text, the first rule that names something on each
 * line outside comments and strings. `carry` keeps the highlighter's state
 * from one piece of a text to the next.
 */
export function outlineSymbols(languageId, text, carry = { state: STATE_NONE }) {
  const rules = OWN[languageId] || GENERIC;
  const out = [];
  const lines = String(text).split('\n');
  for (let i = 0; i < lines.length; i++) {
    const cut = lines[i].length > OUTLINE_LINE_CUT ? lines[i].slice(0, OUTLINE_LINE_CUT) : lines[i];
    const line = codeOnly(languageId, cut, carry);
    for (const rule of rules) {
      const found = rule(line);
      if (!found) continue;
      const name = found.name.trim();
      if (!name) continue;
      const symbol = { line: i, name, kind: found.kind };
      if (found.level) Object.defineProperty(symbol, 'level', { value: found.level, enumerable: false });
      out.push(symbol);
      break;
    }
  }
  return out;
}

/** A line's indentation: a space counts 1, a tab 4. */
export function indentWidth(line) {
  let w = 0;
  for (const c of line) {
    if (c === ' ') w += 1;
    else if (c === '\t') w += 4;
    else break;
  }
  return w;
}

/** The symbols with their depth: headings by level, others by indentation. */
export function outlineItems(languageId, text) {
  const symbols = outlineSymbols(languageId, text);
  if (!symbols.length) return [];
  return outlineDepths(symbols, String(text).split('\n'));
}

/** Depths of symbols found in `lines` (see `outlineItems`). */
export function outlineDepths(symbols, lines) {
  return outlineDepthsBy(symbols, (s) => indentWidth(lines[s.line]));
}

/** Depths of symbols whose indentation `widthOf(symbol, index)` tells. */
export function outlineDepthsBy(symbols, widthOf) {
  const stack = [];
  return symbols.map((s, k) => {
    const width = s.kind === 'heading' ? Math.max(0, (s.level ?? 1) - 1) : widthOf(s, k);
    while (stack.length && width <= stack[stack.length - 1]) stack.pop();
    const depth = Math.min(stack.length, OUTLINE_MAX_DEPTH);
    stack.push(width);
    return { line: s.line, name: s.name, kind: s.kind, depth };
  });
}

/** The items that enclose a line, outermost first. */
export function outlineTrail(items, line) {
  const chain = [];
  for (const item of items) {
    if (item.line > line) break;
    chain.length = Math.min(chain.length, item.depth);
    chain[item.depth] = item;
  }
  return chain.filter(Boolean);
}
