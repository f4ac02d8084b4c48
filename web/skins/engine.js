// The skin engine: which skin is in force, the user's own skins, and putting a skin
// onto the page. Every value a skin carries is written as a style property or as
// the text of the skin's style element, never as markup.
import { getSetting, setSetting } from '../shell/settings.js';
import { BUILTIN_SKINS } from './builtin.js';
import { cssVarName, mergedVars, completeCustomSkin, findSkin } from './model.js';
import { uniqueSkinId } from './design.js';
import { readSkinFile, readSkinFileSliced } from './skinfile.js';
import { legibleVars } from './legible.js';

export { makeSkin, BASE_SKIN_VARS } from './model.js';
export { BUILTIN_SKINS } from './builtin.js';

// A stored entry must at least look like a skin; anything else is dropped on load.
function readCustomList() {
  const list = getSetting('customSkins', []);
  if (!Array.isArray(list)) return [];
  return list.filter((s) => s && typeof s === 'object' && typeof s.id === 'string' && s.id
    && s.vars && typeof s.vars === 'object' && !Array.isArray(s.vars))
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

function styleElement(id) {
  let el = document.getElementById(id);
  if (!el) {
    el = document.createElement('style');
    el.id = id;
    document.head.appendChild(el);
  }
  return el;
}

export function applySkin(skin) {
  if (!skin || typeof document === 'undefined') return;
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
  const vars = mergedVars(skin);
  const decls = [];
  const alone = [];
  const add = (name, value) => {
    if (!PLAIN_NAME.test(name) || !plainValue(value)) alone.push([name, value]);
    else decls.push(`${name}: ${value}`);
  };
  // Colours the style sheet combines, made readable where the combination is not.
  for (const [name, value] of Object.entries(legibleVars(vars, !!skin.dark))) {
    if (!(name in vars) && !(name.slice(2) in vars)) add(name, value);
  }
  for (const name in vars) {
    if (!Object.hasOwn(vars, name)) continue;
    const value = vars[name];
    if (typeof value !== 'string' && typeof value !== 'number') continue;
    add(cssVarName(name), String(value));
  }
  style.cssText = [...kept, ...decls.slice(0, INLINE_VARS), `color-scheme: ${skin.dark ? 'dark' : 'light'}`].join('; ');
  for (const [name, value] of alone) style.setProperty(name, value);
  const rules = [];
  for (let i = INLINE_VARS; i < decls.length; i += VARS_PER_RULE) {
    rules.push(`${MANY_VARS_SELECTOR} { ${decls.slice(i, i + VARS_PER_RULE).join('; ')} }`);
  }
  const sheet = document.getElementById('skin-vars');
  if (rules.length || sheet) styleElement('skin-vars').textContent = rules.join('\n');
  root.setAttribute('data-skin', String(skin.id));
  root.setAttribute('data-dark', skin.dark ? '1' : '0');

  styleElement('skin-css').textContent = typeof skin.css === 'string' ? skin.css : '';

  const meta = document.querySelector('meta[name="theme-color"]');
  if (meta) {
    const colour = vars.header ?? vars['--header'] ?? '#000';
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

export function selectSkin(id) {
  const skin = findSkin(allSkins(), id) || BUILTIN_SKINS[0];
  currentId = skin.id;
  setSetting('skin', skin.id);
  applySkin(skin);
}

export function addCustomSkin(skin) {
  completeCustomSkin(skin, BUILTIN_SKINS[0]);
  customList = customList.filter((s) => s.id !== skin.id);
  customList.push(skin);
  setSetting('customSkins', customList);
  return skin;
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
  DESIGNER_DARK, DESIGNER_LIGHT, isHexColour, normalizeHex, shadeColor, mixColors, contrastRatio,
  skinProblems, uniqueSkinId, skinFromDesign, designFromSkin,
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
    freshId: (name) => uniqueSkinId(name, allSkins().map((s) => s.id)),
  };
}

/**
 * A skin file read and checked the way `importSkinJson` does, in slices that
 * let keys through; nothing is stored yet (see `addCustomSkin`).
 */
export function readImportedSkin(text) {
  return readSkinFileSliced(text, importIds());
}
