// The CodeMirror engine in headless Chromium: typing, history, the engine's
// own keys, folding, completion, highlighting under two skins, read-only
// mode, linked views, bookmarks, hover and the engine switch.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
let page;
before(async () => {
  site = await startSite();
  page = await site.boot();
  // These engines stand alone beside the page's own documents: the page's key
  // map (which runs its commands on the active document) is taken down so the
  // keys reach the engine under test.
  await page.evaluate(() => document.querySelector('#app').editorApp.stop());
  // A fresh host per test; the engines come from the unbundled modules.
  await page.evaluate(async () => {
    window.tv = {
      ...(await import('/src/editor/engines.js')),
      ...(await import('/src/skins/engine.js')),
    };
    window.mk = (options = {}, text = '') => {
      const host = document.createElement('div');
      host.className = 'editor-host';
      host.style.cssText = 'position:fixed;left:0;top:0;width:700px;height:400px;z-index:50';
      document.body.append(host);
      const ed = window.tv.createEditor('cm6', host, options);
      host.append(ed.el);
      if (text) ed.setValue(text);
      window.ed = ed;
      return ed;
    };
    window.clean = () => {
      for (const h of document.querySelectorAll('body > .editor-host')) h.remove();
    };
  });
});
after(async () => {
  await site?.close();
});

const value = () => page.evaluate(() => window.ed.getValue());
const fresh = async (options, text, lang) => {
  await page.evaluate(
    ({ options, text, lang }) => {
      window.clean();
      const ed = window.mk(options, text);
      if (lang) ed.setLanguage(lang);
      ed.focus();
    },
    { options, text, lang },
  );
  await page.click('body > .editor-host .cm-content');
};

describe('typing and history', () => {
  test('typed text shows; undo and redo step through it; onChange and onCursor fire', async () => {
    await fresh({}, '');
    await page.evaluate(() => {
      window.calls = { change: 0, cursor: [] };
      window.ed.onChange = () => window.calls.change++;
      window.ed.onCursor = (s) => window.calls.cursor.push(s);
    });
    await page.keyboard.type('hello');
    assert.equal(await value(), 'hello');
    const calls = await page.evaluate(() => window.calls);
    assert.equal(calls.change, 5);
    assert.deepEqual(calls.cursor.at(-1), { line: 1, col: 6, totalLines: 1, length: 5, large: false });
    await page.keyboard.press('Control+z');
    assert.equal(await value(), '');
    await page.keyboard.press('Control+y');
    assert.equal(await value(), 'hello');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+Shift+z');
    assert.equal(await value(), 'hello');
  });

  test('edit with the text already there adds no undo step but applies the selection', async () => {
    await fresh({}, 'abc def');
    const out = await page.evaluate(() => {
      const ed = window.ed;
      ed.edit(0, 3, 'XYZ');
      ed.edit(0, 3, 'XYZ', 'select');
      const sel = [ed.selectionStart(), ed.selectionEnd()];
      ed.undo();
      return { sel, text: ed.getValue() };
    });
    assert.deepEqual(out, { sel: [0, 3], text: 'abc def' });
  });

  test('replaceAll changes only the differing middle, keeps the caret and is one undo step', async () => {
    await fresh({}, 'line one\nline two\nline three');
    const out = await page.evaluate(() => {
      const ed = window.ed;
      ed.setBookmarks([2]);
      ed.setSelection(12);
      const seen = [];
      ed.onDocChanges = (c) => seen.push(c);
      ed.replaceAll('line one\nline 2\nline three');
      const after = { text: ed.getValue(), caret: ed.selectionStart(), marks: ed.bookmarks() };
      ed.replaceAll(ed.getValue());
      ed.undo();
      return { after, changes: seen[0], undone: ed.getValue() };
    });
    assert.deepEqual(out.after, { text: 'line one\nline 2\nline three', caret: 12, marks: [2] });
    assert.deepEqual(out.changes, [{ range: { start: { line: 1, character: 5 }, end: { line: 1, character: 8 } }, text: '2' }]);
    assert.equal(out.undone, 'line one\nline two\nline three');
  });
});

