// The find matcher and the replacement expander.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { findMatches, expandReplacement } from '../../web/search/matcher.js';

const spans = (ms) => ms.map((m) => [m.start, m.end]);

describe('findMatches', () => {
  const cases = [
    { name: 'empty query', text: 'abc', query: '', opts: {}, want: [] },
    { name: 'plain text is literal', text: 'a.b axb', query: 'a.b', opts: {}, want: [[0, 3]] },
    { name: 'every special character is literal', text: 'x(a+)*[b]{2}|$^\\?', query: '(a+)*[b]{2}|$^\\?', opts: {}, want: [[1, 17]] },
    {
      name: 'case folds unless asked',
      text: 'Foo foo FOO',
      query: 'foo',
      opts: {},
      want: [
        [0, 3],
        [4, 7],
        [8, 11],
      ],
    },
    { name: 'case sensitive', text: 'Foo foo FOO', query: 'foo', opts: { caseSensitive: true }, want: [[4, 7]] },
    {
      name: 'whole word',
      text: 'cat concat cat_ cat.',
      query: 'cat',
      opts: { wholeWord: true },
      want: [
        [0, 3],
        [16, 19],
      ],
    },
    { name: 'whole word has no effect on a regex', text: 'concat', query: 'cat', opts: { wholeWord: true, regex: true }, want: [[3, 6]] },
    { name: 'x* on yyy finds nothing', text: 'yyy', query: 'x*', opts: { regex: true }, want: [] },
    {
      name: 'empty matches are skipped, others kept',
      text: 'yxxyx',
      query: 'x*',
      opts: { regex: true },
      want: [
        [1, 3],
        [4, 5],
      ],
    },
    { name: 'a regex that does not compile', text: 'abc', query: '(', opts: { regex: true }, want: [] },
    { name: '^ and $ anchor the whole text', text: 'a\na', query: '^a$', opts: { regex: true }, want: [] },
    { name: '. does not match a line feed', text: 'a\nb', query: 'a.b', opts: { regex: true }, want: [] },
    { name: 'offsets in UTF-16 code units', text: '😀x', query: 'x', opts: {}, want: [[2, 3]] },
    {
      name: 'matches never overlap',
      text: 'aaaa',
      query: 'aa',
      opts: {},
      want: [
        [0, 2],
        [2, 4],
      ],
    },
  ];
  for (const c of cases) {
    test(c.name, () => assert.deepEqual(spans(findMatches(c.text, c.query, c.opts)), c.want));
  }

  test('regex matches carry groups and named groups; plain ones do not', () => {
    const [m] = findMatches('k=v', '(?<key>\\w)=(\\w)(x)?', { regex: true });
    assert.deepEqual(m.groups, ['k=v', 'k', 'v', undefined]);
    assert.deepEqual({ ...m.named }, { key: 'k' });
    const [n] = findMatches('ab', '(a)', { regex: true });
    assert.equal(n.named, undefined);
    const [p] = findMatches('ab', 'a', {});
    assert.deepEqual(Object.keys(p), ['start', 'end']);
  });
});

describe('expandReplacement', () => {
  const one = { start: 0, end: 3, groups: ['abc', 'A'], named: undefined };
  const twelve = {
    start: 0,
    end: 12,
    groups: ['whole', 'g1', 'g2', 'g3', 'g4', 'g5', 'g6', 'g7', 'g8', 'g9', 'g10', 'g11', 'g12'],
  };
  const named = { start: 0, end: 3, groups: ['k=v', 'k', undefined], named: { key: 'k', gone: undefined } };
  const cases = [
    { name: 'plain replacement as it is', r: '$1\\n', m: one, regex: false, want: '$1\\n' },
    { name: '$12 with one group', r: '$12', m: one, regex: true, want: 'A2' },
    { name: '$12 with twelve groups', r: '$12', m: twelve, regex: true, want: 'g12' },
    { name: '$0 stays', r: '$0', m: one, regex: true, want: '$0' },
    { name: '$00 stays', r: '$00', m: one, regex: true, want: '$00' },
    { name: 'a group past the last stays', r: '$9', m: one, regex: true, want: '$9' },
    { name: 'two digits past the last, first digit past too', r: '$20', m: one, regex: true, want: '$20' },
    { name: '$10 with one group', r: '$10', m: one, regex: true, want: 'A0' },
    { name: 'escapes', r: 'a\\nb\\tc\\\\d\\x', m: one, regex: true, want: 'a\nb\tc\\d\\x' },
    { name: 'dollars and the whole match', r: '$$1 [$&]', m: one, regex: true, want: '$1 [abc]' },
    { name: 'whole match missing', r: '$&', m: { start: 0, end: 0 }, regex: true, want: '' },
    { name: 'named group', r: '<$<key>>', m: named, regex: true, want: '<k>' },
    { name: 'named group that took no part', r: '[$<gone>]', m: named, regex: true, want: '[]' },
    { name: 'unknown name stays', r: '$<nope>', m: named, regex: true, want: '$<nope>' },
    { name: 'no closing bracket stays', r: '$<key', m: named, regex: true, want: '$<key' },
    { name: 'a group that took no part is empty', r: '[$2]', m: named, regex: true, want: '[]' },
    { name: 'lone dollar at the end', r: 'x$', m: one, regex: true, want: 'x$' },
  ];
  for (const c of cases) {
    test(c.name, () => assert.equal(expandReplacement(c.r, c.m, c.regex), c.want));
  }

  test('through findMatches: swap two words', () => {
    const text = 'alpha beta';
    const [m] = findMatches(text, '(\\w+) (\\w+)', { regex: true });
    assert.equal(expandReplacement('$2 $1', m, true), 'beta alpha');
  });
});
