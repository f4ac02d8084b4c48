// The find bar and the results panel in headless Chromium: counts, stepping,
// replace one and replace all with undo, a catastrophic pattern that must
// not freeze the page, and the panel's title, check boxes, keys and height.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { until } from '../wait-kit.mjs';
import { startSite, run } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

async function pageWithText(text) {
  const page = await site.boot();
  await run(page, `if (!app.active) app.panes.newDoc(); app.active.editor.setValue(arg); app.active.editor.focus();`, text);
  return page;
}

const barState = (page) =>
  run(
    page,
    `return { count: document.querySelector('.search-count').textContent, open: document.querySelector('.searchbar').classList.contains('open'),
      text: app.active.editor.getValue(), sel: [app.active.editor.selectionStart(), app.active.editor.selectionEnd()],
      caret: app.active.editor.selectionStart(), toast: document.querySelector('.toast').textContent, index: app.search.matchIndex };`,
  );

async function waitFor(page, fn, what) {
  let s;
  await until(
    async () => fn((s = await barState(page))),
    () => `${what}: ${JSON.stringify(s)}`,
    20000,
  );
  return s;
}

describe('find bar', () => {
  test('Ctrl+F with a selection, counts, Enter and Shift+Enter wrap, Escape keeps the marks', async () => {
    const page = await pageWithText('one two one\nthree one');
    await run(page, `app.active.editor.setSelection(0, 3);`);
    await page.keyboard.press('Control+f');
    let s = await barState(page);
    assert.equal(s.open, true);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'input search-in');
    assert.equal(await page.evaluate(() => document.querySelector('.search-in').value), 'one');
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    s = await waitFor(page, (v) => v.count === 'No matches', 'no matches');
    await page.keyboard.press('Backspace');
    s = await waitFor(page, (v) => v.count === '1 / 3', 'three matches');
    await page.keyboard.press('Enter');
    s = await waitFor(page, (v) => v.count === '2 / 3', 'the second match');
    assert.equal(s.caret, 8);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    s = await waitFor(page, (v) => v.count === '1 / 3', 'wrap to the first');
    await page.keyboard.press('Shift+Enter');
    s = await waitFor(page, (v) => v.count === '3 / 3', 'wrap back to the last');
    await page.keyboard.press('Escape');
    s = await barState(page);
    assert.equal(s.open, false);
    // F3 keeps stepping through the matches the closed bar left.
    await page.keyboard.press('F3');
    s = await waitFor(page, (v) => v.count === '1 / 3' && v.caret === 0, 'F3 after closing');
    assert.equal(await run(page, `return app.search.matches.length;`), 3);
  });

  test('the toggles: case, whole word and a plain a.b that never matches axb', async () => {
    const page = await pageWithText('Cat cat concat a.b axb');
    await page.keyboard.press('Control+f');
    await page.keyboard.type('cat');
    await waitFor(page, (v) => v.count === '1 / 3', 'any case');
    await page.click('.search-opt[title="Case sensitive"]');
    await waitFor(page, (v) => v.count === '1 / 2', 'case sensitive');
    await page.click('.search-opt[title="Whole word"]');
    await waitFor(page, (v) => v.count === '1 / 1', 'whole word');
    assert.equal(await page.evaluate(() => document.querySelector('.search-opt[title="Whole word"]').dataset.on), '1');
    await page.fill('.search-in', 'a.b');
    await waitFor(page, (v) => v.count === '1 / 1' && v.caret === 15, 'a.b once');
    await page.click('.search-opt[title="Regular expression"]');
    await page.fill('.search-in', 'x*');
    await waitFor(page, (v) => v.count === '1 / 1', 'x* finds the one x');
    await run(page, `app.active.editor.setValue('yyy');`);
    await page.fill('.search-in', 'x*');
    await waitFor(page, (v) => v.count === 'No matches', 'x* on yyy');
  });

  test('replace one moves past the inserted text, replace all is one undoable edit', async () => {
    const page = await pageWithText('aaa');
    await page.keyboard.press('F4');
    await page.fill('.search-in', 'a');
    await waitFor(page, (v) => v.count === '1 / 3', 'three a');
    await page.fill('.searchbar .search-in:nth-of-type(2)', 'aa');
    const replaceBtn = page.locator('.searchbar .btn', { hasText: /^Replace$/ });
    await replaceBtn.click();
    let s = await waitFor(page, (v) => v.text === 'aaaa' && v.count === '3 / 4', 'first replaced');
    await replaceBtn.click();
    s = await waitFor(page, (v) => v.text === 'aaaaa' && v.count === '5 / 5', 'second replaced');
    await replaceBtn.click();
    s = await waitFor(page, (v) => v.text === 'aaaaaa' && v.count === '1 / 6', 'third replaced, wraps to the first');

    await run(page, `app.active.editor.setValue('x1 y22 x3');`);
    await page.click('.search-opt[title="Regular expression"]');
    await page.fill('.search-in', '([a-z])(\\d+)');
    await waitFor(page, (v) => v.count === '1 / 3', 'three pairs');
    await page.fill('.searchbar .search-in:nth-of-type(2)', '$2$1$$');
    await page.locator('.searchbar .btn', { hasText: 'Replace all' }).click();
    s = await waitFor(page, (v) => v.text === '1x$ 22y$ 3x$', 'all replaced');
    assert.equal(s.toast, 'Replaced 3 occurrences');
    await run(page, `app.active.editor.undo();`);
    s = await barState(page);
    assert.equal(s.text, 'x1 y22 x3');
  });

  test('Replace all of many matches in a long text is one edit: one undo gives the text back, one redo the result', { timeout: 300_000 }, async () => {
    const words = ['cat', 'Cat', 'category', 'the', 'dog'];
    let text = '';
    for (let i = 0; text.length < 1_000_000; i++) text += words[i % 5] + (i % 7 ? ' ' : '\n');
    const page = await pageWithText(text);
    await page.keyboard.press('F4');
    await page.click('.search-opt[title="Whole word"]');
    await page.fill('.search-in', 'cat');
    await page.fill('.searchbar .search-in:nth-of-type(2)', 'lion');
    const expected = text.replace(/\bcat\b/gi, 'lion');
    const r = await run(
      page,
      `const ed = app.active.editor;
       const count = (s) => (s.match(/\\bcat\\b/gi) || []).length;
       await new Promise((r) => { const t = setInterval(() => { if (/\\d+ \\/ \\d+/.test(document.querySelector('.search-count').textContent)) { clearInterval(t); r(); } }, 20); });
       const before = app.search.matches.length;
       [...document.querySelectorAll('.searchbar .btn')].find((b) => b.textContent === 'Replace all').click();
       for (let i = 0; i < 400 && ed.getValue() === arg.text; i++) await new Promise((r) => setTimeout(r, 20));
       const replaced = ed.getValue();
       ed.undo();
       const undone = ed.getValue();
       ed.redo();
       const redone = ed.getValue();
       return { before, replacedOk: replaced === arg.expected, undoneOk: undone === arg.text, redoneOk: redone === arg.expected, left: count(replaced),
         toast: document.querySelector('.toast').textContent };`,
      { text, expected },
    );
    const want = (text.match(/\bcat\b/gi) || []).length;
    assert.equal(r.before, want);
    assert.match(r.toast, /^Replaced [\d,]+ occurrences$/);
    assert.equal(Number(r.toast.replace(/\D/g, '')), want);
    assert.deepEqual({ replaced: r.replacedOk, undone: r.undoneOk, redone: r.redoneOk, left: r.left }, { replaced: true, undone: true, redone: true, left: 0 });
  });

  test('the count always belongs to the text in the field, and Replace works on that text only', async () => {
    const page = await pageWithText('foo bar foo baz');
    const field = () => page.evaluate(() => document.querySelector('.search-in').value);
    await run(page, `app.active.editor.setSelection(0, 3);`);
    await page.keyboard.press('Control+f');
    await page.keyboard.press('Enter');
    let s = await waitFor(page, (v) => v.count === '1 / 2', 'two foo');
    assert.deepEqual(s.sel, [0, 0], 'the find leaves the caret on the match, nothing selected');
    // Replace without a selection goes on with the query the count was made for.
    await page.keyboard.press('F4');
    assert.equal(await field(), 'foo');
    s = await barState(page);
    assert.equal(s.count, '1 / 2');
    await page.keyboard.type('X');
    await page.locator('.searchbar .btn', { hasText: 'Replace all' }).click();
    s = await waitFor(page, (v) => v.text === 'X bar X baz', 'both replaced');
    assert.equal(s.toast, 'Replaced 2 occurrences');
    assert.equal(s.count, 'No matches');

    // A new selection is a new query: the old count and marks go with the old text.
    await run(page, `app.active.editor.setSelection(2, 5);`);
    await page.keyboard.press('F4');
    assert.equal(await field(), 'bar');
    s = await barState(page);
    assert.equal(s.count, '');
    assert.equal(await run(page, `return app.search.matches.length;`), 0);
    // Replace on a query whose matches were never shown shows them first.
    await page.fill('.searchbar .search-in:nth-of-type(2)', 'Y');
    const replaceBtn = page.locator('.searchbar .btn', { hasText: /^Replace$/ });
    await replaceBtn.click();
    s = await waitFor(page, (v) => v.count === '1 / 1', 'bar found');
    assert.equal(s.text, 'X bar X baz');
    await replaceBtn.click();
    s = await waitFor(page, (v) => v.text === 'X Y X baz', 'bar replaced');

    // An empty find field replaces nothing and hands the focus to the field.
    await page.fill('.search-in', '');
    await page.locator('.searchbar .btn', { hasText: 'Replace all' }).click();
    s = await barState(page);
    assert.equal(s.text, 'X Y X baz');
    assert.equal(s.count, '');
    assert.equal(await page.evaluate(() => document.activeElement === document.querySelector('.search-in')), true);
  });

  test('a find that ends while a menu or a dialog is open leaves it the keys: Escape closes it', async () => {
    const cases = [
      {
        name: 'the menu bar',
        open: `document.querySelector('.topmenu .mb').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));`,
        css: '.menu-overlay',
      },
      { name: 'go to line', open: `void app.commands.exec('search.gotoLine');`, css: '.overlay' },
    ];
    for (const c of cases) {
      const page = await pageWithText('one needle two\nthe needle again');
      await page.keyboard.press('Control+f');
      // The find starts; the layer opens before its matches come back.
      const where = await run(
        page,
        `const done = app.search.runFind('needle', app.search.searchBar.options()); ${c.open}
         const before = document.activeElement.className; await done; await new Promise((r) => setTimeout(r, 0));
         return { before, inside: !!document.activeElement.closest(arg), same: document.activeElement.className === before };`,
        c.css,
      );
      assert.deepEqual(where, { before: where.before, inside: true, same: true }, c.name);
      assert.equal((await barState(page)).count, '1 / 2', c.name);
      await page.keyboard.press('Escape');
      await page.waitForSelector(c.css, { state: 'detached' });
      await page.close();
    }
  });

  test('a catastrophic pattern on a long line leaves the page responsive and says why it stopped', async () => {
    const page = await pageWithText('a'.repeat(3000) + 'b');
    await page.keyboard.press('Control+f');
    await page.click('.search-opt[title="Regular expression"]');
    const ticks = await page.evaluate(async () => {
      let n = 0;
      const t = setInterval(() => n++, 50);
      const input = document.querySelector('.search-in');
      input.value = '(a+)+$';
      input.dispatchEvent(new Event('input'));
      await new Promise((r) => setTimeout(r, 1500));
      clearInterval(t);
      return n;
    });
    assert.ok(ticks >= 15, `timers ran ${ticks} times while the pattern was matched`);
    const s = await waitFor(page, (v) => v.toast.includes('regular expression takes too long'), 'the budget sentence');
    assert.equal(s.count, 'No matches');
    // The bar still works afterwards.
    await page.fill('.search-in', 'b$');
    await waitFor(page, (v) => v.count === '1 / 1', 'a simple pattern');
  });

  test('go to line: line:column, line,column and blanks; anything else does nothing', async () => {
    const page = await pageWithText(Array.from({ length: 30 }, (_, i) => `line ${i + 1}`).join('\n'));
    for (const [typed, line, col] of [
      ['12:5', 12, 5],
      [' 7 , 2 ', 7, 2],
      [' 20 ', 20, 1],
      ['3:', 20, 1],
      ['abc', 20, 1],
    ]) {
      await page.keyboard.press('Control+g');
      await page.waitForSelector('.dialog input');
      assert.equal(await page.evaluate(() => document.querySelector('.dialog .dlg-title-text').textContent), 'Go to line');
      await page.fill('.dialog input', typed);
      await page.keyboard.press('Enter');
      await page.waitForSelector('.overlay', { state: 'detached' });
      const st = await run(page, `return app.active.editor.status();`);
      assert.deepEqual([st.line, st.col], [line, col], typed);
    }
  });

  test('go to anything: :40 and 40 offer the line, @ lists the symbols, a tab is activated', async () => {
    const page = await pageWithText(['function alpha() {', '}', 'function beta() {', '}', ...Array(50).fill('x')].join('\n'));
    await run(page, `app.active.language = 'javascript'; app.panes.newDoc('other.txt'); app.workbench.activate(app.docs[0]);`);
    await page.keyboard.press('Control+p');
    await page.waitForSelector('.pick-in');
    const labels = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('.pick-row')].map((r) => [r.querySelector('.pick-label').textContent, r.querySelector('.pick-hint').textContent]),
      );
    for (const q of [':40', '40', ' : 40 ']) {
      await page.fill('.pick-in', q);
      assert.deepEqual(
        (await labels()).map((l) => l[0]),
        ['Go to line 40'],
        q,
      );
    }
    await page.fill('.pick-in', '@');
    assert.deepEqual(await labels(), [
      ['alpha', 'function · line 1'],
      ['beta', 'function · line 3'],
    ]);
    await page.fill('.pick-in', '@bet');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.overlay', { state: 'detached' });
    assert.equal((await run(page, `return app.active.editor.status();`)).line, 3);
    await page.keyboard.press('Control+p');
    await page.waitForSelector('.pick-in');
    await page.fill('.pick-in', 'other');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.overlay', { state: 'detached' });
    assert.equal(await run(page, `return app.active.name;`), 'other.txt');
  });

  test('find in files in a plain browser only says it needs the desktop app', async () => {
    const page = await pageWithText('x');
    await page.keyboard.press('Control+Shift+F');
    const s = await waitFor(page, (v) => v.toast !== '', 'the toast');
    assert.equal(s.toast, 'Find in files needs the desktop app.');
  });
});

