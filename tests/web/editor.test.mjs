// The editor's pure rules: visual columns, the caret status, the smallest
// replacement of replaceAll, the fold rules, the highlighter's cache through
// real edits, bookmarks and change markers kept in the editor state.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { EditorState, Text } from '@codemirror/state';

import {
  visualColumn,
  statusAt,
  statusOfText,
  smallestReplacement,
  selectionAfterEdit,
  normalizeBookmarkLines,
  engineIdOf,
  lineHeightFor,
} from '../../web/editor/interface.js';
import { foldRangeAt, keywordWeight } from '../../web/editor/fold-rules.js';
import { foldMemo, foldRangeKept } from '../../web/editor/cm/fold-memo.js';
import { LineTokenCache } from '../../web/editor/highlight/cache.js';
import { tokenizeLine } from '../../web/editor/highlight/index.js';
import { updateCache, isLargeDoc } from '../../web/editor/cm/highlight.js';
import { bookmarkField, bookmarkLines, setBookmarksEffect, changeMarkerKinds, mapSearchMarks, firstMarkEndingAfter } from '../../web/editor/cm/marks.js';

describe('visual columns and status', () => {
  test('tabs advance to the next multiple of the tab width', () => {
    const cases = [
      ['\t', 1, 4, 4],
      ['ab\t', 3, 4, 4],
      ['abcd\t', 5, 4, 8],
      ['a\tb\t', 4, 4, 8],
      ['\t\t', 2, 2, 4],
      ['a\tb', 3, 8, 9],
      ['abc', 2, 4, 2],
      ['abc', 10, 4, 3],
      // Tabs after the caret do not count.
      ['ab\tc', 2, 4, 2],
      ['\tx', 0, 4, 0],
      ['a\tb\tc', 3, 4, 5],
    ];
    for (const [line, ch, w, want] of cases) assert.equal(visualColumn(line, ch, w), want, JSON.stringify([line, ch, w]));
  });

  test('the empty text is line 1, column 1, one line, length 0', () => {
    const want = { line: 1, col: 1, totalLines: 1, length: 0, large: false };
    assert.deepEqual(statusAt(Text.of(['']), 0, 4), want);
    assert.deepEqual(statusOfText('', 0, 4), want);
  });

  test('status counts lines from 1 and visual columns with tabs', () => {
    const text = 'one\n\tx = 1\nlast';
    const doc = Text.of(text.split('\n'));
    const at = text.indexOf('x') + 1;
    assert.deepEqual(statusAt(doc, at, 4), { line: 2, col: 6, totalLines: 3, length: text.length, large: false });
    assert.deepEqual(statusOfText(text, at, 4), statusAt(doc, at, 4));
    assert.deepEqual(statusAt(doc, 9999, 4), { line: 3, col: 5, totalLines: 3, length: text.length, large: false });
  });

  test('line height is 1.55 times the font size, rounded', () => {
    assert.equal(lineHeightFor(15), 23);
    assert.equal(lineHeightFor(20), 31);
  });

  test('only a stored "classic" gives the classic engine', () => {
    for (const v of ['cm6', 'CLASSIC', '', null, 3, undefined]) assert.equal(engineIdOf(v), 'cm6');
    assert.equal(engineIdOf('classic'), 'classic');
  });
});

describe('smallest replacement', () => {
  const cases = [
    ['unchanged', 'abc', 'abc', null],
    ['suffix gained', 'abc', 'abcdef', { from: 3, to: 3, insert: 'def' }],
    ['prefix gained', 'abc', 'xyabc', { from: 0, to: 0, insert: 'xy' }],
    ['middle replaced', 'a-b-c', 'a-X-c', { from: 2, to: 3, insert: 'X' }],
    ['cleared', 'abc', '', { from: 0, to: 3, insert: '' }],
    ['from empty', '', 'abc', { from: 0, to: 0, insert: 'abc' }],
    // the suffix may not overlap the prefix: "aa" -> "aaa" inserts one "a" at the end
    ['repeated letters', 'aa', 'aaa', { from: 2, to: 2, insert: 'a' }],
    ['repeated letters removed', 'aaa', 'a', { from: 1, to: 3, insert: '' }],
    ['line inserted', 'x\ny\n', 'x\nnew\ny\n', { from: 2, to: 2, insert: 'new\n' }],
  ];
  for (const [name, a, b, want] of cases) {
    test(name, () => {
      const r = smallestReplacement(a, b);
      assert.deepEqual(r, want);
      if (r) assert.equal(a.slice(0, r.from) + r.insert + a.slice(r.to), b);
    });
  }

  test('selection targets are clamped to the resulting text', () => {
    assert.deepEqual(selectionAfterEdit('end', 2, 'abc', 10), [5, 5]);
    assert.deepEqual(selectionAfterEdit('select', 2, 'abc', 10), [2, 5]);
    assert.deepEqual(selectionAfterEdit([50, -3], 0, '', 10), [10, 0]);
  });
});

