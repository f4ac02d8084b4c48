// Skins in the real window: exporting onto an existing file, a designed skin and an
// imported dark Notepad++ theme on screen.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { skinToJson } from '../../web/skins/skinfile.js';
import { BUILTIN_SKINS } from '../../web/skins/builtin.js';
import { ctl, idle, untilEqual as until } from './page-kit.mjs';

let harness;
before(async () => {
  harness = await import('./harness.mjs');
});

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
      await ctl(app, `app.commands.exec('skin.export');`);
      await until(app, `return document.querySelector('.fb-name input')?.value ?? null`, 'Pellory-Blue-default.skin.json', 'the proposed name');
      await ctl(
        app,
        `const box = document.querySelector('.fb-name input'); box.value = 'mine.skin.json'; box.dispatchEvent(new Event('input', { bubbles: true }));`,
      );
      await ctl(app, `document.querySelector('.fb-btns .btn.primary').click();`);
      await until(app, `return [...document.querySelectorAll('.overlay button')].some((b) => b.textContent === 'Replace')`, true, 'the replace question');
      await ctl(app, `[...document.querySelectorAll('.overlay button')].find((b) => b.textContent === arguments[0]).click();`, answer);
    };
    await exportOnce('Cancel');
    await idle(app);
    assert.equal(readFileSync(out, 'utf8'), 'keep me');
    await exportOnce('Replace');
    assert.equal(await until(app, toast, 'Exported: mine.skin.json', 'the export toast'), 'Exported: mine.skin.json');
    assert.equal(readFileSync(out, 'utf8'), skinToJson(BUILTIN_SKINS[0]));
    assert.equal(await ctl(app, `return document.documentElement.dataset.skin;`), 'pellory');
  } finally {
    await app.close();
  }
});

test('the designer recolours the window live, saves a skin, and Cancel restores the one in force', async () => {
  const app = await harness.launchApp({});
  try {
    await until(app, `return document.querySelector('#app')?.dataset.boot ?? null`, 'native', 'the start');
    const accent = `return getComputedStyle(document.documentElement).getPropertyValue('--accent').trim();`;
    const setHex = (label, value) =>
      ctl(
        app,
        `const r = [...document.querySelectorAll('.sd-row')].find((x) => x.querySelector('.sd-label')?.textContent === arguments[0]);
      const i = r.querySelector('.sd-hex'); i.value = arguments[1]; i.dispatchEvent(new Event('change'));`,
        label,
        value,
      );
    await ctl(app, `app.commands.exec('skin.design');`);
    await until(app, `return !!document.querySelector('.sd-dlg')`, true, 'the designer');
    await setHex('Accent', '#E0457B');
    assert.equal(await until(app, accent, '#e0457b', 'the live accent'), '#e0457b');
    await ctl(app, `[...document.querySelectorAll('.sd-dlg .dlg-btns .btn')].find((b) => b.textContent === 'Cancel').click();`);
    assert.equal(await until(app, `return document.documentElement.dataset.skin`, 'pellory', 'the skin restored'), 'pellory');
    assert.equal(await ctl(app, accent), '#1E9BFF');

    await ctl(app, `app.commands.exec('skin.design');`);
    await until(app, `return !!document.querySelector('.sd-dlg')`, true, 'the designer again');
    await ctl(app, `const n = document.querySelector('.sd-name'); n.value = 'Rose'; n.dispatchEvent(new Event('input'));`);
    await setHex('Accent', '#E0457B');
    await ctl(app, `document.querySelector('.sd-dlg .dlg-btns .btn.primary').click();`);
    assert.equal(await until(app, toast, 'Skin "Rose" saved.', 'the saved toast'), 'Skin "Rose" saved.');
    assert.equal(await ctl(app, `return document.documentElement.dataset.skin`), 'custom-rose');
    assert.equal(await ctl(app, accent), '#e0457b');
  } finally {
    await app.close();
  }
});