describe('offsets, lines and the view', () => {
  test('offsets clamp, lines count from 1 in gotoLine, and snapshots compare by content', async () => {
    await fresh({ tabWidth: 4 }, 'ab\n\tcd\nlast line');
    const out = await page.evaluate(() => {
      const ed = window.ed;
      const r = {};
      r.offsetBeyond = ed.offsetOf(99, 0);
      r.offsetNeg = ed.offsetOf(-3, 1);
      r.offsetClamp = ed.offsetOf(1, 99);
      r.position = ed.positionOf(5);
      r.lineCol = ed.lineColOf(5);
      ed.gotoLine(0);
      r.goto0 = ed.selectionStart();
      ed.gotoLine(2, 1000);
      r.gotoEnd = [ed.selectionStart(), ed.status().col];
      ed.gotoOffset(-5);
      r.gotoOffset = ed.selectionStart();
      r.lineText = [ed.lineText(1), ed.lineText(7), ed.docLength()];
      const snap = ed.snapshot();
      ed.edit(0, 0, 'x');
      r.changed = ed.sameAs(snap);
      ed.undo();
      r.back = ed.sameAs(snap);
      r.visible = ed.visibleLines() >= 1;
      ed.setValue('');
      r.empty = ed.status();
      return r;
    });
    assert.deepEqual(out, {
      offsetBeyond: 16,
      offsetNeg: 1,
      offsetClamp: 6,
      position: { line: 1, character: 2 },
      lineCol: { line: 1, col: 5 },
      goto0: 0,
      gotoEnd: [6, 7],
      gotoOffset: 0,
      lineText: ['\tcd', '', 16],
      changed: false,
      back: true,
      visible: true,
      empty: { line: 1, col: 1, totalLines: 1, length: 0, large: false },
    });
  });

  test('scrollToLine puts a line at the top; listeners hear the scroll', async () => {
    await fresh({}, Array.from({ length: 400 }, (_, i) => 'line ' + i).join('\n'));
    const out = await page.evaluate(async () => {
      const ed = window.ed;
      let heard = 0;
      const off = ed.addScrollListener(() => heard++);
      ed.onScroll = () => heard++;
      ed.scrollToLine(100);
      await new Promise((r) => setTimeout(r, 200));
      const top = ed.topLine();
      off();
      return { top, heard: heard >= 2 };
    });
    assert.ok(Math.abs(out.top - 100) <= 1, `top ${out.top}`);
    assert.ok(out.heard);
  });
});

describe('long lines without wrapping', () => {
  // The content box is sized from outside (its inline size contained, its
  // minimum set from the overflow) so a key does not make the browser measure
  // every line; it must still reach the end of the longest line, so that line
  // backgrounds and clicks span it, grow as a line does and fit after a deletion.
  const geometry = () =>
    page.evaluate(async () => {
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const { contentDOM, scrollDOM } = window.ed.view;
      const lines = [...contentDOM.querySelectorAll('.cm-line')];
      const long = lines.reduce((a, b) => (b.textContent.length > a.textContent.length ? b : a));
      const range = document.createRange();
      range.selectNodeContents(long);
      const rects = [...range.getClientRects()];
      // From the content's left edge, so a horizontal scroll does not count.
      const left = contentDOM.getBoundingClientRect().left;
      return {
        contain: getComputedStyle(contentDOM).contain,
        textRight: Math.max(...rects.map((r) => r.right)) - left,
        lineRight: long.getBoundingClientRect().right - left,
        contentWidth: contentDOM.getBoundingClientRect().width,
        viewWidth: scrollDOM.clientWidth,
      };
    });

  test('the content reaches the longest line, grows with it, fits after a deletion and lets go when wrapping', async () => {
    const short = Array.from({ length: 20 }, (_, i) => 'line ' + i);
    await fresh({ wordWrap: false }, [...short.slice(0, 10), 'w'.repeat(300), ...short.slice(10)].join('\n'));
    let g = await geometry();
    assert.equal(g.contain, 'inline-size');
    assert.ok(g.lineRight >= g.textRight, `line ends at ${g.lineRight}, its text at ${g.textRight}`);

    await page.evaluate(() => {
      const line = window.ed.view.state.doc.line(11);
      window.ed.view.dispatch({ selection: { anchor: line.to } });
      window.ed.focus();
    });
    await page.keyboard.type('x'.repeat(60));
    const grown = await geometry();
    assert.ok(grown.textRight > g.textRight, 'the line grew');
    assert.ok(grown.lineRight >= grown.textRight, `line ends at ${grown.lineRight}, its text at ${grown.textRight}`);

    await page.evaluate(() => {
      const line = window.ed.view.state.doc.line(11);
      window.ed.view.dispatch({ changes: { from: line.from, to: line.to, insert: 'short again' } });
    });
    await page.waitForFunction(
      () => {
        const { contentDOM, scrollDOM } = window.ed.view;
        return contentDOM.getBoundingClientRect().width <= scrollDOM.clientWidth;
      },
      null,
      { timeout: 10_000 },
    );

    await page.evaluate(() => window.ed.setWordWrap(true));
    g = await geometry();
    assert.equal(g.contain, 'none');
    assert.ok(g.contentWidth <= g.viewWidth);
  });
});

