// The Encoding menu in headless Chromium: converting changes only how the
// next save writes (a clean document turns dirty and back), characters an
// encoding cannot store are asked about, line ends likewise, and a tab
// without a file cannot be reopened.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const state = (page) =>
  page.evaluate(() => {
    const app = document.querySelector('#app').editorApp;
    const d = app.active;
    return { encoding: d.encoding, bom: d.bom, eol: d.eol, dirty: !!d.dirty, text: d.editor.getValue(), toast: app.toastEl.textContent };
  });

test('convert there and back, line ends, the unencodable question, no reopen without a file', async () => {
  const page = await site.boot();
  await page.evaluate(() => {
    const app = document.querySelector('#app').editorApp;
    app.active.editor.setValue('café Ā\n');
    app.documents.markSaved(app.active, 'café Ā\n');
    app.documents.computeDirty(app.active);
  });
  assert.equal((await state(page)).dirty, false);

  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('enc.toUtf16le'));
  await page.waitForFunction(() => document.querySelector('#app').editorApp.active.encoding === 'utf-16le');
  assert.deepEqual(await state(page), {
    encoding: 'utf-16le',
    bom: true,
    eol: '\n',
    dirty: true,
    text: 'café Ā\n',
    toast: '"Untitled" will be saved as UTF-16 LE',
  });
  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('enc.toUtf8'));
  await page.waitForFunction(() => document.querySelector('#app').editorApp.active.encoding === 'utf-8');
  assert.equal((await state(page)).dirty, false, 'back to the saved encoding is clean again');
  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('enc.toUtf8'));
  assert.equal((await state(page)).toast, '"Untitled" is already UTF-8.');

  // Windows-1252 has no byte for Ā: asked first; Cancel keeps UTF-8.
  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('enc.toAnsi'));
  await page.waitForSelector('.dialog .msg');
  assert.equal(await page.textContent('.dialog .msg'), 'Windows-1252 cannot store 1 character(s) of "Untitled": Ā. They would be saved as "?".');
  await page.click('.dialog .dlg-btns button:text-is("Cancel")');
  assert.equal((await state(page)).encoding, 'utf-8');

  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('eol.crlf'));
  assert.deepEqual(await state(page), {
    encoding: 'utf-8',
    bom: false,
    eol: '\r\n',
    dirty: true,
    text: 'café Ā\n',
    toast: '"Untitled" will be saved with CRLF line endings',
  });
  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('eol.crlf'));
  assert.equal((await state(page)).toast, '"Untitled" already uses CRLF line endings.');

  await page.evaluate(() => void document.querySelector('#app').editorApp.commands.exec('enc.reopen'));
  assert.equal((await state(page)).toast, 'Only a file saved on disk can be reopened. Use Convert to encoding to change how this document is saved.');
  await page.close();
});
