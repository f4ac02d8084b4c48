// Files changed behind the editor's back, in the real window: a rewrite that
// puts the old modification time back is still seen, and a save over it
// asks first; a change made while a dialog is open is seen as soon as the
// dialog closes; a file whose name is not UTF-8 opens from the command line,
// a second launch and the workspace tree and is saved back under that name.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';

const dialogIs = (title) => `return document.querySelector('.overlay .dlg-title-text')?.textContent === ${JSON.stringify(title)};`;
const clickButton = (app, label) =>
  ctl(app, `[...document.querySelectorAll('.overlay .dlg-btns button')].find((b) => b.textContent === arguments[0]).click();`, label);
const noDialog = `return !document.querySelector('.overlay');`;

// Real X input on the app's display; the X focus follows the pointer there.
const xdo = (app, ...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display } });

// A real click in the middle of the first element that matches.
async function clickOn(app, selector) {
  const box = await until(
    app,
    `const el = document.querySelector(${JSON.stringify(selector)}); if (!el) return null;
     const r = el.getBoundingClientRect();
     return r.width ? { x: Math.round(window.screenX + r.left + r.width / 2), y: Math.round(window.screenY + r.top + r.height / 2) } : null;`,
    selector,
  );
  xdo(app, 'mousemove', String(box.x), String(box.y), 'click', '1');
}

// Another program writes the same number of bytes and puts the file's
// old modification time back, to the nanosecond (as `touch -r` does).
function rewriteKeepingTime(file, text) {
  const ref = `${file}.times`;
  execFileSync('touch', ['-r', file, ref]);
  const before = statSync(file, { bigint: true });
  writeFileSync(file, text);
  execFileSync('touch', ['-r', ref, file]);
  rmSync(ref);
  const after = statSync(file, { bigint: true });
  assert.equal(after.mtimeNs, before.mtimeNs, 'the other program kept the time');
  assert.equal(after.size, before.size, 'and the size');
}

// A change with a new time, as an editor's save makes it.
function rewrite(file, text) {
  writeFileSync(file, text);
  const later = new Date(Date.now() + 3000);
  utimesSync(file, later, later);
}

async function watching(app, name) {
  await until(app, `return app['disk-watch'].watchedKey.includes(${JSON.stringify(name)})`, 'the watch list');
}