describe('the engine keys', () => {
  test('Tab inserts a tab or spaces to the next stop; Shift+Tab outdents; Tab with a selection indents', async () => {
    await fresh({ insertSpaces: true, tabWidth: 4 }, 'abcdef');
    await page.keyboard.press('End');
    await page.keyboard.press('Tab');
    assert.equal(await value(), 'abcdef  ');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await value(), 'abcdef  ', 'outdent with nothing before the caret to take');
    await page.evaluate(() => window.ed.setValue('a\nb'));
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Tab');
    assert.equal(await value(), '    a\n    b');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await value(), 'a\nb');
    await fresh({}, 'x');
    await page.keyboard.press('Home');
    await page.keyboard.press('Tab');
    assert.equal(await value(), '\tx');
  });

  test('Enter keeps the indentation up to the caret', async () => {
    await fresh({}, '    word');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('next');
    assert.equal(await value(), '    word\n    next');
  });

  test('Home and End go to the document ends; with Shift they act on the line', async () => {
    await fresh({}, 'one\ntwo three\nfour');
    await page.evaluate(() => window.ed.setSelection(8));
    await page.keyboard.press('Home');
    assert.deepEqual(await page.evaluate(() => [window.ed.selectionStart(), window.ed.selectionEnd()]), [0, 0]);
    await page.keyboard.press('End');
    assert.equal(await page.evaluate(() => window.ed.selectionStart()), 18);
    await page.evaluate(() => window.ed.setSelection(8));
    await page.keyboard.press('Shift+Home');
    assert.deepEqual(await page.evaluate(() => [window.ed.selectionStart(), window.ed.selectionEnd()]), [4, 8]);
    await page.evaluate(() => window.ed.setSelection(8));
    await page.keyboard.press('Shift+End');
    assert.deepEqual(await page.evaluate(() => [window.ed.selectionStart(), window.ed.selectionEnd()]), [8, 13]);
  });

  test('Ctrl+/ comments with the language marker and uncomments again', async () => {
    await fresh({}, 'a\nb\nc');
    await page.evaluate(() => {
      window.ed.lineCommentMarker = '//';
      window.ed.setSelection(0, 3);
    });
    await page.keyboard.press('Control+/');
    assert.equal(await value(), '//a\n//b\nc');
    await page.keyboard.press('Control+/');
    assert.equal(await value(), 'a\nb\nc');
    await page.evaluate(() => (window.ed.lineCommentMarker = ''));
    await page.keyboard.press('Control+/');
    assert.equal(await value(), 'a\nb\nc', 'without a marker the key does nothing here');
  });

  test('duplicate, delete and select line', async () => {
    await fresh({}, 'ab\ncd');
    const out = await page.evaluate(() => {
      const ed = window.ed;
      ed.setSelection(1);
      ed.duplicateLine();
      const dup = [ed.getValue(), ed.selectionStart()];
      ed.deleteLine();
      const del = ed.getValue();
      ed.selectLine();
      return { dup, del, sel: [ed.selectionStart(), ed.selectionEnd()] };
    });
    assert.deepEqual(out, { dup: ['ab\nab\ncd', 4], del: 'ab\ncd', sel: [3, 5] });
  });
});

