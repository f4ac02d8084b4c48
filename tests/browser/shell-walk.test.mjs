// A walk of every skin in every interface language over the screens a
// person sees first: the main screen with the find bar showing a match, a
// menu, and the settings dialog. It fails on a button, shape or mark of the
// shell whose box is degenerate, cut by its parent or outside the window, on
// a text wider than its box, and on a value's name shown as text.
//
// Every skin x language is checked by script; a sample of them is also
// screenshot, and there each checked button must have something drawn in it
// (its pixels are not all one colour). Pages of several languages run side
// by side to keep the walk short.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { fakeDesktop } from './docs-fakes.mjs';
import { drawnInPage, readPng, pixelKit } from '../drawn-kit.mjs';

const LANGUAGES = (process.env.WALK_LANGS || 'en,zh,hi,es,fr,ar,bn,pt,ru,ja,th').split(',');
const SIDE_BY_SIDE = 3;
// Every how many skins a language takes screenshots, each language from a different first skin.
const SAMPLE_EVERY = 23;

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// The buttons of a part of the page that show, as viewport rectangles.
function shownButtons(root) {
  const out = [];
  for (const el of document.querySelectorAll(`${root} button, ${root} [role="menuitem"]`)) {
    const r = el.getBoundingClientRect();
    if (r.width < 4 || r.height < 4 || !el.checkVisibility?.({ checkOpacity: true, checkVisibilityCSS: true })) continue;
    if (r.right > innerWidth || r.bottom > innerHeight || r.left < 0 || r.top < 0) continue;
    // Scrolled out of a box that clips it: not on the screen.
    let hidden = false;
    for (let p = el.parentElement; p && !hidden; p = p.parentElement) {
      const s = getComputedStyle(p);
      if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
      const c = p.getBoundingClientRect();
      hidden = r.top < c.top || r.bottom > c.bottom || r.left < c.left || r.right > c.right;
    }
    if (hidden) continue;
    const label = el.getAttribute('aria-label') || el.getAttribute('title') || el.textContent.trim().slice(0, 30);
    out.push({ label, x: r.left + 1, y: r.top + 1, w: r.width - 2, h: r.height - 2 });
  }
  return out;
}

async function walkLanguage(code, problems) {
  // On a stand-in desktop bridge, so the workspace panel shows as in the desktop app.
  const page = await site.boot({ init: fakeDesktop, storage: { 'torvane.lang': JSON.stringify(code) } });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate(() => {
    for (const name of ['w/src/main.c', 'w/README.md']) window.__fake.put(name, 'x');
  });
  await run(page, `await app.workspace.setWorkspace({ drive: 'C', path: ['w'], name: 'w' });`);
  await page.waitForSelector('.ws-row');
  const kit = drawnInPage(page);
  const skins = await page.evaluate(async () => (await import('/src/skins/engine.js')).allSkins().map((s) => s.id));
  const offset = LANGUAGES.indexOf(code);
  await run(page, `app.active.editor.setValue('one needle two\\nthe needle again'); app.active.editor.setSelection(0); app.active.editor.focus();`);
  const note = (where, list) => {
    for (const p of list) problems.push(`${code} ${where}: ${p}`);
  };
  // Something is drawn in every button of the part: its pixels are not all one colour.
  const inked = async (where, root) => {
    const img = pixelKit(readPng(await page.screenshot()));
    for (const b of await page.evaluate(shownButtons, root)) {
      const flat = img.commonest(b);
      if (flat && img.unlike(b, flat, 24) === 0) problems.push(`${where}: nothing drawn in the button "${b.label}"`);
    }
  };
  const findOpen = async () => {
    if (await page.evaluate(() => /\d/.test(document.querySelector('.searchbar.open .search-count')?.textContent ?? ''))) return;
    await page.keyboard.press('Control+f');
    await page.keyboard.type('needle');
    await page.waitForFunction(() => /\d/.test(document.querySelector('.searchbar.open .search-count')?.textContent ?? ''));
  };
  for (let i = 0; i < skins.length; i++) {
    const id = skins[i];
    const sample = (i + offset * 7) % SAMPLE_EVERY === 0;
    await page.evaluate(async (skin) => {
      await document.querySelector('#app').editorApp.skins.setSkin(skin);
      await document.fonts.ready;
    }, id);
    await findOpen();
    note(`${id} main`, [...(await kit.boxProblems('body')), ...(await kit.strayWords('body'))]);
    if (sample) await inked(`${code} ${id} main`, '.topbar, .searchbar, .statusbar, .ws-head');

    await page.locator('.topmenu .mb').nth(1).dispatchEvent('mousedown');
    await page.waitForSelector('.menu-overlay');
    note(`${id} menu`, [...(await kit.boxProblems('.menu-overlay')), ...(await kit.strayWords('.menu-overlay'))]);
    if (sample) await inked(`${code} ${id} menu`, '.menu-overlay');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.menu-overlay', { state: 'detached' });

    // Each skin shows the next section of the dialog, so every section is seen in many skins.
    await page.evaluate((n) => {
      const app = document.querySelector('#app').editorApp;
      void app.settings.openSettings(n % app.settings.settingsSections().length);
    }, i);
    await page.waitForSelector('.settings-dlg .set-tab.on');
    note(`${id} settings`, [...(await kit.boxProblems('.overlay')), ...(await kit.strayWords('.overlay'))]);
    if (sample) await inked(`${code} ${id} settings`, '.overlay');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.overlay', { state: 'detached' });
  }
  await page.close();
}

test('every skin in every language: the shell is drawn with every box at its size and every text inside its box', { timeout: 30 * 60 * 1000 }, async () => {
  const problems = [];
  const queue = [...LANGUAGES];
  await Promise.all(
    Array.from({ length: SIDE_BY_SIDE }, async () => {
      while (queue.length) await walkLanguage(queue.shift(), problems);
    }),
  );
  // The same fault in many skins is told once, with how many skins show it.
  const grouped = new Map();
  for (const p of problems) {
    const m = /^(\S+) (\S+) (\S+: .*)$/.exec(p);
    const key = m ? `${m[1]} ${m[3]}` : p;
    grouped.set(key, (grouped.get(key) || 0) + 1);
  }
  assert.deepEqual(
    [...grouped].map(([k, n]) => `${k} (${n} skins)`),
    [],
  );
});
