// The line-based code formatter: no parser, each line is trimmed and indented
// again by a level computed from the brackets, tags or keywords of the lines
// before it. Five families cover the languages; lines that start inside a
// string that spans lines (a template, a triple-quoted string, a backslash
// continuation) or inside an html pre or textarea are left exactly as they are,
// because their leading white space is part of the text.

import { yieldToLoop } from '../shell/yield.js';
import { lineCommentFor } from '../editor/languages.js';

const BRACES = new Set([
  'rust',
  'javascript',
  'typescript',
  'jsx',
  'tsx',
  'json',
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
  'swift',
  'dart',
  'perl',
  'r',
]);

// Ruby's blocks are def/do ... end, not brackets: the braces rules flatten them.
/** The formatter family of a language id: "braces", "html", "python", "php" or "plain". */
export function formatterFamily(lang) {
  if (BRACES.has(lang)) return 'braces';
  if (lang === 'html' || lang === 'xml') return 'html';
  if (lang === 'python') return 'python';
  if (lang === 'php') return 'php';
  return 'plain';
}

/** Languages whose "/" may start a regular expression literal. */
export const REGEX_LANGUAGES = new Set(['javascript', 'typescript', 'jsx', 'tsx']);

/** Languages in which "//" is no comment (a web address in css or markup keeps its slashes). */
const NO_SLASH_COMMENT = new Set(['css', 'html', 'xml']);

const KEYWORDS_BEFORE_REGEX = new Set(['return', 'typeof', 'case', 'do', 'else', 'in', 'of', 'new', 'delete', 'void', 'throw', 'instanceof', 'yield', 'await']);

/** The indent width: rounded and clamped to 1..16, 4 when not a number. */
export function clampIndent(n) {
  const v = Math.round(Number(n));
  if (!Number.isFinite(v)) return 4;
  return Math.min(16, Math.max(1, v));
}

const isWord = (c) => /[A-Za-z0-9_$]/.test(c);

/**
 * Whether a "/" at `i` starts a regular expression, judged by the code before
 * it on the line (`prev` is the last code character seen, '' at the start).
 */
export function regexAllowed(text, i, prev) {
  if (prev === '') return true;
  if ('(,=:[!&|?{};+-*%<>~^}'.includes(prev)) return true;
  if (!isWord(prev)) return false;
  let j = i - 1;
  while (j >= 0 && (text[j] === ' ' || text[j] === '\t')) j--;
  let k = j;
  while (k >= 0 && isWord(text[k])) k--;
  return KEYWORDS_BEFORE_REGEX.has(text.slice(k + 1, j + 1));
}

/** The end (index after the closing "/" and flags) of a regex literal starting at `i`; -1 when none on this line. */
export function regexEnd(text, i) {
  let inClass = false;
  for (let j = i + 1; j < text.length; j++) {
    const c = text[j];
    if (c === '\n') return -1;
    if (c === '\\') {
      j++;
      continue;
    }
    if (inClass) {
      if (c === ']') inClass = false;
    } else if (c === '[') inClass = true;
    else if (c === '/') {
      let k = j + 1;
      while (k < text.length && /[a-z]/i.test(text[k])) k++;
      return k;
    }
  }
  return -1;
}

// ---------------------------------------------------------------- braces

function bracesScanner(lang) {
  const marker = NO_SLASH_COMMENT.has(lang) ? '' : lineCommentFor(lang) || '';
  const slashComments = !NO_SLASH_COMMENT.has(lang);
  const regex = REGEX_LANGUAGES.has(lang);
  // carry: the quote of a string that runs on into the next line
  const st = { inBlock: false, carry: '', prev: '' };
  return (line) => {
    let leadClose = 0;
    let delta = 0;
    let leading = true;
    let i = 0;
    const n = line.length;
    const startedInside = st.carry !== '';
    if (st.carry) {
      const q = st.carry;
      st.carry = '';
      while (i < n && line[i] !== q) i += line[i] === '\\' ? 2 : 1;
      if (i >= n) {
        if (q === '`' || line.endsWith('\\')) st.carry = q;
        return { leadClose, delta, keep: true, endsInside: st.carry !== '' };
      }
      i++;
      leading = false;
    }
    while (i < n) {
      const c = line[i];
      if (st.inBlock) {
        if (c === '*' && line[i + 1] === '/') {
          st.inBlock = false;
          i += 2;
        } else i++;
        continue;
      }
      if (c === '"' || c === "'" || c === '`') {
        leading = false;
        let j = i + 1;
        while (j < n && line[j] !== c) j += line[j] === '\\' ? 2 : 1;
        if (j >= n) {
          if (c === '`' || line.endsWith('\\')) st.carry = c;
          break;
        }
        i = j + 1;
        st.prev = c;
        continue;
      }
      if (c === '/' && line[i + 1] === '*') {
        st.inBlock = true;
        i += 2;
        continue;
      }
      if (slashComments && c === '/' && line[i + 1] === '/') break;
      if (marker && line.startsWith(marker, i)) break;
      if (regex && c === '/' && regexAllowed(line, i, st.prev)) {
        const end = regexEnd(line, i);
        if (end > 0) {
          leading = false;
          i = end;
          st.prev = '/';
          continue;
        }
      }
      if (c === '(' || c === '[' || c === '{') {
        delta++;
        leading = false;
      } else if (c === ')' || c === ']' || c === '}') {
        delta--;
        if (leading) leadClose++;
      } else if (c !== ' ' && c !== '\t') {
        leading = false;
      }
      if (c !== ' ' && c !== '\t') st.prev = c;
      i++;
    }
    return { leadClose, delta, keep: startedInside, endsInside: st.carry !== '' };
  };
}

