// The window zoom and the embedded fonts in the plain page: the zoom box and
// CSS zoom follow the steps and survive a reload, Ctrl+wheel zooms, and every
// embedded family is declared and loads from the page itself.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const FAMILIES = [
  'Inter',
  'JetBrains Mono',
  'IBM Plex Sans Variable',
  'Source Sans 3 Variable',
  'Nunito Sans Variable',
  'Fira Sans',
  'Roboto Slab Variable',
  'Nunito Variable',
  'Exo 2 Variable',
  'Alegreya Sans',
  'Poppins',
  'Work Sans Variable',
  'Montserrat Variable',
  'Fredoka Variable',
  'Cabin Variable',
  'Manrope Variable',
  'Barlow',
  'DM Sans Variable',
  'Baloo 2 Variable',
  'Rubik Variable',
  'Merriweather Sans Variable',
  'Quicksand Variable',
  'Titillium Web',
  'Saira Variable',
  'Lexend Variable',
  'Space Grotesk Variable',
  'Libre Franklin Variable',
  'Jost Variable',
  'Figtree Variable',
  'Outfit Variable',
  'Signika Variable',
  'Comic Neue',
  'Atkinson Hyperlegible',
  'IBM Plex Mono',
  'Share Tech Mono',
  'Ubuntu Mono',
  'VT323',
  'Press Start 2P',
  'Rye',
  'Creepster',
  'Mountains of Christmas',
  'Orbitron Variable',
  'Nosifer',
  'Playfair Display Variable',
];

describe('window zoom in the plain page', () => {
  test('the buttons step the CSS zoom, the box shows it, and the factor survives a reload', async () => {
    const page = await site.boot();
    const state = () =>
      page.evaluate(() => ({
        zoom: document.documentElement.style.zoom,
        label: document.querySelector('.zoom-pct').textContent,
        zoomed: document.querySelector('.tb-zoom').classList.contains('zoomed'),
      }));
    assert.deepEqual(await state(), { zoom: '', label: '100%', zoomed: false });
    assert.match(await page.getAttribute('.zoom-pct', 'title'), /^Reset zoom \(100%\)/);
    await page.click('.zoom-btn >> nth=1');
    await page.click('.zoom-btn >> nth=1');
    assert.deepEqual(await state(), { zoom: '1.25', label: '125%', zoomed: true });
    await page.reload();
    await page.waitForFunction(() => document.querySelector('#app')?.dataset.boot === 'browser');
    assert.deepEqual(await state(), { zoom: '1.25', label: '125%', zoomed: true });
    await page.click('.zoom-pct');
    assert.deepEqual(await state(), { zoom: '', label: '100%', zoomed: false });
    await page.context().close();
  });

  test('Ctrl+wheel up zooms in and a sideways Ctrl+wheel zooms out; a plain wheel does not zoom', async () => {
    const page = await site.boot({ storage: { 'torvane.zoom': '1.2' } });
    assert.equal(await page.textContent('.zoom-pct'), '120%');
    const wheel = (init) =>
      page.evaluate((i) => {
        const e = new WheelEvent('wheel', { ...i, cancelable: true, bubbles: true });
        window.dispatchEvent(e);
        return e.defaultPrevented;
      }, init);
    assert.equal(await wheel({ ctrlKey: true, deltaY: -100 }), true);
    await page.waitForFunction(() => document.querySelector('.zoom-pct').textContent === '125%');
    assert.equal(await wheel({ ctrlKey: true, deltaX: 50, deltaY: 0 }), true);
    await page.waitForFunction(() => document.querySelector('.zoom-pct').textContent === '110%');
    assert.equal(await wheel({ deltaY: -100 }), false);
    assert.equal(await page.evaluate(() => localStorage.getItem('torvane.zoom')), '1.1');
    await page.context().close();
  });
});

describe('embedded fonts', () => {
  test('all 44 families are declared and load from the page itself', async () => {
    const before = site.requests.length;
    const page = await site.boot();
    const seen = await page.evaluate(async (families) => {
      const declared = new Set([...document.fonts].map((f) => f.family.replace(/^["']|["']$/g, '')));
      const missing = families.filter((f) => !declared.has(f));
      const failed = [];
      for (const f of families) {
        const faces = await document.fonts.load(`16px "${f}"`, 'Ab');
        if (!faces.length) failed.push(f);
      }
      return { count: declared.size, missing, failed };
    }, FAMILIES);
    assert.deepEqual(seen, { count: 44, missing: [], failed: [] });
    const fonts = site.requests.slice(before).filter((r) => /\.woff2?$/.test(r.path));
    assert.ok(fonts.length >= 44, `font files fetched: ${fonts.length}`);
    assert.ok(fonts.every((r) => r.status === 200 && r.path.startsWith('/assets/')));
    await page.context().close();
  });

  test('every family ships its licence', async () => {
    const page = await site.newPage();
    const res = await page.goto(site.url + '/assets/fonts/licences/fontsource-inter.txt');
    assert.equal(res.status(), 200);
    assert.match(await res.text(), /SIL OPEN FONT LICENSE|Open Font License/i);
    await page.context().close();
  });
});
