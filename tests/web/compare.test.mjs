// The compare view's rules: blocks of a diff, the marks of each side, lines
// mapped across, stepping between blocks and copying a block over.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { countedLines, diffLines } from '../../web/search/diff.js';
import { gitFileState } from '../../web/search/git.feature.js';
import { blockAtLine, compareBlocks, compareCounts, compareLineMarks, copyBlock, mapLineAcross, stepBlock } from '../../web/search/compare-core.js';

const blocksOf = (a, b) => compareBlocks(diffLines(a.split('\n'), b.split('\n')));
const blk = (aStart, aEnd, bStart, bEnd) => ({ aStart, aEnd, bStart, bEnd });

describe('compareBlocks and the marks', () => {
  const cases = [
    { name: 'equal texts', a: 'x\ny', b: 'x\ny', blocks: [] },
    { name: 'one line replaced', a: 'a\nb\nc', b: 'a\nB\nc', blocks: [blk(1, 2, 1, 2)] },
    { name: 'a deletion', a: 'a\nb\nc\nd', b: 'a\nd', blocks: [blk(1, 3, 1, 1)] },
    { name: 'an addition at the end', a: 'a', b: 'a\nb\nc', blocks: [blk(1, 1, 1, 3)] },
    { name: 'two separate changes', a: 'a\nb\nc\nd\ne', b: 'A\nb\nc\nd\nE', blocks: [blk(0, 1, 0, 1), blk(4, 5, 4, 5)] },
    { name: 'empty old side', a: '', b: 'x', blocks: [blk(0, 1, 0, 1)] },
  ];
  for (const { name, a, b, blocks } of cases) {
    test(name, () => assert.deepEqual(blocksOf(a, b), blocks));
  }

  test('both sides: mod where both have lines, del on the left only, add on the right only', () => {
    const marks = compareLineMarks([blk(0, 2, 0, 1), blk(4, 6, 3, 3), blk(8, 8, 5, 7)]);
    assert.deepEqual(marks.left, [
      { line: 0, kind: 'mod' },
      { line: 1, kind: 'mod' },
      { line: 4, kind: 'del' },
      { line: 5, kind: 'del' },
    ]);
    assert.deepEqual(marks.right, [
      { line: 0, kind: 'mod' },
      { line: 5, kind: 'add' },
      { line: 6, kind: 'add' },
    ]);
  });
});

describe('mapLineAcross', () => {
  // Left lines 3-5 deleted; then left 10-11 replaced by right 7-9; then right 15-16 added.
  const blocks = [blk(3, 6, 3, 3), blk(10, 12, 7, 10), blk(17, 17, 15, 17)];
  const cases = [
    ['before every block', 1, true, 1],
    ['inside a deletion: the line before its empty other side', 4, true, 2],
    ['past a deletion: minus the deleted lines', 8, true, 5],
    ['inside a modification: start plus distance', 11, true, 8],
    ['after a longer other side: its end minus this end', 13, true, 11],
    ['where an addition sits on the left: the line after it on the right', 17, true, 17],
    ['from the right inside an addition: line before its start', 16, false, 16],
    ['from the right inside a modification, past the shorter left', 9, false, 11],
    ['from the right past a deletion', 4, false, 7],
  ];
  for (const [name, line, left, want] of cases) test(name, () => assert.equal(mapLineAcross(blocks, line, left), want));

  test('a deletion of the first lines never maps below 0', () => {
    assert.equal(mapLineAcross([blk(0, 3, 0, 0)], 1, true), 0);
    assert.equal(mapLineAcross([blk(0, 0, 0, 3)], 1, false), 0);
    assert.equal(mapLineAcross([], 0, true), 0);
  });
});

describe('stepBlock and blockAtLine', () => {
  const blocks = [blk(2, 4, 2, 3), blk(8, 8, 7, 9), blk(12, 13, 13, 13)];
  const steps = [
    ['forward from the top', -1, true, 1, 0],
    ['forward from inside the first block', 3, true, 1, 1],
    ['forward past the last wraps to the first', 12, true, 1, 0],
    ['backward from the top wraps to the last', 0, true, -1, 2],
    ['backward ends at or before the line', 8, true, -1, 0],
    ['backward over an empty left side counts it one line long', 9, true, -1, 1],
    ['forward on the right side', 3, false, 1, 1],
    ['backward on the right side: an empty side at the line is not before it', 13, false, -1, 1],
  ];
  for (const [name, line, left, dir, want] of steps) test(name, () => assert.equal(stepBlock(blocks, line, left, dir), want));

  test('an addition past the end of this side counts as on its last line, so stepping wraps', () => {
    // Left: six lines; the last change adds a line after them on the right.
    const end = [blk(1, 2, 1, 2), blk(6, 6, 6, 7)];
    assert.equal(stepBlock(end, 5, true, 1, 5), 0, 'from the last line forward wraps to the first');
    assert.equal(stepBlock(end, 3, true, 1, 5), 1);
    assert.equal(stepBlock(end, 5, true, 1), 1, 'without the last line the block stays ahead');
    assert.equal(blockAtLine(end, 5, true, 5), 1);
    assert.equal(blockAtLine(end, 5, true), -1);
  });

  test('no blocks: −1 both ways', () => {
    assert.equal(stepBlock([], 5, true, 1), -1);
    assert.equal(stepBlock([], 5, true, -1), -1);
  });

  test('blockAtLine: inside, outside, and an empty side holding only its start line', () => {
    assert.equal(blockAtLine(blocks, 3, true), 0);
    assert.equal(blockAtLine(blocks, 4, true), -1);
    assert.equal(blockAtLine(blocks, 8, true), 1);
    assert.equal(blockAtLine(blocks, 9, true), -1);
    assert.equal(blockAtLine(blocks, 13, false), 2);
    assert.equal(blockAtLine(blocks, 14, false), -1);
    assert.equal(blockAtLine([], 0, true), -1);
  });
});

