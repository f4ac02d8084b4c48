// The line and case commands: the controller's `lineOp`, `caseOp` and
// `moveLines`, and the command rows of the Edit and Lines menus that run
// them or the active engine's own line operations.

import { translate } from '../i18n/index.js';
import { lineCommentFor } from './languages.js';
import { applyLineTool, caseTransform, moveLines as moveLineBlock } from './linetools.js';

// The engine of the active document, or null when none is active.
function activeEngine(app) {
  return app.active?.editor ?? null;
}

// Runs an engine operation on the active document; nothing without one.
const onEngine = (app, fn) => () => {
  const ed = activeEngine(app);
  if (ed) fn(ed, app.active);
};

const sort = (mode) => ({ kind: 'sort', mode });

// [id, title, tool] of the Lines menu's line tools, in table order.
const LINE_TOOLS = [
  ['lines.sortAsc', 'Sort lines A to Z', sort('asc')],
  ['lines.sortDesc', 'Sort lines Z to A', sort('desc')],
  ['lines.sortAscCI', 'Sort lines A to Z, ignoring case', sort('ascCI')],
  ['lines.sortDescCI', 'Sort lines Z to A, ignoring case', sort('descCI')],
  ['lines.sortNumAsc', 'Sort lines by number, smallest first', sort('numAsc')],
  ['lines.sortNumDesc', 'Sort lines by number, largest first', sort('numDesc')],
  ['lines.sortLenAsc', 'Sort lines by length, shortest first', sort('lenAsc')],
  ['lines.sortLenDesc', 'Sort lines by length, longest first', sort('lenDesc')],
  ['lines.reverse', 'Reverse line order', { kind: 'reverse' }],
  ['lines.shuffle', 'Shuffle lines', { kind: 'shuffle' }],
  ['lines.unique', 'Remove duplicate lines', { kind: 'unique' }],
  ['lines.uniqueConsecutive', 'Remove consecutive duplicate lines', { kind: 'uniqueConsecutive' }],
  ['lines.removeEmpty', 'Remove empty lines', { kind: 'removeEmpty' }],
  ['lines.removeBlank', 'Remove empty lines, including blank ones', { kind: 'removeBlank' }],
  ['lines.trimTrailing', 'Trim trailing spaces', { kind: 'trimTrailing' }],
  ['lines.trimLeading', 'Trim leading spaces', { kind: 'trimLeading' }],
  ['lines.trimBoth', 'Trim leading and trailing spaces', { kind: 'trimBoth' }],
];

/** The command rows of this feature, in the command table's order. */
export function lineCommandRows(app) {
  const edit = (id, title, keys, fn) => ({ id, title, menu: 'Edit', keys, run: onEngine(app, fn) });
  const line = (id, title, keys, run) => ({ id, title, menu: 'Lines', keys, run });
  return [
    edit('edit.duplicateLine', 'Duplicate line', ['Ctrl+D'], (ed) => ed.duplicateLine()),
    edit('edit.selectLine', 'Select line', [], (ed) => ed.selectLine()),
    edit('edit.deleteLine', 'Delete line', ['Ctrl+Shift+K'], (ed) => ed.deleteLine()),
    edit('edit.toggleComment', 'Toggle line comment', ['Ctrl+/'], (ed, doc) => {
      const marker = lineCommentFor(doc.language);
      if (marker) ed.toggleLineComment(marker);
    }),
    edit('edit.toSpaces', 'Convert indentation to spaces', [], (ed) => ed.convertIndent(false)),
    edit('edit.toTabs', 'Convert indentation to tabs', [], (ed) => ed.convertIndent(true)),
    ...LINE_TOOLS.map(([id, title, tool]) => line(id, title, [], () => app.lineOp(tool))),
    line('lines.join', 'Join lines', ['Ctrl+J'], () => app.lineOp({ kind: 'join' })),
    line('lines.moveUp', 'Move line up', ['Ctrl+Shift+Up'], () => app.moveLines(-1)),
    line('lines.moveDown', 'Move line down', ['Ctrl+Shift+Down'], () => app.moveLines(1)),
    line('case.upper', 'UPPER CASE', ['Ctrl+Shift+U'], () => app.caseOp('upper')),
    line('case.lower', 'lower case', ['Ctrl+U'], () => app.caseOp('lower')),
    line('case.title', 'Title Case', [], () => app.caseOp('title')),
    line('case.sentence', 'Sentence case', [], () => app.caseOp('sentence')),
    line('case.invert', 'iNVERT cASE', [], () => app.caseOp('invert')),
  ];
}

export const feature = {
  name: 'lines',
  requires: [],
  methods: {
    /** Runs a line tool on the active document's selected lines (or its whole text). */
    lineOp(tool) {
      const ed = activeEngine(this);
      if (!ed) return;
      const text = ed.getValue();
      const r = applyLineTool(text, ed.selectionStart(), ed.selectionEnd(), tool);
      if (!r) {
        this.toast(translate('Nothing to change.'));
      } else if (r.whole) {
        ed.replaceAll(text.slice(0, r.from) + r.text + text.slice(r.to));
      } else {
        ed.edit(r.from, r.to, r.text, 'select');
      }
      ed.focus();
    },

    /** Converts the case of the selection, or of the whole text when nothing is selected. */
    caseOp(mode) {
      const ed = activeEngine(this);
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
    },

    /** Moves the selected lines one line up (-1) or down (1). */
    moveLines(direction) {
      const ed = activeEngine(this);
      if (!ed) return;
      const r = moveLineBlock(ed.getValue(), ed.selectionStart(), ed.selectionEnd(), direction);
      if (r) ed.edit(r.from, r.to, r.text, r.select);
      ed.focus();
    },
  },
  install(app) {
    app.addCommands(lineCommandRows);
  },
};
