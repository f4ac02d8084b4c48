// The fuzzy matcher, the command bar's matching and the text statistics.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { fuzzyScore, fuzzyFilter } from '../../web/ui/fuzzy.js';
import { textStats, countWords, countWordsInSlices, wordsAfterEdit, WORD_REACH } from '../../web/commands/text-stats.js';
import { EditorState } from '@codemirror/state';
import { lineReader } from '../../web/editor/line-reader.js';

describe('fuzzyScore', () => {
  const examples = [
    ['save', 'Save', 34, [0, 1, 2, 3]],
    ['save', 'Save all', 33, [0, 1, 2, 3]],
    ['save', 'Save as...', 32, [0, 1, 2, 3]],
    ['fif', 'Find in files...', 29, [0, 1, 8]],
    ['wrap', 'Word wrap', 16, [0, 2, 7, 8]],
    ['  SAVE ', 'Save', 34, [0, 1, 2, 3]],
    ['', 'anything', 0, []],
    ['   ', '', 0, []],
  ];
  for (const [q, text, score, positions] of examples) {
    test(`${JSON.stringify(q)} against ${JSON.stringify(text)} scores ${score}`, () => {
      assert.deepEqual(fuzzyScore(q, text), { score, positions });
    });
  }

  test('bonuses: separator, camel-case hump, run cap at 8', () => {
    assert.equal(fuzzyScore('b', 'a_b').score, 1 + 10);
    assert.equal(fuzzyScore('b', 'aB').score, 1 + 8);
    // 12 letters in a row from the start: runs 1..11 count at most 8 each; minus a quarter of the span 11
    const long = 'abcdefghijkl';
    assert.equal(fuzzyScore(long, long).score, 12 + 12 + 2 * (36 + 24) - 2);
  });

  test('a space resets the run but matches nothing', () => {
    assert.deepEqual(fuzzyScore('abc', 'abc'), { score: 13 + 3 + 5, positions: [0, 1, 2] });
    assert.deepEqual(fuzzyScore('ab c', 'abc'), { score: 13 + 3 + 3, positions: [0, 1, 2] });
  });

  test('no match: missing letters, letters out of order, empty text', () => {
    assert.equal(fuzzyScore('xyz', 'Save'), null);
    assert.equal(fuzzyScore('evas', 'Save'), null);
    assert.equal(fuzzyScore('a', ''), null);
  });
});

describe('fuzzyFilter', () => {
  test('best first, ties keep their input order, misses dropped', () => {
    const entries = ['Save as...', 'Save', 'Other', 'Save as...', 'Save all'].map((text, value) => ({ text, value }));
    assert.deepEqual(fuzzyFilter('save', entries), [
      { value: 1, score: 34 },
      { value: 4, score: 33 },
      { value: 0, score: 32 },
      { value: 3, score: 32 },
    ]);
  });
});

describe('text statistics', () => {
  test('"a\\n\\nb\\n" has 3 lines and 2 paragraphs', () => {
    const s = textStats('a\n\nb\n');
    assert.equal(s.lines, 3);
    assert.equal(s.paragraphs, 2);
    assert.equal(s.words, 2);
  });

  test('the empty text: 1 line, no words, no paragraphs, no reading time', () => {
    assert.deepEqual(textStats(''), { words: 0, chars: 0, charsNoSpace: 0, lines: 1, paragraphs: 0, readingMinutes: 0 });
  });

  const cases = [
    ['x', { lines: 1, paragraphs: 1 }],
    ['x\n', { lines: 1 }],
    ['x\ny', { lines: 2, paragraphs: 1 }],
    ['a\n \t\r\nb', { paragraphs: 2 }],
    ['a b\tc', { chars: 5, charsNoSpace: 3 }],
  ];
  for (const [text, want] of cases) {
    test(`${JSON.stringify(text)}`, () => {
      const got = textStats(text);
      for (const key of Object.keys(want)) assert.equal(got[key], want[key], key);
    });
  }

  test('reading time: words / 200 rounded, at least 1', () => {
    assert.equal(textStats('one').readingMinutes, 1);
    assert.equal(textStats('w '.repeat(500)).readingMinutes, 3);
  });

  test('without a segmenter, apostrophes and hyphens join a word', () => {
    assert.equal(countWords("don't well-known x_y 12 — ok", false), 5);
    assert.equal(countWords('', false), 0);
  });
});

