// The Markdown renderer of the preview: a line-based block parser and an
// inline pass that sets finished pieces aside behind placeholders. Everything
// from the document is escaped; the only markup is what this module writes,
// links and images keep only web, mail and relative addresses, and images
// carry their address in data-src alone (the preview decides what loads).

import { isLanguageId, languageByExtension } from '../editor/languages.js';
import { tokenizeDocument } from '../editor/highlight/index.js';

/** Text escaped for element content and attribute values. */
export function escapeHtml(text) {
  return String(text).replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
}

const SENTINEL = 'https://tv-md.invalid/base/';
const SENTINEL_ORIGIN = 'https://tv-md.invalid';
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const WEB = /^(https?|mailto):/i;

/**
 * Whether a link or image address may be used: a web or mail address, or a
 * relative one that stays on the page's own origin (no "//host", no "\\host",
 * no scheme hidden by tabs or line breaks).
 */
export function linkAllowed(address) {
  const a = String(address ?? '').trim();
  let u;
  try {
    u = new URL(a, SENTINEL);
  } catch {
    return false;
  }
  if (WEB.test(a)) return u.protocol === 'http:' || u.protocol === 'https:' || u.protocol === 'mailto:';
  if (SCHEME.test(a)) return false;
  return u.origin === SENTINEL_ORIGIN;
}

/** The language id of a code fence's info text. */
export function fenceLanguage(info) {
  const word = String(info ?? '')
    .trim()
    .split(/\s+/)[0]
    .toLowerCase();
  if (!word || word === 'text' || word === 'plaintext') return 'plaintext';
  if (isLanguageId(word)) return word;
  return languageByExtension(word)?.id ?? 'plaintext';
}

export const HIGHLIGHT_LIMIT = 200000;

/** Code as markup: token spans of class "tok-" plus the type, everything else escaped. */
export function highlightCode(code, lang) {
  if (lang === 'plaintext' || code.length > HIGHLIGHT_LIMIT) return escapeHtml(code);
  let doc;
  try {
    doc = tokenizeDocument(lang, code);
  } catch {
    return escapeHtml(code);
  }
  const out = [];
  doc.texts.forEach((text, i) => {
    if (i) out.push('\n');
    let at = 0;
    for (const t of doc.lines[i] || []) {
      if (t.start < at || t.end <= t.start) continue;
      if (t.start > at) out.push(escapeHtml(text.slice(at, t.start)));
      out.push(`<span class="tok-${escapeHtml(t.type)}">${escapeHtml(text.slice(t.start, t.end))}</span>`);
      at = t.end;
    }
    if (at < text.length) out.push(escapeHtml(text.slice(at)));
  });
  return out.join('');
}

// ---------------------------------------------------------------- inline

