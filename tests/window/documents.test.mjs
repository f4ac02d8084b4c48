// Documents in the real window: a file keeps its bytes' encoding, mark and
// line ends through an edit and a save; the questions before a file changed
// outside is overwritten and before a large file is read; a save that the
// disk refuses; the command line and a second launch; the window title.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, readdirSync, readFileSync, statSync, utimesSync, writeFileSync, truncateSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { harness, why, sleep, ctl, ready, until } from './page-kit.mjs';

const activeInfo = (app) =>
  ctl(
    app,
    `const d = app.active; if (!d) return null; const st = d.editor.status();
     return { name: d.name, dirty: d.dirty, encoding: d.encoding, bom: d.bom, eol: d.eol, line: st.line, col: st.col,
              text: d.editor.getValue(), toast: document.querySelector('.toast').textContent, title: document.title };`,
  );

function utf16le(text) {
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
}

describe('documents in the window', { skip: harness ? false : why }, () => {
  test('a UTF-16 LE file with a mark and CR LF: edit, Ctrl+S; bytes, mode and name kept, no part file left', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'u16.txt');
        writeFileSync(file, utf16le('héllo\r\nwörld\r\n'));
        chmodSync(file, 0o640);
      },
      args: [],
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      let s = await activeInfo(app);
      assert.deepEqual([s.name, s.encoding, s.bom, s.eol, s.text, s.dirty], ['u16.txt', 'utf-16le', true, '\r\n', 'héllo\nwörld\n', false]);
      await pressKeys(app, 'Ä');
      s = await activeInfo(app);
      assert.equal(s.dirty, true);
      assert.equal(s.title, '* u16.txt - Torvane');
      assert.equal(await app.countWindows('* u16.txt - Torvane'), 1, 'the window title follows the page');
      // Ctrl+S from the keyboard, through the key map to the save.
      await app.chord('\uE009', 's');
      for (let i = 0; i < 100 && !readFileSync(file).equals(utf16le('Ähéllo\r\nwörld\r\n')); i++) await sleep(100);
      assert.deepEqual(readFileSync(file), utf16le('Ähéllo\r\nwörld\r\n'));
      for (let i = 0; i < 50 && (await activeInfo(app)).dirty; i++) await sleep(100);
      assert.equal(statSync(file).mode & 0o777, 0o640);
      assert.deepEqual(
        readdirSync(app.home).filter((n) => n.includes('.qm-part-')),
        [],
      );
      s = await activeInfo(app);
      assert.deepEqual([s.dirty, s.toast, s.title], [false, 'Saved u16.txt', 'u16.txt - Torvane']);
      assert.equal(await app.countWindows('u16.txt - Torvane'), 1);
    } finally {
      await app.close();
    }
  });

  test('a file changed outside before the save asks "File changed"; Cancel leaves the disk as it was', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'c.txt');
        writeFileSync(file, 'mine\n');
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await pressKeys(app, 'x');
      writeFileSync(file, 'theirs\n');
      utimesSync(file, new Date(), new Date(Date.now() + 5000));
      await ctl(app, `window.saving = app.saving.saveActive(); return null;`);
      await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'File changed'`, 'the question');
      assert.equal(await app.text('.overlay .msg'), '"c.txt" was changed by another program. Overwrite it?');
      await ctl(app, `[...document.querySelectorAll('.overlay .dlg-btns button')].find((b) => b.textContent === 'Cancel').click();`);
      assert.equal(await ctl(app, `return window.saving;`), false);
      assert.equal(readFileSync(file, 'utf8'), 'theirs\n');
      assert.equal((await activeInfo(app)).dirty, true);
    } finally {
      await app.close();
    }
  });

  test('saving into a folder the disk refuses shows the error, leaves the target and keeps the tab dirty', async (t) => {
    let dir;
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        dir = join(home, 'locked');
        mkdirSync(dir);
        file = join(dir, 'r.txt');
        writeFileSync(file, 'old\n');
      },
    });
    let locked = false;
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await pressKeys(app, 'n');
      chmodSync(dir, 0o555);
      try {
        execFileSync('chattr', ['+i', dir], { stdio: 'ignore' });
        locked = true;
      } catch {
        // without chattr only the mode bits protect the folder
      }
      try {
        writeFileSync(join(dir, 'probe'), '');
        t.skip('this user can write into a read-only folder');
        return;
      } catch {
        // the folder refuses new files, as it should
      }
      assert.equal(await ctl(app, `return app.saving.saveActive();`), false);
      const s = await activeInfo(app);
      assert.equal(s.dirty, true);
      assert.match(s.toast, /denied|not permitted|read-only/i);
      assert.equal(await ctl(app, `return document.querySelector('.toast').classList.contains('error');`), true);
      assert.equal(readFileSync(file, 'utf8'), 'old\n');
      assert.deepEqual(readdirSync(dir), ['r.txt']);
    } finally {
      if (locked) execFileSync('chattr', ['-i', dir], { stdio: 'ignore' });
      chmodSync(dir, 0o755);
      await app.close();
    }
  });

  test('torvane -n12 -c4 /A notes.txt: line 12, column 4, latin1; a second launch opens b.txt at line 3', async () => {
    const lines = Array.from({ length: 20 }, (_, i) => `line ${i + 1} caf\xe9`).join('\n');
    let work;
    let other;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        work = join(home, 'work');
        other = join(home, 'other');
        mkdirSync(work);
        mkdirSync(other);
        writeFileSync(join(work, 'notes.txt'), Buffer.from(lines, 'latin1'));
        writeFileSync(join(other, 'b.txt'), 'one\ntwo\nthree\nfour\n');
      },
      args: ['-n12', '-c4', '/A', 'notes.txt'],
      cwd: (home) => join(home, 'work'),
    });
    try {
      await ready(app);
      await until(app, `return app.active && app.active.name === 'notes.txt' && app.active.editor.status().line === 12`, 'notes.txt at line 12');
      let s = await activeInfo(app);
      assert.deepEqual([s.name, s.line, s.col, s.encoding], ['notes.txt', 12, 4, 'latin1']);
      assert.equal(s.text.split('\n')[0], 'line 1 café');
      assert.equal(await ctl(app, `return app.docs.length;`), 1, 'no untitled document beside a command-line file');

      const second = await app.launchSecond(['-n3', 'b.txt'], { cwd: other });
      assert.equal(second.code, 0);
      await until(app, `return app.active && app.active.name === 'b.txt'`, 'b.txt in the first window');
      s = await activeInfo(app);
      assert.deepEqual([s.name, s.line, s.encoding], ['b.txt', 3, 'utf-8']);
      assert.deepEqual(await ctl(app, `return app.docs.map((d) => d.path.join('/') + '/' + d.name);`), [
        `${work.slice(1)}/notes.txt`,
        `${other.slice(1)}/b.txt`,
      ]);
    } finally {
      await app.close();
    }
  });

  test('64 MiB and one byte asks about the viewer; 4 MiB is one read, one byte more two range reads', async () => {
    let home;
    const app = await harness.launchApp({
      beforeStart: ({ home: h }) => {
        home = h;
        const big = join(h, 'big.log');
        writeFileSync(big, '');
        truncateSync(big, 64 * 1024 * 1024 + 1);
        writeFileSync(join(h, 'exact.txt'), Buffer.alloc(4194304, 0x61));
        writeFileSync(join(h, 'more.txt'), Buffer.alloc(4194305, 0x62));
      },
    });
    try {
      await ready(app);
      // Opens through a file layer that counts its reads.
      const open = (name) =>
        ctl(
          app,
          `const where = await app.sys.locate(arguments[0]);
           const fs = app.documents.nativeFs(where.drive);
           const counts = { read: 0, range: 0 };
           const whole = fs.readBytes.bind(fs), range = fs.readRange.bind(fs);
           fs.readBytes = (...a) => (counts.read++, whole(...a));
           fs.readRange = (...a) => (counts.range++, range(...a));
           window.counts = counts;
           window.opening = app.opening.openNativeFile(fs, where.path.slice(0, -1), where.path[where.path.length - 1]);
           return null;`,
          join(home, name),
        );
      await open('big.log');
      await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'Large file'`, 'the large-file question');
      assert.equal(
        await app.text('.overlay .msg'),
        '"big.log" is 64.0 MB. The huge-file viewer shows it at once, a page at a time (read-only). The editor reads it whole, which takes memory and time.',
      );
      assert.deepEqual(await ctl(app, `return [...document.querySelectorAll('.overlay .dlg-btns button')].map((b) => b.textContent);`), [
        'Open in the viewer',
        'Open in the editor',
        'Cancel',
      ]);
      await ctl(app, `document.querySelector('.overlay .dlg-btns button:last-child').click(); await window.opening;`);
      assert.deepEqual(await ctl(app, `return [window.counts, app.docs.map((d) => d.name)];`), [{ read: 0, range: 0 }, ['Untitled']]);

      await open('exact.txt');
      await ctl(app, `await window.opening;`);
      assert.deepEqual(await ctl(app, `return [window.counts, app.active.name, app.active.editor.getValue().length];`), [
        { read: 1, range: 0 },
        'exact.txt',
        4194304,
      ]);
      await open('more.txt');
      await ctl(app, `await window.opening;`);
      assert.deepEqual(await ctl(app, `return [window.counts, app.active.name, app.active.editor.getValue().length];`), [
        { read: 0, range: 2 },
        'more.txt',
        4194305,
      ]);
      assert.equal(await ctl(app, `return document.querySelectorAll('.overlay').length;`), 0, 'the "Loading..." dialog is closed');
    } finally {
      await app.close();
    }
  });
});

// Key presses sent to whatever has the focus (the active editor).
async function pressKeys(app, text) {
  await ctl(app, `app.active.editor.setSelection(0); app.active.editor.focus();`);
  await app.keys(text);
  await until(app, `return app.active.editor.getValue().startsWith(${JSON.stringify(text)})`, 'the typed text');
}
