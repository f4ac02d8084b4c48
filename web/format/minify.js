// Minify and unminify: comments and white space out, or line breaks back in.
// Strings (and, in the JavaScript family, regular expression literals) are
// copied as they stand. JSON is validated by the page's reader but written by
// copying its tokens, so big numbers, escapes and repeated keys survive.

import { formatCode, formatterFamily, clampIndent, REGEX_LANGUAGES, regexAllowed, regexEnd } from './formatter.js';

const SLASH_LINE = ['rust', 'javascript', 'typescript', 'jsx', 'tsx', 'jsonc', 'scss', 'less', 'c', 'cpp', 'csharp', 'java', 'kotlin', 'go', 'swift', 'dart'];
const HASH_LINE = ['r', 'perl', 'ruby', 'python', 'shell', 'powershell', 'dockerfile', 'makefile', 'toml', 'yaml', 'env'];
const NO_BLOCK = new Set(['python', 'shell', 'yaml', 'toml', 'ini', 'env', 'batch', 'makefile', 'powershell', 'r', 'perl']);
// In css and markup "//" is no comment: `url(http://x/y.png)` must survive.
const NO_LINE = new Set(['css', 'html', 'xml']);
// "#" starts a comment only at the start of a word in these (`$#`, `a#b`).
const HASH_AT_WORD = new Set(['shell', 'yaml', 'toml', 'env', 'dockerfile', 'makefile']);

/** Languages that are never minified. */
export const NEVER_MINIFIED = new Set(['plaintext', 'markdown', 'csv', 'log', 'diff']);
// Line ends are syntax in most languages; in these a line break is plain white space.
const LINES_FREE = new Set(['css', 'scss', 'less', 'json', 'jsonc']);
// And in these the indentation after a line break is syntax as well.
const KEEP_INDENT = new Set(['python', 'yaml', 'makefile']);

/** The comment markers of a language: {line: string[], block: [open, close] | null}. */
export function commentMarkers(lang) {
  let line;
  if (NO_LINE.has(lang)) line = [];
  else if (SLASH_LINE.includes(lang)) line = ['//'];
  else if (HASH_LINE.includes(lang)) line = ['#'];
  else if (lang === 'php') line = ['//', '#'];
  else if (lang === 'sql' || lang === 'lua') line = ['--'];
  else if (lang === 'batch') line = ['rem', '::'];
  else if (lang === 'ini') line = [';'];
  else line = ['//'];
  let block;
  if (NO_BLOCK.has(lang)) block = null;
  else if (lang === 'ruby') block = ['=begin', '=end'];
  else if (lang === 'lua') block = ['--[[', ']]'];
  else if (lang === 'html' || lang === 'xml' || lang === 'markdown') block = ['<!--', '-->'];
  else block = ['/*', '*/'];
  return { line, block };
}

/** The index after the end of a string in quote `q` that starts at `i`. */
function quotedEnd(src, i, q) {
  let j = i + 1;
  while (j < src.length && src[j] !== q) j += src[j] === '\\' ? 2 : 1;
  return Math.min(src.length, j + 1);
}

/**
 * The index after a JavaScript template literal that starts at `i`: its
 * substitutions are code, which can hold strings, comments and templates
 * of their own.
 */
export function templateEnd(src, i) {
  const n = src.length;
  let j = i + 1;
  while (j < n) {
    const c = src[j];
    if (c === '\\') j += 2;
    else if (c === '`') return j + 1;
    else if (c === '$' && src[j + 1] === '{') {
      let depth = 0;
      j += 2;
      while (j < n) {
        const d = src[j];
        if (d === '"' || d === "'") j = quotedEnd(src, j, d);
        else if (d === '`') j = templateEnd(src, j);
        else if (d === '/' && src[j + 1] === '/') {
          const e = src.indexOf('\n', j);
          j = e < 0 ? n : e;
        } else if (d === '/' && src[j + 1] === '*') {
          const e = src.indexOf('*/', j + 2);
          j = e < 0 ? n : e + 2;
        } else if (d === '{') {
          depth++;
          j++;
        } else if (d === '}') {
          j++;
          if (depth-- === 0) break;
        } else j++;
      }
    } else j++;
  }
  return n;
}

const isWordCode = (c) => /[A-Za-z0-9_]/.test(c || '');

/**
 * The comment-and-space remover. Options: lines (a white-space run holding
 * a line break becomes one LF), indent (and keeps the indentation after it),
 * regex (JavaScript regex literals are copied like strings), triple (python's
 * triple-quoted strings), batch (whole-word "rem" and "::"), hashAtWord.
 */
