// Commands in the real window: the ten menus and the bars are drawn and
// answer the mouse and the keys, the command bar ranks commands, and a
// command whose feature is not there yet says so. Build the program first.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(app, script, want, tries = 60) {
  let got;
  for (let i = 0; i < tries; i++) {
    got = await app.script(script);
    if (JSON.stringify(got) === JSON.stringify(want)) return got;
    await sleep(100);
  }
  return got;
}

describe('commands in the window', { skip: harness ? false : why }, () => {
  test('menus, bars, keys and the command bar in the desktop window', async () => {
    const app = await harness.launchApp();
    try {
      assert.equal(await until(app, 'return document.querySelector("#app").dataset.boot', 'native'), 'native');
      const bars = await app.script(`
        const seen = (el) => { const r = el.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
        return {
          menus: [...document.querySelectorAll('.topmenu .mb')].filter(seen).map((e) => e.textContent),
          fkeys: [...document.querySelectorAll('.fkeybar .fkey')].filter(seen).length,
          status: !!document.querySelector('.statusbar .cmdbar .cmdb-input'),
          title: document.title,
        };`);
      assert.deepEqual(bars.menus, ['Files', 'Edit', 'Lines', 'Search', 'View', 'Encoding', 'Language', 'Config', 'Tools', 'Help']);
      assert.equal(bars.fkeys, 10);
      assert.equal(bars.status, true);
      assert.equal(bars.title, 'Torvane');

      // The View menu by mouse, then Left walks to Search by key.
      await app.script(`document.querySelectorAll('.topmenu .mb')[4].dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));`);
      const menu = () => app.script(`return [document.querySelector('.menu-name.on')?.textContent, document.querySelectorAll('.menu-drop .menu-item').length];`);
      assert.deepEqual(await until(app, `return document.querySelectorAll('.menu-drop .menu-item').length`, 47), 47);
      assert.deepEqual(await menu(), ['View', 47]);
      await app.screenshot('/tmp/torvane-commands-menu.png');
      // Keys go to the overlay, which has the focus (a click would close it).
      const key = (name) =>
        app.script(`document.querySelector('.menu-overlay').dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], bubbles: true, cancelable: true }));`, name);
      await key('ArrowLeft');
      assert.deepEqual(await menu(), ['Search', 11]);
      assert.equal(await app.script(`return document.activeElement === document.querySelector('.menu-overlay')`), true);
      await key('Escape');
      assert.equal(await until(app, `return document.querySelectorAll('.menu-overlay').length`, 0), 0);

      // F8 goes through the key map to "Switch to other view".
      await app.typeKeys('#app', '\uE038');
      assert.equal(
        await until(app, `return document.querySelector('.toast').textContent`, 'Switch to other view is not available yet'),
        'Switch to other view is not available yet',
      );

      // The command bar ranks "save".
      await app.typeKeys('.cmdb-input', 'save');
      const rows = await until(
        app,
        `return [...document.querySelectorAll('.cmdb-row')].slice(0, 3).map((r) => r.dataset.id)`,
        ['file.save', 'file.saveAll', 'file.saveAs'],
      );
      assert.deepEqual(rows, ['file.save', 'file.saveAll', 'file.saveAs']);
      await sleep(300);
      // The whole X screen, window frame included, for a person to look at.
      try {
        execFileSync('import', ['-window', 'root', '/tmp/torvane-commands-window.png'], { env: { ...process.env, DISPLAY: app.display } });
      } catch {
        // ImageMagick is optional for the check itself
      }
    } finally {
      await app.close();
    }
  });
});
