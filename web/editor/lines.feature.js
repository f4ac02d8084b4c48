// The line and case commands: `lineOp`, `caseOp` and `moveLines`, and the
// runs of the Edit and Lines menus' commands that call them or the active
// engine's own line operations.

import { translate } from '../i18n/index.js';
import { lineCommentFor } from './languages.js';
import { applyLineTool, caseTransform, moveLines as moveLineBlock } from './linetools.js';

// The engine of the active document of `docs` (what has an `active`, the
// workbench), or null when none is active.
function activeEngine(docs) {
  return docs.active?.editor ?? null;
}

/** Whether the engine's own line operations can run: a document is active. */
export const hasEngine = (docs) => activeEngine(docs) !== null;

const sort = (mode) => ({ kind: 'sort', mode });

// [id, tool] of the Lines menu's line tools.
const LINE_TOOLS = [
  ['lines.sortAsc', sort('asc')],
  ['lines.sortDesc', sort('desc')],
  ['lines.sortAscCI', sort('ascCI')],
  ['lines.sortDescCI', sort('descCI')],
  ['lines.sortNumAsc', sort('numAsc')],
  ['lines.sortNumDesc', sort('numDesc')],
  ['lines.sortLenAsc', sort('lenAsc')],
  ['lines.sortLenDesc', sort('lenDesc')],
  ['lines.reverse', { kind: 'reverse' }],
  ['lines.shuffle', { kind: 'shuffle' }],
  ['lines.unique', { kind: 'unique' }],
  ['lines.uniqueConsecutive', { kind: 'uniqueConsecutive' }],
  ['lines.removeEmpty', { kind: 'removeEmpty' }],
  ['lines.removeBlank', { kind: 'removeBlank' }],
  ['lines.trimTrailing', { kind: 'trimTrailing' }],
  ['lines.trimLeading', { kind: 'trimLeading' }],
  ['lines.trimBoth', { kind: 'trimBoth' }],
];

/** The Edit menu's line commands: the active engine's own operations, run only while `hasEngine`. */
export function engineCommandRuns(docs) {
  const on = (fn) => () => fn(docs.active.editor, docs.active);
  return {
    'edit.duplicateLine': on((ed) => ed.duplicateLine()),
    'edit.selectLine': on((ed) => ed.selectLine()),
    'edit.deleteLine': on((ed) => ed.deleteLine()),
    'edit.toggleComment': on((ed, doc) => {
      const marker = lineCommentFor(doc.language);
      if (marker) ed.toggleLineComment(marker);
    }),
    'edit.toSpaces': on((ed) => ed.convertIndent(false)),
    'edit.toTabs': on((ed) => ed.convertIndent(true)),
  };
}

/** The Lines menu's commands: line tools, line moves and case changes, run by `lines`. */
export function lineCommandRuns(lines) {
  return {
    ...Object.fromEntries(LINE_TOOLS.map(([id, tool]) => [id, () => lines.lineOp(tool)])),
    'lines.join': () => lines.lineOp({ kind: 'join' }),
    'lines.moveUp': () => lines.moveLines(-1),
    'lines.moveDown': () => lines.moveLines(1),
    'case.upper': () => lines.caseOp('upper'),
    'case.lower': () => lines.caseOp('lower'),
    'case.title': () => lines.caseOp('title'),
    'case.sentence': () => lines.caseOp('sentence'),
    'case.invert': () => lines.caseOp('invert'),
  };
}

/** The line and case changes of the active document. */
class Lines {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
    // The engine's own operations need an active document; the Lines menu's runs check for themselves.
    ctx.addCommands(engineCommandRuns(ctx.workbench), () => hasEngine(ctx.workbench));
  }

  /** Runs a line tool on the active document's selected lines (or its whole text). */
  lineOp(tool) {
    const ed = activeEngine(this.#ctx.workbench);
    if (!ed) return;
    const text = ed.getValue();
    const r = applyLineTool(text, ed.selectionStart(), ed.selectionEnd(), tool);
    if (!r) {
      this.#ctx.toast(translate('Nothing to change.'));
    } else if (r.whole) {
      ed.replaceAll(text.slice(0, r.from) + r.text + text.slice(r.to));
    } else {
      ed.edit(r.from, r.to, r.text, 'select');
    }
    ed.focus();
  }

  /** Converts the case of the selection, or of the whole text when nothing is selected. */
  caseOp(mode) {
    const ed = activeEngine(this.#ctx.workbench);
    if (!ed) return;
    const a = ed.selectionStart();
    const b = ed.selectionEnd();
    if (a === b) {
      const text = ed.getValue();
      const out = caseTransform(text, mode);
      if (out !== text) ed.replaceAll(out);
    } else {
      const sel = ed.getValue().slice(a, b);
      const out = caseTransform(sel, mode);
      if (out !== sel) ed.edit(a, b, out, 'select');
    }
    ed.focus();
  }

  /** Moves the selected lines one line up (-1) or down (1). */
  moveLines(direction) {
    const ed = activeEngine(this.#ctx.workbench);
    if (!ed) return;
    const r = moveLineBlock(ed.getValue(), ed.selectionStart(), ed.selectionEnd(), direction);
    if (r) ed.edit(r.from, r.to, r.text, r.select);
    ed.focus();
  }
}

export const feature = {
  name: 'lines',
  requires: ['workbench'],
  create: (ctx) => new Lines(ctx),
  commands: (lines) => lineCommandRuns(lines),
};
