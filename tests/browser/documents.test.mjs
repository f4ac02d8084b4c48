// Documents in headless Chromium over a fake desktop bridge (an in-memory
// drive C): the file dialog by keyboard, opening, saving and its
// questions, the unsaved-changes question, reopening, drops and second
// launches; and the plain page's download.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { fakeDesktop, installFakeEngine } from './docs-fakes.mjs';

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
  await page.evaluate(installFakeEngine);
  await page.evaluate((entries) => {
    for (const [path, text] of Object.entries(entries)) window.__fake.put(path, text);
    const app = document.querySelector('#app').editorApp;
    for (const doc of [...app.docs].reverse()) {
      app.workbench.remove(doc);
      doc.editor.dispose();
    }
    app.panes.renderEmpty();
  }, files);
  return page;
}

const info = (page) =>
  page.evaluate(() => {
    const app = document.querySelector('#app').editorApp;
    const d = app.active;
    return {
      docs: app.docs.map((x) => x.name),
      name: d?.name,
      text: d?.editor.getValue(),
      dirty: d?.dirty,
      encoding: d?.encoding,
      path: d?.path,
      toast: document.querySelector('.toast').textContent,
      writes: window.__fake.calls.filter((c) => c.cmd === 'fs_write').length,
    };
  });

const openFile = (page, path, forced) =>
  run(
    page,
    `const parts = arg.path.split('/'); await app.opening.openNativeFile(app.documents.nativeFs('C'), parts.slice(0, -1), parts[parts.length - 1], arg.forced);`,
    {
      path,
      forced,
    },
  );

const dialogTitle = (page) => page.textContent('.overlay:last-child .dlg-title-text');

describe('file dialog', () => {
  test('keyboard: arrows and Enter walk into folders and open a file; a typed path chooses; Escape cancels', async () => {
    const page = await desktop({ 'work/notes.txt': 'hello', 'work/Zed.md': '# z', 'work/sub/deep.txt': 'deep', 'b.txt': 'b' });
    await run(page, `window.opened = app.opening.openDialog();`);
    await page.waitForSelector('.fb-dlg .fb-row.dir');
    assert.equal(await dialogTitle(page), 'Open file');
    assert.equal(await page.inputValue('.fb-path'), 'C:\\');
    // Folders first, then files; sizes as text.
    assert.deepEqual(await page.$$eval('.fb-row .fb-nm', (r) => r.map((x) => x.textContent)), ['work', 'b.txt']);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'fb-list');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('.fb-path').value === 'C:\\work' && document.querySelectorAll('.fb-row').length === 4);
    assert.deepEqual(await page.$$eval('.fb-row .fb-nm', (r) => r.map((x) => x.textContent)), ['..', 'sub', 'notes.txt', 'Zed.md']);
    assert.equal(await page.textContent('.fb-row:nth-child(3) .fb-sz'), '5 B');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.opened);
    let s = await info(page);
    assert.deepEqual([s.name, s.text, s.path, s.dirty], ['notes.txt', 'hello', ['work'], false]);

    // Typed path to a file: Enter opens it, as in other file dialogs.
    await run(page, `window.opened = app.opening.openDialog();`);
    await page.waitForSelector('.fb-dlg .fb-row');
    await page.fill('.fb-path', 'C:/work/sub/../sub/deep.txt');
    await page.press('.fb-path', 'Enter');
    await page.evaluate(() => window.opened);
    assert.equal(await page.$('.fb-dlg'), null);
    s = await info(page);
    assert.deepEqual([s.name, s.text], ['deep.txt', 'deep']);

    // A typed network path: the share's drive joins the selector, labelled with server and share.
    await run(page, `window.opened = app.opening.openDialog();`);
    await page.waitForSelector('.fb-dlg .fb-row');
    await page.fill('.fb-path', '\\\\srv\\share\\work');
    await page.press('.fb-path', 'Enter');
    await page.waitForFunction(() => document.querySelector('.fb-path').value === 'N:\\work');
    assert.deepEqual(await page.$$eval('.fb-drive option', (o) => o.map((x) => [x.value, x.textContent])), [
      ['C', 'C: system'],
      ['N', 'N:  srv\\share'],
    ]);
    assert.equal(await page.inputValue('.fb-drive'), 'N');
    await page.fill('.fb-path', '\\\\nobody\\x');
    await page.press('.fb-path', 'Enter');
    await page.waitForFunction(() => document.querySelector('.fb-list').textContent.startsWith('Cannot open: '));
    assert.equal(await page.textContent('.fb-list'), 'Cannot open: \\\\nobody\\x');
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.opened);

    // A listing failure shows inside the list; Escape gives nothing.
    await run(page, `window.opened = app.opening.openDialog();`);
    await page.waitForSelector('.fb-dlg .fb-row');
    await page.fill('.fb-path', 'C:\\nowhere');
    await page.press('.fb-path', 'Enter');
    await page.waitForFunction(() => document.querySelector('.fb-list').textContent.startsWith('Cannot open: '));
    assert.equal(await page.textContent('.fb-list'), 'Cannot open: Error: Not found');
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.opened);
    assert.equal(await page.locator('.overlay').count(), 0);
    assert.equal((await info(page)).docs.length, 2);
    await page.context().close();
  });
});

