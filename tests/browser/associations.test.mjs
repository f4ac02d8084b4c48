// The associations dialog in headless Chromium: the notice outside Windows,
// and on a stand-in Windows back end the list, the selection across actions
// and the calls it makes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

test('in a plain browser only the notice shows', async () => {
  const page = await site.boot();
  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('assoc'));
  await page.waitForSelector('.dialog .msg');
  assert.equal(await page.textContent('.dialog .msg'), 'File associations can only be managed by the desktop app on Windows.');
  assert.equal(await page.$$eval('.assoc', (a) => a.length), 0);
  await page.close();
});

test('on Windows: Select all + Associate sends all 71, the selection survives, an empty restore does nothing', async () => {
  const page = await site.boot();
  await page.evaluate(async () => {
    window.calls = [];
    const state = new Map([
      [
        'txt',
        { ext: 'txt', backedUp: true, isTorvane: false, handlerName: 'Other', progId: null, hadValue: false, backupHandlerName: null, backupProgId: null },
      ],
    ]);
    window.__TORVANE__ = {
      invoke(cmd, args) {
        window.calls.push([cmd, args?.exts ? [...args.exts] : null]);
        if (cmd === 'fs_info') return { platform: 'windows' };
        if (cmd === 'assoc_status')
          return args.exts.map((ext) => state.get(ext) ?? { ext, backedUp: false, isTorvane: false, handlerName: null, progId: null, hadValue: false });
        if (cmd === 'assoc_set') {
          for (const ext of args.exts) state.set(ext, { ext, backedUp: true, isTorvane: true, handlerName: 'Torvane', progId: 'Torvane.x', hadValue: false });
          return { changed: args.exts, failed: [] };
        }
        if (cmd === 'assoc_restore') return { changed: [], failed: [] };
        throw new Error(`unexpected ${cmd}`);
      },
    };
    const native = await import('/src/shell/native.js');
    await native.loadNativeInfo();
    const { openAssociationsDialog } = await import('/src/desktop/associations.feature.js');
    void openAssociationsDialog();
  });
  await page.waitForSelector('.assoc-dlg .assoc-row');
  assert.equal(await page.$$eval('.assoc-row', (r) => r.length), 71);
  assert.equal(await page.textContent('.assoc-row .assoc-state'), 'changed by another app  ·  original: none');
  const button = (label) => page.click(`.assoc-actions button:text-is("${label}")`);
  await button('Select all');
  await button('Associate selected');
  await page.waitForFunction(() => document.querySelector('.assoc-msg').classList.contains('ok'));
  const calls = await page.evaluate(() => window.calls);
  const set = calls.find((c) => c[0] === 'assoc_set');
  assert.equal(set[1].length, 71);
  assert.equal(await page.$$eval('.assoc-row .chk', (b) => b.every((x) => x.checked)), true);
  assert.match(await page.textContent('.assoc-msg'), /^Associated: \.txt, \.text, /);
  assert.equal(await page.textContent('.assoc-row .assoc-state'), 'opened with Torvane  ·  original: none');

  await button('Select none');
  await button('Restore selected');
  await page.waitForFunction(() => document.querySelector('.assoc-msg').textContent === 'Nothing to do.');
  assert.equal(await page.getAttribute('.assoc-msg', 'class'), 'assoc-msg muted ok');
  assert.deepEqual(
    (await page.evaluate(() => window.calls)).filter((c) => c[0] === 'assoc_restore'),
    [['assoc_restore', []]],
  );
  await page.close();
});
