// Never losing text, in the real window: a kill -9 after typing brings the
// tabs and their unsaved text back; a backup that cannot be read is kept and
// named; files changed, rewritten or deleted by another program; quitting
// with and without session restore; the window's close button.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, sleep, ctl, idle, ready, until } from './page-kit.mjs';

const tabs = (app) =>
  ctl(
    app,
    `return app.docs.map((d) => ({ name: d.name, dirty: !!d.dirty, text: d.editor.getValue(), pinned: !!d.pinned,
       pane: d.pane === 1 ? 1 : 0, caret: [d.editor.selectionStart(), d.editor.selectionEnd()], active: d === app.active }));`,
  );

const toastText = (app) => ctl(app, `return document.querySelector('.toast')?.textContent ?? '';`);
const backupFiles = (app) => {
  const dir = join(app.dataDir, 'backups');
  return existsSync(dir)
    ? readdirSync(dir)
        .filter((n) => n.startsWith('vb-'))
        .sort()
    : [];
};
const dialogTitle = (app) => ctl(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent ?? null;`);
const clickButton = (app, label) =>
  ctl(app, `[...document.querySelectorAll('.overlay .dlg-btns button')].find((b) => b.textContent === arguments[0]).click();`, label);

// Types at the start of the active tab through the keyboard.
async function typeAtStart(app, text) {
  await ctl(app, `app.active.editor.setSelection(0); app.active.editor.focus();`);
  await app.keys(text);
  await until(app, `return app.active.editor.getValue().startsWith(${JSON.stringify(text)})`, 'the typed text');
}

// A change another program makes: new bytes and a time the tab has not seen.
// Another program's save: the new text with a later time lands in one
// step, so no check can see the text without its time.
function rewrite(file, text) {
  const part = `${file}.other-program`;
  writeFileSync(part, text);
  const later = new Date(Date.now() + 3000);
  utimesSync(part, later, later);
  renameSync(part, file);
}

// Waits until the watch list with these files went to the back end.
async function watching(app, ...names) {
  await until(app, `return ${JSON.stringify(names)}.every((n) => app['disk-watch'].watchedKey.includes(n))`, 'the watch list', 20000);
  await idle(app);
}

async function killHard(app) {
  app.process.kill('SIGKILL');
  await app.exited;
  await app.close();
}

describe('session restore in the window', { skip: harness ? false : why }, () => {
  test('kill -9 after typing: both tabs come back dirty with carets, pin and second view; old backups go after the next save', async () => {
    let file;
    const first = await harness.launchApp({
      keepHome: true,
      beforeStart: ({ home }) => {
        file = join(home, 'notes.txt');
        writeFileSync(file, 'disk line\n');
      },
    });
    let home = first.home;
    try {
      await ready(first);
      await ctl(first, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await typeAtStart(first, 'typed ');
      await ctl(first, `app.tabs.setPinned(app.active, true); app.panes.newDoc();`);
      await typeAtStart(first, 'untitled words');
      await ctl(first, `app.panes.moveToOtherView(app.active); app.active.editor.setSelection(3, 8);`);
      await ctl(first, `const d = app.docs.find((x) => x.name === 'notes.txt'); d.editor.setSelection(2);`);
      await idle(first);
      const oldFiles = backupFiles(first);
      assert.equal(oldFiles.length, 2, `two backups on disk: ${oldFiles}`);
      await killHard(first);

      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        await until(second, `return app.docs.length === 2`, 'the two restored tabs');
        const got = await tabs(second);
        const notes = got.find((t) => t.name === 'notes.txt');
        const untitled = got.find((t) => t.name !== 'notes.txt');
        assert.deepEqual(
          { text: notes.text, dirty: notes.dirty, pinned: notes.pinned, pane: notes.pane, caret: notes.caret },
          { text: 'typed disk line\n', dirty: true, pinned: true, pane: 0, caret: [2, 2] },
        );
        assert.deepEqual(
          { text: untitled.text, dirty: untitled.dirty, pane: untitled.pane, caret: untitled.caret, active: untitled.active },
          { text: 'untitled words', dirty: true, pane: 1, caret: [3, 8], active: true },
        );
        assert.equal(readFileSync(file, 'utf8'), 'disk line\n', 'the file itself was never written');
        await ctl(second, `await app.session.saveSessionNow();`);
        const newFiles = backupFiles(second);
        assert.equal(newFiles.length, 2, `${newFiles}`);
        for (const name of oldFiles) assert.equal(newFiles.includes(name), false, `${name} of the old run is gone`);
        const run = await ctl(second, `return app.session.run;`);
        for (const name of newFiles) assert.ok(name.startsWith(`vb-${run}-`), name);
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  // Texts longer than the web process makes the bytes of in one go go as
  // their lines, which the web process joins and converts a run at a time
  // (the page encodes them in slices where it cannot), with a few characters
  // of more than one byte or many. Either way the backup on disk is the
  // text's exact UTF-8, and it comes back after kill -9.
  const LONG = 4_400_000;
  for (const [what, tail] of [
    ['a few characters of more than one byte', 'é € 😀 naïve'],
    ['more of them than the first array has room for', 'ж€'.repeat(200_000)],
  ]) {
    test(`a backup of more than 4 Mi characters with ${what} is the text's exact bytes and comes back after kill -9`, async () => {
      let file;
      const body = 'line of plain text\n'.repeat(Math.ceil(LONG / 19)).slice(0, LONG) + tail + '\n';
      const first = await harness.launchApp({
        keepHome: true,
        beforeStart: ({ home }) => {
          file = join(home, 'long.txt');
          writeFileSync(file, body);
        },
      });
      const home = first.home;
      let killed = false;
      try {
        await ready(first);
        await ctl(first, `await app.opening.openAbsolutePath(arguments[0]);`, file);
        await typeAtStart(first, 'typed ');
        await idle(first);
        const want = 'typed ' + body;
        const files = backupFiles(first);
        assert.equal(files.length, 1, `one backup on disk: ${files}`);
        const bytes = readFileSync(join(first.dataDir, 'backups', files[0]));
        assert.equal(bytes.length, Buffer.byteLength(want), 'the backup holds as many bytes as the text has');
        assert.ok(bytes.equals(Buffer.from(want)), "the backup is the text's UTF-8");
        await killHard(first);
        killed = true;

        const second = await harness.launchApp({ home, keepHome: true });
        try {
          await ready(second);
          await until(second, `return app.docs.some((d) => d.name === 'long.txt')`, 'the restored tab', 60000);
          const got = await ctl(
            second,
            `const d = app.docs.find((x) => x.name === 'long.txt'); const t = d.editor.getValue();
            return { dirty: !!d.dirty, same: t === arguments[0], length: t.length };`,
            want,
          );
          assert.deepEqual(got, { dirty: true, same: true, length: want.length });
        } finally {
          await second.close();
        }
      } finally {
        if (!killed) await first.close();
        rmSync(home, { recursive: true, force: true });
      }
    });
  }

  test('a dirty file tab whose backup vanished comes back with the disk text and says so', async () => {
    let file;
    const first = await harness.launchApp({
      keepHome: true,
      beforeStart: ({ home }) => {
        file = join(home, 'f.txt');
        writeFileSync(file, 'on disk\n');
      },
    });
    const home = first.home;
    try {
      await ready(first);
      await ctl(first, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await typeAtStart(first, 'lost ');
      await ctl(first, `await app.session.saveSessionNow();`);
      await killHard(first);
      rmSync(join(home, '.local/share/Torvane/backups'), { recursive: true, force: true });
      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        await until(second, `return app.docs.some((d) => d.name === 'f.txt')`, 'the tab');
        assert.equal(await ctl(second, `return app.docs.find((d) => d.name === 'f.txt').editor.getValue();`), 'on disk\n');
        await until(second, `return document.querySelector('.toast')?.textContent.includes('could not be recovered')`, 'the toast');
        assert.equal(await toastText(second), 'The unsaved changes of "f.txt" could not be recovered; the tab shows the file on disk.');
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  test('a backup that cannot be read at start is named, kept on disk and offered again', async () => {
    const first = await harness.launchApp({ keepHome: true });
    const home = first.home;
    try {
      await ready(first);
      await typeAtStart(first, 'precious');
      await ctl(first, `await app.session.saveSessionNow();`);
      const [name] = backupFiles(first);
      assert.ok(name, 'the untitled text is backed up');
      await killHard(first);

      // A folder in place of the file: reading it fails, as a broken disk would.
      const path = join(home, '.local/share/Torvane/backups', name);
      rmSync(path);
      mkdirSync(path);
      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        await until(second, `return document.querySelector('.toast')?.textContent.includes('could not be read')`, 'the toast');
        assert.match(await toastText(second), /^The unsaved text of "Untitled" could not be read now; its backup is kept/);
        await ctl(second, `await app.session.saveSessionNow();`);
        assert.ok(existsSync(path), 'the unread backup is still there after a save');
        await second.close();
      } catch (err) {
        await second.close();
        throw err;
      }

      // Readable again: the next start brings the text back.
      rmSync(path, { recursive: true });
      writeFileSync(path, 'precious');
      const third = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(third);
        await until(third, `return app.docs.some((d) => d.editor.getValue() === 'precious' && d.dirty)`, 'the text back');
      } finally {
        await third.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe('files changed by other programs, in the window', { skip: harness ? false : why }, () => {
  test('a touch of a Windows-1251 file leaves the tab clean; a rewrite in that encoding reloads in it', async () => {
    let file;
    const cyr = (text) => Buffer.from([...text].map((c) => (c === '\n' ? 10 : c.charCodeAt(0) - 0x410 + 0xc0)));
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'ru.txt');
        writeFileSync(file, cyr('ПРИВЕТ\n'));
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0], 'cp:windows-1251');`, file);
      assert.deepEqual(await ctl(app, `return [app.active.encoding, app.active.editor.getValue()];`), ['cp:windows-1251', 'ПРИВЕТ\n']);
      await watching(app, 'ru.txt');
      const later = new Date(Date.now() + 3000);
      utimesSync(file, later, later);
      await until(app, `return Math.abs(app.active.mtime - ${later.getTime()}) <= 1`, 'the change event and its check');
      await ctl(app, `await app['disk-watch'].checkDiskChanges();`);
      const taken = await ctl(app, `return app.active.mtime;`);
      assert.ok(Math.abs(taken - later.getTime()) <= 1, `the new time is taken: ${taken}`);
      assert.deepEqual(await ctl(app, `return [app.active.dirty, app.active.encoding];`), [false, 'cp:windows-1251']);
      rewrite(file, cyr('МИР\n'));
      await until(app, `return app.active.editor.getValue() === 'МИР\\n'`, 'the reload in Windows-1251');
      assert.deepEqual(await ctl(app, `return [app.active.dirty, app.active.encoding];`), [false, 'cp:windows-1251']);
    } finally {
      await app.close();
    }
  });

  test('a clean tab reloads and Ctrl+Z brings the old text back; a dirty tab asks (both answers); a deleted file', async () => {
    let clean;
    let dirty;
    let gone;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        clean = join(home, 'clean.txt');
        dirty = join(home, 'dirty.txt');
        gone = join(home, 'gone.txt');
        writeFileSync(clean, 'old text\n');
        writeFileSync(dirty, 'theirs v1\n');
        writeFileSync(gone, 'soon gone\n');
      },
    });
    try {
      await ready(app);
      for (const f of [gone, dirty, clean]) await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, f);
      await watching(app, 'clean.txt', 'dirty.txt', 'gone.txt');

      rewrite(clean, 'new text\n');
      await until(app, `return app.active.editor.getValue() === 'new text\\n'`, 'the reload');
      assert.equal(await toastText(app), '"clean.txt" was changed by another program and has been reloaded.');
      assert.equal(await ctl(app, `return app.active.dirty;`), false);
      await ctl(app, `app.active.editor.focus();`);
      await app.chord('\uE009', 'z');
      await until(app, `return app.active.editor.getValue() === 'old text\\n'`, 'undo to the old text');

      await ctl(app, `app.workbench.activate(app.docs.find((d) => d.name === 'dirty.txt'));`);
      await typeAtStart(app, 'mine ');
      rewrite(dirty, 'theirs v2\n');
      await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'File changed on disk'`, 'the question');
      assert.equal(
        await app.text('.overlay .msg'),
        '"dirty.txt" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?',
      );
      await clickButton(app, 'Keep mine');
      await idle(app);
      assert.equal(await ctl(app, `return app.active.editor.getValue();`), 'mine theirs v1\n');
      // The next save overwrites without the "File changed" question.
      assert.equal(await ctl(app, `return app.saving.saveActive();`), true);
      assert.equal(readFileSync(dirty, 'utf8'), 'mine theirs v1\n');

      await typeAtStart(app, 'again ');
      rewrite(dirty, 'theirs v3\n');
      await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'File changed on disk'`, 'the question again');
      await clickButton(app, 'Reload from disk');
      await until(app, `return app.active.editor.getValue() === 'theirs v3\\n' && !app.active.dirty`, 'the reload from disk');

      rmSync(gone);
      await until(app, `return app.docs.find((d) => d.name === 'gone.txt').dirty`, 'the deleted tab turning dirty');
      assert.equal(await toastText(app), '"gone.txt" was deleted or moved by another program. The tab is kept: save it to write the file again.');
      await ctl(app, `app.toast('marker');`);
      await ctl(app, `await app['disk-watch'].checkDiskChanges();`);
      assert.equal(await toastText(app), 'marker', 'later checks say nothing more');
      // The same text back on disk: clean again.
      writeFileSync(gone, 'soon gone\n');
      await until(app, `return !app.docs.find((d) => d.name === 'gone.txt').dirty`, 'clean after the file came back');
    } finally {
      await app.close();
    }
  });
});

describe('quitting, in the window', { skip: harness ? false : why }, () => {
  test("with session restore off Ctrl+Q asks per document: Cancel keeps the window, Don't save ends it", async () => {
    const app = await harness.launchApp();
    try {
      await ready(app);
      await ctl(
        app,
        `const t = app.session.toggleSession(); await new Promise((r) => setTimeout(r, 200));
        const ok = [...document.querySelectorAll('.overlay .dlg-btns button')].find((b) => b.textContent === 'Switch off');
        if (ok) ok.click(); await t;`,
      );
      assert.equal(await ctl(app, `return app.session.sessionOn;`), false);
      await typeAtStart(app, 'unsaved');
      await ctl(app, `app.panes.newDoc();`);
      await typeAtStart(app, 'second');
      await app.chord('\uE009', 'q');
      await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'Unsaved changes'`, 'the first question');
      await clickButton(app, "Don't save");
      await idle(app);
      await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'Unsaved changes'`, 'the second question');
      await clickButton(app, 'Cancel');
      await idle(app);
      await sleep(500);
      assert.equal(await app.countWindows(), 1, 'the window stays');
      assert.equal(await ctl(app, `return app.docs.length;`), 2, 'both documents stay open');

      await app.chord('\uE009', 'q');
      for (const _ of [1, 2]) {
        await until(app, `return document.querySelector('.overlay .dlg-title-text')?.textContent === 'Unsaved changes'`, 'a question');
        await clickButton(app, "Don't save").catch(() => {});
        await idle(app).catch(() => {}); // the window may be gone after the last answer
      }
      const code = await Promise.race([app.exited, sleep(10000).then(() => 'still running')]);
      assert.notEqual(code, 'still running');
    } finally {
      await app.close();
    }
  });

  test('the close button with session restore on asks nothing and the next start has the text', async () => {
    const first = await harness.launchApp({ keepHome: true });
    const home = first.home;
    try {
      await ready(first);
      await typeAtStart(first, 'closed with the button');
      // The close request as the window manager sends it.
      await first.invoke('plugin:window|close').catch(() => {});
      const code = await Promise.race([first.exited, sleep(10000).then(() => 'still running')]);
      assert.notEqual(code, 'still running', 'the window went without a question');
      await first.close();
      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        await until(second, `return app.docs.some((d) => d.editor.getValue() === 'closed with the button' && d.dirty)`, 'the text back');
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe('autosave and the switches, in the window', { skip: harness ? false : why }, () => {
  test('autosave saves a dirty file, skips one changed on disk, an untitled tab and a Windows-1252 tab it cannot store', async () => {
    let plain;
    let changed;
    let western;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        plain = join(home, 'plain.txt');
        changed = join(home, 'changed.txt');
        western = join(home, 'western.txt');
        writeFileSync(plain, 'plain\n');
        writeFileSync(changed, 'changed\n');
        writeFileSync(western, Buffer.from('caf\xe9\n', 'latin1'));
      },
    });
    try {
      await ready(app);
      // The timer would take a minute; the pass it runs is the same.
      await ctl(app, `app.autosave.setAutosaveMinutes(1.4); app['disk-watch'].autoReload = false;`);
      assert.equal(await ctl(app, `return [app.autosave.autosaveMinutes, !!app.autosave.autosaveTimer];`).then((v) => JSON.stringify(v)), '[1,true]');
      for (const f of [plain, changed, western]) {
        await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, f);
        await typeAtStart(app, f === western ? '€ok ' : 'x');
      }
      await ctl(
        app,
        `app.workbench.activate(app.docs.find((d) => d.name === 'western.txt')); app.active.encoding = 'cp:windows-1252';
        app.active.editor.setSelection(0); app.active.editor.replaceSelection('\u0416');`,
      );
      await ctl(app, `app.workbench.activate(app.docs.find((d) => d.name === 'Untitled')); app.active.editor.focus();`);
      await app.keys('draft');
      rewrite(changed, 'theirs\n');
      assert.equal(await ctl(app, `return app.autosave.autosaveTick();`), 1);
      assert.equal(readFileSync(plain, 'utf8'), 'xplain\n');
      assert.equal(readFileSync(changed, 'utf8'), 'theirs\n', 'a file changed on disk is never overwritten');
      assert.deepEqual(readFileSync(western), Buffer.from('caf\xe9\n', 'latin1'));
      const dirty = await ctl(app, `return app.docs.filter((d) => d.dirty).map((d) => d.name).sort();`);
      assert.deepEqual(dirty, ['Untitled', 'changed.txt', 'western.txt']);
      await ctl(app, `app.autosave.setAutosaveMinutes(0);`);
      assert.equal(await ctl(app, `return app.autosave.autosaveTimer;`), 0);
    } finally {
      await app.close();
    }
  });

  test('the automatic reload switch: off, a change is not picked up; on again, it reloads at once', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'r.txt');
        writeFileSync(file, 'one\n');
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await ctl(app, `await app.commands.exec('file.autoReload');`);
      assert.equal(await toastText(app), 'Files changed by other programs are no longer checked');
      await idle(app);
      rewrite(file, 'two\n');
      await sleep(1500);
      await ctl(app, `await app['disk-watch'].checkDiskChanges();`);
      assert.equal(await ctl(app, `return app.active.editor.getValue();`), 'one\n');
      await ctl(app, `await app.commands.exec('file.autoReload');`);
      await until(app, `return app.active.editor.getValue() === 'two\\n'`, 'the reload after switching on');
      assert.equal(await ctl(app, `return JSON.parse(localStorage.getItem('torvane.autoReload'));`), true);
    } finally {
      await app.close();
    }
  });
});
