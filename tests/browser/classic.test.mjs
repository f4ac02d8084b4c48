// The classic engine in headless Chromium: typing with real keys, the text
// area's own undo, its Tab, Enter, Home/End and comment keys, the coloured
// layer under two skins, read-only text, escaping, and the layer that holds
// only the lines around the view.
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
  await page.evaluate(async () => {
    const { ClassicEditor } = await import('/src/editor/classic.js');
    window.skins = await import('/src/skins/engine.js');
    // Places a fresh engine in a sized host, as a pane would.
    window.mountClassic = (options = {}, language = 'plaintext') => {
      window.ed?.dispose();
      document.querySelector('#classic-host')?.remove();
      const host = document.createElement('div');
      host.id = 'classic-host';
      host.className = 'editor-host';
      host.style.cssText = 'position:fixed;left:0;top:0;width:800px;height:400px;z-index:50';
      document.body.append(host);
      const ed = new ClassicEditor(host, options);
      host.append(ed.el);
      ed.setLanguage(language);
      ed.changes = 0;
      ed.cursors = [];
      ed.onChange = () => ed.changes++;
      ed.onCursor = (st) => ed.cursors.push(st);
      window.ed = ed;
      return ed;
    };
    window.frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    window.layer = () => ({
      text: document.querySelector('#classic-host .ed-hl').textContent,
      spans: [...document.querySelectorAll('#classic-host .ed-hl span')].map((s) => [s.className, s.textContent]),
      gutter: [...document.querySelectorAll('#classic-host .ed-ln')].map((d) => d.textContent),
    });
  });
});
after(async () => {
  await site?.close();
});

// Mounts an engine with a text and the caret at an offset, focused.
async function mount(text, { caret = text.length, options = {}, language = 'plaintext', end = caret } = {}) {
  await page.evaluate(
    ({ text, caret, end, options, language }) => {
      const ed = window.mountClassic(options, language);
      ed.setValue(text);
      ed.setSelection(caret, end);
      ed.cursors = [];
    },
    { text, caret, end, options, language },
  );
}

const value = () => page.evaluate(() => window.ed.getValue());
const selection = () => page.evaluate(() => [window.ed.selectionStart(), window.ed.selectionEnd()]);
const layer = async () => {
  await page.evaluate(() => window.frame());
  return page.evaluate(() => window.layer());
};

describe('typing and undo', () => {
  test('typed C text is coloured in the layer and counted as changes', async () => {
    await mount('', { language: 'c' });
    await page.keyboard.type('int x = 42; // hi');
    assert.equal(await value(), 'int x = 42; // hi');
    const shown = await layer();
    assert.equal(shown.text, 'int x = 42; // hi');
    assert.deepEqual(
      shown.spans.filter(([c]) => ['tok-type', 'tok-keyword', 'tok-number', 'tok-comment'].includes(c)),
      [
        ['tok-type', 'int'],
        ['tok-number', '42'],
        ['tok-comment', '// hi'],
      ],
    );
    const state = await page.evaluate(() => ({ changes: window.ed.changes, last: window.ed.cursors.at(-1) }));
    assert.equal(state.changes, 17);
    assert.deepEqual(state.last, { line: 1, col: 18, totalLines: 1, length: 17, large: false });
  });

  test('undo and redo with keys and through the engine, also for its own edits', async () => {
    await mount('one\ntwo', { caret: 1 });
    await page.evaluate(() => window.ed.duplicateLine());
    assert.equal(await value(), 'one\none\ntwo');
    assert.deepEqual(await selection(), [5, 5], 'the caret keeps its column on the copy');
    await page.keyboard.type('X');
    assert.equal(await value(), 'one\noXne\ntwo');
    await page.keyboard.press('Control+z');
    assert.equal(await value(), 'one\none\ntwo');
    await page.evaluate(() => window.ed.undo());
    assert.equal(await value(), 'one\ntwo', 'the duplicated line was one undo step');
    await page.evaluate(() => window.ed.redo());
    assert.equal(await value(), 'one\none\ntwo');
    await page.keyboard.press('Control+Shift+z');
    assert.equal(await value(), 'one\noXne\ntwo');
  });

  test('setValue starts a new history: undo does not bring the old text back', async () => {
    await mount('');
    await page.keyboard.type('old');
    await page.evaluate(() => window.ed.setValue('new'));
    const st = await page.evaluate(() => ({ cursors: window.ed.cursors.length, changes: window.ed.changes }));
    await page.evaluate(() => window.ed.undo());
    assert.equal(await value(), 'new');
    assert.equal(st.changes, 3, 'setValue is not a change');
    assert.ok(st.cursors >= 1);
  });

  test('edit with the text already in place keeps the history and applies the selection', async () => {
    await mount('abc', { caret: 0 });
    await page.evaluate(() => window.ed.edit(1, 2, 'b', 'select'));
    assert.deepEqual(await selection(), [1, 2]);
    assert.equal(await page.evaluate(() => window.ed.changes), 0);
    await page.evaluate(() => window.ed.replaceAll('abcdef'));
    assert.equal(await value(), 'abcdef');
    assert.deepEqual(await selection(), [1, 1], 'the caret keeps its offset');
  });
});

