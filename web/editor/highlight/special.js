// The special tokenizers: markup (html, xml), markdown, yaml,
// ini, env, diff and log. Each takes a line and its entry state and gives
// {tokens, state}.

import { STATE_NONE, blockState, fenceState } from './state.js';
import { isLetter, isDigit, isWordChar, isWhite, isSpaceOrTab, skipSpaces, findQuote } from './chars.js';

const tok = (start, end, type) => ({ start, end, type });
const none = (tokens) => ({ tokens, state: STATE_NONE });

// ---------------------------------------------------------------- markup

const isTagNameChar = (c) => isLetter(c) || isDigit(c) || c === 95 || c === 58 || c === 46 || c === 45;
const isAttrStart = (c) => isLetter(c) || c === 95 || c === 64 || c === 58;
const isAttrChar = (c) => isAttrStart(c) || isDigit(c) || c === 46 || c === 45;

/** html and xml. */
export function tokenizeMarkup(line, state = STATE_NONE) {
  const tokens = [];
  const len = line.length;
  let pos = 0;
  if (state && state.kind === 'block') {
    const k = line.indexOf('-->');
    if (k < 0) {
      if (len) tokens.push(tok(0, len, 'comment'));
      return { tokens, state: blockState('-->') };
    }
    tokens.push(tok(0, k + 3, 'comment'));
    pos = k + 3;
  }
  while (pos < len) {
    const lt = line.indexOf('<', pos);
    if (lt < 0) break;
    if (line.startsWith('<!--', lt)) {
      const k = line.indexOf('-->', lt + 4);
      if (k < 0) {
        tokens.push(tok(lt, len, 'comment'));
        return { tokens, state: blockState('-->') };
      }
      tokens.push(tok(lt, k + 3, 'comment'));
      pos = k + 3;
      continue;
    }
    let j = lt + 1;
    if (j < len && line.charCodeAt(j) === 47) {
      // A closing tag: "</" is punctuation when the tag's ">" is on the line.
      j++;
      if (line.indexOf('>', j) >= 0) tokens.push(tok(lt, j, 'punctuation'));
    }
    const next = line.charCodeAt(j);
    if (next === 33 || next === 63) {
      // "<!" and "<?": skipped to after the next ">" without tokens.
      const gt = line.indexOf('>', j);
      pos = gt < 0 ? len : gt + 1;
      continue;
    }
    let e = j;
    while (e < len && isTagNameChar(line.charCodeAt(e))) e++;
    if (e > j) tokens.push(tok(j, e, 'tag'));
    pos = e;
    // Attributes and values up to ">".
    while (pos < len) {
      const c = line.charCodeAt(pos);
      if (c === 62) {
        pos++;
        break;
      }
      if (c === 34 || c === 39) {
        const k = line.indexOf(line[pos], pos + 1);
        if (k < 0) {
          tokens.push(tok(pos, len, 'string'));
          return none(tokens);
        }
        tokens.push(tok(pos, k + 1, 'string'));
        pos = k + 1;
        continue;
      }
      if (isAttrStart(c)) {
        let a = pos + 1;
        while (a < len && isAttrChar(line.charCodeAt(a))) a++;
        tokens.push(tok(pos, a, 'attr'));
        pos = a;
        continue;
      }
      pos++;
    }
  }
  return none(tokens);
}

// -------------------------------------------------------------- markdown