describe('folding, completion and highlighting', () => {
  test('a bracket block folds to a placeholder and unfolds again', async () => {
    await fresh({}, 'function f() {\n  a();\n  b();\n}\nx', 'javascript');
    const folded = await page.evaluate(() => {
      window.ed.setSelection(3);
      window.ed.fold('fold');
      return document.querySelectorAll('body > .editor-host .cm-foldPlaceholder').length;
    });
    assert.equal(folded, 1);
    const text = await page.evaluate(() => document.querySelector('body > .editor-host .cm-content').innerText);
    assert.ok(!text.includes('a();'), text);
    const unfolded = await page.evaluate(() => {
      window.ed.fold('unfoldAll');
      return document.querySelectorAll('body > .editor-host .cm-foldPlaceholder').length;
    });
    assert.equal(unfolded, 0);
  });

  test('completion offers document words after two characters, at most 60, and language words', async () => {
    const words = Array.from({ length: 100 }, (_, i) => 'zeta' + i).join(' ');
    await fresh({}, words + '\n', 'c');
    await page.keyboard.press('End');
    await page.keyboard.type('z');
    await page.waitForTimeout(400);
    assert.equal(await page.locator('.cm-tooltip-autocomplete').count(), 0, 'one character opens nothing');
    await page.keyboard.type('e');
    await page.waitForSelector('.cm-tooltip-autocomplete li');
    const shown = await page.locator('.cm-tooltip-autocomplete li').count();
    assert.ok(shown > 0 && shown <= 60, `shown ${shown}`);
    await page.keyboard.press('Escape');
    await page.keyboard.type(' wh');
    await page.waitForSelector('.cm-tooltip-autocomplete li');
    const labels = await page.locator('.cm-tooltip-autocomplete li').allInnerTexts();
    assert.ok(labels.includes('while'), labels.join(','));
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.ed.setAutocomplete(false));
    await page.keyboard.type(' wh');
    await page.waitForTimeout(400);
    assert.equal(await page.locator('.cm-tooltip-autocomplete').count(), 0);
  });

  test('keywords are coloured by the skin, and the colour follows a skin change', async () => {
    await fresh({}, 'int main(void) { return 0; } /* note */', 'c');
    const colour = () =>
      page.evaluate(() => {
        const kw = document.querySelector('body > .editor-host .tok-keyword');
        const cm = document.querySelector('body > .editor-host .tok-comment');
        return kw && cm ? [kw.textContent, getComputedStyle(kw).color, getComputedStyle(cm).fontStyle] : null;
      });
    await page.evaluate(() => window.tv.applySkin(window.tv.skinById('pellory')));
    const dark = await colour();
    await page.evaluate(() => window.tv.applySkin(window.tv.skinById('daylight')));
    const bright = await colour();
    assert.ok(dark && bright, 'keywords and comments are marked');
    assert.equal(dark[2], 'italic');
    assert.notEqual(dark[1], bright[1]);
    const vars = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--tok-keyword').trim());
    assert.ok(vars, 'the skin sets the keyword colour');
    await page.evaluate(() => window.tv.applySkin(window.tv.skinById('pellory')));
  });

  test("the caret and the selection take the skin's colours, a lone caret from the page and the rest drawn", async () => {
    await fresh({}, 'alpha beta\ngamma delta\nepsilon', 'plaintext');
    await page.evaluate(() => window.tv.applySkin({ id: 'marks', name: 'Marks', dark: true, vars: { fg: '#12ab34', selection: '#5a1e7f' } }));
    await page.evaluate(() => {
      window.shown = () => {
        const host = document.querySelector('body > .editor-host');
        const sel = host.querySelector('.cm-selectionBackground');
        return {
          caretColour: getComputedStyle(host.querySelector('.cm-content')).caretColor,
          drawnCarets: host.querySelectorAll('.cm-cursor').length,
          selection: sel ? getComputedStyle(sel).backgroundColor : null,
        };
      };
    });
    const hidden = 'rgba(0, 0, 0, 0)';
    const cases = [
      ['a lone caret: the page shows it in the text colour', [[3, 3]], { caretColour: 'rgb(18, 171, 52)', drawnCarets: 0, selection: null }],
      ['a selected stretch: drawn in the selection colour', [[0, 8]], { caretColour: hidden, drawnCarets: 1, selection: 'rgb(90, 30, 127)' }],
      [
        'two carets: both drawn',
        [
          [1, 1],
          [13, 13],
        ],
        { caretColour: hidden, drawnCarets: 2, selection: null },
      ],
      ['back to one caret', [[5, 5]], { caretColour: 'rgb(18, 171, 52)', drawnCarets: 0, selection: null }],
    ];
    for (const [name, ranges, want] of cases) {
      await page.evaluate((ranges) => {
        const S = window.ed.view.state.selection.constructor;
        window.ed.view.dispatch({
          selection: S.create(
            ranges.map(([a, h]) => S.range(a, h)),
            0,
          ),
        });
      }, ranges);
      // The drawn layers follow in the engine's next measuring pass.
      await page.waitForFunction((want) => JSON.stringify(window.shown()) === JSON.stringify(want), want, { timeout: 20000 }).catch(() => {});
      assert.deepEqual(await page.evaluate(() => window.shown()), want, name);
    }
    await page.evaluate(() => window.tv.applySkin(window.tv.skinById('pellory')));
  });

  test('line-end symbols show with whitespace display; past 32,000,000 characters only they remain', async () => {
    await fresh({ showWhitespace: true }, 'int a;\nint b;', 'c');
    const eols = await page.evaluate(() => document.querySelectorAll('body > .editor-host .tok-eol').length);
    assert.equal(eols, 2);
    const at = await page.evaluate(async () => {
      const ed = window.ed;
      const head = 'int a;\n';
      const probe = () => ({
        large: ed.isLarge(),
        keywords: document.querySelectorAll('body > .editor-host .tok-type').length,
        eols: document.querySelectorAll('body > .editor-host .tok-eol').length > 0,
      });
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      ed.setValue(head + 'x'.repeat(32000000 - head.length));
      await frame();
      const limit = probe();
      ed.setValue(head + 'x'.repeat(32000001 - head.length));
      await frame();
      const above = probe();
      ed.setValue('');
      return { limit, above };
    });
    assert.deepEqual(at, {
      limit: { large: false, keywords: 1, eols: true },
      above: { large: true, keywords: 0, eols: true },
    });
  });
});