// ---------------------------------------------------------------- html

const VOID_ELEMENTS = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source', 'track', 'wbr']);
// Elements whose text is shown as written: lines inside them keep their white space.
const VERBATIM = new Set(['pre', 'textarea']);

function tagName(line, from) {
  const m = /^\s*([A-Za-z][\w:-]*)/.exec(line.slice(from, from + 200));
  return m ? m[1].toLowerCase() : '';
}

/**
 * The markup analysis of one line from `start`, mutating `st` {raw, keep}.
 * Answers {leadClose, delta}; `leading` says whether nothing but closing
 * tags came before `start`.
 */
function scanMarkup(line, st, start = 0, leading = true, out = { leadClose: 0, delta: 0 }) {
  const lower = line.toLowerCase();
  let i = start;
  const n = line.length;
  if (st.raw) {
    const at = lower.indexOf('</' + st.raw, i);
    if (at < 0) return out;
    out.delta--;
    if (leading && line.slice(i, at).trim() === '') out.leadClose++;
    const gt = line.indexOf('>', at);
    st.raw = '';
    i = gt < 0 ? n : gt + 1;
    leading = false;
  }
  while (i < n) {
    const c = line[i];
    if (c !== '<') {
      if (c !== ' ' && c !== '\t') leading = false;
      i++;
      continue;
    }
    if (line.startsWith('<!--', i)) {
      const end = line.indexOf('-->', i + 4);
      i = end < 0 ? n : end + 3;
      leading = false;
      continue;
    }
    if (line[i + 1] === '/') {
      const name = tagName(line, i + 2);
      out.delta--;
      if (leading) out.leadClose++;
      if (st.keep && name === st.keep) st.keep = '';
      const gt = line.indexOf('>', i);
      i = gt < 0 ? n : gt + 1;
      continue;
    }
    if (line[i + 1] === '!' || line[i + 1] === '?') {
      const gt = line.indexOf('>', i);
      i = gt < 0 ? n : gt + 1;
      leading = false;
      continue;
    }
    leading = false;
    const gt = line.indexOf('>', i);
    const name = tagName(line, i + 1);
    const selfClosing = (gt >= 0 && /\/\s*$/.test(line.slice(i, gt))) || VOID_ELEMENTS.has(name);
    i = gt < 0 ? n : gt + 1;
    if (!name) continue;
    if (name === 'script' || name === 'style') {
      if (selfClosing) continue;
      out.delta++;
      const close = lower.indexOf('</' + name, i);
      if (close >= 0) {
        const cgt = line.indexOf('>', close);
        i = cgt < 0 ? n : cgt + 1;
        out.delta--;
      } else {
        st.raw = name;
        return out;
      }
      continue;
    }
    if (!selfClosing) {
      out.delta++;
      if (VERBATIM.has(name) && !st.keep) {
        const close = lower.indexOf('</' + name, i);
        if (close < 0) st.keep = name;
      }
    }
  }
  return out;
}

function htmlScanner() {
  const st = { raw: '', keep: '' };
  return (line) => {
    const keep = st.keep !== '';
    if (keep) {
      // Inside pre or textarea: only the closing tag matters.
      const at = line.toLowerCase().indexOf('</' + st.keep);
      if (at < 0) return { leadClose: 0, delta: 0, keep: true, endsInside: true };
      const out = scanMarkup(line, st, at, false);
      return { ...out, keep: true, endsInside: st.keep !== '' };
    }
    const out = scanMarkup(line.trim(), st);
    return { ...out, keep: false, endsInside: st.keep !== '' };
  };
}

