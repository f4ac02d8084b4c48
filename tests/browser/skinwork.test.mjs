// The skin designer, skin files in and out, the gallery (behind routes, no network)
// and the Notepad++ imports, in headless Chromium.
import { test as nodeTest, before, after } from 'node:test';
const test = (name, fn) => nodeTest(name, { timeout: 60000 }, fn);
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const rgb = (hex) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
};

async function boot() {
  const page = await site.boot();
  await page.evaluate(async () => {
    window.app = document.querySelector('#app').editorApp;
    window.skins = await import('/src/skins/engine.js');
    window.files = await import('/src/skins/skinfile.js');
    if (!document.querySelector('.editor-host .ed')) app.panes.newDoc();
  });
  return page;
}

const editorBg = (page) => page.evaluate(() => getComputedStyle(document.querySelector('.editor-host .ed')).backgroundColor);
// The page's own copy of the engine holds the skins; read what it put on the page and stored.
const current = (page) =>
  page.evaluate(() => {
    const id = document.documentElement.dataset.skin;
    const custom = JSON.parse(localStorage.getItem('torvane.customSkins') || '[]');
    return { id, skin: custom.find((s) => s.id === id) ?? null, custom, sheet: document.getElementById('skin-css')?.textContent ?? '' };
  });
const toastText = (page) => page.locator('.toast.show').textContent();
const fixture = (name) => readFileSync(new URL('../web/fixtures/npp/' + name, import.meta.url));

// Starts a command that asks for a file, hands it one; the command's promise is window.done.
async function chooseFile(page, method, name, buffer) {
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.evaluate((m) => {
      window.done = app.skinwork[m]();
    }, method),
  ]);
  await chooser.setFiles({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(buffer) });
}

test('the designer previews live, Cancel restores, an empty name is refused then saves as "My skin"', async () => {
  const page = await boot();
  const startBg = await editorBg(page);
  await page.evaluate(() => {
    window.done = app.skinwork.designSkin(false);
  });
  const dlg = page.locator('.sd-dlg');
  await dlg.waitFor();
  assert.equal(await dlg.locator('.sd-seg-btn.on').textContent(), 'Dark');
  assert.equal(await dlg.locator('.sd-color').count(), 12);
  const panel = dlg.locator('.sd-row', { hasText: 'Panel' });
  for (const colour of ['#113355', '#224466', '#335577']) {
    await panel.locator('.sd-color').fill(colour);
    assert.equal(await panel.locator('.sd-hex').inputValue(), colour);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'designer-preview');
    assert.equal(await editorBg(page), rgb(colour), 'the editor area follows the colour input');
  }
  // A bad hex text is put back; a good one moves the colour input.
  const hex = dlg.locator('.sd-row', { hasText: 'Accent' }).locator('.sd-hex');
  await hex.fill('nonsense');
  await hex.dispatchEvent('change');
  assert.equal(await hex.inputValue(), '#1e9bff');
  const text = dlg.locator('.sd-row', { hasText: 'Text' });
  await text.locator('.sd-hex').fill('#0A1530');
  await text.locator('.sd-hex').dispatchEvent('change');
  assert.equal(await text.locator('.sd-color').inputValue(), '#0a1530');
  assert.match(await dlg.locator('.sd-problem').textContent(), /hard to read on this background \(contrast 1\.\d:1\)/);
  await dlg.getByRole('button', { name: 'Cancel' }).click();
  await page.evaluate(() => window.done);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'pellory');
  assert.equal(await editorBg(page), startBg);

  await page.evaluate(() => {
    window.done = app.skinwork.designSkin(false);
  });
  await dlg.waitFor();
  await dlg.locator('.sd-seg-btn', { hasText: 'Bright' }).click();
  assert.equal(await dlg.locator('.sd-row', { hasText: 'Background' }).locator('.sd-hex').inputValue(), '#eef5ff');
  await dlg.getByRole('button', { name: 'Save this skin' }).click();
  const msg = page.locator('.dialog', { hasText: 'This skin cannot be saved' });
  await msg.waitFor();
  assert.match(await msg.textContent(), /It needs a name\./);
  await msg.getByRole('button', { name: 'OK' }).click();
  await dlg.waitFor();
  assert.equal(await dlg.locator('.sd-name').inputValue(), 'My skin');
  await dlg.getByRole('button', { name: 'Save this skin' }).click();
  await page.evaluate(() => window.done);
  const saved = (await current(page)).skin;
  assert.deepEqual([saved.id, saved.name, saved.dark], ['custom-my-skin', 'My skin', false]);
  assert.equal(await toastText(page), 'Skin "My skin" saved.');
  assert.deepEqual(page.consoleErrors, []);
});

