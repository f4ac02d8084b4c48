// The pure rules behind the minimap, the outline panel's filter, bookmarks,
// the tab-width prompt and snippet words.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  plainTone,
  minimapScale,
  rebuildDelay,
  cheapTone,
  tokenTone,
  indentColumns,
  lineAtY,
  frameOffset,
  analyseText,
  analysisJob,
  TONE_TYPES,
  DRAW_MAX_LINES,
  TOKENIZE_MAX_CHARS,
} from '../../web/editor/minimap.js';
import { tokenizeDocument } from '../../web/editor/highlight/index.js';
import { lineReader } from '../../web/editor/line-reader.js';
import { Text } from '@codemirror/state';
import { clampMinimapWidth, minimapMaxWidth } from '../../web/editor/minimap.feature.js';
import { filterOutline } from '../../web/editor/outline-panel.js';
import { outlineInSlices } from '../../web/editor/outline.feature.js';
import { outlineItems, outlineTrail } from '../../web/editor/outline.js';
import {
  normalizeBookmarks,
  toggleBookmark,
  stepBookmark,
  bookmarkPosition,
  linePreview,
  parseTabWidth,
  clampTabWidth,
} from '../../web/editor/view-options.feature.js';
import { wordBefore } from '../../web/editor/snippets.feature.js';

const COLS = { plain: 'P', comment: 'C', string: 'S', keyword: 'K', number: 'N', type: 'T', tag: 'G', heading: 'H', constant: 'X', del: 'D', add: 'A' };

