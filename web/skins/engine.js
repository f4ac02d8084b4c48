// The skin engine: which skin is in force, the user's own skins, and putting a skin
// onto the page. Every value a skin carries is written as a style property or as
// the text of the skin's style element, never as markup.
import { getSetting, setSetting, setSettingText } from '../shell/settings.js';
import { BUILTIN_SKINS } from './builtin.js';
import { BASE_SKIN_VARS, cssVarName, completeCustomSkin, completionBase, findSkin } from './model.js';
import { uniqueSkinId } from './design.js';
import { readSkinFile, readSkinFileInWorker, readSkinFileSliced } from './skinfile.js';
import { legibleVars } from './legible.js';

export { makeSkin, BASE_SKIN_VARS } from './model.js';
export { BUILTIN_SKINS } from './builtin.js';

// A stored entry must at least look like a skin; anything else is dropped on load.
function readCustomList() {
  const list = getSetting('customSkins', []);
  if (!Array.isArray(list)) return [];
  return list
    .filter((s) => s && typeof s === 'object' && typeof s.id === 'string' && s.id && s.vars && typeof s.vars === 'object' && !Array.isArray(s.vars))
    .map((s) => ({ ...s, name: typeof s.name === 'string' ? s.name : s.id, dark: !!s.dark }));
}

let customList = readCustomList();
const stored = getSetting('skin', 'pellory');
let currentId = typeof stored === 'string' ? stored : 'pellory';

export function allSkins() {
  return [...BUILTIN_SKINS, ...customList];
}

export function currentSkin() {
  return findSkin(allSkins(), currentId) || BUILTIN_SKINS[0];
}

export function currentSkinId() {
  return currentId;
}

export function isCustomSkin(id) {
  return customList.some((s) => s.id === id);
}

export function skinById(id) {
  return findSkin(allSkins(), id);
}

// Who wants to know when the page's colours change: previews, the designer and the
// gallery apply skins without selecting them, and canvases must repaint for those too.
const appliedListeners = new Set();

/** Calls `fn(skin)` after every skin put on the page; answers the unsubscribe. */
export function onSkinApplied(fn) {
  appliedListeners.add(fn);
  return () => appliedListeners.delete(fn);
}

// A name or value that could end its declaration early is set on its own,
// where the style engine takes it or refuses it whole.
const PLAIN_NAME = /^--[A-Za-z0-9_-]+$/;
const ENDS_EARLY = /[;{}!\\"']|\/\*/;

// True when a value stays inside its own declaration of a list: no quote,
// escape, comment or stop, and every bracket closed in order.
function plainValue(value) {
  if (ENDS_EARLY.test(value)) return false;
  const open = [];
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (c === '(' || c === '[') open.push(c === '(' ? ')' : ']');
    else if ((c === ')' || c === ']') && open.pop() !== c) return false;
  }
  return open.length === 0;
}

// The style engine searches a declaration list for each name it adds, so a
// list grows costly past a few thousand: variables beyond this many go into
// rules of the skin's variable sheet, a thousand each, with a selector that
// outranks the style sheet's own defaults as the root's style does.
export const INLINE_VARS = 2000;
const VARS_PER_RULE = 1000;
const MANY_VARS_SELECTOR = ':root:root:root:root';

/**
 * A skin of more variables than this is put together between keys: its
 * declarations and its variable sheet are made in slices of at most
 * `SLICE_MS`, and the page takes the whole skin at once when they are ready;
 * of its own variables, only those the page can read (see `readVarNames`).
 * A smaller skin is put on the page before `applySkin` returns.
 */
export const SLICED_VARS = 10000;
const SLICE_MS = 12;
const STEP = 500;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// Every apply takes a number; a slice of an earlier one that finds a later
// number stops, so the last skin asked for is the one that lands.
let applying = 0;
// The constructed sheet holding the variables past the root's share, once a skin needs one.
let manyVarsSheet = null;

function styleElement(id) {
  let el = document.getElementById(id);
  if (!el) {
    el = document.createElement('style');
    el.id = id;
    document.head.appendChild(el);
  }
  return el;
}