export function removeComments(text, lineMarkers, block, opts = {}) {
  const src = String(text ?? '');
  const n = src.length;
  const parts = [];
  let start = 0; // start of the pending copy
  let wrote = false;
  let pending = null; // {lf, indent} of the white space since the last copy
  let prev = '';
  const flushWs = () => {
    if (pending && wrote) {
      if (pending.lf && opts.lines) parts.push('\n' + (opts.indent ? pending.indent : ''));
      else parts.push(' ');
    }
    pending = null;
  };
  const copy = (from, to) => {
    if (to <= from) return;
    flushWs();
    parts.push(src.slice(from, to));
    wrote = true;
  };
  const markerAt = (i) => {
    for (const m of lineMarkers) {
      if (!src.startsWith(m, i) && !(opts.batch && src.slice(i, i + m.length).toLowerCase() === m)) continue;
      if (opts.batch) {
        if (isWordCode(src[i - 1]) || /[A-Za-z0-9_]/.test(src[i + m.length] || '')) continue;
      }
      if (m === '#' && opts.hashAtWord && i > 0 && !/\s/.test(src[i - 1])) continue;
      return m;
    }
    return '';
  };
  let i = 0;
  let run = -1; // start of plain code not yet copied
  const endRun = () => {
    if (run >= 0) copy(run, i);
    run = -1;
  };
  while (i < n) {
    const c = src[i];
    if (c === ' ' || c === '\t' || c === '\r' || c === '\n') {
      endRun();
      if (!pending) pending = { lf: false, indent: '' };
      if (c === '\n') {
        pending.lf = true;
        pending.indent = '';
      } else if (pending.lf && c !== '\r') pending.indent += c;
      i++;
      continue;
    }
    if (opts.triple && (c === '"' || c === "'") && src.startsWith(c + c + c, i)) {
      endRun();
      const end = src.indexOf(c + c + c, i + 3);
      const to = end < 0 ? n : end + 3;
      copy(i, to);
      i = to;
      prev = c;
      continue;
    }
    if (c === '`' && opts.regex) {
      endRun();
      const to = templateEnd(src, i);
      copy(i, to);
      i = to;
      prev = c;
      continue;
    }
    if (c === '"' || c === "'" || c === '`') {
      endRun();
      let j = i + 1;
      while (j < n && src[j] !== c) j += src[j] === '\\' ? 2 : 1;
      const to = Math.min(n, j + 1);
      copy(i, to);
      i = to;
      prev = c;
      continue;
    }
    if (block && src.startsWith(block[0], i)) {
      endRun();
      const end = src.indexOf(block[1], i + block[0].length);
      i = end < 0 ? n : end + block[1].length;
      if (!pending) pending = { lf: false, indent: '' };
      continue;
    }
    const m = lineMarkers.length ? markerAt(i) : '';
    if (m) {
      endRun();
      const end = src.indexOf('\n', i);
      i = end < 0 ? n : end;
      if (!pending) pending = { lf: false, indent: '' };
      continue;
    }
    if (opts.regex && c === '/' && regexAllowed(src, i, prev)) {
      const end = regexEnd(src, i);
      if (end > 0) {
        endRun();
        copy(i, end);
        i = end;
        prev = '/';
        continue;
      }
    }
    if (run < 0) {
      if (pending) flushWs();
      run = i;
    }
    prev = c;
    i++;
  }
  endRun();
  return parts.join('').trimEnd();
}

/**
 * JSON tokens of a text (white space dropped): strings as written, numbers,
 * words and punctuation. Null when a character is not JSON.
 */