describe('fold rules', () => {
  const doc = (text) => Text.of(text.split('\n'));
  const fold = (text, line, lang, tab = 4) => {
    const d = doc(text);
    const r = foldRangeAt(d, d.line(line).from, tab, lang);
    return r && d.sliceString(r.from, r.to);
  };

  test('the last line of a text has nothing below it to fold, whichever rule reads on', () => {
    for (const [text, lang] of [
      ['a\n# last', 'markdown'],
      ['a\n```', 'markdown'],
      ['a\n[last]', 'ini'],
      ['a\nif x then', 'lua'],
      ['a\n  deeper', 'python'],
      ['x {', 'javascript'],
    ]) {
      const lines = text.split('\n').length;
      assert.equal(fold(text, lines, lang), null, `${JSON.stringify(text)} (${lang})`);
    }
  });

  test('block comment: from the line end to the closer, which stays visible', () => {
    assert.equal(fold('/* start\nmiddle\nend */ x', 1, 'c'), '\nmiddle\nend ');
    assert.equal(fold('/* closed */ {\n  a\n}', 1, 'c'), '\n  a\n', 'closed on its line: the bracket rule decides');
    assert.equal(fold('<!-- a\nb -->', 1, 'html'), '\nb ');
    assert.equal(fold('--[[ a\nb ]]', 1, 'lua'), '\nb ');
  });

  test('markdown fences and headings', () => {
    assert.equal(fold('```js\ncode\n```\nafter', 1, 'markdown'), '\ncode');
    assert.equal(fold('```\n```', 1, 'markdown'), null);
    const md = ['## Two', 'text', '```', '# not a heading', '```', '', '### Three', 'more', '', '## Next', 'x'].join('\n');
    assert.equal(fold(md, 1, 'markdown'), '\n' + md.split('\n').slice(1, 8).join('\n'));
  });

  test('ini sections and diff files and hunks', () => {
    assert.equal(fold('[a]\nk=1\n\n[b]\nj=2', 1, 'ini'), '\nk=1');
    const diff = 'diff --git a b\n--- a\n@@ -1 +1 @@\n-x\n+y\n@@ -5 +5 @@\n-z\ndiff --git c d\n+w';
    assert.equal(fold(diff, 1, 'diff'), '\n--- a\n@@ -1 +1 @@\n-x\n+y\n@@ -5 +5 @@\n-z');
    assert.equal(fold(diff, 3, 'diff'), '\n-x\n+y');
  });

  test('tags: the last open tag of the line, void and self-closing ones skipped', () => {
    assert.equal(fold('<ul><li>a</li><br><img/>\n<p>x</p>\n</UL>', 1, 'html'), '<li>a</li><br><img/>\n<p>x</p>\n');
    assert.equal(fold('<a>\n<a>in</a>\n</a>', 1, 'xml'), '\n<a>in</a>\n');
  });

  test('a <div> whose close is 300,000 characters away has no fold', () => {
    const far = '<div>\n' + ('x'.repeat(99) + '\n').repeat(3000) + '</div>';
    const d = doc(far);
    // the bracket and indentation rules give nothing here either
    assert.equal(foldRangeAt(d, 0, 4, 'html'), null);
    const near = '<div>\n' + ('x'.repeat(99) + '\n').repeat(10) + '</div>';
    assert.ok(foldRangeAt(doc(near), 0, 4, 'html'));
  });

  test('a minified line of 2 MB folds by its last characters only', () => {
    const filler = 'a=b;'.repeat(500_000);
    for (const [name, line, want] of [
      ['bracket opened near the end', filler + 'f(){', '\n  body\n'],
      ['bracket left open 2 MB back: the indentation rule decides', '{' + filler, '\n  body'],
      ['tag opened near the end', filler + '<div>', '\n  body\n'],
    ]) {
      const lang = line.endsWith('<div>') ? 'html' : 'javascript';
      const close = lang === 'html' ? '</div>' : '}';
      assert.equal(fold(`${line}\n  body\n${close}`, 1, lang), want, name);
    }
  });

  test('closers found wherever they fall in the look-ahead, a window edge inside them or not', () => {
    for (const gap of [2030, 2040, 2044, 2047, 2050, 10230, 10236, 40000, 199990]) {
      const body = 'x'.repeat(gap);
      for (const [lang, open, close] of [
        ['html', '<div>', '</div>'],
        ['c', '/* a', '*/'],
        ['c', 'f() {', '}'],
      ]) {
        const text = `${open}\n${body}${close} after`;
        const d = doc(text);
        const r = foldRangeAt(d, 0, 4, lang);
        assert.equal(r && r.to, text.indexOf(close, open.length), `${lang} ${open} over ${gap}`);
      }
    }
  });

  test('keyword blocks', () => {
    assert.equal(fold('if [ x ]; then\n  echo "fi"\n  y\nfi\nz', 1, 'shell'), '\n  echo "fi"\n  y');
    assert.equal(fold('def a\n  b\nend', 1, 'ruby'), '\n  b');
    assert.equal(fold('function f()\n  x()\nend', 1, 'lua'), '\n  x()');
    assert.equal(keywordWeight('BEGIN TRANSACTION', 'sql'), 0);
    assert.equal(keywordWeight('x = "do" # do', 'shell'), 0);
    assert.equal(keywordWeight('ifeq ($(A),1)', 'makefile'), 1);
    assert.equal(keywordWeight('x if y', 'ruby'), 0);
  });

  test('brackets and indentation', () => {
    assert.equal(fold('f(a, {\n  b\n})', 1, 'javascript'), '\n  b\n');
    assert.equal(fold('x = [1, 2]\ny', 1, 'javascript'), null);
    assert.equal(fold('a:\n    b\n\n    c\nd', 1, 'python'), '\n    b\n\n    c');
    assert.equal(fold('  a:\n\tb\n  c', 1, 'python', 4), '\n\tb');
    assert.equal(fold('   \nx', 1, 'python'), null);
  });
});

