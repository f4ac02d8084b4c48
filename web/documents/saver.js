// The saver: writes one document's text to its file in the document's own
// encoding, byte-order mark and line ends, and answers what happened as a
// plain outcome. It asks nothing and shows nothing; the save commands turn
// its outcomes into questions and messages and run it again with the
// user's answer.
//
// Outcomes:
//   {kind: 'saved', text, length, snap, form, entry}   entry: the version the save made;
//                                             text is null when the text went as its lines
//   {kind: 'changed-on-disk', entry}          another program wrote the file
//   {kind: 'read-only', entry}                 the file's mode forbids writing it
//   {kind: 'unencodable', count, chars, first} the encoding cannot store these
//   {kind: 'exists'}                           a create-only save found the name taken
//   {kind: 'cancelled'}
//   {kind: 'failed', sentence}

import { errorText } from '../shell/errors.js';
import { decodeBytes, isSingleByte, utf8LinesOf } from '../encodings/encoding.js';
import { diskForm, formOf, saveBytes, typedUnsavable } from './disk-form.js';
import { changedOnDisk, knowsDiskVersion } from './disk-stamp.js';
import { DELETED_BASELINE, metaKey, textOf } from './doc-model.js';

/** The back end's sentence for a create-only write whose name was taken. */
const TAKEN = 'Already exists';

// The text and a snapshot of it when the engine can make one.
function takeText(editor) {
  const text = editor.getValue();
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : undefined;
  return { text, snap };
}

// A stat answer of a file (the committing write answers one).
function isEntry(answer) {
  return !!answer && typeof answer === 'object' && !ArrayBuffer.isView(answer) && answer.mtime !== undefined;
}

/**
 * The text on disk as the document knows it without reading the file: the
 * saved baseline, when the stat just taken is the very version the document
 * was read or last saved with. Null when the disk may hold anything else.
 */
export function knownDiskText(doc, baseline, entry) {
  return diskIsBaseline(doc, baseline, entry) ? textOf(baseline) : null;
}

// Whether the stat just taken is the version the saved baseline holds.
function diskIsBaseline(doc, baseline, entry) {
  if (!entry || entry.isDir || !doc || !doc.stamp) return false;
  if (changedOnDisk(doc, entry)) return false;
  return baseline !== undefined && baseline !== null && baseline !== DELETED_BASELINE;
}

// A snapshot that gives its lines and its length (the engine's own text), or null.
function linesSnapshot(editor) {
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : null;
  return snap && typeof snap.toJSON === 'function' && Number.isInteger(snap.length) ? snap : null;
}

// A snapshot that cuts itself into runs of whole lines (`lineAt`, `slice`)
// goes as it is: a long text's lines are never gathered into one array
// while a key waits.
const cutsItself = (snap) => typeof snap.lineAt === 'function' && typeof snap.slice === 'function';

// The text as it is now and the bytes to write, or the unencodable outcome.
// A UTF-8 text whose bytes depend on nothing but its lines goes to a file
// layer that takes lines as the engine's own lines: the text is never joined
// into one string, and `text` is null (`length` is its length).
function encoded(doc, job) {
  const fast = !job.lossy && doc.vfs && doc.vfs.writesLines === true && !formOf(job.baseline) && linesSnapshot(doc.editor);
  const lines = fast ? utf8LinesOf(cutsItself(fast) ? fast : fast.toJSON(), doc.encoding, doc.bom, doc.eol) : null;
  if (lines) return { text: null, length: fast.length, snap: fast, written: { bytes: lines, ends: null, raw: false } };
  const { text, snap } = takeText(doc.editor);
  // Bytes the user did not change are written as the file had them. A file
  // layer that makes UTF-8 bytes where they travel is handed the text.
  const asText = !job.lossy && !!doc.vfs && doc.vfs.writesText === true;
  const written = saveBytes(text, doc, job.baseline, !!job.oneEol, asText);
  if (!job.lossy && isSingleByte(doc.encoding)) {
    // Only what the user typed can be what the encoding lacks: characters
    // read from bytes the code page leaves unassigned go back as those bytes.
    const report = typedUnsavable(written, text, doc.encoding);
    // The characters come in the order they first occur: the first one names where.
    if (report.count) {
      const first = text.indexOf(report.chars[0]);
      return { text, length: text.length, snap, unencodable: { kind: 'unencodable', count: report.count, chars: report.chars, first } };
    }
  }
  return { text, length: text.length, snap, written };
}

// A file layer that makes the bytes of a text given as lines ahead of the
// write starts on them while the disk is asked, and lets go of them when
// they are not written.
function makeAhead(fs, ready) {
  if (ready && ready.written && typeof fs.prepareWrite === 'function') fs.prepareWrite(ready.written.bytes);
}

function letGo(fs, path, ready) {
  if (ready && ready.written && typeof fs.discardWrite === 'function') fs.discardWrite(path, ready.written.bytes);
}

