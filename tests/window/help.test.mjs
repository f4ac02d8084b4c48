// Help in the real window: F1 lists the commands with their keys, Shift+F1
// opens the guide on its contents, the About box names the version, and the
// associations dialog explains it is for Windows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { eventually as settle } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const eventually = (check, ms = 15000) => settle(check, ms, 100);

let app;
before(async () => {
  app = await launchApp();
  await eventually(() => app.script("return !!document.querySelector('#app').editorApp?.active"));
});
after(async () => {
  await app?.close();
});

test("F1 shows every menu's commands with their keys; Escape closes it", async () => {
  await app.typeKeys('.cm-content', '\uE031');
  const rows = await eventually(() =>
    app.script("return [...document.querySelectorAll('.help tr')].map((tr) => tr.textContent)").then((r) => (r.length ? r : null)),
  );
  assert.ok(rows.includes('Ctrl+S  /  F2Save'), rows.slice(0, 5).join(' | '));
  await app.keys('\uE00C');
  assert.ok(await eventually(() => app.script("return !document.querySelector('.help')")));
});

test('Shift+F1 opens the guide with its contents, About names the version', async () => {
  await app.typeKeys('.cm-content', '');
  await app.chord('\uE008', '\uE031');
  const toc = await eventually(() =>
    app.script("return [...document.querySelectorAll('.guide-toc a')].map((a) => a.textContent)").then((t) => (t.length ? t : null)),
  );
  assert.equal(toc[0], 'The window');
  assert.equal(toc.length, 46);
  await app.script("document.querySelector('.guide-dlg .dlg-x').click()");
  await app.script("document.querySelector('#app').editorApp.commands.exec('about')");
  assert.equal(await eventually(() => app.script("return document.querySelector('.about-ver')?.textContent")), 'Version 1.17.1');
});

test('File associations on Linux says they are managed on Windows only', async () => {
  await app.script("document.querySelectorAll('.overlay .dlg-x').forEach((x) => x.click()); document.querySelector('#app').editorApp.commands.exec('assoc')");
  const text = await eventually(() => app.script("return document.querySelector('.dialog .msg')?.textContent"));
  assert.equal(text, 'File associations can only be managed by the desktop app on Windows.');
});
