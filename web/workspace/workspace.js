// The workspace's pure parts: the stored record, name order, the folders the
// tree and the index leave alone, the tree's rows, the file index for
// "Go to anything" and its ranking.

export const WS_MAX_FILES = 20_000;
export const WS_MAX_DEPTH = 24;
export const WS_RANK_LIMIT = 60;
/** Folders listed at once while the index is built. */
export const WS_LIST_AHEAD = 8;
/** Folders listed in one call when the file layer lists many at once. */
export const WS_LIST_BATCH = 256;
/** What a match on the file name alone is worth above a match on the path. */
export const WS_NAME_BONUS = 60;

/** Folders of dependencies, build output and tool state; compared in any case. */
export const ignoredFolders = Object.freeze([
  'node_modules',
  'bower_components',
  '.git',
  '.svn',
  '.hg',
  '.idea',
  '.vs',
  '__pycache__',
  '.pytest_cache',
  '.mypy_cache',
  '.gradle',
  'target',
  'dist',
  'build',
  'out',
  '.next',
  '.nuxt',
  '.cache',
  'coverage',
  'vendor',
]);
const IGNORED = new Set(ignoredFolders.map((n) => n.toLowerCase()));

export function isIgnoredFolder(name) {
  return IGNORED.has(String(name).toLowerCase());
}

/** The stored workspace as a record {drive, path, name, expanded?}, or null. */
export function validateWorkspace(value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  if (typeof value.drive !== 'string' || !value.drive) return null;
  if (!Array.isArray(value.path) || !value.path.every((s) => typeof s === 'string')) return null;
  const path = [...value.path];
  const name = typeof value.name === 'string' && value.name ? value.name : path.length ? path[path.length - 1] : `${value.drive}:`;
  const record = { drive: value.drive, path, name };
  if (Array.isArray(value.expanded)) record.expanded = value.expanded.filter((k) => typeof k === 'string');
  return record;
}

/** The folder key of a path: its segments from the drive's root joined by "/". */
export function folderKey(segments) {
  return segments.join('/');
}

/** The key that tells one workspace from another: drive "|" segments. */
export function workspaceKey(ws) {
  return ws ? `${ws.drive}|${ws.path.join('/')}` : '';
}

export function workspaceDisplayPath(ws) {
  return `${ws.drive}:\\${ws.path.join('\\')}`;
}

/** Whether a folder is the workspace folder or below it, on the same drive. */
export function isInsideWorkspace(ws, drive, folder) {
  if (!ws || drive !== ws.drive || !Array.isArray(folder) || folder.length < ws.path.length) return false;
  return ws.path.every((s, i) => folder[i] === s);
}

const TOKEN = /\p{Nd}+|\p{L}+|[^\p{Nd}\p{L}]+/gu;

/**
 * Names in the order people expect: digit runs by value (file2 before
 * file10; with equal values the shorter run, a1 before a01), the rest by
 * code units of the lower-cased names, then the names themselves, so the
 * order never depends on the locale.
 */
export function naturalCompare(a, b) {
  const sa = String(a);
  const sb = String(b);
  if (isAscii(sa) && isAscii(sb)) return byKey(asciiSortKey(sa), asciiSortKey(sb));
  return compareKeys(naturalKey(sa), naturalKey(sb));
}

const isAscii = (s) => !/[^\x00-\x7f]/.test(s);

// For a name of ASCII characters alone, one text whose plain order is the
// order above, built in one pass: each letter or other run lower-cased
// and closed by a zero (no name holds one), each digit run as "0", its
// value's length, the value and its own length (a character each), then a
// zero and the name itself. A digit run starts with a digit, as its code
// does, so it meets the other runs as it would; a name whose runs all
// match another's but fewer meets the zero first.
function asciiSortKey(s) {
  let key = '';
  let i = 0;
  while (i < s.length) {
    const c = s.charCodeAt(i);
    let e = i + 1;
    if (c >= 48 && c <= 57) {
      while (e < s.length && s.charCodeAt(e) >= 48 && s.charCodeAt(e) <= 57) e++;
      let z = i;
      while (z < e && s.charCodeAt(z) === 48) z++;
      key += '0' + String.fromCharCode(e - z + 1) + s.slice(z, e) + String.fromCharCode(e - i + 1);
    } else {
      const letter = (x) => (x >= 65 && x <= 90) || (x >= 97 && x <= 122);
      const isLetter = letter(c);
      while (e < s.length) {
        const x = s.charCodeAt(e);
        if ((x >= 48 && x <= 57) || letter(x) !== isLetter) break;
        e++;
      }
      key += s.slice(i, e).toLowerCase() + '\0';
    }
    i = e;
  }
  return key + '\0' + s;
}