describe('results panel', () => {
  const result = {
    files: [
      {
        path: ['src'],
        name: 'a.txt',
        count: 2,
        lines: [
          { line: 1, col: 0, len: 3, text: 'one <b>x</b>', textCol: 0 },
          { line: 4, col: 4, len: 3, text: 'the one', textCol: 4 },
        ],
      },
      { path: [], name: 'b.txt', count: 1, lines: [{ line: 2, col: 0, len: 3, text: 'one', textCol: 0 }] },
    ],
    matches: 3,
    skippedBinary: 3,
    skippedLarge: 0,
    unreadable: 2,
    truncated: true,
    cancelled: true,
  };

  test('title notes in order, text as text, mixed file boxes, folding, keys and step', async () => {
    const page = await site.boot();
    const got = await page.evaluate(async (res) => {
      const app = document.querySelector('#app').editorApp;
      const opened = [];
      app['find-in-files'].openResult = (file, line) => opened.push(`${file.name}:${line.line}`);
      const panel = app['find-in-files'].findPanel;
      panel.show(res, 'one', 'C:\\w', { replace: true });
      const out = { title: panel.title.textContent, bold: panel.list.querySelectorAll('b').length };
      out.hit = panel.list.querySelector('.fif-hit').textContent;
      out.counts = [...panel.list.querySelectorAll('.fif-count')].map((e) => e.textContent);
      out.label0 = panel.countLabel.textContent;
      const boxes = panel.list.querySelectorAll('.fif-row .fif-pick');
      boxes[1].click();
      const head = panel.list.querySelector('.fif-file .fif-pick');
      out.mixed = [head.checked, head.indeterminate];
      out.label1 = panel.countLabel.textContent;
      out.checked = panel.checkedResult(res).files.map((f) => [f.name, f.count, f.lines.map((l) => l.line)]);
      boxes[0].click();
      panel.list.querySelectorAll('.fif-row .fif-pick')[2].click();
      out.disabled = [panel.previewBtn.disabled, panel.replaceBtn.disabled];
      // Fold the first file: arrow keys skip its rows, step does not.
      panel.list.querySelector('.fif-file .fif-path').click();
      panel.select(2);
      const key = (k) => panel.list.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));
      key('ArrowUp');
      out.afterUp = panel.cur;
      key('Home');
      out.afterHome = panel.cur;
      out.step = [panel.step(1), panel.cur, panel.step(1), panel.cur];
      key('Enter');
      await new Promise((r) => setTimeout(r, 20));
      out.opened = opened;
      key('Escape');
      out.hidden = panel.el.hidden;
      return out;
    }, result);
    assert.equal(got.title, '"one" in C:\\w: 3 matches in 2 files (stopped, only the first 5000 files were searched, 3 binary files skipped)');
    assert.equal(got.bold, 0, 'line text stays text');
    assert.equal(got.hit, 'one');
    assert.deepEqual(got.counts, [' (2)', ' (1)']);
    assert.equal(got.label0, '3 of 3 matches checked');
    assert.deepEqual(got.mixed, [false, true]);
    assert.equal(got.label1, '2 of 3 matches checked');
    assert.deepEqual(got.checked, [
      ['a.txt', 1, [1]],
      ['b.txt', 1, [2]],
    ]);
    assert.deepEqual(got.disabled, [true, true]);
    assert.equal(got.afterUp, 2, 'the folded rows are skipped');
    assert.equal(got.afterHome, 2);
    assert.deepEqual(got.step, [true, 0, true, 1]);
    assert.deepEqual(got.opened, ['a.txt:1', 'a.txt:4', 'a.txt:4']);
    assert.equal(got.hidden, true);
  });

  test('an empty result says No matches; the grip resizes within its limits and the height is kept', async () => {
    const page = await site.boot();
    const got = await page.evaluate(async () => {
      const app = document.querySelector('#app').editorApp;
      const panel = app['find-in-files'].findPanel;
      panel.show({ files: [], matches: 0, skippedBinary: 0, skippedLarge: 0, unreadable: 0, truncated: false, cancelled: false }, 'q', 'open documents');
      const out = { title: panel.title.textContent, rows: panel.list.children.length, actions: panel.el.classList.contains('fif-has-actions') };
      const grip = panel.el.querySelector('.fif-grip');
      const ev = (type, y) => grip.dispatchEvent(new PointerEvent(type, { pointerId: 1, clientY: y, bubbles: true }));
      panel.setHeight(220);
      ev('pointerdown', 500);
      ev('pointermove', 400);
      ev('pointerup', 400);
      out.h1 = panel.height;
      out.stored = JSON.parse(localStorage.getItem('torvane.fifHeight') ?? 'null') ?? app['find-in-files'].fifHeight;
      ev('pointerdown', 500);
      ev('pointermove', -5000);
      ev('pointerup', -5000);
      out.h2 = panel.height;
      out.max = Math.round(Math.max(120, innerHeight * 0.7));
      panel.setHeight(10);
      out.h3 = panel.height;
      return out;
    });
    assert.equal(got.title, '"q" in open documents: No matches');
    assert.equal(got.rows, 0);
    assert.equal(got.actions, false);
    assert.equal(got.h1, 320);
    assert.equal(got.stored, 320);
    assert.equal(got.h2, got.max);
    assert.equal(got.h3, 90);
  });

  // 1,500 files of 15 lines: the list draws only what is in view, and the
  // check boxes, counts, keys and folding still cover every row.
  test('22,500 rows: few elements, End reaches the last, a scroll draws what is in view, boxes and folds count every row', async () => {
    const page = await site.boot();
    await run(
      page,
      `const files = [];
      for (let f = 0; f < 1500; f++) {
        const lines = [];
        for (let k = 0; k < 15; k++) lines.push({ line: k + 1, col: 2, len: 3, text: 'a ' + 'hit' + ' in f' + f + ' line ' + (k + 1), textCol: 2 });
        files.push({ path: ['d' + f], name: 'f' + f + '.c', count: 15, lines });
      }
      window.__res = { files, matches: 22500, skippedBinary: 0, skippedLarge: 0, unreadable: 0, truncated: false, cancelled: false };
      window.__opened = [];
      app['find-in-files'].openResult = (file, line) => window.__opened.push(file.name + ':' + line.line);
      app['find-in-files'].findPanel.setHeight(300);
      app['find-in-files'].findPanel.show(window.__res, 'hit', 'C:\\w', { replace: true });`,
    );
    const state = () =>
      run(
        page,
        `const p = app['find-in-files'].findPanel;
        const on = p.list.querySelector('.fif-row.on .fif-tx');
        const lr = p.list.getBoundingClientRect();
        const rr = on?.parentNode.getBoundingClientRect();
        return { elements: p.list.querySelectorAll('*').length, cur: p.cur, onText: on ? on.textContent : null, label: p.countLabel.textContent,
          inView: !!rr && rr.top >= lr.top - 1 && rr.bottom <= lr.bottom + 1 };`,
      );
    let s = await state();
    assert.ok(s.elements < 1500, `${s.elements} elements drawn`);
    assert.equal(s.label, '22500 of 22500 matches checked');
    assert.equal(s.onText, 'a hit in f0 line 1');

    // Real keys in the focused list.
    const box = await page.locator('.fif-list').boundingBox();
    // A click on the first row (below its file's head) opens it and focuses the list.
    await page.mouse.click(box.x + box.width - 30, box.y + 4 + 20 + 10);
    await page.keyboard.press('End');
    s = await state();
    assert.equal(s.cur, 22499);
    assert.equal(s.onText, 'a hit in f1499 line 15');
    assert.ok(s.inView, 'the last row is scrolled into view');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__opened.length === 2);
    assert.deepEqual(await run(page, `return window.__opened;`), ['f0.c:1', 'f1499.c:15']);

    // A scroll to the middle draws the rows there (on the next frame).
    await run(page, `const l = app['find-in-files'].findPanel.list; l.scrollTop = 4 + 16 * 750 * 20;`);
    await page.waitForFunction(() => [...document.querySelectorAll('.fif-list .fif-row .fif-tx')].some((e) => e.textContent === 'a hit in f750 line 1'));

    // The last file's box unchecks its 15 rows, drawn or not; the counts and
    // the checked result agree.
    await run(page, `app['find-in-files'].findPanel.list.focus();`);
    await page.keyboard.press('End');
    await page.locator('.fif-file', { hasText: 'd1499\\f1499.c' }).locator('.fif-pick').click();
    const checked = await run(
      page,
      `const p = app['find-in-files'].findPanel; const r = p.checkedResult(window.__res);
      return { label: p.countLabel.textContent, files: r.files.length, matches: r.matches, last: r.files[r.files.length - 1].name,
        rowBoxes: [...p.list.querySelectorAll('.fif-row .fif-pick')].slice(-15).map((b) => b.checked) };`,
    );
    assert.deepEqual(checked, { label: '22485 of 22500 matches checked', files: 1499, matches: 22485, last: 'f1498.c', rowBoxes: Array(15).fill(false) });
    // One row of the first file, unchecked far from view, makes its head mixed when it is drawn again.
    await page.keyboard.press('Home');
    await run(page, `const p = app['find-in-files'].findPanel; p.list.querySelectorAll('.fif-row .fif-pick')[3].click();`);
    await page.keyboard.press('End');
    await page.keyboard.press('Home');
    const head = await run(
      page,
      `const b = app['find-in-files'].findPanel.list.querySelector('.fif-file .fif-pick'); return [b.checked, b.indeterminate, app['find-in-files'].findPanel.countLabel.textContent];`,
    );
    assert.deepEqual(head, [false, true, '22484 of 22500 matches checked']);

    // Folding the last file: End stops at the file before it, step still reaches it.
    await page.keyboard.press('End');
    await page.locator('.fif-file', { hasText: 'd1499\\f1499.c' }).locator('.fif-path').click();
    await page.keyboard.press('End');
    s = await state();
    assert.equal(s.cur, 22484);
    assert.equal(s.onText, 'a hit in f1498 line 15');
    assert.equal(await run(page, `const p = app['find-in-files'].findPanel; p.step(1); return p.cur;`), 22485);
  });

  // A scroll keeps the rows and heads still in range: a kept row must open
  // its own line, keep its box, carry the selection alone and fold with its
  // file, exactly as a row made anew. Clicks go to elements in view, so no
  // click scrolls the list and draws it again.
  test('rows kept across a scroll open, check, select and fold as new ones do', async () => {
    const page = await site.boot();
    await run(
      page,
      `const files = [];
      for (let f = 0; f < 100; f++) {
        const lines = [];
        for (let k = 0; k < 15; k++) lines.push({ line: k + 1, col: 0, len: 3, text: 'hit f' + f + ' line ' + (k + 1), textCol: 0 });
        files.push({ path: ['d'], name: 'f' + f + '.c', count: 15, lines });
      }
      window.__res = { files, matches: 1500, skippedBinary: 0, skippedLarge: 0, unreadable: 0, truncated: false, cancelled: false };
      window.__opened = [];
      app['find-in-files'].openResult = (file, line) => window.__opened.push(file.name + ':' + line.line);
      app['find-in-files'].findPanel.setHeight(300);
      app['find-in-files'].findPanel.show(window.__res, 'hit', 'C:\\w', { replace: true });`,
    );
    const frame = () => run(page, `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    const rowOf = (text) =>
      `[...app['find-in-files'].findPanel.list.querySelectorAll('.fif-row')].find((r) => r.textContent.endsWith(${JSON.stringify(text)}))`;
    // Items: f0's head, its 15 rows, f1's head, ... Select f0's tenth row
    // (in view), uncheck its fifteenth and scroll so that the fifteenth is
    // the top row: the list is drawn again and keeps both.
    await page.locator('.fif-row', { hasText: 'hit f0 line 10' }).locator('.fif-tx').click();
    await run(
      page,
      `window.__kept = ${rowOf('hit f0 line 15')}; window.__kept.querySelector('.fif-pick').click(); app['find-in-files'].findPanel.list.scrollTop = 300;`,
    );
    await frame();
    const kept = await run(
      page,
      `const p = app['find-in-files'].findPanel; const rows = [...p.list.querySelectorAll('.fif-row')];
       return { redrawn: p.drawn.first > 0, same: rows.includes(window.__kept), tenth: rows.includes(${rowOf('hit f0 line 10')}),
                box: window.__kept.querySelector('.fif-pick').checked, label: p.countLabel.textContent };`,
    );
    assert.deepEqual(kept, { redrawn: true, same: true, tenth: true, box: false, label: '1499 of 1500 matches checked' });
    // A real click on the kept row opens its own line and takes the selection from the other kept row.
    await page.locator('.fif-row', { hasText: 'hit f0 line 15' }).locator('.fif-tx').click();
    await page.waitForFunction(() => window.__opened.length === 2);
    assert.deepEqual(
      await run(
        page,
        `return [window.__opened, app['find-in-files'].findPanel.cur, [...app['find-in-files'].findPanel.list.querySelectorAll('.fif-row.on')].map((r) => r.textContent)];`,
      ),
      [['f0.c:10', 'f0.c:15'], 14, ['15hit f0 line 15']],
    );
    // The head of f1, kept across a scroll of 12 rows: its box unchecks every
    // line of its file, the kept rows too, and a click on its name folds it.
    await run(
      page,
      `window.__head = [...app['find-in-files'].findPanel.list.querySelectorAll('.fif-file')].find((h) => h.textContent.includes('f1.c')); app['find-in-files'].findPanel.list.scrollTop = 300 + 240;`,
    );
    await frame();
    assert.deepEqual(
      await run(
        page,
        `const p = app['find-in-files'].findPanel; return [p.drawn.first > 4, [...p.list.querySelectorAll('.fif-file')].includes(window.__head)];`,
      ),
      [true, true],
    );
    await run(page, `window.__head.querySelector('.fif-pick').click();`);
    const boxes = await run(
      page,
      `const p = app['find-in-files'].findPanel; const f1 = [...p.list.querySelectorAll('.fif-row')].filter((r) => / f1 /.test(r.textContent));
       return { label: p.countLabel.textContent, drawn: f1.length, off: f1.every((r) => !r.querySelector('.fif-pick').checked) };`,
    );
    assert.deepEqual(boxes, { label: '1484 of 1500 matches checked', drawn: 15, off: true });
    // One line checked again makes the kept head's box mixed.
    await run(page, `${rowOf('hit f1 line 3')}.querySelector('.fif-pick').click();`);
    assert.deepEqual(await run(page, `const b = window.__head.querySelector('.fif-pick'); return [b.checked, b.indeterminate];`), [false, true]);
    await run(page, `window.__head.querySelector('.fif-path').click();`);
    const folded = await run(
      page,
      `const p = app['find-in-files'].findPanel; const head = [...p.list.querySelectorAll('.fif-file')].find((h) => h.textContent.includes('f1.c'));
       return [p.groups[1].closed, p.items.length, [...p.list.querySelectorAll('.fif-row')].some((r) => / f1 /.test(r.textContent)), head.querySelector('.fif-tw').className];`,
    );
    assert.deepEqual(folded, [true, 1500 + 100 - 15, false, 'twisty closed fif-tw']);
    // Scrolled far away and back, f0's fifteenth row is made anew, still
    // unchecked and still the selected one.
    await run(page, `app['find-in-files'].findPanel.list.scrollTop = 20000;`);
    await frame();
    await run(page, `app['find-in-files'].findPanel.list.scrollTop = 300;`);
    await frame();
    const back = await run(
      page,
      `const row = ${rowOf('hit f0 line 15')}; return { anew: row !== window.__kept, box: row.querySelector('.fif-pick').checked, on: row.classList.contains('on') };`,
    );
    assert.deepEqual(back, { anew: true, box: false, on: true });
  });
});
