// Which version of its file a document holds. The back end's stat answer
// names the file (device and inode) and its version (size, modification
// time to the nanosecond, status-change time); a program that rewrites a
// file and puts its old modification time back still moves the
// status-change time, and a save through a temporary file brings another
// inode. A document keeps the whole answer as its stamp and compares all
// of it; `mtime` stays beside it in milliseconds, as before.

// `target`: for a file reached through a symbolic link, the file the link leads to.
const FIELDS = Object.freeze(['size', 'mtime', 'mtimeNs', 'ctimeNs', 'ino', 'dev', 'target']);

/** The stamp of a stat answer: the fields that tell versions apart. */
export function diskStamp(entry) {
  if (!entry || typeof entry !== 'object') return null;
  const stamp = {};
  for (const key of FIELDS) if (entry[key] !== undefined && entry[key] !== null) stamp[key] = entry[key];
  return stamp;
}

/** The document now holds the version that `entry` describes. */
export function takeStamp(doc, entry) {
  doc.mtime = Number(entry && entry.mtime) || 0;
  const stamp = diskStamp(entry);
  if (stamp) doc.stamp = stamp;
  else delete doc.stamp;
}

/** The document forgets which version it holds (its next save asks nothing). */
export function dropStamp(doc) {
  doc.mtime = 0;
  delete doc.stamp;
}

/** True when the document knows which version of its file it holds. */
export function knowsDiskVersion(doc) {
  return !!(doc && (doc.mtime || doc.stamp));
}

/**
 * True when `entry` (a stat answer of an existing file) is another version
 * than the one the document holds. A field missing on either side is not
 * compared; a document without a stamp (restored from a session record)
 * compares its modification time alone.
 */
export function changedOnDisk(doc, entry) {
  if (!entry) return false;
  const stamp = doc && doc.stamp;
  if (!stamp) return Number(entry.mtime) !== Number(doc && doc.mtime);
  for (const key of FIELDS) {
    if (stamp[key] === undefined || entry[key] === undefined || entry[key] === null) continue;
    if (String(stamp[key]) !== String(entry[key])) return true;
  }
  return false;
}

/** True when two stat answers describe the same version of a file. */
export function sameVersion(a, b) {
  if (!a || !b) return false;
  return !changedOnDisk({ stamp: diskStamp(a) }, b);
}

/**
 * After the program itself renamed the file: a rename moves only the
 * status-change time, so when nothing else differs the document still holds
 * the version `entry` describes and takes its stamp. Any other difference is
 * a change of another program and stays for the disk check to find.
 */
export function takeRenamedStamp(doc, entry) {
  if (!entry || !doc.stamp) return;
  const { ctimeNs: _new, ...rest } = diskStamp(entry);
  const { ctimeNs: _old, ...held } = doc.stamp;
  if (!changedOnDisk({ stamp: held }, rest)) takeStamp(doc, entry);
}

/**
 * The file a symbolic link now leads to, when the document's file is a link
 * that another program pointed elsewhere since the document read it; else null.
 */
export function linkRepointed(stamp, entry) {
  if (!stamp || !entry || typeof stamp.target !== 'string' || typeof entry.target !== 'string') return null;
  return stamp.target === entry.target ? null : entry.target;
}
