// Local history: the versions of a file that saves wrote over, kept in the
// web view's IndexedDB (or in memory where that is missing), with the rule
// that bounds how many are kept.
//
// A record {id, file, time, size, lines, reason, text}: `file` is the file
// key below, `size` the text's length in UTF-16 units, `lines` one plus its
// LF count, `reason` "save" or "replace". The store keeps the text apart
// from the rest so that listing never reads the texts.

export const HISTORY_DB = 'torvane-history';
export const HISTORY_DB_VERSION = 1;
/** A disk version larger than this is never read for history. */
export const HISTORY_MAX_FILE_BYTES = 10 * 1024 * 1024;
/** The kept texts together stay at or below this many characters. */
export const HISTORY_TOTAL_CHARS = 100_000_000;

/**
 * The key a file's versions are kept under: drive, ":/", then the folders
 * and the name joined by "/". Letter case is kept: two files whose names
 * differ only in case are two files on this system, and sharing one key
 * would let one restore or prune the other's versions.
 */
export function historyFileKey(drive, folder, name) {
  return `${drive}:/${[...(folder || []), name].join('/')}`;
}

/** One plus the number of LF characters. */
export function lineCount(text) {
  let n = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

const byTimeThenId = (a, b) => a.time - b.time || a.id - b.id;

/**
 * The ids to delete so that each file keeps at most `perFile` versions (the
 * newest) and the kept sizes add up to at most `total` (the oldest go first,
 * whatever file they belong to).
 */
export function pruneHistory(records, perFile, total) {
  const keep = Math.max(0, Math.floor(Number(perFile) || 0));
  const marked = new Set();
  const groups = new Map();
  for (const r of records) {
    let list = groups.get(r.file);
    if (!list) groups.set(r.file, (list = []));
    list.push(r);
  }
  for (const list of groups.values()) {
    list.sort((a, b) => byTimeThenId(b, a));
    for (const r of list.slice(keep)) marked.add(r.id);
  }
  let sum = 0;
  for (const r of records) if (!marked.has(r.id)) sum += r.size || 0;
  for (const r of [...records].sort(byTimeThenId)) {
    if (sum <= total) break;
    if (marked.has(r.id)) continue;
    marked.add(r.id);
    sum -= r.size || 0;
  }
  return [...marked];
}

const withoutText = ({ text, ...rest }) => rest;

/** The same operations as the IndexedDB store, in memory (nothing survives the page). */
export class MemoryHistoryStore {
  constructor() {
    this.meta = new Map();
    this.texts = new Map();
    this.next = 1;
  }

  async add(record) {
    const id = this.next++;
    this.meta.set(id, { ...withoutText(record), id });
    this.texts.set(id, String(record.text));
    return id;
  }

  async list(file) {
    const all = [...this.meta.values()].filter((r) => file === undefined || r.file === file);
    return all.sort(byTimeThenId).map((r) => ({ ...r }));
  }

  async get(id) {
    const meta = this.meta.get(id);
    const text = this.texts.get(id);
    if (!meta || text === undefined) return null;
    return { ...meta, text };
  }

  async delete(id) {
    this.meta.delete(id);
    this.texts.delete(id);
  }

  async clear() {
    this.meta.clear();
    this.texts.clear();
  }
}

// Settles when the transaction completes; an error or abort rejects.
function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error || new Error('IndexedDB transaction failed'));
    tx.onabort = () => reject(tx.error || new Error('IndexedDB transaction aborted'));
  });
}

function opened(factory) {
  return new Promise((resolve, reject) => {
    const req = factory.open(HISTORY_DB, HISTORY_DB_VERSION);
    req.onupgradeneeded = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('meta')) {
        const meta = db.createObjectStore('meta', { keyPath: 'id', autoIncrement: true });
        meta.createIndex('file', 'file');
      }
      if (!db.objectStoreNames.contains('text')) db.createObjectStore('text');
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error || new Error('IndexedDB cannot be opened'));
    req.onblocked = () => reject(new Error('IndexedDB is blocked'));
  });
}

/** The versions in the database "torvane-history": "meta" (records without text) and "text". */
export class IdbHistoryStore {
  /** Opens the database; rejects when IndexedDB is missing or refuses. */
  static async open(factory = globalThis.indexedDB) {
    if (!factory) throw new Error('IndexedDB is missing');
    return new IdbHistoryStore(await opened(factory));
  }

  constructor(db) {
    this.db = db;
  }

  async add(record) {
    const tx = this.db.transaction(['meta', 'text'], 'readwrite');
    const ending = done(tx);
    let id;
    const req = tx.objectStore('meta').add(withoutText(record));
    req.onsuccess = () => {
      id = req.result;
      tx.objectStore('text').put(String(record.text), id);
    };
    await ending;
    return id;
  }

  async list(file) {
    const tx = this.db.transaction('meta', 'readonly');
    const ending = done(tx);
    const store = tx.objectStore('meta');
    const req = file === undefined ? store.getAll() : store.index('file').getAll(file);
    let rows = [];
    req.onsuccess = () => {
      rows = req.result || [];
    };
    await ending;
    return rows.sort(byTimeThenId);
  }

  async get(id) {
    const tx = this.db.transaction(['meta', 'text'], 'readonly');
    const ending = done(tx);
    let meta;
    let text;
    const a = tx.objectStore('meta').get(id);
    a.onsuccess = () => {
      meta = a.result;
    };
    const b = tx.objectStore('text').get(id);
    b.onsuccess = () => {
      text = b.result;
    };
    await ending;
    if (!meta || typeof text !== 'string') return null;
    return { ...meta, text };
  }

  async delete(id) {
    const tx = this.db.transaction(['meta', 'text'], 'readwrite');
    const ending = done(tx);
    tx.objectStore('meta').delete(id);
    tx.objectStore('text').delete(id);
    await ending;
  }

  async clear() {
    const tx = this.db.transaction(['meta', 'text'], 'readwrite');
    const ending = done(tx);
    tx.objectStore('meta').clear();
    tx.objectStore('text').clear();
    await ending;
  }
}

/**
 * A store that opens the database on first use and falls back to memory when
 * it cannot; the controller holds one from its construction without touching
 * IndexedDB before a version is kept or listed.
 */
export class LazyHistoryStore {
  constructor(factory = globalThis.indexedDB) {
    this.factory = factory;
    this.ready = null;
  }

  store() {
    if (!this.ready) this.ready = IdbHistoryStore.open(this.factory).catch(() => new MemoryHistoryStore());
    return this.ready;
  }

  async add(record) {
    return (await this.store()).add(record);
  }

  async list(file) {
    return (await this.store()).list(file);
  }

  async get(id) {
    return (await this.store()).get(id);
  }

  async delete(id) {
    return (await this.store()).delete(id);
  }

  async clear() {
    return (await this.store()).clear();
  }
}
