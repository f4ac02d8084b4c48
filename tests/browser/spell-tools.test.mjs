// Spell checking, the tool dialog and the text tools in headless Chromium, on
// the built page with its real word list and the CodeMirror engine.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// A booted page whose untitled document holds `text` in `language`.
async function bootWith(text, language = 'markdown', options = {}) {
  const page = await site.boot(options);
  await page.evaluate(
    ({ text, language }) => {
      const app = document.querySelector('#app').editorApp;
      const doc = app.active;
      doc.editor.setValue(text);
      doc.language = language;
      app.editor.applyDocLanguage(doc);
      doc.editor.focus();
    },
    { text, language },
  );
  return page;
}

const toastText = (page) => page.evaluate(() => document.querySelector('#app').editorApp.toastEl.textContent);
const spellMarks = (page) => page.$$eval('.cm-spell', (els) => els.map((e) => e.textContent));
const menuItems = (page) => page.$$eval('.ctx-menu .menu-item', (els) => els.map((e) => e.textContent));

async function waitForMarks(page, expected) {
  await page.waitForFunction((n) => document.querySelectorAll('.cm-spell').length === n, expected, { timeout: 15000 });
}

describe('spell checking', () => {
  test('Ctrl+Alt+K marks a misspelt Markdown word, never code; the menu offers suggestions, Add and Ignore', async () => {
    const page = await bootWith('Hello teh world\n\n`teh` in code\n\n    teh indented\n');
    await page.keyboard.press('Control+Alt+K');
    assert.equal(await toastText(page), 'Spell check on (prose files)');
    await waitForMarks(page, 1);
    assert.deepEqual(await spellMarks(page), ['teh']);

    const box = await page.locator('.cm-spell').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button: 'right' });
    await page.waitForSelector('.ctx-menu');
    const items = await menuItems(page);
    assert.deepEqual(items.slice(0, 7), ['tea', 'ted', 'tee', 'tel', 'ten', 'Add "teh" to the dictionary', 'Ignore "teh" in this file']);
    assert.match(items[7], /^Cut/);
    await page.click('.ctx-menu .menu-item >> text=tea');
    assert.equal(await page.evaluate(() => document.querySelector('#app').editorApp.active.editor.getValue().split('\n')[0]), 'Hello tea world');
    await waitForMarks(page, 0);
    await page.close();
  });

  test('plural possessives are looked up without their apostrophe; unknown words stay marked', async () => {
    const text = "The users' rights, the authors\u2019 names and the developers' code; teh qwxyzs' list.\n";
    const page = await bootWith(text, 'markdown', { storage: { 'torvane.spellOn': 'true' } });
    await waitForMarks(page, 2);
    assert.deepEqual(await spellMarks(page), ['teh', "qwxyzs'"]);
    await page.close();
  });

  test('Add stores the root of a possessive; Ignore leaves another document marked; the words dialog removes', async () => {
    const page = await bootWith("Zorbly said hi. Bob's Qwxyz\n", 'markdown', { storage: { 'torvane.spellOn': 'true' } });
    await waitForMarks(page, 2);
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      app.spelling.addToDictionary("Qwxyz's");
    });
    assert.equal(await toastText(page), '"qwxyz" is in the dictionary now.');
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('torvane.spellWords'))), ['qwxyz']);
    await waitForMarks(page, 1);

    // A second document with the same word: ignoring it in the first keeps it marked in the second.
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      const first = app.active;
      app.spelling.ignoreInDocument('Zorbly');
      first.spellProbe = true;
      app.panes.newDoc();
      app.active.editor.setValue('Zorbly again\n');
      app.active.language = 'plaintext';
      app.editor.applyDocLanguage(app.active);
    });
    await waitForMarks(page, 1);
    assert.deepEqual(await spellMarks(page), ['Zorbly']);
    assert.equal(
      await page.evaluate(() => {
        const app = document.querySelector('#app').editorApp;
        const first = app.docs.find((d) => d.spellProbe);
        return app.spelling.isMisspelled('Zorbly', first) === false && app.spelling.isMisspelled('Zorbly', app.active) === true;
      }),
      true,
    );

    await page.evaluate(() => void document.querySelector('#app').editorApp.spelling.spellWordsDialog());
    await page.waitForSelector('.pick-row');
    assert.deepEqual(await page.$$eval('.pick-row .pick-label', (els) => els.map((e) => e.textContent)), ['qwxyz']);
    await page.keyboard.press('Enter');
    assert.equal(await toastText(page), '"qwxyz" was removed from the dictionary.');
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('torvane.spellWords'))), []);
    await page.close();
  });

  test('a missing word list is reported once and turns spell checking off', async () => {
    const page = await site.newPage();
    await page.route('**/dict/en.words.gz', (route) => route.fulfill({ status: 404, body: 'gone' }));
    await page.goto(site.url + '/index.html');
    await page.waitForFunction(() => document.querySelector('#app')?.dataset.boot === 'browser');
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      app.active.language = 'plaintext';
      app.editor.applyDocLanguage(app.active);
      app.spelling.toggleSpell();
    });
    await page.waitForFunction(() => document.querySelector('#app').editorApp.spelling.spellOn === false);
    assert.equal(await toastText(page), 'Spell check is unavailable: the word list is missing (404)');
    assert.equal(await page.evaluate(() => localStorage.getItem('torvane.spellOn')), 'false');
    // Switching it on again tries again, and a second failure stays quiet.
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      app.toast('-');
      app.spelling.toggleSpell();
    });
    await page.waitForFunction(() => document.querySelector('#app').editorApp.spelling.spellOn === false);
    assert.equal(await toastText(page), 'Spell check on (prose files)');
    await page.close();
  });
});

