// Local history, EditorConfig and the workspace tree in headless Chromium
// over a fake desktop bridge (an in-memory drive C).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { until as untilTrue } from '../wait-kit.mjs';
import { startSite, run } from './harness.mjs';
import { fakeDesktop } from './docs-fakes.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

async function desktop(files = {}) {
  const page = await site.boot({ init: fakeDesktop });
  assert.equal(await page.evaluate(() => document.querySelector('#app').dataset.boot), 'native');
  await page.evaluate((entries) => {
    for (const [path, text] of Object.entries(entries)) window.__fake.put(path, text);
  }, files);
  return page;
}

const openFile = (page, path) =>
  run(page, `const parts = arg.split('/'); await app.opening.openNativeFile(app.documents.nativeFs('C'), parts.slice(0, -1), parts[parts.length - 1]);`, path);

const until = (page, body, what, ms = 8000) => untilTrue(() => run(page, body), what, ms);

describe('EditorConfig', () => {
  test('a glob that backtracks for ever: the page answers and the other files still apply', async () => {
    const long = 'a'.repeat(100) + '.txt';
    const page = await desktop({
      'p/.editorconfig': '[*]\nindent_size = 3\n',
      'p/q/.editorconfig': '[*a*a*a*a*a*a*a*a*a*b]\nindent_size = 5\n',
      [`p/q/${long}`]: 'x\n',
    });
    const started = Date.now();
    await openFile(page, `p/q/${long}`);
    const ec = await until(page, `return app.active && app.active.ec ? app.active.ec : null`, 'the EditorConfig options');
    assert.deepEqual(ec, { tabWidth: 3 });
    assert.ok(Date.now() - started < 8000);
    assert.equal(await page.evaluate(() => 1 + 1), 2, 'the page answers');
    assert.equal(await page.textContent('.st-ec'), 'EditorConfig');
    assert.match(await page.getAttribute('.st-ec', 'title'), /indent_size = 3/);
  });

  test('save: blanks trimmed, final LF, CRLF; one undo brings the blanks back and the caret stays on its character', async () => {
    const page = await desktop({
      'r/.editorconfig': '[*]\ntrim_trailing_whitespace = true\ninsert_final_newline = true\nend_of_line = crlf\n',
      'r/a.txt': 'old\n',
    });
    await openFile(page, 'r/a.txt');
    await until(page, 'return !!app.active.ec', 'options');
    const after = await run(
      page,
      `const ed = app.active.editor; ed.setValue('ab  \\ncd  '); ed.setSelection(1, 1);
       await app.saving.saveActive();
       const caret = ed.selectionStart(); const text = ed.getValue();
       ed.undo();
       return { caret, text, undone: ed.getValue(), disk: window.__fake.text('r/a.txt') };`,
    );
    assert.equal(after.disk, 'ab\r\ncd\r\n');
    assert.equal(after.text, 'ab\ncd\n');
    assert.equal(after.caret, 1);
    assert.equal(after.undone, 'ab  \ncd  ');
  });
});

describe('local history', () => {
  test('a record whose text is gone shows "This version is no longer available."', async () => {
    const page = await desktop({ 'h/f.txt': 'one\n' });
    await openFile(page, 'h/f.txt');
    await run(
      page,
      `const ed = app.active.editor; ed.setValue('two\\n'); await app.saving.saveActive();
       const [rec] = await app.history.store.list('C:/h/f.txt');
       const idb = await app.history.store.store();
       const tx = idb.db.transaction('text', 'readwrite'); tx.objectStore('text').delete(rec.id);
       await new Promise((r) => (tx.oncomplete = r));
       app.history.openHistory();`,
    );
    await page.waitForSelector('.history-dlg .hist-row.on');
    await page.waitForFunction(() => document.querySelector('.hist-head').textContent !== '');
    assert.equal(await page.textContent('.hist-head'), 'This version is no longer available.');
    assert.equal(await page.textContent('.hist-what'), '2 lines · before a save');
    await page.keyboard.press('Escape');
  });

  test('restore puts the version back in the tab as one undoable edit', async () => {
    const page = await desktop({ 'h/g.txt': 'alpha\n' });
    await openFile(page, 'h/g.txt');
    await run(page, `app.active.editor.setValue('beta\\n'); await app.saving.saveActive(); app.history.openHistory();`);
    await page.waitForSelector('.history-dlg .hist-line.del');
    assert.match(await page.textContent('.hist-head'), /\+1 lines, -1 lines/);
    assert.equal(await page.textContent('.hist-hunk'), '@@ line 1 → 1 @@');
    await page.click('.history-dlg .btn.primary');
    const got = await until(page, `return app.active.editor.getValue() === 'alpha\\n' ? { dirty: app.active.dirty } : null`, 'the restored text');
    assert.equal(got.dirty, true);
    assert.equal(await run(page, `app.active.editor.undo(); return app.active.editor.getValue();`), 'beta\n');
  });
});

