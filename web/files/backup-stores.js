// Where the unsaved texts of a session are kept: the back end's folder of
// backup files, the web view's IndexedDB, memory, and the two-level store
// that uses the folder first and IndexedDB as its fallback. Every store has
// the same four asynchronous calls: get, put, delete and keys.

import { nativeCall } from './native-fs.js';
import { yieldToLoop } from '../shell/yield.js';

export const IDB_NAME = 'torvane-backup';
export const IDB_VERSION = 1;
export const IDB_STORE = 'texts';

/** Characters encoded between two yields to the page. */
export const ENCODE_SLICE = 1 << 18;

/** The whole text of a backup: a string, or an editor's snapshot of its text. */
const textOf = (text) => String(text ?? '');

/**
 * The UTF-8 bytes of `text` (a string, or a text with `length` and
 * `sliceString`, like the editor's snapshot), encoded a slice at a time with
 * the page given back in between, so a long text never holds it for long.
 * A slice never ends between the two halves of a surrogate pair.
 */
export async function utf8InSlices(text, slice = ENCODE_SLICE) {
  const source = typeof text === 'string' || typeof text?.sliceString !== 'function' ? textOf(text) : text;
  const cut = (from, to) => (typeof source === 'string' ? source.slice(from, to) : source.sliceString(from, to));
  const encoder = new TextEncoder();
  const parts = [];
  let size = 0;
  for (let at = 0; at < source.length; ) {
    let end = Math.min(source.length, at + slice);
    let piece = cut(at, end);
    const last = piece.charCodeAt(piece.length - 1);
    if (end < source.length && last >= 0xd800 && last <= 0xdbff) {
      end += 1;
      piece = cut(at, end);
    }
    const bytes = encoder.encode(piece);
    parts.push(bytes);
    size += bytes.length;
    at = end;
    if (at < source.length) await yieldToLoop();
  }
  if (parts.length === 1) return parts[0];
  const all = new Uint8Array(size);
  let offset = 0;
  for (const p of parts) {
    all.set(p, offset);
    offset += p.length;
  }
  return all;
}

/**
 * The back end's backup folder; failures are Errors with its sentence. A
 * text goes as raw UTF-8 bytes with its key in the header, never as JSON.
 */
export class DiskBackupStore {
  async get(key) {
    const text = await nativeCall('backup_get', { key: String(key) });
    return typeof text === 'string' ? text : null;
  }

  async put(key, text) {
    const bytes = await utf8InSlices(text);
    await nativeCall('backup_put', bytes, { headers: { 'x-qm': encodeURIComponent(JSON.stringify({ key: String(key) })) } });
  }

  async delete(key) {
    await nativeCall('backup_delete', { key: String(key) });
  }

  async keys() {
    const keys = await nativeCall('backup_keys', {});
    return Array.isArray(keys) ? keys.filter((k) => typeof k === 'string') : [];
  }
}

/** A map in memory: the store of last resort. */
export class MemoryBackupStore {
  constructor() {
    this.map = new Map();
  }

  async get(key) {
    return this.map.has(key) ? this.map.get(key) : null;
  }

  async put(key, text) {
    this.map.set(String(key), textOf(text));
  }

  async delete(key) {
    this.map.delete(key);
  }

  async keys() {
    return [...this.map.keys()];
  }
}

function requestDone(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error || new Error('IndexedDB request failed'));
  });
}

/** IndexedDB: one database, one object store of texts under out-of-line keys. */
export class IdbBackupStore {
  constructor(factory = globalThis.indexedDB) {
    this.factory = factory;
    this.db = null;
  }

  open() {
    if (!this.db) {
      this.db = new Promise((resolve, reject) => {
        const request = this.factory.open(IDB_NAME, IDB_VERSION);
        request.onupgradeneeded = () => {
          const db = request.result;
          if (!db.objectStoreNames.contains(IDB_STORE)) db.createObjectStore(IDB_STORE);
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error || new Error('IndexedDB could not be opened'));
        request.onblocked = () => reject(new Error('IndexedDB is blocked by another page'));
      });
      // A failed open is tried again by the next call.
      this.db.catch(() => {
        this.db = null;
      });
    }
    return this.db;
  }

  // One transaction per call, settled when the transaction completes.
  async run(mode, body) {
    const db = await this.open();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(IDB_STORE, mode);
      let result;
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error || new Error('IndexedDB transaction failed'));
      tx.onabort = () => reject(tx.error || new Error('IndexedDB transaction aborted'));
      requestDone(body(tx.objectStore(IDB_STORE))).then(
        (value) => {
          result = value;
        },
        () => {},
      );
    });
  }

  async get(key) {
    const value = await this.run('readonly', (s) => s.get(String(key)));
    return typeof value === 'string' ? value : null;
  }

  put(key, text) {
    return this.run('readwrite', (s) => s.put(textOf(text), String(key))).then(() => undefined);
  }

  delete(key) {
    return this.run('readwrite', (s) => s.delete(String(key))).then(() => undefined);
  }

  async keys() {
    const keys = await this.run('readonly', (s) => s.getAllKeys());
    return (keys || []).map((k) => String(k));
  }
}

/** The back-end folder first; IndexedDB (or memory) when it cannot answer. */
export class TwoLevelBackupStore {
  constructor(primary, legacy) {
    this.primary = primary;
    this.legacy = legacy;
  }

  async get(key) {
    let failure = null;
    try {
      const text = await this.primary.get(key);
      if (text !== null && text !== undefined) return text;
    } catch (err) {
      failure = err;
    }
    const text = await this.legacy.get(key);
    // A folder that could not be read is not a missing backup.
    if ((text === null || text === undefined) && failure) throw failure;
    return text;
  }

  async put(key, text) {
    try {
      await this.primary.put(key, text);
    } catch {
      await this.legacy.put(key, text);
      return;
    }
    this.legacy.delete(key).catch(() => {});
  }

  async delete(key) {
    await Promise.all([this.primary.delete(key).catch(() => {}), this.legacy.delete(key).catch(() => {})]);
  }

  async keys() {
    const [a, b] = await Promise.all([this.primary.keys().catch(() => []), this.legacy.keys().catch(() => [])]);
    return [...new Set([...a, ...b])];
  }
}

/** IndexedDB when the page has it, else memory. */
export function browserStore(factory = globalThis.indexedDB) {
  try {
    if (factory && typeof factory.open === 'function') return new IdbBackupStore(factory);
  } catch {
    // no IndexedDB here
  }
  return new MemoryBackupStore();
}

/** The store of a controller: two levels in the desktop shell, the browser's alone otherwise. */
export function makeBackupStore(native, factory = globalThis.indexedDB) {
  const browser = browserStore(factory);
  return native ? new TwoLevelBackupStore(new DiskBackupStore(), browser) : browser;
}
