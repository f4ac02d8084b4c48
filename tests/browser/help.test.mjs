// Help in headless Chromium: the shortcut list follows the key map in force,
// the guide's contents scroll the article and lay out right to left for
// Arabic, and the About box's links go through the page's opener.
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

test('with the vscode preset the help lists "-" for help itself, and the palette has both keys', async () => {
  const page = await site.boot({ storage: { 'torvane.keymapPreset': '"vscode"' } });
  // F1 belongs to the palette in this preset.
  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('help'));
  await page.waitForSelector('.help .keys');
  const rows = await page.$$eval('.help tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  const row = (title) => rows.find((r) => r[1] === title);
  assert.deepEqual(row('Help and shortcuts'), ['-', 'Help and shortcuts']);
  assert.deepEqual(row('Save'), ['Ctrl+S  /  F2', 'Save']);
  assert.deepEqual(await page.$$eval('.help h3', (hs) => hs.map((h) => h.textContent)), ['Files', 'Edit', 'Search', 'View', 'Language', 'Config', 'Help']);
  assert.equal(await page.evaluate(() => document.querySelector('#app').editorApp.commands.keysText('palette', 5)), 'Ctrl+Shift+P / F1');
  await page.close();
});

test('the guide: a contents link scrolls its heading under the top, and the article is right to left in Arabic', async () => {
  const page = await site.boot({ storage: { 'torvane.lang': '"ar"' } });
  await page.keyboard.press('Shift+F1');
  await page.waitForSelector('.guide-content h2');
  assert.equal(await page.getAttribute('.guide-content', 'dir'), 'rtl');
  assert.equal(await page.getAttribute('.guide-toc', 'dir'), 'rtl');
  assert.equal(await page.getAttribute('.guide-content', 'lang'), 'en');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'guide-content');
  await page.keyboard.press('Enter');
  assert.equal(await page.$$eval('.guide-dlg', (d) => d.length), 1);
  assert.equal(await page.textContent('.guide-toc a.on'), 'The window');
  await page.click('.guide-toc a[data-id="hex"]');
  await page.waitForFunction(() => {
    const a = document.querySelector('.guide-content');
    const h = document.getElementById('hex');
    return Math.abs(h.getBoundingClientRect().top - a.getBoundingClientRect().top - 8) < 2;
  });
  await page.waitForFunction(() => document.querySelector('.guide-toc a.on')?.dataset.id === 'hex');
  await page.close();
});

test('About: the version, the site button opens the site and closes the box', async () => {
  const page = await site.boot();
  await page.evaluate(() => {
    const app = document.querySelector('#app').editorApp;
    window.opened = [];
    app.openers.openUrl = async (url) => window.opened.push(url);
    void app.commands.exec('about');
  });
  await page.waitForSelector('.about-dlg');
  assert.equal(await page.textContent('.about-ver'), 'Version 1.17.1');
  assert.equal(await page.textContent('.site-url'), 'torvane.app');
  assert.equal(await page.$$eval('.about-social-btn', (b) => b.length), 3);
  await page.click('.about-social-btn');
  assert.equal(await page.$$eval('.about-dlg', (d) => d.length), 1);
  await page.click('.site-btn');
  await page.waitForSelector('.about-dlg', { state: 'detached' });
  assert.deepEqual(await page.evaluate(() => window.opened), ['https://mastodon.social/@torvane', 'https://torvane.app']);
  await page.close();
});

test('what the manual says of the window is what the page shows', async () => {
  const page = await site.boot();
  const manual = await page.evaluate(async () => (await import('/src/help/guide-manual.js')).MANUALS.en);
  const line = (label) => manual.split('\n').find((l) => l.startsWith(`- **${label}**`)) ?? '';
  // the mark of unsaved tabs, as the manual quotes it
  const mark = /"([^"]+)" before the name marks unsaved changes/.exec(line('Tabs'))?.[1];
  assert.ok(mark, `the manual names no mark of unsaved tabs: ${line('Tabs')}`);
  await page.evaluate(() => document.querySelector('#app').editorApp.active.editor.focus());
  await page.keyboard.type('x');
  await page.waitForFunction(() => document.querySelector('#app').editorApp.active.dirty);
  const name = await page.evaluate(() => [...document.querySelectorAll('.tab-name')].map((e) => e.textContent).find((t) => t.includes('Untitled')));
  assert.ok(name.startsWith(`${mark} `) || name.startsWith(mark), `an unsaved tab reads "${name}", the manual says "${mark}" marks it`);
  // where the command bar is
  const where = await page.evaluate(() => {
    const bar = document.querySelector('.cmdbar');
    return { status: !!bar?.closest('.statusbar'), top: !!bar?.closest('.topbar') };
  });
  assert.ok(where.status && !where.top, 'the command bar is in the status bar');
  assert.match(line('Status bar'), /the command bar/);
  assert.doesNotMatch(line('Top bar'), /command bar/);
  assert.doesNotMatch(manual, /command bar (at the top|in the top bar)|box in the top bar/);
  await page.close();
});
