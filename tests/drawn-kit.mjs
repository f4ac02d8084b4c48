// What is drawn, for the Chromium and the window suites alike: the computed
// decoration of an element, the boxes of the shell's buttons, marks and
// texts (degenerate, clipped by a parent, outside the window, text that
// overflows), and pixels of a screenshot (a PNG decoded here).
//
//   import { drawn, readPng, pixelKit } from '../drawn-kit.mjs';
//   const kit = drawn((source, arg) => page.evaluate(`(${source})(${JSON.stringify(arg)})`));   // Chromium
//   const kit = drawn((source, arg) => app.script(`return (${source})(arguments[0])`, arg));    // the window
//   await kit.decoration('.cm-spell')        -> { line, style, color, thickness }
//   await kit.boxProblems('#app')            -> ['button.ws-btn "Refresh": 4x13 ...', ...]
//   await kit.strayWords('#app')            -> ['div.set-panel: "null"'] (a value's name shown as text)
//   await kit.rect('.cm-spell')              -> { x, y, w, h, ratio } (CSS pixels, viewport)
//   const img = readPng(buffer);  const px = pixelKit(img);
//   px.near(rect, [r, g, b], tolerance)      -> how many pixels of the rectangle are near that colour
//   px.towards(rect, [r, g, b])              -> pixels drawn partly in that colour over the background
//   px.firstNear(y, x0, x1, rgb, tolerance)  -> the first x of a row near that colour, or -1
//
// The page-side probes are plain functions whose source is sent to the page,
// so they use no import and nothing outside their own body.
import { inflateSync } from 'node:zlib';

/* eslint-disable no-undef */

function decorationProbe(selector) {
  const el = document.querySelector(selector);
  if (!el) return null;
  const s = getComputedStyle(el);
  return {
    line: s.textDecorationLine || s.webkitTextDecorationLine || '',
    style: s.textDecorationStyle || s.webkitTextDecorationStyle || '',
    color: s.textDecorationColor || s.webkitTextDecorationColor || '',
    thickness: s.textDecorationThickness || '',
  };
}

function rectProbe(selector) {
  const el = typeof selector === 'string' ? document.querySelector(selector) : null;
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height, ratio: window.devicePixelRatio || 1 };
}