describe('saving and closing', () => {
  test('Ctrl+S writes in the document encoding; a file changed outside asks "File changed"', async () => {
    const page = await desktop({ 'a.txt': 'one\r\ntwo\r\n' });
    await openFile(page, 'a.txt');
    assert.equal(await run(page, `return app.active.eol;`), '\r\n');
    await page.keyboard.type('0');
    assert.equal((await info(page)).dirty, true);
    assert.equal(await page.evaluate(() => document.title), '* a.txt - Torvane');
    await run(page, `await app.saving.saveActive();`);
    let s = await info(page);
    assert.equal(await page.evaluate(() => window.__fake.text('a.txt')), '0one\r\ntwo\r\n');
    assert.deepEqual([s.dirty, s.toast, s.writes], [false, 'Saved a.txt', 1]);
    assert.equal(await page.evaluate(() => document.title), 'a.txt - Torvane');
    assert.equal(await page.evaluate(() => window.__fake.parts.size), 0);

    // Another program writes the file: the save asks, Cancel writes nothing.
    await page.evaluate(() => window.__fake.put('a.txt', 'theirs'));
    await page.keyboard.type('1');
    await run(page, `window.saving = app.saving.saveActive();`);
    await page.waitForSelector('.dialog');
    assert.equal(await dialogTitle(page), 'File changed');
    assert.equal(await page.textContent('.dialog .msg'), '"a.txt" was changed by another program. Overwrite it?');
    await page.click('.dialog .dlg-btns .btn:not(.primary)');
    assert.equal(await page.evaluate(() => window.saving), false);
    s = await info(page);
    assert.equal(await page.evaluate(() => window.__fake.text('a.txt')), 'theirs');
    assert.deepEqual([s.dirty, s.writes], [true, 1]);
    // Overwrite writes and takes the file's new time; the next save asks nothing.
    await run(page, `window.saving = app.saving.saveActive();`);
    await page.waitForSelector('.dialog');
    await page.click('.dialog .btn.primary');
    assert.equal(await page.evaluate(() => window.saving), true);
    await page.keyboard.type('2');
    assert.equal(await run(page, `return app.saving.saveActive();`), true);
    assert.equal(await page.evaluate(() => window.__fake.text('a.txt')), '012one\r\ntwo\r\n');
    await page.context().close();
  });

  // Local history keeps the version a save replaces (as text, its line ends
  // as the editor holds them). When the stat shows the
  // file is still the version the tab was read with, that version is the
  // tab's saved baseline and the file is not read back; when another program
  // wrote it, what history keeps is what was on the disk.
  const historyCases = [
    { name: 'the version the tab holds', behind: null, kept: 'one\ntwo\n', reads: 0, stats: 1 },
    { name: 'a version written behind the editor', behind: 'theirs\n', kept: 'theirs\n', reads: 1, stats: 1 },
  ];
  for (const { name, behind, kept, reads, stats } of historyCases) {
    test(`a save keeps ${name} in local history with ${reads} read(s) and ${stats} stat(s)`, async () => {
      const page = await desktop({ 'h/a.txt': 'one\r\ntwo\r\n' });
      await openFile(page, 'h/a.txt');
      await page.keyboard.type('0');
      if (behind) await page.evaluate((text) => window.__fake.put('h/a.txt', text), behind);
      const saving = run(page, `window.__fake.calls.length = 0; return app.saving.saveActive();`);
      if (behind) {
        await page.waitForSelector('.dialog');
        assert.equal(await dialogTitle(page), 'File changed');
        await page.click('.dialog .btn.primary');
      }
      assert.equal(await saving, true);
      const out = await run(
        page,
        `
        const bridge = window.__fake.calls.map((c) => c.cmd);
        const versions = await app.history.store.list('C:/h/a.txt');
        const texts = [];
        for (const v of versions) texts.push((await app.history.store.get(v.id)).text);
        return { bridge, texts, reasons: versions.map((v) => v.reason), disk: window.__fake.text('h/a.txt') };
      `,
      );
      // The question's stat is the one before the Overwrite run.
      const count = (cmd) => out.bridge.filter((c) => c === cmd).length;
      assert.equal(count('fs_read'), reads, out.bridge.join(' '));
      assert.equal(count('fs_stat'), stats * (behind ? 2 : 1), out.bridge.join(' '));
      const files = out.bridge.filter((c) => c.startsWith('fs_'));
      assert.equal(files[files.length - 1], 'fs_write', 'the committing write answers the new stat');
      assert.deepEqual(out.texts, [kept]);
      assert.deepEqual(out.reasons, ['save']);
      assert.equal(out.disk, '0one\r\ntwo\r\n');
      // The tab now holds the version it wrote: a second save keeps the first save's text, unread.
      await page.keyboard.type('1');
      const again = await run(
        page,
        `
        window.__fake.calls.length = 0;
        await app.saving.saveActive();
        const versions = await app.history.store.list('C:/h/a.txt');
        return { bridge: window.__fake.calls.map((c) => c.cmd), last: (await app.history.store.get(versions[versions.length - 1].id)).text };
      `,
      );
      assert.deepEqual(
        again.bridge.filter((c) => c.startsWith('fs_')),
        ['fs_stat', 'fs_write'],
      );
      assert.equal(again.last, '0one\ntwo\n');
      await page.context().close();
    });
  }

  test('two saves of one document at once write once; a failed write leaves it dirty', async () => {
    const page = await desktop({ 'ro/a.txt': 'x' });
    await openFile(page, 'ro/a.txt');
    await page.keyboard.type('y');
    const both = await run(page, `return Promise.all([app.saving.saveActive(), app.saving.saveActive()]);`);
    assert.deepEqual(both, [true, true]);
    assert.equal((await info(page)).writes, 1);
    await page.evaluate(() => window.__fake.readOnly.add('ro'));
    await page.keyboard.type('z');
    assert.equal(await run(page, `return app.saving.saveActive();`), false);
    const s = await info(page);
    assert.deepEqual([s.dirty, s.toast], [true, 'Access denied']);
    assert.equal(await page.evaluate(() => window.__fake.text('ro/a.txt')), 'yx');
    assert.ok(await page.evaluate(() => window.__fake.calls.some((c) => c.cmd === 'fs_abort_write')));
    await page.context().close();
  });

  test('"Save anyway" writes "?" and the tab stays dirty; "Save as UTF-8" switches the encoding', async () => {
    const page = await desktop({});
    await page.evaluate(() => window.__fake.put('w.txt', new Uint8Array([0x63, 0x61, 0x66, 0xe9])));
    await openFile(page, 'w.txt', 'latin1');
    assert.equal((await info(page)).text, 'café');
    await page.keyboard.type('✓');
    await run(page, `window.saving = app.saving.saveActive();`);
    await page.waitForSelector('.dialog');
    assert.equal(await dialogTitle(page), 'Characters cannot be saved');
    assert.equal(await page.textContent('.dialog .msg'), '"w.txt" is Windows-1252, which cannot store 1 character(s) in it: ✓. Save it as UTF-8 instead?');
    await page.keyboard.press('a');
    assert.equal(await page.evaluate(() => window.saving), true);
    assert.deepEqual(await page.evaluate(() => [...window.__fake.files.get('w.txt').bytes]), [0x3f, 0x63, 0x61, 0x66, 0xe9]);
    let s = await info(page);
    assert.equal(s.dirty, true, 'the editor still shows a character the file does not hold');
    await run(page, `window.saving = app.saving.saveActive();`);
    await page.waitForSelector('.dialog');
    await page.keyboard.press('u');
    await page.evaluate(() => window.saving);
    s = await info(page);
    assert.deepEqual([s.encoding, s.dirty], ['utf-8', false]);
    assert.equal(await page.evaluate(() => window.__fake.text('w.txt')), '✓café');
    await page.context().close();
  });

  test('Save as onto an existing name asks "Replace existing file?"; Cancel writes nothing', async () => {
    const page = await desktop({ 'docs/exists.txt': 'old' });
    await run(page, `app.panes.newDoc();`);
    await page.keyboard.type('new');
    for (const answer of ['cancel', 'replace']) {
      await run(page, `window.saving = app.saving.saveActiveAs();`);
      await page.waitForSelector('.fb-dlg .fb-name input');
      assert.equal(await dialogTitle(page), 'Save as');
      assert.equal(await page.inputValue('.fb-name input'), 'Untitled');
      await page.fill('.fb-path', 'C:\\docs');
      await page.press('.fb-path', 'Enter');
      await page.waitForSelector('.fb-row:has-text("exists.txt")');
      // Clicking a file in save mode only selects it; the name box keeps its text.
      await page.click('.fb-row:has-text("exists.txt")');
      assert.equal(await page.inputValue('.fb-name input'), 'Untitled');
      await page.dblclick('.fb-row:has-text("exists.txt")');
      assert.equal(await page.inputValue('.fb-name input'), 'exists.txt');
      await page.press('.fb-name input', 'Enter');
      await page.waitForFunction(() => document.querySelector('.overlay:last-child .dlg-title-text')?.textContent === 'Replace existing file?');
      assert.equal(await page.textContent('.overlay:last-child .msg'), '"exists.txt" already exists. Replace it?');
      if (answer === 'cancel') {
        await page.keyboard.press('Escape');
        assert.equal(await page.evaluate(() => window.saving), false);
        const s = await info(page);
        assert.deepEqual([s.name, s.dirty, s.writes], ['Untitled', true, 0]);
        assert.equal(await page.evaluate(() => window.__fake.text('docs/exists.txt')), 'old');
      } else {
        await page.click('.overlay:last-child .btn.primary');
        assert.equal(await page.evaluate(() => window.saving), true);
        const s = await info(page);
        assert.deepEqual([s.name, s.path, s.dirty], ['exists.txt', ['docs'], false]);
        assert.equal(await page.evaluate(() => window.__fake.text('docs/exists.txt')), 'new');
      }
    }
    await page.context().close();
  });

  test('the unsaved-changes question: Cancel keeps the tab; reopening a tab closed with "Don\'t save" comes back dirty', async () => {
    const page = await desktop({ 'r.txt': 'abc' });
    await openFile(page, 'r.txt');
    await page.keyboard.type('d');
    await run(page, `window.closing = app.tabs.closeActive();`);
    await page.waitForSelector('.dialog');
    assert.equal(await page.textContent('.dialog .msg'), 'Save changes to "r.txt"?');
    await page.click('.dialog .dlg-btns button:has-text("Cancel")');
    await page.evaluate(() => window.closing);
    let s = await info(page);
    assert.deepEqual([s.docs, s.dirty, s.text], [['r.txt'], true, 'dabc']);
    await run(page, `window.closing = app.tabs.closeActive();`);
    await page.waitForSelector('.dialog');
    await page.keyboard.press('d');
    await page.evaluate(() => window.closing);
    assert.deepEqual((await info(page)).docs, []);
    assert.equal(await page.evaluate(() => window.__fake.text('r.txt')), 'abc');
    await run(page, `app.closing.reopenClosed();`);
    s = await info(page);
    assert.deepEqual([s.docs, s.text, s.dirty], [['r.txt'], 'dabc', true]);
    assert.equal(await page.textContent('.pane-0 .tab .tab-name'), '* r.txt');
    await run(page, `app.closing.reopenClosed();`);
    assert.equal((await info(page)).toast, 'No closed tab to reopen.');
    // A clean tab reopens clean.
    await run(page, `await app.saving.saveActive(); await app.tabs.closeActive(); app.closing.reopenClosed();`);
    assert.equal((await info(page)).dirty, false);
    await page.context().close();
  });
});