describe('counting the words of a long text in slices', () => {
  // Pieces of 40 characters, so short texts are cut as long ones are.
  const sliced = (text) =>
    new Promise((resolve) => {
      const pending = [];
      let clock = 0;
      countWordsInSlices(
        lineReader(text),
        resolve,
        () => (clock += 7),
        (fn) => pending.push(fn),
        40,
      );
      while (pending.length) pending.shift()();
    });

  test('the count of the whole text, whatever the pieces cut', async () => {
    for (const [name, text] of [
      ['many short lines', Array.from({ length: 300 }, (_, i) => `line ${i} has five words`).join('\n')],
      ['one long line with spaces', 'word '.repeat(600)],
      ['one long line without a space', 'x'.repeat(2_000) + ' tail'],
      ['blank lines and a closing line feed', '\n\n' + 'a b\n'.repeat(400) + '\n'],
      ['apostrophes and hyphens', "don't well-known it’s ".repeat(200)],
      ['no words', ' \n\t'.repeat(500)],
      ['the empty text', ''],
    ]) {
      assert.equal(await sliced(text), countWords(text), name);
    }
  });

  test('a cancelled count never answers', async () => {
    const pending = [];
    let answered = false;
    const cancel = countWordsInSlices(
      lineReader('a b c\n'.repeat(1_000)),
      () => (answered = true),
      () => 0,
      (fn) => pending.push(fn),
      40,
    );
    cancel();
    while (pending.length) pending.shift()();
    assert.equal(answered, false);
  });
});

describe('moving a word count on after an edit', () => {
  // The edit as the engine makes it; the count moved on beside a count of
  // the whole new text, and how many characters the move read.
  const edited = (text, spec) => {
    const state = EditorState.create({ doc: text });
    const tr = state.update({ changes: spec });
    let read = 0;
    const count = (t) => {
      read += t.length;
      return countWords(t);
    };
    const words = wordsAfterEdit(state.doc, tr.state.doc, tr.changes, countWords(text), count);
    return { words, whole: countWords(tr.state.doc.toString()), read };
  };
  const line = 'var a = f(b, "c d"); if (x) { y.z = 12; } '.repeat(400);
  const mid = line.length >> 1;

  test('the count of the whole new text, reading only the words around the edit', () => {
    for (const [name, text, spec] of [
      ['a letter typed inside a word of a long line', line, { from: mid + 1, insert: 'q' }],
      ['a space typed inside a word, splitting it', line, { from: mid + 1, insert: ' ' }],
      ['a space deleted, joining two words', line, { from: line.indexOf(' ', mid), to: line.indexOf(' ', mid) + 1 }],
      ['a word typed after a space', line, { from: line.indexOf(' ', mid) + 1, insert: 'new ' }],
      ['a line end typed', line, { from: mid, insert: '\n' }],
      ['a stretch replaced by punctuation', line, { from: mid - 30, to: mid + 30, insert: '--' }],
      [
        'two changes near each other',
        line,
        [
          { from: mid - 200, insert: 'x y' },
          { from: mid, to: mid + 5 },
        ],
      ],
      ['at the very start', 'one two three', { from: 0, insert: 'zero ' }],
      ['at the very end', 'one two three', { from: 13, insert: 'four' }],
      ['the whole text deleted', 'one two three', { from: 0, to: 13 }],
      ['into the empty text', '', { from: 0, insert: "don't stop" }],
    ]) {
      const got = edited(text, spec);
      assert.equal(got.words, got.whole, name);
      assert.ok(got.read < 8 * WORD_REACH, `${name}: read ${got.read} characters`);
    }
  });

  test('no white space near the edit: the whole text is counted instead', () => {
    assert.equal(edited('x'.repeat(10_000), { from: 5_000, insert: 'y' }).words, null);
    assert.equal(edited('a ' + 'x'.repeat(10_000) + ' b', { from: 5_000, insert: 'y' }).words, null);
  });
});