// The shell's buttons, icons, drawn marks and texts that show, with what is
// wrong with each box. Options: { root, minButton, minMark, skip }.
function boxProbe(options) {
  const { root = '#app', minButton = 12, minMark = 6, skip = [] } = options || {};
  const top = document.querySelector(root);
  if (!top) return ['nothing matches ' + root];
  const problems = [];
  const name = (el) => {
    const cls = typeof el.className === 'string' ? el.className : el.getAttribute('class') || '';
    const label = el.getAttribute('aria-label') || el.getAttribute('title') || (el.textContent || '').trim().slice(0, 30);
    return `${el.tagName.toLowerCase()}${cls ? '.' + cls.trim().split(/\s+/).join('.') : ''}${label ? ` "${label}"` : ''}`;
  };
  const shows = (el) => {
    if (el.closest('[hidden], [aria-hidden="true"]:not(svg)')) return false;
    if (typeof el.checkVisibility === 'function' && !el.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true })) return false;
    return el.getClientRects().length > 0;
  };
  const skipped = (el) => skip.some((css) => el.closest(css));
  const round = (n) => Math.round(n * 10) / 10;
  // The part of `r` that the ancestors which clip (and do not scroll) leave.
  const clipOf = (el, r) => {
    for (let p = el.parentElement; p && p !== document.documentElement; p = p.parentElement) {
      const s = getComputedStyle(p);
      const clipX = s.overflowX === 'hidden' || s.overflowX === 'clip';
      const clipY = s.overflowY === 'hidden' || s.overflowY === 'clip';
      if (!clipX && !clipY) continue;
      if (s.overflowX === 'auto' || s.overflowX === 'scroll' || s.overflowY === 'auto' || s.overflowY === 'scroll') return null;
      const c = p.getBoundingClientRect();
      if ((clipX && (r.left < c.left - 1 || r.right > c.right + 1)) || (clipY && (r.top < c.top - 1 || r.bottom > c.bottom + 1))) return p;
    }
    return null;
  };
  // Inside a scrolled box an element may lie past the window: it scrolls in.
  const scrolled = (el) => {
    for (let p = el.parentElement; p && p !== document.documentElement && p !== document.body; p = p.parentElement) {
      const s = getComputedStyle(p);
      if (/auto|scroll/.test(s.overflowX + s.overflowY)) return true;
    }
    return false;
  };
  const checkBox = (el, r, min, what) => {
    if (r.width < min || r.height < min) problems.push(`${what}: ${round(r.width)}x${round(r.height)}, under ${min} px`);
    if (scrolled(el)) return;
    if (r.right > innerWidth + 1 || r.bottom > innerHeight + 1 || r.left < -1 || r.top < -1) {
      problems.push(`${what}: outside the window at ${round(r.left)},${round(r.top)} ${round(r.width)}x${round(r.height)}`);
    }
    const clip = clipOf(el, r);
    if (clip) problems.push(`${what}: cut by ${name(clip)}`);
  };
  const buttons = top.querySelectorAll('button, [role="button"], [role="tab"], [role="menuitem"], select, input[type="checkbox"], input[type="radio"]');
  for (const el of buttons) {
    if (!shows(el) || skipped(el)) continue;
    const r = el.getBoundingClientRect();
    checkBox(el, r, el.matches('input') ? 8 : minButton, name(el));
    // What a button holds fits inside it.
    for (const child of el.querySelectorAll('svg, img, .drawn-mark')) {
      if (!shows(child)) continue;
      const c = child.getBoundingClientRect();
      if (c.left < r.left - 1 || c.right > r.right + 1 || c.top < r.top - 1 || c.bottom > r.bottom + 1)
        problems.push(`${name(child)} in ${name(el)}: outside its button`);
    }
  }
  // Icons: square shapes drawn at their size, never squeezed.
  for (const el of top.querySelectorAll('svg')) {
    if (!shows(el) || skipped(el) || el.parentElement?.closest('svg')) continue;
    const r = el.getBoundingClientRect();
    const what = `${name(el)} in ${name(el.parentElement)}`;
    checkBox(el, r, minMark, what);
    const vb = el.viewBox?.baseVal;
    if (vb && vb.width && vb.height && r.width && r.height) {
      const want = vb.width / vb.height;
      if (Math.abs(r.width / r.height - want) > 0.2 * want)
        problems.push(`${what}: drawn ${round(r.width)}x${round(r.height)}, its shape is ${vb.width}x${vb.height}`);
    }
  }
  // Marks drawn by a ::before of the element.
  for (const el of top.querySelectorAll('.drawn-mark, .twisty')) {
    if (!shows(el) || skipped(el)) continue;
    const s = getComputedStyle(el, '::before');
    if (s.content === 'none' || s.display === 'none') continue;
    const w = parseFloat(s.width);
    const h = parseFloat(s.height);
    if (!(w >= minMark && h >= minMark)) problems.push(`${name(el)}::before: ${s.width}x${s.height}, under ${minMark} px`);
  }
  // Texts of their own that run past their box without an ellipsis.
  const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
  const seen = new Set();
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    const el = t.parentElement;
    if (!el || seen.has(el) || !t.data.trim()) continue;
    seen.add(el);
    if (!shows(el) || skipped(el) || el.closest('.cm-editor, .ed-body, textarea, pre, .hexview, [contenteditable="true"]')) continue;
    const s = getComputedStyle(el);
    if (s.display === 'inline' || s.textOverflow === 'ellipsis') continue;
    if (s.overflowX === 'auto' || s.overflowX === 'scroll') continue;
    const over = el.scrollWidth - el.clientWidth;
    if (el.clientWidth > 0 && over > 1) problems.push(`${name(el)}: its text is ${round(over)} px wider than its box`);
    const r = el.getBoundingClientRect();
    if (r.width > 0 && !scrolled(el) && clipOf(el, r)) problems.push(`${name(el)}: text cut by ${name(clipOf(el, r))}`);
  }
  return [...new Set(problems)];
}