describe('the tool dialog', () => {
  test('a bare letter is no shortcut, a taken combination names its owner, Ctrl+Alt+R is kept, an invalid tool turns Save off', async () => {
    const page = await site.boot();
    await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('tools.manage'));
    await page.waitForSelector('.tools-dlg .tool-row');
    assert.deepEqual(await page.$$eval('.tools-dlg .tool-row .tool-row-top span:first-child', (els) => els.map((e) => e.textContent)), [
      'Open a terminal here',
      'Run with Python',
      'Run with Node.js',
      'Git status',
      'Open with the default program',
    ]);
    await page.click('.tools-dlg button >> text=Add...');
    await page.waitForSelector('.tools-dlg .tool-form');
    const save = page.locator('.dialog:has(.tool-form) .dlg-btns button').first();
    assert.equal(await save.isDisabled(), true);
    const field = (label) => page.locator('.dialog:has(.tool-form) .frow', { hasText: label }).locator('input').first();
    await field('Name').fill('Lines');
    await field('Command').fill('wc -l "$(FULL_CURRENT_PATH)" $(NOPE)');
    assert.equal(await page.textContent('.tool-errors'), 'Unknown variable: $(NOPE)');
    assert.equal(await save.isDisabled(), true);
    await field('Command').fill('wc -l "$(FULL_CURRENT_PATH)"');
    assert.equal(await save.isDisabled(), false);

    const key = page.locator('.tool-key');
    await key.focus();
    await page.keyboard.press('x');
    assert.equal(await key.inputValue(), '(none — press a key combination here)');
    await page.keyboard.press('Control+Alt+K');
    assert.equal(await key.inputValue(), 'Ctrl+Alt+K');
    assert.equal(await page.textContent('.tool-key-note'), 'Ctrl+Alt+K is used by "Spell check in prose files (on/off)"; this tool takes it over.');
    await page.keyboard.press('Control+Alt+R');
    assert.equal(await key.inputValue(), 'Ctrl+Alt+R');
    assert.equal(await page.textContent('.tool-key-note'), '');
    await save.click();
    await page.waitForFunction(() => document.querySelectorAll('.tools-dlg .tool-row').length === 6);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('torvane.tools')));
    assert.deepEqual(stored.at(-1), {
      id: 'tool6',
      name: 'Lines',
      command: 'wc -l "$(FULL_CURRENT_PATH)"',
      dir: '',
      save: 'file',
      keepOpen: true,
      keys: 'Ctrl+Alt+R',
    });
    // The tool is a command now, with its key.
    assert.equal(await page.evaluate(() => document.querySelector('#app').editorApp.commands.keymap.commandFor('Ctrl+Alt+R')), 'tool.tool6');
    await page.close();
  });

  test('running a tool in a plain browser says it needs the desktop app', async () => {
    const page = await site.boot();
    await page.evaluate(() => document.querySelector('#app').editorApp.commands.exec('tool.git-status'));
    assert.equal(await toastText(page), 'Tools start programs: that needs the desktop app.');
    await page.close();
  });
});

describe('text tools', () => {
  test('Down runs the next tool; Replace puts the result over the selection, selected; one undo restores', async () => {
    const page = await bootWith('keep hello keep', 'plaintext');
    await page.evaluate(() => document.querySelector('#app').editorApp.active.editor.setSelection(5, 10));
    await page.keyboard.press('Control+Alt+T');
    await page.waitForSelector('.tt-dlg .tt-row.on');
    const result = () => page.inputValue('.tt-out');
    await page.waitForFunction(() => document.querySelector('.tt-out').value === 'aGVsbG8=');
    await page.keyboard.press('ArrowDown');
    // "hello" is no Base64: the decoder says so.
    await page.waitForFunction(() => document.querySelector('.tt-row.on').dataset.id === 'b64d' && document.querySelector('.tt-error').textContent !== '');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.querySelector('.tt-out').value === 'hello');
    assert.equal(await result(), 'hello');
    await page.click('.tt-row[data-id="rot13"]');
    await page.waitForFunction(() => document.querySelector('.tt-out').value === 'uryyb');
    await page.click('.tt-dlg .dlg-btns button >> text=Replace the selection');
    await page.waitForSelector('.tt-dlg', { state: 'detached' });
    const state = () =>
      page.evaluate(() => {
        const ed = document.querySelector('#app').editorApp.active.editor;
        return [ed.getValue(), ed.selectionStart(), ed.selectionEnd()];
      });
    assert.deepEqual(await state(), ['keep uryyb keep', 5, 10]);
    await page.evaluate(() => document.querySelector('#app').editorApp.active.editor.undo());
    assert.equal((await state())[0], 'keep hello keep');
    await page.close();
  });

  test('a failure shows its sentence and turns both actions off; a read-only document cannot be replaced', async () => {
    const page = await bootWith('%E0%A4%A', 'plaintext');
    await page.evaluate(() => {
      const ed = document.querySelector('#app').editorApp.active.editor;
      ed.setReadOnly(true);
      document.querySelector('#app').editorApp['text-tools'].textTools('urld');
    });
    await page.waitForFunction(() => document.querySelector('.tt-error')?.textContent.startsWith('This text cannot be converted: '));
    const buttons = page.locator('.tt-dlg .dlg-btns button');
    assert.equal(await buttons.nth(0).isDisabled(), true);
    assert.equal(await buttons.nth(1).isDisabled(), true);
    await page.fill('.tt-in', 'a+b%26c');
    await page.waitForFunction(() => document.querySelector('.tt-out').value === 'a b&c');
    assert.equal(await buttons.nth(0).isDisabled(), true);
    assert.equal(await buttons.nth(0).getAttribute('title'), 'That side is a read-only copy; copy the result instead.');
    assert.equal(await buttons.nth(1).isDisabled(), false);
    await page.close();
  });
});
