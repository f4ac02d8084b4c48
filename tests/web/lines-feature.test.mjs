// The line and case commands: their runs and table rows, and lineOp / caseOp / moveLines on
// a stand-in engine that records how the text was changed.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { feature, engineCommandRuns, hasEngine, lineCommandRuns } from '../../web/editor/lines.feature.js';
import { COMMAND_TABLE } from '../../web/shell/command-table.js';

// A minimal engine over a string: edit and replaceAll as the interface
// defines them, with a log of the calls.
class FakeEngine {
  constructor(text, a = 0, b = a) {
    this.text = text;
    this.a = a;
    this.b = b;
    this.calls = [];
    this.marker = null;
  }
  getValue() {
    return this.text;
  }
  selectionStart() {
    return this.a;
  }
  selectionEnd() {
    return this.b;
  }
  focus() {
    this.calls.push('focus');
  }
  edit(from, to, text, target) {
    this.calls.push(['edit', from, to, text, target]);
    this.text = this.text.slice(0, from) + text + this.text.slice(to);
  }
  replaceAll(text) {
    this.calls.push(['replaceAll', text]);
    this.text = text;
  }
  duplicateLine() {
    this.calls.push('duplicateLine');
  }
  selectLine() {
    this.calls.push('selectLine');
  }
  deleteLine() {
    this.calls.push('deleteLine');
  }
  toggleLineComment(m) {
    this.calls.push(['toggleLineComment', m]);
  }
  convertIndent(t) {
    this.calls.push(['convertIndent', t]);
  }
}

// The lines object on a workbench whose active document has `editor`, with
// the toasts it shows; the engine's runs are asked of the same workbench.
function fakeApp(editor, language = 'plaintext') {
  const toasts = [];
  const workbench = { active: editor ? { editor, language } : null };
  const lines = feature.create({ workbench, toast: (m) => toasts.push(m), addCommands() {} });
  return {
    active: workbench.active,
    toasts,
    lineOp: (tool) => lines.lineOp(tool),
    caseOp: (mode) => lines.caseOp(mode),
    moveLines: (direction) => lines.moveLines(direction),
  };
}

describe('command rows', () => {
  const EXPECTED = [
    ['edit.duplicateLine', 'Edit', 'Ctrl+D'],
    ['edit.selectLine', 'Edit', ''],
    ['edit.deleteLine', 'Edit', 'Ctrl+Shift+K'],
    ['edit.toggleComment', 'Edit', 'Ctrl+/'],
    ['edit.toSpaces', 'Edit', ''],
    ['edit.toTabs', 'Edit', ''],
    ['lines.sortAsc', 'Lines', ''],
    ['lines.sortDesc', 'Lines', ''],
    ['lines.sortAscCI', 'Lines', ''],
    ['lines.sortDescCI', 'Lines', ''],
    ['lines.sortNumAsc', 'Lines', ''],
    ['lines.sortNumDesc', 'Lines', ''],
    ['lines.sortLenAsc', 'Lines', ''],
    ['lines.sortLenDesc', 'Lines', ''],
    ['lines.reverse', 'Lines', ''],
    ['lines.shuffle', 'Lines', ''],
    ['lines.unique', 'Lines', ''],
    ['lines.uniqueConsecutive', 'Lines', ''],
    ['lines.removeEmpty', 'Lines', ''],
    ['lines.removeBlank', 'Lines', ''],
    ['lines.trimTrailing', 'Lines', ''],
    ['lines.trimLeading', 'Lines', ''],
    ['lines.trimBoth', 'Lines', ''],
    ['lines.join', 'Lines', 'Ctrl+J'],
    ['lines.moveUp', 'Lines', 'Ctrl+Shift+Up'],
    ['lines.moveDown', 'Lines', 'Ctrl+Shift+Down'],
    ['case.upper', 'Lines', 'Ctrl+Shift+U'],
    ['case.lower', 'Lines', 'Ctrl+U'],
    ['case.title', 'Lines', ''],
    ['case.sentence', 'Lines', ''],
    ['case.invert', 'Lines', ''],
  ];

  const runsOf = (app) => ({ ...engineCommandRuns(app), ...lineCommandRuns(app) });
  const tableRow = (id) => COMMAND_TABLE.find((c) => c.id === id);

  test('31 runs, whose table rows have the menus and default keys', () => {
    const runs = runsOf(fakeApp(null));
    assert.deepEqual(
      Object.keys(runs),
      EXPECTED.map(([id]) => id),
    );
    assert.deepEqual(
      EXPECTED.map(([id]) => [id, tableRow(id)?.menu, tableRow(id)?.keys.join(', ')]),
      EXPECTED,
    );
    for (const [id, run] of Object.entries(runs)) assert.equal(typeof run, 'function', id);
  });

  test('every title and the toast have a translation in every table', async () => {
    const texts = [...EXPECTED.map(([id]) => tableRow(id).title), 'Nothing to change.'];
    const missing = [];
    for (const code of ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th']) {
      const table = (await import(`../../web/i18n/${code}/index.js`)).default;
      for (const t of texts) if (!table[t] || table[t] === t) missing.push(`${code}: ${t}`);
    }
    assert.deepEqual(missing, []);
  });

  test('engine runs call the active engine, and nothing runs without one', () => {
    const ed = new FakeEngine('x');
    const runs = engineCommandRuns(fakeApp(ed, 'python'));
    for (const id of ['edit.duplicateLine', 'edit.selectLine', 'edit.deleteLine', 'edit.toggleComment', 'edit.toSpaces', 'edit.toTabs']) runs[id]();
    assert.deepEqual(ed.calls, ['duplicateLine', 'selectLine', 'deleteLine', ['toggleLineComment', '#'], ['convertIndent', false], ['convertIndent', true]]);
    const plain = new FakeEngine('x');
    engineCommandRuns(fakeApp(plain, 'plaintext'))['edit.toggleComment']();
    assert.deepEqual(plain.calls, [], 'a language without a line comment gets nothing');
    assert.equal(hasEngine(fakeApp(ed)), true);
    assert.equal(hasEngine(fakeApp(null)), false, 'the engine runs are held back without an engine');
    for (const run of Object.values(lineCommandRuns(fakeApp(null)))) run();
  });
});