describe('changes behind the editor, in the window', { skip: harness ? false : why }, () => {
  test('a rewrite that keeps the modification time reloads a clean tab, and a later save over one asks first', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'kept-time.txt');
        writeFileSync(file, 'first version\n');
        // An older time, so the rewrite's status-change time is surely another.
        utimesSync(file, new Date(Date.now() - 60000), new Date(Date.now() - 60000));
      },
    });
    try {
      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, file), true);
      await watching(app, 'kept-time.txt');

      rewriteKeepingTime(file, 'other version\n');
      await until(app, `return app.active.editor.getValue() === 'other version\\n' && !app.active.dirty`, 'the reload');

      // With the automatic check off, only the save's own question stands
      // between the tab and the other program's bytes.
      await ctl(app, `app['disk-watch'].toggleAutoReload();`);
      assert.equal(await ctl(app, `return app['disk-watch'].autoReload;`), false);
      await ctl(app, `app.active.editor.setSelection(0); app.active.editor.focus();`);
      await app.keys('mine ');
      await until(app, `return app.active.dirty`, 'the edit');
      rewriteKeepingTime(file, 'third version\n');
      await app.chord('\uE009', 's');
      await until(app, dialogIs('File changed'), 'the "File changed" question');
      await clickButton(app, 'Cancel');
      await until(app, noDialog, 'the question to close');
      assert.equal(readFileSync(file, 'utf8'), 'third version\n', "the other program's bytes are kept");
      assert.equal(await ctl(app, `return app.active.dirty;`), true);
      assert.equal(await ctl(app, `return app.saving.saveDoc(app.active, true);`), false, 'autosave never overwrites it');
      assert.equal(readFileSync(file, 'utf8'), 'third version\n');

      // The check back on finds the change for the dirty tab and asks.
      await ctl(app, `app['disk-watch'].toggleAutoReload();`);
      await until(app, dialogIs('File changed on disk'), 'the dirty tab asks');
      await clickButton(app, 'Keep mine');
      await until(app, noDialog, 'the question to close');
      // The program's own save: its new inode and times are the tab's own,
      // so the change event it causes finds nothing.
      assert.equal(await ctl(app, `return app.saving.saveActive();`), true);
      assert.equal(readFileSync(file, 'utf8'), 'mine other version\n');
      const taken = await ctl(app, `return app.active.stamp;`);
      const disk = statSync(file, { bigint: true });
      assert.deepEqual([taken.ino, taken.ctimeNs, taken.mtimeNs], [String(disk.ino), String(disk.ctimeNs), String(disk.mtimeNs)]);
      await ctl(app, `app.toast('after the save');`);
      await ctl(app, `await app['disk-watch'].checkDiskChanges();`);
      assert.equal(await ctl(app, `return document.querySelector('.toast')?.textContent;`), 'after the save', 'nothing reported');
      assert.equal(await ctl(app, `return app.active.dirty;`), false);
    } finally {
      await app.close();
    }
  });

  test('a change made while a dialog is open is seen when the dialog closes', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'behind.txt');
        writeFileSync(file, 'before the dialog\n');
      },
    });
    try {
      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, file), true);
      await watching(app, 'behind.txt');
      // Counts the checks asked for while a dialog is open (the change event's).
      await ctl(
        app,
        `app.checksUnderDialog = 0; const check = app['disk-watch'].checkDiskChanges;
        app['disk-watch'].checkDiskChanges = function (...a) {
          if (document.querySelector('.overlay')) app.checksUnderDialog += 1;
          return check.apply(this, a);
        };`,
      );

      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+o');
      await until(app, dialogIs('Open file'), 'the file dialog');
      rewrite(file, 'changed meanwhile\n');
      await until(app, `return app.checksUnderDialog > 0`, 'the check of the change event');
      assert.equal(await ctl(app, `return app.active.editor.getValue();`), 'before the dialog\n', 'nothing happens under the dialog');

      xdo(app, 'key', 'Escape');
      await until(app, noDialog, 'the dialog to close');
      // No poll looks at a watched file, and the focus has not moved: the closing dialog brings it.
      await until(app, `return app.active.editor.getValue() === 'changed meanwhile\\n'`, 'the reload after the dialog', 5000);
      assert.equal(
        await ctl(app, `return document.querySelector('.toast')?.textContent;`),
        '"behind.txt" was changed by another program and has been reloaded.',
      );
    } finally {
      await app.close();
    }
  });

  test('files named with bytes that are not UTF-8 open from the command line, a second launch and the tree, and save under their names', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'tv-names-'));
    const latin = Buffer.from('caf\xE9.txt', 'latin1');
    const second = Buffer.from('na\xEFve \xFF.txt', 'latin1');
    const inTree = Buffer.from('tr\xE8s.txt', 'latin1');
    const pathOf = (name) => Buffer.concat([Buffer.from(dir + '/'), name]);
    writeFileSync(pathOf(latin), 'from the command line\n');
    writeFileSync(pathOf(second), 'from a second launch\n');
    writeFileSync(pathOf(inTree), 'from the tree\n');
    // The command line carries raw bytes: a shell makes them from the octal
    // escapes in TV_ARG (relative names against the working folder).
    const launcher = join(dir, 'launch.sh');
    writeFileSync(launcher, `#!/bin/sh\nif [ -n "$TV_ARG" ]; then exec '${harness.BINARY}' "$(printf "$TV_ARG")"; fi\nexec '${harness.BINARY}' "$@"\n`);
    chmodSync(launcher, 0o755);
    const app = await harness.launchApp({ exe: launcher, cwd: dir, env: { TV_ARG: 'caf\\351.txt' } });
    // Types at the start of the active tab, saves with Ctrl+S and waits for it.
    const editAndSave = async () => {
      await ctl(app, `app.active.editor.setSelection(0); app.active.editor.focus();`);
      await app.keys('saved ');
      await until(app, `return app.active.dirty`, 'the edit');
      await app.chord('\uE009', 's');
      await until(app, `return !app.active.dirty`, 'the save');
    };
    try {
      await ready(app);
      await until(app, `return app.docs.some((d) => d.name.startsWith('caf'))`, 'the command-line file');
      assert.deepEqual(await ctl(app, `const d = app.active; return [d.name, d.editor.getValue(), document.querySelector('.tab.on .tab-name').textContent];`), [
        'caf\uFFFDE9.txt',
        'from the command line\n',
        'caf\uFFFD.txt',
      ]);
      await editAndSave();
      assert.equal(readFileSync(pathOf(latin), 'utf8'), 'saved from the command line\n');

      const run = await app.launchSecond([], { cwd: dir, env: { TV_ARG: 'na\\357ve \\377.txt' } });
      assert.equal(run.code, 0, run.stderr);
      await until(app, `return app.active.name === 'na\uFFFDEFve \uFFFDFF.txt'`, 'the file of the second launch');
      assert.equal(await ctl(app, `return app.active.editor.getValue();`), 'from a second launch\n');
      await editAndSave();
      assert.equal(readFileSync(pathOf(second), 'utf8'), 'saved from a second launch\n');

      // The folder as the workspace; the row shows the name and a real click opens it.
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, dir), true);
      const row = `[...document.querySelectorAll('.ws-row')].find((r) => r.textContent.includes('tr\uFFFDs'))`;
      await until(app, `return !!${row}`, 'the tree row');
      assert.equal(await ctl(app, `return ${row}.querySelector('.ws-name').textContent;`), 'tr\uFFFDs.txt');
      await ctl(app, `${row}.classList.add('tv-test-row');`);
      await clickOn(app, '.tv-test-row');
      await until(app, `return app.active.name === 'tr\uFFFDE8s.txt'`, 'the file from the tree');
      assert.equal(await ctl(app, `return app.active.editor.getValue();`), 'from the tree\n');
      await editAndSave();
      assert.equal(readFileSync(pathOf(inTree), 'utf8'), 'saved from the tree\n');

      const names = readdirSync(dir, { encoding: 'buffer' })
        .map((n) => n.toString('latin1'))
        .sort();
      assert.deepEqual(names, ['caf\xE9.txt', 'launch.sh', 'na\xEFve \xFF.txt', 'tr\xE8s.txt'], 'no file under another name');
    } finally {
      await app.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
