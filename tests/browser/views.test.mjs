// The minimap, the outline panel and breadcrumbs, snippet sessions, bookmarks
// and the view commands in headless Chromium, on the real page and engine.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { idle, untilEqual } from '../wait-kit.mjs';
import { startSite, run } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// A booted page whose one document holds `text` in `language`.
async function pageWithText(text, language = 'plaintext', name = 'a.txt') {
  const page = await site.boot();
  await run(
    page,
    `const doc = app.active;
     doc.name = arg.name;
     doc.editor.setValue(arg.text);
     doc.language = arg.language;
     app.editor.applyDocLanguage(doc);
     app.workbench.renderTabs();
     app.minimap.syncMinimaps();
     doc.editor.setSelection(0);
     doc.editor.focus();`,
    { text, language, name },
  );
  return page;
}

const toast = (page) => page.evaluate(() => document.querySelector('.toast').textContent);

// Runs `body` in the page until it answers `want`; throws naming the body past `ms`.
const until = (page, body, want, ms = 30000) => untilEqual(() => run(page, body), want, `\`${body}\``, ms);

// Pixels of the first pane's minimap: one [r,g,b,a] per y at x.
const column = (page, x) =>
  run(
    page,
    `const map = app.workbench.panes[0].minimap; const c = map.el; const ctx = c.getContext('2d');
     const d = ctx.getImageData(${x}, 0, 1, c.height).data; const out = [];
     for (let y = 0; y < c.height; y++) out.push([d[y*4], d[y*4+1], d[y*4+2], d[y*4+3]].join(','));
     return { rows: out, dpr: devicePixelRatio, scale: map.scaleY, built: map.built, tones: map.tones };`,
  );

const JS = ['// a comment', 'let a = 1;', '', 'const s = "text";', '  return 2;', 'x', '', '', '', 'y'].join('\n');

