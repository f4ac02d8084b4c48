// The stretches of a text the spell checker leaves alone: addresses, paths,
// file names and markup. Each finder walks the text once, so a text full of
// backticks, letters or unclosed brackets costs no more than plain prose.
// The results equal those of the plain regular expressions for the same
// rules (the tests hold them side by side).

const WORD = 1; // A-Z a-z 0-9 _
const DIGIT_OR_LETTER = 2; // A-Z a-z 0-9
const SCHEME = 4; // A-Z a-z 0-9 + . -
const MAIL_LOCAL = 8; // word characters . + -
const LABEL = 16; // word characters -
const PATH_PART = 32; // word characters . ~ -
const LETTER = 64; // A-Z a-z

const CLASS = new Uint8Array(128);
for (let c = 0; c < 128; c++) {
  const ch = String.fromCharCode(c);
  let bits = 0;
  const letter = /[A-Za-z]/.test(ch);
  const alnum = /[A-Za-z0-9]/.test(ch);
  if (letter) bits |= LETTER;
  if (alnum) bits |= DIGIT_OR_LETTER | SCHEME;
  if (alnum || ch === '_') bits |= WORD | MAIL_LOCAL | LABEL | PATH_PART;
  if ('+.-'.includes(ch)) bits |= SCHEME;
  if ('.+-'.includes(ch)) bits |= MAIL_LOCAL;
  if (ch === '-') bits |= LABEL;
  if ('.~-'.includes(ch)) bits |= PATH_PART;
  CLASS[c] = bits;
}

function is(text, i, bits) {
  const c = text.charCodeAt(i);
  return c < 128 && (CLASS[c] & bits) !== 0;
}

// JavaScript's \s, one character at a time.
const SPACE = /\s/;
function isSpace(text, i) {
  const c = text.charCodeAt(i);
  if (c < 128) return c === 32 || (c >= 9 && c <= 13);
  return SPACE.test(text[i]);
}

function nextSpace(text, from) {
  let i = from;
  while (i < text.length && !isSpace(text, i)) i++;
  return i;
}

// A letter, then letters, digits, "+", "." or "-", then "://" and everything
// up to the next white space.
export function webAddressRanges(text) {
  const out = [];
  let done = 0;
  let k = text.indexOf('://');
  while (k >= 0) {
    let start = k;
    while (start > done && is(text, start - 1, SCHEME)) start--;
    while (start < k && !is(text, start, LETTER)) start++;
    if (start < k) {
      const end = nextSpace(text, k + 3);
      out.push([start, end]);
      done = end;
      k = text.indexOf('://', end);
    } else {
      k = text.indexOf('://', k + 1);
    }
  }
  return out;
}

export function wwwRanges(text) {
  const out = [];
  for (const m of text.matchAll(/www\.\S*/g)) out.push([m.index, m.index + m[0].length]);
  return out;
}

// Word characters, ".", "+" or "-", then "@", then a label, then one or more
// groups of "." and a label.
export function mailRanges(text) {
  const out = [];
  let done = 0;
  let at = text.indexOf('@');
  while (at >= 0) {
    let start = at;
    while (start > done && is(text, start - 1, MAIL_LOCAL)) start--;
    let end = -1;
    if (start < at) {
      let i = at + 1;
      while (i < text.length && is(text, i, LABEL)) i++;
      if (i > at + 1) {
        while (text[i] === '.' && is(text, i + 1, LABEL)) {
          i += 1;
          while (i < text.length && is(text, i, LABEL)) i++;
          end = i;
        }
      }
    }
    if (end > 0) {
      out.push([start, end]);
      done = end;
      at = text.indexOf('@', end);
    } else {
      at = text.indexOf('@', at + 1);
    }
  }
  return out;
}

