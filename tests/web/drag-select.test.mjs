// The end of a drag of the selected text inside an editor: the text moved to
// the release point and selected there, one step to undo; copied with Ctrl;
// released over itself (its ends included) nothing moves and the caret goes
// to the release point; a read-only text only gets a new selection.
import test from 'node:test';
import assert from 'node:assert/strict';
import { EditorSelection, EditorState } from '@codemirror/state';
import { history, undo } from '@codemirror/commands';
import { dropSpec } from '../../web/editor/cm/drag-select.js';

const DOC = 'one two\nthree four\n';

// Each case: the dragged range (anchor, head), the press and release offsets,
// Ctrl at the release, read-only; the text and selection it leaves and its kind.
const cases = [
  { name: 'forward, onto a later line', range: [0, 3], press: 1, drop: 14, want: ' two\nthree onefour\n', sel: [11, 14], kind: 'move.drop' },
  { name: 'backward, to the start', range: [8, 13], press: 10, drop: 0, want: 'threeone two\n four\n', sel: [0, 5], kind: 'move.drop' },
  { name: 'a range selected from its end', range: [13, 8], press: 10, drop: 0, want: 'threeone two\n four\n', sel: [0, 5], kind: 'move.drop' },
  { name: 'to the very end', range: [4, 7], press: 5, drop: DOC.length, want: 'one \nthree four\ntwo', sel: [16, 19], kind: 'move.drop' },
  { name: 'copied with Ctrl', range: [0, 3], press: 1, drop: 14, copy: true, want: 'one two\nthree onefour\n', sel: [14, 17], kind: 'input.drop' },
  { name: 'onto its own start', range: [4, 13], press: 6, drop: 4, want: DOC, sel: [4, 4], kind: 'select.pointer' },
  { name: 'inside itself', range: [4, 13], press: 6, drop: 10, want: DOC, sel: [10, 10], kind: 'select.pointer' },
  { name: 'onto its own end', range: [4, 13], press: 6, drop: 13, want: DOC, sel: [13, 13], kind: 'select.pointer' },
  { name: 'read-only: a new selection from the press', range: [0, 3], press: 1, drop: 14, readOnly: true, want: DOC, sel: [1, 14], kind: 'select.pointer' },
];

for (const c of cases) {
  test(`a drag of the selection released ${c.name}`, () => {
    const [anchor, head] = c.range;
    let state = EditorState.create({
      doc: DOC,
      selection: EditorSelection.single(anchor, head),
      extensions: [history(), EditorState.readOnly.of(!!c.readOnly)],
    });
    const tr = state.update(dropSpec(state, state.selection.main, c.press, c.drop, !!c.copy));
    state = tr.state;
    assert.equal(state.doc.toString(), c.want);
    const m = state.selection.main;
    assert.deepEqual([m.anchor, m.head], c.sel);
    assert.ok(tr.isUserEvent(c.kind), `the change is told as ${c.kind}`);
    if (c.want !== DOC) {
      assert.equal(state.sliceDoc(m.from, m.to), DOC.slice(Math.min(anchor, head), Math.max(anchor, head)), 'the moved text is selected');
      // One step to undo gives the text back as it was.
      undo({ state, dispatch: (t) => (state = t.state) });
      assert.equal(state.doc.toString(), DOC);
    }
  });
}
