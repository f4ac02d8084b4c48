// The fold ranges of long lines, kept across the edits inside them. The fold
// gutter asks for the range of every line in view after each key, and the
// rules read the last ten thousand characters of a long line (and what
// follows it) for it; a key typed in the middle of a minified line of
// megabytes changes none of that, so the range found before is moved with
// the text instead of being looked for again.

import { StateField } from '@codemirror/state';
import { foldRangeAt, unreadPart } from '../fold-rules.js';

/** Long lines whose ranges are kept at once. */
export const KEPT_LINES = 8;

/**
 * Entries {from, part, lang, tab, range}: the line starting at `from`, the
 * part of it no rule reads (see `unreadPart`), the language and tab width
 * the range was found for, and the range (or null).
 */
export const foldMemo = StateField.define({
  create: () => [],
  update(entries, tr) {
    if (!tr.docChanged || !entries.length) return entries;
    const kept = [];
    for (const e of entries) {
      let inside = true;
      tr.changes.iterChanges((fromA, toA, fromB, toB, text) => {
        if (fromA < e.part.from || toA > e.part.to || text.lines > 1) inside = false;
      });
      if (!inside) continue;
      const map = (pos) => tr.changes.mapPos(pos, 1);
      kept.push({
        ...e,
        part: { from: e.part.from, to: map(e.part.to) },
        range: e.range && { from: map(e.range.from), to: map(e.range.to) },
      });
    }
    return kept;
  },
});

/**
 * The fold range of the line at `lineStart`, as `foldRangeAt` finds it: of
 * a long line, the one kept for it when the edits since left what the rules
 * read alone. Without the field in the state, always found anew.
 * @param {import('@codemirror/state').EditorState} state
 */
export function foldRangeKept(state, lineStart, tabWidth, lang) {
  const entries = state.field(foldMemo, false);
  const line = state.doc.lineAt(lineStart);
  const part = entries ? unreadPart(line, lang) : null;
  if (!part) return foldRangeAt(state.doc, lineStart, tabWidth, lang);
  for (const e of entries) {
    if (e.from === line.from && e.lang === lang && e.tab === tabWidth && e.part.from === part.from && e.part.to === part.to) return e.range;
  }
  const range = foldRangeAt(state.doc, lineStart, tabWidth, lang);
  // The state's own list: what is added holds for this state's text.
  entries.push({ from: line.from, part, lang, tab: tabWidth, range });
  if (entries.length > KEPT_LINES) entries.shift();
  return range;
}
