// Where the unsaved texts of a session are kept: the back end's folder of
// backup files, the web view's IndexedDB, memory, and the two-level store
// that uses the folder first and IndexedDB as its fallback. Every store has
// the same four asynchronous calls: get, put, delete and keys. A put may
// carry a time (milliseconds, rising with every put of the page), which
// `getStamped` answers with the text, so that the two-level store can tell
// which of its stores holds the newer copy of a key; time 0 means a backup
// stored without one.

import { nativeCall } from '../documents/native-fs.js';
import { giveLines, giveText, sendsLines, sendsText } from '../shell/native.js';
import { yieldToLoop } from '../shell/yield.js';
import { CancelError } from '../shell/errors.js';

export const IDB_NAME = 'torvane-backup';
export const IDB_VERSION = 1;
export const IDB_STORE = 'texts';
/** The key of the write that tells whether the database still takes writes; never kept, never a backup. */
export const IDB_PROBE_KEY = '\u0000probe';

/**
 * Characters encoded between two yields to the page. A key that arrives
 * during a slice waits for it: cutting 256 Ki characters out of the
 * engine's text and encoding them took 4–7 ms here.
 */
export const ENCODE_SLICE = 1 << 16;
/**
 * The longest text whose bytes the web process makes in one go for a
 * backup, while the page waits (about 2 ms a megabyte). A backup runs while
 * the user types, so a longer text goes as its lines, as a save sends them,
 * with the page given its turn between the runs the web process joins
 * (`linesBody`); a text that has no lines is encoded here a slice at a time
 * between keys.
 */
export const HANDED_TEXT_LIMIT = 1 << 22;

/** The whole text of a backup: a string, or an editor's snapshot of its text. */
const textOf = (text) => String(text ?? '');
const textLength = (text) => (typeof text === 'string' || typeof text?.sliceString !== 'function' ? textOf(text).length : text.length);
const timeOf = (time) => (Number.isFinite(time) && time > 0 ? Math.floor(time) : 0);

/**
 * The pieces of `text` (a string, or a text with `length` and
 * `sliceString`, like the editor's snapshot) in order, a slice at a time
 * with the page given back in between, so a long text never holds it for
 * long. A slice never ends between the two halves of a surrogate pair.
 */
async function* slicesOf(text, slice = ENCODE_SLICE) {
  const source = typeof text === 'string' || typeof text?.sliceString !== 'function' ? textOf(text) : text;
  const cut = (from, to) => (typeof source === 'string' ? source.slice(from, to) : source.sliceString(from, to));
  for (let at = 0; at < source.length;) {
    let end = Math.min(source.length, at + slice);
    let piece = cut(at, end);
    const last = piece.charCodeAt(piece.length - 1);
    if (end < source.length && last >= 0xd800 && last <= 0xdbff) {
      end += 1;
      piece = cut(at, end);
    }
    yield { piece, rest: source.length - end };
    at = end;
    if (at < source.length) await yieldToLoop();
  }
}

/**
 * Room for bytes beyond one a code unit that the encoding array starts with:
 * a sixteenth of the text. A text of a few characters of more than one byte
 * (a name with an accent in a file of code) then fits in the first array;
 * growing it would copy every byte encoded so far into fresh memory at
 * once, about 100 ms for a backup of 37 MB, while the user types.
 */
export const ENCODE_SLACK = 1 / 16;

/**
 * The UTF-8 bytes of `text`, encoded a slice at a time (`slicesOf`). The
 * slices are encoded in place into one array the text's length and some
 * room (grown when the text has more characters of more than one byte), so
 * the bytes are never copied together afterwards.
 */
export async function utf8InSlices(text, slice = ENCODE_SLICE) {
  const encoder = new TextEncoder();
  const length = textLength(text);
  // Pages of the room that no byte reaches are never touched.
  let out = new Uint8Array(length + Math.ceil(length * ENCODE_SLACK));
  let size = 0;
  for await (const { piece, rest } of slicesOf(text, slice)) {
    for (let done = 0; ;) {
      const r = encoder.encodeInto(done ? piece.slice(done) : piece, out.subarray(size));
      size += r.written;
      done += r.read;
      if (done >= piece.length) break;
      // At most three bytes for each code unit left in the slice, one for each after it.
      const more = new Uint8Array(Math.max(out.length * 2, size + (piece.length - done) * 3 + rest));
      more.set(out.subarray(0, size));
      out = more;
    }
  }
  return size === out.length ? out : out.subarray(0, size);
}

