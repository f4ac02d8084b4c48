// Zoom and fonts in the real window: the web view itself zooms (no CSS zoom on
// the page), the factor comes back at the next start, and the embedded fonts
// load through the asset scheme.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

async function booted(app) {
  for (let i = 0; i < 150; i++) {
    const boot = await app.script(`return document.querySelector('#app')?.dataset.boot || ''`);
    if (boot === 'native') return;
    if (boot === 'failed') throw new Error(await app.text('#app'));
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the page did not finish starting');
}

const width = (app) => app.script('return window.innerWidth');

describe('zoom and fonts in the window', { skip: harness ? false : why }, () => {
  test('zooming scales the web view and the factor is kept across a restart', async () => {
    let home = null;
    let app = await harness.launchApp({ keepHome: true });
    try {
      await booted(app);
      home = app.home;
      const before = await width(app);
      await app.script(`document.querySelectorAll('.zoom-btn')[1].click()`);
      await app.script(`document.querySelectorAll('.zoom-btn')[1].click()`);
      await app.script(`return new Promise((r) => setTimeout(r, 200))`);
      const after = await width(app);
      assert.equal(await app.text('.zoom-pct'), '125%');
      assert.equal(await app.script(`return document.documentElement.style.zoom`), '');
      assert.ok(Math.abs(after - before / 1.25) <= 2, `${before} -> ${after}`);
    } finally {
      await app.close();
    }
    app = await harness.launchApp({ home });
    try {
      await booted(app);
      assert.equal(await app.text('.zoom-pct'), '125%');
      await app.script(`document.querySelector('.zoom-pct').click()`);
      await app.script(`return new Promise((r) => setTimeout(r, 200))`);
      assert.equal(await app.text('.zoom-pct'), '100%');
    } finally {
      await app.close();
    }
  });

  test('the embedded families load from the asset table', async () => {
    const app = await harness.launchApp();
    try {
      await booted(app);
      const loaded = await app.asyncScript(`const done = arguments[arguments.length - 1];
        Promise.all(['Inter', 'JetBrains Mono', 'IBM Plex Sans Variable', 'Press Start 2P'].map((f) =>
          document.fonts.load('16px "' + f + '"', 'Ab').then((faces) => faces.length > 0 && faces.every((x) => x.status === 'loaded'))))
          .then(done, (e) => done(String(e)));`);
      assert.deepEqual(loaded, [true, true, true, true]);
    } finally {
      await app.close();
    }
  });
});