const VAR_REF = /var\(\s*(--[A-Za-z0-9_-]+)/g;

function addRefs(text, into) {
  if (typeof text !== 'string' || !text.includes('var(')) return;
  for (const m of text.matchAll(VAR_REF)) into.add(m[1]);
}

// The variables a style sheet's rules refer to, kept while its count of
// rules stays the same (the editor adds rules to sheets it made before).
const sheetRefs = new WeakMap();

function rulesRefs(sheet) {
  let rules;
  try {
    rules = sheet.cssRules;
  } catch {
    return [];
  }
  const known = sheetRefs.get(sheet);
  if (known && known.count === rules.length) return known.names;
  const names = new Set();
  for (const rule of rules) addRefs(rule.cssText, names);
  sheetRefs.set(sheet, { count: rules.length, names });
  return names;
}

// A linked style sheet's references, read from its file: the style engine
// builds the rules of a large sheet only when a script first asks for them,
// which costs a long task of its own, while the file is fetched off the thread.
const linkedRefs = new Map();

function linkedSheetRefs(href) {
  if (!linkedRefs.has(href)) {
    const names = fetch(href)
      .then((r) => (r.ok ? r.text() : Promise.reject(new Error(String(r.status)))))
      .then(
        (text) => {
          const found = new Set();
          addRefs(text, found);
          return found;
        },
        () => null,
      );
    linkedRefs.set(href, names);
  }
  return linkedRefs.get(href);
}

// Every variable name the page's style sheets refer to.
async function pageVarNames() {
  const used = new Set();
  if (typeof document === 'undefined') return used;
  for (const sheet of [...document.styleSheets]) {
    const linked = sheet.href && sheet.ownerNode?.localName === 'link' && typeof fetch === 'function' ? await linkedSheetRefs(sheet.href) : null;
    for (const name of linked ?? rulesRefs(sheet)) used.add(name);
  }
  for (const sheet of [...(document.adoptedStyleSheets || [])]) {
    if (sheet !== manyVarsSheet) for (const name of rulesRefs(sheet)) used.add(name);
  }
  return used;
}

/**
 * The variables of a skin that anything on the page can read: those the
 * built-in skins name (the vocabulary the page's code uses), those the
 * page's style sheets (`pageNames`) or the skin's own sheet refer to, and
 * those the values of these refer to in turn. The style engine takes every
 * variable of an element again whenever that element's style changes, so a
 * skin of very many variables puts only these on the page: the others change
 * nothing anyone sees. The skin itself keeps them all.
 */
function readVarNames(skin, pageNames) {
  const own = (skin && skin.vars) || {};
  const used = new Set(Object.keys(BASE_SKIN_VARS).map(cssVarName));
  for (const b of BUILTIN_SKINS) for (const name of Object.keys(b.vars || {})) used.add(cssVarName(name));
  for (const name of pageNames) used.add(name);
  addRefs(skin && skin.css, used);
  const valueOf = (name) => (Object.hasOwn(own, name) ? own[name] : Object.hasOwn(own, name.slice(2)) ? own[name.slice(2)] : undefined);
  const queue = [...used];
  while (queue.length) {
    const refs = new Set();
    addRefs(valueOf(queue.pop()), refs);
    for (const name of refs) {
      if (used.has(name)) continue;
      used.add(name);
      queue.push(name);
    }
  }
  return used;
}

/**
 * The skin's variables as declarations, in the order merging them over the
 * base variables gives, yielding every few hundred: `plain` for the lists,
 * `alone` ([name, value]) for those set one by one; of the skin's own, only
 * those in `read` when it is given.
 */
function* declarationSteps(skin, out, read = null) {
  const own = (skin && skin.vars) || {};
  // The merged variables read through the skin's own, without copying them.
  const merged = Object.create(own);
  for (const name of Object.keys(BASE_SKIN_VARS)) if (!Object.hasOwn(own, name)) merged[name] = BASE_SKIN_VARS[name];
  const add = (name, value) => {
    if (!PLAIN_NAME.test(name) || !plainValue(value)) out.alone.push([name, value]);
    else out.plain.push(`${name}: ${value}`);
  };
  // Colours the style sheet combines, made readable where the combination is not.
  for (const [name, value] of Object.entries(legibleVars(merged, !!skin.dark))) {
    if (!(name in merged) && !(name.slice(2) in merged)) add(name, value);
  }
  const put = (name, value) => {
    if (typeof value !== 'string' && typeof value !== 'number') return;
    add(cssVarName(name), String(value));
  };
  for (const name of Object.keys(BASE_SKIN_VARS)) put(name, Object.hasOwn(own, name) ? own[name] : BASE_SKIN_VARS[name]);
  let n = 0;
  for (const name in own) {
    if (!Object.hasOwn(own, name) || Object.hasOwn(BASE_SKIN_VARS, name)) continue;
    if (!read || read.has(cssVarName(name))) put(name, own[name]);
    if (++n % STEP === 0) yield n;
  }
}

/** The rules of the variables past the root's share, parsed into a sheet of their own. */
function* sheetSteps(plain, out) {
  out.sheet = new CSSStyleSheet();
  for (let i = INLINE_VARS; i < plain.length; i += VARS_PER_RULE) {
    const rule = `${MANY_VARS_SELECTOR} { ${plain.slice(i, i + VARS_PER_RULE).join('; ')} }`;
    out.sheet.insertRule(rule, out.sheet.cssRules.length);
    yield i;
  }
}

// Runs steps until they end, or until `budget` says stop: answers whether they ended.
function runSteps(steps, budget) {
  for (;;) {
    if (steps.next().done) return true;
    if (budget()) return false;
  }
}

// Runs steps in slices between tasks; answers false when a later apply came first.
async function runSliced(steps, ticket) {
  for (;;) {
    const t0 = performance.now();
    if (runSteps(steps, () => performance.now() - t0 >= SLICE_MS)) return ticket === applying;
    await nextTask();
    if (ticket !== applying) return false;
  }
}

/**
 * Puts a skin on the page: its variables on the root element, its extra
 * style sheet, its colour scheme and its attributes. Answers a promise that
 * settles once the skin is on the page (at once for all but very large
 * skins); an apply started meanwhile wins and the earlier one ends unapplied.
 */
export function applySkin(skin) {
  if (!skin || typeof document === 'undefined') return Promise.resolve();
  const ticket = ++applying;
  const out = { plain: [], alone: [], sheet: null };
  const decls = declarationSteps(skin, out);
  let steps = 0;
  if (runSteps(decls, () => ++steps * STEP >= SLICED_VARS)) {
    if (out.plain.length > INLINE_VARS) runSteps(sheetSteps(out.plain, out), () => false);
    putOnPage(skin, out);
    return Promise.resolve();
  }
  // A skin of very many variables: only those the page can read go on it.
  return (async () => {
    await nextTask();
    if (ticket !== applying) return;
    const pageNames = await pageVarNames();
    if (ticket !== applying) return;
    const few = { plain: [], alone: [], sheet: null };
    if (!(await runSliced(declarationSteps(skin, few, readVarNames(skin, pageNames)), ticket))) return;
    Object.assign(out, few);
    if (out.plain.length > INLINE_VARS && !(await runSliced(sheetSteps(out.plain, out), ticket))) return;
    putOnPage(skin, out);
  })();
}

// The one step that changes the page: every declaration of the skin at once.
function putOnPage(skin, { plain, alone, sheet }) {
  const root = document.documentElement;
  const style = root.style;
  // The variables go in as declaration lists, not one property at a time.
  const kept = [];
  for (let i = 0; i < style.length; i++) {
    const name = style.item(i);
    if (name.startsWith('--') || name === 'color-scheme') continue;
    const priority = style.getPropertyPriority(name);
    kept.push(`${name}: ${style.getPropertyValue(name)}${priority ? ' !' + priority : ''}`);
  }
  style.cssText = [...kept, ...plain.slice(0, INLINE_VARS), `color-scheme: ${skin.dark ? 'dark' : 'light'}`].join('; ');
  for (const [name, value] of alone) style.setProperty(name, value);
  if (sheet || manyVarsSheet) {
    const others = document.adoptedStyleSheets.filter((s) => s !== manyVarsSheet);
    manyVarsSheet = sheet;
    document.adoptedStyleSheets = sheet ? [...others, sheet] : others;
  }
  root.setAttribute('data-skin', String(skin.id));
  root.setAttribute('data-dark', skin.dark ? '1' : '0');

  styleElement('skin-css').textContent = typeof skin.css === 'string' ? skin.css : '';

  const meta = document.querySelector('meta[name="theme-color"]');
  if (meta) {
    const own = skin.vars || {};
    const colour = own.header ?? own['--header'] ?? '#000';
    meta.setAttribute('content', String(colour));
  }
  for (const fn of [...appliedListeners]) {
    try {
      fn(skin);
    } catch (err) {
      console.error('Torvane:', err);
    }
  }
}

/** Chooses, stores and applies a skin; answers `applySkin`'s promise. */
export function selectSkin(id) {
  const skin = findSkin(allSkins(), id) || BUILTIN_SKINS[0];
  currentId = skin.id;
  setSetting('skin', skin.id);
  return applySkin(skin);
}

export function addCustomSkin(skin) {
  completeCustomSkin(skin, BUILTIN_SKINS[0]);
  return storeCustomSkin(skin);
}

// A completed custom skin takes the place of one with its id, and is stored.
function storeCustomSkin(skin) {
  customList = customList.filter((s) => s.id !== skin.id);
  customList.push(skin);
  setSetting('customSkins', customList);
  return skin;
}

/**
 * `addCustomSkin` for a skin read from a file: one of very many variables is
 * completed in slices between keys.
 */
export async function addCustomSkinSliced(skin) {
  const own = skin.vars && typeof skin.vars === 'object' ? skin.vars : {};
  const names = Object.keys(own);
  if (names.length <= SLICED_VARS) return addCustomSkin(skin);
  const vars = completionBase(own, BUILTIN_SKINS[0]);
  let t0 = performance.now();
  for (let i = 0; i < names.length; i++) {
    // As the spread of the unsliced form does: "__proto__" is a name like any other.
    if (names[i] === '__proto__') Object.defineProperty(vars, names[i], { value: own[names[i]], enumerable: true, writable: true, configurable: true });
    else vars[names[i]] = own[names[i]];
    if (i % STEP === 0 && performance.now() - t0 >= SLICE_MS) {
      await nextTask();
      t0 = performance.now();
    }
  }
  skin.vars = vars;
  customList = customList.filter((s) => s.id !== skin.id);
  customList.push(skin);
  // The list's text is made and stored in slices too: a skin of 100,000
  // variables is megabytes of JSON, and turning it into text at once, or
  // handing the storage that much in one piece, would hold the page.
  await setSettingText('customSkins', await listText(customList));
  return skin;
}

// The JSON text of the custom-skin list, made in slices of about SLICE_MS.
async function listText(list) {
  const parts = [];
  let t0 = performance.now();
  for (const skin of list) {
    const { vars, ...rest } = skin;
    const head = JSON.stringify(rest);
    if (!vars || typeof vars !== 'object') {
      parts.push(JSON.stringify(skin));
      continue;
    }
    // Joined a few thousand at a time, so no step joins them all.
    const chunks = [];
    let body = [];
    for (const name in vars) {
      if (!Object.hasOwn(vars, name)) continue;
      const value = JSON.stringify(vars[name]);
      if (value !== undefined) body.push(`${JSON.stringify(name)}:${value}`);
      if (body.length % STEP === 0 && body.length) {
        if (body.length >= 8 * STEP) {
          chunks.push(body.join(','));
          body = [];
        }
        if (performance.now() - t0 >= SLICE_MS) {
          await nextTask();
          t0 = performance.now();
        }
      }
    }
    if (body.length) chunks.push(body.join(','));
    parts.push(`${head.length > 2 ? head.slice(0, -1) + ',' : '{'}"vars":{${chunks.join(',')}}}`);
  }
  return `[${parts.join(',')}]`;
}

export function removeCustomSkin(id) {
  customList = customList.filter((s) => s.id !== id);
  setSetting('customSkins', customList);
  if (id === currentId) selectSkin(BUILTIN_SKINS[0].id);
}

// Called once by the controller at start, before the bars are built.
export function applyStartupSkin() {
  selectSkin(currentSkin().id);
}

export {
  DESIGNER_DARK,
  DESIGNER_LIGHT,
  isHexColour,
  normalizeHex,
  shadeColor,
  mixColors,
  contrastRatio,
  skinProblems,
  uniqueSkinId,
  skinFromDesign,
  designFromSkin,
} from './design.js';

/**
 * Stores a skin file as a custom skin and returns it; throws with a message on bad
 * input. An id a built-in skin has gets a fresh one, so the file's skin is not
 * hidden behind the built-in; `keepCss` false leaves the file's style sheet out.
 */
export function importSkinJson(text, { keepCss = true } = {}) {
  const skin = readSkinFile(text, importIds());
  if (!keepCss) delete skin.css;
  return addCustomSkin(skin);
}

function importIds() {
  return {
    builtinIds: BUILTIN_SKINS.map((s) => s.id),
    freshId: (name) =>
      uniqueSkinId(
        name,
        allSkins().map((s) => s.id),
      ),
  };
}

/**
 * A skin file (a Blob, or its text) read and checked the way
 * `importSkinJson` does, a file in a worker and a text in slices, so keys
 * get through; nothing is stored yet (see `addCustomSkin`).
 */
export function readImportedSkin(file) {
  if (typeof file === 'string') return readSkinFileSliced(file, importIds());
  if (typeof Blob === 'function' && file instanceof Blob) return readSkinFileInWorker(file, importIds());
  return file.text().then((text) => readSkinFileSliced(text, importIds()));
}