/**
 * The token of `text` handed to the back end as UTF-8 bytes that the web
 * process makes straight into the memory file that carries them (the
 * slices are cut in the page as for `utf8InSlices`), or null where it
 * cannot, so that the page encodes it.
 */
export async function utf8Body(text, slice = ENCODE_SLICE) {
  if (!sendsText() || textLength(text) > HANDED_TEXT_LIMIT) return null;
  const pieces = [];
  for await (const { piece } of slicesOf(text, slice)) pieces.push(piece);
  return giveText(pieces, false, '\n').catch(() => null);
}

/**
 * The token of a long text's UTF-8 bytes made by the web process from the
 * text's lines (an editor's snapshot), the page given its turn between runs
 * of lines; null for a text of up to `HANDED_TEXT_LIMIT` characters, one
 * without lines, or where the web process cannot make them. The bytes are
 * those `utf8InSlices` makes: the lines parted by "\n", a lone surrogate as
 * U+FFFD.
 */
export async function linesBody(text) {
  if (!sendsLines() || typeof text?.toJSON !== 'function' || typeof text?.sliceString !== 'function') return null;
  if (textLength(text) <= HANDED_TEXT_LIMIT) return null;
  // A text that cuts itself at line ends goes as it is: its lines are never
  // gathered into one array while a key waits.
  const lines = typeof text.lineAt === 'function' && typeof text.slice === 'function' ? text : text.toJSON();
  if (lines !== text && !Array.isArray(lines)) return null;
  // A body that gave way to a save is no failure of the store: the caller tries again.
  return giveLines(lines, false, '\n', yieldToLoop).catch((err) => {
    if (err instanceof CancelError) throw err;
    return null;
  });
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

  /** The text and its time (the backup file's modification time). */
  async getStamped(key) {
    const found = await nativeCall('backup_get', { key: String(key), time: true });
    if (!found || typeof found.text !== 'string') return null;
    return { text: found.text, time: timeOf(found.time) };
  }

  async put(key, text, time = 0) {
    const header = { key: String(key) };
    if (timeOf(time)) header.time = timeOf(time);
    const headers = { 'x-qm': encodeURIComponent(JSON.stringify(header)) };
    const body = (await linesBody(text)) ?? (await utf8Body(text));
    if (body !== null) await nativeCall('backup_put', null, { body, headers });
    else await nativeCall('backup_put', await utf8InSlices(text), { headers });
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
    return (await this.getStamped(key))?.text ?? null;
  }

  async getStamped(key) {
    return this.map.has(key) ? { ...this.map.get(key) } : null;
  }

  async put(key, text, time = 0) {
    this.map.set(String(key), { text: textOf(text), time: timeOf(time) });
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
    return (await this.getStamped(key))?.text ?? null;
  }

  // A record is the text itself, or {text, time} when the put had a time.
  async getStamped(key) {
    const value = await this.run('readonly', (s) => s.get(String(key)));
    if (typeof value === 'string') return { text: value, time: 0 };
    if (value && typeof value.text === 'string') return { text: value.text, time: timeOf(value.time) };
    return null;
  }

  put(key, text, time = 0) {
    const value = timeOf(time) ? { text: textOf(text), time: timeOf(time) } : textOf(text);
    return this.run('readwrite', (s) => s.put(value, String(key))).then(() => undefined);
  }

  delete(key) {
    return this.run('readwrite', (s) => s.delete(String(key))).then(() => undefined);
  }

  async keys() {
    const keys = await this.run('readonly', (s) => s.getAllKeys());
    return (keys || []).map((k) => String(k)).filter((k) => k !== IDB_PROBE_KEY);
  }

  /**
   * Settles once a small write reached the database (the same disk as the
   * page's local storage); rejects when the disk refuses it (full,
   * read-only), which the local storage of the web view does not report.
   */
  probe() {
    // Written and taken away in one transaction: the disk sees the write,
    // and the store keeps nothing of it.
    return this.run('readwrite', (s) => {
      s.put(Date.now(), IDB_PROBE_KEY);
      return s.delete(IDB_PROBE_KEY);
    }).then(() => undefined);
  }
}