describe('special characters', () => {
  test('control and invisible characters show as named placeholders, in short and long lines and after typing beside them', async () => {
    // A short line with a bell and a zero-width space; a line of 60,000
    // characters with an escape in its middle, the caret just after it.
    const long = 'ab '.repeat(10_000) + '\u001b' + 'cd '.repeat(10_000);
    await fresh({}, `x\u0007y\u200bz\n${long}`, 'javascript');
    const shown = () => page.evaluate(() => [...document.querySelectorAll('body > .editor-host .cm-specialChar')].map((s) => [s.textContent, s.title]));
    const want = [
      ['\u2407', 'Control character bell'],
      ['\u2022', 'Control character zero width space'],
      ['\u241b', 'Control character escape'],
    ];
    await page.evaluate((at) => window.ed.setSelection(at), 8 + 30_001);
    await page.waitForFunction(() => document.querySelectorAll('body > .editor-host .cm-specialChar').length === 3);
    assert.deepEqual(await shown(), want);
    await page.keyboard.type('q');
    await page.keyboard.insertText('\u0008');
    await page.waitForFunction(() => document.querySelectorAll('body > .editor-host .cm-specialChar').length === 4);
    assert.deepEqual(await shown(), [...want, ['\u2408', 'Control character backspace']], 'a typed control character shows, the others stay');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Control+Home');
    await page.keyboard.insertText('\u000b');
    // The long line's middle is out of view now: the short line's three show.
    await page.waitForFunction(() => document.querySelector('body > .editor-host .cm-specialChar')?.title === 'Control character vertical tab');
    assert.deepEqual(await shown(), [['\u240b', 'Control character vertical tab'], ...want.slice(0, 2)], 'typed in a short line');
  });
});