test('customising opens the skin in force without its name', async () => {
  const page = await boot();
  await page.evaluate(() => {
    window.done = app.skinwork.designSkin(true);
  });
  const dlg = page.locator('.sd-dlg');
  await dlg.waitFor();
  assert.equal(await dlg.locator('.sd-name').inputValue(), '');
  assert.equal(await dlg.locator('.sd-row', { hasText: 'Panel' }).locator('.sd-hex').inputValue(), '#08142f');
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.done);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'pellory');
});

test('export downloads exactly the skin file; import asks about the style sheet', async () => {
  const page = await boot();
  const [download] = await Promise.all([page.waitForEvent('download'), page.evaluate(() => app.skinwork.exportSkin())]);
  assert.equal(download.suggestedFilename(), 'Pellory-Blue-default.skin.json');
  const body = readFileSync(await download.path(), 'utf8');
  assert.equal(body, await page.evaluate(() => files.skinToJson(skins.skinById('pellory'))));
  assert.equal(await toastText(page), 'Exported: Pellory-Blue-default.skin.json');

  const file = JSON.stringify({
    id: 'pellory',
    name: 'Sea glass',
    dark: false,
    vars: { bg: '#DDEEFF', panel: '#F4FAFF' },
    css: '.statusbar { outline: 3px solid red; }',
  });
  await chooseFile(page, 'importSkinCmd', 'sea.skin.json', file);
  const ask = page.locator('.dialog', { hasText: 'carries its own style sheet' });
  await ask.waitFor();
  await ask.getByRole('button', { name: 'Import without it' }).click();
  await page.evaluate(() => window.done);
  let now = await current(page);
  assert.deepEqual([now.id, now.skin.css ?? null, now.sheet], ['custom-sea-glass', null, '']);
  assert.equal(await toastText(page), 'Skin "Sea glass" imported.');
  assert.equal(await editorBg(page), rgb('#F4FAFF'));
  assert.equal(
    now.custom.some((c) => c.id === 'pellory'),
    false,
    'nothing is stored under the built-in id',
  );

  await chooseFile(page, 'importSkinCmd', 'sea.skin.json', file.replace('"pellory"', '"sea"'));
  await ask.waitFor();
  await ask.getByRole('button', { name: 'Keep it' }).click();
  await page.evaluate(() => window.done);
  now = await current(page);
  assert.deepEqual([now.id, now.sheet], ['sea', '.statusbar { outline: 3px solid red; }']);

  await chooseFile(page, 'importSkinCmd', 'bad.skin.json', '{"name":"x","vars":{"bg":"url(https://example.org/a.png)"}}');
  await page.waitForFunction(() => document.querySelector('.toast.show')?.textContent.startsWith('Invalid skin file'));
  assert.equal(await toastText(page), 'Invalid skin file: vars.bg');
  assert.equal((await current(page)).id, 'sea');
});

test('the gallery lists https entries, previews, keeps, and Cancel re-applies', async () => {
  const page = await boot();
  const vars = (n) => Object.fromEntries(Array.from({ length: n }, (_, i) => ['v' + i, '#000']));
  const skinsServed = {
    'good.json': { id: 'coral', name: 'Coral', dark: false, vars: { bg: '#FFEEDD', panel: '#FFF6EE' }, css: '* { display: none }' },
    'big.json': { name: 'Big', vars: vars(401) },
  };
  let fetched = 0;
  await page.route('https://torvane.app/**', (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === '/skins/index.json') {
      return route.fulfill({
        contentType: 'application/json',
        body: JSON.stringify({
          skins: [
            { name: 'Coral', url: 'good.json', author: 'Ann', about: 'Warm and light' },
            { name: 'Plain', url: 'http://torvane.app/skins/good.json' },
            { name: 'Local', url: 'file:///etc/hostname' },
            { name: 'Big', url: 'big.json', dark: false },
          ],
        }),
      });
    }
    fetched++;
    const name = url.pathname.split('/').pop();
    return skinsServed[name]
      ? route.fulfill({ contentType: 'application/json', body: JSON.stringify(skinsServed[name]) })
      : route.fulfill({ status: 404, body: '' });
  });
  const open = async () => {
    await page.evaluate(() => {
      window.done = app.skinwork.skinGallery();
    });
    const dlg = page.locator('.picker-dlg', { hasText: 'Skin gallery' });
    await dlg.waitFor();
    return dlg;
  };
  let dlg = await open();
  assert.deepEqual(await dlg.locator('.pick-label').allTextContents(), ['Coral — Ann', 'Big']);
  assert.deepEqual(await dlg.locator('.pick-hint').allTextContents(), ['Warm and light', 'light']);
  await page.waitForFunction(() => document.documentElement.dataset.skin === 'coral');
  assert.equal(await editorBg(page), rgb('#FFF6EE'));
  await page.keyboard.press('ArrowDown');
  await dlg.locator('.pick-preview', { hasText: 'That skin could not be read.' }).waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'pellory');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'coral');
  await dlg.getByRole('button', { name: 'Cancel' }).click();
  await page.evaluate(() => window.done);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'pellory');
  assert.equal(fetched, 2, 'each skin loaded once per opening');

  const ids = [];
  for (let i = 0; i < 3; i++) {
    dlg = await open();
    await page.waitForFunction(() => document.documentElement.dataset.skin !== 'pellory' || document.querySelector('.skin-swatch'));
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.done);
    ids.push((await current(page)).id);
    assert.equal(await toastText(page), 'Skin "Coral" is in your skins.');
  }
  assert.deepEqual(ids, ['coral', 'gallery-coral', 'gallery-coral']);
  const kept = await current(page);
  assert.equal(kept.custom.filter((s) => s.name === 'Coral').length, 2);
  assert.equal(kept.skin.css ?? null, null, 'a gallery skin arrives without css');
  assert.equal(kept.sheet, '');

  await page.unroute('https://torvane.app/**');
  await page.route('https://torvane.app/**', (route) => route.fulfill({ status: 503, body: 'down' }));
  await page.evaluate(() => app.skinwork.skinGallery());
  assert.equal(await toastText(page), 'The skin gallery is not reachable: 503 Service Unavailable');
});

