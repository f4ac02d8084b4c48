// Binary files in headless Chromium over the fake desktop bridge: the
// question before one opens as text, and a read-only tab that stays
// read-only and byte-exact through a clone, a reload from disk, closing and
// reopening, and session restore. And the line-end commands on a file that
// mixes line ends.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';
import { fakeDesktop, installFakeEngine } from './docs-fakes.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// Zero bytes, bytes that are not UTF-8, and CR, LF, CR LF and CR CR LF.
const PROGRAM = [0x7f, 0x45, 0x4c, 0x46, 0, 0x0d, 0x0a, 0x41, 0x0a, 0x0d, 0x42, 0x80, 0x81, 0x0d, 0x0d, 0x0a, 0x43];
const CHANGED = [0x7f, 0x45, 0x4c, 0x46, 0, 0x0a, 0x5a, 0x0d, 0x0a, 0x9d, 0x0d, 0x44];

describe('binary files', () => {
  test('asked about, opened read-only, and saved byte for byte through clone, reload, reopen and restore', async () => {
    const page = await site.boot({ init: fakeDesktop });
    await page.evaluate(installFakeEngine);
    const got = await page.evaluate(
      async ([program, changed]) => {
        const app = document.querySelector('#app').editorApp;
        const fake = window.__fake;
        const bytesOf = () => [...fake.files.get('prog.bin').bytes];
        const until = async (test) => {
          for (let i = 0; i < 200 && !test(); i++) await new Promise((r) => setTimeout(r, 20));
          return test();
        };
        const answer = async (label) => {
          await until(() => [...document.querySelectorAll('.dlg-btns .btn')].some((b) => b.textContent === label));
          const title = document.querySelector('.dlg-title-text')?.textContent;
          [...document.querySelectorAll('.dlg-btns .btn')].find((b) => b.textContent === label).click();
          return title;
        };
        const out = {};
        fake.put('prog.bin', Uint8Array.from(program));
        const fs = app.documents.nativeFs('C');

        let opening = app.opening.openNativeFile(fs, [], 'prog.bin');
        out.cancelTitle = await answer('Cancel');
        await opening;
        out.afterCancel = app.docs.filter((d) => d.name === 'prog.bin').length;

        opening = app.opening.openNativeFile(fs, [], 'prog.bin');
        await answer('Open read-only');
        await opening;
        const doc = app.active;
        out.readOnly = doc.editor.isReadOnly();
        out.encoding = doc.encoding;
        await app.saving.saveDoc(doc);
        out.savedUnchanged = JSON.stringify(bytesOf()) === JSON.stringify(program);

        app.panes.cloneToOtherView(doc);
        out.cloneReadOnly = app.active !== doc && app.active.editor.isReadOnly();
        await app.closing.closeDoc(app.active);

        // Another program rewrites the file: the read-only tab follows it.
        fake.put('prog.bin', Uint8Array.from(changed));
        await app['disk-watch'].checkDiskChanges();
        const text = String.fromCharCode(...changed)
          .replace(/\r\n?/g, '\n')
          .replace('\x9d', '\u009d');
        out.reloaded = doc.editor.getValue() === text;
        out.stillReadOnly = doc.editor.isReadOnly();
        await app.saving.saveDoc(doc);
        out.savedReloaded = JSON.stringify(bytesOf()) === JSON.stringify(changed);

        await app.closing.closeDoc(doc);
        app.closing.reopenClosed();
        const back = app.active;
        out.reopenedReadOnly = back.name === 'prog.bin' && back.editor.isReadOnly();
        fake.put('prog.bin', Uint8Array.from(program));
        await app['disk-watch'].checkDiskChanges();
        await app.saving.saveDoc(back);
        out.savedReopened = JSON.stringify(bytesOf()) === JSON.stringify(program);

        const restored = await app.session.restoreDoc({ name: 'prog.bin', drive: 'C', path: [], encoding: 'latin1', bom: false, eol: '\n', dirty: false });
        out.restoredReadOnly = restored.editor.isReadOnly();
        app.workbench.add(restored);
        await app.closing.closeDoc(back);
        fake.put('prog.bin', Uint8Array.from(program), Date.now());
        // the restored tab holds the version now on disk
        (await import('/src/documents/disk-stamp.js')).takeStamp(restored, await fs.stat(['prog.bin']));
        await app.saving.saveDoc(restored);
        out.savedRestored = JSON.stringify(bytesOf()) === JSON.stringify(program);
        return out;
      },
      [PROGRAM, CHANGED],
    );
    assert.deepEqual(got, {
      cancelTitle: 'Binary file',
      afterCancel: 0,
      readOnly: true,
      encoding: 'latin1',
      savedUnchanged: true,
      cloneReadOnly: true,
      reloaded: true,
      stillReadOnly: true,
      savedReloaded: true,
      reopenedReadOnly: true,
      savedReopened: true,
      restoredReadOnly: true,
      savedRestored: true,
    });
    await page.context().close();
  });

  test('a file of mixed line ends: converting away and back keeps them; choosing its own line end writes it on every line', async () => {
    const page = await site.boot({ init: fakeDesktop });
    await page.evaluate(installFakeEngine);
    const got = await page.evaluate(async () => {
      const app = document.querySelector('#app').editorApp;
      const fake = window.__fake;
      const text = () => new TextDecoder().decode(fake.files.get('mixed.txt').bytes);
      fake.put('mixed.txt', 'a\r\nb\nc\r\n');
      await app.opening.openNativeFile(app.documents.nativeFs('C'), [], 'mixed.txt');
      const doc = app.active;
      const out = { eol: doc.eol };
      app.encodings.convertEol('\n');
      out.dirtyAway = doc.dirty;
      app.encodings.convertEol('\r\n');
      out.dirtyBack = doc.dirty;
      await app.saving.saveDoc(doc);
      out.afterBack = text();
      app.encodings.convertEol('\r\n');
      out.toast = app.toastEl.textContent;
      await app.saving.saveDoc(doc);
      out.afterOne = text();
      return out;
    });
    assert.deepEqual(got, {
      eol: '\r\n',
      dirtyAway: true,
      dirtyBack: false,
      afterBack: 'a\r\nb\nc\r\n',
      toast: '"mixed.txt" will be saved with CRLF line endings',
      afterOne: 'a\r\nb\r\nc\r\n',
    });
    await page.context().close();
  });
});
