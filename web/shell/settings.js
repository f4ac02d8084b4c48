// The page's one door to local storage: settings, remembered state and the
// session record, one JSON value per key under the "torvane." prefix.
// Nothing here ever throws: a read falls back to its default, and a write
// that the browser refuses answers false and is told to every watcher of
// refused writes (`watchRefusedWrites`) while the page keeps its in-memory
// value.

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

// A long value is kept in parts under keys of its own, "<key>#<write>.<n>",
// and its key holds this mark with the write's name and the count of parts.
// A mark is no JSON text, so no value written whole can be taken for one.
const PARTS_MARK = '\u0001parts ';
/** Values longer than this many characters are written in parts, one part a slice. */
export const SETTING_PART_CHARS = 128 * 1024;

const partKey = (key, write, i) => `${PREFIX}${key}#${write}.${i}`;

// The stored text of a key, its parts put together; null when absent or a part is missing.
function storedText(store, key) {
  const text = store.getItem(PREFIX + key);
  if (text === null || text === undefined || !text.startsWith(PARTS_MARK)) return text ?? null;
  const [write, count] = text.slice(PARTS_MARK.length).split(' ');
  const parts = [];
  for (let i = 0; i < Number(count); i++) {
    const part = store.getItem(partKey(key, write, i));
    if (part === null || part === undefined) return null;
    parts.push(part);
  }
  return parts.join('');
}

// Forgets the parts of every write of a key but `keep`.
function dropParts(store, key, keep = null) {
  const head = `${PREFIX}${key}#`;
  for (const k of keysOf(store)) {
    if (k.startsWith(head) && (keep === null || !k.startsWith(`${head}${keep}.`))) store.removeItem(k);
  }
}

const refusedWatchers = new Set();

/**
 * Calls `watch` (error, key) for every write the store refuses (a full or
 * read-only disk, a quota, storage switched off); answers a function that
 * stops the watch.
 */
export function watchRefusedWrites(watch) {
  refusedWatchers.add(watch);
  return () => refusedWatchers.delete(watch);
}

function refused(err, key) {
  for (const watch of [...refusedWatchers]) {
    try {
      watch(err, key);
    } catch {
      // a watcher's fault is not the store's
    }
  }
  return false;
}

const noStorage = () => new Error('The web view has no local storage');

// Each write of a key takes a number: a write in parts that finds a later
// one has begun stops and leaves that one's value.
const writes = new Map();
const nextWrite = (key) => {
  const n = (writes.get(key) ?? 0) + 1;
  writes.set(key, n);
  return n;
};

/** Reads a setting; absent, unreadable or unparsable gives the default. */
export function getSetting(key, def) {
  try {
    const store = storage();
    if (!store) return fallback(key, def);
    const text = storedText(store, key);
    if (text === null || text === undefined) return fallback(key, def);
    const value = JSON.parse(text);
    return value === undefined ? fallback(key, def) : value;
  } catch {
    return fallback(key, def);
  }
}

/** Writes a setting as JSON; answers whether the store took it (a refusal is told to the watchers). */
export function setSetting(key, value) {
  nextWrite(key);
  try {
    const store = storage();
    if (!store) return refused(noStorage(), key);
    const text = JSON.stringify(value);
    const was = store.getItem(PREFIX + key);
    // JSON has no form for undefined; forget the key so reads give the default.
    if (text === undefined) store.removeItem(PREFIX + key);
    else store.setItem(PREFIX + key, text);
    if (was && was.startsWith(PARTS_MARK)) dropParts(store, key);
    return true;
  } catch (err) {
    // quota exceeded or storage gone: the page keeps working from memory
    return refused(err, key);
  }
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Writes a setting given as its JSON text, a long one in parts of
 * SETTING_PART_CHARS with `pause` between them, so that storing it never
 * holds the page. The key names the new parts only once they are all
 * written, so a read finds the old value or the new one whole; a write
 * begun meanwhile wins. Answers whether this value was stored.
 */
export async function setSettingText(key, text, pause = nextTask) {
  const ticket = nextWrite(key);
  const store = storage();
  if (!store) return refused(noStorage(), key);
  if (text.length <= SETTING_PART_CHARS) {
    try {
      const was = store.getItem(PREFIX + key);
      store.setItem(PREFIX + key, text);
      if (was && was.startsWith(PARTS_MARK)) dropParts(store, key);
      return true;
    } catch (err) {
      return refused(err, key);
    }
  }
  const write = `${Date.now().toString(36)}${ticket.toString(36)}${Math.random().toString(36).slice(2, 6)}`;
  const count = Math.ceil(text.length / SETTING_PART_CHARS);
  try {
    for (let i = 0; i < count; i++) {
      store.setItem(partKey(key, write, i), text.slice(i * SETTING_PART_CHARS, (i + 1) * SETTING_PART_CHARS));
      await pause();
      if (writes.get(key) !== ticket) throw new Error('a later write');
    }
    store.setItem(PREFIX + key, `${PARTS_MARK}${write} ${count}`);
  } catch (err) {
    // quota exceeded, storage gone or a later write: the parts go, the value stands as it was
    try {
      for (let i = 0; i < count; i++) store.removeItem(partKey(key, write, i));
    } catch {
      // nothing more can be done
    }
    return writes.get(key) === ticket ? refused(err, key) : false;
  }
  try {
    dropParts(store, key, write);
  } catch {
    // old parts stay behind; the key no longer names them
  }
  return true;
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
