// Skin files (.skin.json), their checks, and the gallery index. Pure: usable under node.
import { PRODUCT_SITE } from '../shell/product.js';

export const GALLERY_INDEX_URL = PRODUCT_SITE + '/skins/index.json';

export function skinToJson(skin) {
  const out = { id: skin.id, name: skin.name, dark: skin.dark, vars: skin.vars };
  if (typeof skin.css === 'string' && skin.css) out.css = skin.css;
  return JSON.stringify(out, null, 2) + '\n';
}

export function skinFileName(skin) {
  const base = String(skin?.name ?? '').trim().replace(/[^A-Za-z0-9_ -]+/g, '').replace(/\s+/g, '-');
  return (base || 'skin') + '.skin.json';
}

const isObject = (v) => !!v && typeof v === 'object';
const slugOf = (text) => String(text).toLowerCase().replace(/[^a-z0-9]+/g, '-');

// CSS reads "\75 rl(" as "url(": checks look at the text with escapes resolved and
// comments taken out, the way the style engine will read it.
export function cssPlainText(text) {
  return String(text)
    .replace(/\/\*[\s\S]*?(?:\*\/|$)/g, '')
    .replace(/\\([0-9a-fA-F]{1,6})[ \t\n\r\f]?|\\([\s\S])/g, (m, h, c) => {
      if (c !== undefined) return c;
      const code = parseInt(h, 16);
      return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) ? String.fromCodePoint(code) : '\ufffd';
    });
}

const FETCHING = [/\burl\s*\(/i, /@import/i, /\bexpression\s*\(/i, /image-set\s*\(/i];

// Removes the contents of every url(...) that holds an inline image, so only
// addresses that would be fetched stay visible to the checks.
function withoutInlineImages(text) {
  const re = /\burl\s*\(\s*/gi;
  let out = '';
  let from = 0;
  let m;
  while ((m = re.exec(text))) {
    const start = m.index + m[0].length;
    const q = text[start];
    let end;
    let content;
    if (q === '"' || q === "'") {
      end = text.indexOf(q, start + 1);
      if (end < 0) break;
      content = text.slice(start + 1, end);
      end += 1;
    } else {
      end = text.indexOf(')', start);
      if (end < 0) break;
      content = text.slice(start, end);
    }
    if (/^data:image\//i.test(content)) {
      out += text.slice(from, m.index) + 'inline-image';
      from = end;
      re.lastIndex = end;
    }
  }
  return out + text.slice(from);
}

/** True when a value or style sheet could load something from outside (inline images allowed). */
export function loadsOutside(text) {
  const plain = withoutInlineImages(cssPlainText(text));
  return FETCHING.some((re) => re.test(plain));
}

/** The strict check of a gallery skin: no address of any kind. */
function galleryValueFault(value) {
  const plain = cssPlainText(value);
  return FETCHING.some((re) => re.test(plain));
}

// The reading of a skin file as steps: it yields after every few hundred
// values, so a file of a hundred thousand variables can be read between keys.
function* readSkinSteps(text, { builtinIds = [], freshId = (name) => 'custom-' + slugOf(name) } = {}) {
  const data = JSON.parse(text);
  if (!isObject(data) || !isObject(data.vars)) throw new Error('Skin JSON needs a "vars" object.');
  const name = data.name === undefined || data.name === null ? 'Custom skin' : String(data.name);
  let id = data.id === undefined || data.id === null ? 'custom-' + slugOf(name) : String(data.id);
  if (new Set(builtinIds).has(id)) id = freshId(name);
  const vars = Array.isArray(data.vars) ? { ...data.vars } : data.vars;
  let n = 0;
  for (const key in vars) {
    if (!Object.hasOwn(vars, key)) continue;
    const value = vars[key];
    if (typeof value !== 'string' || loadsOutside(value)) throw new Error('vars.' + key);
    if (++n % 256 === 0) yield;
  }
  const skin = { id, name, dark: data.dark !== false, vars };
  if (data.css !== undefined && data.css !== null && data.css !== '') {
    if (typeof data.css !== 'string' || loadsOutside(data.css)) throw new Error('css');
    skin.css = data.css;
  }
  return skin;
}

/**
 * Reads a skin file the user chose. Values must be texts and load nothing from
 * outside; an id a built-in skin has is replaced by a fresh one from `freshId`.
 * Throws with a message on bad input.
 */
export function readSkinFile(text, options) {
  const steps = readSkinSteps(text, options);
  for (;;) {
    const got = steps.next();
    if (got.done) return got.value;
  }
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * `readSkinFile` in slices of about `sliceMs`, waiting for `pause` between
 * them so keys and paints get through; rejects with the same messages.
 */
export async function readSkinFileSliced(text, options, { sliceMs = 8, pause = nextTask, now = () => performance.now() } = {}) {
  const steps = readSkinSteps(text, options);
  let t0 = now();
  for (;;) {
    const got = steps.next();
    if (got.done) return got.value;
    if (now() - t0 >= sliceMs) {
      await pause();
      t0 = now();
    }
  }
}

export function validateSkinJson(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    return { error: 'not JSON' };
  }
  if (!isObject(data)) return { error: 'not a skin' };
  if (!isObject(data.vars) || Array.isArray(data.vars)) return { error: 'no vars' };
  const entries = Object.entries(data.vars);
  for (const [k, v] of entries) if (typeof v !== 'string') return { error: 'vars.' + k };
  if (typeof data.name !== 'string' || !data.name.trim()) return { error: 'no name' };
  if (entries.length > 400) return { error: 'too many vars' };
  for (const [k, v] of entries) {
    if (v.length > 600) return { error: `vars.${k} too long` };
    if (galleryValueFault(v)) return { error: 'vars.' + k };
  }
  return {
    skin: {
      id: data.id === undefined || data.id === null ? '' : String(data.id),
      name: data.name.trim(),
      dark: data.dark !== false,
      vars: { ...data.vars },
    },
  };
}

/** Gallery entries; only https addresses are kept, whatever the index says. */
export function parseGalleryIndex(data, base = GALLERY_INDEX_URL) {
  const list = Array.isArray(data) ? data : isObject(data) && Array.isArray(data.skins) ? data.skins : [];
  const out = [];
  for (const e of list) {
    if (!isObject(e) || Array.isArray(e)) continue;
    if (typeof e.name !== 'string' || !e.name.trim()) continue;
    if (typeof e.url !== 'string' || !e.url.trim()) continue;
    let url;
    try {
      url = new URL(e.url.trim(), base).href;
    } catch {
      continue;
    }
    if (!/^https:\/\//i.test(url)) continue;
    const entry = { name: e.name.trim(), dark: e.dark !== false, url };
    if (typeof e.author === 'string' && e.author.trim()) entry.author = e.author.trim();
    if (typeof e.about === 'string' && e.about.trim()) entry.about = e.about.trim();
    out.push(entry);
  }
  return out;
}

export function galleryLabel(entry) {
  return entry.author ? `${entry.name} — ${entry.author}` : entry.name;
}

/** The gallery's fetch: stale copies are revalidated; ".json" addresses give parsed JSON. */
export async function galleryFetch(url) {
  const res = await fetch(url, { cache: 'no-cache' });
  if (!res.ok) throw new Error(`${res.status} ${res.statusText}`);
  return /\.json$/i.test(new URL(url, 'https://x/').pathname) ? res.json() : res.text();
}

/** The id a kept gallery skin gets: its own unless some skin has it already. */
export function galleryId(skin, entry, ids) {
  if (skin.id && !new Set(ids).has(skin.id)) return skin.id;
  return 'gallery-' + slugOf(entry.name);
}