// Texts that a person should never read: a value's name ("null",
// "undefined", "NaN", "[object Object]") where a sentence belongs.
function strayProbe(root) {
  const top = document.querySelector(root || 'body');
  const out = [];
  const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    const el = t.parentElement;
    if (!el || el.closest('.cm-content, .ed-body, textarea, script, style')) continue;
    if (/^(null|undefined|NaN)$|\bundefined\b|\[object \w+\]/.test(t.data.trim())) {
      const cls = typeof el.className === 'string' ? el.className : '';
      out.push(`${el.tagName.toLowerCase()}${cls ? '.' + cls.trim().split(/\s+/).join('.') : ''}: ${JSON.stringify(t.data.trim())}`);
    }
  }
  return out;
}

/** The kit bound to a way of running a function's source with one JSON argument in the page. */
export function drawn(evaluate) {
  const call = (fn, arg) => evaluate(fn.toString(), arg ?? null);
  return {
    decoration: (selector) => call(decorationProbe, selector),
    rect: (selector) => call(rectProbe, selector),
    strayWords: (root) => call(strayProbe, root),
    boxProblems: (options) => call(boxProbe, typeof options === 'string' ? { root: options } : options),
  };
}

/** The kit for a Chromium page of the browser suite. */
export const drawnInPage = (page) => drawn((source, arg) => page.evaluate(`(${source})(${JSON.stringify(arg)})`));

/** The kit for the real window of the window suite. */
export const drawnInWindow = (app) => drawn((source, arg) => app.script(`return (${source})(arguments[0])`, arg));

// ---- pixels ----

/** Decodes an 8-bit, non-interlaced PNG (grey, RGB, palette, with or without alpha) into RGBA rows. */
export function readPng(buffer) {
  const buf = Buffer.from(buffer);
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0;
  let height = 0;
  let depth = 0;
  let type = 0;
  let interlace = 0;
  let palette = null;
  let trns = null;
  const data = [];
  for (let at = 8; at < buf.length;) {
    const len = buf.readUInt32BE(at);
    const kind = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') trns = body;
    else if (kind === 'IDAT') data.push(body);
    else if (kind === 'IEND') break;
    at += 12 + len;
  }
  if (interlace) throw new Error('interlaced PNGs are not read');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const bytesPer = depth === 16 ? 2 : 1;
  if (!channels || (depth !== 8 && depth !== 16 && !(type === 3 && depth < 8))) throw new Error(`PNG of type ${type} and depth ${depth} is not read`);
  const raw = inflateSync(Buffer.concat(data));
  const bpp = Math.max(1, (channels * depth * 1) / 8);
  const stride = Math.ceil((width * channels * depth) / 8);
  const rows = Buffer.alloc(stride * height);
  const step = Math.ceil(bpp);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const prev = y ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; i++) {
      const a = i >= step ? out[i - step] : 0;
      const b = prev ? prev[i] : 0;
      const c = prev && i >= step ? prev[i - step] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      const row = y * stride;
      if (type === 3) {
        const bit = x * depth;
        const idx = depth === 8 ? rows[row + x] : (rows[row + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        rgba[o] = palette[idx * 3];
        rgba[o + 1] = palette[idx * 3 + 1];
        rgba[o + 2] = palette[idx * 3 + 2];
        rgba[o + 3] = trns && idx < trns.length ? trns[idx] : 255;
        continue;
      }
      const p = row + x * channels * bytesPer;
      const ch = (k) => rows[p + k * bytesPer];
      if (channels <= 2) {
        rgba[o] = rgba[o + 1] = rgba[o + 2] = ch(0);
        rgba[o + 3] = channels === 2 ? ch(1) : 255;
      } else {
        rgba[o] = ch(0);
        rgba[o + 1] = ch(1);
        rgba[o + 2] = ch(2);
        rgba[o + 3] = channels === 4 ? ch(3) : 255;
      }
    }
  }
  return { width, height, rgba };
}