// ---------------------------------------------------------------- php

const PHP_OPEN = /^(if|elseif|else|for|foreach|while|switch)\b/;
const PHP_CLOSE = /^(endif|endfor|endforeach|endwhile|endswitch)\b/;

function blankPhp(seg) {
  let out = '';
  let i = 0;
  while (i < seg.length) {
    const c = seg[i];
    if (c === '"' || c === "'" || c === '`') {
      let j = i + 1;
      while (j < seg.length && seg[j] !== c) j += seg[j] === '\\' ? 2 : 1;
      out += ' ';
      i = j + 1;
    } else if (c === '/' && seg[i + 1] === '*') {
      const e = seg.indexOf('*/', i + 2);
      out += ' ';
      i = e < 0 ? seg.length : e + 2;
    } else if ((c === '/' && seg[i + 1] === '/') || c === '#') {
      break;
    } else {
      out += c;
      i++;
    }
  }
  return out.trim();
}

function phpScanner() {
  const st = { inPhp: false, inBlock: false, raw: '', keep: '' };
  return (raw) => {
    const line = raw.trim();
    const out = { leadClose: 0, delta: 0 };
    let leading = true;
    let i = 0;
    const n = line.length;
    let seg = '';
    let segStart = true;
    const evaluate = () => {
      const code = blankPhp(seg);
      if (PHP_OPEN.test(code) && code.endsWith(':')) {
        if (/^(else|elseif)\b/.test(code)) {
          if (segStart) out.leadClose++;
        } else out.delta++;
      } else if (PHP_CLOSE.test(code)) {
        if (segStart) out.leadClose++;
        out.delta--;
      }
      seg = '';
    };
    while (i < n) {
      if (!st.inPhp) {
        const lower = line.toLowerCase();
        let at = i;
        let skip = 0;
        for (; at < n; at++) {
          if (line[at] !== '<' || line[at + 1] !== '?') continue;
          if (lower.startsWith('<?php', at)) skip = 5;
          else if (line.startsWith('<?=', at)) skip = 3;
          else if (!lower.startsWith('<?xml', at)) skip = 2;
          if (skip) break;
        }
        const before = line.slice(i, at);
        if (before) {
          const part = scanMarkup(before, st, 0, leading);
          out.delta += part.delta;
          out.leadClose += part.leadClose;
          if (before.trim()) leading = false;
        }
        if (at >= n) break;
        st.inPhp = true;
        segStart = leading;
        i = at + skip;
        continue;
      }
      const c = line[i];
      if (st.inBlock) {
        seg += c;
        if (c === '*' && line[i + 1] === '/') {
          st.inBlock = false;
          seg += '/';
          i += 2;
        } else i++;
        continue;
      }
      if (c === '?' && line[i + 1] === '>') {
        evaluate();
        st.inPhp = false;
        i += 2;
        leading = false;
        continue;
      }
      if (c === '"' || c === "'" || c === '`') {
        let j = i + 1;
        while (j < n && line[j] !== c) j += line[j] === '\\' ? 2 : 1;
        seg += line.slice(i, j + 1);
        i = j + 1;
        leading = false;
        continue;
      }
      if (c === '/' && line[i + 1] === '*') {
        st.inBlock = true;
        seg += '/*';
        i += 2;
        continue;
      }
      if ((c === '/' && line[i + 1] === '/') || c === '#') {
        seg += line.slice(i);
        break;
      }
      seg += c;
      if (c === '(' || c === '[' || c === '{') {
        out.delta++;
        leading = false;
      } else if (c === ')' || c === ']' || c === '}') {
        out.delta--;
        if (leading) out.leadClose++;
      } else if (c !== ' ' && c !== '\t') leading = false;
      i++;
    }
    if (st.inPhp && seg) evaluate();
    return { ...out, keep: false, endsInside: false };
  };
}

// ---------------------------------------------------------------- python

function inputIndent(line) {
  let col = 0;
  for (const c of line) {
    if (c === ' ') col++;
    else if (c === '\t') col = (Math.floor(col / 8) + 1) * 8;
    else break;
  }
  return col;
}

