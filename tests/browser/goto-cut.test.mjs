// Go to anything over a workspace larger than its file index in headless
// Chromium: when the index was cut at its 20,000 files, a query that finds
// nothing or fewer rows than the picker asks for says how many files the
// index holds and that deeper files are not in it; a query with a full
// list, and a workspace that fits, say nothing of it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { until as untilTrue } from '../wait-kit.mjs';
import { startSite, run } from './harness.mjs';
import { fakeDesktop } from './docs-fakes.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const until = (page, body, what, ms = 60000) => untilTrue(() => run(page, body), what, ms);

async function workspace(files) {
  const page = await site.boot({ init: fakeDesktop });
  await page.evaluate((names) => {
    for (const n of names) window.__fake.put(n, '');
  }, files);
  await run(page, `await app.workspace.setWorkspace({ drive: 'C', path: ['w'], name: 'w' });`);
  return page;
}

// Types a query into the open picker and answers its rows and its notes as drawn.
async function ask(page, query) {
  await page.fill('.picker-dlg .pick-in', query);
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll('.picker-dlg .pick-row .pick-label')].map((e) => e.textContent),
    empty: document.querySelector('.picker-dlg .pick-empty')?.textContent ?? null,
    note: (() => {
      const n = document.querySelector('.picker-dlg .pick-note');
      return n && n.getBoundingClientRect().height > 0 ? n.textContent : null;
    })(),
  }));
}

const NOTE = 'The file index holds the first 20000 files of the workspace; deeper files are not in it.';

describe('go to anything over a cut index', () => {
  test('nothing or few rows name the cut; a full list and a small workspace do not', async () => {
    const files = [];
    for (let d = 0; d < 101; d++) for (let f = 0; f < 200; f++) files.push(`w/d${String(d).padStart(3, '0')}/f${String(d * 200 + f).padStart(5, '0')}.c`);
    files.push('w/zz/deeper/e1000_main.c', 'w/d000/unique_name.c');
    const page = await workspace(files);
    await until(page, `return app.workspace.wsIndex.length === 20000`, 'the index');
    await page.keyboard.press('Control+p');
    await page.waitForSelector('.picker-dlg .pick-in');
    assert.deepEqual(await ask(page, 'e1000_main'), { rows: [], empty: 'Nothing matches.', note: NOTE });
    assert.deepEqual(await ask(page, 'unique_name'), { rows: ['unique_name.c'], empty: null, note: NOTE });
    const many = await ask(page, 'f0');
    assert.equal(many.rows.length, 40);
    assert.equal(many.note, null);
    await page.keyboard.press('Escape');
    await page.close();

    const small = await workspace(['w/a.c', 'w/b/c.c']);
    await until(small, `return app.workspace.wsIndex.length === 2`, 'the small index');
    await small.keyboard.press('Control+p');
    await small.waitForSelector('.picker-dlg .pick-in');
    assert.deepEqual(await ask(small, 'e1000_main'), { rows: [], empty: 'Nothing matches.', note: null });
    await small.close();
  });
});