const byKey = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// A name cut into its runs once, each ASCII digit run also by its value
// without leading zeros, so a sort tokenizes each name once, not at every
// comparison.
function naturalKey(name) {
  const s = String(name);
  const tokens = s.toLowerCase().match(TOKEN) || [];
  return { s, tokens, values: tokens.map((t) => (/^[0-9]+$/.test(t) ? t.replace(/^0+/, '') : null)) };
}

function compareKeys(ka, kb) {
  const ta = ka.tokens;
  const tb = kb.tokens;
  const n = Math.min(ta.length, tb.length);
  for (let i = 0; i < n; i++) {
    const x = ta[i];
    const y = tb[i];
    if (x === y) continue;
    const vx = ka.values[i];
    const vy = kb.values[i];
    if (vx !== null && vy !== null) {
      if (vx.length !== vy.length) return vx.length - vy.length;
      if (vx !== vy) return vx < vy ? -1 : 1;
      return x.length - y.length;
    }
    return x < y ? -1 : 1;
  }
  if (ta.length !== tb.length) return ta.length - tb.length;
  return ka.s < kb.s ? -1 : ka.s > kb.s ? 1 : 0;
}

/** Folders first, each group in natural name order. */
export function sortEntries(entries) {
  if (entries.every((e) => isAscii(String(e.name)))) {
    return entries
      .map((e) => ({ e, key: (e.isDir ? '0' : '1') + asciiSortKey(String(e.name)) }))
      .sort((a, b) => byKey(a.key, b.key))
      .map((x) => x.e);
  }
  return entries
    .map((e) => ({ e, dir: !!e.isDir, key: naturalKey(e.name) }))
    .sort((a, b) => (a.dir === b.dir ? compareKeys(a.key, b.key) : a.dir ? -1 : 1))
    .map((x) => x.e);
}

/**
 * The rows of the tree: the workspace folder's entries at depth 0, each
 * expanded folder followed by its own entries one level deeper.
 */
export function treeRows(ws, dirs, expanded) {
  const rows = [];
  const walk = (folder, depth) => {
    const listing = dirs.get(folderKey(folder));
    if (!listing) return;
    for (const e of sortEntries(listing)) {
      const path = [...folder, e.name];
      const key = folderKey(path);
      const isDir = !!e.isDir;
      const open = isDir && expanded.has(key);
      rows.push({ key, name: e.name, path, isDir, depth, loaded: isDir && dirs.has(key), expanded: open, size: e.size, mtime: e.mtime });
      if (open) walk(path, depth + 1);
    }
  };
  walk(ws.path, 0);
  return rows;
}

/**
 * The workspace's files, breadth first in tree order: {path (folders from
 * the drive's root), name, rel (below the workspace folder, "/"-joined)}.
 * Ignored folders, folders starting with "." and folder links (a loop, or a
 * link to the root, would fill the index) are not entered.
 */
export async function buildWorkspaceIndex(list, ws, options = {}) {
  const maxFiles = options.maxFiles ?? WS_MAX_FILES;
  const maxDepth = options.maxDepth ?? WS_MAX_DEPTH;
  const ahead = Math.max(1, options.parallel ?? WS_LIST_AHEAD);
  const base = ws.path.length;
  const index = [];
  const queue = [{ folder: [...ws.path], depth: 0 }];
  // Listings of the next few queued folders are asked for at once; they are
  // used in queue order, so the index is the same as a walk one by one.
  const pending = new Map();
  const listMany = options.listMany;
  const ask = (q) => {
    if (pending.has(q)) return pending.get(q);
    if (!listMany) {
      pending.set(
        q,
        Promise.resolve()
          .then(() => list(queue[q].folder))
          .catch(() => null),
      );
      return pending.get(q);
    }
    // With a batched listing, every queued folder not yet asked for goes
    // in one call; a call turned away as a whole (a layer that cannot list
    // many) lists its folders one by one.
    const batch = [];
    for (let k = q; k < queue.length && batch.length < WS_LIST_BATCH; k++) if (!pending.has(k)) batch.push(k);
    const answer = Promise.resolve()
      .then(() => listMany(batch.map((k) => queue[k].folder)))
      .catch(() => null);
    const one = (k) =>
      Promise.resolve()
        .then(() => list(queue[k].folder))
        .catch(() => null);
    batch.forEach((k, i) =>
      pending.set(
        k,
        answer.then((lists) => (Array.isArray(lists) ? (lists[i] ?? null) : one(k))),
      ),
    );
    return pending.get(q);
  };
  for (let q = 0; q < queue.length && index.length < maxFiles; q++) {
    for (let k = q; k < queue.length && k < q + ahead; k++) ask(k);
    const entries = await ask(q);
    pending.delete(q);
    if (!Array.isArray(entries)) continue;
    const { folder, depth } = queue[q];
    for (const e of sortEntries(entries)) {
      if (e.isDir) {
        if (depth < maxDepth && !e.link && !isIgnoredFolder(e.name) && !e.name.startsWith('.')) {
          queue.push({ folder: [...folder, e.name], depth: depth + 1 });
        }
      } else {
        index.push({ path: folder, name: e.name, rel: [...folder.slice(base), e.name].join('/') });
        if (index.length >= maxFiles) break;
      }
    }
  }
  return index;
}