describe('fold ranges of long lines kept across edits', () => {
  // A minified line whose last bracket closes on a later line, an indented
  // start, and what follows; the state holds the kept ranges.
  const line = '  x' + 'a=b+c;'.repeat(4_000) + 'g({';
  const text = `${line}\n  body\n})\nafter`;
  const start = () => EditorState.create({ doc: text, extensions: [foldMemo] });
  const mid = line.length >> 1;

  test('the range found anew or kept, always the one the rules find for the new text', () => {
    for (const [name, spec, kept] of [
      ['a letter typed in the middle', { from: mid, insert: 'q' }, true],
      ['a stretch deleted in the middle', { from: mid - 50, to: mid + 50 }, true],
      ['typed right after the first character', { from: 3, insert: 'y' }, true],
      ['typed in the indentation', { from: 1, insert: ' ' }, false],
      ['typed in the last characters', { from: line.length - 5, insert: '{' }, false],
      ['a line end typed in the middle', { from: mid, insert: '\n' }, false],
      ['an edit in a later line', { from: line.length + 3, insert: 'z' }, false],
      ['the line cut to a short one', { from: 10, to: line.length - 100 }, false],
    ]) {
      let state = start();
      const first = foldRangeKept(state, 0, 4, 'javascript');
      assert.deepEqual(first, foldRangeAt(state.doc, 0, 4, 'javascript'), `${name}: before`);
      state = state.update({ changes: spec }).state;
      const held = state.field(foldMemo).length;
      assert.deepEqual(foldRangeKept(state, 0, 4, 'javascript'), foldRangeAt(state.doc, 0, 4, 'javascript'), name);
      assert.equal(held === 1 && state.field(foldMemo).length === 1, kept, `${name}: the range ${kept ? 'kept' : 'found anew'}`);
    }
  });

  test('many keys in the middle keep one range moving with the text', () => {
    let state = start();
    foldRangeKept(state, 0, 4, 'javascript');
    const entry = state.field(foldMemo)[0];
    for (let i = 0; i < 50; i++) state = state.update({ changes: { from: mid + i, insert: 'k' } }).state;
    assert.equal(state.field(foldMemo).length, 1);
    assert.deepEqual(foldRangeKept(state, 0, 4, 'javascript'), { from: entry.range.from + 50, to: entry.range.to + 50 });
    assert.deepEqual(foldRangeKept(state, 0, 4, 'javascript'), foldRangeAt(state.doc, 0, 4, 'javascript'));
    assert.equal(foldRangeKept(state, 0, 4, 'css') !== undefined && state.field(foldMemo).length, 2, 'another language: found anew');
  });
});

