// The line diff: exact outputs (other diffs order a run's lines otherwise),
// hunks, marks, the two limits at their edges, and the edit length against
// GNU diff --minimal on random small pairs.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { diffLines, diffHunks, diffStats, changeMarks } from '../../web/search/diff.js';

const words = (t) => (t ? t.split(' ') : []);
const script = (d) => d.map((l) => (l.type === ' ' ? '␣' : l.type) + l.text).join(' ');
const marks = (d) =>
  changeMarks(d)
    .map((m) => `${m.kind} ${m.line}`)
    .join(', ');

describe('exact outputs', () => {
  const table = [
    ['a b c a b b a', 'c b a b a c', '-a -b ␣c +b ␣a ␣b -b ␣a +c', 'deleted -1, added 1, deleted 3, added 5'],
    ['a b', 'b a', '-a ␣b +a', 'deleted -1, added 1'],
    ['a b c d', 'a x c y', '␣a -b +x ␣c -d +y', 'modified 1, modified 3'],
    ['a a b', 'a b b', '␣a -a +b ␣b', 'modified 1'],
    ['a b c', 'a b c', '␣a ␣b ␣c', ''],
    ['', 'x y z', '+x +y +z', 'added 0, added 1, added 2'],
    ['x y', '', '-x -y', 'deleted -1'],
  ];
  for (const [oldText, newText, want, wantMarks] of table) {
    test(`${oldText || '(empty)'} → ${newText || '(empty)'}`, () => {
      const d = diffLines(words(oldText), words(newText));
      assert.equal(script(d), want);
      assert.equal(marks(d), wantMarks);
    });
  }

  test('indexes: a on the old side, b on the new side, absent where the line is not there', () => {
    assert.deepEqual(diffLines(['a', 'b'], ['a', 'c']), [
      { type: ' ', text: 'a', a: 0, b: 0 },
      { type: '-', text: 'b', a: 1 },
      { type: '+', text: 'c', b: 1 },
    ]);
  });
});

describe('marks, stats and hunks', () => {
  const ten = Array.from({ length: 10 }, (_, i) => `line ${i}`);

  test('replacing line 5 of 10 is one of each and a modified mark on line 4', () => {
    const next = ten.slice();
    next[4] = 'changed';
    const d = diffLines(ten, next);
    assert.deepEqual(diffStats(d), { added: 1, removed: 1 });
    assert.deepEqual(changeMarks(d), [{ line: 4, kind: 'modified' }]);
  });

  test('deleting the first line marks above line 0; deleting the last marks line 8', () => {
    assert.deepEqual(changeMarks(diffLines(ten, ten.slice(1))), [{ line: -1, kind: 'deleted' }]);
    assert.deepEqual(changeMarks(diffLines(ten, ten.slice(0, 9))), [{ line: 8, kind: 'deleted' }]);
  });

  test('equal lists: no hunks, no marks, no counts', () => {
    const d = diffLines(ten, ten);
    assert.deepEqual([diffHunks(d), changeMarks(d), diffStats(d)], [[], [], { added: 0, removed: 0 }]);
  });

  test('two changes 7 lines apart share a hunk, 8 apart do not', () => {
    const lines = Array.from({ length: 30 }, (_, i) => `l${i}`);
    const at = (...rows) => {
      const next = lines.slice();
      for (const r of rows) next[r] = 'x';
      return diffHunks(diffLines(lines, next)).length;
    };
    assert.equal(at(5, 12), 1);
    assert.equal(at(5, 13), 2);
  });

  test('a hunk on an empty old side starts at old line 1 with no old lines', () => {
    const [h] = diffHunks(diffLines([], ['x', 'y']));
    assert.deepEqual([h.aStart, h.aLen, h.bStart, h.bLen, h.lines.length], [1, 0, 1, 2, 2]);
  });

  test('hunk starts count the lines before them on each side', () => {
    const lines = Array.from({ length: 20 }, (_, i) => `l${i}`);
    const next = lines.slice();
    next.splice(2, 1);
    next[14] = 'x';
    const [first, second] = diffHunks(diffLines(lines, next));
    assert.deepEqual([first.aStart, first.aLen, first.bStart, first.bLen], [1, 6, 1, 5]);
    assert.deepEqual([second.aStart, second.bStart], [13, 12]);
  });
});

describe('limits at their edges', () => {
  const distinct = (n, tag) => Array.from({ length: n }, (_, i) => `${tag}${i}`);

  test('2,000 against 2,000 different lines (distance 4,000) answers; 2,001 against 2,000 gives up', () => {
    const d = diffLines(distinct(2000, 'a'), distinct(2000, 'b'));
    assert.deepEqual(diffStats(d), { added: 2000, removed: 2000 });
    assert.equal(diffLines(distinct(2001, 'a'), distinct(2000, 'b')), null);
  });

  test('the cell rule at 200,000 lines: 74 replaced lines answer, 75 give up', () => {
    const base = distinct(100000, 'l');
    const replaced = (count) => {
      const next = base.slice();
      const rows = [0, 99999];
      for (let i = 1; rows.length < count; i++) rows.push(i * 1000);
      for (const r of rows) next[r] = `x${r}`;
      return next;
    };
    const d = diffLines(base, replaced(74));
    assert.deepEqual(diffStats(d), { added: 74, removed: 74 });
    assert.equal(diffLines(base, replaced(75)), null);
  });

  test('two 30,000-line texts that differ everywhere give up', () => {
    assert.equal(diffLines(distinct(30000, 'a'), distinct(30000, 'b')), null);
  });

  test('a one-line edit in 1,000,000 lines answers at once', () => {
    const base = distinct(1000000, 'l');
    const next = base.slice();
    next[500000] = 'edited';
    assert.deepEqual(changeMarks(diffLines(base, next)), [{ line: 500000, kind: 'modified' }]);
  });
});

describe('against GNU diff', () => {
  test('2,000 random small pairs: the script turns old into new and is as long as diff --minimal', () => {
    let seed = 20261216;
    const rand = (n) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed % n;
    };
    const dir = mkdtempSync(path.join(tmpdir(), 'tv-diff-'));
    try {
      const pairs = [];
      for (let t = 0; t < 2000; t++) {
        const a = Array.from({ length: rand(12) }, () => 'abcd'[rand(4)]);
        const b = Array.from({ length: rand(12) }, () => 'abcd'[rand(4)]);
        pairs.push([a, b]);
        writeFileSync(path.join(dir, `a${t}`), a.map((x) => x + '\n').join(''));
        writeFileSync(path.join(dir, `b${t}`), b.map((x) => x + '\n').join(''));
      }
      // One shell runs every GNU diff; each prints its count of changed lines.
      const counts = execFileSync('sh', ['-c', 'i=0; while [ $i -lt 2000 ]; do diff --minimal a$i b$i | grep -c "^[<>] "; i=$((i+1)); done; true'], {
        cwd: dir,
        encoding: 'utf8',
      })
        .trim()
        .split('\n')
        .map(Number);
      assert.equal(counts.length, 2000);
      pairs.forEach(([a, b], t) => {
        const d = diffLines(a, b);
        assert.deepEqual(
          d.filter((l) => l.type !== '+').map((l) => l.text),
          a,
        );
        assert.deepEqual(
          d.filter((l) => l.type !== '-').map((l) => l.text),
          b,
        );
        for (const l of d) {
          if (l.a !== undefined) assert.equal(a[l.a], l.text);
          if (l.b !== undefined) assert.equal(b[l.b], l.text);
        }
        assert.equal(d.filter((l) => l.type !== ' ').length, counts[t], `${a.join('')} / ${b.join('')}`);
      });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