test("an engine not yet placed edits its own text, never the focused editor's", async () => {
  await mount('shown', { caret: 5 });
  const got = await page.evaluate(async () => {
    const { ClassicEditor } = await import('/src/editor/classic.js');
    const loose = new ClassicEditor(null, {});
    loose.setValue('loose');
    window.ed.focus();
    loose.edit(0, 5, 'changed');
    loose.undo();
    return { loose: loose.getValue(), shown: window.ed.getValue() };
  });
  assert.deepEqual(got, { loose: 'changed', shown: 'shown' });
});

describe('keys of the engine', () => {
  test('Tab and Shift+Tab indent and outdent selected lines; Tab alone inserts to the next stop', async () => {
    await mount('a\nb\nc', { caret: 0, end: 4 });
    await page.keyboard.press('Tab');
    assert.equal(await value(), '\ta\n\tb\nc');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await value(), 'a\nb\nc');
    await mount('ab', { options: { insertSpaces: true, tabWidth: 4 } });
    await page.keyboard.press('Tab');
    assert.equal(await value(), 'ab  ');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await value(), 'ab  ', 'outdent touches only white space before the caret at the line start');
  });

  test('Enter keeps the indentation of the line; without one it is a plain line break', async () => {
    await mount('    word');
    await page.keyboard.press('Enter');
    assert.equal(await value(), '    word\n    ');
    await mount('word');
    await page.keyboard.press('Enter');
    assert.equal(await value(), 'word\n');
  });

  test('Ctrl+/ toggles the line comment with the marker, and does nothing without one', async () => {
    await mount('int a;\nint b;', { caret: 0, end: 8, language: 'c' });
    await page.keyboard.press('Control+/');
    assert.equal(await value(), 'int a;\nint b;');
    await page.evaluate(() => {
      window.ed.lineCommentMarker = '//';
    });
    await page.keyboard.press('Control+/');
    assert.equal(await value(), '//int a;\n//int b;');
    assert.deepEqual(await selection(), [0, 17]);
    await page.keyboard.press('Control+/');
    assert.equal(await value(), 'int a;\nint b;');
  });

  test('Shift+End selects to the line end; End alone goes to the end of the text; Home to its start', async () => {
    await mount('abc def\nxyz', { caret: 4 });
    await page.keyboard.press('Shift+End');
    assert.deepEqual(await selection(), [4, 7]);
    await page.keyboard.press('Shift+Home');
    assert.deepEqual(await selection(), [0, 4]);
    await page.keyboard.press('End');
    assert.deepEqual(await selection(), [11, 11]);
    await page.keyboard.press('Home');
    assert.deepEqual(await selection(), [0, 0]);
  });

  test("selectLine takes the line with its break; the other engine's features answer false", async () => {
    await mount('ab\ncd\nef', { caret: 4 });
    const got = await page.evaluate(() => {
      window.ed.selectLine();
      return [window.ed.selectionStart(), window.ed.selectionEnd(), window.ed.fold('fold'), window.ed.link(window.ed), window.ed.selectNextOccurrence()];
    });
    assert.deepEqual(got, [3, 6, false, false, false]);
  });
});