/** markdown. */
export function tokenizeMarkdown(line, state = STATE_NONE) {
  const tokens = [];
  const len = line.length;
  const off = skipSpaces(line);

  // 1. Inside a code fence.
  if (state && state.kind === 'fence') {
    if (len) tokens.push(tok(0, len, 'code'));
    const closes = off < len && line[off] === state.marker;
    return { tokens, state: closes ? STATE_NONE : state };
  }
  if (off >= len) return none(tokens);

  const first = line.charCodeAt(off);
  // 2. Headings and fences.
  if (first === 35) {
    let n = off;
    while (n < len && line.charCodeAt(n) === 35) n++;
    const count = n - off;
    if (count <= 6 && n < len && isWhite(line.charCodeAt(n))) {
      tokens.push(tok(0, len, 'heading'));
      return none(tokens);
    }
  }
  if (first === 96 || first === 126) {
    let n = off;
    while (n < len && line.charCodeAt(n) === first) n++;
    if (n - off >= 3) {
      tokens.push(tok(0, len, 'code'));
      const marker = line[off];
      if (line.indexOf(marker, n) < 0) return { tokens, state: fenceState(marker) };
      return none(tokens);
    }
  }

  // 3. Rules, quotes and list markers.
  if (first === 45 || first === 42 || first === 95) {
    // A rule: the line (after its indentation) is nothing but the run.
    let n = off;
    while (n < len && line.charCodeAt(n) === first) n++;
    if (n - off >= 3 && n === len) {
      tokens.push(tok(0, len, 'comment'));
      return none(tokens);
    }
  }
  let p = off;
  if (line.charCodeAt(p) === 62) {
    tokens.push(tok(p, p + 1, 'punctuation'));
    p = skipSpaces(line, p + 1);
  }
  if (p < len) {
    const c = line.charCodeAt(p);
    if ((c === 45 || c === 42 || c === 43) && p + 1 < len && isWhite(line.charCodeAt(p + 1))) {
      tokens.push(tok(p, p + 1, 'punctuation'));
      p++;
    } else if (isDigit(c)) {
      let d = p;
      while (d < len && isDigit(line.charCodeAt(d))) d++;
      if (d < len && line.charCodeAt(d) === 46 && d + 1 < len && isWhite(line.charCodeAt(d + 1))) {
        tokens.push(tok(p, d + 1, 'punctuation'));
        p = d + 1;
      }
    }
  }

  // 4. Inline code, links and emphasis.
  while (p < len) {
    const c = line.charCodeAt(p);
    if (c === 96) {
      const k = line.indexOf('`', p + 1);
      if (k >= 0) {
        tokens.push(tok(p, k + 1, 'code'));
        p = k + 1;
        continue;
      }
      p++;
      continue;
    }
    if (c === 91) {
      const k = line.indexOf('](', p + 1);
      if (k >= 0) {
        const m = line.indexOf(')', k + 2);
        if (m >= 0) {
          tokens.push(tok(p, k + 1, 'link'));
          tokens.push(tok(k + 1, m + 1, 'link'));
          p = m + 1;
          continue;
        }
      }
      p++;
      continue;
    }
    if (c === 42 || c === 95) {
      let n = 1;
      while (n < 3 && p + n < len && line.charCodeAt(p + n) === c) n++;
      const marker = line.slice(p, p + n);
      const k = line.indexOf(marker, p + n);
      if (k >= 0) {
        tokens.push(tok(p, p + n, 'emphasis'));
        tokens.push(tok(k, k + n, 'emphasis'));
        p = k + n;
      } else p += n;
      continue;
    }
    p++;
  }
  return none(tokens);
}

// ------------------------------------------------------------------ yaml

const YAML_CONSTANTS = new Set(['true', 'false', 'null', 'yes', 'no', 'on', 'off']);
// letters, digits, "_", ".", "@", quotes and "-"
const isYamlKeyChar = (c) => isLetter(c) || isDigit(c) || c === 95 || c === 46 || c === 64 || c === 34 || c === 39 || c === 45;

/** yaml. */
export function tokenizeYaml(line) {
  const tokens = [];
  const len = line.length;
  let p = skipSpaces(line);
  if (p >= len) return none(tokens);
  if (line.charCodeAt(p) === 35) {
    tokens.push(tok(p, len, 'comment'));
    return none(tokens);
  }
  // A key and its ":", or a list dash.
  let k = p;
  while (k < len && isYamlKeyChar(line.charCodeAt(k))) k++;
  let keyed = false;
  if (k > p) {
    let q = k;
    while (q < len && line.charCodeAt(q) === 32) q++;
    if (q < len && line.charCodeAt(q) === 58 && (q + 1 === len || isWhite(line.charCodeAt(q + 1)))) {
      tokens.push(tok(p, k, 'key'));
      tokens.push(tok(q, q + 1, 'punctuation'));
      p = q + 1;
      keyed = true;
    }
  }
  if (!keyed && line.charCodeAt(p) === 45 && p + 1 < len && isWhite(line.charCodeAt(p + 1))) {
    tokens.push(tok(p, p + 1, 'punctuation'));
    p++;
  }
  // The value. Numbers and constants are taken only as whole words, so that
  // the "on" of "common" or the "2" of "v2" is no token.
  while (p < len) {
    const c = line.charCodeAt(p);
    if (c === 35) {
      tokens.push(tok(p, len, 'comment'));
      break;
    }
    if (c === 34 || c === 39) {
      const e = findQuote(line, p + 1, line[p]);
      const end = e < 0 ? len : e + 1;
      tokens.push(tok(p, end, 'string'));
      p = end;
      continue;
    }
    if (isDigit(c) || (c === 45 && p + 1 < len && isDigit(line.charCodeAt(p + 1)))) {
      let e = p + 1;
      while (e < len) {
        const d = line.charCodeAt(e);
        // digits . _ e E + -
        if (isDigit(d) || d === 46 || d === 95 || d === 101 || d === 69 || d === 43 || d === 45) e++;
        else break;
      }
      tokens.push(tok(p, e, 'number'));
      p = e;
      continue;
    }
    if (c === 126) {
      if (p + 1 >= len || !isWordChar(line.charCodeAt(p + 1))) tokens.push(tok(p, p + 1, 'constant'));
      p++;
      continue;
    }
    if (isWordChar(c)) {
      let e = p + 1;
      while (e < len && isWordChar(line.charCodeAt(e))) e++;
      if (e - p <= 5 && YAML_CONSTANTS.has(line.slice(p, e).toLowerCase())) tokens.push(tok(p, e, 'constant'));
      p = e;
      continue;
    }
    p++;
  }
  return none(tokens);
}

// ------------------------------------------------------------- ini / env

const INI_CONSTANTS = new Set(['true', 'false', 'yes', 'no', 'on', 'off', 'null']);

