// The designer's colour arithmetic, its two starting palettes and the derivation of a
// complete skin from twelve colours and a radius. Pure: usable under node.
import { parseColor } from './color.js';

export const DESIGN_TOKENS = Object.freeze(['comment', 'string', 'number', 'keyword', 'type', 'constant', 'func', 'property']);

export const DESIGNER_DARK = Object.freeze({
  name: '',
  dark: true,
  bg: '#04091C',
  panel: '#08142F',
  fg: '#EAF4FF',
  accent: '#1E9BFF',
  tokens: Object.freeze({
    comment: '#7A93B0',
    string: '#FFB86C',
    number: '#FFD166',
    keyword: '#5FC4FF',
    type: '#C69BFF',
    constant: '#FF8F9E',
    func: '#3DDC97',
    property: '#9FD8FF',
  }),
  radius: 14,
});

export const DESIGNER_LIGHT = Object.freeze({
  name: '',
  dark: false,
  bg: '#EEF5FF',
  panel: '#FFFFFF',
  fg: '#081733',
  accent: '#1E9BFF',
  tokens: Object.freeze({
    comment: '#6A7B8C',
    string: '#A34E0A',
    number: '#9A6700',
    keyword: '#0B5CAD',
    type: '#6A2FD0',
    constant: '#B2223C',
    func: '#0F7A4D',
    property: '#0B5CAD',
  }),
  radius: 10,
});

/** A fresh, editable copy of one of the defaults. */
export function designDefaults(dark) {
  const d = dark ? DESIGNER_DARK : DESIGNER_LIGHT;
  return { ...d, tokens: { ...d.tokens } };
}

export function isHexColour(text) {
  return typeof text === 'string' && /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(text.trim());
}

export function normalizeHex(text) {
  if (!isHexColour(text)) return '#000000';
  let h = text.trim().slice(1).toLowerCase();
  if (h.length === 3) h = [...h].map((c) => c + c).join('');
  return '#' + h;
}