describe('read-only, linked views and marks', () => {
  test('a read-only engine refuses typing, edit and replaceAll but takes setValue', async () => {
    await fresh({}, 'fixed');
    await page.evaluate(() => window.ed.setReadOnly(true));
    await page.keyboard.type('xx');
    const out = await page.evaluate(() => {
      const ed = window.ed;
      ed.edit(0, 0, 'A');
      ed.replaceAll('B');
      const before = ed.getValue();
      ed.setValue('new text');
      return { before, after: ed.getValue(), ro: ed.isReadOnly() };
    });
    assert.deepEqual(out, { before: 'fixed', after: 'new text', ro: true });
  });

  test('linked views share edits; undo in one does not undo the other', async () => {
    const out = await page.evaluate(() => {
      window.clean();
      const a = window.mk({}, 'shared');
      const b = window.tv.createEditor('cm6', null, {});
      a.el.parentNode.append(b.el);
      b.setValue('other');
      const self = a.link(a);
      const linked = a.link(b);
      const taken = b.getValue();
      a.edit(6, 6, ' text');
      const seen = b.getValue();
      b.undo();
      const afterOtherUndo = [a.getValue(), b.getValue()];
      b.edit(0, 0, '>');
      a.undo();
      const afterOwnUndo = [a.getValue(), b.getValue()];
      a.setValue('fresh');
      const both = [a.getValue(), b.getValue(), a.isLinked()];
      b.dispose();
      return { self, linked, taken, seen, afterOtherUndo, afterOwnUndo, both, unlinked: a.isLinked() };
    });
    assert.deepEqual(out, {
      self: false,
      linked: true,
      taken: 'shared',
      seen: 'shared text',
      afterOtherUndo: ['shared text', 'shared text'],
      afterOwnUndo: ['>shared', '>shared'],
      both: ['fresh', 'fresh', true],
      unlinked: false,
    });
  });

  test('bookmarks keep their line index through setValue; the gutter press reports the line', async () => {
    await fresh({}, Array.from({ length: 12 }, (_, i) => 'l' + i).join('\n'));
    const out = await page.evaluate(() => {
      const ed = window.ed;
      ed.setBookmarks([3, 3, -1, 2.5, 999, 10]);
      const set = ed.bookmarks();
      ed.setValue('a\nb\nc\nd\ne');
      const kept = ed.bookmarks();
      const pressed = [];
      ed.onGutterBookmark = (line) => pressed.push(line);
      const el = document.querySelectorAll('body > .editor-host .tv-bm-gutter .cm-gutterElement')[2];
      el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }));
      return { set, kept, pressed, markers: document.querySelectorAll('body > .editor-host .tv-bm').length };
    });
    assert.deepEqual(out, { set: [3, 10], kept: [3], pressed: [1], markers: 1 });
  });

  test('search, line and change marks draw with their classes', async () => {
    await fresh({}, 'one two one\nline2\nline3');
    const out = await page.evaluate(() => {
      const ed = window.ed;
      ed.setSearchLen(3);
      ed.setSearchMatches([0, 8], 1);
      ed.setLineMarks([
        { line: 1, kind: 'add' },
        { line: 9, kind: 'del' },
      ]);
      ed.setChangeMarks([
        { line: -1, kind: 'deleted' },
        { line: 2, kind: 'modified' },
      ]);
      const q = (s) => [...document.querySelectorAll('body > .editor-host ' + s)];
      return {
        search: q('.cm-tv-search').map((e) => [e.textContent, e.classList.contains('cm-tv-search-cur')]),
        lines: q('.cm-tv-diff-add').length,
        changes: q('.tv-chg').map((e) => e.className),
      };
    });
    assert.deepEqual(out, {
      search: [
        ['one', false],
        ['one', true],
      ],
      lines: 1,
      changes: ['tv-chg tv-chg-deleted-top', 'tv-chg tv-chg-modified'],
    });
  });

  test('diagnostics underline their ranges with a lint gutter; spelling marks follow the source', async () => {
    await fresh({}, 'int x = y;\nteh word');
    const lint = await page.evaluate(() => {
      const ed = window.ed;
      ed.setDiagnostics([{ from: 8, to: 9, severity: 'error', message: 'unknown y', source: 'cc' }]);
      const q = (s) => document.querySelectorAll('body > .editor-host ' + s).length;
      const r = { ranges: q('.cm-lintRange-error'), gutter: q('.cm-gutter-lint'), has: ed.hasDiagnostics };
      ed.setValue('teh word');
      r.afterSet = [q('.cm-gutter-lint'), ed.hasDiagnostics];
      ed.setSpellSource((text) => {
        const at = text.indexOf('teh');
        return at < 0 ? [] : [{ from: at, to: at + 3, message: 'Misspelled' }];
      });
      return r;
    });
    assert.deepEqual(lint, { ranges: 1, gutter: 1, has: true, afterSet: [0, false] });
    await page.waitForSelector('body > .editor-host .cm-spell', { timeout: 20000 });
    const spell = await page.evaluate(() => [...document.querySelectorAll('body > .editor-host .cm-spell')].map((e) => e.textContent));
    assert.deepEqual(spell, ['teh']);
  });

  test('a long hover answer is cut to 4,000 characters and "…", inserted as text', async () => {
    await fresh({}, 'hover over me');
    await page.evaluate(() => window.ed.setHoverSource(async () => '<b>' + 'x'.repeat(5000)));
    const box = await page.locator('body > .editor-host .cm-line').first().boundingBox();
    await page.mouse.move(box.x + 40, box.y + box.height / 2);
    await page.waitForSelector('.tv-hover', { timeout: 20000 });
    const text = await page.evaluate(() => document.querySelector('.tv-hover').textContent);
    assert.equal(text.length, 4001);
    assert.ok(text.startsWith('<b>') && text.endsWith('…'));
    assert.equal(await page.evaluate(() => document.querySelector('.tv-hover b')), null);
  });
});