describe('minimap', () => {
  test('JavaScript draws 5 px bars in token colours; plain text only the frame; a skin change recolours', async () => {
    const page = await pageWithText(JS, 'javascript', 'a.js');
    assert.equal(await until(page, `return app.workbench.panes[0].minimap.built && app.workbench.panes[0].minimap.lines;`, 10), 10);
    assert.equal(await run(page, `return app.workbench.panes[0].host.classList.contains('has-minimap');`), true);
    const cols = await run(
      page,
      `const s = getComputedStyle(app.workbench.panes[0].minimap.el); return ['comment','keyword','string'].map((t) => s.getPropertyValue('--tok-' + t).trim());`,
    );
    const got = await column(page, 60);
    assert.equal(got.scale, 5);
    assert.deepEqual(got.tones.slice(0, 3), [cols[0], cols[1], null]);
    const px = (line, dy = 2) => got.rows[Math.round((line * 5 + dy) * got.dpr)];
    // A bar is 5 px high: the same colour across its line, another on the next
    // (the frame's 3 px outline covers the top rows of line 0).
    assert.equal(px(1, 0), px(1, 4));
    assert.equal(px(0, 3), px(0, 4));
    assert.notEqual(px(0, 4), px(1, 0));
    assert.notEqual(px(1, 4), px(2, 0));
    // The blank line shows only the frame; the frame also covers below the bars.
    assert.equal(px(2), px(7));

    // Plain text: every line untoned, so every row is the frame alone.
    await run(page, `app.active.language = 'plaintext'; app.editor.applyDocLanguage(app.active); app.workbench.panes[0].minimap.refresh();`);
    const plain = await column(page, 60);
    assert.ok(plain.tones.every((t) => t === null));
    const rows = plain.rows.slice(0, Math.round(48 * plain.dpr));
    assert.equal(new Set(rows.slice(Math.round(4 * plain.dpr))).size, 1, 'one colour inside the frame');

    // Another skin: new colours without a text change.
    await run(page, `app.active.language = 'javascript'; app.editor.applyDocLanguage(app.active); app.workbench.panes[0].minimap.refresh();`);
    const before = (await column(page, 60)).rows;
    await run(page, `app.skins.setSkin('dracula');`);
    const after = await column(page, 60);
    assert.notDeepEqual(after.rows.slice(0, 50), before.slice(0, 50));
    await page.close();
  });

  test('another document is drawn at the next frame, not in the task that opens it, and the old picture goes at once', async () => {
    const page = await pageWithText(JS, 'javascript', 'a.js');
    assert.equal(await until(page, `return app.workbench.panes[0].minimap.built && app.workbench.panes[0].minimap.lines;`, 10), 10);
    const opened = await run(
      page,
      `const map = app.workbench.panes[0].minimap;
       app.panes.newDoc();
       const px = map.ctx.getImageData(0, 0, map.el.width, map.el.height).data;
       let painted = 0;
       for (let i = 3; i < px.length; i += 4) if (px[i]) painted++;
       return { built: map.built, painted };`,
    );
    assert.deepEqual(opened, { built: false, painted: 0 }, 'in the opening task: not measured or drawn, the old picture cleared');
    assert.equal(await until(page, `return app.workbench.panes[0].minimap.built && app.workbench.panes[0].minimap.lines;`, 1), 1, 'drawn for the new document');
    await page.close();
  });

  test('a press below the last line scrolls to the last line; a release outside ends the drag', async () => {
    const text = Array.from({ length: 30 }, (_, i) => `line ${i}`).join('\n');
    const page = await pageWithText(text);
    await until(page, `return app.workbench.panes[0].minimap.built;`, true);
    const box = await run(page, `const r = app.workbench.panes[0].minimap.el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height };`);
    await run(
      page,
      `const ed = app.active.editor; window.__lines = []; const orig = ed.scrollToLine.bind(ed); ed.scrollToLine = (l) => { window.__lines.push(l); orig(l); };`,
    );
    await page.mouse.move(box.x + box.w / 2, box.y + box.h - 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.w / 2, box.y + box.h + 200);
    const pressed = await run(page, `return window.__lines.slice();`);
    assert.equal(pressed.at(-1), 29, `below the end is the last line: ${JSON.stringify({ pressed, box })}`);
    await page.mouse.move(box.x - 300, box.y + 10);
    await page.mouse.up();
    const count = await run(page, `return window.__lines.length;`);
    await page.mouse.move(box.x + box.w / 2, box.y + 20);
    assert.equal(await run(page, `return window.__lines.length;`), count, 'moves after the release do not scroll');
    await page.close();
  });

  test('a long text is analysed in slices while the old picture stays', async () => {
    const page = await pageWithText(JS, 'javascript', 'a.js');
    await until(page, `return app.workbench.panes[0].minimap.lines;`, 10);
    const long = Array.from({ length: 40_000 }, (_, i) => (i % 2 ? '// note ' + i : 'let v' + i + ' = ' + i + ';')).join('\n');
    const during = await run(
      page,
      `const map = app.workbench.panes[0].minimap; app.active.editor.setValue(arg); map.refresh(); return [!!map.job, map.n];`,
      long,
    );
    assert.deepEqual(during, [true, 10], 'the job runs and the old tones are still drawn');
    assert.equal(await until(page, `const map = app.workbench.panes[0].minimap; return !map.job && map.n;`, 40_000), 40_000);
    await page.close();
  });

  test('typing in bursts whose pauses are shorter than the wait still reaches the picture, and keys between slices never stop an analysis', async () => {
    const text = Array.from({ length: 40_000 }, (_, i) => 'let v' + i + ' = ' + i + ';').join('\n');
    const page = await pageWithText(text, 'javascript', 'a.js');
    await page.waitForFunction(
      () => {
        const map = document.querySelector('#app').editorApp.workbench.panes[0].minimap;
        return map.built && !map.job && map.n === 40_000;
      },
      null,
      { timeout: 60_000 },
    );
    // While the edits go on (one as each slice of an analysis begins, as a
    // key lands between slices, and one every 300 ms, less than the wait of
    // a text this long), line `at` becomes a comment; answers whether the
    // minimap came to tone it so before `ms` had passed.
    await run(
      page,
      `const ed = app.active.editor;
       const s = (window.__typing = { stop: false, edits: 0 });
       const edit = () => {
         if (s.stop) return;
         ed.replaceRange(ed.docLength(), ed.docLength(), 'x');
         s.edits++;
       };
       (async () => {
         while (!s.stop) {
           await app.nextWork('a slice of the minimap');
           edit();
         }
       })();
       s.timer = setInterval(edit, 300);`,
    );
    const commentUnderEdits = (at) =>
      run(
        page,
        `const ed = app.active.editor;
         const map = app.workbench.panes[0].minimap;
         if (map.tones[arg] === map.cols.comment) return 'a comment already';
         const from = ed.offsetOf(arg, 0);
         ed.replaceRange(from, from, '// ');
         const end = Date.now() + 60_000;
         while (map.tones[arg] !== map.cols.comment) {
           if (Date.now() > end) return 'still not a comment after ' + window.__typing.edits + ' edits';
           await new Promise((resolve) => setTimeout(resolve, 50));
         }
         return 'a comment';`,
        at,
      );
    assert.equal(await commentUnderEdits(0), 'a comment', 'the first analysis after the change ends');
    assert.equal(await commentUnderEdits(1), 'a comment', 'and so does the next, begun while the edits go on');
    // Once the edits stop, the picture is of the last text.
    await run(page, `window.__typing.stop = true; clearInterval(window.__typing.timer);`);
    await run(page, `await app.idle(60_000);`);
    const last = await run(
      page,
      `const map = app.workbench.panes[0].minimap; return [map.analyzedLen === app.active.editor.docLength(), map.stale, !!map.job];`,
    );
    assert.deepEqual(last, [true, false, false]);
    await page.close();
  });

  test('the grip keeps the width between 60 px and half the window, stored on release', async () => {
    const page = await pageWithText('x\ny', 'plaintext');
    const grip = await run(
      page,
      `const r = app.workbench.panes[0].grip.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2, win: innerWidth };`,
    );
    await page.mouse.move(grip.x, grip.y);
    await page.mouse.down();
    await page.mouse.move(grip.x + 500, grip.y);
    assert.equal(await run(page, `return app.minimap.minimapWidth;`), 60);
    await page.mouse.move(5, grip.y);
    const wide = await run(page, `return app.minimap.minimapWidth;`);
    assert.ok(wide <= grip.win / 2 && wide > 60, String(wide));
    await page.mouse.up();
    assert.equal(await run(page, `return JSON.parse(localStorage.getItem('torvane.minimapWidth'));`), wide);
    assert.equal(await run(page, `return app.workbench.panes[0].host.style.getPropertyValue('--minimap-w');`), `${Math.round(wide)}px`);
    await page.close();
  });

  test('the minimap menu turns it off; the command turns it back on', async () => {
    const page = await pageWithText('a\nb');
    const box = await run(page, `const r = app.workbench.panes[0].minimap.el.getBoundingClientRect(); return { x: r.x + 5, y: r.y + 5 };`);
    await page.mouse.click(box.x, box.y, { button: 'right' });
    await page.click('text=Remove preview');
    assert.equal(
      await run(page, `return [app.minimap.minimapOn, app.workbench.panes[0].host.classList.contains('has-minimap')];`).then(JSON.stringify),
      '[false,false]',
    );
    assert.equal(await toast(page), 'Minimap off');
    await run(page, `app.commands.exec('view.minimap');`);
    assert.equal(await run(page, `return app.workbench.panes[0].host.classList.contains('has-minimap');`), true);
    assert.equal(await toast(page), 'Minimap on');
    await page.close();
  });
});

