// The generic line tokenizer, driven by a
// LexicalSpec. One scan per line with simple character tests; no regular
// expression runs over the text.

import { STATE_NONE, blockState, stringState } from './state.js';
import { isDigit, isIdentStart, isIdentPart, isWordChar, findQuote } from './chars.js';

const OPERATORS = [
  '>>>=',
  '===',
  '!==',
  '>>>',
  '<<=',
  '>>=',
  '...',
  '..=',
  '=>',
  '==',
  '!=',
  '<=',
  '>=',
  '&&',
  '||',
  '++',
  '--',
  '+=',
  '-=',
  '*=',
  '/=',
  '%=',
  '&=',
  '|=',
  '^=',
  '??',
  '?.',
  '::',
  '->',
  ':=',
  '**',
  '<<',
  '>>',
];
const SINGLE_OPERATORS = '+-*/%=<>!&|^~?:';
const PUNCTUATION = '(){}[];,.#';

// Operators by their first character code, in list order.
const OPS_BY_FIRST = new Map();
for (const op of OPERATORS) {
  const c = op.charCodeAt(0);
  if (!OPS_BY_FIRST.has(c)) OPS_BY_FIRST.set(c, []);
  OPS_BY_FIRST.get(c).push(op);
}
const CLASS = new Uint8Array(128); // 1 single operator, 2 punctuation
for (const ch of SINGLE_OPERATORS) CLASS[ch.charCodeAt(0)] = 1;
for (const ch of PUNCTUATION) CLASS[ch.charCodeAt(0)] = 2;

const compiled = new WeakMap();

function compile(rules) {
  let c = compiled.get(rules);
  if (c) return c;
  const wordType = new Map();
  for (const w of rules.keywords) wordType.set(w, 'keyword');
  for (const w of rules.types) if (!wordType.has(w)) wordType.set(w, 'type');
  for (const w of rules.constants) if (!wordType.has(w)) wordType.set(w, 'constant');
  const quotes = new Uint8Array(128);
  for (const q of rules.strings) quotes[q.charCodeAt(0)] = 1;
  c = {
    wordType,
    ci: !!rules.caseInsensitive,
    blockOpen: rules.blockComment ? rules.blockComment[0] : '',
    blockClose: rules.blockComment ? rules.blockComment[1] : '',
    blockFirst: rules.blockComment ? rules.blockComment[0].charCodeAt(0) : -1,
    lineComments: rules.lineComments.map((m) => ({
      text: m,
      first: m.charCodeAt(0),
      bounded: m === 'rem' || m === '::',
    })),
    triples: rules.tripleStrings.map((d) => ({ text: d, first: d.charCodeAt(0) })),
    quotes,
    numbers: !!rules.numbers,
    dollarVars: !!rules.dollarVars,
  };
  compiled.set(rules, c);
  return c;
}

// End of a number that starts at `pos`.
function scanNumber(line, pos) {
  const len = line.length;
  const first = line.charCodeAt(pos);
  let i = pos + 1;
  let seenDot = first === 46;
  let seenExp = false;
  if (first === 48 && i < len) {
    const c = line.charCodeAt(i);
    // x X b B o O
    if (c === 120 || c === 88 || c === 98 || c === 66 || c === 111 || c === 79) i++;
  }
  while (i < len) {
    const c = line.charCodeAt(i);
    if (isDigit(c) || c === 95) i++;
    else if (c === 46 && !seenDot && !seenExp) {
      seenDot = true;
      i++;
    } else if ((c === 101 || c === 69) && !seenExp) {
      seenExp = true;
      i++;
      if (i < len) {
        const s = line.charCodeAt(i);
        if (s === 43 || s === 45) i++;
      }
    } else if ((c === 120 || c === 88) && i === pos + 1) i++;
    else break;
  }
  return i;
}

/**
 * Tokenize one line with a lexical rules.
 * @param {string} line
 * @param {import('./specs.js').LexicalSpec} rules
 * @param {import('./state.js').LineState} [state]
 * @returns {import('./state.js').LineResult}
 */
