// The page's shell in the real window: the file-system record read at start
// and the portable badge. Driven by tests/window/harness.mjs (launchApp);
// build the program first (the binary embeds build/web).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}
const binary = harness ? harness.BINARY : null;

async function bootState(app) {
  for (let i = 0; i < 100; i++) {
    const state = await app.script(`const app = document.querySelector('#app');
      const badge = document.querySelector('.st-portable');
      return { boot: app && app.dataset.boot, version: app && app.dataset.version,
               badge: badge ? badge.textContent : null, tip: badge ? badge.title : null };`);
    if (state && ['native', 'failed', 'browser'].includes(state.boot)) return state;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the page did not finish starting');
}

async function fsInfo(app) {
  return app.asyncScript(`const done = arguments[arguments.length - 1];
    window.__TORVANE__.invoke('fs_info').then(done, (e) => done({ error: String(e) }));`);
}

describe('shell in the window', { skip: harness ? false : why }, () => {
  test('start reads fs_info once into the cached record; no badge outside portable mode', async () => {
    const app = await harness.launchApp();
    try {
      const state = await bootState(app);
      assert.equal(state.boot, 'native');
      const info = await fsInfo(app);
      assert.equal(info.error, undefined);
      assert.equal(typeof info.platform, 'string');
      assert.ok(info.version, 'the record names the version');
      assert.equal(state.version, String(info.version));
      assert.equal(info.portable, false);
      assert.equal(state.badge, '');
    } finally {
      await app.close();
    }
  });

  test('a portable.dat beside the executable shows the portable badge', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'torvane-portable-'));
    try {
      const exe = harness.copyProgram(dir, binary);
      chmodSync(exe, 0o755);
      writeFileSync(path.join(dir, 'portable.dat'), '');
      const app = await harness.launchApp({ exe });
      try {
        const state = await bootState(app);
        assert.equal(state.boot, 'native');
        assert.equal((await fsInfo(app)).portable, true);
        assert.equal(state.badge, 'Portable');
        assert.equal(state.tip, 'Portable mode: settings, session and history are kept in a data folder next to the program.');
      } finally {
        await app.close();
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
