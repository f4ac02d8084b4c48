// Colours the style sheet draws by combining two skin variables (text on an accent
// fill, a highlight laid over a panel, a mark under the text) are checked here for
// legibility. Where a combination keeps its text readable the colour is left as the
// skin has it; where it does not, a readable stand-in is chosen: another of the
// skin's own colours first, else the same hue pushed toward black or white.
// The results go on the root element as custom properties after the skin's own.
import { alpha, luminance, mix, parseColor, toHex } from './color.js';

export const TEXT_RATIO = 4.5;
export const MARK_RATIO = 3;

// What the style sheet's root gives every variable a skin leaves out.
const ROOT = {
  bg: '#0b151c',
  panel: '#112430',
  'panel-alt': '#142a37',
  fg: '#dcd5c4',
  'fg-dim': '#7f949f',
  accent: '#3fb8a6',
  'accent-fg': '#06201c',
  cursor: '#1d5e6e',
  'cursor-fg': '#f4efe2',
  header: '#0d1b24',
  status: '#0d1b24',
  dialog: '#122733',
  danger: '#ef6f6c',
  marked: '#f2b84b',
  'cursor-off': '#1a3341',
};
const TOKENS_DARK = { comment: '#7a93b0', string: '#ffb86c', number: '#ffd166', keyword: '#5fc4ff', type: '#c69bff', function: '#3ddc97', variable: '#f0b4ff' };
const TOKENS_LIGHT = {
  comment: '#6a7b8c',
  string: '#a34e0a',
  number: '#9a6700',
  keyword: '#0b5cad',
  type: '#6a2fd0',
  function: '#0f7a4d',
  variable: '#8b3fa0',
};

/** Contrast of two opaque colours (texts or parsed), 1 to 21. */
export function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// A colour laid over an opaque one.
function over(top, under) {
  const t = typeof top === 'string' ? parseColor(top) : top;
  const u = typeof under === 'string' ? parseColor(under) : under;
  const a = t.a ?? 1;
  return { r: t.r * a + u.r * (1 - a), g: t.g * a + u.g * (1 - a), b: t.b * a + u.b * (1 - a), a: 1 };
}

const worst = (fg, backs) => Math.min(...backs.map((b) => contrast(over(fg, b), b)));

/**
 * The first candidate readable on every background at `ratio`; else the first
 * candidate pushed toward black or white (whichever reads better) just far enough;
 * candidates that are not plain colours are skipped.
 */
export function legibleOn(candidates, backs, ratio = TEXT_RATIO) {
  const list = candidates.filter((c) => parseColor(c));
  if (!list.length || !backs.length) return null;
  for (const c of list) if (worst(c, backs) >= ratio) return c;
  const base = list[0];
  const poles = ['#000000', '#FFFFFF'].sort((p, q) => worst(q, backs) - worst(p, backs));
  for (let t = 0.1; t <= 1.0001; t += 0.1) {
    const c = mix(over(base, backs[0]), poles[0], t);
    if (worst(c, backs) >= ratio) return c;
  }
  return poles[0];
}

/**
 * The first of the offered mark colours (in the order of preference) under
 * which every text stays readable at `ratio`; when none is, the one under which
 * the least readable text reads best. A text that does not read on the bare
 * background is not the mark's doing and does not count.
 */
export function legibleMark(marks, texts, backs, ratio) {
  const readable = backs.map((b) => texts.filter((x) => worst(x, [b]) >= ratio));
  let best = null;
  for (const m of marks) {
    const low = Math.min(Infinity, ...backs.flatMap((b, i) => readable[i].map((x) => worst(x, [over(m, b)]))));
    if (low >= ratio) return m;
    if (!best || low > best.low) best = { m, low };
  }
  return best ? best.m : null;
}

/** The largest of the offered shares of `tint` (largest first) that `legibleMark` accepts. */
export function legibleShare(tint, texts, backs, shares, ratio) {
  const t = parseColor(tint);
  const pick = legibleMark(
    shares.map((s) => ({ ...t, a: s })),
    texts,
    backs,
    ratio,
  );
  return pick ? pick.a : shares[shares.length - 1];
}

/**
 * The derived colours for a skin's merged variables: a map of custom property
 * name to value. A combination whose colours cannot be read (an image, a
 * keyword) is left to the style sheet's own rule.
 */
