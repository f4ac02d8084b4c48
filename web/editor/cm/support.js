// What the language-server client and the spell checker plug into the
// engine: the hover tooltip, the spelling linter and the incremental change
// list of a transaction.

import { hoverTooltip } from '@codemirror/view';
import { linter } from '@codemirror/lint';

/** Hover answers are cut to this many characters (and "…"). */
export const HOVER_MAX = 4000;

/**
 * A hover tooltip over `fn(offset)` (a promise of a text or null; a rejected
 * promise counts as null). The answer goes into the box as text.
 */
export function hoverFrom(fn) {
  return hoverTooltip(async (view, pos) => {
    let text = null;
    try {
      text = await fn(pos);
    } catch {
      text = null;
    }
    if (typeof text !== 'string' || !text) return null;
    const shown = text.length > HOVER_MAX ? text.slice(0, HOVER_MAX) + '…' : text;
    return {
      pos,
      above: true,
      create() {
        const dom = document.createElement('div');
        dom.className = 'tv-hover';
        dom.textContent = shown;
        return { dom };
      },
    };
  });
}

/**
 * The spelling linter: `source(text)` answers {from, to, message} entries
 * with offsets into the text of one visible range. Runs 700 ms after the last
 * change and again for a transaction carrying `refresh`.
 * @param {(text: string) => {from: number, to: number, message: string}[]} source
 * @param {import('@codemirror/state').AnnotationType<boolean>} refresh
 */
export function spellLinter(source, refresh) {
  return linter(
    (view) => {
      const doc = view.state.doc;
      if (!doc.length) return [];
      const out = [];
      for (const r of view.visibleRanges) {
        const entries = source(doc.sliceString(r.from, r.to)) || [];
        for (const e of entries) {
          const from = Math.min(doc.length, r.from + Math.max(0, e.from));
          const to = Math.min(doc.length, r.from + Math.max(e.from, e.to));
          if (to > from) {
            out.push({ from, to, severity: 'info', source: 'spell', markClass: 'cm-spell', message: String(e.message ?? '') });
          }
        }
      }
      return out;
    },
    { delay: 700, needsRefresh: (u) => u.transactions.some((tr) => tr.annotation(refresh)) },
  );
}

/**
 * A transaction's changes as incremental content changes: ranges in the old
 * text's coordinates, listed from the last range to the first, so that
 * applying them in list order gives the new text.
 */
export function lspChanges(tr) {
  const old = tr.startState.doc;
  const list = [];
  const pos = (offset) => {
    const l = old.lineAt(offset);
    return { line: l.number - 1, character: offset - l.from };
  };
  tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
    list.push({ range: { start: pos(fromA), end: pos(toA) }, text: inserted.toString() });
  });
  return list.reverse();
}