describe('copyBlock', () => {
  const cases = [
    { name: 'a modification to the right', a: 'a\nb\nc', b: 'a\nX\nc', right: true, want: 'a\nb\nc' },
    { name: 'a modification to the left', a: 'a\nb\nc', b: 'a\nX\nc', right: false, want: 'a\nX\nc' },
    { name: 'a deletion copied right removes the lines there', a: 'a\nb\nc', b: 'a\nb\nq\nc', right: false, want: 'a\nb\nq\nc' },
    { name: 'an addition at the end', a: 'a\nb', b: 'a\nb\nc\nd', right: false, want: 'a\nb\nc\nd' },
    { name: 'texts with a final LF keep it', a: 'a\nb\n', b: 'a\nB\n', right: true, want: 'a\nb\n' },
    { name: 'a last line added after the final LF', a: 'a\n', b: 'a\nz', right: true, want: 'a\n' },
  ];
  for (const { name, a, b, right, want } of cases) {
    test(name, () => {
      const blocks = blocksOf(a, b);
      assert.equal(blocks.length, 1);
      const got = right ? copyBlock(a, b, blocks[0], true) : copyBlock(b, a, blocks[0], false);
      assert.equal(got, want);
      // After the copy the two sides hold one block fewer.
      assert.equal(right ? blocksOf(a, got).length : blocksOf(got, b).length, 0);
    });
  }

  test('a block of 200,000 lines copies across', () => {
    const many = Array.from({ length: 200_000 }, (_, i) => `line ${i}`).join('\n');
    const got = copyBlock(many, '', blk(0, 200_000, 0, 1), true);
    assert.equal(got, many);
  });
});

describe('line counts agree with git', () => {
  // Each edit is made to a committed file; the source-control list, the
  // compare bar with the last commit on the right, and `git diff --numstat`
  // must give the same "+added −removed".
  const HEAD = 'int main(void)\n{\n  int a = 1;\n  int b = 2;\n\n  return a + b;\n}\n';
  const EDITS = [
    ['a line changed', (t) => t.replace('int b = 2;', 'int b = 3;')],
    ['two lines added, one removed', (t) => t.replace('  int a = 1;\n', '  int x;\n  int y;\n')],
    ['the first line removed', (t) => t.slice(t.indexOf('\n') + 1)],
    ['a blank line removed and a line added at the end', (t) => t.replace('\n\n', '\n') + '/* end */\n'],
    ['the final line end removed', (t) => t.slice(0, -1)],
    ['everything replaced', () => 'other\ntext\n'],
    ['braces moved', (t) => t.replace('{\n', '').replace('}\n', '{\n}\n')],
  ];
  const haveGit = (() => {
    try {
      execFileSync('git', ['--version'], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  })();
  test('source control, compare bar and git diff --numstat', { skip: haveGit ? false : 'git is not installed' }, () => {
    const dir = mkdtempSync(join(tmpdir(), 'tv-git-'));
    const git = (...args) =>
      execFileSync('git', ['-C', dir, '-c', 'user.name=T', '-c', 'user.email=t@example.com', ...args], {
        encoding: 'utf8',
        env: { ...process.env, GIT_CONFIG_NOSYSTEM: '1', HOME: dir },
      });
    try {
      git('init', '-q');
      writeFileSync(join(dir, 'f.c'), HEAD);
      git('add', 'f.c');
      git('commit', '-q', '-m', 'first');
      const rows = [];
      for (const [name, edit] of EDITS) {
        const text = edit(HEAD);
        writeFileSync(join(dir, 'f.c'), text);
        const [a, d] = git('diff', '--numstat').trim().split(/\s+/);
        const want = `+${a} −${d}`;
        const counts = compareCounts(diffLines(countedLines(text), countedLines(HEAD)), true);
        rows.push([name, gitFileState({ head: HEAD }, text), `+${counts.added} −${counts.removed}`, want]);
      }
      assert.deepEqual(
        rows,
        rows.map(([name, , , want]) => [name, want, want, want]),
      );
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('two tabs count the right one against the left', () => {
    assert.deepEqual(compareCounts(diffLines(['a', 'b'], ['a', 'B', 'c']), false), { added: 2, removed: 1 });
    assert.deepEqual(compareCounts(diffLines(['a', 'b'], ['a', 'B', 'c']), true), { added: 1, removed: 2 });
  });
});
