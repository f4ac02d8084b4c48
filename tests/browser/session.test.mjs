// Session restore in a plain browser: the unsaved text goes to IndexedDB and
// comes back after a reload; the IndexedDB store on its own; switching the
// session off; the quit command's browser toast.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

describe('session in the browser', () => {
  test('typed text is kept in IndexedDB and comes back after a reload, dirty, with its caret', async () => {
    const page = await site.boot();
    assert.equal(await run(page, `return app.session.store.factory === indexedDB;`), true, 'the browser store is IndexedDB');
    await page.locator('.cm-content').first().click();
    await page.keyboard.type('kept in the browser');
    await run(page, `app.active.editor.setSelection(4, 7); app.panes.newDoc('second'); app.active.editor.focus();`);
    await page.keyboard.type('two');
    await run(page, `await app.session.saveSessionNow();`);
    const keys = await page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open('torvane-backup', 1);
          open.onsuccess = () => {
            const req = open.result.transaction('texts').objectStore('texts').getAllKeys();
            req.onsuccess = () => resolve(req.result);
            req.onerror = () => reject(req.error);
          };
          open.onerror = () => reject(open.error);
        }),
    );
    assert.equal(keys.length, 2, JSON.stringify(keys));

    await page.reload();
    await page.waitForFunction(() => document.querySelector('#app')?.dataset.boot === 'browser');
    const docs = await run(
      page,
      `return app.docs.map((d) => ({ name: d.name, text: d.editor.getValue(), dirty: d.dirty, caret: [d.editor.selectionStart(), d.editor.selectionEnd()] }));`,
    );
    assert.deepEqual(docs, [
      { name: 'Untitled', text: 'kept in the browser', dirty: true, caret: [4, 7] },
      { name: 'second', text: 'two', dirty: true, caret: [3, 3] },
    ]);
    assert.equal(await run(page, `return app.active.name;`), 'second');
    const tabs = await page.locator('.pane-0 .tab-name').allTextContents();
    assert.deepEqual(tabs, ['* Untitled', '* second']);
  });

  test('the IndexedDB store: put, get, keys, delete; a missing key is null and the empty text a text', async () => {
    // A page of the site that runs no editor: a running session would prune
    // keys it does not name while the test uses the store.
    const page = await site.newPage();
    await page.goto(site.url + '/src/recovery/backup-stores.js');
    const got = await page.evaluate(async () => {
      const { IdbBackupStore } = await import('/src/recovery/backup-stores.js');
      const store = new IdbBackupStore();
      await store.put('a-1', 'alpha');
      await store.put('b-2', '');
      await store.put('a-1', 'alpha 2');
      const out = {
        a: await store.get('a-1'),
        b: await store.get('b-2'),
        none: await store.get('zz'),
        keys: (await store.keys()).filter((k) => k !== 'x').sort(),
      };
      await store.delete('a-1');
      await store.delete('never');
      out.after = (await store.keys()).filter((k) => k === 'a-1' || k === 'b-2').sort();
      return out;
    });
    assert.equal(got.a, 'alpha 2');
    assert.equal(got.b, '');
    assert.equal(got.none, null);
    assert.ok(got.keys.includes('a-1') && got.keys.includes('b-2'));
    assert.deepEqual(got.after, ['b-2']);
  });

  test('switching the session off asks while backups hold text, then forgets them; the quit command toasts', async () => {
    const page = await site.boot();
    await page.locator('.cm-content').first().click();
    await page.keyboard.type('draft');
    await run(page, `await app.session.saveSessionNow();`);
    await run(page, `window.toggled = app.session.toggleSession(); return null;`);
    await page.waitForSelector('.overlay .dlg-title-text');
    assert.equal(await page.locator('.overlay .dlg-title-text').textContent(), 'Forget unsaved changes?');
    await page.locator('.overlay .dlg-btns button', { hasText: 'Cancel' }).click();
    await run(page, `await window.toggled;`);
    assert.equal(await run(page, `return app.session.sessionOn;`), true, 'Cancel keeps it on');

    await run(page, `window.toggled = app.session.toggleSession(); return null;`);
    await page.locator('.overlay .dlg-btns button', { hasText: 'Switch off' }).click();
    await run(page, `await window.toggled;`);
    const after = await run(
      page,
      `return { on: app.session.sessionOn, keys: await app.session.store.keys(), record: localStorage.getItem('torvane.session') };`,
    );
    assert.deepEqual(after, { on: false, keys: [], record: 'null' });

    // Session off and a dirty document: quit asks; "Don't save" ends in the browser toast.
    await run(page, `window.quitting = app.quit.quit(); return null;`);
    await page.locator('.overlay .dlg-btns button', { hasText: "Don't save" }).click();
    await run(page, `await window.quitting;`);
    assert.equal(await page.locator('.toast').textContent(), 'Close this browser tab or window to exit.');
  });
});