describe('highlighter cache through edits', () => {
  const lines = ['int a;', 'x /* open', 'inside', 'more', 'close */ y', 'after1', 'after2', 'after3', 'after4'];

  const filled = () => {
    const state = EditorState.create({ doc: lines.join('\n') });
    const cache = new LineTokenCache('c');
    cache.fill((i) => state.doc.line(i + 1).text, state.doc.lines, Infinity);
    return { state, cache };
  };
  const edit = (state, cache, changes) => {
    const tr = state.update({ changes });
    const seen = [];
    updateCache(cache, tr.changes, state.doc, tr.newDoc, (i) => {
      seen.push(i);
      return tr.newDoc.line(i + 1).text;
    });
    let st;
    for (let i = 0; i < tr.newDoc.lines; i++) {
      const r = tokenizeLine('c', tr.newDoc.line(i + 1).text, st);
      assert.deepEqual(cache.tokens[i], r.tokens, `line ${i}`);
      assert.equal(cache.states[i].kind, (st || { kind: 'none' }).kind, `state of line ${i}`);
      st = r.state;
    }
    assert.equal(cache.length, tr.newDoc.lines);
    return seen;
  };

  test('typing a letter inside a block comment re-tokenizes only that line', () => {
    const { state, cache } = filled();
    assert.deepEqual(edit(state, cache, { from: state.doc.line(3).from + 2, insert: 'zz' }), [2]);
  });

  test('closing the comment early re-tokenizes until the line after the old closer', () => {
    const { state, cache } = filled();
    // lines 2 to 4 change state; line 5 enters with "none" as before and is reused
    assert.deepEqual(edit(state, cache, { from: state.doc.line(3).to, insert: ' */' }), [2, 3, 4]);
  });

  test('adding a line inside the comment shifts the reused lines', () => {
    const { state, cache } = filled();
    assert.deepEqual(edit(state, cache, { from: state.doc.line(3).to, insert: '\nadded' }), [2, 3]);
  });

  test('closing the comment earlier re-tokenizes until the states meet', () => {
    const state = EditorState.create({ doc: lines.join('\n') });
    const cache = new LineTokenCache('c');
    cache.fill((i) => state.doc.line(i + 1).text, state.doc.lines, Infinity);
    const tr = state.update({ changes: { from: state.doc.line(2).to, insert: ' */' } });
    updateCache(cache, tr.changes, state.doc, tr.newDoc);
    assert.equal(cache.states[2].kind, 'none');
    assert.equal(cache.tokens[2].length, 0);
  });

  test('keys in a minified line of megabytes move its tokens; the later pass makes them exact', () => {
    const long = 'var a = "s"; f(1); /* c */ '.repeat(1000);
    let state = EditorState.create({ doc: ['int x;', long, 'x /* open', 'end */ y'].join('\n') });
    const cache = new LineTokenCache('javascript');
    cache.fill((i) => state.doc.line(i + 1).text, state.doc.lines, Infinity);
    const exact = (doc) => {
      const ref = new LineTokenCache('javascript');
      ref.fill((i) => doc.line(i + 1).text, doc.lines, Infinity);
      return ref;
    };
    const at = (n) => state.doc.line(2).from + n;
    // inserts, a replacement and a deletion inside the long line; then a line end typed in it
    for (const changes of [
      { from: at(5), insert: 'bb' },
      { from: at(600), to: at(603), insert: '"q"' },
      { from: at(12000), to: at(12040) },
      { from: at(4), insert: '/* ' },
    ]) {
      const tr = state.update({ changes });
      updateCache(cache, tr.changes, state.doc, tr.newDoc);
      state = tr.state;
      const line = state.doc.line(2);
      for (const t of cache.tokens[1]) assert.ok(t.start < t.end && t.end <= line.length, 'moved tokens stay inside the line');
      assert.deepEqual(cache.tokens[0], exact(state.doc).tokens[0]);
    }
    assert.ok(cache.stale.has(1), 'the long line waits for its pass');
    cache.refreshStale((i) => state.doc.line(i + 1).text, state.doc.lines);
    assert.deepEqual(cache.tokens, exact(state.doc).tokens, 'after the pass: as if tokenized from scratch');
    assert.deepEqual(cache.states, exact(state.doc).states);

    // a line end typed above it moves the stale line, which waits at its new place
    const tr = state.update({ changes: [{ from: at(7), insert: 'z' }] });
    updateCache(cache, tr.changes, state.doc, tr.newDoc);
    state = tr.state;
    const split = state.update({ changes: { from: state.doc.line(1).to, insert: '\nint y;' } });
    updateCache(cache, split.changes, state.doc, split.newDoc);
    state = split.state;
    assert.deepEqual([...cache.stale], [2]);
    assert.deepEqual(cache.tokens.slice(0, 2), exact(state.doc).tokens.slice(0, 2), 'the lines above it are exact at once');
    cache.refreshStale((i) => state.doc.line(i + 1).text, state.doc.lines);
    assert.equal(cache.stale.size, 0);
    assert.deepEqual(cache.tokens, exact(state.doc).tokens);
  });

  test('the large-document test', () => {
    assert.equal(isLargeDoc({ length: 32000000, lines: 1 }), false);
    assert.equal(isLargeDoc({ length: 32000001, lines: 1 }), true);
    assert.equal(isLargeDoc({ length: 10, lines: 1000001 }), true);
  });
});

