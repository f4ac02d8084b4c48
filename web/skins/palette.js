// Fills a skin's full colour set from its four core colours. The built-in table only
// writes down what makes each skin itself; the rest follows the same rules everywhere.
import { alpha, mix, luminance, parseColor, toHex } from './color.js';
import { contrast, TEXT_RATIO } from './legible.js';

// The share of the panel mixed into the text for muted texts: the skin's usual
// share, or less where muted texts would not read on the panel, the strips or the page.
function dimShare(fg, solid, backs, share) {
  for (let t = share; t > 0.1; t -= 0.04) {
    const dim = mix(fg, solid, t);
    if (backs.every((b) => contrast(dim, b) >= TEXT_RATIO)) return t;
  }
  return 0.1;
}

export function derivePalette(dark, bg, panel, fg, accent) {
  const opaquePanel = parseColor(panel).a >= 1;
  const solid = toHex(parseColor(panel));
  // A bright skin may sit on a dark wallpaper: its strips then take the window colour.
  const darkWall = !dark && luminance(bg) < 0.2;
  const strip = darkWall ? alpha(solid, 0.92) : alpha(mix(bg, '#FFFFFF', 0.45), 0.85);
  const accentSoft = dark ? mix(accent, '#FFFFFF', 0.3) : mix(accent, '#000000', 0.14);
  const page = toHex(parseColor(bg));
  const stripOnPage = dark ? page : darkWall ? mix(page, solid, 0.92) : mix(page, mix(bg, '#FFFFFF', 0.45), 0.85);
  const dimBacks = [solid, stripOnPage];
  if (!darkWall && contrast(fg, page) >= TEXT_RATIO) dimBacks.push(page);
  const fgDim = mix(fg, solid, dimShare(fg, solid, dimBacks, dark ? 0.42 : 0.4));
  const dialog = dark ? mix(panel, fg, 0.04) : opaquePanel ? panel : mix(solid, '#FFFFFF', 0.5);
  const accentFg = luminance(accent) > 0.42 ? (dark ? mix(bg, '#000000', 0.4) : mix(fg, '#000000', 0.2)) : '#FFFFFF';
  const glass = (c) => (parseColor(c).a >= 1 ? mix(c, darkWall ? '#000000' : bg, darkWall ? 0.04 : 0.45) : c);
  return {
    bg,
    'bg-alt': mix(bg, opaquePanel ? panel : fg, opaquePanel ? 0.5 : 0.05),
    panel,
    'panel-alt': mix(solid, dark ? fg : accent, dark ? 0.06 : 0.07),
    fg,
    'fg-dim': fgDim,
    accent,
    'accent-soft': accentSoft,
    'accent-hover': dark ? mix(accent, '#FFFFFF', 0.15) : mix(accent, '#FFFFFF', 0.12),
    'accent-fg': accentFg,
    cursor: alpha(accent, dark ? 0.3 : 0.2),
    'cursor-fg': dark ? '#FFFFFF' : fg,
    'cursor-off': alpha(accent, dark ? 0.1 : 0.08),
    marked: dark ? '#FFD166' : '#C2410C',
    dir: dark ? mix(accent, '#FFFFFF', 0.35) : mix(accent, '#000000', 0.25),
    border: alpha(accent, dark ? 0.2 : 0.24),
    header: dark ? alpha(bg, 0.6) : strip,
    status: dark ? alpha(bg, 0.6) : strip,
    dialog,
    danger: dark ? '#FF6B7A' : '#D92D45',
    ok: dark ? '#3DDC97' : '#12A870',
    track: dark ? mix(solid, fg, 0.1) : mix(darkWall ? solid : bg, accent, 0.14),
    shadow: dark
      ? `0 24px 60px rgba(0,0,0,.6), 0 0 36px ${alpha(accent, 0.1)}`
      : `0 20px 50px ${alpha(mix(fg, accent, 0.3), 0.2)}, 0 0 24px ${alpha(accent, 0.08)}`,
    glow: alpha(accent, dark ? 0.5 : 0.32),
    'glow-soft': alpha(accent, dark ? 0.2 : 0.14),
    // On a dark wallpaper the top bar gets a light menu strip, so its dark text stays legible.
    'app-bg': darkWall
      ? `linear-gradient(180deg, ${alpha(solid, 0.9)} 0 50px, ${alpha(fg, 0.22)} 50px 51px, transparent 51px), ` +
        `radial-gradient(1000px 600px at 50% 110%, ${alpha(accent, 0.3)}, transparent 70%), ` +
        `linear-gradient(180deg, ${mix(bg, '#FFFFFF', 0.12)} 0%, ${bg} 100%)`
      : `radial-gradient(1200px 600px at 50% -10%, ${alpha(accent, dark ? 0.16 : 0.28)}, transparent 60%), ` +
        `linear-gradient(180deg, ${mix(bg, accent, dark ? 0.14 : 0.1)} 0%, ${bg} 100%)`,
    'panel-bg': `linear-gradient(180deg, ${panel} 0%, ${glass(panel)} 100%)`,
    'dialog-bg': `linear-gradient(180deg, ${dialog} 0%, ${mix(dialog, bg, 0.35)} 100%)`,
    'icon-dir': dark ? accentSoft : accent,
    'icon-arc': dark ? '#FFB45C' : '#D9822B',
    'icon-img': dark ? '#C69BFF' : '#8B5CF6',
    'icon-code': dark ? '#3DDC97' : '#0F9D6B',
    'icon-media': dark ? '#FF6B7A' : '#E0344B',
    'icon-file': fgDim,
  };
}