describe('lineOp, caseOp, moveLines', () => {
  const cases = [
    {
      name: 'lineOp on the whole text keeps its final LF and goes through replaceAll',
      text: 'b\na\n',
      sel: [2, 2],
      run: (app) => app.lineOp({ kind: 'sort', mode: 'asc' }),
      want: 'a\nb\n',
      calls: [['replaceAll', 'a\nb\n'], 'focus'],
    },
    {
      name: 'lineOp on selected lines edits them and selects the result',
      text: 'z\nb\na\nc',
      sel: [2, 5],
      run: (app) => app.lineOp({ kind: 'reverse' }),
      want: 'z\na\nb\nc',
      calls: [['edit', 2, 5, 'a\nb', 'select'], 'focus'],
    },
    {
      name: 'lineOp with nothing to change toasts and still focuses',
      text: 'a\nb',
      sel: [0, 0],
      run: (app) => app.lineOp({ kind: 'sort', mode: 'asc' }),
      want: 'a\nb',
      calls: ['focus'],
      toasts: ['Nothing to change.'],
    },
    {
      name: 'caseOp without a selection converts the whole text',
      text: 'abc',
      sel: [1, 1],
      run: (app) => app.caseOp('upper'),
      want: 'ABC',
      calls: [['replaceAll', 'ABC'], 'focus'],
    },
    {
      name: 'caseOp on a selection replaces and selects it',
      text: 'abc def',
      sel: [4, 7],
      run: (app) => app.caseOp('title'),
      want: 'abc Def',
      calls: [['edit', 4, 7, 'Def', 'select'], 'focus'],
    },
    {
      name: 'caseOp that changes nothing does not edit',
      text: 'ABC',
      sel: [0, 3],
      run: (app) => app.caseOp('upper'),
      want: 'ABC',
      calls: ['focus'],
    },
    {
      name: 'moveLines down moves the selection with the line',
      text: 'a\nb\nc',
      sel: [0, 1],
      run: (app) => app.moveLines(1),
      want: 'b\na\nc',
      calls: [['edit', 0, 3, 'b\na', [2, 3]], 'focus'],
    },
    {
      name: 'moveLines up on the first line only focuses',
      text: 'a\nb',
      sel: [0, 0],
      run: (app) => app.moveLines(-1),
      want: 'a\nb',
      calls: ['focus'],
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const ed = new FakeEngine(c.text, ...c.sel);
      const app = fakeApp(ed);
      c.run(app);
      assert.equal(ed.text, c.want);
      assert.deepEqual(ed.calls, c.calls);
      assert.deepEqual(app.toasts, c.toasts ?? []);
    });
  }

  test('without an active document nothing happens', () => {
    const app = fakeApp(null);
    app.lineOp({ kind: 'reverse' });
    app.caseOp('upper');
    app.moveLines(1);
    assert.deepEqual(app.toasts, []);
  });
});