/**
 * Saves `doc` (its editor, file layer, path, encoding state and stamp).
 * @param {object} doc
 * @param {object} job
 * @param {string[]} job.path the file's path on `doc.vfs`
 * @param {*} job.baseline the document's saved baseline record
 * @param {boolean} [job.overwrite] write over a version another program made
 * @param {boolean} [job.replaceReadOnly] replace a file whose mode forbids writing
 * @param {boolean} [job.lossy] write characters the encoding lacks as "?"
 * @param {boolean} [job.oneEol] every line ends in the document's line end
 * @param {boolean} [job.fresh] the file is new: never replace a name taken meanwhile
 * @param {() => (void|Promise<void>)} [job.prepare] runs once the disk check passed
 * @param {(entry: object, diskText: () => (string|null), newText: () => string) => Promise<void>} [job.keep]
 *   runs just before the write with the version about to be replaced;
 *   `diskText()` is its text when the document knows it without a read,
 *   `newText()` the text being written (made only when asked for)
 */
export async function saveDocument(doc, job) {
  const fs = doc.vfs;
  const path = job.path;
  let ready = null;
  let created = false;
  try {
    // With an engine whose text can be told apart by its snapshot, the disk
    // is asked while the text is read and encoded; that is done again only
    // when the text is no longer the same once the save is prepared.
    const looking = fs.stat(path);
    looking.catch(() => {});
    ready = typeof doc.editor.snapshot === 'function' ? { ...encoded(doc, job), meta: metaKey(doc) } : null;
    makeAhead(fs, ready);
    const entry = await looking;
    if (!job.overwrite && entry && knowsDiskVersion(doc) && changedOnDisk(doc, entry)) {
      letGo(fs, path, ready);
      return { kind: 'changed-on-disk', entry };
    }
    // A file whose mode forbids writing is replaced only when the user says so.
    if (!job.replaceReadOnly && entry && !entry.isDir && entry.readOnly) {
      letGo(fs, path, ready);
      return { kind: 'read-only', entry };
    }
    if (job.prepare) await job.prepare();
    // The preparation may change the text or the line end (EditorConfig).
    const stale = !ready || !ready.snap || ready.snap !== doc.editor.snapshot() || ready.meta !== metaKey(doc);
    if (stale) {
      letGo(fs, path, ready);
      ready = { ...encoded(doc, job), meta: metaKey(doc) };
    }
    const { text, length, snap, unencodable, written } = ready;
    if (unencodable) return unencodable;
    const bytes = written.bytes;
    const form = diskForm({ ends: written.ends, raw: written.raw || written.keep ? bytes : null, encoding: doc.encoding, bom: doc.bom, eol: doc.eol });
    // The known text is made only when asked for: a snapshot's text is a copy of the whole file.
    // So is the new text, when it was given as lines.
    const newText = () => (text === null ? textOf({ snap }) : text);
    // A version the tab holds the text of is kept while the new bytes go;
    // one that must be read from the disk is read before they replace it.
    let keeping = null;
    if (job.keep && entry && !entry.isDir) {
      const kept = job.keep(entry, () => knownDiskText(doc, job.baseline, entry), newText);
      if (diskIsBaseline(doc, job.baseline, entry)) keeping = Promise.resolve(kept).catch(() => {});
      else await kept;
    }
    // The bytes go as they are (no copy into a File); the file's time becomes now.
    // Where no file was found, one that another program makes meanwhile is
    // never replaced unseen.
    created = job.fresh || (!entry && !job.overwrite);
    const answer = await fs.write(path, bytes, created ? { exclusive: true } : {}).finally(() => keeping);
    // The version this save made (a new inode and status-change time).
    const made = isEntry(answer) ? answer : await fs.stat(path).catch(() => null);
    if (written.raw || !job.lossy || (written.keep && !written.typed.count)) return { kind: 'saved', text, length, snap, form, entry: made };
    // What the file now holds: the characters it could not store read back as "?".
    const back = decodeBytes(bytes, doc.encoding).text;
    return { kind: 'saved', text: back, length: back.length, snap: undefined, form, entry: made };
  } catch (err) {
    // Bytes made ahead and never written (a write sends its own).
    letGo(fs, path, ready);
    if (err && err.name === 'CancelError') return { kind: 'cancelled' };
    if (created && err && err.message === TAKEN) return job.fresh ? { kind: 'exists' } : { kind: 'changed-on-disk', entry: null };
    return { kind: 'failed', sentence: errorText(err) };
  }
}

/**
 * {kind: 'exists'} when a Save as target is taken, null when it is free, and
 * {kind: 'failed', sentence} when the look itself failed (it tells nothing).
 */
export async function targetOutcome(fs, path) {
  try {
    return (await fs.stat(path)) ? { kind: 'exists' } : null;
  } catch (err) {
    return { kind: 'failed', sentence: errorText(err) };
  }
}
