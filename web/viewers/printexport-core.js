// Highlighted markup for printing and HTML export. Every text that goes in
// is escaped; class names are fixed ("tv-code", "ln", "t-" plus a known
// token type); colours and fonts pass an allow-list before they reach the
// style sheet, so a skin value can never end a rule or the style element.

import { tokenizeDocument, TOKEN_TYPES } from '../editor/highlight/index.js';

/** Longer texts are printed and exported without token spans. */
export const MAX_HIGHLIGHT_CHARS = 8_000_000;

/** The print palette by token type. */
const PRINT_FG = '#1f2328';
const PRINT_DIM = '#8c959f';

export const PRINT_COLORS = Object.freeze({
  comment: '#6a737d',
  string: '#a3470a',
  number: '#8a5a00',
  keyword: '#0b5cad',
  type: '#6f42c1',
  constant: '#b31d28',
  function: '#0f7a4d',
  property: '#005cc5',
  variable: '#7a3e9d',
  operator: '#444d56',
  punctuation: '#444d56',
  tag: '#b31d28',
  attr: '#005cc5',
  heading: '#0b5cad',
  emphasis: '#8a5a00',
  code: '#0f7a4d',
  link: '#0b5cad',
  key: '#005cc5',
  add: '#22863a',
  del: '#b31d28',
  hunk: '#6f42c1',
});

export const DEFAULT_FONT = "Consolas, 'JetBrains Mono', Menlo, monospace";

const KNOWN_TYPES = new Set(TOKEN_TYPES);

/** Ampersand, angle brackets and double quote as entities. */
export function escapeHtml(text) {
  return String(text ?? '').replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
}