/**
 * The same index built from listings that arrive in any order: the back
 * end's walk numbers each folder (the workspace folder is 0) and sends, per
 * folder, its files and the subfolders worth entering (with a fourth item 1
 * when both already stand in `sortEntries` order), or null when it could
 * not be listed. The queue stays breadth first in `sortEntries`
 * order and takes a folder only once its listing is here, so the index
 * is the one `buildWorkspaceIndex` gives, however the listings come.
 */
export class StreamedIndex {
  #maxFiles;
  #maxDepth;
  #base;
  #queue;
  #next = 0;
  #waiting = new Map();

  constructor(ws, options = {}) {
    this.#maxFiles = options.maxFiles ?? WS_MAX_FILES;
    this.#maxDepth = options.maxDepth ?? WS_MAX_DEPTH;
    this.#base = ws.path.length;
    this.#queue = [{ id: 0, folder: [...ws.path], depth: 0 }];
    this.index = [];
  }

  /** Whether the index is full or every queued folder has been taken. */
  get done() {
    return this.index.length >= this.#maxFiles || this.#next >= this.#queue.length;
  }

  /** Takes one batch: a list of [id, files, [[id, name], ...]] or [id, null]. */
  add(batch) {
    for (const listing of batch) if (Array.isArray(listing)) this.#waiting.set(listing[0], listing);
    this.#advance(false);
  }

  /** The walk has ended: folders it never listed are skipped as failed ones. */
  finish() {
    this.#advance(true);
    this.#waiting.clear();
    return this.index;
  }

  #advance(ended) {
    const index = this.index;
    while (!this.done) {
      const { id, folder, depth } = this.#queue[this.#next];
      const listing = this.#waiting.get(id);
      if (!listing && !ended) return;
      this.#waiting.delete(id);
      this.#next += 1;
      if (!listing || !Array.isArray(listing[1])) continue;
      const [, files, folders, sorted] = listing;
      const entries = [];
      for (const [child, name] of folders || []) entries.push({ name, isDir: true, child });
      for (const name of files) entries.push({ name, isDir: false });
      // The walk puts a listing of ASCII names in this order itself.
      for (const e of sorted === 1 ? entries : sortEntries(entries)) {
        if (e.isDir) {
          if (depth < this.#maxDepth && !isIgnoredFolder(e.name) && !e.name.startsWith('.')) {
            this.#queue.push({ id: e.child, folder: [...folder, e.name], depth: depth + 1 });
          }
        } else {
          index.push({ path: folder, name: e.name, rel: [...folder.slice(this.#base), e.name].join('/') });
          if (index.length >= this.#maxFiles) break;
        }
      }
    }
  }
}

/**
 * The index from a streamed walk: `walk` (onBatch, isDone) starts it,
 * hands every batch of listings to onBatch and resolves when the walk
 * ends; the index is ready as soon as it is full, without waiting for the
 * walk's end (isDone tells the walk it may stop).
 */
export async function buildStreamedIndex(walk, ws, options = {}) {
  const streamed = new StreamedIndex(ws, options);
  await new Promise((resolve, reject) => {
    const onBatch = (batch) => {
      streamed.add(batch);
      if (streamed.done) resolve();
    };
    Promise.resolve()
      .then(() => walk(onBatch, () => streamed.done))
      .then(resolve, reject);
  });
  return streamed.finish();
}

/** The best entries for a query: the larger of the path's score and the name's plus 60. */
export function rankWorkspaceFiles(query, index, score, limit = WS_RANK_LIMIT) {
  const value = (r) => (typeof r === 'number' ? r : r && typeof r.score === 'number' ? r.score : null);
  const scored = [];
  for (const entry of index) {
    const p = value(score(query, entry.rel));
    const n = value(score(query, entry.name));
    if (p === null && n === null) continue;
    const s = Math.max(p === null ? -Infinity : p, n === null ? -Infinity : n + WS_NAME_BONUS);
    scored.push({ entry, s });
  }
  scored.sort((a, b) => b.s - a.s);
  return scored.slice(0, limit).map((x) => x.entry);
}

/** A name the tree refuses for a new entry or a rename. */
export function badEntryName(name) {
  return name === '.' || name === '..' || /[\\/:*?"<>|]/.test(name);
}
