// Word completion from the document: the whole text of a short one, the
// words around the caret of a long one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { EditorState } from '@codemirror/state';
import { CompletionContext } from '@codemirror/autocomplete';

import { nearWords, documentWordSource, NEAR_WORDS_ABOVE, NEAR_WORDS_RANGE } from '../../web/editor/cm/complete.js';

const labels = (list) => list.map((o) => o.label);

test('near words: distinct, first seen first, without the typed word or the words cut at the ends', () => {
  for (const [text, skipAt, opts, want] of [
    ['alpha beta alpha gamma', -1, {}, ['alpha', 'beta', 'gamma']],
    ['alpha beta gam', 11, {}, ['alpha', 'beta']],
    ['pha beta gam', -1, { cutStart: true, cutEnd: true }, ['beta']],
    ['pha beta gam', -1, {}, ['pha', 'beta', 'gam']],
    ['$x _y ünï 42 a-b', -1, {}, ['$x', '_y', 'ünï', '42', 'a', 'b']],
    ['one two three four', -1, { max: 2 }, ['one', 'two']],
    ['', 0, {}, []],
  ]) {
    assert.deepEqual(labels(nearWords(text, skipAt, opts)), want, JSON.stringify(text));
  }
});

test('a long document offers the words near the caret; a short one all of its words', () => {
  const complete = (text, pos) => documentWordSource(new CompletionContext(EditorState.create({ doc: text }), pos, false));
  const filler = 'lorem ipsum dolor\n'.repeat(Math.ceil((NEAR_WORDS_ABOVE + 2 * NEAR_WORDS_RANGE) / 18));
  const long = `farawayword\n${filler}nearbyword\nne`;
  assert.ok(long.length > NEAR_WORDS_ABOVE);
  const got = labels(complete(long, long.length).options);
  assert.ok(got.includes('nearbyword') && got.includes('lorem'), got.join(','));
  assert.ok(!got.includes('farawayword'), 'a word far from the caret is not read');
  assert.ok(!got.includes('ne'), 'the word being typed is not offered');
  const short = 'farawayword\nlorem\nne';
  const few = labels(complete(short, short.length).options);
  assert.ok(few.includes('farawayword'), few.join(','));
  assert.equal(complete('a b\nn', 5), null, 'one character typed asks for nothing');
});
