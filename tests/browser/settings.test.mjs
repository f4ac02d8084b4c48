// The settings dialog in headless Chromium: number fields round and clamp,
// an empty entry shows the value again, a section's reset shows its values at
// once, and the language picker does nothing for the language in force.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { SETTINGS } from '../../web/shell/setting-table.js';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const row = (page, label) => page.locator('.set-row', { hasText: label }).first();

test('font size 60 stores 48, tab width 2.6 stores 3, an empty entry shows the value again', async () => {
  const page = await site.boot();
  await page.keyboard.press('Control+,');
  await page.waitForSelector('.settings-dlg .set-tab.on');
  assert.deepEqual(await page.$$eval('.set-tab', (t) => t.map((e) => e.textContent)), ['Editor', 'Files', 'Appearance', 'Keys and system']);
  const font = row(page, 'Font size').locator('input');
  await font.fill('60');
  await font.dispatchEvent('change');
  await page.waitForFunction(() => document.querySelector('.set-num').value === '48');
  assert.equal(await page.evaluate(() => localStorage.getItem('torvane.fontSize')), '48');
  const tab = row(page, 'Tab width').locator('input');
  await tab.fill('2.6');
  await tab.dispatchEvent('change');
  await page.waitForFunction(() => document.querySelector('#app').editorApp['view-options'].tabWidth === 3);
  await tab.fill('');
  await tab.dispatchEvent('change');
  await page.waitForFunction(() => [...document.querySelectorAll('.set-num')][1].value === '3');
  // A check box goes through its toggle, and the row reads the truth afterwards.
  const wrap = row(page, 'Word wrap').locator('input');
  await wrap.check();
  await page.waitForFunction(() => document.querySelector('#app').editorApp['view-options'].wordWrap === true);
  assert.equal(await wrap.isChecked(), true);
  await page.close();
});

test('Appearance: "Reset this section" sets the default skin and 100 % zoom, and the rows show them at once', async () => {
  const page = await site.boot();
  await page.evaluate(() => void document.querySelector('#app').editorApp.settings.openSettings(2));
  await page.waitForSelector('.set-title');
  assert.equal(await page.textContent('.set-title'), 'Appearance');
  const skin = row(page, 'Skin').locator('select');
  const zoom = row(page, 'Window zoom').locator('select');
  await skin.selectOption('pellory-light');
  await zoom.selectOption('1.25');
  await page.waitForFunction(() => localStorage.getItem('torvane.skin') === '"pellory-light"');
  await page.click('.set-reset');
  await page.waitForFunction(() => document.querySelector('.set-row select').value === 'pellory');
  assert.equal(await zoom.inputValue(), '1');
  assert.equal(await page.evaluate(() => localStorage.getItem('torvane.skin')), '"pellory"');
  await page.close();
});

test('the language picker: the language in force changes nothing', async () => {
  const page = await site.boot();
  await page.evaluate(() => {
    window.restarts = 0;
    const app = document.querySelector('#app').editorApp;
    app.restart = async () => {
      window.restarts += 1;
    };
    window.picked = app.settings.interfaceLanguagePicker();
  });
  await page.waitForSelector('.pick-row.on');
  assert.equal(await page.textContent('.pick-row.on .pick-label'), 'English');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.picked), false);
  assert.equal(await page.evaluate(() => window.restarts), 0);
  await page.close();
});

test('the rows of described settings take kind and range from the description, and each has the feature that applies it', async () => {
  const page = await site.boot();
  const rows = await run(
    page,
    `return app.settings.settingsSections().flatMap((section) => section.items.filter((item) => item.key).map((item) => ({
    section: section.id, key: item.key, kind: item.kind, min: item.min, max: item.max, options: item.options?.map((o) => o.value), shown: item.get(),
  })));`,
  );
  const described = new Map(SETTINGS.map((d) => [d.key, d]));
  assert.equal(rows.length, 27);
  for (const row of rows) {
    const d = described.get(row.key);
    assert.ok(d, `${row.key} is described`);
    if (d.kind === 'flag') assert.equal(row.kind, 'check', row.key);
    if (row.kind === 'number') assert.deepEqual([row.min, row.max], [d.min, d.max], row.key);
    if (row.kind === 'select') assert.ok(row.options.includes(row.shown), `${row.key} shows one of its options`);
    if (d.kind === 'choice') assert.equal(row.options.length, d.choices.length, `${row.key} offers every choice`);
  }
  // Every applier belongs to a described key, and the feature named as its owner is installed.
  const owners = await run(
    page,
    `return { keys: [...app.hooks.settingAppliers.keys()], features: (await import('/src/shell/features.js')).FEATURES.map((f) => f.name) };`,
  );
  for (const key of owners.keys) assert.ok(described.has(key), key);
  for (const row of rows) assert.ok(owners.keys.includes(row.key), `${row.key} has an applier`);
  for (const d of SETTINGS) assert.ok(d.owner === 'i18n' || owners.features.includes(d.owner), `${d.key}: ${d.owner} is a feature`);
  await page.close();
});

test('"Reset this section" in Editor and Files brings back the described defaults, leaving the command bar alone', async () => {
  const page = await site.boot();
  const out = await run(
    page,
    `
    const { settingOf } = await import('/src/shell/setting-table.js');
    app.zoom.setFont(20);
    app['view-options'].setTabWidth(8);
    app['view-options'].toggleWrap();
    app['view-options'].toggleLineNumbers();
    app.palette.toggleCommandBar();
    app.autosave.setAutosaveMinutes(5);
    app.settingApplier('newEol').set('\\r\\n');
    app.settingApplier('historyPerFile').set(3);
    const [editor, files] = app.settings.settingsSections();
    await editor.reset();
    await files.reset();
    const keys = ['fontSize', 'tabWidth', 'wordWrap', 'lineNumbers', 'autosaveMinutes', 'newEol', 'historyPerFile'];
    return {
      live: keys.map((k) => [k, app.settingApplier(k).get()]),
      want: keys.map((k) => [k, settingOf(k).default]),
      stored: keys.map((k) => [k, JSON.parse(localStorage.getItem('torvane.' + k))]),
      commandBar: app.palette.commandBarOn,
    };`,
  );
  assert.deepEqual(out.live, out.want);
  assert.deepEqual(out.stored, out.want);
  assert.equal(out.commandBar, false, 'the command bar is not part of the reset');
  await page.close();
});
