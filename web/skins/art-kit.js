// Building blocks of the generated background pictures: the SVG wrapper, a seeded
// generator and reusable shapes. Every shape returns SVG markup text; every number
// that code computes is written with at most one decimal.

export const W = 1200;
export const H = 800;

export const n1 = (v) => Math.round(v * 10) / 10;
export const n2 = (v) => Math.round(v * 100) / 100;

export function svgUrl(body, width = W, height = H) {
  const doc = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>`;
  return `url("data:image/svg+xml,${encodeURIComponent(doc)}")`;
}

// 32-bit linear congruential generator; seed 0 behaves as seed 1.
export function seededRandom(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state = (state * 1664525 + 1013904223) % 4294967296;
    return state / 4294967296;
  };
}

// Collects the blur filters a scene uses and writes them into <defs>.
export class Defs {
  constructor() {
    this.blurs = new Set();
    this.extra = [];
  }
  blur(amount) {
    this.blurs.add(amount);
    return ` filter="url(#b${String(amount).replace('.', '_')})"`;
  }
  add(markup) {
    this.extra.push(markup);
  }
  toString() {
    const f = [...this.blurs].map(
      (b) => `<filter id="b${String(b).replace('.', '_')}" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="${b}"/></filter>`,
    );
    return `<defs>${f.join('')}${this.extra.join('')}</defs>`;
  }
}

export const rect = (x, y, w, h, fill, extra = '') => `<rect x="${n1(x)}" y="${n1(y)}" width="${n1(w)}" height="${n1(h)}" fill="${fill}"${extra}/>`;
export const circle = (cx, cy, r, fill, extra = '') => `<circle cx="${n1(cx)}" cy="${n1(cy)}" r="${n1(r)}" fill="${fill}"${extra}/>`;
export const ellipse = (cx, cy, rx, ry, fill, extra = '') => `<ellipse cx="${n1(cx)}" cy="${n1(cy)}" rx="${n1(rx)}" ry="${n1(ry)}" fill="${fill}"${extra}/>`;
export const path = (d, fill, extra = '') => `<path d="${d}" fill="${fill}"${extra}/>`;
export const poly = (pts, fill, extra = '') => `<polygon points="${pts.map(([x, y]) => `${n1(x)},${n1(y)}`).join(' ')}" fill="${fill}"${extra}/>`;
export const line = (pts, stroke, width, extra = '') =>
  `<polyline points="${pts.map(([x, y]) => `${n1(x)},${n1(y)}`).join(' ')}" fill="none" stroke="${stroke}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round"${extra}/>`;
export const text = (x, y, str, attrs) => `<text x="${n1(x)}" y="${n1(y)}" ${attrs}>${str}</text>`;
export const op = (o) => ` opacity="${o}"`;

export function starField(count, seed, [x0, y0, x1, y1], min, max, colour, factor = 1) {
  const r = seededRandom(seed);
  let out = '';
  for (let i = 0; i < count; i++) {
    const x = x0 + r() * (x1 - x0);
    const y = y0 + r() * (y1 - y0);
    const rad = min + r() * (max - min);
    const o = n2(factor * (0.45 + r() * 0.55));
    out += `<circle cx="${n1(x)}" cy="${n1(y)}" r="${n1(rad)}" fill="${colour}" opacity="${o}"/>`;
  }
  return out;
}

export function fivePointStar(cx, cy, R, colour, opacity = 1) {
  const pts = [];
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const d = i % 2 === 0 ? R : 0.4 * R;
    pts.push(`${n1(cx + Math.cos(a) * d)} ${n1(cy + Math.sin(a) * d)}`);
  }
  return `<path d="M${pts.join(' L')} Z" fill="${colour}"${opacity === 1 ? '' : ` opacity="${opacity}"`}/>`;
}

export function waveRidge(seed, baseY, amplitude, waves, samples = 70, power = 2.4) {
  const r = seededRandom(seed);
  const ws = [];
  for (let k = 0; k < waves; k++) ws.push({ f: 1 + Math.floor(r() * 4), p: r() * 2 * Math.PI, w: 0.35 + r() });
  const total = ws.reduce((s, w) => s + w.w, 0);
  const ys = [];
  for (let i = 0; i < samples; i++) {
    const d = i / (samples - 1);
    const u = ws.reduce((s, w) => s + w.w * Math.abs(Math.sin(Math.PI * d * w.f + w.p)), 0) / total;
    ys.push(baseY - amplitude * u ** power);
  }
  return ys;
}

export function mountainProfile(seed, baseY, amplitude, k, samples = 120, jitter = 0) {
  const r = seededRandom(seed);
  const hs = [];
  for (let j = 0; j < k; j++) hs.push(0.25 + r() ** 1.35 * 0.75);
  hs[0] = 0.15 + r() * 0.2;
  hs[k - 1] = 0.15 + r() * 0.2;
  const ys = [];
  for (let i = 0; i < samples; i++) {
    const t = i / (samples - 1);
    const pos = t * (k - 1);
    const j = Math.min(k - 2, Math.floor(pos));
    const f = pos - j;
    const h = hs[j] + (hs[j + 1] - hs[j]) * f;
    let y = baseY - amplitude * h;
    if (jitter !== 0) y += (r() - 0.5) * jitter;
    ys.push(y);
  }
  return ys;
}

export function ridgePath(ys, width = W) {
  const step = width / (ys.length - 1);
  return ys.map((y, i) => `${i === 0 ? 'M' : 'L'}${n1(i * step)} ${n1(y)}`).join(' ');
}

export function silhouettePath(ys, width = W, height = H) {
  return `${ridgePath(ys, width)} L${width} ${height} L0 ${height} Z`;
}

export function snowCaps(ys, snowY, width = W, shade = '#7E93A4') {
  const step = width / (ys.length - 1);
  let out = '';
  for (let i = 1; i < ys.length - 1; i++) {
    if (!(ys[i] <= ys[i - 1] && ys[i] < ys[i + 1] && ys[i] <= snowY)) continue;
    let a = i;
    while (a > 0 && ys[a - 1] <= snowY) a--;
    let b = i;
    while (b < ys.length - 1 && ys[b + 1] <= snowY) b++;
    const lx = a * step;
    const rx = b * step;
    if (rx - lx < 12) continue;
    const px = i * step;
    const py = ys[i];
    out += poly(
      [
        [lx, snowY],
        [px, py],
        [rx, snowY],
      ],
      '#C6D5E2',
    );
    out += poly(
      [
        [px, py],
        [rx, snowY],
        [(px + rx) / 2, snowY],
      ],
      shade,
      ' opacity="0.45"',
    );
  }
  return out;
}

export function treeLine(ys, count, height, colour, width = W) {
  const r = seededRandom(count * 31 + Math.round(height * 1000));
  let out = '';
  for (let a = 0; a < count; a++) {
    const l = (a + 0.5) / count;
    const x = l * width + (r() - 0.5) * (width / count) * 0.7;
    const idx = Math.max(0, Math.min(ys.length - 1, Math.round(l * (ys.length - 1))));
    const y = ys[idx];
    const h = height * (0.7 + r() * 0.6);
    const half = 0.34 * h;
    out += poly(
      [
        [x - half, y + 2],
        [x, y - h],
        [x + half, y + 2],
      ],
      colour,
    );
  }
  return out;
}

export const linearV = (id, stops) =>
  `<linearGradient id="${id}" x1="0" y1="0" x2="0" y2="1">${stops.map(([o, c, a = 1]) => `<stop offset="${o}" stop-color="${c}"${a === 1 ? '' : ` stop-opacity="${a}"`}/>`).join('')}</linearGradient>`;
export const radial = (id, stops) =>
  `<radialGradient id="${id}">${stops.map(([o, c, a = 1]) => `<stop offset="${o}" stop-color="${c}"${a === 1 ? '' : ` stop-opacity="${a}"`}/>`).join('')}</radialGradient>`;