describe('minimap tones and scale', () => {
  test('the plain tone darkens hexadecimal colours to 45 % and keeps other forms', () => {
    for (const [fg, want] of [
      ['#e0e0e0', 'rgb(101,101,101)'],
      ['#abc', 'rgb(77,84,92)'],
      ['#ABCDEF', 'rgb(77,92,108)'],
      ['rgb(1, 2, 3)', 'rgb(1, 2, 3)'],
      ['#abcd', '#abcd'],
      ['white', 'white'],
    ]) {
      assert.equal(plainTone(fg), want, fg);
    }
  });

  test('a line is 0.5 to 5 pixels high', () => {
    for (const [h, lines, want] of [
      [400, 10, 5],
      [400, 1000, 0.5],
      [400, 100, 4],
      [400, 0, 5],
      [400, 1_000_000, 0.5],
    ]) {
      assert.equal(minimapScale(h, lines), want, `${lines} lines`);
    }
  });

  test('the rebuild waits longer for longer texts', () => {
    for (const [lines, ms] of [
      [0, 250],
      [5000, 250],
      [5001, 500],
      [20000, 500],
      [20001, 1000],
    ]) {
      assert.equal(rebuildDelay(lines), ms, `${lines} lines`);
    }
  });

  test('the cheap rule: comment and string openers after white space, blank lines untoned', () => {
    for (const [line, want] of [
      ['', null],
      ['   \t', null],
      ['// x', 'C'],
      ['  /* x', 'C'],
      [' * x', 'C'],
      ['# x', 'C'],
      ['; x', 'C'],
      ['-- x', 'C'],
      ['% x', 'C'],
      ["' x", 'C'],
      ['"text"', 'S'],
      ['`tpl`', 'S'],
      ['- item', 'P'],
      ['code();', 'P'],
      ['/', 'P'],
      ['/ 2', 'P'],
      ['-', 'P'],
      ['\r', null],
      ['\u00a0\u3000// wide spaces', 'C'],
      ['\u2028"s"', 'S'],
      ['\u00e9t\u00e9', 'P'],
    ]) {
      assert.equal(cheapTone(line, COLS), want, JSON.stringify(line));
    }
  });

  test('token tone: the first colouring token wins, unset colours fall back to plain', () => {
    assert.deepEqual(TONE_TYPES, ['comment', 'string', 'keyword', 'number', 'type', 'tag', 'heading', 'constant', 'del', 'add']);
    assert.equal(tokenTone([], COLS), null);
    assert.equal(tokenTone([{ type: 'operator' }, { type: 'number' }, { type: 'comment' }], COLS), 'N');
    assert.equal(tokenTone([{ type: 'operator' }], COLS), 'P');
    assert.equal(tokenTone([{ type: 'keyword' }], { ...COLS, keyword: '' }), 'P');
  });

  test('indentation counts spaces as 1 and tabs as 4', () => {
    assert.equal(indentColumns('\t  x'), 6);
    assert.equal(indentColumns('x  '), 0);
  });

  test('the pointer line is clamped to the canvas and to the last line', () => {
    assert.equal(lineAtY(-50, 400, 0, 5, 10), 0);
    assert.equal(lineAtY(12, 400, 0, 5, 10), 2);
    assert.equal(lineAtY(399, 400, 0, 5, 10), 9);
    assert.equal(lineAtY(900, 400, 0, 0.5, 100), 99);
    assert.equal(lineAtY(10, 400, 100, 0.5, 10_000), 220);
  });

  test('the frame offset moves only to keep the frame visible', () => {
    assert.equal(frameOffset(0, 100, 20, 400, 1000), 0);
    assert.equal(frameOffset(0, 500, 20, 400, 1000), 120);
    assert.equal(frameOffset(300, 100, 20, 400, 1000), 100);
    assert.equal(frameOffset(0, 990, 20, 400, 1000), 600);
    assert.equal(frameOffset(50, 0, 6, 400, 100), 0);
  });

  test('a large text is toned by the cheap rule and only its first 200,000 lines', () => {
    const text = Array.from({ length: 300_000 }, (_, i) => (i % 2 ? '// c' : 'x')).join('\n');
    const got = analyseText(text, 'javascript', COLS);
    assert.equal(got.tokenized, false);
    assert.equal(got.n, DRAW_MAX_LINES);
    assert.equal(got.tones.length, DRAW_MAX_LINES);
    assert.deepEqual(got.tones.slice(0, 3), ['P', 'C', 'P']);
    const small = analyseText('let a = 1;\n\nplain', 'javascript', COLS);
    assert.equal(small.tokenized, true);
    assert.equal(small.tones[0], 'K');
    assert.equal(small.tones[1], null);
    assert.equal(analyseText('just words', 'plaintext', COLS).tones[0], null);
  });

  // A log or a diff past the size where other texts get the cheap rule keeps
  // its tokens' tones: the cheap rule would paint every line of it alike.
  test('a log or a diff of any size is toned line by line by its tokens', () => {
    const LOG = ['2026-12-16 12:00:00 INFO started', '2026-12-16 12:00:01 WARN slow', '2026-12-16 12:00:02 ERROR failed', 'no level here'];
    const DIFF = ['@@ -1 +1 @@', '-old', '+new', ' same'];
    for (const [lang, lines, tones] of [
      ['log', LOG, ['K', 'X', 'D', null]],
      ['diff', DIFF, ['P', 'D', 'A', null]],
    ]) {
      for (const repeat of [1, Math.ceil(TOKENIZE_MAX_CHARS / lines.join('\n').length) + 1]) {
        const text = Array.from({ length: repeat }, () => lines.join('\n')).join('\n');
        let clock = 0;
        const job = analysisJob(text, lang, COLS, () => (clock += 1), 50);
        while (!job.step());
        assert.equal(job.tokenized, true, `${lang} × ${repeat}`);
        assert.deepEqual(job.tones.slice(-4), tones, `${lang} × ${repeat}`);
      }
    }
  });

  test('the sliced analysis gives the tones of the whole pass, a slice at a time', () => {
    const text = Array.from({ length: 30_000 }, (_, i) => (i % 3 === 0 ? '/* open' : i % 3 === 1 ? 'still comment */ x' : 'let y = "s";')).join('\n');
    // The whole document tokenized at once, and its lines split at once.
    const tones = tokenizeDocument('javascript', text).lines.map((tokens) => tokenTone(tokens, COLS));
    const indents = text.split('\n').map(indentColumns);
    let clock = 0;
    const job = analysisJob(text, 'javascript', COLS, () => (clock += 1), 10);
    let slices = 0;
    while (!job.step()) slices++;
    assert.ok(slices > 5, `${slices} slices`);
    assert.deepEqual(job.tones, tones);
    assert.deepEqual([...job.indents], indents);
    assert.equal(job.tokenized, true);
    assert.equal(analyseText(`${text}\n`, 'javascript', COLS).lines, 30_001, 'a closing line feed starts one more line');
  });

  test('a line reader of a string and of an editor snapshot give the lines a split gives', () => {
    for (const text of ['', 'a', 'a\n', '\n\nb', 'x\ny\n', 'only one long line '.repeat(50)]) {
      for (const [kind, source] of [
        ['string', text],
        ['snapshot', Text.of(text.split('\n'))],
      ]) {
        const r = lineReader(source);
        const got = Array.from({ length: r.count }, () => r.next());
        assert.deepEqual([got, r.length, r.next()], [text.split('\n'), text.length, ''], `${kind} ${JSON.stringify(text.slice(0, 12))}`);
      }
    }
    const text = 'let a = 1;\n/* c\n d */\n  "s"\n';
    const fromSnapshot = analyseText(lineReader(Text.of(text.split('\n'))), 'javascript', COLS);
    const fromString = analyseText(text, 'javascript', COLS);
    assert.deepEqual([fromSnapshot.tones, [...fromSnapshot.indents]], [fromString.tones, [...fromString.indents]]);
  });

  test('the grip keeps the width between 60 and half the host or window', () => {
    assert.equal(minimapMaxWidth(1000, 800), 400);
    assert.equal(minimapMaxWidth(100, 800), 60);
    for (const [w, host, win, want] of [
      [10, 1000, 1000, 60],
      [700, 1000, 1000, 500],
      [700, 1000, 600, 300],
      [150, 1000, 1000, 150],
      [200, 80, 80, 60],
    ]) {
      assert.equal(clampMinimapWidth(w, host, win), want, `${w} in ${host}/${win}`);
    }
  });
});

