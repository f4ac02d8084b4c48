// The session record and its rules, without a page: the run id and backup
// keys, building the record from the open tabs, checking a stored one,
// merging it with what other runs stored, and which backups may go.

/** Days after which a backup of another run that nothing names may go. */
export const STALE_DAYS = 30;
const DAY_MS = 86400000;

const ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';
const KEY_SHAPE = /^([0-9a-z]+)\.[0-9a-z]+-[0-9]+$/;

/** The id of one page load: the time in base 36, ".", six random characters. */
export function makeRunId(now = Date.now(), random = Math.random) {
  let tail = '';
  for (let i = 0; i < 6; i++) tail += ALPHABET[Math.floor(random() * 36) % 36];
  return `${Math.floor(now).toString(36)}.${tail}`;
}

/** The backup key of a document of a run. */
export function backupKey(runId, id) {
  return `${runId}-${id}`;
}

/** When a key's run started (ms), or 0 for a key of another form. */
export function backupKeyTime(key) {
  const m = KEY_SHAPE.exec(String(key));
  if (!m) return 0;
  const t = parseInt(m[1], 36);
  return Number.isFinite(t) ? t : 0;
}

/** Drive "|" folder "|" name for an entry with a file, else null. */
export function docIdentity(entry) {
  if (!entry || typeof entry.drive !== 'string' || !Array.isArray(entry.path)) return null;
  return `${entry.drive}|${entry.path.join('/')}|${entry.name}`;
}

/** "f:" + identity, else "b:" + backup key, else null. */
export function adoptionKey(entry) {
  const id = docIdentity(entry);
  if (id !== null) return 'f:' + id;
  if (entry && typeof entry.backup === 'string') return 'b:' + entry.backup;
  return null;
}

/**
 * The record of the open tabs and the backup texts to write.
 * `items` are plain records (see the session feature); `text` is a function
 * that answers the text, a string or the editor's snapshot of it.
 * @returns {{session: object, writes: {key: string, text: string|object, version: number}[]}}
 */
export function buildSession(items, activeIndex, runId, written, countOf, now) {
  const docs = [];
  const writes = [];
  let active = 0;
  let activeSet = false;
  items.forEach((item, index) => {
    let key = null;
    let text = null;
    if (item.dirty || item.noFile) {
      key = backupKey(runId, item.id);
      const version = countOf(item.id);
      if (!item.dirty) {
        text = item.text();
        if (!text.length) return; // an empty untitled tab is not kept
      }
      if (written.get(key) !== version) {
        writes.push({ key, text: text ?? item.text(), version });
      }
    }
    const entry = { name: item.name };
    if (!item.noFile) {
      entry.drive = item.drive;
      entry.path = [...item.path];
    }
    entry.encoding = item.encoding;
    entry.bom = !!item.bom;
    entry.eol = item.eol;
    entry.language = item.language;
    entry.manualLanguage = !!item.manualLanguage;
    entry.caret = [item.caret[0], item.caret[1]];
    entry.dirty = !!item.dirty;
    if (key) entry.backup = key;
    entry.mtime = Number(item.mtime) || 0;
    if (item.pane === 1) entry.pane = 1;
    if (item.shown) entry.shown = true;
    if (Array.isArray(item.bookmarks) && item.bookmarks.length) entry.bookmarks = [...item.bookmarks];
    if (item.pinned) entry.pinned = true;
    // Whether the tab took edits: a binary file the user chose to edit stays editable.
    if (typeof item.readOnly === 'boolean') entry.readOnly = item.readOnly;
    entry.window = runId;
    docs.push(entry);
    if (index <= activeIndex && activeIndex >= 0) {
      active = docs.length - 1;
      activeSet = true;
    }
  });
  if (!activeSet || active >= docs.length) active = docs.length ? Math.min(active, docs.length - 1) : 0;
  return { session: { version: 1, docs, active, savedAt: now }, writes };
}

const isText = (v) => typeof v === 'string';

/** A stored value as a version 1 record with its valid entries, or null. */
export function validateSession(value) {
  let v = value;
  if (typeof v === 'string') {
    try {
      v = JSON.parse(v);
    } catch {
      return null;
    }
  }
  if (!v || typeof v !== 'object' || v.version !== 1 || !Array.isArray(v.docs)) return null;
  const docs = [];
  for (const e of v.docs) {
    if (!e || typeof e !== 'object' || Array.isArray(e)) continue;
    if (!isText(e.name) || !isText(e.encoding) || !Array.isArray(e.caret)) continue;
    if ('backup' in e && !isText(e.backup)) continue;
    if ('path' in e && !(Array.isArray(e.path) && e.path.every(isText))) continue;
    if ('window' in e && !isText(e.window)) continue;
    const entry = { ...e };
    if (Array.isArray(entry.bookmarks)) entry.bookmarks = entry.bookmarks.filter((n) => Number.isInteger(n) && n >= 0);
    else delete entry.bookmarks;
    docs.push(entry);
  }
  return {
    version: 1,
    docs,
    active: typeof v.active === 'number' && Number.isFinite(v.active) ? v.active : 0,
    savedAt: typeof v.savedAt === 'number' && Number.isFinite(v.savedAt) ? v.savedAt : 0,
  };
}

const clampIndex = (n, length) => Math.max(0, Math.min(Math.trunc(n) || 0, length - 1));

/** The record to store: other runs' entries that this run does not show, then this run's. */
export function mergeSession(stored, mine, runId, adopted, now) {
  if (!stored || !Array.isArray(stored.docs) || !stored.docs.length) return { ...mine, version: 1, savedAt: now };
  const mineIds = new Set(mine.docs.map(docIdentity).filter((x) => x !== null));
  const others = stored.docs.filter((e) => {
    if (e.window === runId) return false;
    const adoption = adoptionKey(e);
    if (adoption !== null && adopted.has(adoption)) return false;
    const id = docIdentity(e);
    return id === null || !mineIds.has(id);
  });
  const docs = [...others, ...mine.docs];
  let active;
  if (mine.docs.length) active = others.length + clampIndex(mine.active, mine.docs.length);
  else active = others.length ? clampIndex(stored.active, others.length) : 0;
  return { version: 1, docs, active, savedAt: now };
}

/** Backup keys that no entry names and that this run may delete. */
export function staleBackupKeys(merged, keys, runId, restored, now, days = STALE_DAYS) {
  const named = new Set((merged?.docs || []).map((e) => e.backup).filter(isText));
  const limit = now - days * DAY_MS;
  return keys.filter((key) => {
    if (named.has(key)) return false;
    if (key.startsWith(runId + '-')) return true;
    if (restored.has(key)) return true;
    return backupKeyTime(key) < limit;
  });
}

/**
 * The backup keys that no entry of the stored record names, other than this
 * run's: the backups a run left when its record could not be stored.
 */
export function unnamedBackupKeys(stored, keys, runId) {
  const named = new Set((stored?.docs || []).map((e) => e.backup).filter(isText));
  return keys.filter((key) => !named.has(key) && !key.startsWith(runId + '-'));
}
