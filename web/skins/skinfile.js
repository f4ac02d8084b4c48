// Skin files (.skin.json), their checks, and the gallery index. Pure: usable under node.
import { PRODUCT_SITE } from '../shell/product.js';

export const GALLERY_INDEX_URL = PRODUCT_SITE + '/skins/index.json';

export function skinToJson(skin) {
  const out = { id: skin.id, name: skin.name, dark: skin.dark, vars: skin.vars };
  if (typeof skin.css === 'string' && skin.css) out.css = skin.css;
  return JSON.stringify(out, null, 2) + '\n';
}

export function skinFileName(skin) {
  const base = String(skin?.name ?? '')
    .trim()
    .replace(/[^A-Za-z0-9_ -]+/g, '')
    .replace(/\s+/g, '-');
  return (base || 'skin') + '.skin.json';
}

const isObject = (v) => !!v && typeof v === 'object';
const slugOf = (text) =>
  String(text)
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-');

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
// The id is the file's own, not yet checked against the built-in skins'.
function* checkedSkinSteps(text) {
  const data = JSON.parse(text);
  if (!isObject(data) || !isObject(data.vars)) throw new Error('Skin JSON needs a "vars" object.');
  const name = data.name === undefined || data.name === null ? 'Custom skin' : String(data.name);
  const id = data.id === undefined || data.id === null ? 'custom-' + slugOf(name) : String(data.id);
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

/** A skin file checked whole at once: the skin as the file gives it, id unchanged; throws as `readSkinFile` does. */
export function checkedSkin(text) {
  const steps = checkedSkinSteps(text);
  for (;;) {
    const got = steps.next();
    if (got.done) return got.value;
  }
}

// A file's id that a built-in skin has gets a fresh one.
function ownId(skin, { builtinIds = [], freshId = (name) => 'custom-' + slugOf(name) } = {}) {
  if (new Set(builtinIds).has(skin.id)) skin.id = freshId(skin.name);
  return skin;
}

function* readSkinSteps(text, options) {
  return ownId(yield* checkedSkinSteps(text), options);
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

// Variables sent from the reading worker in one message.
const VARS_PER_MESSAGE = 4096;

function defaultReader() {
  return new Worker(new URL('./skin-read-worker.js', import.meta.url), { type: 'module' });
}

/**
 * `readSkinFile` of a file (a Blob) in a worker, which reads, parses and
 * checks it off the page's thread and sends the variables in batches; the
 * page puts them together in slices of about `sliceMs`. Rejects with the
 * same messages. Where no worker can be made, `readSkinFileSliced` of the
 * file's text.
 */
export async function readSkinFileInWorker(file, options, { sliceMs = 8, pause = nextTask, now = () => performance.now(), createWorker } = {}) {
  const make = createWorker ?? (typeof Worker === 'function' ? defaultReader : null);
  let worker = null;
  try {
    worker = make ? make() : null;
  } catch {
    worker = null;
  }
  if (!worker) return readSkinFileSliced(await file.text(), options, { sliceMs, pause, now });
  const batches = [];
  let head = null;
  let wake = null;
  let failed = null;
  const poke = () => {
    const w = wake;
    wake = null;
    w?.();
  };
  worker.onmessage = (event) => {
    const m = event.data || {};
    if (m.error !== undefined) failed = new Error(String(m.error));
    else if (m.vars) batches.push(m.vars);
    else if (m.head) head = m.head;
    poke();
  };
  worker.onerror = (event) => {
    event.preventDefault?.();
    failed = failed ?? 'no worker';
    poke();
  };
  worker.postMessage({ file, perMessage: VARS_PER_MESSAGE });
  const vars = {};
  let t0 = now();
  try {
    for (;;) {
      while (batches.length) {
        const flat = batches.shift();
        for (let k = 0; k < flat.length; k += 2) {
          // As JSON.parse gives it: a "__proto__" name is a variable like any other.
          if (flat[k] === '__proto__') Object.defineProperty(vars, flat[k], { value: flat[k + 1], enumerable: true, writable: true, configurable: true });
          else vars[flat[k]] = flat[k + 1];
          if (k % 512 === 0 && now() - t0 >= sliceMs) {
            await pause();
            t0 = now();
          }
        }
      }
      if (failed instanceof Error) throw failed;
      // A worker that cannot run here (a script refused, say): the page reads the file itself.
      if (failed) return readSkinFileSliced(await file.text(), options, { sliceMs, pause, now });
      if (head && !batches.length) break;
      await new Promise((resolve) => {
        wake = resolve;
      });
      t0 = now();
    }
  } finally {
    worker.terminate();
  }
  const skin = { id: head.id, name: head.name, dark: head.dark, vars };
  if (head.css !== undefined) skin.css = head.css;
  return ownId(skin, options);
}

/**
 * The work of the reading worker: the checked skin of a file's text with
 * its variables in batches of `perMessage` as flat [name, value, ...]
 * lists, then its head; the messages go to `post`.
 */
export function sendCheckedSkin(text, perMessage, post) {
  let skin;
  try {
    skin = checkedSkin(text);
  } catch (err) {
    post({ error: err?.message ?? String(err) });
    return;
  }
  let flat = [];
  for (const key in skin.vars) {
    if (!Object.hasOwn(skin.vars, key)) continue;
    flat.push(key, skin.vars[key]);
    if (flat.length >= perMessage * 2) {
      post({ vars: flat });
      flat = [];
    }
  }
  if (flat.length) post({ vars: flat });
  const head = { id: skin.id, name: skin.name, dark: skin.dark };
  if (skin.css !== undefined) head.css = skin.css;
  post({ head });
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