describe('workspace tree', () => {
  test('rows, the node_modules question, refused names and a new file that opens', async () => {
    const page = await desktop({
      'w/src/a.js': 'a',
      'w/node_modules/x/i.js': 'i',
      'w/File10.txt': '',
      'w/file2.txt': '',
      'w/.git/HEAD': 'ref',
    });
    await run(page, `await app.workspace.setWorkspace({ drive: 'C', path: ['w'], name: 'w' });`);
    const names = () => page.$$eval('.ws-row .ws-name', (els) => els.map((e) => e.textContent));
    assert.deepEqual(await names(), ['.git', 'node_modules', 'src', 'file2.txt', 'File10.txt']);
    assert.equal(await page.textContent('.ws-title'), 'w');
    assert.equal(await page.getAttribute('.ws-title', 'title'), 'C:\\w');
    await until(page, `return app.workspace.wsIndex.length === 3`, 'the index');
    assert.deepEqual(await run(page, `return app.workspace.wsIndex.map((e) => e.rel)`), ['file2.txt', 'File10.txt', 'src/a.js']);

    await page.click('.ws-row:nth-child(2)');
    await page.waitForSelector('.overlay .dlg-title-text');
    assert.equal(await page.textContent('.overlay .dlg-title-text'), 'Open this folder?');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.overlay', { state: 'detached' });
    assert.equal((await names()).length, 5, 'Cancel keeps it collapsed');

    await page.click('.ws-row:nth-child(3)');
    await page.waitForFunction(() => document.querySelectorAll('.ws-row').length === 6);
    assert.equal(await page.getAttribute('.ws-row:nth-child(4) .ws-indent', 'style'), 'width: 17px;');
    assert.deepEqual(await run(page, `return JSON.parse(localStorage.getItem('torvane.workspace')).expanded`), ['w/src']);

    // A refused name, then one that exists, then a new one that opens at once.
    for (const [name, message] of [
      ['a:b', 'A name cannot contain \\ / : * ? " < > |.'],
      ['a.js', '"a.js" already exists here.'],
    ]) {
      await page.click('.ws-row:nth-child(4)');
      await page.click('.ws-btn[title="New file..."]');
      await page.fill('.overlay input', name);
      await page.keyboard.press('Enter');
      await page.waitForSelector('.overlay .msg');
      assert.equal(await page.textContent('.overlay .msg'), message);
      await page.keyboard.press('Enter');
      await page.waitForSelector('.overlay', { state: 'detached' });
    }
    await page.click('.ws-btn[title="New file..."]');
    await page.fill('.overlay input', 'b.js');
    await page.keyboard.press('Enter');
    await until(page, `return app.active && app.active.name === 'b.js'`, 'the new file in a tab');
    assert.equal(await run(page, `return window.__fake.text('w/src/b.js')`), '');
    assert.ok((await names()).includes('b.js'));
  });

  test('keys: Down, Right expands, Left goes to the parent; Ctrl+B hides the sidebar', async () => {
    const page = await desktop({ 'k/d/one.txt': '1', 'k/z.txt': 'z' });
    await run(page, `await app.workspace.setWorkspace({ drive: 'C', path: ['k'], name: 'k' }, false); app.workspace.wsPanel.focus();`);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.querySelectorAll('.ws-row').length === 3);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.textContent('.ws-row.on .ws-name'), 'one.txt');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.textContent('.ws-row.on .ws-name'), 'd');
    assert.ok(await page.$eval('.main-row', (el) => el.classList.contains('has-ws')));
    await run(page, `app.workspace.toggleWorkspacePane();`);
    assert.ok(!(await page.$eval('.main-row', (el) => el.classList.contains('has-ws'))));
    assert.equal(await page.textContent('.st-ws'), 'k');
    await run(page, `await app.workspace.closeWorkspace();`);
    assert.equal(await page.textContent('.toast'), 'Workspace closed: k');
    assert.equal(await run(page, `return localStorage.getItem('torvane.workspace')`), 'null');
  });
});

describe('the plain page', () => {
  test('the command messages without a desktop, a workspace or a file', async () => {
    const page = await site.boot();
    const cases = [
      ['await app.workspace.openWorkspaceCmd()', 'A workspace needs the desktop app.'],
      ['app.workspace.toggleWorkspacePane()', 'No folder is open. Files > Open folder... starts a workspace.'],
      ['await app.history.openHistory()', `"${await run(page, 'return app.active.name')}" is not saved to a file yet: there is no history.`],
      ['await app.editorconfig.toggleEditorConfig()', '.editorconfig files are ignored'],
      ['await app.editorconfig.toggleEditorConfig()', '.editorconfig files are used'],
    ];
    for (const [call, toast] of cases) {
      assert.equal(await run(page, `${call}; return document.querySelector('.toast').textContent;`), toast, call);
    }
    assert.equal(await page.$eval('.st-ws', (el) => el.hidden), true);
  });
});
