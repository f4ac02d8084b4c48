// What the desktop's WebKitGTK draws: a misspelt word and a diagnostic's
// range are underlined (computed longhands and screenshot pixels under the
// word), where the decoration shorthand with a style or colour draws nothing.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync, mkdtempSync, truncateSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, idle, until, untilEqual, settled } from './page-kit.mjs';
import { realInput } from './real-input.mjs';
import { drawnInWindow, readPng, pixelKit, rgbOf, toImage } from '../drawn-kit.mjs';

// One line: a misspelt word, then words the dictionary knows, with no
// descenders, so nothing but a decoration is drawn under them.
const TEXT = 'Hello teh world and the clean mirror\n';

describe('underlines in the real window', { skip: harness ? false : why }, () => {
  let app;
  let shots;
  before(async () => {
    shots = mkdtempSync(join(tmpdir(), 'tv-drawn-'));
    app = await harness.launchApp({ args: ['notes.md'], beforeStart: ({ home }) => writeFileSync(join(home, 'notes.md'), TEXT) });
    await ready(app);
    await untilEqual(app, `return app.active?.name ?? null`, 'notes.md', 'the file');
  });
  after(async () => {
    await app?.close();
    if (!process.env.KEEP_SHOTS) rmSync(shots, { recursive: true, force: true });
    else console.log('shots in', shots);
  });

  // The strip under a word's glyphs: from its baseline to the bottom of its line box.
  async function underWord(selector) {
    const r = await ctl(
      app,
      `const el = document.querySelector(arguments[0]); if (!el) return null;
       const range = document.createRange(); range.selectNodeContents(el);
       const text = range.getBoundingClientRect();
       const line = el.closest('.cm-line').getBoundingClientRect();
       // The baseline: the glyphs' box bottom less the descent, read from a probe on the same line.
       const probe = document.createElement('span'); probe.style.cssText = 'display:inline-block;width:0;height:0;vertical-align:baseline';
       el.after(probe); const base = probe.getBoundingClientRect().top; probe.remove();
       return { x: text.left, y: base + 1, w: text.width, h: Math.max(3, line.bottom - base - 1), ratio: window.devicePixelRatio || 1 };`,
      selector,
    );
    assert.ok(r, `${selector} is on the page`);
    return r;
  }

  async function shot() {
    const file = join(shots, `shot-${Date.now()}.png`);
    await app.screenshot(file);
    return pixelKit(readPng(readFileSync(file)));
  }

  // Debian 12's engine refuses the shorthand with a style or colour
  // ('underline wavy red'), so the rules use the longhands, which every
  // engine the program runs on takes.
  test('this engine takes the longhands the underline rules use', async () => {
    const taken = await app.script(
      `return ['text-decoration-line: underline', 'text-decoration-style: wavy', 'text-decoration-color: red'].map((d) => CSS.supports(d.split(': ')[0], d.split(': ')[1]))`,
    );
    assert.deepEqual(taken, [true, true, true]);
  });

  test('a misspelt word: the computed decoration is a wavy underline and its colour is drawn under the word', async () => {
    await ctl(app, `if (!app.spelling.spellOn) await app.commands.exec('editor.spell'); app.active.editor.focus();`);
    await untilEqual(app, `return [...document.querySelectorAll('.cm-spell')].map((e) => e.textContent)`, ['teh'], 'the spelling mark');
    await idle(app);
    const kit = drawnInWindow(app);
    const deco = await kit.decoration('.cm-spell');
    assert.equal(deco.line, 'underline');
    assert.equal(deco.style, 'wavy');
    const colour = rgbOf(deco.color);
    const origin = await realInput(app).origin();
    const img = await shot();
    const marked = toImage(await underWord('.cm-spell'), origin);
    const plain = await ctl(
      app,
      `const line = document.querySelector('.cm-line'); const node = [...line.childNodes].find((n) => n.nodeType === 3 && n.data.includes('world'));
       const range = document.createRange(); const at = node.data.indexOf('world'); range.setStart(node, at); range.setEnd(node, at + 5);
       const r = range.getBoundingClientRect(); return { x: r.left, w: r.width };`,
    );
    const clean = { ...marked, x: origin.x + plain.x, w: plain.w };
    const under = img.towards(marked, colour);
    if (process.env.KEEP_SHOTS) console.log(JSON.stringify({ marked, clean, colour }));
    assert.ok(under >= marked.w / 3, `only ${under} pixels of the underline's colour under a ${Math.round(marked.w)} px word`);
    assert.equal(img.towards(clean, colour), 0, 'nothing of that colour under a word the dictionary knows');
  });

  test('a diagnostic range: error and warning are wavy underlines drawn in their colours', async () => {
    await ctl(
      app,
      `const ed = app.active.editor; const text = ed.getValue();
       const at = (w) => text.indexOf(w);
       ed.setDiagnostics([
         { from: at('clean'), to: at('clean') + 5, severity: 'error', message: 'an error' },
         { from: at('mirror'), to: at('mirror') + 6, severity: 'warning', message: 'a warning' },
       ]);`,
    );
    await untilEqual(app, `return document.querySelectorAll('.cm-lintRange-error, .cm-lintRange-warning').length`, 2, 'the ranges');
    await idle(app);
    const kit = drawnInWindow(app);
    const origin = await realInput(app).origin();
    const img = await shot();
    for (const cls of ['.cm-lintRange-error', '.cm-lintRange-warning']) {
      const deco = await kit.decoration(cls);
      assert.equal(deco.line, 'underline', cls);
      assert.equal(deco.style, 'wavy', cls);
      const box = toImage(await underWord(cls), origin);
      const n = img.towards(box, rgbOf(deco.color));
      assert.ok(n >= box.w / 3, `${cls}: only ${n} pixels of ${deco.color} under a ${Math.round(box.w)} px word`);
    }
  });
});

describe('a huge file from the command line', { skip: harness ? false : why }, () => {
  test('opens in the viewer as the only tab: no empty Untitled tab beside it', async () => {
    let app;
    try {
      app = await harness.launchApp({
        args: ['huge.log'],
        beforeStart: ({ home }) => {
          writeFileSync(join(home, 'huge.log'), 'first line\n');
          truncateSync(join(home, 'huge.log'), 300 * 1024 * 1024);
        },
      });
      // Start-up waits on the size question, so the page has not finished starting yet.
      const asked = `const b = [...document.querySelectorAll('.overlay button')].find((e) => e.textContent === 'Open in the viewer');
         if (b) b.setAttribute('data-pick', 'viewer'); return !!b;`;
      assert.equal(await settled(app, asked, true, 300), true, 'the size question');
      await realInput(app).click('.overlay button[data-pick="viewer"]');
      await ready(app);
      await until(app, `return !!(app.active && app.active.viewer && app.active.viewer.page)`, 'the viewer tab');
      await idle(app);
      const tabs = await ctl(
        app,
        `return { docs: app.docs.map((d) => d.name), shown: [...document.querySelectorAll('.pane-0 .tab')].map((t) => t.textContent) };`,
      );
      assert.deepEqual(tabs.docs, ['huge.log']);
      assert.equal(tabs.shown.length, 1, `the tabs drawn: ${tabs.shown.join(' | ')}`);
    } finally {
      await app?.close();
    }
  });
});
