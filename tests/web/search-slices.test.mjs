// The find bar's slice-by-slice scan of a long document gives exactly the
// matches of the whole-text matcher, wherever the slices end, and a newer
// query ends an older scan.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Text } from '@codemirror/state';
import { findMatches } from '../../web/search/matcher.js';
import { matchesInRange, plainScan, scanPlain } from '../../web/search/slice-scan.js';

const reader = (text) => ({ length: text.length, slice: (a, b) => text.slice(a, b) });

function randomText(seed, n, alphabet) {
  let x = seed;
  let s = '';
  for (let i = 0; i < n; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    s += alphabet[(x >>> 16) % alphabet.length];
  }
  return s;
}

const CASES = [
  // [query, options, alphabet]
  ['aa', {}, 'aab'],
  ['aba', {}, 'ab'],
  ['AB', {}, 'aAbB '],
  ['AB', { caseSensitive: true }, 'aAbB '],
  ['ab', { wholeWord: true }, 'ab ab_.'],
  ['a.b', {}, 'a.bx'],
  ['x', { wholeWord: true }, 'x y\n'],
  ['\u00e9t\u00e9', {}, '\u00e9t\u00c9 '],
];

test('every slice size gives the matches of the whole-text matcher', () => {
  for (const [query, options, alphabet] of CASES) {
    for (let seed = 1; seed <= 6; seed++) {
      const text = randomText(seed, 3000, alphabet);
      const want = findMatches(text, query, options);
      for (const slice of [1, 2, 3, 7, 64, 1000, 5000]) {
        const scan = plainScan(reader(text), query, options, slice);
        while (!scan.step(slice * 3));
        assert.deepEqual(scan.matches(), want, `${query} ${JSON.stringify(options)} seed ${seed} slice ${slice}`);
      }
    }
  }
});

// The engine's document is matched line by line on the strings it keeps:
// lines in many leaves, empty lines, lines longer than a slice (matched in
// slices of the line), a word at a line's very start and end.
test("the lines of the engine's document give the matches of the whole-text matcher", () => {
  const LINE_CASES = [
    // [query, options, alphabet (a line break among them)]
    ['aa', {}, 'aab\n'],
    ['aba', {}, 'ab\n\n'],
    ['AB', {}, 'aAbB \n'],
    ['AB', { caseSensitive: true }, 'aAbB\n'],
    ['ab', { wholeWord: true }, 'ab ab_.\n'],
    ['x', { wholeWord: true }, 'xx x\n'],
    ['a.b', {}, 'a.bx\n'],
    ['\u00e9t\u00e9', {}, '\u00e9t\u00c9 \n'],
    ['\ud83d\ude00a', {}, '\ud83d\ude00a\n'],
  ];
  for (const [query, options, alphabet] of LINE_CASES) {
    for (let seed = 1; seed <= 5; seed++) {
      // Short lines over many leaves, then one line of 3,000 units.
      const text = randomText(seed, 6000, alphabet) + randomText(seed + 50, 3000, alphabet.replace('\n', ''));
      const doc = Text.of(text.split('\n'));
      assert.ok(doc.children, 'the document has more than one leaf');
      const want = findMatches(text, query, options);
      for (const slice of [1, 5, 64, 1000, 1 << 15]) {
        const scan = plainScan({ length: doc.length, slice: (a, b) => doc.sliceString(a, b), doc }, query, options, slice);
        while (!scan.step(slice * 3));
        assert.deepEqual(scan.matches(), want, `${query} ${JSON.stringify(options)} seed ${seed} slice ${slice}`);
      }
    }
  }
  // An empty document, and one that ends with a line break.
  for (const text of ['', 'ab\n', '\nab']) {
    const doc = Text.of(text.split('\n'));
    const scan = plainScan({ length: doc.length, slice: (a, b) => doc.sliceString(a, b), doc }, 'ab', {});
    while (!scan.step());
    assert.deepEqual(scan.matches(), findMatches(text, 'ab'), JSON.stringify(text));
  }
});

test('a regular expression or an empty query is not scanned here', () => {
  const scan = plainScan(reader('aaa'), 'a', { regex: true });
  assert.equal(scan.step(), true);
  assert.deepEqual(scan.matches(), []);
  assert.deepEqual(plainScan(reader('aaa'), '', {}).matches(), []);
});

test('the matches in a range are those of the whole text that start there', () => {
  const text = randomText(9, 5000, 'ab ');
  const all = findMatches(text, 'ab', { wholeWord: true });
  const got = matchesInRange(reader(text), 'ab', { wholeWord: true }, 1200, 2400);
  // Whole-word marks in the range may differ only at its very start, which has no context before it.
  const want = all.filter((m) => m.start >= 1201 && m.start < 2400);
  assert.deepEqual(
    got.filter((m) => m.start >= 1201),
    want,
  );
});

test('the async scan ends when a newer query makes it stale, and answers the matches when it runs out', async () => {
  const text = 'ab '.repeat(200000);
  let stale = false;
  const seen = [];
  const old = scanPlain(reader(text), 'ab', {}, { stale: () => stale, progress: (n) => seen.push(n), budgetMs: 0, sliceUnits: 1 << 14 });
  stale = true;
  assert.equal(await old, null);
  const all = await scanPlain(reader(text), 'ab', {}, { budgetMs: 0, sliceUnits: 1 << 14, progress: (n) => seen.push(n) });
  assert.equal(all.length, 200000);
  assert.ok(seen.length > 1, 'progress was heard while scanning');
});
