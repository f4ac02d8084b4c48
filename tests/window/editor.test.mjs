// The editor in the real window: keys typed through the driver show up as
// text, a C program is highlighted, and the colours follow a dark and a
// bright skin (screenshots go to TORVANE_SHOT_DIR, else a temporary folder).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { eventually, sleep, until } from '../wait-kit.mjs';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

const shots = process.env.TORVANE_SHOT_DIR || mkdtempSync(path.join(tmpdir(), 'tv-shots-'));

async function editorReady(app) {
  await until(
    () =>
      app.script(`const host = document.querySelector('.editor-host');
      return document.querySelector('#app').dataset.boot === 'native' && !!(host && document.querySelector('#app').editorApp?.active && host.querySelector('.cm-content'));`),
    'an editor after start',
    30000,
    100,
  );
}

// The C program as it ends up, and the keys that type it: Tab indents the
// first body line, Enter carries the indentation on, Backspace takes it back
// before the closing brace.
const PROGRAM = [
  '#include <stdio.h>',
  '',
  '/* Greets the caller. */',
  'int main(int argc, char **argv) {',
  '\tconst char *name = argc > 1 ? argv[1] : "world";',
  '\tprintf("hello, %s\\n", name);',
  '\treturn 0; // done',
  '}',
];
const keys =
  PROGRAM.slice(0, 4).join('\uE007') +
  '\uE007\uE004' +
  PROGRAM.slice(4, 7)
    .map((l) => l.slice(1))
    .join('\uE007') +
  '\uE007\uE003}';

async function typeAndHighlight(app) {
  await editorReady(app);
  await app.typeKeys('.cm-content', keys);
  await app.script(`document.querySelector('#app').editorApp.active.editor.setLanguage('c');`);
  // The keys and the colours arrive a little after the driver answers.
  await eventually(
    () =>
      app.script(
        `return document.querySelector('#app').editorApp.active.editor.getValue() === arguments[0]
      && !!document.querySelector('.cm-content .tok-keyword') && !!document.querySelector('.cm-content .tok-comment')`,
        PROGRAM.join('\n'),
      ),
    40000,
    100,
  );
  return app.script(`const ed = document.querySelector('#app').editorApp.active.editor;
    const kw = [...document.querySelectorAll('.cm-content .tok-keyword')];
    const str = document.querySelector('.cm-content .tok-string');
    const com = document.querySelector('.cm-content .tok-comment');
    return { text: ed.getValue(), keywords: kw.map((e) => e.textContent),
      keyword: kw.length ? getComputedStyle(kw[0]).color : null,
      string: str ? getComputedStyle(str).color : null,
      comment: com ? getComputedStyle(com).fontStyle : null,
      dark: document.documentElement.dataset.dark };`);
}

describe('editor in the window', { skip: harness ? false : why }, () => {
  test('typed keys show as text and a C program is highlighted in a dark and a bright skin', async () => {
    const app = await harness.launchApp();
    try {
      const dark = await typeAndHighlight(app);
      const want = PROGRAM.join('\n');
      assert.equal(dark.text, want);
      assert.ok(dark.keywords.includes('const') && dark.keywords.includes('return'), dark.keywords.join(','));
      assert.equal(dark.comment, 'italic');
      assert.ok(dark.keyword && dark.string && dark.keyword !== dark.string);
      assert.equal(dark.dark, '1');
      await app.screenshot(path.join(shots, 'editor-c-dark.png'));

      // The bright skin comes from the stored setting at the next load; the
      // session is not restored, so the program is typed into an empty tab.
      await app.script(
        `window.__beforeReload = true; localStorage.setItem('torvane.skin', JSON.stringify('daylight')); localStorage.setItem('torvane.sessionRestore', 'false'); location.reload();`,
      );
      for (let i = 0; i < 200 && (await app.script(`return window.__beforeReload === true`).catch(() => true)); i++) await sleep(100);
      const bright = await typeAndHighlight(app);
      assert.equal(bright.text, want);
      assert.equal(bright.dark, '0');
      assert.notEqual(bright.keyword, dark.keyword);
      await app.screenshot(path.join(shots, 'editor-c-bright.png'));
    } finally {
      await app.close();
    }
  });
});
