// Skins in the real window: exporting onto an existing file, a designed skin and an
// imported dark Notepad++ theme on screen.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { skinToJson } from '../../web/skins/skinfile.js';
import { BUILTIN_SKINS } from '../../web/skins/builtin.js';

let harness;
before(async () => {
  harness = await import('./harness.mjs');
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function ctl(app, body, ...args) {
  const r = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const app = document.querySelector('#app').editorApp;
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(
       (v) => done({ ok: true, v: v === undefined ? null : v }), (e) => done({ ok: false, e: String(e && e.stack || e) }));`,
    ...args,
  );
  if (!r.ok) throw new Error(r.e);
  return r.v;
}

async function until(app, body, want, what, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await ctl(app, body);
    if (want === undefined ? last : JSON.stringify(last) === JSON.stringify(want)) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: last ${JSON.stringify(last)}`);
    await sleep(100);
  }
}

const toast = `return document.querySelector('.toast')?.textContent ?? ''`;

test('exporting onto an existing file asks, then writes exactly the skin file under the typed name', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'torvane-skinwork-'));
  const file = join(dir, 'notes.txt');
  writeFileSync(file, 'hello\n');
  const out = join(dir, 'mine.skin.json');
  writeFileSync(out, 'keep me');
  const app = await harness.launchApp({ args: [file] });
  try {
    await until(app, `return document.querySelector('#app')?.dataset.boot ?? null`, 'native', 'the start');
    await until(app, `return app.active?.name ?? null`, 'notes.txt', 'the file');
    const exportOnce = async (answer) => {
      await ctl(app, `app.exec('skin.export');`);
      await until(app, `return document.querySelector('.fb-name input')?.value ?? null`, 'Pellory-Blue-default.skin.json', 'the proposed name');
      await ctl(app, `const box = document.querySelector('.fb-name input'); box.value = 'mine.skin.json'; box.dispatchEvent(new Event('input', { bubbles: true }));`);
      await ctl(app, `document.querySelector('.fb-btns .btn.primary').click();`);
      await until(app, `return [...document.querySelectorAll('.overlay button')].some((b) => b.textContent === 'Replace')`, true, 'the replace question');
      await ctl(app, `[...document.querySelectorAll('.overlay button')].find((b) => b.textContent === arguments[0]).click();`, answer);
    };
    await exportOnce('Cancel');
    await sleep(500);
    assert.equal(readFileSync(out, 'utf8'), 'keep me');
    await exportOnce('Replace');
    assert.equal(await until(app, toast, 'Exported: mine.skin.json', 'the export toast'), 'Exported: mine.skin.json');
    assert.equal(readFileSync(out, 'utf8'), skinToJson(BUILTIN_SKINS[0]));
    assert.equal(await ctl(app, `return document.documentElement.dataset.skin;`), 'pellory');
  } finally {
    await app.close();
  }
});