describe('the controller', () => {
  test('start shows one untitled editor; the engine switch keeps text and selection', async () => {
    const p = await site.boot();
    const out = await p.evaluate(async () => {
      const { EditorApp } = await import('/src/shell/app.js');
      const root = document.createElement('div');
      document.body.append(root);
      const app = new EditorApp(root);
      await app.start();
      const doc = app.docs[0];
      const first = doc.editor;
      first.setValue('int x;\nint y;');
      first.setSelection(2, 5);
      doc.language = 'c';
      app.editor.applyDocLanguage(doc);
      const marker = first.lineCommentMarker;
      app.editor.toggleEngine();
      const ed = doc.editor;
      return {
        count: app.docs.length,
        name: doc.name,
        marker,
        replaced: ed !== first && !first.el.isConnected && ed.el.isConnected,
        text: ed.getValue(),
        sel: [ed.selectionStart(), ed.selectionEnd()],
        language: ed.getLanguage(),
        engine: app.editor.engine,
        stored: localStorage.getItem('torvane.editorEngine'),
        toast: app.toastEl.textContent,
        commands: app.commands.commands.filter((c) => c.id === 'editor.engine').map((c) => [c.title, c.menu]),
      };
    });
    assert.equal(out.count, 1);
    assert.equal(out.name, 'Untitled');
    assert.equal(out.marker, '//');
    assert.ok(out.replaced);
    assert.equal(out.text, 'int x;\nint y;');
    assert.deepEqual(out.sel, [2, 5]);
    assert.equal(out.language, 'c');
    assert.equal(out.engine, 'classic');
    assert.equal(out.stored, '"classic"');
    assert.equal(out.toast, 'Classic editor engine on (undo history restarts)');
    assert.deepEqual(out.commands, [['Classic editor engine (on/off)', 'Config']]);
    await p.context().close();
  });
});