describe('every document at once', () => {
  test('"Close all" asks per dirty tab; Cancel at the second keeps every tab, the first saved; pinned tabs stay', async () => {
    const page = await desktop({ 'one.txt': '1', 'two.txt': '2', 'pin.txt': 'p' });
    for (const f of ['one.txt', 'two.txt', 'pin.txt']) await openFile(page, f);
    await run(page, `app.tabs.setPinned(app.docs.find((d) => d.name === 'pin.txt'), true);`);
    for (const f of ['one.txt', 'two.txt']) {
      await run(page, `app.workbench.activate(app.docs.find((d) => d.name === arg));`, f);
      await page.keyboard.type('+');
    }
    await run(page, `window.closing = app.closing.closeAll();`);
    await page.waitForSelector('.dialog');
    assert.equal(await page.textContent('.dialog .msg'), 'Save changes to "one.txt"?');
    await page.keyboard.press('s');
    await page.waitForFunction(() => document.querySelector('.dialog .msg')?.textContent === 'Save changes to "two.txt"?');
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.closing);
    let s = await info(page);
    assert.deepEqual(s.docs, ['pin.txt', 'one.txt', 'two.txt']);
    assert.equal(await page.evaluate(() => window.__fake.text('one.txt')), '+1');
    // "Don't save" for the rest: the unpinned tabs close, not into the reopen list; the pinned one is active.
    await run(page, `window.closing = app.closing.closeAll();`);
    await page.waitForSelector('.dialog');
    await page.keyboard.press('d');
    await page.evaluate(() => window.closing);
    s = await info(page);
    assert.deepEqual([s.docs, s.name], [['pin.txt'], 'pin.txt']);
    assert.equal(await run(page, `return app.closing.canReopenClosed();`), false);
    await page.context().close();
  });

  test('"Save all" saves the dirty files, asks Save as for an untitled one, and counts', async () => {
    const page = await desktop({ 'a.txt': 'a', 'b.txt': 'b' });
    await openFile(page, 'a.txt');
    await openFile(page, 'b.txt');
    await run(page, `app.saving.saveAll();`);
    assert.equal((await info(page)).toast, 'Nothing to save.');
    for (const f of ['a.txt', 'b.txt']) {
      await run(page, `app.workbench.activate(app.docs.find((d) => d.name === arg));`, f);
      await page.keyboard.type('!');
    }
    await run(page, `await app.saving.saveAll();`);
    assert.equal((await info(page)).toast, '2 files saved');
    assert.deepEqual(await page.evaluate(() => [window.__fake.text('a.txt'), window.__fake.text('b.txt')]), ['!a', '!b']);
    await run(page, `app.panes.newDoc();`);
    await page.keyboard.type('u');
    await run(page, `window.saving = app.saving.saveAll();`);
    await page.waitForSelector('.fb-dlg');
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.saving);
    assert.equal((await info(page)).toast, '2 files saved', 'a cancelled dialog ends the loop without a message');
    await page.context().close();
  });
});

