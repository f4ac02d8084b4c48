// Turns the renderer's markup into live elements through an allow-list: the
// markup is parsed in an inert document (nothing in it runs or loads) and
// rebuilt element by element, keeping only the elements and attributes the
// renderer writes. Whatever slips past the renderer's escaping stops here.

import { linkAllowed } from './markdown.js';

const TAGS = new Set([
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'p',
  'blockquote',
  'ul',
  'ol',
  'li',
  'pre',
  'code',
  'span',
  'hr',
  'br',
  'a',
  'img',
  'strong',
  'em',
  'del',
  'table',
  'thead',
  'tbody',
  'tr',
  'th',
  'td',
  'div',
  'input',
]);
const CLASSES = {
  code: /^lang-[a-z0-9]+$/,
  span: /^tok-[a-z]+$/,
  li: /^task$/,
  input: /^md-task$/,
  div: /^table-wrap$/,
};
const ALIGN = new Set(['left', 'right', 'center']);
const DIGITS = /^\d{1,9}$/;

function copyAttributes(from, to, tag) {
  const line = from.getAttribute('data-line');
  if (line !== null && DIGITS.test(line)) to.setAttribute('data-line', line);
  const cls = from.getAttribute('class');
  if (cls && CLASSES[tag]?.test(cls)) to.className = cls;
  if (/^h[1-6]$/.test(tag)) {
    const id = from.getAttribute('id') || '';
    if (id.startsWith('tv-md-')) to.id = id;
  }
  if (tag === 'a') {
    const href = from.getAttribute('href');
    if (href !== null && linkAllowed(href)) to.setAttribute('href', href.trim());
    const title = from.getAttribute('title');
    if (title !== null) to.title = title;
  } else if (tag === 'img') {
    const src = from.getAttribute('data-src');
    if (src !== null && linkAllowed(src)) to.setAttribute('data-src', src.trim());
    to.alt = from.getAttribute('alt') ?? '';
    const title = from.getAttribute('title');
    if (title !== null) to.title = title;
    to.setAttribute('loading', 'lazy');
  } else if (tag === 'input') {
    to.type = 'checkbox';
    const task = from.getAttribute('data-task');
    if (task !== null && DIGITS.test(task)) to.setAttribute('data-task', task);
    to.checked = from.hasAttribute('checked');
    if (to.checked) to.setAttribute('checked', '');
  } else if (tag === 'ol') {
    const start = from.getAttribute('start');
    if (start !== null && DIGITS.test(start)) to.setAttribute('start', start);
  } else if (tag === 'th' || tag === 'td') {
    const m = /^text-align:(left|right|center)$/.exec(from.getAttribute('style') || '');
    if (m && ALIGN.has(m[1])) to.style.textAlign = m[1];
  }
}

function rebuild(node, doc, depth) {
  if (node.nodeType === 3) return doc.createTextNode(node.data);
  if (node.nodeType !== 1) return null;
  const tag = node.localName;
  if (!TAGS.has(tag) || depth > 400) return doc.createTextNode(node.textContent || '');
  const el = doc.createElement(tag);
  copyAttributes(node, el, tag);
  for (const child of node.childNodes) {
    const c = rebuild(child, doc, depth + 1);
    if (c) el.append(c);
  }
  return el;
}

/** The renderer's markup as a fragment of the live document, built through the allow-list. */
export function safeFragment(html, doc = document) {
  const inert = new DOMParser().parseFromString(`<!doctype html><body>${html}`, 'text/html');
  const frag = doc.createDocumentFragment();
  for (const child of inert.body.childNodes) {
    const c = rebuild(child, doc, 0);
    if (c) frag.append(c);
  }
  return frag;
}
