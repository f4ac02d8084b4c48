// Small colour helpers used to fill the built-in palettes. They understand
// #rgb, #rrggbb, #rrggbbaa and rgb()/rgba() texts; anything else parses as null.

export function parseColor(text) {
  if (typeof text !== 'string') return null;
  const t = text.trim();
  let m = /^#([0-9a-f]{3,8})$/i.exec(t);
  if (m) {
    let h = m[1];
    if (h.length === 3 || h.length === 4) h = [...h].map((c) => c + c).join('');
    if (h.length !== 6 && h.length !== 8) return null;
    const n = (i) => parseInt(h.slice(i, i + 2), 16);
    return { r: n(0), g: n(2), b: n(4), a: h.length === 8 ? n(6) / 255 : 1 };
  }
  m = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(t);
  if (m) return { r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4] };
  return null;
}

const hex2 = (v) =>
  Math.max(0, Math.min(255, Math.round(v)))
    .toString(16)
    .padStart(2, '0')
    .toUpperCase();

export function toHex(c) {
  return '#' + hex2(c.r) + hex2(c.g) + hex2(c.b);
}

// rgba() text of a colour with the given alpha.
export function alpha(color, a) {
  const c = typeof color === 'string' ? parseColor(color) : color;
  const av = String(Math.round(a * 100) / 100).replace(/^0\./, '.');
  return `rgba(${Math.round(c.r)},${Math.round(c.g)},${Math.round(c.b)},${av})`;
}

// Mixes b into a by the share t (0 keeps a, 1 gives b); the result is opaque hex.
export function mix(a, b, t) {
  const x = typeof a === 'string' ? parseColor(a) : a;
  const y = typeof b === 'string' ? parseColor(b) : b;
  return toHex({ r: x.r + (y.r - x.r) * t, g: x.g + (y.g - x.g) * t, b: x.b + (y.b - x.b) * t });
}

export function luminance(color) {
  const c = typeof color === 'string' ? parseColor(color) : color;
  const lin = (v) => {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
