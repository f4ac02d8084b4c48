// Every language on the page's surfaces: the menus, the settings dialog
// with each of its sections, the palette, the bars and the find bar show no
// text in English that the language's table translates.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

const CODES = ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th'];

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// The texts of the page under `selector`: every text node, trimmed, and the
// placeholders, titles and labels a person reads.
const SHOWN = (selector) => {
  const out = new Set();
  for (const root of document.querySelectorAll(selector)) {
    const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      const el = n.parentElement;
      if (!el || el.closest('.cm-content, .cm-gutters, [hidden]')) continue;
      const t = n.textContent.trim();
      if (t) out.add(t);
    }
    for (const el of root.querySelectorAll('[placeholder], [title], [aria-label]')) {
      for (const a of ['placeholder', 'title', 'aria-label']) if (el.getAttribute(a)) out.add(el.getAttribute(a).trim());
    }
  }
  return [...out];
};

test('no surface shows an English text its language translates', async () => {
  const problems = [];
  for (const code of CODES) {
    const page = await site.boot({ storage: { 'torvane.lang': JSON.stringify(code) } });
    const table = await page.evaluate(async (c) => (await import(`/src/i18n/${c}/index.js`)).default, code);
    const untranslated = (where, texts) => {
      for (const t of texts) if (table[t] && table[t] !== t) problems.push(`${code} ${where}: "${t}"`);
    };
    untranslated('window', await page.evaluate(SHOWN, '.topbar, .statusbar, .fkeys, .tabs'));
    const menus = await page.locator('.topmenu .mb').count();
    for (let i = 0; i < menus; i++) {
      await page.locator('.topmenu .mb').nth(i).dispatchEvent('mousedown');
      untranslated(`menu ${i + 1}`, await page.evaluate(SHOWN, '.menu-overlay'));
      await page.keyboard.press('Escape');
    }
    await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('settings.open'));
    await page.waitForSelector('.set-tab');
    const sections = await page.locator('.set-tab').count();
    for (let i = 0; i < sections; i++) {
      await page.locator('.set-tab').nth(i).click();
      untranslated(`settings ${i + 1}`, await page.evaluate(SHOWN, '.overlay'));
    }
    await page.keyboard.press('Escape');
    await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('palette'));
    await page.waitForSelector('.pick-in');
    untranslated('palette', await page.evaluate(SHOWN, '.overlay'));
    await page.keyboard.press('Escape');
    await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('search.find'));
    untranslated('find bar', await page.evaluate(SHOWN, '.findbar, .find-bar'));
    await page.context().close();
  }
  assert.deepEqual(problems, []);
});