const PY = 'import os\n\nclass Shape:\n    def area(self):\n        return 0\n\ndef main():\n    pass\n';

describe('outline and breadcrumbs', () => {
  test('the panel lists symbols, filters, walks with keys and opens lines; crumbs follow the caret', async () => {
    const page = await pageWithText(PY, 'python', 'app.py');
    await run(page, `app.commands.exec('view.outline');`);
    assert.equal(await toast(page), 'Outline on');
    const panel = () =>
      run(
        page,
        `const p = document.querySelector('.out-panel'); return { hidden: p.hidden, title: p.querySelector('.ws-title').textContent,
        rows: [...p.querySelectorAll('.out-rows > *')].map((r) => r.className + '|' + r.textContent + '|' + (r.title || '')),
        hasWs: document.querySelector('.main-row').classList.contains('has-ws') };`,
      );
    let p = await panel();
    assert.equal(p.hidden, false);
    assert.equal(p.hasWs, true);
    assert.equal(p.title, 'app.py (3)');
    assert.deepEqual(p.rows, ['out-row|Shape|Shape — type', 'out-row|ƒarea|area — method', 'out-row|ƒmain|main — function']);
    assert.equal(await run(page, `return document.activeElement.className;`), 'out-tree');

    // Keys in the list: Down, Down, Enter opens the method's line.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await run(page, `return app.active.editor.status().line;`), 4);
    await until(page, `return document.querySelector('.out-row.cur')?.textContent ?? null;`, 'ƒarea');

    // Crumbs on the line inside the method: file › class › method.
    await run(page, `app.outline.refreshOutlineNow();`);
    const crumbs = await run(
      page,
      `const c = app.workbench.panes[0].crumbs; return { hidden: c.hidden, parts: [...c.children].map((e) => e.className + ':' + e.textContent), tip: c.querySelector('button.crumb')?.title };`,
    );
    assert.equal(crumbs.hidden, false);
    assert.deepEqual(crumbs.parts, ['crumb file:app.py', 'crumb-sep:›', 'crumb:Shape', 'crumb-sep:›', 'crumb:ƒarea']);
    assert.equal(crumbs.tip, 'type · line 3');

    // A click on a crumb goes to its line.
    await page.click('.pane-0 .crumbs button.crumb');
    assert.equal(await run(page, `return app.active.editor.status().line;`), 3);

    // The caret before the first symbol leaves the file's name alone in the
    // bar, which keeps its row so the text does not move.
    await run(page, `app.active.editor.setSelection(0); app.outline.refreshOutlineNow();`);
    assert.deepEqual(
      await run(
        page,
        `const c = app.workbench.panes[0].crumbs; return { hidden: c.hidden, parts: [...c.children].map((e) => e.className + ':' + e.textContent) };`,
      ),
      { hidden: false, parts: ['crumb file:app.py'] },
    );

    // Filter: a match, then nothing, then Escape clears it.
    await page.fill('.out-filter', 'mai');
    p = await panel();
    assert.deepEqual(p.rows, ['out-row|ƒmain|main — function']);
    await page.fill('.out-filter', 'zzz');
    p = await panel();
    assert.deepEqual(p.rows, ['ws-empty muted|No symbol matches.|']);
    await page.focus('.out-filter');
    await page.keyboard.press('Escape');
    assert.equal((await panel()).rows.length, 3);

    // Select all and undo in the filter are the field's own.
    await page.fill('.out-filter', 'abc');
    await page.focus('.out-filter');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Backspace');
    assert.equal(await page.inputValue('.out-filter'), '');
    assert.equal(
      await run(page, `const e = app.active.editor; return [e.getValue() === arg, e.selectionStart() === e.selectionEnd()];`, PY).then(JSON.stringify),
      '[true,true]',
    );

    // Tab in the filter field inserts nothing into the text.
    await page.focus('.out-filter');
    await page.keyboard.type('def');
    await page.keyboard.press('Tab');
    assert.equal(await run(page, `return app.active.editor.getValue();`), PY);

    // The close button turns the outline off.
    await page.click('.out-panel .ws-head .tb-btn');
    assert.equal(
      await run(page, `return [app.outline.outlineOn, document.querySelector('.out-panel').hidden, JSON.parse(localStorage.getItem('torvane.outline'))];`).then(
        JSON.stringify,
      ),
      '[false,true,false]',
    );
    await page.close();
  });

  test('no symbols, names as text, and the Markdown trail', async () => {
    const page = await pageWithText('# <img src=x onerror=alert(1)>\n## Two\n### Three\nbody\n## Four\n', 'markdown', 'n.md');
    await run(page, `app.commands.exec('view.outline');`);
    const names = await run(page, `return [...document.querySelectorAll('.out-row .ws-name')].map((e) => e.textContent);`);
    assert.deepEqual(names, ['<img src=x onerror=alert(1)>', 'Two', 'Three', 'Four']);
    assert.equal(await run(page, `return document.querySelectorAll('.out-panel img, .crumbs img').length;`), 0);
    const indents = await run(page, `return [...document.querySelectorAll('.out-row .ws-indent')].map((e) => e.style.width);`);
    assert.deepEqual(indents, ['4px', '17px', '30px', '17px']);
    await run(page, `app.active.editor.gotoLine(4); app.outline.refreshOutlineNow();`);
    const trail = await run(page, `return [...app.workbench.panes[0].crumbs.querySelectorAll('button.crumb')].map((e) => e.textContent);`);
    assert.deepEqual(trail, ['§<img src=x onerror=alert(1)>', '§Two', '§Three']);
    await run(page, `app.active.editor.setValue('no symbols here'); app.outline.refreshOutlineNow();`);
    assert.equal(await run(page, `return document.querySelector('.out-tree').textContent;`), 'No symbols in this file.');
    await page.close();
  });

  test('a long outline draws only the rows in view; keys, scrolling and clicks reach every symbol', async () => {
    // 30,000 lines, a function on every other one: outlined in slices, 15,000 rows.
    const text = Array.from({ length: 30_000 }, (_, i) => (i % 2 ? '  work();' : `function f${i}() {`)).join('\n');
    const page = await pageWithText(text, 'javascript', 'long.js');
    await run(page, `app.commands.exec('view.outline');`);
    await until(page, `return document.querySelector('.out-panel .ws-title').textContent;`, 'long.js (15000)', 60000);
    const shape = () =>
      run(
        page,
        `const l = document.querySelector('.out-tree'); const rows = [...l.querySelectorAll('.out-row')];
        const box = l.getBoundingClientRect();
        const seen = rows.filter((r) => { const b = r.getBoundingClientRect(); return b.top >= box.top - 1 && b.bottom <= box.bottom + 1; });
        return { rows: rows.length, scroll: l.scrollHeight, boxH: Math.round(box.height), first: seen[0]?.textContent, on: l.querySelector('.out-row.on')?.textContent ?? null,
          onSeen: seen.some((r) => r.classList.contains('on')) };`,
      );
    let got = await shape();
    assert.ok(got.rows > 0 && got.rows < 300, `${got.rows} rows in the page`);
    assert.ok(got.scroll >= 15_000 * 20, `the list scrolls over every row (${got.scroll} px)`);
    assert.ok(got.boxH < 2000, `the list keeps the panel's height (${got.boxH} px)`);
    assert.equal(got.first, 'ƒf0');

    // End selects the last symbol and brings it into view; Up walks back from it.
    await page.focus('.out-tree');
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowUp');
    got = await shape();
    assert.equal(got.on, 'ƒf29996');
    assert.equal(got.onSeen, true, 'the selected row is in view');
    await page.keyboard.press('Enter');
    assert.equal(await run(page, `return app.active.editor.status().line;`), 29_997);

    // Scrolling to the middle draws the rows there; a click opens its line.
    await run(page, `document.querySelector('.out-tree').scrollTop = 7_500 * 20;`);
    await until(page, `return [...document.querySelectorAll('.out-row')].some((r) => r.textContent === 'ƒf15000');`, true);
    await run(page, `[...document.querySelectorAll('.out-row')].find((r) => r.textContent === 'ƒf15000').click();`);
    assert.equal(await run(page, `return app.active.editor.status().line;`), 15_001);
    assert.ok((await shape()).rows < 300);
    await page.close();
  });

  test('typing computes the outline only while it or the crumbs are shown, once per pause', async () => {
    const page = await pageWithText('function a() {}\n', 'javascript', 'a.js');
    await run(
      page,
      `window.__passes = 0; const orig = app.outline.outlineOf.bind(app.outline); app.outline.outlineOf = (d) => { window.__passes++; return orig(d); };`,
    );
    await run(page, `app.commands.exec('view.breadcrumbs');`);
    assert.equal(await toast(page), 'Breadcrumbs off');
    await idle(page);
    await run(page, `window.__passes = 0; app.active.editor.focus();`);
    for (let i = 0; i < 20; i++) await page.keyboard.type('x');
    await idle(page);
    assert.equal(await run(page, `return window.__passes;`), 0);
    await run(page, `app.commands.exec('view.breadcrumbs');`);
    await idle(page);
    // Twenty edits with no pause between them (keys sent one by one may be
    // spread over several pauses on a busy machine): one pass.
    await run(page, `window.__passes = 0; const ed = app.active.editor; ed.focus(); for (let i = 0; i < 20; i++) ed.insertText('y');`);
    await idle(page);
    assert.equal(await run(page, `return window.__passes;`), 1);
    await page.close();
  });
});

