// Format, the Markdown preview and the table view in the real window: the
// preview of a file beside its image and a linked file (the local image from
// a blob, the web one never loaded, links and tasks), Format and its Undo,
// minify and unminify, and the table view of a CSV copied to the system
// clipboard.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, idle, sleep, settled as until } from './page-kit.mjs';
const XCLIP = existsSync('/usr/bin/xclip');

const APP = `const app = document.querySelector('#app').editorApp;`;
// A 1 by 1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
const NOTES = [
  '# Notes',
  '',
  '![local](img/a.png) ![web](https://img.example/b.png)',
  '',
  '[other](other.md) and [site](https://site.example/page)',
  '',
  '- [ ] first task',
  '- [ ] second task',
  '',
].join('\n');

// A fake xdg-open (first in the launcher order) that writes its arguments to a file.
function fakeLauncher(home) {
  const bin = join(home, 'bin');
  mkdirSync(bin, { recursive: true });
  const log = join(home, 'opened.txt');
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${log}'\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  return { bin, log };
}

describe('Markdown preview in the window', { skip: harness ? false : why }, () => {
  test('beside notes.md: local image from a blob, web image as text, links, middle-click and tasks', async () => {
    const home = mkdtempSync(join(tmpdir(), 'tv-home-'));
    const launcher = fakeLauncher(home);
    writeFileSync(join(home, 'notes.md'), NOTES);
    writeFileSync(join(home, 'other.md'), '# Other\n');
    mkdirSync(join(home, 'img'));
    writeFileSync(join(home, 'img', 'a.png'), PNG);
    const app = await harness.launchApp({ home, args: ['notes.md'], env: { PATH: `${launcher.bin}:${process.env.PATH}` } });
    let clip = null;
    try {
      assert.equal(await until(app, `return document.querySelector('#app').dataset.boot`, 'native'), 'native');
      assert.equal(await until(app, `${APP} return app.active ? app.active.name : null`, 'notes.md'), 'notes.md');
      if (XCLIP) {
        clip = spawn('xclip', ['-selection', 'clipboard', '-quiet'], { env: { ...process.env, DISPLAY: app.display }, stdio: ['pipe', 'ignore', 'ignore'] });
        clip.stdin.end('PASTED');
        await sleep(300);
      }
      await app.script(`${APP} app.active.editor.focus();`);
      await app.chord('\uE009', '\uE008', 'v');
      assert.equal(await until(app, `return !!document.querySelector('.pane-1 .md-preview h1')`, true), true);
      const text = await app.script(`${APP} return app.active.editor.getValue()`);
      assert.equal(text, NOTES, 'Ctrl+Shift+V pastes nothing');

      const images = await until(
        app,
        `const el = document.querySelector('.md-preview'); const img = el.querySelector('img');
         return { blob: !!img && img.src.startsWith('blob:') && img.complete && img.naturalWidth === 1, off: el.querySelector('.md-img-off')?.textContent ?? null };`,
        { blob: true, off: '[web]' },
      );
      assert.deepEqual(images, { blob: true, off: '[web]' });
      await app.screenshot('/tmp/torvane-md-preview.png').catch(() => {});

      // A middle click on a link changes nothing. The driver turns a middle
      // button's release into a left click, so the events come from the page.
      await app.script(
        `const a = document.querySelector('.md-preview a[href="other.md"]');
         for (const type of ['mousedown', 'mouseup', 'auxclick']) a.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 1, buttons: type === 'mousedown' ? 4 : 0 }));`,
      );
      await idle(app);
      assert.deepEqual(await app.script(`${APP} return [app.docs.length, location.pathname.endsWith('index.html') || location.pathname === '/']`), [1, true]);

      // The web link goes to the desktop's opener.
      await app.click('.md-preview a[href^="https:"]');
      for (let i = 0; i < 50 && !existsSync(launcher.log); i++) await sleep(100);
      assert.equal(readFileSync(launcher.log, 'utf8'), 'https://site.example/page\n');

      // A task click writes "[x]" into the source.
      await app.click('.md-preview input.md-task[data-task="7"]');
      assert.equal(await until(app, `${APP} return app.active.editor.getValue().split('\\n')[7]`, '- [x] second task'), '- [x] second task');

      // A relative link opens the file; the preview follows it.
      await app.click('.md-preview a[href="other.md"]');
      const followed = await until(
        app,
        `${APP} return [app.active?.name, document.querySelector('.preview-tab .tab-name')?.textContent, document.querySelector('.md-preview h1')?.textContent]`,
        ['other.md', 'Preview: other.md', 'Other'],
      );
      assert.deepEqual(followed, ['other.md', 'Preview: other.md', 'Other']);
    } finally {
      if (clip) clip.kill();
      await app.close();
    }
  });

  test('a README with badges and a picture wider than the pane', async () => {
    const home = mkdtempSync(join(tmpdir(), 'tv-home-'));
    writeFileSync(
      join(home, 'README.md'),
      '# Project\n\n[![build](https://ci.example/b.svg)](https://ci.example/job) [![docs](img/badge.png)](docs.md)\n\n![wide](img/wide.png)\n',
    );
    mkdirSync(join(home, 'img'));
    writeFileSync(join(home, 'img', 'badge.png'), PNG);
    execFileSync('convert', ['-size', '2100x60', 'xc:#3f7fb3', join(home, 'img', 'wide.png')]);
    const app = await harness.launchApp({ home, args: ['README.md'] });
    try {
      assert.equal(await until(app, `${APP} return app.active ? app.active.name : null`, 'README.md'), 'README.md');
      await app.script(`${APP} app.commands.exec('view.mdPreview');`);
      const want = { web: ['https://ci.example/job', '[build]'], local: ['docs.md', true], raw: false, fits: true };
      const got = await until(
        app,
        `const el = document.querySelector('.md-preview'); if (!el) return null;
         const web = el.querySelector('a[href^="https:"]'); const local = el.querySelector('a[href="docs.md"]');
         const wide = el.querySelector('img[alt="wide"]');
         return {
           web: web ? [web.getAttribute('href'), web.querySelector('.md-img-off')?.textContent ?? null] : null,
           local: local ? [local.getAttribute('href'), !!local.querySelector('img')?.src.startsWith('blob:')] : null,
           raw: el.textContent.includes(']('),
           fits: !!wide && wide.complete && wide.naturalWidth === 2100 && wide.getBoundingClientRect().width <= el.clientWidth,
         };`,
        want,
      );
      assert.deepEqual(got, want);
      await app.screenshot('/tmp/torvane-md-badges.png').catch(() => {});
    } finally {
      await app.close();
    }
  });

  test('the preview follows edits and the editor scroll', async () => {
    const lines = [];
    for (let i = 0; i < 120; i++) lines.push(`## Part ${i}`, '', `text ${i}`, '');
    const app = await harness.launchApp({ args: ['long.md'], beforeStart: ({ home }) => writeFileSync(join(home, 'long.md'), lines.join('\n')) });
    try {
      assert.equal(await until(app, `${APP} return app.active ? app.active.name : null`, 'long.md'), 'long.md');
      await app.script(`${APP} app.commands.exec('view.mdPreview');`);
      // Only the blocks near the view are drawn: the first heading, not all 120.
      assert.equal(await until(app, `return document.querySelector('.md-preview h2')?.textContent`, 'Part 0'), 'Part 0');
      assert.ok((await app.script(`return document.querySelectorAll('.md-preview h2').length`)) < 120);
      await app.script(`${APP} app.active.editor.focus(); app.active.editor.setSelection(3, 3);`);
      await app.pressKeys('Hello ');
      assert.equal(await until(app, `return document.querySelector('.md-preview h2').textContent`, 'Hello Part 0'), 'Hello Part 0');
      await app.script(`${APP} app.active.editor.scrollToLine(200);`);
      const synced = await until(
        app,
        `${APP} const el = app.preview.shown.el; const top = app.active.editor.topLine();
         const block = [...el.children].filter((c) => Number(c.dataset.line) <= top).pop();
         return !!block && el.scrollTop > 0 && Math.abs(block.getBoundingClientRect().top - el.getBoundingClientRect().top - 8) < 3;`,
        true,
      );
      assert.equal(synced, true);
    } finally {
      await app.close();
    }
  });
});