describe('opening', () => {
  test('an open file is activated again; the recent list; drops and second-launch arguments', async () => {
    const page = await desktop({ 'p/one.txt': '1\n2\n3\n4', 'p/two.txt': 'two' });
    await openFile(page, 'p/one.txt');
    await openFile(page, 'p/two.txt');
    await openFile(page, 'p/one.txt');
    let s = await info(page);
    assert.deepEqual([s.docs, s.name], [['one.txt', 'two.txt'], 'one.txt']);
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('torvane.recent')).map((e) => e.name)), ['two.txt', 'one.txt']);
    // A forced encoding opens a second tab.
    await openFile(page, 'p/one.txt', 'utf-16le');
    assert.equal((await info(page)).docs.length, 3);

    await page.evaluate(() => window.__fake.emit('window-file-drop', { paths: ['/p/two.txt', '/nowhere/x.txt'] }));
    await page.waitForFunction(() => document.querySelector('#app').editorApp.active.name === 'two.txt');
    await page.waitForFunction(() => document.querySelector('.toast').textContent === 'Not found');

    // A drop while a dialog is open is ignored.
    await page.evaluate(() => window.__fake.put('p/three.txt', 'a\nb\nc\nd'));
    await run(page, `window.asking = app.opening.recentPicker();`);
    await page.waitForSelector('.overlay');
    await page.evaluate(() => window.__fake.emit('window-file-drop', { paths: ['/p/three.txt'] }));
    await page.keyboard.press('Escape');
    await page.waitForTimeout(100);
    assert.ok(!(await info(page)).docs.includes('three.txt'));

    await page.evaluate(() => window.__fake.emit('torvane-cli-args', ['-n3', '/p/three.txt']));
    await page.waitForFunction(() => document.querySelector('#app').editorApp.active.name === 'three.txt');
    assert.equal(await run(page, `return app.active.editor.status().line;`), 3);
    await run(page, `return app.opening.openAbsolutePath('/');`);
    assert.equal((await info(page)).toast, 'Cannot open "/".');
    await page.context().close();
  });

  test('a file that changes while its pieces are read is read again, then shown with a warning', async () => {
    const big = 4194304 + 10;
    const page = await desktop({});
    const result = await page.evaluate(async (size) => {
      const app = document.querySelector('#app').editorApp;
      window.__fake.put('big.txt', new Uint8Array(size).fill(97));
      const fs = app.documents.nativeFs('C');
      let ranges = 0;
      let changes = 2;
      const readRange = fs.readRange.bind(fs);
      fs.readRange = async (...a) => {
        ranges++;
        const got = await readRange(...a);
        // Another program appends while the first piece is read, twice.
        if (a[1] === 0 && changes-- > 0) window.__fake.put('big.txt', new Uint8Array(size + 5 - changes).fill(98));
        return got;
      };
      await app.opening.openNativeFile(fs, [], 'big.txt');
      return { ranges, length: app.active.editor.getValue().length, toast: document.querySelector('.toast').textContent };
    }, big);
    assert.equal(result.ranges, 4, 'two reads of two pieces each');
    assert.equal(result.length, big + 4, 'the second read takes the size seen after the first');
    assert.equal(result.toast, '"big.txt" changed while it was read; it may be incomplete.');
    await page.context().close();
  });
});

