// Keyboard combos ("Ctrl+Shift+S") and the key map that turns them into
// command ids.

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Dead']);

const NUMPAD = { NumpadAdd: 'Num+', NumpadSubtract: 'Num-', NumpadMultiply: 'Num*', NumpadDivide: 'Num/' };

const NAMED = {
  ' ': 'Space',
  Spacebar: 'Space',
  Escape: 'Esc',
  Esc: 'Esc',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  Up: 'Up',
  Down: 'Down',
  Left: 'Left',
  Right: 'Right',
};

function isSingleChar(text) {
  return typeof text === 'string' && [...text].length === 1;
}

function assemble(ctrl, alt, shift, key) {
  return (ctrl ? 'Ctrl+' : '') + (alt ? 'Alt+' : '') + (shift ? 'Shift+' : '') + key;
}

/**
 * The key of a keyboard event as its `key` names it. WebKitGTK reports
 * Shift+Tab (X's ISO_Left_Tab) as "Unidentified"; the physical key still
 * names it.
 */
export function eventKey(e) {
  const key = e.key ?? '';
  return key === 'Unidentified' && e.code === 'Tab' ? 'Tab' : key;
}

/** The combo of a keyboard event; empty for a key that is only a modifier. */
export function comboFromEvent(e) {
  const key = eventKey(e);
  if (MODIFIER_KEYS.has(key) || key === '') return '';
  const altGraph = typeof e.getModifierState === 'function' && !!e.getModifierState('AltGraph');
  const ctrl = !altGraph && !!(e.ctrlKey || e.metaKey);
  const alt = !altGraph && !!e.altKey;
  const shift = !!e.shiftKey;
  const code = e.code ?? '';

  let name;
  if (NUMPAD[code]) name = NUMPAD[code];
  else if (code === 'Space' || NAMED[key]) name = NAMED[key] || 'Space';
  else if (isSingleChar(key) && !ctrl && !alt)
    return key; // typing is never a combo
  else if (/^Key[A-Z]$/.test(code)) name = code.slice(3);
  else if (/^Digit[0-9]$/.test(code)) name = code.slice(5);
  // X maps Ctrl+Alt+F1..F12 to its console-switch keys, which reach the page
  // as "Unidentified"; the physical key still names the function key.
  else if (key === 'Unidentified' && /^F([1-9]|1[0-9]|2[0-4])$/.test(code)) name = code;
  else if (isSingleChar(key)) name = key.toUpperCase();
  else name = key;

  const writeShift = shift && (name.length > 1 || ctrl || alt);
  return assemble(ctrl, alt, writeShift, name);
}

const ALIASES = {
  escape: 'Esc',
  esc: 'Esc',
  del: 'Delete',
  delete: 'Delete',
  ins: 'Insert',
  insert: 'Insert',
  return: 'Enter',
  enter: 'Enter',
  pgup: 'PageUp',
  pageup: 'PageUp',
  pgdn: 'PageDown',
  pagedown: 'PageDown',
  space: 'Space',
  tab: 'Tab',
  backspace: 'Backspace',
  home: 'Home',
  end: 'End',
  up: 'Up',
  down: 'Down',
  left: 'Left',
  right: 'Right',
};

/** The canonical form of a combo written by hand ("ctrl+shift+f3" -> "Ctrl+Shift+F3"). */
export function normalizeCombo(text) {
  const raw = String(text ?? '');
  const parts = raw.split('+').map((p) => p.trim());
  let key = parts.pop() ?? '';
  if (key === '' && raw.endsWith('++')) {
    key = '+';
  } else if (key === '' && parts.length && parts[parts.length - 1].toLowerCase() === 'num') {
    parts.pop();
    key = 'Num+';
  } else if (/^num[-+*/]$/i.test(key)) {
    key = 'Num' + key.slice(3);
  }
  const alias = ALIASES[key.toLowerCase()];
  if (alias) key = alias;
  else if (/^f\d{1,2}$/i.test(key) || isSingleChar(key)) key = key.toUpperCase();

  let ctrl = false;
  let alt = false;
  let shift = false;
  for (const part of parts) {
    const word = part.toLowerCase();
    if (word === 'ctrl' || word === 'cmd') ctrl = true;
    else if (word === 'alt') alt = true;
    else if (word === 'shift') shift = true;
  }
  return assemble(ctrl, alt, shift, key);
}

function comboList(value) {
  const list = Array.isArray(value) ? value : typeof value === 'string' && value ? [value] : [];
  const out = [];
  for (const c of list) {
    if (typeof c !== 'string' || !c.trim()) continue;
    const combo = normalizeCombo(c);
    if (!out.includes(combo)) out.push(combo);
  }
  return out;
}

/**
 * The key map in force: defaults with the user's overrides on top. An
 * override takes its combos away from every command that had them by default.
 */
export class Keymap {
  #byCombo = new Map();
  #byId = new Map();

  constructor(defaults = {}, overrides = {}) {
    const ids = Object.keys(defaults || {});
    const known = new Set(ids);
    const over = new Map();
    for (const [id, combos] of Object.entries(overrides || {})) {
      if (known.has(id)) over.set(id, comboList(combos));
    }
    const taken = new Set([...over.values()].flat());
    for (const id of ids) {
      const combos = over.has(id) ? over.get(id) : comboList(defaults[id]).filter((c) => !taken.has(c));
      this.#byId.set(id, combos);
      for (const combo of combos) {
        // When two commands still share a combo the later one gets it.
        const previous = this.#byCombo.get(combo);
        if (previous !== undefined && previous !== id) {
          this.#byId.set(
            previous,
            this.#byId.get(previous).filter((c) => c !== combo),
          );
        }
        this.#byCombo.set(combo, id);
      }
    }
  }

  commandFor(combo) {
    return this.#byCombo.get(combo);
  }

  keysFor(id) {
    return [...(this.#byId.get(id) || [])];
  }

  get all() {
    const out = {};
    for (const [id, combos] of this.#byId) out[id] = [...combos];
    return out;
  }
}
