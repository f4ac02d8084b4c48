// Typing into the find field of a long document through X while each letter
// starts a search of the whole text, then clicking the replace field and
// typing there: every key lands in the field it was typed into, the count
// is that of the whole word, and the marks of the matches in view are drawn.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, mkdtempSync, openSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, until, ready } from './page-kit.mjs';
import { realInput } from './real-input.mjs';

const MB = 1024 * 1024;
let dir;
let file;
let structs = 0;

before(() => {
  if (!harness) return;
  dir = mkdtempSync(join(tmpdir(), 'tv-find-long-'));
  file = join(dir, 'long.c');
  // 40 MB of C-like lines; "struct" on every 50th line, "s" and "st" everywhere.
  let block = '';
  let lines = 0;
  for (let i = 0; block.length < MB; i++, lines++)
    block += i % 50 === 7 ? `struct item_${i} { int size; };\n` : `static int size_${i} = sizeof(stack) + ${i};\n`;
  const perBlock = (block.match(/struct/g) || []).length;
  const fd = openSync(file, 'w');
  for (let n = 0; n < 40; n++) writeSync(fd, block);
  closeSync(fd);
  structs = perBlock * 40;
});
after(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// The keys come at 40 ms a key and the click 300 ms after the last one,
// all in one xdotool run: WebKit holds each key until the page has taken
// the one before, while the click goes its own way, so a key the page is
// slow to take ends up in the replace field.
test(
  'keys typed into the find field during long searches stay there; the click on the replace field comes after them',
  { skip: why || false, timeout: 600_000 },
  async () => {
    const app = await harness.launchApp({ args: [file] });
    try {
      await ready(app);
      await until(app, `return app.active?.name === 'long.c' && app.active.editor.docLength() > 40 * 1024 * 1024 - 100`, 'the long file', 300_000);
      const x = realInput(app);
      await x.hover();
      await ctl(app, `app.commands.exec('search.replace');`);
      await x.click('.searchbar .search-in:first-child');
      await x.untilFocus((t) => t.element?.startsWith('input.input.search-in') && t.typing, 'the find field');
      // Each letter starts a search of 40 MB; the replace field is clicked while they run.
      await x.keysThenClick([...'struct'], '.searchbar .search-in:nth-child(2)', { delay: 40, pause: 300 });
      await x.type('X', { delay: 40 });
      const got = await until(
        app,
        `const bar = app.search.searchBar; const count = bar.count.textContent;
       if (!/^\\d+ \\/ \\d+$/.test(count) || bar.query() !== 'struct' || bar.replaceInput.value !== 'X') return null;
       return { find: bar.query(), replace: bar.replaceInput.value, count, focus: document.activeElement === bar.replaceInput,
         marks: document.querySelectorAll('.cm-content .cm-tv-search').length,
         caret: app.active.editor.selectionStart(), first: app.active.editor.getValue().indexOf('struct') };`,
        'the count of struct with X in the replace field',
        120_000,
      ).catch(async (err) => {
        const bar = await ctl(
          app,
          `return { find: app.search.searchBar.query(), replace: app.search.searchBar.replaceInput.value, count: app.search.searchBar.count.textContent };`,
        );
        throw new Error(`${err.message}: ${JSON.stringify(bar)}`);
      });
      assert.equal(got.find, 'struct');
      assert.equal(got.replace, 'X');
      assert.equal(got.focus, true);
      assert.equal(got.count, `1 / ${structs}`);
      assert.equal(got.caret, got.first);
      assert.ok(got.marks > 0, 'the matches in view are marked');
    } finally {
      await app.close();
    }
  },
);