describe('size limits', () => {
  test('a forced encoding still never reads a file above 256 MiB whole: viewer or nothing', async () => {
    const page = await desktop({ 'huge.log': 'x' });
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      const fs = app.documents.nativeFs('C');
      const stat = fs.stat.bind(fs);
      window.reads = 0;
      window.largest = 0;
      fs.stat = async (p) => ({ ...(await stat(p)), size: 268435457 });
      fs.readBytes = async () => {
        window.reads++;
        return new Uint8Array(0);
      };
      // The viewer reads ranges: a page, or a piece of its line scan.
      fs.readRange = async (_p, _offset, len) => {
        window.largest = Math.max(window.largest, len);
        return new Uint8Array(0);
      };
      window.viewer = [];
      app.on('open-viewer', (_fs, folder, name, forced) => window.viewer.push([folder, name, forced]));
      window.opening = app.opening.openNativeFile(fs, [], 'huge.log', 'latin1');
    });
    await page.waitForSelector('.dialog');
    assert.equal(await dialogTitle(page), 'Large file');
    assert.equal(
      await page.textContent('.dialog .msg'),
      '"huge.log" is 256 MB: too big for the editor. The huge-file viewer shows it at once, a page at a time (read-only), with go to line and search.',
    );
    assert.deepEqual(await page.$$eval('.dialog .dlg-btns button', (b) => b.map((x) => x.textContent)), ['Open in the viewer', 'Cancel']);
    await page.click('.dialog .btn.primary');
    await page.evaluate(() => window.opening);
    assert.deepEqual(await page.evaluate(() => [window.reads, window.viewer]), [0, [[[], 'huge.log', 'latin1']]]);
    await page.waitForFunction(() => document.querySelector('#app').editorApp.docs.some((d) => d.viewer));
    assert.ok((await page.evaluate(() => window.largest)) <= 8 * 1024 * 1024);
    await page.context().close();
  });
});

describe('plain page', () => {
  test('Save offers a download under the name and leaves the document as it was', async () => {
    const page = await site.boot();
    await page.evaluate(installFakeEngine);
    await run(page, `app.panes.newDoc('memo.txt');`);
    await page.keyboard.type('hi');
    const [download] = await Promise.all([page.waitForEvent('download'), run(page, `return app.saving.saveActive();`)]);
    assert.equal(download.suggestedFilename(), 'memo.txt');
    assert.equal(await run(page, `return app.active.dirty;`), true);
    await page.context().close();
  });
});