/**
 * Which of two copies of one key is the newer: the legacy one when its time
 * is later, or when it has no time at all (the store before times kept both
 * copies only when a later write to the folder had failed); else the primary.
 */
export function newerCopy(primary, legacy) {
  if (!legacy) return primary ?? null;
  if (!primary) return legacy;
  if (!legacy.time || legacy.time > primary.time) return legacy;
  return primary;
}

/**
 * The back-end folder first; IndexedDB (or memory) when it cannot be
 * written. A key may then have a copy in each store: reads take the newer,
 * and a store's copy is deleted only once a newer one is in the folder.
 * `onFallback` (error) is called when puts start going to the fallback,
 * `onRecover` () when they reach the folder again.
 */
export class TwoLevelBackupStore {
  constructor(primary, legacy) {
    this.primary = primary;
    this.legacy = legacy;
    this.lastTime = 0;
    this.fallenBack = false;
    this.onFallback = null;
    this.onRecover = null;
  }

  /** A time for the next put: the clock, but always later than the last one. */
  nextTime(now = Date.now()) {
    this.lastTime = Math.max(Math.floor(now), this.lastTime + 1);
    return this.lastTime;
  }

  async get(key) {
    return (await this.getStamped(key))?.text ?? null;
  }

  /**
   * The newer copy of the key, {text, time, partial}; `partial` is true when
   * one store could not answer, so a newer copy may sit where it could not
   * be read. A folder that could not be read is not a missing backup: with
   * no copy at all, its failure is the answer.
   */
  async getStamped(key) {
    const ask = (store) =>
      typeof store.getStamped === 'function' ? store.getStamped(key) : store.get(key).then((text) => (typeof text === 'string' ? { text, time: 0 } : null));
    const [p, l] = await Promise.allSettled([ask(this.primary), ask(this.legacy)]);
    const primary = p.status === 'fulfilled' ? p.value : null;
    const legacy = l.status === 'fulfilled' ? l.value : null;
    const best = newerCopy(primary, legacy);
    if (!best) {
      if (p.status === 'rejected') throw p.reason;
      if (l.status === 'rejected') throw l.reason;
      return null;
    }
    return { text: best.text, time: best.time, partial: p.status === 'rejected' || l.status === 'rejected' };
  }

  async put(key, text) {
    const time = this.nextTime();
    try {
      await this.primary.put(key, text, time);
    } catch (err) {
      if (err instanceof CancelError) throw err; // gave way to a save; the store is sound
      await this.legacy.put(key, text, time);
      if (!this.fallenBack) {
        this.fallenBack = true;
        this.onFallback?.(err);
      }
      return;
    }
    if (this.fallenBack) {
      this.fallenBack = false;
      this.onRecover?.();
    }
    // The folder now holds the newest copy, flushed to the disk.
    this.legacy.delete(key).catch(() => {});
  }

  async delete(key) {
    await Promise.all([this.primary.delete(key).catch(() => {}), this.legacy.delete(key).catch(() => {})]);
  }

  async keys() {
    const [a, b] = await Promise.all([this.primary.keys().catch(() => []), this.legacy.keys().catch(() => [])]);
    return [...new Set([...a, ...b])];
  }

  /** Whether the web view's storage takes writes: the fallback's check, where it has one. */
  async probe() {
    if (typeof this.legacy.probe === 'function') await this.legacy.probe();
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
  if (!native) return browser;
  // Opened ahead, so the first fall-back does not wait for the database.
  browser.open?.().catch(() => {});
  return new TwoLevelBackupStore(new DiskBackupStore(), browser);
}
