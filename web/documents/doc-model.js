// The document record's rules that need no page: the kinds of document, the
// saved-state key, the text of a baseline and the dirty rule.

import { encodingTable } from '../encodings/encoding.js';

/** Baseline of a file found deleted on disk: no editor text equals it. */
export const DELETED_BASELINE = '\0(deleted)';

/** How each kind of document is made and what sets it apart. */
export const DOC_KINDS = Object.freeze([
  Object.freeze({ kind: 'untitled', madeBy: 'newDoc', test: (d) => !hasFile(d) && !d.viewer && !d.hex && !d.temp }),
  Object.freeze({ kind: 'file', madeBy: 'openNativeFile', test: (d) => hasFile(d) && !d.viewer && !d.hex && !d.temp }),
  Object.freeze({ kind: 'viewer', madeBy: 'openViewer', test: (d) => !!d.viewer }),
  Object.freeze({ kind: 'hex', madeBy: 'openHex', test: (d) => !!d.hex }),
  Object.freeze({ kind: 'temporary', madeBy: 'makeTempDoc', test: (d) => !!d.temp }),
]);

/** The kind name of a document (a clone has its source's kind). */
export function docKind(doc) {
  for (const row of DOC_KINDS.slice(2)) if (row.test(doc)) return row.kind;
  return hasFile(doc) ? 'file' : 'untitled';
}

/** A document has a file when it has both a file layer and a folder. */
export function hasFile(doc) {
  return !!(doc && doc.vfs && Array.isArray(doc.path));
}

/** Encoding id, byte-order flag and line end, as one comparable text. */
export function metaKey(doc) {
  return `${doc.encoding}|${doc.bom ? 'true' : 'false'}|${doc.eol}`;
}

/** The text a baseline stands for: the text itself or its snapshot's. */
export function textOf(baseline) {
  if (typeof baseline === 'string') return baseline;
  if (baseline && typeof baseline.text === 'string') return baseline.text;
  if (!baseline || !baseline.snap) return '';
  const snap = baseline.snap;
  if (typeof snap.toString === 'function' && snap.toString !== Object.prototype.toString) return snap.toString();
  if (typeof snap.sliceString === 'function') return snap.sliceString(0);
  return '';
}

function baselineLength(baseline) {
  if (typeof baseline === 'string') return baseline.length;
  return baseline && Number.isFinite(baseline.length) ? baseline.length : textOf(baseline).length;
}

/**
 * The dirty rule, in its order: viewers never; a changed encoding state;
 * a different length; a snapshot compare where the engine can make one;
 * else the full text against the baseline's text.
 */
export function dirtyOf(doc, baseline, savedMeta) {
  if (doc.viewer || doc.hex) return false;
  if (savedMeta !== undefined && savedMeta !== metaKey(doc)) return true;
  const base = baseline === undefined || baseline === null ? '' : baseline;
  const editor = doc.editor;
  if (!editor) return false;
  if (typeof editor.docLength === 'function' && editor.docLength() !== baselineLength(base)) return true;
  if (typeof base === 'object' && base.snap && typeof editor.sameAs === 'function') return !editor.sameAs(base.snap);
  return editor.getValue() !== textOf(base);
}

/** The new-document encoding row: the setting's entry, else the first (UTF-8). */
export function newEncodingRow(encoding) {
  return encodingTable.find((r) => r.encoding === encoding) || encodingTable[0];
}

/** The key of a file for the opening guard: drive, folder and name. */
export function fileKey(drive, folder, name) {
  return `${drive}|${(folder || []).join('/')}|${name}`;
}

/** True when a document is the file of that drive, folder and name. */
export function isSameFile(doc, drive, folder, name) {
  return hasFile(doc) && doc.drive === drive && doc.name === name && doc.path.join('/') === (folder || []).join('/');
}