function pythonFormatter(indent) {
  const pad = ' '.repeat(indent);
  // open blocks: the input indentation of each block's opening line
  const blocks = [];
  let triple = '';
  let depth = 0; // open brackets carried from earlier lines
  let continued = false; // the line before ended in a backslash
  let logicalCol = 0; // input indentation of the current logical line
  return (raw) => {
    if (triple) {
      // A line begun inside a triple-quoted string is part of the string.
      const at = raw.indexOf(triple);
      if (at < 0) return raw;
      const rest = scanPython(raw.slice(at + 3));
      triple = rest.triple;
      depth = Math.max(0, depth + rest.depth);
      continued = rest.continued;
      return raw;
    }
    const line = raw.trim();
    if (!line) return '';
    const inside = depth > 0 || continued;
    // A comment line's indentation says nothing about the blocks.
    if (!inside && line.startsWith('#')) return pad.repeat(blocks.length) + line;
    if (!inside) {
      // A logical line's indentation in the input says which blocks it left.
      logicalCol = inputIndent(raw);
      while (blocks.length && blocks[blocks.length - 1] >= logicalCol) blocks.pop();
    }
    const level = inside ? blocks.length + 1 : blocks.length;
    const scan = scanPython(line);
    triple = scan.triple;
    const ends = depth + scan.depth <= 0 && !scan.continued && !triple;
    const opening = ends && scan.code.trimEnd().endsWith(':');
    depth = Math.max(0, depth + scan.depth);
    continued = scan.continued;
    if (opening) blocks.push(logicalCol);
    return pad.repeat(level) + (triple ? raw.trimStart() : line);
  };
}

/** One python line's code (strings and comments blanked), bracket balance and open triple quote. */
export function scanPython(line) {
  let code = '';
  let d = 0;
  let i = 0;
  let triple = '';
  let comment = false;
  const n = line.length;
  while (i < n) {
    const c = line[i];
    if ((c === '"' || c === "'") && line.startsWith(c + c + c, i)) {
      const q = c + c + c;
      const end = line.indexOf(q, i + 3);
      code += ' ';
      if (end < 0) {
        triple = q;
        break;
      }
      i = end + 3;
      continue;
    }
    if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < n && line[j] !== c) j += line[j] === '\\' ? 2 : 1;
      code += ' ';
      i = j + 1;
      continue;
    }
    if (c === '#') {
      comment = true;
      break;
    }
    if (c === '(' || c === '[' || c === '{') d++;
    else if (c === ')' || c === ']' || c === '}') d--;
    code += c;
    i++;
  }
  const continued = !triple && !comment && /\\$/.test(line);
  return { code, depth: d, triple, continued };
}

// ---------------------------------------------------------------- shared

function reindenter(scan, indent) {
  const pad = ' '.repeat(indent);
  let level = 0;
  return (raw) => {
    const r = scan(raw);
    let out;
    if (r.keep) out = r.endsInside ? raw : raw.replace(/[ \t\r]+$/, '');
    else {
      const line = r.endsInside ? raw.trimStart() : raw.trim();
      out = line ? pad.repeat(Math.max(0, level - r.leadClose)) + line : '';
    }
    level = Math.max(0, level + r.delta);
    return out;
  };
}

/** A function that formats the lines of one text in order, one call per line. */
export function lineFormatter(lang, indent = 4) {
  const width = clampIndent(indent);
  const family = formatterFamily(lang);
  if (family === 'braces') return reindenter(bracesScanner(lang), width);
  if (family === 'html') return reindenter(htmlScanner(), width);
  if (family === 'php') return reindenter(phpScanner(), width);
  if (family === 'python') return pythonFormatter(width);
  return (raw) => raw.replace(/[ \t\r\f\v]+$/, '');
}

function finish(lines) {
  const text = lines.join('\n').trimEnd();
  return text ? text + '\n' : '';
}

/** The formatted text: each line re-indented, trailing white space of the whole removed, one final LF. */
export function formatCode(text, lang, indent = 4) {
  const fmt = lineFormatter(lang, indent);
  const lines = String(text ?? '').split('\n');
  for (let i = 0; i < lines.length; i++) lines[i] = fmt(lines[i]);
  return finish(lines);
}

export const PROGRESS_EVERY = 256;

/** What the formatter's pauses between slices are called among the page's pending work. */
export const FORMAT_SLICE = 'a slice of the formatter';

/**
 * `formatCode` in slices: after every 256th line and after the last one
 * `progress(done, total)` is called and the page gets its turn; a progress
 * answer of false cancels, and the answer is then null.
 */
export async function formatCodeAsync(text, lang, indent = 4, progress = () => true) {
  const fmt = lineFormatter(lang, indent);
  const lines = String(text ?? '').split('\n');
  const total = lines.length;
  for (let i = 0; i < total; i++) {
    lines[i] = fmt(lines[i]);
    const done = i + 1;
    if (done % PROGRESS_EVERY === 0 || done === total) {
      if ((await progress(done, total)) === false) return null;
      await yieldToLoop(FORMAT_SLICE);
    }
  }
  return finish(lines);
}