export function tokenizeGeneric(line, rules, state = STATE_NONE) {
  return scanGeneric(line, rules, state, { tokens: [], pos: 0 }, Infinity);
}

/**
 * Tokenizes a line from `part.pos` on, adding to `part.tokens`: answers the
 * line's result once it ends, or null after stopping at the first token
 * boundary at or after `until` (with `part.pos` there), so a line of
 * megabytes can be tokenized a piece at a time. `state` is the line's entry
 * state; between two tokens of a line nothing else is carried.
 * @param {string} line
 * @param {import('./specs.js').LexicalSpec} rules
 * @param {import('./state.js').LineState} state
 * @param {{tokens: import('./state.js').Token[], pos: number}} part
 * @param {number} until
 * @returns {import('./state.js').LineResult|null}
 */
export function scanGeneric(line, rules, state, part, until) {
  const c = compile(rules);
  const tokens = part.tokens;
  const len = line.length;
  let pos = part.pos;

  // continue what the previous line left open.
  if (pos > 0) {
    // the line was begun by an earlier piece
  } else if (state && state.kind === 'block') {
    const i = line.indexOf(state.close);
    if (i < 0) {
      if (len > 0) tokens.push({ start: 0, end: len, type: 'comment' });
      return { tokens, state };
    }
    pos = i + state.close.length;
    if (pos > 0) tokens.push({ start: 0, end: pos, type: 'comment' });
  } else if (state && state.kind === 'string') {
    const d = state.delim;
    const i = d.length === 1 ? findQuote(line, 0, d) : line.indexOf(d);
    if (i < 0) {
      if (len > 0) tokens.push({ start: 0, end: len, type: 'string' });
      return { tokens, state };
    }
    pos = i + d.length;
    tokens.push({ start: 0, end: pos, type: 'string' });
  }

  const { wordType, ci, blockOpen, blockClose, blockFirst, lineComments, triples, quotes } = c;

  // A preprocessor line: "#", blanks, the directive's name as one keyword,
  // and after "include" or "import" a "<header>" as a string.
  if (pos === 0 && rules.preprocessor && (!state || state.kind === 'none')) {
    let h = 0;
    while (h < len && (line.charCodeAt(h) === 32 || line.charCodeAt(h) === 9)) h++;
    if (line.charCodeAt(h) === 35) {
      let e = h + 1;
      while (e < len && (line.charCodeAt(e) === 32 || line.charCodeAt(e) === 9)) e++;
      const nameAt = e;
      while (e < len && isIdentPart(line.charCodeAt(e))) e++;
      tokens.push({ start: h, end: e, type: 'keyword' });
      pos = e;
      const name = line.slice(nameAt, e);
      if (name === 'include' || name === 'include_next' || name === 'import') {
        let a = e;
        while (a < len && (line.charCodeAt(a) === 32 || line.charCodeAt(a) === 9)) a++;
        const close = line.charCodeAt(a) === 60 ? line.indexOf('>', a + 1) : -1;
        if (close > a) {
          tokens.push({ start: a, end: close + 1, type: 'string' });
          pos = close + 1;
        }
      }
    }
  }

  scan: while (pos < len) {
    if (pos >= until) {
      part.pos = pos;
      return null;
    }
    const ch = line.charCodeAt(pos);
    // white space
    if (ch === 32 || ch === 9) {
      pos++;
      continue;
    }

    // block comment opener
    if (ch === blockFirst && line.startsWith(blockOpen, pos)) {
      const k = line.indexOf(blockClose, pos + blockOpen.length);
      if (k < 0) {
        tokens.push({ start: pos, end: len, type: 'comment' });
        return { tokens, state: blockState(blockClose) };
      }
      const end = k + blockClose.length;
      tokens.push({ start: pos, end, type: 'comment' });
      pos = end;
      continue;
    }

    // line comment
    for (let m = 0; m < lineComments.length; m++) {
      const lc = lineComments[m];
      if (ch !== lc.first || !line.startsWith(lc.text, pos)) continue;
      if (lc.bounded) {
        const after = pos + lc.text.length;
        if (after < len && isWordChar(line.charCodeAt(after))) continue;
      }
      tokens.push({ start: pos, end: len, type: 'comment' });
      return { tokens, state: STATE_NONE };
    }

    // triple-quoted string
    for (let t = 0; t < triples.length; t++) {
      const tr = triples[t];
      if (ch !== tr.first || !line.startsWith(tr.text, pos)) continue;
      const k = line.indexOf(tr.text, pos + 3);
      if (k < 0) {
        tokens.push({ start: pos, end: len, type: 'string' });
        return { tokens, state: stringState(tr.text) };
      }
      tokens.push({ start: pos, end: k + 3, type: 'string' });
      pos = k + 3;
      continue scan;
    }

    // quoted string
    if (ch < 128 && quotes[ch] === 1) {
      const q = line[pos];
      const k = findQuote(line, pos + 1, q);
      if (k < 0) {
        tokens.push({ start: pos, end: len, type: 'string' });
        return { tokens, state: stringState(q) };
      }
      tokens.push({ start: pos, end: k + 1, type: 'string' });
      pos = k + 1;
      continue;
    }

    // number
    if (c.numbers && (isDigit(ch) || (ch === 46 && pos + 1 < len && isDigit(line.charCodeAt(pos + 1))))) {
      const end = scanNumber(line, pos);
      tokens.push({ start: pos, end, type: 'number' });
      pos = end;
      continue;
    }

    // "$" and an identifier: a variable. Tried before the
    // identifier rule, which would otherwise take "$name" as a plain word.
    if (ch === 36 && c.dollarVars && pos + 1 < len && isIdentStart(line.charCodeAt(pos + 1))) {
      let e = pos + 2;
      while (e < len && isIdentPart(line.charCodeAt(e))) e++;
      tokens.push({ start: pos, end: e, type: 'variable' });
      pos = e;
      continue;
    }

    // identifier
    if (isIdentStart(ch)) {
      let e = pos + 1;
      while (e < len && isIdentPart(line.charCodeAt(e))) e++;
      const last = tokens.length ? tokens[tokens.length - 1] : null;
      if (last && last.end - last.start === 1 && last.type === 'punctuation' && line.charCodeAt(last.start) === 46) {
        tokens.push({ start: pos, end: e, type: 'property' });
      } else {
        const word = line.slice(pos, e);
        const type = wordType.size ? wordType.get(ci ? word.toUpperCase() : word) : undefined;
        if (type) tokens.push({ start: pos, end: e, type });
        else {
          let n = e;
          while (n < len) {
            const s = line.charCodeAt(n);
            if (s !== 32 && s !== 9) break;
            n++;
          }
          if (n < len && line.charCodeAt(n) === 40) tokens.push({ start: pos, end: e, type: 'function' });
        }
      }
      pos = e;
      continue;
    }

    // "%" variables
    if (ch === 37 && c.dollarVars && pos + 1 < len) {
      const k = line.indexOf('%', pos + 1);
      if (k >= 0) {
        tokens.push({ start: pos, end: k + 1, type: 'variable' });
        pos = k + 1;
      } else pos++;
      continue;
    }

    if (ch < 128) {
      // operators
      const ops = OPS_BY_FIRST.get(ch);
      if (ops) {
        for (let o = 0; o < ops.length; o++) {
          const op = ops[o];
          if (line.startsWith(op, pos)) {
            tokens.push({ start: pos, end: pos + op.length, type: 'operator' });
            pos += op.length;
            continue scan;
          }
        }
      }
      const k = CLASS[ch];
      if (k === 1) {
        tokens.push({ start: pos, end: pos + 1, type: 'operator' });
        pos++;
        continue;
      }
      // punctuation
      if (k === 2) {
        tokens.push({ start: pos, end: pos + 1, type: 'punctuation' });
        pos++;
        continue;
      }
    }
    // anything else
    pos++;
  }
  return { tokens, state: STATE_NONE };
}