describe('marks kept in the editor state', () => {
  const withBookmarks = (text, lines) => {
    const state = EditorState.create({ doc: text, extensions: [bookmarkField] });
    const kept = normalizeBookmarkLines(lines, state.doc.lines);
    return state.update({ effects: setBookmarksEffect.of(kept) }).state;
  };

  test('bookmarks [3, 3, -1, 2.5, 999] on 10 lines give [3]', () => {
    const state = withBookmarks(Array.from({ length: 10 }, (_, i) => 'line ' + i).join('\n'), [3, 3, -1, 2.5, 999]);
    assert.deepEqual(bookmarkLines(state), [3]);
  });

  test('a bookmark follows its line when a line is typed above it', () => {
    let state = withBookmarks('a\nb\nc\nd', [2, 0]);
    assert.deepEqual(bookmarkLines(state), [0, 2]);
    state = state.update({ changes: { from: 2, insert: 'new\n' } }).state;
    assert.deepEqual(bookmarkLines(state), [0, 3]);
  });

  test('change markers: line -1 is the first line deleted-top; an added mark wins over a deletion', () => {
    const kinds = changeMarkerKinds(
      [
        { line: -1, kind: 'deleted' },
        { line: 2, kind: 'deleted' },
        { line: 2, kind: 'added' },
        { line: 3, kind: 'modified' },
        { line: 3, kind: 'deleted' },
        { line: 9, kind: 'added' },
      ],
      5,
    );
    assert.deepEqual(
      [...kinds],
      [
        [0, 'deleted-top'],
        [2, 'added'],
        [3, 'modified'],
      ],
    );
  });

  test('search marks: typing before a word keeps the mark on it, typing inside widens it, deleting drops it', () => {
    const state = EditorState.create({ doc: 'one word two' });
    const marks = [{ from: 4, to: 8, cur: false }];
    const at = (changes) => mapSearchMarks(marks, state.update({ changes }).changes);
    assert.deepEqual(at({ from: 4, insert: 'x' }), [{ from: 5, to: 9, cur: false }]);
    assert.deepEqual(at({ from: 6, insert: 'x' }), [{ from: 4, to: 9, cur: false }]);
    assert.deepEqual(at({ from: 4, to: 8 }), []);
    const many = [0, 10, 20, 30].map((f) => ({ from: f, to: f + 5 }));
    assert.equal(firstMarkEndingAfter(many, 0), 0);
    assert.equal(firstMarkEndingAfter(many, 5), 1);
    assert.equal(firstMarkEndingAfter(many, 24), 2);
    assert.equal(firstMarkEndingAfter(many, 99), 4);
  });
});
