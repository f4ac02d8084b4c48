// The preview card of a skin: a tiny window with a title bar, a code sample and chips.
import { translate } from '../i18n/index.js';
import { allSkins } from './engine.js';

const TOKENS = {
  dark: { comment: '#7a93b0', string: '#ffb86c', keyword: '#5fc4ff', function: '#3ddc97', number: '#ffd166' },
  light: { comment: '#6a7b8c', string: '#a34e0a', keyword: '#0b5cad', function: '#0f7a4d', number: '#9a6700' },
};

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

export function skinSwatch(skinOrId) {
  const card = el('div', 'skin-swatch');
  const skin = typeof skinOrId === 'string' ? allSkins().find((s) => s.id === skinOrId) : skinOrId;
  if (!skin || typeof skin !== 'object') return card;
  const vars = skin.vars && typeof skin.vars === 'object' ? skin.vars : {};
  const pick = (...names) => {
    const fallback = names.pop();
    for (const n of names) if (typeof vars[n] === 'string') return vars[n];
    return fallback;
  };
  const win = pick('app-bg', 'bg', '#0b151c');
  const ed = pick('panel-bg', 'panel', '#112430');
  const fg = pick('fg', '#dcd5c4');
  const dim = pick('fg-dim', '#7f949f');
  const accent = pick('accent', '#1E9BFF');
  const border = pick('border', '#1f3a49');
  const bar = pick('header', 'rgba(0,0,0,.3)');
  const tok = skin.dark ? TOKENS.dark : TOKENS.light;

  const head = el('div', 'skin-swatch-head');
  head.append(
    el('span', 'skin-swatch-name', typeof skin.name === 'string' ? skin.name : String(skin.id ?? '')),
    el('span', 'muted', translate(skin.dark ? 'dark' : 'light')),
  );

  const w = el('div', 'skin-swatch-win');
  w.style.background = win;
  w.style.border = '1px solid';
  w.style.borderColor = border;
  const b = el('div', 'skin-swatch-bar', 'Torvane — main.rs');
  b.style.background = bar;
  b.style.color = dim;

  const e = el('div', 'skin-swatch-ed');
  e.style.background = ed;
  e.style.color = fg;
  e.style.font = '11px/1.7 monospace';
  const span = (t, colour) => {
    const s = el('span', null, t);
    s.style.color = colour || fg;
    return s;
  };
  const row = (...parts) => {
    const d = el('div');
    d.style.whiteSpace = 'pre';
    d.append(...parts);
    return d;
  };
  e.append(
    row(span('// Torvane', tok.comment)),
    row(span('fn', tok.keyword), span(' '), span('main', tok.function), span('() {')),
    row(span('    '), span('let', tok.keyword), span(' x = '), span('42', tok.number), span(';')),
    row(span('    '), span('println!', tok.function), span('('), span('"hi"', tok.string), span(');')),
    row(span('}')),
  );

  const chips = el('div', 'skin-swatch-btns');
  for (const [label, colour] of [
    ['Accent', accent],
    ['OK', accent],
    ['Danger', '#ef6f6c'],
  ]) {
    const c = el('span', 'skin-swatch-chip', translate(label));
    c.style.background = colour;
    chips.append(c);
  }
  w.append(b, e, chips);
  card.append(head, w);
  return card;
}