describe('the layer', () => {
  test('highlight colours follow the skin', async () => {
    await mount('return 1;', { language: 'c' });
    await layer();
    const colour = (skin) =>
      page.evaluate((id) => {
        window.skins.selectSkin(id);
        const span = [...document.querySelectorAll('#classic-host .ed-hl span')].find((s) => s.textContent === 'return');
        return [span.className, getComputedStyle(span).color, getComputedStyle(document.querySelector('#classic-host .ed')).backgroundColor];
      }, skin);
    const dark = await colour('pellory');
    const bright = await colour('pellory-light');
    assert.equal(dark[0], 'tok-keyword');
    assert.notEqual(dark[1], bright[1]);
    assert.notEqual(dark[2], bright[2]);
  });

  test('setValue reaches a read-only engine, typing does not', async () => {
    await mount('');
    await page.evaluate(() => {
      window.ed.setReadOnly(true);
      window.ed.setValue('locked text');
      window.ed.focus();
    });
    await page.keyboard.type('zz');
    assert.equal(await value(), 'locked text');
    assert.equal((await layer()).text, 'locked text');
    assert.equal(await page.evaluate(() => window.ed.isReadOnly()), true);
  });

  test('outside text stays text: markup in the document never becomes elements', async () => {
    const evil = '<img src=x onerror="window.hit=1">&amp; <b>bold</b>';
    await mount(evil, { language: 'html' });
    const shown = await layer();
    const got = await page.evaluate(() => ({ imgs: document.querySelectorAll('#classic-host img, #classic-host b').length, hit: window.hit ?? 0 }));
    assert.equal(shown.text, evil);
    assert.deepEqual(got, { imgs: 0, hit: 0 });
  });

  test('white space display draws a tab as an arrow and spaces to the next stop', async () => {
    await mount('a\tb c', { options: { showWhitespace: true, tabWidth: 4 } });
    assert.equal((await layer()).text, 'a→  b·c¶');
  });

  test('bracket marks: the pair at or before the caret', async () => {
    await mount('f(a[1])', { caret: 7 });
    const marks = () => page.evaluate(() => [...document.querySelectorAll('#classic-host .ed-bracket')].map((m) => Math.round(parseFloat(m.style.left))));
    const first = await marks();
    assert.equal(first.length, 2);
    await page.evaluate(() => window.ed.setSelection(3));
    const second = await marks();
    assert.equal(second.length, 2);
    assert.notDeepEqual(first, second);
  });

  test('200,000 lines: the layer holds the lines around the view and follows scrolling', async () => {
    const lines = 200000;
    await page.evaluate((n) => {
      const ed = window.mountClassic({}, 'javascript');
      ed.setValue(Array.from({ length: n }, (_, i) => `let a${i}`).join('\n'));
    }, lines);
    let shown = await layer();
    assert.ok(shown.gutter.length < 200, `the gutter holds ${shown.gutter.length} lines`);
    assert.equal(shown.gutter[0], '1');
    assert.ok(shown.spans.some(([c, t]) => c === 'tok-keyword' && t === 'let'));
    await page.evaluate(() => window.ed.scrollToLine(150000));
    shown = await layer();
    assert.ok(shown.gutter.includes('150001'));
    assert.ok(shown.text.includes('let a150000\n'));
    const st = await page.evaluate(() => ({ top: window.ed.topLine(), large: window.ed.isLarge(), cls: window.ed.el.className }));
    assert.deepEqual(st, { top: 150000, large: false, cls: 'ed' });
    // Typing where the view is re-draws it with the new text.
    await page.evaluate(() => window.ed.gotoLine(150010, 4));
    await page.keyboard.type('Q');
    shown = await layer();
    assert.ok(shown.text.includes('letQ a150009\n'));
  });

  test('200,001 lines are large: no layer, and search selects the current match', async () => {
    await page.evaluate(() => {
      const ed = window.mountClassic({}, 'javascript');
      ed.setValue('x\n'.repeat(200000) + 'find me');
      ed.setSearchLen(4);
      ed.setSearchMatches([400000, 400005], 0);
    });
    const got = await page.evaluate(() => ({
      large: window.ed.el.classList.contains('ed-large'),
      layer: document.querySelector('#classic-host .ed-hl').childNodes.length,
      marks: document.querySelectorAll('#classic-host .ed-search').length,
      sel: [window.ed.selectionStart(), window.ed.selectionEnd()],
    }));
    assert.deepEqual(got, { large: true, layer: 0, marks: 0, sel: [400000, 400004] });
  });

  test('search marks on a small text, the current one scrolled into the middle', async () => {
    await page.evaluate(() => {
      const ed = window.mountClassic({}, 'plaintext');
      ed.setValue(Array.from({ length: 300 }, (_, i) => `line ${i}`).join('\n'));
      ed.setSearchMatches([0, 5 * 290], 1, [4, 4]);
    });
    const got = await page.evaluate(() => ({
      marks: [...document.querySelectorAll('#classic-host .ed-search')].map((m) => m.className),
      top: window.ed.topLine(),
    }));
    assert.deepEqual(got.marks, ['ed-mark ed-search', 'ed-mark ed-search cur']);
    assert.ok(got.top > 100, `scrolled to line ${got.top}`);
    assert.deepEqual(page.consoleErrors, []);
  });
});