/** The type of an INI or env value, taken exactly as it stands; null for none. */
export function iniValueType(v) {
  const n = v.length;
  if (n === 0) return null;
  const f = v.charCodeAt(0);
  if (n >= 2 && (f === 34 || f === 39) && v.charCodeAt(n - 1) === f) return 'string';
  let numeric = true;
  for (let i = 0; i < n; i++) {
    const c = v.charCodeAt(i);
    if (!(isDigit(c) || c === 46 || c === 45)) {
      numeric = false;
      break;
    }
  }
  if (numeric) return 'number';
  if (n <= 5 && INI_CONSTANTS.has(v.toLowerCase())) return 'constant';
  return null;
}

function pushValue(tokens, line, from) {
  if (from >= line.length) return;
  const type = iniValueType(line.slice(from));
  if (type) tokens.push(tok(from, line.length, type));
}

/** ini. */
export function tokenizeIni(line) {
  const tokens = [];
  const len = line.length;
  const off = skipSpaces(line);
  if (off >= len) return none(tokens);
  const first = line.charCodeAt(off);
  if (first === 59 || first === 35) {
    tokens.push(tok(off, len, 'comment'));
    return none(tokens);
  }
  if (first === 91 && line.indexOf(']', off + 2) >= 0) {
    tokens.push(tok(off, len, 'heading'));
    return none(tokens);
  }
  const eq = line.indexOf('=', 1);
  if (eq < 0) return none(tokens);
  let ke = eq;
  while (ke > off && isSpaceOrTab(line.charCodeAt(ke - 1))) ke--;
  if (ke > off) tokens.push(tok(off, ke, 'key'));
  tokens.push(tok(eq, eq + 1, 'punctuation'));
  pushValue(tokens, line, eq + 1);
  return none(tokens);
}

/** env. */
export function tokenizeEnv(line) {
  const tokens = [];
  const len = line.length;
  if (len === 0) return none(tokens);
  if (line.charCodeAt(0) === 35) {
    tokens.push(tok(0, len, 'comment'));
    return none(tokens);
  }
  const isNameStart = (c) => c === 95 || (c < 128 && isLetter(c));
  let p = 0;
  let exportEnd = 0;
  if (line.startsWith('export', 0)) {
    // "export" is the prefix only when a name follows it; in "export = 1"
    // it is the name itself.
    const w = skipSpaces(line, 6);
    if (w > 6 && isNameStart(line.charCodeAt(w))) {
      exportEnd = w;
      p = w;
    }
  }
  const nameStart = p;
  if (!isNameStart(line.charCodeAt(p))) return none(tokens);
  p++;
  while (p < len) {
    const c = line.charCodeAt(p);
    if (c === 95 || (c < 128 && (isLetter(c) || isDigit(c)))) p++;
    else break;
  }
  const nameEnd = p;
  while (p < len && line.charCodeAt(p) === 32) p++;
  if (p >= len || line.charCodeAt(p) !== 61) return none(tokens);
  if (exportEnd) tokens.push(tok(0, exportEnd, 'keyword'));
  tokens.push(tok(nameStart, nameEnd, 'key'));
  tokens.push(tok(p, p + 1, 'punctuation'));
  pushValue(tokens, line, p + 1);
  return none(tokens);
}

// ------------------------------------------------------------------ diff

const DIFF_COMMENTS = ['diff', '---', '+++', 'index ', '===', 'new file', 'deleted file', 'similarity', 'rename '];

/** diff: one token for the whole line, or none. */
export function tokenizeDiff(line) {
  const len = line.length;
  if (len === 0) return none([]);
  for (const p of DIFF_COMMENTS) if (line.startsWith(p)) return none([tok(0, len, 'comment')]);
  const c = line.charCodeAt(0);
  if (c === 43) return none([tok(0, len, 'add')]);
  if (c === 45) return none([tok(0, len, 'del')]);
  if (c === 64) return none([tok(0, len, 'hunk')]);
  return none([]);
}

// ------------------------------------------------------------------- log

const LOG_LEVELS = new Map([
  ['INFO', 'keyword'],
  ['DEBUG', 'keyword'],
  ['TRACE', 'keyword'],
  ['WARN', 'constant'],
  ['WARNING', 'constant'],
  ['ERROR', 'del'],
  ['FATAL', 'del'],
  ['CRITICAL', 'del'],
]);

/** log: the first whole level word gets a token. */
export function tokenizeLog(line) {
  const len = line.length;
  let p = 0;
  while (p < len) {
    const c = line.charCodeAt(p);
    if (!isWordChar(c)) {
      p++;
      continue;
    }
    let e = p + 1;
    while (e < len && isWordChar(line.charCodeAt(e))) e++;
    // Level words are upper-case ASCII letters, 4 to 8 of them.
    if (e - p >= 4 && e - p <= 8 && c >= 65 && c <= 90) {
      const type = LOG_LEVELS.get(line.slice(p, e));
      if (type) return none([tok(p, e, type)]);
    }
    p = e;
  }
  return none([]);
}

/** plaintext and csv: no tokens. */
export function tokenizeNothing() {
  return none([]);
}