describe('format, minify and unminify in the window', { skip: harness ? false : why }, () => {
  test('Shift+Alt+F formats JSON, JS and HTML tabs and Undo brings each back; minify and unminify', async () => {
    const files = {
      'a.json': '{"a":1,\n"b":[1,2]}',
      'b.js': 'function f() {\nif (a) {\nreturn /}/;\n}\n}\n',
      'c.html': '<div>\n<p>x</p>\n</div>\n',
    };
    const app = await harness.launchApp({
      args: Object.keys(files),
      beforeStart: ({ home }) => {
        for (const [name, text] of Object.entries(files)) writeFileSync(join(home, name), text);
      },
    });
    try {
      assert.equal(await until(app, `${APP} return app.docs.length`, 3), 3);
      for (const [name, text] of Object.entries(files)) {
        await app.script(`${APP} app.workbench.activate(app.docs.find((d) => d.name === arguments[0])); app.active.editor.focus();`, name);
        await app.chord('\uE008', '\uE00A', 'F');
        const formatted = await until(app, `${APP} return app.active.editor.getValue() !== arguments[0]`, true);
        assert.equal(formatted, true, name);
        const got = await app.script(`${APP} return [app.active.editor.getValue(), document.querySelector('.toast').textContent]`, text);
        assert.equal(got[1], 'Code formatted. Press Undo to revert.', name);
        if (name === 'b.js') assert.equal(got[0], 'function f() {\n    if (a) {\n        return /}/;\n    }\n}\n');
        await app.chord('\uE009', 'z');
        assert.equal(await until(app, `${APP} return app.active.editor.getValue()`, text), text, `${name} after Undo`);
      }
      // Minify and unminify the JSON tab through their keys.
      await app.script(`${APP} app.workbench.activate(app.docs.find((d) => d.name === 'a.json')); app.active.editor.focus();`);
      await app.chord('\uE009', '\uE00A', 'm');
      assert.equal(await until(app, `${APP} return app.active.editor.getValue()`, '{"a":1,"b":[1,2]}'), '{"a":1,"b":[1,2]}');
      await app.chord('\uE009', '\uE00A', 'u');
      const wide = '{\n    "a": 1,\n    "b": [\n        1,\n        2\n    ]\n}\n';
      const tabWidth = await app.script(`${APP} return app['view-options'].tabWidth`);
      const want = tabWidth === 4 ? wide : wide.replace(/ {4}/g, ' '.repeat(tabWidth));
      assert.equal(await until(app, `${APP} return app.active.editor.getValue()`, want), want);
      assert.equal(await app.script(`return document.querySelector('.toast').textContent`), 'Unminified. Press Undo to revert.');
    } finally {
      await app.close();
    }
  });
});