const ESCAPABLE = '\\`*_{}[]()#+-.!|~<>';
const PH_OPEN = '\uE000';
const PH_CLOSE = '\uE001';
const PH_RE = /\uE000(\d+)\uE001/g;
// Text without any of these needs no inline step but escaping.
const PLAIN_SKIP = /[\\`[<*_~&\n\uE000\uE001]|https?:/i;
const HAS_WEB = /https?:\/\//i;
const HAS_EMPHASIS = /[*_~]/;

// Character references: named ones of this table, decimal and hexadecimal.
const CHAR_REF = /&(?:([A-Za-z][A-Za-z0-9]{1,31})|#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6}));/g;
const NAMED = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: '\u00a0',
  copy: '©',
  reg: '®',
  trade: '™',
  hellip: '…',
  mdash: '—',
  ndash: '–',
  laquo: '«',
  raquo: '»',
  ldquo: '“',
  rdquo: '”',
  lsquo: '‘',
  rsquo: '’',
  sbquo: '‚',
  bdquo: '„',
  times: '×',
  divide: '÷',
  deg: '°',
  plusmn: '±',
  middot: '·',
  bull: '•',
  para: '¶',
  sect: '§',
  euro: '€',
  pound: '£',
  yen: '¥',
  cent: '¢',
  larr: '←',
  rarr: '→',
  uarr: '↑',
  darr: '↓',
  harr: '↔',
  lArr: '⇐',
  rArr: '⇒',
  hArr: '⇔',
  le: '≤',
  ge: '≥',
  ne: '≠',
  asymp: '≈',
  infin: '∞',
  minus: '−',
  micro: 'µ',
  frac12: '½',
  frac14: '¼',
  frac34: '¾',
  sup2: '²',
  sup3: '³',
  iexcl: '¡',
  iquest: '¿',
  shy: '\u00ad',
  ensp: '\u2002',
  emsp: '\u2003',
  thinsp: '\u2009',
  zwnj: '\u200c',
  zwj: '\u200d',
  dagger: '†',
  Dagger: '‡',
  permil: '‰',
  prime: '′',
  Prime: '″',
  loz: '◊',
  spades: '♠',
  clubs: '♣',
  hearts: '♥',
  diams: '♦',
  check: '✓',
  auml: 'ä',
  ouml: 'ö',
  uuml: 'ü',
  Auml: 'Ä',
  Ouml: 'Ö',
  Uuml: 'Ü',
  szlig: 'ß',
  eacute: 'é',
  egrave: 'è',
  aacute: 'á',
  agrave: 'à',
  iacute: 'í',
  oacute: 'ó',
  uacute: 'ú',
  ntilde: 'ñ',
  ccedil: 'ç',
  Eacute: 'É',
};

/** The character a reference names, or null (it then stays as written). */
function decodeReference(name, dec, hex) {
  if (name) return Object.hasOwn(NAMED, name) ? NAMED[name] : null;
  const code = dec !== undefined ? parseInt(dec, 10) : parseInt(hex, 16);
  if (code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return '\ufffd';
  return String.fromCodePoint(code);
}

// The link reference definitions of the document being rendered (label in
// its folded form to {address, title}); set while a renderer runs.
let definitions = new Map();

/** A link label as definitions and references compare it. */
function foldLabel(label) {
  return label.trim().replace(/\s+/g, ' ').toLowerCase();
}

const DEFINITION = /^ {0,3}\[((?:[^\]\\]|\\.){1,999})\]:[ \t]*(<[^<>\n]*>|\S+)(?:[ \t]+("[^"]*"|'[^']*'|\([^()]*\)))?[ \t]*$/;

/** The definition a line holds: {label, address, title}, or null. */
function definitionOf(line) {
  const m = DEFINITION.exec(line);
  if (!m || !m[1].trim()) return null;
  const address = m[2].startsWith('<') ? m[2].slice(1, -1) : m[2];
  return { label: foldLabel(m[1]), address, title: m[3] ? m[3].slice(1, -1) : null };
}

/**
 * Every link reference definition of a document's lines (the first of a
 * label wins), outside fenced code and never inside a paragraph: label to
 * {label, address, title}.
 */
export function linkDefinitions(lines) {
  const found = new Map();
  let fence = null;
  let prevText = false;
  for (const line of lines) {
    const f = FENCE.exec(line);
    if (fence) {
      if (f && f[2][0] === fence[0] && f[2].length >= fence.length && !f[3].trim()) fence = null;
      continue;
    }
    if (f && isFence(line)) {
      fence = f[2];
      prevText = false;
      continue;
    }
    const d = prevText ? null : definitionOf(line);
    if (d) {
      if (!found.has(d.label)) found.set(d.label, d);
      continue;
    }
    prevText = !blank(line) && !/^( {4}|\t)/.test(line) && !startsBlock(line);
  }
  return found;
}

// An address with an optional title in double quotes, inside "(" ... ")" from `i` (after "(").
function parseTarget(text, i) {
  const n = text.length;
  let j = i;
  while (j < n && (text[j] === ' ' || text[j] === '\t')) j++;
  let address;
  if (text[j] === '<') {
    const e = text.indexOf('>', j + 1);
    if (e < 0) return null;
    address = text.slice(j + 1, e);
    if (/[\s<]/.test(address)) return null;
    j = e + 1;
  } else {
    const start = j;
    let depth = 0;
    while (j < n) {
      const c = text[j];
      if (c === ' ' || c === '\t' || c === '\n') break;
      if (c === '(') {
        if (depth >= 1) return null;
        depth++;
      } else if (c === ')') {
        if (depth === 0) break;
        depth--;
      }
      j++;
    }
    if (depth) return null;
    address = text.slice(start, j);
  }
  let title = null;
  let k = j;
  while (k < n && (text[k] === ' ' || text[k] === '\t' || text[k] === '\n')) k++;
  if (k > j && text[k] === '"') {
    const e = text.indexOf('"', k + 1);
    if (e < 0) return null;
    title = text.slice(k + 1, e);
    k = e + 1;
    while (k < n && (text[k] === ' ' || text[k] === '\t' || text[k] === '\n')) k++;
  }
  if (text[k] !== ')') return null;
  return { address, title, end: k + 1 };
}

// The definition a reference after the label that ends at `close` names:
// "[text][ref]", "[ref][]" or "[ref]" alone. Null when none is defined.
function referenceTarget(text, open, close, pieces) {
  let label = text.slice(open + 1, close);
  let end = close + 1;
  if (text[close + 1] === '[') {
    const e = text.indexOf(']', close + 2);
    if (e < 0) return null;
    const ref = text.slice(close + 2, e);
    if (ref.includes('[')) return null;
    if (ref.trim()) label = ref;
    end = e + 1;
  }
  const d = definitions.get(foldLabel(restore(label, pieces, true)));
  if (!d) return null;
  return { address: d.address, title: d.title, end };
}

// Images ("![alt](address)", `images` true) or links ("[text](address)") of a
// text, each turned into its set-aside markup; what does not parse stays as it is.
function replaceBracketed(text, images, pieces, aside) {
  const out = [];
  let i = 0;
  const n = text.length;
  let nextClose = -2;
  while (i < n) {
    const at = text.indexOf(images ? '![' : '[', i);
    if (at < 0) break;
    const open = images ? at + 1 : at;
    if (nextClose !== -1 && nextClose < open) nextClose = text.indexOf(']', open);
    if (nextClose < 0) break;
    const close = nextClose;
    let target = text[close + 1] === '(' ? parseTarget(text, close + 2) : null;
    if (!target && definitions.size) target = referenceTarget(text, open, close, pieces);
    if (!target) {
      out.push(text.slice(i, open + 1));
      i = open + 1;
      continue;
    }
    const label = text.slice(open + 1, close);
    const raw = restore(target.address, pieces, true).trim();
    const ok = linkAllowed(raw);
    const address = escapeHtml(raw);
    const title = target.title != null ? ` title="${escapeHtml(restore(target.title, pieces, true))}"` : '';
    out.push(text.slice(i, at));
    if (images) {
      const alt = escapeHtml(restore(label, pieces, true));
      out.push(ok ? aside(`<img data-src="${address}" alt="${alt}"${title} loading="lazy">`) : aside(alt));
    } else if (ok) out.push(aside(`<a href="${address}"${title}>`), label, aside('</a>'));
    else out.push(label);
    i = target.end;
  }
  out.push(text.slice(i));
  return out.join('');
}

/** The inline markup of a text (see the block parser for where it is used). */
export function renderInline(input) {
  const pieces = [];
  const aside = (html) => {
    pieces.push(html);
    return PH_OPEN + (pieces.length - 1) + PH_CLOSE;
  };
  // The placeholder characters of the document itself are set aside first, so
  // a document cannot name a piece.
  let text = String(input);
  // Most cells and many lines hold nothing to format: escaping is all they need.
  if (!PLAIN_SKIP.test(text)) return escapeHtml(text);
  text = text.replace(/[\uE000\uE001]/g, (c) => aside(c === PH_OPEN ? '&#xE000;' : '&#xE001;'));

  // 1. code spans and backslash escapes, in one pass from the left: an
  // escaped backtick opens no span, and inside a span a backslash is text.
  if (text.includes('\\') || text.includes('`')) {
    const out = [];
    let i = 0;
    let from = 0;
    const n = text.length;
    while (i < n) {
      const c = text[i];
      if (c === '\\' && ESCAPABLE.includes(text[i + 1] ?? '\n')) {
        out.push(text.slice(from, i), aside(escapeHtml(text[i + 1])));
        i += 2;
        from = i;
        continue;
      }
      if (c !== '`') {
        i++;
        continue;
      }
      let k = i;
      while (k < n && text[k] === '`') k++;
      const run = k - i;
      // the closing run: the same number of backticks, neither longer
      let close = -1;
      let s = k;
      while (s < n) {
        const b = text.indexOf('`', s);
        if (b < 0) break;
        let e = b;
        while (e < n && text[e] === '`') e++;
        if (e - b === run) {
          close = b;
          break;
        }
        s = e;
      }
      if (close < 0) {
        i = k;
        continue;
      }
      let content = text.slice(k, close).replace(/\n/g, ' ');
      if (content.length >= 2 && content[0] === ' ' && content[content.length - 1] === ' ' && content.trim()) content = content.slice(1, -1);
      out.push(text.slice(from, i), aside('<code>' + escapeHtml(restore(content, pieces, true)) + '</code>'));
      i = close + run;
      from = i;
    }
    out.push(text.slice(from));
    text = out.join('');
  }

  // 3. images, set aside first so a link may hold one (the badge form "[![alt](img)](url)")
  if (text.includes('![')) text = replaceBracketed(text, true, pieces, aside);
  // 4. links
  if (text.includes('[')) text = replaceBracketed(text, false, pieces, aside);

  // 5. automatic links
  if (text.includes('<'))
    text = text.replace(/<((?:https?:\/\/|mailto:)[^\s<>\uE000\uE001]*)>/gi, (m, address) =>
      linkAllowed(address) ? aside(`<a href="${escapeHtml(address)}">${escapeHtml(address)}</a>`) : m,
    );

  // 6. bare addresses (a set-aside piece ends one: it must never land inside an attribute)
  if (HAS_WEB.test(text))
    text = text.replace(/(^|[\s(])(https?:\/\/[^\s<>()\uE000\uE001]+)/gi, (m, before, found) => {
      const address = found.replace(/[.,;:!?'"]+$/, '');
      const rest = found.slice(address.length);
      if (!address || !linkAllowed(address) || /^https?:\/\/$/i.test(address)) return m;
      return before + aside(`<a href="${escapeHtml(address)}">${escapeHtml(address)}</a>`) + rest;
    });

  // 7. character references become their characters; the rest escaped
  if (text.includes('&'))
    text = text.replace(CHAR_REF, (m, name, dec, hex) => {
      const ch = decodeReference(name, dec, hex);
      return ch === null ? m : aside(escapeHtml(ch));
    });
  text = escapeHtml(text);

  // 8. emphasis
  if (HAS_EMPHASIS.test(text))
    text = text
      .replace(/\*\*\*(?=\S)([\s\S]*?\S)\*\*\*/g, '<strong><em>$1</em></strong>')
      .replace(/___(?=\S)([\s\S]*?\S)___/g, '<strong><em>$1</em></strong>')
      .replace(/\*\*(?=\S)([\s\S]*?\S)\*\*/g, '<strong>$1</strong>')
      .replace(/__(?=\S)([\s\S]*?\S)__/g, '<strong>$1</strong>')
      .replace(/(^|[^\w*])\*(?=\S)([\s\S]*?\S)\*(?![\w*])/g, '$1<em>$2</em>')
      .replace(/(^|[^\w_])_(?=\S)([\s\S]*?\S)_(?![\w_])/g, '$1<em>$2</em>')
      .replace(/~~(?=\S)([\s\S]*?\S)~~/g, '<del>$1</del>');

  // 9. hard line breaks
  if (text.includes('\n')) text = text.replace(/(?: {2,}|\\)\n/g, '<br>\n');

  return restore(text, pieces, false);
}

// Puts the set-aside pieces back; `plain` gives their text (for code and attributes).
function restore(text, pieces, plain) {
  let out = text;
  for (let round = 0; round < 4 && out.includes(PH_OPEN); round++) {
    out = out.replace(PH_RE, (m, k) => {
      const piece = pieces[Number(k)] ?? '';
      if (!plain) return piece;
      return piece
        .replace(/<[^>]*>/g, '')
        .replace(/&#xE000;/g, PH_OPEN)
        .replace(/&#xE001;/g, PH_CLOSE)
        .replace(/&lt;/g, '<')
        .replace(/&gt;/g, '>')
        .replace(/&quot;/g, '"')
        .replace(/&amp;/g, '&');
    });
  }
  return out;
}

// ---------------------------------------------------------------- blocks

const FENCE = /^( {0,3})(`{3,}|~{3,})(.*)$/;
const HEADING = /^ {0,3}(#{1,6})(?:[ \t]+(.*?))?[ \t]*$/;
const THEMATIC = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
const QUOTE = /^ {0,3}> ?/;
const LIST_ITEM = /^( {0,3})([-+*]|\d{1,9}[.)])([ \t]+|$)/;
const SETEXT = /^ {0,3}(=+|-+)\s*$/;
const DELIM_ROW = /^ {0,3}\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$/;
const TASK = /^\[([ xX])\][ \t]+/;

const blank = (line) => /^\s*$/.test(line);
const isFence = (l) => {
  const m = FENCE.exec(l);
  return !!m && !(m[2][0] === '`' && m[3].includes('`'));
};
const isHeading = (l) => HEADING.test(l);
const isThematic = (l) => THEMATIC.test(l);
const isListItem = (l) => LIST_ITEM.test(l);

/** Whether a line starts a block that ends a paragraph or a lazy continuation. */
export function startsBlock(line) {
  return isFence(line) || isThematic(line) || isHeading(line) || isListItem(line) || QUOTE.test(line);
}

/** Quotes and lists nested deeper than this are shown as text. */
export const MAX_NESTING = 100;

class Renderer {
  // `ids`: how often each heading id was given above where this renderer starts.
  constructor(ids = new Map(), tableRows = Infinity, listItems = Infinity) {
    this.ids = ids;
    // the ids as first made (before "-1", "-2"), in the order given
    this.given = [];
    // A table stops after this many rows; what it needs to go on is left in `tableCut`.
    this.tableRows = tableRows;
    this.tableCut = null;
    // A list stops after this many items, and what it needs to go on is left in `listCut`.
    this.listItems = listItems;
    this.listCut = null;
  }

  headingId(inner) {
    let id = inner
      .replace(/<[^>]*>/g, '')
      .toLowerCase()
      .replace(/[^\p{L}\p{N}\s-]/gu, '')
      .trim()
      .replace(/\s+/g, '-');
    if (!id) id = 'section';
    this.given.push(id);
    const seen = this.ids.get(id) ?? 0;
    this.ids.set(id, seen + 1);
    return 'tv-md-' + (seen ? `${id}-${seen}` : id);
  }

  heading(level, text, line) {
    const inner = renderInline(text);
    return `<h${level} id="${escapeHtml(this.headingId(inner))}" data-line="${line}">${inner}</h${level}>`;
  }

  blocks(lines, base, depth = 0, separate = false) {
    const out = [];
    const n = lines.length;
    if (depth > MAX_NESTING) {
      const text = lines.filter((l) => !blank(l)).join('\n');
      return text ? `<p data-line="${base}">${escapeHtml(text)}</p>` : '';
    }
    let i = 0;
    while (i < n) {
      if (blank(lines[i])) i++;
      else i = this.block(lines, i, base, depth, out);
    }
    return separate ? out : out.join('');
  }

  // The one block that starts at the line `i` (not blank) put on `out`;
  // answers the line after it. What it reads ends at the first line after
  // it that is not blank, so a block depends on nothing further down.
  block(lines, i, base, depth, out) {
    const n = lines.length;
    const line = lines[i];
    const at = base + i;
    const fence = FENCE.exec(line);
    if (fence && isFence(line)) {
      const ch = fence[2][0];
      const size = fence[2].length;
      const closeRe = new RegExp(`^ {0,3}${ch === '`' ? '`' : '~'}{${size},}\\s*$`);
      const code = [];
      i++;
      while (i < n && !closeRe.test(lines[i])) code.push(lines[i++]);
      if (i < n) i++;
      const lang = fenceLanguage(fence[3]);
      out.push(`<pre data-line="${at}"><code class="lang-${lang}">${highlightCode(code.join('\n'), lang)}</code></pre>`);
      return i;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      const text = (heading[2] || '').replace(/(?:^|[ \t]+)#+$/, '').trim();
      out.push(this.heading(heading[1].length, text, at));
      return i + 1;
    }
    if (isThematic(line)) {
      out.push(`<hr data-line="${at}">`);
      return i + 1;
    }
    if (/^( {4}|\t)/.test(line)) {
      const code = [];
      while (i < n && (/^( {4}|\t)/.test(lines[i]) || blank(lines[i]))) {
        code.push(lines[i].replace(/^( {4}|\t)/, ''));
        i++;
      }
      while (code.length && blank(code[code.length - 1])) code.pop();
      out.push(`<pre data-line="${at}"><code>${escapeHtml(code.join('\n'))}</code></pre>`);
      return i;
    }
    if (QUOTE.test(line)) {
      const inner = [];
      let prevBlank = false;
      while (i < n) {
        const l = lines[i];
        if (QUOTE.test(l)) {
          const rest = l.replace(QUOTE, '');
          inner.push(rest);
          prevBlank = blank(rest);
        } else if (!blank(l) && !startsBlock(l) && !prevBlank && inner.length) {
          inner.push(l);
        } else break;
        i++;
      }
      out.push(`<blockquote data-line="${at}">${this.blocks(inner, at, depth + 1)}</blockquote>`);
      return i;
    }
    if (isListItem(line)) return this.list(lines, i, base, depth, out);
    if (line.includes('|') && i + 1 < n && DELIM_ROW.test(lines[i + 1]) && lines[i + 1].includes('-')) return this.table(lines, i, base, out, null, depth);
    // link reference definitions show nothing
    if (depth === 0 && definitionOf(line)) {
      while (i < n && definitionOf(lines[i])) i++;
      out.push('');
      return i;
    }
    // paragraph
    const para = [line];
    i++;
    let setext = 0;
    while (i < n) {
      const l = lines[i];
      if (blank(l)) break;
      const m = SETEXT.exec(l);
      if (m) {
        setext = m[1][0] === '=' ? 1 : 2;
        i++;
        break;
      }
      if (startsBlock(l)) break;
      para.push(l);
      i++;
    }
    if (setext) out.push(this.heading(setext, para.map((l) => l.trim()).join(' '), at));
    else out.push(`<p data-line="${at}">${renderInline(para.map((l) => l.replace(/^\s+/, '')).join('\n'))}</p>`);
    return i;
  }

  // A list from its first item, or (`cont`: the kind, indent and next number
  // of the list above) its items going on from the line `start`.
  list(lines, start, base, depth, out, cont = null) {
    const n = lines.length;
    const first = LIST_ITEM.exec(lines[start]);
    const ordered = cont ? cont.ordered : /\d/.test(first[2]);
    const firstIndent = cont ? cont.indent : first[1].length;
    const items = [];
    // Only a list of the top level is given in parts.
    const limit = depth === 0 ? this.listItems : Infinity;
    const goesOn = (k) => {
      const m = k < n ? LIST_ITEM.exec(lines[k]) : null;
      return !!m && /\d/.test(m[2]) === ordered && m[1].length <= firstIndent + 3;
    };
    let i = start;
    while (i < n && items.length < limit) {
      const m = LIST_ITEM.exec(lines[i]);
      if (!m || /\d/.test(m[2]) !== ordered || m[1].length > firstIndent + 3) break;
      const itemLine = i;
      const spaces = m[3].length ? Math.min(m[3].replace(/\t/g, ' ').length, 4) : 1;
      const column = m[1].length + m[2].length + spaces;
      const body = [lines[i].slice(Math.min(lines[i].length, m[0].length))];
      if (m[3].length > 4) body[0] = lines[i].slice(m[1].length + m[2].length + spaces);
      i++;
      let prevBlank = false;
      while (i < n) {
        const l = lines[i];
        if (blank(l)) {
          if (i + 1 < n && /^\s{2,}/.test(lines[i + 1]) && !blank(lines[i + 1])) {
            body.push('');
            prevBlank = true;
            i++;
            continue;
          }
          break;
        }
        const lead = /^\s*/.exec(l)[0].length;
        // A marker of this list's kind left of this item's content starts
        // a sibling (or an item of a list further out): the item ends.
        const marker = LIST_ITEM.exec(l);
        if (marker && marker[1].length < column && /\d/.test(marker[2]) === ordered) break;
        if (lead >= 2) {
          let cut = 0;
          while (cut < column && cut < l.length && (l[cut] === ' ' || l[cut] === '\t')) cut++;
          body.push(l.slice(cut));
        } else if (!startsBlock(l) && !prevBlank) {
          body.push(l.trim());
        } else break;
        prevBlank = false;
        i++;
      }
      items.push({ line: itemLine, body, number: ordered ? parseInt(m[2], 10) : 0 });
      // blank lines between items
      let j = i;
      while (j < n && blank(lines[j])) j++;
      if (j > i && j < n && isListItem(lines[j])) i = j;
    }
    const tag = ordered ? 'ol' : 'ul';
    // An ordered list counts on from its first number, whatever the later items say.
    const number = cont ? cont.next : items[0].number;
    if (depth === 0) {
      this.listCut =
        items.length >= limit && goesOn(i)
          ? { list: true, ordered, indent: firstIndent, next: number + items.length, key: `list|${ordered ? number + items.length : '-'}|${firstIndent}` }
          : null;
    }
    const startAttr = ordered && number !== 1 ? ` start="${number}"` : '';
    const parts = [`<${tag}${startAttr} data-line="${base + start}">`];
    for (const item of items) {
      const body = item.body;
      let task = null;
      const t = TASK.exec(body[0]);
      if (t) {
        task = t[1];
        body[0] = body[0].slice(t[0].length);
      }
      const simple = body.length === 1 || body.slice(1).every((l) => !blank(l) && !startsBlock(l));
      const content = simple ? renderInline(body.map((l) => l.trim()).join('\n')) : this.blocks(body, base + item.line, depth + 1);
      const box = task !== null ? `<input type="checkbox" class="md-task" data-task="${base + item.line}"${task === ' ' ? '' : ' checked'}>` : '';
      parts.push(`<li${task !== null ? ' class="task"' : ''} data-line="${base + item.line}">${box}${content}</li>`);
    }
    parts.push(`</${tag}>`);
    out.push(parts.join(''));
    return i;
  }

  // A table from its header row, or (`cont`: the columns and alignments of
  // the table above) its rows going on from the line `start`.
  table(lines, start, base, out, cont = null, depth = 0) {
    const n = lines.length;
    const head = cont ? null : splitRow(lines[start]);
    const aligns = cont
      ? cont.aligns
      : splitRow(lines[start + 1]).map((c) => {
          const l = c.startsWith(':');
          const r = c.endsWith(':');
          return l && r ? 'center' : r ? 'right' : l ? 'left' : '';
        });
    let i = cont ? start : start + 2;
    const rows = [];
    const isRow = (k) => k < n && !blank(lines[k]) && lines[k].includes('|');
    // Only a table of the top level is given in parts.
    const limit = depth === 0 ? this.tableRows : Infinity;
    while (isRow(i) && rows.length < limit) rows.push(splitRow(lines[i++]));
    const cols = cont ? cont.cols : head.length;
    if (depth === 0) this.tableCut = isRow(i) ? { cols, aligns, key: `${cols}|${aligns.join(',')}` } : null;
    const cell = (tag, text, k) => {
      const a = aligns[k];
      return `<${tag}${a ? ` style="text-align:${a}"` : ''}>${renderInline(text)}</${tag}>`;
    };
    const html = [`<div class="table-wrap" data-line="${base + start}"><table>`];
    if (head) {
      html.push('<thead><tr>');
      head.forEach((h, k) => html.push(cell('th', h, k)));
      html.push('</tr></thead>');
    }
    html.push('<tbody>');
    for (const row of rows) {
      html.push('<tr>');
      for (let k = 0; k < cols; k++) html.push(cell('td', row[k] ?? '', k));
      html.push('</tr>');
    }
    html.push('</tbody></table></div>');
    out.push(html.join(''));
    return i;
  }
}

/** The cells of a table row: split at "|" not after a backslash, "\|" becomes "|". */
export function splitRow(line) {
  let s = line.trim();
  if (s.startsWith('|')) s = s.slice(1);
  if (s.endsWith('|') && !s.endsWith('\\|')) s = s.slice(0, -1);
  const cells = [];
  let cur = '';
  for (let i = 0; i < s.length; i++) {
    if (s[i] === '|' && s[i - 1] !== '\\') {
      cells.push(cur);
      cur = '';
    } else cur += s[i];
  }
  cells.push(cur);
  return cells.map((c) => c.trim().replace(/\\\|/g, '|'));
}

/** The preview markup of a Markdown text. */
export function renderMarkdown(text) {
  return renderMarkdownBlocks(text).join('');
}

/**
 * A table of more rows than this is given as several blocks, the first with
 * the header, so a long table is parsed and shown a part at a time. The
 * view draws whole blocks, so their size bounds what the first layout of a
 * long table or list lays out beyond the screen.
 */
export const TABLE_ROWS_PER_BLOCK = 50;

/** A list of more items than this is given as several blocks in the same way. */
export const LIST_ITEMS_PER_BLOCK = 50;

/**
 * The top-level block of `lines` (split at LF) that starts at the line `at`,
 * which is not blank, as `renderMarkdownBlocks` gives it: {html, end: the
 * line after it, ids: the heading ids it gives, as first made}. `ids` counts
 * the heading ids given above it; it is updated. A table stops after
 * TABLE_ROWS_PER_BLOCK rows (a list after LIST_ITEMS_PER_BLOCK items) and answers
 * in `table` what the block after it needs as `cont` to go on (else null).
 */
export function renderBlockAt(lines, at, ids, cont = null, defs = null) {
  const r = new Renderer(ids, TABLE_ROWS_PER_BLOCK, LIST_ITEMS_PER_BLOCK);
  const out = [];
  let end;
  const before = definitions;
  definitions = defs ?? new Map();
  try {
    if (cont && cont.list && isListItem(lines[at])) end = r.list(lines, at, 0, 0, out, cont);
    else if (cont && !cont.list && lines[at].includes('|')) end = r.table(lines, at, 0, out, cont);
    else end = r.block(lines, at, 0, 0, out);
  } finally {
    definitions = before;
  }
  return { html: out[0], end, ids: r.given, table: r.tableCut ?? r.listCut };
}

/** Whether a line holds only white space (blank lines part blocks). */
export const isBlankLine = blank;

/** The same markup as `renderMarkdown`, one text per top-level block, in order. */
export function renderMarkdownBlocks(text) {
  const lines = String(text ?? '')
    .replace(/\r\n?/g, '\n')
    .split('\n');
  const before = definitions;
  definitions = linkDefinitions(lines);
  try {
    return new Renderer().blocks(lines, 0, 0, true);
  } finally {
    definitions = before;
  }
}

/**
 * The path a relative address names from a document's folder: the address
 * without its "#" and "?" parts, each segment percent-decoded, "." and empty
 * segments skipped, ".." one folder up. Null when nothing is left, or when
 * ".." would climb above the root.
 * @param {string[]|null} folder the document's folder segments
 * @returns {string[]|null}
 */
export function resolveRelativePath(folder, address) {
  if (!Array.isArray(folder)) return null;
  const bare = String(address ?? '')
    .split('#')[0]
    .split('?')[0];
  if (!bare) return null;
  const out = [...folder];
  for (const raw of bare.split('/')) {
    let seg = raw;
    try {
      seg = decodeURIComponent(raw);
    } catch {
      seg = raw;
    }
    if (seg === '' || seg === '.') continue;
    if (seg === '..') {
      if (!out.length) return null;
      out.pop();
      continue;
    }
    if (seg.includes('/') || seg.includes('\\') || seg.includes('\0')) return null;
    out.push(seg);
  }
  return out.length ? out : null;
}