export function jsonTokens(text) {
  const toks = [];
  const n = text.length;
  let i = 0;
  while (i < n) {
    const c = text[i];
    if (c === ' ' || c === '\t' || c === '\n' || c === '\r') {
      i++;
    } else if (c === '"') {
      let j = i + 1;
      while (j < n && text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
      toks.push(text.slice(i, j + 1));
      i = j + 1;
    } else if ('{}[],:'.includes(c)) {
      toks.push(c);
      i++;
    } else {
      let j = i;
      while (j < n && !/[\s{}[\],:"]/.test(text[j])) j++;
      if (j === i) return null;
      toks.push(text.slice(i, j));
      i = j;
    }
  }
  return toks;
}

function validJson(text) {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

function jsonStripped(text) {
  return removeComments(text, ['//'], ['/*', '*/']);
}

/** JSON written back from its tokens, indented by `indent` spaces (0: compact). */
export function writeJsonTokens(toks, indent) {
  if (!indent) return toks.join('');
  const pad = ' '.repeat(indent);
  const out = [];
  let level = 0;
  for (let k = 0; k < toks.length; k++) {
    const t = toks[k];
    if (t === '{' || t === '[') {
      const close = t === '{' ? '}' : ']';
      if (toks[k + 1] === close) {
        out.push(t + close);
        k++;
        continue;
      }
      level++;
      out.push(t, '\n', pad.repeat(level));
    } else if (t === '}' || t === ']') {
      level = Math.max(0, level - 1);
      out.push('\n', pad.repeat(level), t);
    } else if (t === ',') {
      out.push(',\n', pad.repeat(level));
    } else if (t === ':') {
      out.push(': ');
    } else out.push(t);
  }
  return out.join('');
}

// Elements whose content HTML shows or runs as written: copied unchanged,
// comments in them included.
const HTML_KEPT = ['pre', 'textarea', 'script', 'style'];

/** The name of the element a start tag at `i` opens, lower-cased, or ''. */
function openedName(src, i) {
  const m = /^<([A-Za-z][\w:-]*)/.exec(src.slice(i, i + 100));
  return m ? m[1].toLowerCase() : '';
}

/** The index after the tag that starts at `i` (quoted values skipped). */
function tagEnd(src, i) {
  const n = src.length;
  let j = i + 1;
  while (j < n && src[j] !== '>') {
    if (src[j] === '"' || src[j] === "'") {
      const e = src.indexOf(src[j], j + 1);
      j = e < 0 ? n : e + 1;
    } else j++;
  }
  return Math.min(n, j + 1);
}

/**
 * The end of the content of an element kept as written: the start of its
 * closing tag, or the end of the text.
 */
function keptContentEnd(src, from, name) {
  const lower = src.toLowerCase();
  const re = new RegExp(`</${name}[\\s/>]`, 'g');
  re.lastIndex = from;
  const m = re.exec(lower);
  return m ? m.index : src.length;
}

/**
 * Markup minified: comments out and white-space runs collapsed (one LF
 * where the run held one, else one space), while tags keep their quoted
 * values, CDATA sections stay as written and, in HTML, the content of pre,
 * textarea, script and style is copied unchanged. A comment leaves nothing
 * behind, so two words it joined stay joined.
 */
export function minifyMarkup(text, html = true) {
  const src = String(text ?? '');
  const n = src.length;
  const out = [];
  let pending = null; // 'lf' or 'sp' for white space since the last copy
  let wrote = false;
  const put = (piece) => {
    if (!piece) return;
    if (pending && wrote) out.push(pending === 'lf' ? '\n' : ' ');
    pending = null;
    out.push(piece);
    wrote = true;
  };
  const space = (c) => c === ' ' || c === '\t' || c === '\r' || c === '\n' || c === '\f';
  let i = 0;
  while (i < n) {
    const c = src[i];
    if (space(c)) {
      if (c === '\n') pending = 'lf';
      else if (!pending) pending = 'sp';
      i++;
      continue;
    }
    if (src.startsWith('<!--', i)) {
      const e = src.indexOf('-->', i + 4);
      i = e < 0 ? n : e + 3;
      continue;
    }
    if (src.startsWith('<![CDATA[', i)) {
      const e = src.indexOf(']]>', i + 9);
      const to = e < 0 ? n : e + 3;
      put(src.slice(i, to));
      i = to;
      continue;
    }
    if (c === '<' && /[A-Za-z!?/]/.test(src[i + 1] || '')) {
      const end = tagEnd(src, i);
      // Inside a tag, white space between attributes collapses as in text.
      put(removeComments(src.slice(i, end), [], null, { lines: true }));
      const name = html && src[i + 1] !== '/' ? openedName(src, i) : '';
      i = end;
      if (HTML_KEPT.includes(name) && !/\/\s*>$/.test(src.slice(i - 2, i))) {
        const stop = keptContentEnd(src, i, name);
        if (stop > i) {
          if (pending && wrote) out.push(pending === 'lf' ? '\n' : ' ');
          pending = null;
          out.push(src.slice(i, stop));
        }
        i = stop;
      }
      continue;
    }
    let j = i + 1;
    while (j < n && !space(src[j]) && src[j] !== '<') j++;
    put(src.slice(i, j));
    i = j;
  }
  return out.join('');
}

/** The minified text of a document in a language. */
export function minifyCode(text, lang) {
  const src = String(text ?? '');
  if (lang === 'json' || lang === 'jsonc') {
    const stripped = jsonStripped(src);
    if (validJson(stripped)) {
      const toks = jsonTokens(stripped);
      if (toks) return writeJsonTokens(toks, 0);
    }
  }
  if (NEVER_MINIFIED.has(lang)) return src;
  if (lang === 'html' || lang === 'xml') return minifyMarkup(src, lang === 'html');
  const { line, block } = commentMarkers(lang);
  return removeComments(src, line, block, {
    lines: !LINES_FREE.has(lang),
    indent: KEEP_INDENT.has(lang),
    regex: REGEX_LANGUAGES.has(lang),
    triple: lang === 'python',
    batch: lang === 'batch',
    hashAtWord: HASH_AT_WORD.has(lang),
  });
}

/**
 * The line breaker for code: strings, regex literals and comments copied
 * unchanged; a ";" outside "(" and "[" and every "{" and "}" end a line.
 */
export function breakCodeLines(text, lang = '') {
  const src = String(text ?? '');
  const n = src.length;
  const regex = REGEX_LANGUAGES.has(lang);
  const out = [];
  let depth = 0;
  let prev = '';
  let i = 0;
  let from = 0;
  const flushTo = (to) => {
    if (to > from) out.push(src.slice(from, to));
    from = to;
  };
  while (i < n) {
    const c = src[i];
    if (c === '`' && regex) {
      i = templateEnd(src, i);
      prev = c;
      continue;
    }
    if (c === '"' || c === "'" || c === '`') {
      let j = i + 1;
      while (j < n && src[j] !== c) j += src[j] === '\\' ? 2 : 1;
      i = Math.min(n, j + 1);
      prev = c;
      continue;
    }
    if (c === '/' && src[i + 1] === '/') {
      const e = src.indexOf('\n', i);
      i = e < 0 ? n : e;
      continue;
    }
    if (c === '/' && src[i + 1] === '*') {
      const e = src.indexOf('*/', i + 2);
      i = e < 0 ? n : e + 2;
      continue;
    }
    if (regex && c === '/' && regexAllowed(src, i, prev)) {
      const end = regexEnd(src, i);
      if (end > 0) {
        i = end;
        prev = '/';
        continue;
      }
    }
    if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth = Math.max(0, depth - 1);
    i++;
    if (c === '{' || c === '}' || (c === ';' && depth === 0)) {
      flushTo(i);
      if (src[i] !== '\n') out.push('\n');
    }
    if (c !== ' ' && c !== '\t' && c !== '\n' && c !== '\r') prev = c;
  }
  flushTo(n);
  return out.join('');
}

/**
 * The line breaker for markup: a LF between ">" and the next "<" (quotes,
 * comments and CDATA copied). In HTML the content of pre, textarea, script
 * and style is copied as it stands.
 */
export function breakMarkupLines(text, html = true) {
  const src = String(text ?? '');
  const n = src.length;
  const out = [];
  let from = 0;
  let i = 0;
  let inTag = false;
  let tagStart = -1;
  while (i < n) {
    const c = src[i];
    if (!inTag && src.startsWith('<!--', i)) {
      const e = src.indexOf('-->', i + 4);
      i = e < 0 ? n : e + 3;
      continue;
    }
    if (!inTag && src.startsWith('<![CDATA[', i)) {
      const e = src.indexOf(']]>', i + 9);
      i = e < 0 ? n : e + 3;
      continue;
    }
    if (inTag && (c === '"' || c === "'")) {
      const e = src.indexOf(c, i + 1);
      i = e < 0 ? n : e + 1;
      continue;
    }
    if (c === '<') {
      inTag = true;
      tagStart = i;
    }
    i++;
    if (c === '>' && inTag) {
      inTag = false;
      const name = html && tagStart >= 0 && src[tagStart + 1] !== '/' ? openedName(src, tagStart) : '';
      if (HTML_KEPT.includes(name) && !/\/\s*>$/.test(src.slice(tagStart, i))) {
        i = keptContentEnd(src, i, name);
        continue;
      }
      let j = i;
      while (j < n && ' \t\r\n'.includes(src[j])) j++;
      if (src[j] === '<' && !src.slice(i, j).includes('\n')) {
        out.push(src.slice(from, i), '\n');
        from = i;
        i = j;
      }
    }
  }
  out.push(src.slice(from));
  return out.join('');
}

/** The unminified text: lines broken again and formatted. */
export function unminifyCode(text, lang, indent = 4) {
  const src = String(text ?? '');
  const width = clampIndent(indent);
  if (lang === 'json' || lang === 'jsonc') {
    const stripped = jsonStripped(src);
    if (validJson(stripped)) {
      const toks = jsonTokens(stripped);
      if (toks) return writeJsonTokens(toks, width) + '\n';
    }
  }
  const family = formatterFamily(lang);
  let broken = src;
  if (family === 'braces' || family === 'php') broken = breakCodeLines(src, lang);
  else if (family === 'html') broken = breakMarkupLines(src, lang === 'html');
  return formatCode(broken, lang, width);
}
