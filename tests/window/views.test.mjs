// Two views in the real window: files from the command line, one of them moved
// to the second view through the command table, both views drawn with their
// tabs and highlighted text; the screenshot is for a person to look at.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, sleep, settled as until } from './page-kit.mjs';

const C_FILE = '#include <stdio.h>\n\n/* Greets. */\nint main(void) {\n\tprintf("hello\\n");\n\treturn 0; // done\n}\n';
const MD_FILE = '# Notes\n\nSome *text* and a [link](other.md).\n\n- one\n- two\n';

describe('two views in the window', { skip: harness ? false : why }, () => {
  test('a file moved to the other view shows beside the first, each with its tab', async () => {
    const app = await harness.launchApp({
      args: ['proj/main.c', 'proj/notes.md'],
      beforeStart: ({ home }) => {
        mkdirSync(join(home, 'proj'), { recursive: true });
        writeFileSync(join(home, 'proj', 'main.c'), C_FILE);
        writeFileSync(join(home, 'proj', 'notes.md'), MD_FILE);
      },
    });
    try {
      assert.equal(await until(app, `return document.querySelector('#app').dataset.boot`, 'native'), 'native');
      assert.equal(await until(app, `return document.querySelectorAll('.tab').length`, 2), 2);
      // The active document is the last opened; the command moves it.
      await app.script(`document.querySelector('#app').editorApp.commands.exec('view.moveOther')`);
      const views = await until(
        app,
        `const seen = (el) => { const r = el.getBoundingClientRect(); return r.width > 50 && r.height > 50; };
         return [...document.querySelectorAll('.pane')].filter(seen).map((p) => [...p.querySelectorAll('.tab .tab-name')].map((t) => t.textContent.trim()).join(','));`,
        ['main.c', 'notes.md'],
      );
      assert.deepEqual(views, ['main.c', 'notes.md']);
      const coloured = await until(
        app,
        `return [...document.querySelectorAll('.pane')].slice(0, 2).map((p) => p.querySelectorAll('.cm-content [class*="tok-"]').length > 0)`,
        [true, true],
      );
      const languages = await app.script(`return document.querySelector('#app').editorApp.docs.map((d) => d.language)`);
      assert.deepEqual(
        [coloured, languages],
        [
          [true, true],
          ['c', 'markdown'],
        ],
      );
      assert.equal(await app.script(`return document.title`), 'notes.md - Torvane');
      await sleep(300);
      try {
        execFileSync('import', ['-window', 'root', '/tmp/torvane-two-views.png'], { env: { ...process.env, DISPLAY: app.display } });
      } catch {
        // the picture is for people; the checks above are the test
      }
    } finally {
      await app.close();
    }
  });
});
