// The element builder the whole page uses, and a promise-based sleep.

/**
 * Creates an element. Options: cls, text, html (only the program's own fixed
 * markup, never outside text), attrs, on. Children: nodes or texts; null,
 * undefined and false are skipped.
 */
export function makeElement(tag, options = {}, ...children) {
  const el = document.createElement(tag);
  const { cls, text, html, attrs, on } = options || {};
  if (cls) el.className = cls;
  if (html !== undefined && html !== null) el.innerHTML = html;
  if (text !== undefined && text !== null) el.textContent = String(text);
  if (attrs) {
    for (const [name, value] of Object.entries(attrs)) {
      if (value === undefined || value === null || value === false) continue;
      el.setAttribute(name, value === true ? '' : String(value));
    }
  }
  if (on) {
    for (const [event, handler] of Object.entries(on)) el.addEventListener(event, handler);
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    el.append(typeof child === 'string' || typeof child === 'number' ? document.createTextNode(String(child)) : child);
  }
  return el;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