describe('snippets', () => {
  test('Tab expands, walks the stops forward and back; Escape ends the session', async () => {
    const page = await pageWithText('', 'javascript', 'a.js');
    await page.keyboard.type('for');
    await page.keyboard.press('Tab');
    const sel = () => run(page, `const e = app.active.editor; return e.getValue().slice(e.selectionStart(), e.selectionEnd());`);
    assert.equal(await run(page, `return app.active.editor.getValue();`), 'for (let i = 0; i < n; i++) {\n\t\n}');
    assert.equal(await sel(), 'i');
    // Typing over the stop grows it: later stops follow the text.
    await page.keyboard.type('index');
    await page.keyboard.press('Tab');
    assert.equal(await run(page, `return app.active.editor.getValue().split('\\n')[0];`), 'for (let index = 0; i < n; i++) {');
    assert.equal(await run(page, `return app.snippets.snippetIndex;`), 1);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await sel(), 'n');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Escape');
    assert.equal(await run(page, `return app.snippets.snippetStops;`), null);
    await page.close();
  });

  test('Tab after a word that is no snippet, or in a field, is left to its owner', async () => {
    const page = await pageWithText('', 'javascript', 'a.js');
    await page.keyboard.type('zz(');
    await page.keyboard.press('Tab');
    assert.equal(await run(page, `return app.active.editor.getValue();`), 'zz(\t');
    await page.keyboard.type('date');
    await page.keyboard.press('Tab');
    const value = await run(page, `return app.active.editor.getValue();`);
    assert.match(value, /^zz\(\t\d{4}-\d\d-\d\d$/);
    assert.equal(await run(page, `return app.snippets.snippetStops;`), null, 'a snippet without stops ends the session at once');
    await page.close();
  });

  test('a user snippet is found by name unless a built-in has it; the editor refuses bad sets', async () => {
    const page = await pageWithText('', 'python', 'm.py');
    const got = await run(
      page,
      `const out = [];
       for (const text of ['[]', '{"python": 3}', '{"python": [{"name": 1}]}', '{oops', '{"python": [{"name": "def", "body": "mine"}, {"name": "hey", "body": "hi $1!"}]}']) {
         out.push([app.snippets.saveSnippetText(text), document.querySelector('.toast').textContent]);
       }
       return out;`,
    );
    assert.deepEqual(got.slice(0, 3), [
      [false, 'Could not save snippets: object'],
      [false, 'Could not save snippets: list for python'],
      [false, 'Could not save snippets: snippet shape'],
    ]);
    assert.equal(got[3][0], false);
    assert.match(got[3][1], /^Could not save snippets: /);
    assert.deepEqual(got[4], [true, 'Snippets saved.']);
    assert.equal(await run(page, `return JSON.parse(localStorage.getItem('torvane.snippets')).python.length;`), 2);
    await page.keyboard.type('def');
    await page.keyboard.press('Tab');
    assert.match(await run(page, `return app.active.editor.getValue();`), /^def /);
    await run(page, `app.active.editor.setValue(''); app.snippets.clearSnippetSession();`);
    await page.keyboard.type('HEY');
    await page.keyboard.press('Tab');
    assert.equal(await run(page, `return app.active.editor.getValue();`), 'hi !');
    await page.close();
  });
});