describe('reading the text whole', () => {
  test('a large text reads back exactly as it was set, whatever its line ends and last line', async () => {
    const rows = await page.evaluate(() => {
      window.clean();
      const ed = window.mk({});
      const line = 'x'.repeat(70) + '\u00e9\u{1F600}';
      const big = (end, last) => Array.from({ length: 20000 }, (_, i) => line + i).join(end) + last;
      return [
        ['LF, ending in a line end', big('\n', '\n')],
        ['LF, no line end at the end', big('\n', 'tail')],
        ['empty lines among them', big('\n\n', '\n\n')],
      ].map(([name, text]) => {
        ed.setValue(text);
        const got = ed.getValue();
        ed.insertText('k');
        return { name, large: text.length > 1 << 20, same: got === text, after: ed.getValue() === 'k' + text };
      });
    });
    for (const r of rows) {
      assert.ok(r.large, r.name);
      assert.ok(r.same, r.name);
      assert.ok(r.after, `${r.name}: after an edit`);
    }
  });
});

// After a while without input the page lets go of its caret (the web view
// draws frames for as long as one shows) and draws a still one in its place;
// the next key puts the selection back first, so the key lands at the caret.
describe('the resting caret', () => {
  test('rests where the caret was and wakes for the next key and click', async () => {
    await fresh({}, 'first line\nsecond line\nthird');
    await page.evaluate(() => window.ed.setSelection(17));
    const rest = () =>
      page.evaluate(async () => {
        const { caretRest } = await import('/src/editor/cm/caret-rest.js');
        const view = window.ed.view;
        view.plugin(caretRest).rest();
        const mark = view.dom.querySelector('.cm-restingCaret');
        const at = view.coordsAtPos(view.state.selection.main.head);
        const box = mark?.getBoundingClientRect();
        return {
          ranges: document.getSelection().rangeCount,
          mark: box ? { left: Math.round(box.left), top: Math.round(box.top), width: box.width, height: box.height } : null,
          caret: { left: Math.round(at.left), top: Math.round(at.top) },
          colour: mark ? getComputedStyle(mark).borderLeftColor : null,
        };
      });
    const rested = await rest();
    assert.equal(rested.ranges, 0, 'the page holds no selection while resting');
    assert.ok(rested.mark, 'a still caret is drawn');
    assert.ok(Math.abs(rested.mark.left - rested.caret.left) <= 1 && Math.abs(rested.mark.top - rested.caret.top) <= 1, JSON.stringify(rested));
    assert.ok(rested.mark.width >= 1 && rested.mark.height > 5, JSON.stringify(rested.mark));
    assert.notEqual(rested.colour, 'rgba(0, 0, 0, 0)');

    await page.keyboard.type('X');
    assert.equal(await value(), 'first line\nsecondX line\nthird');
    const awake = await page.evaluate(() => ({
      ranges: document.getSelection().rangeCount,
      marks: window.ed.view.dom.querySelectorAll('.cm-restingCaret').length,
      head: window.ed.view.state.selection.main.head,
    }));
    assert.deepEqual(awake, { ranges: 1, marks: 0, head: 18 });

    // Resting again, a click wakes it where the click puts the caret.
    await rest();
    await page.click('body > .editor-host .cm-line >> nth=0');
    const clicked = await page.evaluate(() => ({
      ranges: document.getSelection().rangeCount,
      marks: window.ed.view.dom.querySelectorAll('.cm-restingCaret').length,
    }));
    assert.deepEqual(clicked, { ranges: 1, marks: 0 });
    await page.keyboard.type('Y');
    const [first, ...others] = (await value()).split('\n');
    assert.equal(first.replace('Y', ''), 'first line', 'the key lands on the clicked line');
    assert.deepEqual(others, ['secondX line', 'third']);
  });
});