/** A CSS colour "rgb(r, g, b)" / "rgba(...)" / "#rrggbb" as [r, g, b]. */
export function rgbOf(css) {
  const hex = /^#([0-9a-f]{6})$/i.exec(String(css).trim());
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16));
  const m = /rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)/.exec(String(css));
  if (m) return [m[1], m[2], m[3]].map((v) => Math.round(Number(v)));
  const srgb = /color\(srgb\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/.exec(String(css));
  if (srgb) return [srgb[1], srgb[2], srgb[3]].map((v) => Math.round(Number(v) * 255));
  throw new Error(`not a colour I read: ${css}`);
}

/** Questions about the pixels of a decoded screenshot. Rectangles are in the image's pixels: { x, y, w, h }. */
export function pixelKit(img) {
  const at = (x, y) => {
    const o = (y * img.width + x) * 4;
    return [img.rgba[o], img.rgba[o + 1], img.rgba[o + 2]];
  };
  const close = (p, rgb, tol) => Math.abs(p[0] - rgb[0]) <= tol && Math.abs(p[1] - rgb[1]) <= tol && Math.abs(p[2] - rgb[2]) <= tol;
  const clampRect = (r) => {
    const x0 = Math.max(0, Math.floor(r.x));
    const y0 = Math.max(0, Math.floor(r.y));
    const x1 = Math.min(img.width, Math.ceil(r.x + r.w));
    const y1 = Math.min(img.height, Math.ceil(r.y + r.h));
    return { x0, y0, x1, y1 };
  };
  return {
    at,
    /** How many pixels of the rectangle are within `tol` of the colour in each channel. */
    near(rect, rgb, tol = 40) {
      const { x0, y0, x1, y1 } = clampRect(rect);
      let n = 0;
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (close(at(x, y), rgb, tol)) n++;
      return n;
    },
    /** How many pixels of the rectangle differ from the colour by more than `tol` in some channel. */
    unlike(rect, rgb, tol = 40) {
      const { x0, y0, x1, y1 } = clampRect(rect);
      let n = 0;
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (!close(at(x, y), rgb, tol)) n++;
      return n;
    },
    /**
     * How many pixels of the rectangle lie at least `share` of the way from
     * the background `bg` (its commonest colour by default) to `rgb`: a thin
     * line drawn in that colour, anti-aliased or partly transparent, counts.
     */
    towards(rect, rgb, { bg = null, share = 0.35 } = {}) {
      const base = bg || this.commonest(rect);
      const d = [rgb[0] - base[0], rgb[1] - base[1], rgb[2] - base[2]];
      const len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (!len2) return 0;
      const { x0, y0, x1, y1 } = clampRect(rect);
      let n = 0;
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          const p = at(x, y);
          const v = [p[0] - base[0], p[1] - base[1], p[2] - base[2]];
          const t = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / len2;
          // Along the way to the colour, and not off to another colour.
          const off = Math.hypot(v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]);
          if (t >= share && off < 0.5 * Math.sqrt(len2)) n++;
        }
      }
      return n;
    },
    /** The first x in [x0, x1) of row y whose pixel is near the colour, or -1. */
    firstNear(y, x0, x1, rgb, tol = 40) {
      const row = Math.round(y);
      for (let x = Math.max(0, Math.round(x0)); x < Math.min(img.width, Math.round(x1)); x++) if (close(at(x, row), rgb, tol)) return x;
      return -1;
    },
    /** The colour most pixels of the rectangle have. */
    commonest(rect) {
      const { x0, y0, x1, y1 } = clampRect(rect);
      const counts = new Map();
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          const key = at(x, y).join(',');
          counts.set(key, (counts.get(key) || 0) + 1);
        }
      }
      let best = null;
      for (const [k, n] of counts) if (!best || n > best[1]) best = [k, n];
      return best ? best[0].split(',').map(Number) : null;
    },
  };
}

/** A CSS-pixel rectangle of the page as image pixels, the page's top-left at `origin` on the image. */
export function toImage(rect, origin = { x: 0, y: 0 }) {
  const k = rect.ratio || 1;
  return { x: origin.x + rect.x * k, y: origin.y + rect.y * k, w: rect.w * k, h: rect.h * k };
}