describe('bookmarks and view commands', () => {
  test('the 22 commands are real rows with their keys', async () => {
    const page = await site.boot();
    const rows = await run(page, `return app.commands.commands.filter((c) => arg.includes(c.id)).map((c) => [c.id, c.placeholder, c.keys.join(' ')]);`, [
      'bookmark.toggle',
      'bookmark.next',
      'bookmark.prev',
      'bookmark.list',
      'bookmark.clear',
      'view.wrap',
      'view.lineNumbers',
      'view.whitespace',
      'view.fold',
      'view.unfold',
      'view.foldAll',
      'view.unfoldAll',
      'edit.undo',
      'edit.redo',
      'edit.selectAll',
      'edit.selectNext',
      'edit.selectAllMatches',
      'lang.detect',
      'lang.pick',
      'tabwidth',
      'indent.spaces',
      'editor.autocomplete',
      'view.minimap',
      'view.outline',
      'view.breadcrumbs',
      'snippet.insert',
      'snippet.edit',
    ]);
    const keys = Object.fromEntries(rows.map(([id, placeholder, k]) => [id, placeholder ? 'PLACEHOLDER' : k]));
    assert.deepEqual(keys, {
      'view.outline': 'Ctrl+Alt+O',
      'view.breadcrumbs': '',
      'edit.undo': 'Ctrl+Z',
      'edit.redo': 'Ctrl+Y Ctrl+Shift+Z',
      'edit.selectAll': 'Ctrl+A',
      'edit.selectNext': '',
      'edit.selectAllMatches': '',
      'snippet.insert': '',
      'snippet.edit': '',
      'view.wrap': 'Alt+Z',
      'view.lineNumbers': '',
      'view.minimap': '',
      'view.whitespace': '',
      'bookmark.toggle': 'Ctrl+F2',
      'bookmark.next': 'Ctrl+Shift+F2',
      'bookmark.prev': 'Ctrl+Alt+F2',
      'bookmark.list': '',
      'bookmark.clear': '',
      'view.fold': 'Ctrl+Alt+F',
      'view.unfold': 'Ctrl+Alt+Shift+F',
      'view.foldAll': 'Alt+0',
      'view.unfoldAll': 'Alt+Shift+0',
      'lang.detect': '',
      'lang.pick': '',
      'tabwidth': '',
      'indent.spaces': '',
      'editor.autocomplete': '',
    });
    await page.close();
  });

  test('toggle, step with wrap, clear; the classic engine refuses with its sentence', async () => {
    const text = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`).join('\n');
    const page = await pageWithText(text);
    const say = async (body) => {
      await run(page, body);
      return toast(page);
    };
    assert.equal(await say(`app.active.editor.gotoLine(6); await app.commands.exec('bookmark.toggle');`), 'Bookmark added: line 6');
    assert.equal(await say(`await app.commands.exec('bookmark.toggle');`), 'Bookmark removed: line 6');
    await run(page, `app['view-options'].toggleBookmarkAtLine(4); app['view-options'].toggleBookmarkAtLine(19);`);
    assert.deepEqual(await run(page, `return app['view-options'].bookmarksOf(app.active);`), [4, 19]);
    assert.equal(await say(`app.active.editor.gotoLine(25); await app.commands.exec('bookmark.next');`), 'Bookmark 1 of 2');
    assert.equal(await run(page, `return app.active.editor.status().line;`), 5);
    assert.equal(await say(`await app.commands.exec('bookmark.next');`), 'Bookmark 2 of 2');
    assert.equal(await say(`await app.commands.exec('bookmark.prev');`), 'Bookmark 1 of 2');
    assert.equal(await say(`await app.commands.exec('bookmark.prev');`), 'Bookmark 2 of 2');
    assert.equal(await say(`await app.commands.exec('bookmark.clear');`), '2 bookmarks removed.');
    assert.equal(await say(`await app.commands.exec('bookmark.next');`), 'No bookmarks in this file.');
    await run(page, `app.editor.toggleEngine();`);
    assert.equal(await say(`await app.commands.exec('bookmark.toggle');`), 'Bookmarks need the new editor engine (Config menu)');
    assert.equal(await say(`await app.commands.exec('view.fold');`), 'Folding needs the new editor engine (Config menu)');
    assert.equal(await say(`await app.commands.exec('edit.selectNext');`), 'Several cursors need the new editor engine (Settings > Editor).');
    await page.close();
  });

  test('tab width prompt, EditorConfig wins, wrap and spaces toggles are kept', async () => {
    const page = await pageWithText('a\tb');
    const prompt = async (value) => {
      const pending = run(page, `await app.commands.exec('tabwidth');`);
      await page.waitForSelector('.overlay input');
      await page.fill('.overlay input', value);
      await page.keyboard.press('Enter');
      await pending;
      return toast(page);
    };
    for (const bad of ['0', '101', 'abc']) assert.equal(await prompt(bad), 'Tab width must be a number between 1 and 100.');
    await prompt('2.6');
    assert.deepEqual(
      await run(page, `return [app['view-options'].tabWidth, app.active.editor.getTabWidth(), JSON.parse(localStorage.getItem('torvane.tabWidth'))];`),
      [3, 3, 3],
    );
    await run(page, `app.active.ec = { tabWidth: 2, insertSpaces: true }; app['view-options'].setTabWidth(8);`);
    assert.equal(await run(page, `return app.active.editor.getTabWidth();`), 2);
    await run(page, `app.commands.exec('view.wrap');`);
    assert.equal(await toast(page), 'Word wrap on');
    assert.equal(
      await run(page, `return [app.active.editor.getWordWrap(), JSON.parse(localStorage.getItem('torvane.wordWrap'))];`).then(JSON.stringify),
      '[true,true]',
    );
    await run(page, `app.commands.exec('indent.spaces');`);
    assert.equal(await toast(page), 'Tab inserts spaces');
    await page.close();
  });

  test('undo of a large text shows "Undoing"; re-detect drops the manual language', async () => {
    const page = await pageWithText('', 'plaintext', 'big.js');
    await run(page, `app.active.editor.edit(0, 0, 'x'.repeat(300000));`);
    const seen = run(
      page,
      `const p = app.commands.exec('edit.undo'); await new Promise((r) => setTimeout(r, 5)); const title = document.querySelector('.overlay')?.textContent ?? ''; await p; return title;`,
    );
    assert.match(await seen, /Undoing/);
    assert.equal(await run(page, `return [app.active.editor.getValue().length, !!document.querySelector('.overlay')];`).then(JSON.stringify), '[0,false]');
    await run(page, `app.active.manualLanguage = true; await app.commands.exec('lang.detect');`);
    assert.equal(await toast(page), 'Language: JavaScript');
    assert.deepEqual(await run(page, `return [app.active.language, app.active.manualLanguage];`), ['javascript', false]);
    await page.close();
  });
});