// Groups of word characters, ".", "~" or "-", each followed by "/" or "\",
// then a last such group.
export function pathRanges(text) {
  const out = [];
  const n = text.length;
  const sep = (i) => text[i] === '/' || text[i] === '\\';
  let i = 0;
  while (i < n) {
    if (!is(text, i, PATH_PART)) {
      i++;
      continue;
    }
    const start = i;
    while (i < n && is(text, i, PATH_PART)) i++;
    if (!(sep(i) && is(text, i + 1, PATH_PART))) continue;
    while (sep(i) && is(text, i + 1, PATH_PART)) {
      i += 1;
      while (i < n && is(text, i, PATH_PART)) i++;
    }
    out.push([start, i]);
  }
  return out;
}

// Word characters or "-", then ".", then 2 to 6 letters or digits, on word
// boundaries.
export function fileNameRanges(text) {
  const out = [];
  const n = text.length;
  const word = (i) => i >= 0 && i < n && is(text, i, WORD);
  const boundary = (i) => word(i - 1) !== word(i);
  let i = 0;
  while (i < n) {
    if (!is(text, i, LABEL)) {
      i++;
      continue;
    }
    let end = i;
    while (end < n && is(text, end, LABEL)) end++;
    let start = i;
    while (start < end && !boundary(start)) start++;
    let matched = -1;
    if (start < end && text[end] === '.') {
      let e = end + 1;
      while (e < n && is(text, e, DIGIT_OR_LETTER)) e++;
      const len = e - end - 1;
      if (len >= 2 && len <= 6 && !word(e)) matched = e;
    }
    if (matched > 0) {
      out.push([start, matched]);
      i = matched;
    } else {
      i = end;
    }
  }
  return out;
}

/** The address ranges of a text, pattern by pattern. */
export function addressRangeParts(text) {
  return {
    web: webAddressRanges(text),
    www: wwwRanges(text),
    mail: mailRanges(text),
    path: pathRanges(text),
    file: fileNameRanges(text),
  };
}

// ---- markup ----

function lines(text) {
  const out = [];
  let start = 0;
  while (start <= text.length) {
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    out.push([start, end]);
    start = end + 1;
  }
  return out;
}

const FENCE = /^[ \t]{0,3}(`{3,}|~{3,})/;
const INDENTED = /^(?: {4}|\t)\S/;

/** Fenced blocks (an unclosed one runs to the end) and indented code lines. */
export function markdownBlockRanges(text) {
  const out = [];
  let open = null;
  for (const [start, end] of lines(text)) {
    const line = text.slice(start, end);
    const fence = FENCE.exec(line);
    if (open) {
      if (fence && fence[1][0] === open.ch && fence[1].length >= open.len) {
        out.push([open.start, end]);
        open = null;
      }
    } else if (fence) {
      open = { start, ch: fence[1][0], len: fence[1].length };
    } else if (INDENTED.test(line)) {
      out.push([start, end]);
    }
  }
  if (open) out.push([open.start, text.length]);
  return out;
}

// Inline code: at each backtick outside the blocks, the backticks from there
// to the end of their run are matched with the next place after them where
// as many backticks stand in a row. Without a match the scan moves on one
// backtick, so the run it looks for shrinks. The next match exists exactly
// when a later run is at least as long, so the scan jumps to the longest
// length a later run has and walks forward to it; every run it walks over
// lies inside the span it then skips.
export function inlineCodeRanges(text, blocks) {
  const starts = [];
  const lengths = [];
  for (let i = text.indexOf('`'); i >= 0; i = text.indexOf('`', i)) {
    let j = i;
    while (text[j] === '`') j++;
    starts.push(i);
    lengths.push(j - i);
    i = j;
  }
  const count = starts.length;
  const laterMax = new Int32Array(count + 1);
  for (let k = count - 1; k >= 0; k--) laterMax[k] = Math.max(lengths[k], laterMax[k + 1]);
  const out = [];
  let block = 0;
  const inBlock = (pos) => {
    while (block < blocks.length && blocks[block][1] <= pos) block++;
    return block < blocks.length && blocks[block][0] <= pos;
  };
  let k = 0;
  let used = 0; // backticks of run k already behind the scan
  while (k < count) {
    if (inBlock(starts[k])) {
      k++;
      used = 0;
      continue;
    }
    const best = laterMax[k + 1];
    if (best === 0) break;
    const len = Math.min(lengths[k] - used, best);
    const from = starts[k] + lengths[k] - len;
    let t = k + 1;
    while (lengths[t] < len) t++;
    out.push([from, starts[t] + len]);
    if (len < lengths[t]) {
      k = t;
      used = len;
    } else {
      k = t + 1;
      used = 0;
    }
  }
  return out;
}