describe('table view in the window', { skip: harness ? false : why }, () => {
  test(
    'Ctrl+Alt+V on data.csv, sort and filter, then Copy as TSV reaches the system clipboard',
    { skip: XCLIP ? false : 'xclip is not installed' },
    async () => {
      const csv = 'name,n\nbeta,10\nalpha,9\n"gamma, g",1\n';
      const app = await harness.launchApp({ args: ['data.csv'], beforeStart: ({ home }) => writeFileSync(join(home, 'data.csv'), csv) });
      try {
        assert.equal(await until(app, `${APP} return app.active ? app.active.name : null`, 'data.csv'), 'data.csv');
        await app.script(`${APP} app.active.editor.focus();`);
        await app.chord('\uE009', '\uE00A', 'v');
        assert.equal(await until(app, `return !!document.querySelector('.csv-dlg .csv-body tbody tr')`, true), true);
        assert.equal(await app.script(`return document.querySelector('.csv-count').textContent`), '3 rows · 2 columns');
        await app.click('.csv-dlg .csv-th:nth-child(3)');
        const sorted = await until(app, `return [...document.querySelectorAll('.csv-body tbody tr')].map((tr) => tr.children[1].textContent)`, [
          'gamma, g',
          'alpha',
          'beta',
        ]);
        assert.deepEqual(sorted, ['gamma, g', 'alpha', 'beta']);
        await app.typeKeys('.csv-dlg input[type=search]', 'a');
        await idle(app);
        await app.click('.csv-dlg .dlg-btns button');
        const clip = await (async () => {
          for (let i = 0; i < 50; i++) {
            try {
              const out = execFileSync('xclip', ['-o', '-selection', 'clipboard'], {
                env: { ...process.env, DISPLAY: app.display },
                encoding: 'utf8',
                timeout: 3000,
              });
              if (out.includes('name')) return out;
            } catch {
              // nothing owned yet
            }
            await sleep(100);
          }
          return null;
        })();
        assert.equal(clip, 'name\tn\ngamma, g\t1\nalpha\t9\nbeta\t10');
        assert.equal(await app.script(`${APP} return app.active.editor.getValue()`), csv);
      } finally {
        await app.close();
      }
    },
  );
});