test('Notepad++ theme and shortcuts: the imported combo runs its command, other overrides survive', async () => {
  const page = await boot();
  await chooseFile(page, 'importNppThemeCmd', 'Harbour-Night.xml', fixture('Harbour-Night.xml'));
  await page.waitForFunction(() => document.querySelector('.toast.show')?.textContent.includes('Notepad++'));
  assert.equal(await toastText(page), 'Theme "Notepad++ · Harbour-Night" imported from Notepad++.');
  assert.equal((await current(page)).id, 'npp-harbour-night');
  await chooseFile(page, 'importNppThemeCmd', 'notes.xml', '<root/>');
  await page.waitForFunction(() => document.querySelector('.toast.show')?.textContent.startsWith('Invalid skin file'));
  assert.equal(await toastText(page), 'Invalid skin file: Not a Notepad++ stylers.xml file.');

  await page.evaluate(() => {
    localStorage.setItem('torvane.keymap', JSON.stringify({}));
  });
  await page.evaluate(async () => {
    const { setSetting } = await import('/src/shell/settings.js');
    setSetting('keymap', { 'file.save': ['Ctrl+Shift+K'], 'edit.copy': ['Ctrl+Alt+C'] });
    app.commands.rebuildKeymap();
  });
  await chooseFile(page, 'importNppShortcutsCmd', 'shortcuts.xml', fixture('shortcuts.xml'));
  await page.waitForFunction(() => document.querySelector('.toast.show')?.textContent.startsWith('Shortcuts imported'));
  assert.equal(await toastText(page), 'Shortcuts imported from Notepad++: 3 commands.');
  const stored = await page.evaluate(async () => (await import('/src/shell/settings.js')).getSetting('keymap'));
  assert.deepEqual(stored, {
    'file.save': ['Ctrl+Alt+Shift+F'],
    'edit.copy': ['Ctrl+Alt+C'],
    'edit.deleteLine': ['Ctrl+Num+', 'Alt+0'],
    'view.wrap': ['F12'],
  });
  // F12 now toggles wrapping.
  const wrapBefore = await page.evaluate(() => app.wrap ?? app['view-options']?.wordWrap ?? null);
  let ran = null;
  await page.exposeFunction('__ran', (id) => {
    ran = id;
  });
  await page.evaluate(() => {
    const cmd = app.commands.cmdById.get('view.wrap');
    const run = cmd.run;
    cmd.run = (...a) => {
      window.__ran('view.wrap');
      return run(...a);
    };
  });
  await page.locator('.editor-host').first().click();
  await page.keyboard.press('F12');
  await page.waitForFunction(() => true);
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(ran, 'view.wrap', String(wrapBefore));

  await chooseFile(
    page,
    'importNppShortcutsCmd',
    'shortcuts.xml',
    '<NotepadPlus><InternalCommands><Shortcut id="1" Key="65"/></InternalCommands></NotepadPlus>',
  );
  await page.waitForFunction(() => document.querySelector('.toast.show')?.textContent.startsWith('No shortcuts'));
  assert.equal((await page.evaluate(async () => (await import('/src/shell/settings.js')).getSetting('keymap')))['view.wrap'][0], 'F12');
});