function channels(colour) {
  const h = normalizeHex(colour);
  return [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
}

const hex = (list) =>
  '#' +
  list
    .map((v) =>
      Math.max(0, Math.min(255, Math.round(v)))
        .toString(16)
        .padStart(2, '0'),
    )
    .join('');

/** Positive amounts move toward black, negative ones toward white. */
export function shadeColor(colour, amount) {
  const toward = amount >= 0 ? 0 : 255;
  const f = Math.min(1, Math.abs(amount));
  return hex(channels(colour).map((c) => c + (toward - c) * f));
}

/** a·t + b·(1 − t), t clamped to 0..1. */
export function mixColors(a, b, t) {
  const u = Math.max(0, Math.min(1, t));
  const x = channels(a);
  const y = channels(b);
  return hex(x.map((c, i) => c * u + y[i] * (1 - u)));
}

function luminanceOf(colour) {
  const lin = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  const [r, g, b] = channels(colour);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

export function contrastRatio(a, b) {
  const la = luminanceOf(a);
  const lb = luminanceOf(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

export function skinProblems(model) {
  const out = [];
  if (!String(model.name ?? '').trim()) out.push('name');
  for (const k of ['bg', 'panel', 'fg', 'accent']) if (!isHexColour(model[k])) out.push(k);
  for (const k of DESIGN_TOKENS) if (!isHexColour(model.tokens?.[k])) out.push('token:' + k);
  if (isHexColour(model.fg) && isHexColour(model.bg) && contrastRatio(model.fg, model.bg) < 4.5) out.push('contrast');
  const r = model.radius;
  if (typeof r !== 'number' || !Number.isFinite(r) || r < 0 || r > 24) out.push('radius');
  return out;
}

export function uniqueSkinId(name, ids) {
  const taken = ids instanceof Set ? ids : new Set(ids || []);
  const slug =
    String(name ?? '')
      .trim()
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-+|-+$/g, '')
      .slice(0, 40) || 'skin';
  let id = 'custom-' + slug;
  for (let n = 2; taken.has(id); n++) id = `custom-${slug}-${n}`;
  return id;
}

export function skinFromDesign(model, id) {
  const dark = !!model.dark;
  const B = normalizeHex(model.bg);
  const P = normalizeHex(model.panel);
  const F = normalizeHex(model.fg);
  const A = normalizeHex(model.accent);
  const R = Math.max(0, Math.round(Number(model.radius)) || 0);
  const T = model.tokens || {};
  const t = (k) => normalizeHex(T[k]);
  const by = (d, b) => (dark ? d : b);
  const dim = mixColors(F, B, 0.55);
  const vars = {
    bg: B,
    'bg-alt': shadeColor(B, by(0.18, -0.03)),
    panel: P,
    'panel-alt': shadeColor(P, by(0.12, -0.03)),
    fg: F,
    'fg-dim': dim,
    accent: A,
    'accent-soft': shadeColor(A, -0.22),
    'accent-hover': shadeColor(A, -0.14),
    'accent-fg': contrastRatio('#ffffff', A) >= 3 ? '#FFFFFF' : '#04122B',
    cursor: mixColors(A, B, 0.3),
    'cursor-fg': F,
    'cursor-off': mixColors(A, B, 0.08),
    marked: T.number,
    dir: T.property,
    border: mixColors(A, B, 0.22),
    header: mixColors(P, B, 0.55),
    status: mixColors(P, B, 0.55),
    dialog: shadeColor(P, by(0.08, -0.02)),
    danger: '#EF6F6C',
    ok: T.func,
    track: shadeColor(B, by(-0.25, -0.06)),
    shadow: by('0 24px 70px rgba(0,0,0,.55)', '0 18px 50px rgba(10,30,60,.18)'),
    glow: mixColors(A, B, 0.55),
    'glow-soft': mixColors(A, B, 0.22),
    'app-bg': `linear-gradient(180deg, ${shadeColor(B, -0.06)} 0%, ${B} 100%)`,
    'panel-bg': `linear-gradient(180deg, ${P} 0%, ${shadeColor(P, by(0.1, -0.02))} 100%)`,
    'dialog-bg': `linear-gradient(180deg, ${shadeColor(P, by(0.06, -0.01))} 0%, ${P} 100%)`,
    'icon-dir': shadeColor(A, -0.25),
    'icon-arc': T.string,
    'icon-img': T.type,
    'icon-code': T.func,
    'icon-media': T.constant,
    'icon-file': dim,
    radius: R + 'px',
    'radius-sm': Math.max(0, R - 5) + 'px',
  };
  for (const k of ['comment', 'string', 'number', 'keyword', 'type', 'constant']) vars['tok-' + k] = t(k);
  for (const k of ['function', 'code', 'add']) vars['tok-' + k] = t('func');
  for (const k of ['property', 'variable', 'attr', 'key']) vars['tok-' + k] = t('property');
  vars['tok-operator'] = dim;
  vars['tok-punctuation'] = dim;
  vars['tok-tag'] = t('constant');
  vars['tok-del'] = t('constant');
  vars['tok-heading'] = t('keyword');
  vars['tok-hunk'] = t('keyword');
  vars['tok-emphasis'] = t('number');
  vars['tok-link'] = shadeColor(A, -0.2);
  const ui = String(model.fontUi ?? '').trim();
  const mono = String(model.fontMono ?? '').trim();
  if (ui) vars['font-ui'] = ui;
  if (mono) vars['font-mono'] = mono;
  return { id, name: String(model.name ?? '').trim() || 'My skin', dark, vars };
}

// A skin's colour as the designer edits it: hex as it is; an rgb()/rgba() colour
// laid over `under` by its alpha; anything else is not a colour (null).
function designColour(value, under) {
  if (typeof value !== 'string') return null;
  if (isHexColour(value)) return normalizeHex(value);
  const c = parseColor(value);
  if (!c) return null;
  const base = channels(under);
  const a = Math.max(0, Math.min(1, c.a));
  return hex([c.r, c.g, c.b].map((v, i) => v * a + base[i] * (1 - a)));
}

export function designFromSkin(skin) {
  const dark = !!skin.dark;
  const d = dark ? DESIGNER_DARK : DESIGNER_LIGHT;
  const vars = skin.vars && typeof skin.vars === 'object' ? skin.vars : {};
  const bg = designColour(vars.bg, dark ? '#000000' : '#ffffff') ?? d.bg;
  const pick = (name, fallback) => designColour(vars[name], bg) ?? fallback;
  const tokens = {};
  const tokVar = { func: 'function' };
  for (const k of DESIGN_TOKENS) tokens[k] = pick('tok-' + (tokVar[k] || k), d.tokens[k]);
  let radius = parseInt(typeof vars.radius === 'string' ? vars.radius : '10', 10);
  if (!Number.isFinite(radius) || radius === 0) radius = 10;
  const model = {
    name: String(skin.name ?? ''),
    dark,
    bg,
    panel: pick('panel', d.panel),
    fg: pick('fg', d.fg),
    accent: pick('accent', d.accent),
    tokens,
    radius,
  };
  if (typeof vars['font-ui'] === 'string') model.fontUi = vars['font-ui'];
  if (typeof vars['font-mono'] === 'string') model.fontMono = vars['font-mono'];
  return model;
}

/**
 * The bright/dark switch: the flag changes, and each colour still equal to one of
 * the defaults' same colour takes the chosen default's, so the user's own survive.
 */
export function switchDesignMode(model, dark) {
  const to = dark ? DESIGNER_DARK : DESIGNER_LIGHT;
  const same = (v, k, tok) => [DESIGNER_DARK, DESIGNER_LIGHT].some((d) => normalizeHex(v) === normalizeHex(tok ? d.tokens[k] : d[k]));
  const next = { ...model, dark: !!dark, tokens: { ...model.tokens } };
  for (const k of ['bg', 'panel', 'fg']) if (same(model[k], k, false)) next[k] = to[k];
  for (const k of DESIGN_TOKENS) if (same(model.tokens?.[k], k, true)) next.tokens[k] = to.tokens[k];
  return next;
}