/** The colour trimmed when it holds only "#", letters, digits, "_", blanks, "(),.%-"; else null. */
export function safeColor(value) {
  if (typeof value !== 'string' || value === '') return null;
  if (!/^[#A-Za-z0-9_ (),.%-]+$/.test(value)) return null;
  const v = value.trim();
  return v === '' ? null : v;
}

/** The font list with everything but letters, digits, "_", blanks, ",", quotes and "-" removed. */
export function safeFont(value) {
  const v = String(value ?? '')
    .replace(/[^A-Za-z0-9_ ,'"-]/g, '')
    .trim();
  return v === '' ? DEFAULT_FONT : v;
}

function tabSizeOf(value) {
  const n = Math.floor(Number(value));
  return Number.isFinite(n) && n >= 1 && n <= 64 ? n : 4;
}

/**
 * The pieces of each line: [text, token type or null]; a token keeps its
 * type only when that type has a safe colour. Above MAX_HIGHLIGHT_CHARS
 * every line is one plain piece.
 * @returns {Array<Array<[string, string|null]>>}
 */
export function highlightPieces(text, language, colors = {}) {
  const source = String(text ?? '');
  const lines = source.split(/\r\n|\r|\n/);
  if (source.length > MAX_HIGHLIGHT_CHARS) return lines.map((line) => (line ? [[line, null]] : []));
  const spanned = {};
  for (const type of TOKEN_TYPES) spanned[type] = safeColor(colors ? colors[type] : null) !== null;
  const { lines: tokens } = tokenizeDocument(language, lines.join('\n'));
  return lines.map((line, i) => {
    const out = [];
    let at = 0;
    for (const tok of tokens[i] || []) {
      if (tok.start < at || tok.end <= tok.start) continue;
      if (tok.start > at) out.push([line.slice(at, tok.start), null]);
      out.push([line.slice(tok.start, tok.end), KNOWN_TYPES.has(tok.type) && spanned[tok.type] ? tok.type : null]);
      at = tok.end;
    }
    if (at < line.length) out.push([line.slice(at), null]);
    return out;
  });
}

/**
 * The markup of each line: escaped text, tokens of a coloured type in a
 * span "t-" plus the type. Above MAX_HIGHLIGHT_CHARS only escaped.
 * @param {string} text
 * @param {string} language
 * @param {Record<string, string>} colors
 * @returns {string[]}
 */
export function highlightLines(text, language, colors = {}) {
  return highlightPieces(text, language, colors).map((pieces) =>
    pieces.map(([piece, type]) => (type ? `<span class="t-${type}">${escapeHtml(piece)}</span>` : escapeHtml(piece))).join(''),
  );
}

/** The "pre" block of the text, with line numbers padded to the widest. */
export function codeBlock(text, options = {}) {
  const lines = highlightLines(text, options.language, options.colors);
  let body = lines;
  if (options.lineNumbers) {
    const width = String(lines.length).length;
    body = lines.map((line, i) => `<span class="ln">${String(i + 1).padStart(width, ' ')}</span>${line}`);
  }
  return `<pre class="tv-code">${body.join('\n')}\n</pre>`;
}

/** The style sheet of the markup. */
export function htmlStyles(options = {}) {
  const bg = safeColor(options.bg) || '#fff';
  const fg = safeColor(options.fg) || '#000';
  const dim = safeColor(options.dim) || '#888';
  const tab = tabSizeOf(options.tabSize);
  const rules = [
    `body { margin: 0; background: ${bg}; color: ${fg}; }`,
    `.tv-code { font-family: ${safeFont(options.font)}; font-size: 10.5pt; line-height: 1.45; tab-size: ${tab}; -moz-tab-size: ${tab}; margin: 0; padding: 12px 16px; white-space: pre-wrap; word-break: break-all; }`,
    `.tv-code .ln { display: inline-block; min-width: 4ch; margin-right: 1.5ch; text-align: right; color: ${dim}; user-select: none; -webkit-user-select: none; }`,
    '.t-emphasis { font-style: italic; }',
    '.t-heading { font-weight: bold; }',
    '.t-link { text-decoration: underline; }',
  ];
  const colors = options.colors || {};
  for (const type of TOKEN_TYPES) {
    const c = safeColor(colors[type]);
    if (c) rules.push(`.t-${type} { color: ${c}; }`);
  }
  // Printed, a page has no background: a dark skin's light text would land on
  // white paper, so the print palette takes over throughout.
  const printed = TOKEN_TYPES.filter((type) => safeColor(colors[type]))
    .map((type) => `.t-${type} { color: ${PRINT_COLORS[type] || PRINT_FG}; }`)
    .join(' ');
  rules.push(`@media print { body { background: #fff; color: ${PRINT_FG}; } .tv-code { padding: 0; } .tv-code .ln { color: ${PRINT_DIM}; } ${printed} }`);
  return rules.join('\n');
}

/** A whole standalone HTML page of the text. */
export function toHtml(text, options = {}) {
  return (
    [
      '<!DOCTYPE html>',
      '<html>',
      '<head>',
      '<meta charset="utf-8">',
      `<title>${escapeHtml(options.title ?? '')}</title>`,
      '<meta name="generator" content="Torvane">',
      '<style>',
      htmlStyles(options),
      '</style>',
      '</head>',
      '<body>',
      codeBlock(text, options),
      '</body>',
      '</html>',
    ].join('\n') + '\n'
  );
}

/**
 * The style of the print container: the markup's sheet without the body
 * rule, scoped to "#tv-print", hidden on screen and alone on paper.
 */
export function printStyles(options = {}) {
  const sheet = htmlStyles(options)
    .split('\n')
    .filter((rule) => !rule.startsWith('body '))
    .map((rule) => rule.replace(/(^|[\s}{])(\.tv-code|\.t-)/g, '$1#tv-print $2'))
    .join('\n');
  return [
    sheet,
    '#tv-print { display: none; }',
    '@media print { body > *:not(#tv-print) { display: none !important; } #tv-print { display: block !important; } html, body { background: #fff !important; height: auto !important; overflow: visible !important; } }',
  ].join('\n');
}

/** Ten minutes: the clean-up after printing when "afterprint" never comes. */
export const PRINT_CLEANUP_MS = 600_000;

// The code block as elements: the text goes in as text nodes only.
function codeElement(doc, text, options) {
  const pre = doc.createElement('pre');
  pre.className = 'tv-code';
  const lines = highlightPieces(text, options.language, options.colors);
  const width = String(lines.length).length;
  lines.forEach((pieces, i) => {
    if (options.lineNumbers) {
      const ln = doc.createElement('span');
      ln.className = 'ln';
      ln.textContent = String(i + 1).padStart(width, ' ');
      pre.appendChild(ln);
    }
    for (const [piece, type] of pieces) {
      if (type) {
        const span = doc.createElement('span');
        span.className = `t-${type}`;
        span.textContent = piece;
        pre.appendChild(span);
      } else pre.appendChild(doc.createTextNode(piece));
    }
    pre.appendChild(doc.createTextNode('\n'));
  });
  return pre;
}

/**
 * Prints the text: a container "#tv-print" with its style and the code
 * block replaces any earlier one, the print function is awaited, and the
 * container goes on "afterprint" (or ten minutes later at the latest).
 */
export async function printHtml(text, options = {}, win = globalThis.window, print = () => win.print()) {
  const doc = win.document;
  const old = doc.getElementById('tv-print');
  if (old) old.remove();
  const box = doc.createElement('div');
  box.id = 'tv-print';
  const style = doc.createElement('style');
  style.textContent = printStyles(options);
  box.appendChild(style);
  const block = doc.createElement('div');
  block.appendChild(codeElement(doc, text, options));
  box.appendChild(block);
  doc.body.appendChild(box);
  const cleanup = () => {
    win.removeEventListener('afterprint', cleanup);
    box.remove();
  };
  win.addEventListener('afterprint', cleanup);
  try {
    await print();
  } catch (err) {
    // No dialog came up, so no "afterprint" will either.
    cleanup();
    throw err;
  }
  win.setTimeout(cleanup, PRINT_CLEANUP_MS);
}

/**
 * The skin's colours from the computed custom properties of the root.
 * @param {Element} [root]
 * @param {(el: Element) => CSSStyleDeclaration} [styleOf]
 */
export function colorsFromCss(root = globalThis.document?.documentElement, styleOf = (el) => globalThis.getComputedStyle(el)) {
  const style = root ? styleOf(root) : null;
  const read = (name) => (style ? String(style.getPropertyValue(name) || '').trim() : '');
  const colors = {};
  for (const type of TOKEN_TYPES) {
    const v = read(`--tok-${type}`);
    if (v) colors[type] = v;
  }
  return {
    colors,
    fg: read('--fg') || '#dcd5c4',
    bg: read('--panel') || read('--bg') || '#0b151c',
    dim: read('--fg-dim') || '#7f949f',
  };
}

/**
 * Render options of a document: print uses the print palette on white,
 * export the skin's colours.
 * @param {{name?: string, language?: string}} doc
 * @param {boolean} forPrint
 * @param {{lineNumbers?: boolean, tabSize?: number}} settings
 * @param {() => {colors: object, fg: string, bg: string, dim: string}} [skin]
 */
export function htmlOptions(doc, forPrint, settings = {}, skin = colorsFromCss) {
  const base = {
    title: doc?.name || '',
    language: doc?.language || 'plaintext',
    lineNumbers: !!settings.lineNumbers,
    tabSize: tabSizeOf(settings.tabSize),
  };
  if (forPrint) return { ...base, colors: { ...PRINT_COLORS }, fg: PRINT_FG, bg: '#ffffff', dim: PRINT_DIM };
  return { ...base, ...skin() };
}

/**
 * The name an export proposes: the document's name without its last
 * extension, plus ".html". A leading dot starts a name, not an extension,
 * so ".bashrc" proposes ".bashrc.html".
 */
export function exportFileName(name) {
  const base = String(name || '') || 'untitled';
  const dot = base.lastIndexOf('.');
  const stem = dot > 0 && /[^.]/.test(base.slice(0, dot)) ? base.slice(0, dot) : base;
  return `${stem}.html`;
}
