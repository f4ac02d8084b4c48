// The page's one door to local storage: settings, remembered state and the
// session record, one JSON value per key under the "torvane." prefix.
// Nothing here ever throws: a read falls back to its default and a write that
// the browser refuses is dropped while the page keeps its in-memory value.

import { SETTINGS, checkedValue, settingOf } from './setting-table.js';

export const PREFIX = 'torvane.';
export const OLD_PREFIX = 'quellmark.';
const MARKER = PREFIX + '__migrated';

/** Every settings key with the value a read gives when it is absent. */
export const SETTING_DEFAULTS = Object.freeze(Object.fromEntries(SETTINGS.map((row) => [row.key, row.default])));

// Read at call time so tests can install their own storage.
function storage() {
  try {
    return globalThis.localStorage || null;
  } catch {
    return null; // access itself can throw where storage is forbidden
  }
}

// Defaults that are lists or objects are handed out as fresh copies so a
// caller that mutates its value cannot change the default for everyone.
function fallback(key, def) {
  const value = def === undefined ? SETTING_DEFAULTS[key] : def;
  if (value !== null && typeof value === 'object') return structuredCloneSafe(value);
  return value;
}

function structuredCloneSafe(value) {
  try {
    return JSON.parse(JSON.stringify(value));
  } catch {
    return value;
  }
}

/** Reads a setting; absent, unreadable or unparsable gives the default. */
export function getSetting(key, def) {
  try {
    const store = storage();
    if (!store) return fallback(key, def);
    const text = store.getItem(PREFIX + key);
    if (text === null || text === undefined) return fallback(key, def);
    const value = JSON.parse(text);
    return value === undefined ? fallback(key, def) : value;
  } catch {
    return fallback(key, def);
  }
}

/** Writes a setting as JSON; a refused write is ignored. */
export function setSetting(key, value) {
  try {
    const store = storage();
    if (!store) return;
    const text = JSON.stringify(value);
    // JSON has no form for undefined; forget the key so reads give the default.
    if (text === undefined) store.removeItem(PREFIX + key);
    else store.setItem(PREFIX + key, text);
  } catch {
    // quota exceeded or storage gone: keep working from memory
  }
}

/**
 * Reads a described setting checked against its description: a stored value
 * of the wrong kind gives the default, and a number whose description limits
 * it on read is limited to its range.
 */
export function readSetting(key) {
  const row = settingOf(key);
  const value = getSetting(key);
  if (!row) return value;
  const checked = checkedValue(row, value);
  return checked === row.default ? fallback(key) : checked;
}

/**
 * Reads a numeric setting limited to [min, max]; a stored value that is not
 * a finite number gives the default.
 */
export function getNumberSetting(key, min = -Infinity, max = Infinity, def) {
  const base = def === undefined ? SETTING_DEFAULTS[key] : def;
  const value = getSetting(key, base);
  const num = typeof value === 'number' && Number.isFinite(value) ? value : base;
  return clamp(num, min, max);
}

export function clamp(value, min, max) {
  return Math.min(max, Math.max(min, value));
}

function keysOf(store) {
  const keys = [];
  for (let i = 0; i < store.length; i++) {
    const k = store.key(i);
    if (k !== null && k !== undefined) keys.push(k);
  }
  return keys;
}

/**
 * Carries settings over once from the earlier product's prefix. Existing new
 * keys win; old keys stay. When anything fails the marker is not written, so
 * the carry-over is tried again at the next load.
 */
export function migrateSettings() {
  try {
    const store = storage();
    if (!store) return;
    if (store.getItem(MARKER) !== null) return;
    for (const oldKey of keysOf(store)) {
      if (!oldKey.startsWith(OLD_PREFIX)) continue;
      const newKey = PREFIX + oldKey.slice(OLD_PREFIX.length);
      if (store.getItem(newKey) !== null) continue;
      const text = store.getItem(oldKey);
      store.setItem(newKey, text === null || text === undefined ? '' : text);
    }
    store.setItem(MARKER, '1');
  } catch {
    // try again next time
  }
}

/** Forgets every setting of this and the earlier product (the settings reset). */
export function clearAllSettings() {
  try {
    const store = storage();
    if (!store) return;
    for (const key of keysOf(store)) {
      if (!key.startsWith(PREFIX) && !key.startsWith(OLD_PREFIX)) continue;
      try {
        store.removeItem(key);
      } catch {
        // go on with the others
      }
    }
    // Written even after a partial clear so old settings never come back.
    store.setItem(MARKER, '1');
  } catch {
    // nothing more can be done
  }
}