/** The text between "](" and the next ")" on the same line. */
export function linkTargetRanges(text) {
  const out = [];
  let i = text.indexOf('](');
  while (i >= 0) {
    const close = text.indexOf(')', i + 2);
    let eol = text.indexOf('\n', i + 2);
    if (eol < 0) eol = text.length;
    if (close >= 0 && close < eol) {
      out.push([i + 2, close]);
      i = text.indexOf('](', close + 1);
    } else {
      i = text.indexOf('](', eol);
    }
  }
  return out;
}

// Every match of an opener followed by the first closer after it; once no
// closer is left, no later opener can have one either.
function pairedRanges(text, opener, closer) {
  const out = [];
  opener.lastIndex = 0;
  for (;;) {
    const m = opener.exec(text);
    if (!m) break;
    closer.lastIndex = m.index + m[0].length;
    const c = closer.exec(text);
    if (!c) break;
    const end = c.index + c[0].length;
    out.push([m.index, end]);
    opener.lastIndex = end;
  }
  return out;
}

function matchRanges(text, re) {
  const out = [];
  for (const m of text.matchAll(re)) out.push([m.index, m.index + m[0].length]);
  return out;
}

// A backslash and the character after it.
function escapeRanges(text) {
  const out = [];
  for (let i = text.indexOf('\\'); i >= 0 && i + 1 < text.length; i = text.indexOf('\\', i + 2)) out.push([i, i + 2]);
  return out;
}

export function markupRangeParts(text, language) {
  if (language === 'markdown') {
    const blocks = markdownBlockRanges(text);
    return { blocks, code: inlineCodeRanges(text, blocks), links: linkTargetRanges(text) };
  }
  if (language === 'html') {
    return {
      script: pairedRanges(text, /<script\b/gi, /<\/script\s*>/gi),
      style: pairedRanges(text, /<style\b/gi, /<\/style\s*>/gi),
      comment: pairedRanges(text, /<!--/g, /-->/g),
      tag: pairedRanges(text, /<\/?[a-z]/gi, />/g),
    };
  }
  if (language === 'latex') {
    return {
      command: matchRanges(text, /\\[A-Za-z@]+\*?(?:\{[^{}]*\})?/g),
      math: matchRanges(text, /\$[^$]*\$/g),
      paren: pairedRanges(text, /\\\(/g, /\\\)/g),
      bracket: pairedRanges(text, /\\\[/g, /\\\]/g),
      escape: escapeRanges(text),
    };
  }
  return {};
}

/** Sorts and joins ranges into disjoint [from, to) pairs. */
export function mergeRanges(ranges) {
  const sorted = ranges.filter(([a, b]) => b > a).sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  const out = [];
  for (const [a, b] of sorted) {
    const last = out[out.length - 1];
    if (last && a <= last[1]) last[1] = Math.max(last[1], b);
    else out.push([a, b]);
  }
  return out;
}

// The union of two lists of ranges, each sorted by start, as disjoint ranges.
function union(a, b) {
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    const r = j >= b.length || (i < a.length && a[i][0] <= b[j][0]) ? a[i++] : b[j++];
    if (r[1] <= r[0]) continue;
    const last = out[out.length - 1];
    if (last && r[0] <= last[1]) {
      if (r[1] > last[1]) last[1] = r[1];
    } else {
      out.push([r[0], r[1]]);
    }
  }
  return out;
}

/** Everything the spell checker skips in a text of the language, merged. */
export function spellSkipRanges(text, language) {
  const parts = [...Object.values(addressRangeParts(text)), ...Object.values(markupRangeParts(text, language))];
  return parts.reduce(union, []);
}