describe('outline filter and trail', () => {
  const items = outlineItems('python', 'class Shape:\n    def area(self):\n        pass\n\ndef main():\n    pass\n');

  test('a blank filter keeps the order; a filter keeps fuzzy matches, best first', () => {
    assert.deepEqual(
      filterOutline(items, '  ').map((s) => s.item.name),
      ['Shape', 'area', 'main'],
    );
    assert.deepEqual(
      filterOutline(items, 'ma').map((s) => s.item.name),
      ['main'],
    );
    assert.deepEqual(filterOutline(items, 'zzz'), []);
  });

  test('a long text outlined in slices gives the items of one pass', async () => {
    for (const [lang, line] of [
      ['python', (i) => (i % 50 === 0 ? 'class C' + i + ':' : i % 10 === 0 ? '    def m' + i + '(self):' : '        pass')],
      ['markdown', (i) => (i % 7 === 0 ? '#'.repeat((i % 3) + 1) + ' H' + i : 'text')],
    ]) {
      const text = Array.from({ length: 9000 }, (_, i) => line(i)).join('\n');
      let clock = 0;
      const pending = [];
      const got = await new Promise((resolve) => {
        outlineInSlices(
          lang,
          text,
          resolve,
          () => (clock += 10),
          (fn) => pending.push(fn),
        );
        while (pending.length) pending.shift()();
      });
      assert.ok(clock > 30, 'more than one slice');
      assert.deepEqual(got, outlineItems(lang, text), lang);
    }
  });

  test('chunk edges: symbols on the lines around each cut and a closing line feed keep their lines', async () => {
    const drain = (lang, text) =>
      new Promise((resolve) => {
        const pending = [];
        outlineInSlices(
          lang,
          text,
          resolve,
          () => 0,
          (fn) => pending.push(fn),
        );
        while (pending.length) pending.shift()();
      });
    const line = (i) => ([0, 1998, 1999, 2000, 2001, 3999, 4000].includes(i) ? `function f${i}() {` : '  x();');
    for (const count of [1, 1999, 2000, 2001, 4000, 4001]) {
      for (const tail of ['', '\n']) {
        const text = Array.from({ length: count }, (_, i) => line(i)).join('\n') + tail;
        assert.deepEqual(await drain('javascript', text), outlineItems('javascript', text), `${count} lines${tail ? ' and a line feed' : ''}`);
      }
    }
    assert.deepEqual(await drain('javascript', ''), []);
  });

  test('the trail on the method line is class then method; after the function only the function', () => {
    assert.deepEqual(
      outlineTrail(items, 2).map((i) => i.name),
      ['Shape', 'area'],
    );
    assert.deepEqual(
      outlineTrail(items, 5).map((i) => i.name),
      ['main'],
    );
  });
});

