// Where the caret-move keys take a selection in a plain text (the classic
// engine's moves, and what a macro replays there).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { movedSelection, parseMove } from '../../web/editor/caret-moves.js';

// The text of every case: three lines, the middle one the longest.
const TEXT = 'ab cd\nef gh.ij\nk';

test('each move combo from a caret or a selection', () => {
  // [anchor, head, combo, wanted anchor, wanted head]
  const cases = [
    [1, 1, 'Left', 0, 0],
    [0, 0, 'Left', 0, 0],
    [1, 4, 'Left', 1, 1], // a selection collapses to its start
    [1, 4, 'Right', 4, 4],
    [1, 1, 'Shift+Right', 1, 2],
    [4, 2, 'Shift+Left', 4, 1],
    [2, 2, 'Down', 8, 8], // same column on the next line
    [12, 12, 'Down', 16, 16], // past the short last line's end: its end
    [15, 15, 'Down', 16, 16], // on the last line: the text's end
    [3, 3, 'Up', 0, 0], // on the first line: the text's start
    [13, 13, 'Up', 5, 5], // column 7 on a line of 5: its end
    [0, 0, 'Ctrl+Right', 2, 2],
    [2, 2, 'Ctrl+Right', 5, 5],
    [11, 11, 'Ctrl+Right', 12, 12], // a run of punctuation is its own word
    [11, 11, 'Ctrl+Left', 9, 9],
    [6, 6, 'Ctrl+Left', 3, 3], // over the line break and back over cd
    [3, 3, 'Ctrl+Shift+Right', 3, 5],
    [8, 8, 'Home', 0, 0], // Home and End go to the text's ends
    [8, 8, 'End', 16, 16],
    [8, 8, 'Shift+Home', 8, 6], // with Shift to the line's
    [8, 8, 'Shift+End', 8, 14],
    [8, 8, 'Ctrl+Shift+End', 8, 16],
    [1, 1, 'PageDown', 16, 16],
    [14, 14, 'PageUp', 0, 0],
    [8, 8, 'Ctrl+S', 8, 8], // not a move: nothing changes
  ];
  for (const [anchor, head, combo, wa, wh] of cases) {
    assert.deepEqual(movedSelection(TEXT, anchor, head, combo, 20), { anchor: wa, head: wh }, `${combo} from ${anchor}-${head}`);
  }
});

test('PageDown by a page of lines keeps the column; a surrogate pair is one character', () => {
  const lines = Array.from({ length: 10 }, (_, i) => `line ${i}`).join('\n');
  assert.deepEqual(movedSelection(lines, 2, 2, 'PageDown', 3), { anchor: 23, head: 23 });
  assert.deepEqual(movedSelection('a😀b', 1, 1, 'Right', 20), { anchor: 3, head: 3 });
  assert.deepEqual(movedSelection('a😀b', 3, 3, 'Left', 20), { anchor: 1, head: 1 });
});

test('only caret keys with Ctrl or Shift are moves', () => {
  assert.deepEqual(parseMove('Ctrl+Shift+PageDown'), { key: 'PageDown', ctrl: true, shift: true });
  for (const combo of ['Alt+Left', 'a', 'Tab', 'Ctrl+Alt+Home', '', null]) assert.equal(parseMove(combo), null, String(combo));
});