export function legibleVars(vars, dark) {
  const v = (name) => {
    const raw = vars[name] ?? vars['--' + name];
    const text = typeof raw === 'string' ? raw.trim() : '';
    return parseColor(text) ? text : (ROOT[name] ?? null);
  };
  const page = toHex(over(v('bg'), '#FFFFFF'));
  const panel = toHex(over(v('panel'), page));
  const dialog = toHex(over(v('dialog'), page));
  const strips = [toHex(over(v('header'), page)), toHex(over(v('header'), panel)), toHex(over(v('status'), page))];
  const accent = toHex(over(v('accent'), panel));
  const accentSoft = parseColor(vars['accent-soft'] ?? '') ? vars['accent-soft'] : v('accent');
  const fg = v('fg');
  const out = {};

  out['--on-accent'] = legibleOn([v('accent-fg'), fg, '#FFFFFF', '#000000'], [accent]);
  out['--on-accent-fill'] = legibleOn([v('accent-fg'), fg, '#FFFFFF', '#000000'], [mix(accent, '#000000', 0.2)]);
  out['--on-primary'] = legibleOn([v('accent-fg'), '#FFFFFF', fg, '#000000'], [mix(accent, '#000000', 0.5)]);
  out['--on-cursor'] = legibleOn([v('cursor-fg'), fg], [over(v('cursor'), dialog), over(v('cursor'), panel)]);
  // The accent as a text colour, on each kind of surface that shows it.
  out['--accent-on-status'] = legibleOn([accentSoft, v('accent')], [strips[2]], MARK_RATIO);
  const tinted = (b) => toHex(over(alpha(parseColor(accentSoft), 0.16), b));
  out['--accent-on-strip'] = legibleOn([accentSoft, v('accent')], [tinted(strips[0]), tinted(strips[1])], MARK_RATIO);
  out['--accent-on-panel'] = legibleOn([accentSoft, v('accent')], [panel], MARK_RATIO);
  out['--danger-text'] = legibleOn([v('danger')], [toHex(over(v('panel-alt'), dialog))], MARK_RATIO);
  // The menu bar also shows over the faint veil of an open menu.
  const veiled = toHex(over('rgba(0,0,0,.12)', page));
  out['--topbar-bg'] = Math.min(contrast(fg, page), contrast(fg, veiled)) >= TEXT_RATIO ? 'transparent' : alpha(over(v('panel'), page), 0.92);

  // The marks under the editor's text: as much of the skin's colour as the text allows.
  const tokens = Object.keys(TOKENS_DARK).map((k) => {
    const own = vars['tok-' + k];
    return parseColor(own ?? '') ? own : (dark ? TOKENS_DARK : TOKENS_LIGHT)[k];
  });
  // The current line's band: lighter where the text would not read on it.
  const band = parseColor(v('cursor-off'));
  if (band.a < 1) {
    const share = legibleShare(band, [fg], [panel], [band.a, band.a * 0.7, band.a * 0.45], TEXT_RATIO);
    if (share !== band.a) out['--current-line'] = alpha(band, share);
  }
  const lines = [panel, toHex(over(out['--current-line'] ?? v('cursor-off'), panel))];
  const selShare = legibleShare(v('accent'), [fg], lines, [0.32, 0.26, 0.2, 0.15, 0.1], TEXT_RATIO);
  out['--selection'] = alpha(v('accent'), selShare);
  // The current match: the accent, thinner where the text needs it, else a pale
  // (or, on dark skins, deep) tone of it that the text reads on.
  const acc = parseColor(v('accent'));
  const tone = parseColor(mix(acc, dark ? '#000000' : '#FFFFFF', 0.75));
  const cur = legibleMark([...[0.5, 0.42, 0.35, 0.28].map((a) => ({ ...acc, a })), { ...tone, a: 0.85 }], [fg, ...tokens], lines, MARK_RATIO);
  out['--search-cur'] = alpha(cur, cur.a);
  const markShare = legibleShare(v('marked'), [fg, ...tokens], lines, [0.3, 0.24, 0.18, 0.12], MARK_RATIO);
  out['--search-mark'] = alpha(v('marked'), markShare);
  for (const k of Object.keys(out)) if (out[k] === null) delete out[k];
  return out;
}