describe('bookmarks', () => {
  test('normalised lists hold each non-negative integer once, ascending', () => {
    assert.deepEqual(normalizeBookmarks([5, 2, 5, -1, 1.5, '3', null, 0]), [0, 2, 5]);
    assert.deepEqual(normalizeBookmarks('x'), []);
  });

  test('toggle adds and removes; a bad line leaves the list normalised', () => {
    assert.deepEqual(toggleBookmark([], 5), [5]);
    assert.deepEqual(toggleBookmark(toggleBookmark([], 5), 5), []);
    assert.deepEqual(toggleBookmark([9, 1], 4), [1, 4, 9]);
    assert.deepEqual(toggleBookmark([9, 1, 1], -2), [1, 9]);
    assert.deepEqual(toggleBookmark([9, 1], 2.5), [1, 9]);
  });

  test('step forward and backward with wrap at both ends', () => {
    const marks = [4, 19];
    for (const [line, dir, want] of [
      [0, 1, 4],
      [4, 1, 19],
      [19, 1, 4],
      [30, 1, 4],
      [30, -1, 19],
      [19, -1, 4],
      [4, -1, 19],
      [0, -1, 19],
    ]) {
      assert.equal(stepBookmark(marks, line, dir), want, `${line} ${dir}`);
    }
    assert.equal(stepBookmark([], 3, 1), null);
    assert.equal(bookmarkPosition(marks, 19), 2);
  });

  test('the line preview folds white space and cuts at 69 characters with an ellipsis', () => {
    assert.equal(linePreview('  a \t b  '), 'a b');
    const long = 'x'.repeat(100);
    assert.equal(linePreview(long), 'x'.repeat(69) + '…');
    assert.equal(linePreview('y'.repeat(70)), 'y'.repeat(70));
    assert.equal(linePreview('a'.repeat(68) + '  b' + 'c'.repeat(10)), 'a'.repeat(68) + '…');
  });
});

describe('tab width', () => {
  test('the prompt refuses what is not a number from 1 to 100; the width is rounded', () => {
    for (const [typed, want] of [
      ['0', null],
      ['101', null],
      ['abc', null],
      ['', null],
      ['-3', null],
      ['2.6', 2.6],
      ['100', 100],
      [' 8 ', 8],
    ]) {
      assert.equal(parseTabWidth(typed), want, typed);
    }
    assert.equal(clampTabWidth(2.6), 3);
    assert.equal(clampTabWidth(0.4), 1);
    assert.equal(clampTabWidth(500), 100);
  });
});

describe('snippet words', () => {
  test('the word before the caret is the run of letters, digits and "_"', () => {
    assert.deepEqual(wordBefore('x = for', 7), [4, 'for']);
    assert.deepEqual(wordBefore('a.b_2', 5), [2, 'b_2']);
    assert.deepEqual(wordBefore('a(', 2), [2, '']);
    assert.deepEqual(wordBefore('', 0), [0, '']);
  });
});
