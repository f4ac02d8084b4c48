// Commands in the real window: the ten menus and the bars are drawn and
// answer the mouse and the keys, the command bar ranks commands, and a
// file opened from the command line copies its real path. Build the
// program first.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, sleep, settled as until } from './page-kit.mjs';

// The whole X screen, window frame included, for a person to look at.
function shot(app, file) {
  try {
    execFileSync('import', ['-window', 'root', file], { env: { ...process.env, DISPLAY: app.display } });
  } catch {
    // ImageMagick is optional for the check itself
  }
}

describe('commands in the window', { skip: harness ? false : why }, () => {
  test('menus, bars, keys and the command bar in the desktop window', async () => {
    let file = '';
    const app = await harness.launchApp({
      args: ['notes/a.txt'],
      beforeStart: ({ home }) => {
        mkdirSync(join(home, 'notes'), { recursive: true });
        file = join(home, 'notes', 'a.txt');
        writeFileSync(file, 'one two\n');
      },
    });
    try {
      assert.equal(await until(app, 'return document.querySelector("#app").dataset.boot', 'native'), 'native');
      await until(app, `return document.title`, 'a.txt - Torvane');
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
      assert.equal(bars.title, 'a.txt - Torvane');

      // The View menu by mouse, then Left walks to Search by key.
      await app.script(`document.querySelectorAll('.topmenu .mb')[4].dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));`);
      const menu = () =>
        app.script(`return [document.querySelector('.menu-name.on')?.textContent, document.querySelectorAll('.menu-drop .menu-item').length];`);
      assert.deepEqual(await until(app, `return document.querySelectorAll('.menu-drop .menu-item').length`, 47), 47);
      assert.deepEqual(await menu(), ['View', 47]);
      shot(app, '/tmp/torvane-commands-menu.png');
      // Keys go to the overlay, which has the focus (a click would close it).
      const key = (name) =>
        app.script(
          `document.querySelector('.menu-overlay').dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], bubbles: true, cancelable: true }));`,
          name,
        );
      await key('ArrowLeft');
      assert.deepEqual(await menu(), ['Search', 11]);
      assert.equal(await app.script(`return document.activeElement === document.querySelector('.menu-overlay')`), true);
      await key('Escape');
      assert.equal(await until(app, `return document.querySelectorAll('.menu-overlay').length`, 0), 0);

      // Files > "Copy full path" by mouse copies the path the system uses, not the drive-letter form.
      assert.equal(await until(app, `return document.title`, 'a.txt - Torvane'), 'a.txt - Torvane');
      await app.script(`document.querySelectorAll('.topmenu .mb')[0].dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));`);
      await until(app, `return document.querySelectorAll('.menu-drop .menu-item').length`, 24);
      await app.script(`const item = [...document.querySelectorAll('.menu-drop .menu-item')].find((r) => r.querySelector('.mi-title').textContent === 'Copy full path');
        item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));`);
      const copied = await until(app, `return document.querySelector('.toast').textContent`, `Copied: ${file}`);
      assert.equal(copied, `Copied: ${file}`);
      assert.ok(file.startsWith('/'));

      // The command bar ranks "save".
      await app.typeKeys('.cmdb-input', 'save');
      const rows = await until(app, `return [...document.querySelectorAll('.cmdb-row')].slice(0, 3).map((r) => r.dataset.id)`, [
        'file.save',
        'file.saveAll',
        'file.saveAs',
      ]);
      assert.deepEqual(rows, ['file.save', 'file.saveAll', 'file.saveAs']);
      await sleep(300);
      shot(app, '/tmp/torvane-commands-window.png');
    } finally {
      await app.close();
    }
  });
});
