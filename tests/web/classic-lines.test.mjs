// The classic engine's line model: after any series of edits its lines,
// offsets and entry states must equal those of the text tokenized afresh,
// while a keystroke re-tokenizes only up to where the states meet again.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { LineModel, lineSegments, bracketPair, isLargeText } from '../../web/editor/classic-lines.js';
import { tokenizeDocument, statesEqual } from '../../web/editor/highlight/index.js';

// A small deterministic random source, so that a failure repeats.
function rng(seed) {
  let x = seed >>> 0;
  return () => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) / 4294967296;
  };
}

function assertMatchesFresh(model, text, lang) {
  const fresh = tokenizeDocument(lang, text);
  assert.deepEqual(model.lines, fresh.texts);
  let at = 0;
  model.lines.forEach((l, i) => {
    assert.equal(model.starts[i], at, `start of line ${i}`);
    at += l.length + 1;
  });
  model.ensureStates(model.lineCount - 1);
  for (let i = 0; i < fresh.states.length; i++) {
    assert.ok(statesEqual(model.states[i], fresh.states[i]), `state of line ${i}`);
    assert.deepEqual(model.tokensOf(i), fresh.lines[i], `tokens of line ${i}`);
  }
}

describe('line model', () => {
  test('random edits keep lines, offsets and states equal to a fresh pass', () => {
    const pieces = ['/*', '*/', '"', '\n', 'x', ' ', 'int a;', '\n\n', '// c', '`', 'abc\ndef'];
    const random = rng(7);
    let text = 'int main() {\n  return 0; /* a\n b */\n}\n';
    const model = new LineModel(text, 'c');
    for (let step = 0; step < 400; step++) {
      const a = Math.floor(random() * (text.length + 1));
      const b = Math.min(text.length, a + Math.floor(random() * 6));
      const ins = random() < 0.3 ? '' : pieces[Math.floor(random() * pieces.length)];
      text = text.slice(0, a) + ins + text.slice(b);
      model.update(text);
      // Look at a random window only, as the engine does, most of the time.
      if (step % 10) model.ensureStates(Math.floor(random() * model.lineCount));
      else assertMatchesFresh(model, text, 'c');
    }
    assertMatchesFresh(model, text, 'c');
  });

  test('a keystroke re-tokenizes only until the states meet', () => {
    const lines = Array.from({ length: 20000 }, (_, i) => `let v${i} = ${i}; // line`);
    const text = lines.join('\n');
    const model = new LineModel(text, 'javascript');
    model.ensureStates(model.lineCount - 1);
    const next = text.slice(0, 50) + 'q' + text.slice(50);
    assert.equal(model.update(next), 2);
    model.ensureStates(10);
    assert.equal(model.valid, model.lineCount, 'the states met right after the edited line');
    // Opening a block comment changes every later state, but only the lines
    // asked for are tokenized.
    const opened = '/*' + next;
    model.update(opened);
    model.ensureStates(100);
    assert.equal(model.valid, 101);
    assertMatchesFresh(model, opened, 'javascript');
  });

  test('pasting and removing more lines than one call can take as arguments', () => {
    const big = 'a\n'.repeat(150000);
    const model = new LineModel('x\ny', 'plaintext');
    model.update('x\n' + big + 'y');
    assert.equal(model.lineCount, 150002);
    assert.equal(model.lineOf(2 + 2 * 150000), 150001);
    model.update('x\ny');
    assert.deepEqual(model.lines, ['x', 'y']);
  });

  test('a new language starts the states afresh', () => {
    const model = new LineModel('# a\nb', 'python');
    assert.deepEqual(model.tokensOf(0), [{ start: 0, end: 3, type: 'comment' }]);
    model.setLanguage('plaintext');
    assert.deepEqual(model.tokensOf(0), []);
  });
});

describe('highlighted line pieces', () => {
  const cases = [
    ['plain text is one piece', 'a<b>&', [], 4, false, [['', 'a<b>&']]],
    [
      'tokens and the text between them',
      'x = 1',
      [
        { start: 0, end: 1, type: 'variable' },
        { start: 4, end: 5, type: 'number' },
      ],
      4,
      false,
      [
        ['tok-variable', 'x'],
        ['', ' = '],
        ['tok-number', '1'],
      ],
    ],
    [
      'a letter, a tab and a letter with tab width 4',
      'a\tb',
      [],
      4,
      true,
      [
        ['', 'a→  b'],
        ['tok-eol', '¶'],
      ],
    ],
    [
      'a tab at a stop is a whole unit; spaces inside tokens are shown',
      '\t"a b"',
      [{ start: 1, end: 6, type: 'string' }],
      4,
      true,
      [
        ['', '→   '],
        ['tok-string', '"a·b"'],
        ['tok-eol', '¶'],
      ],
    ],
    ['an empty line with white space shown is only the end mark', '', [], 4, true, [['tok-eol', '¶']]],
  ];
  for (const [name, line, tokens, w, ws, want] of cases) test(name, () => assert.deepEqual(lineSegments(line, tokens, w, ws), want));
});

describe('bracket pairs and the large limits', () => {
  const cases = [
    ['after a closing parenthesis', 'f(a)', 4, [3, 1]],
    ['the bracket at the caret wins over the one before it', '()[]', 2, [2, 3]],
    ['nested brackets are counted', '{a{b}c}', 0, [0, 6]],
    ['an unmatched bracket marks nothing', '(()', 0, null],
    ['no bracket near the caret', 'abc', 1, null],
    ['brackets inside strings count too', '(")")', 0, [0, 2]],
  ];
  for (const [name, text, caret, want] of cases) test(name, () => assert.deepEqual(bracketPair(text, caret), want));

  test('200,000 lines are highlighted, 200,001 are not; the character limit is 4,000,000', () => {
    assert.equal(isLargeText(10, 200000), false);
    assert.equal(isLargeText(10, 200001), true);
    assert.equal(isLargeText(4000000, 1), false);
    assert.equal(isLargeText(4000001, 1), true);
  });
});
