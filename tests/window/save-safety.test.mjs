// Saves that must never put the tab's text over bytes it has not seen, in
// the real window with real keys: a file another program deleted and made
// again, a file made read-only, a link pointed elsewhere, a code page with
// unassigned bytes saved without an edit, and Save as that fails or is given
// a whole path in its name box.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, readlinkSync, renameSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, sleep, ctl, idle, ready, until } from './page-kit.mjs';

const dialogIs = (title) => `return document.querySelector('.overlay .dlg-title-text')?.textContent === ${JSON.stringify(title)};`;
const dialogText = (app) => ctl(app, `return document.querySelector('.overlay .dlg-body')?.textContent ?? '';`);
const noDialog = `return !document.querySelector('.overlay');`;
const toastIs = (text) => `return [...document.querySelectorAll('.toast')].some((t) => t.textContent === ${JSON.stringify(text)});`;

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

// A real click on a button of the open dialog, by its label.
async function clickButton(app, label) {
  await ctl(
    app,
    `for (const b of document.querySelectorAll('.tv-test-button')) b.classList.remove('tv-test-button');
     [...document.querySelectorAll('.overlay .dlg-btns button')].find((b) => b.textContent === arguments[0]).classList.add('tv-test-button');`,
    label,
  );
  await clickOn(app, '.tv-test-button');
}

// Real typing at the start of the active tab.
async function typeAtStart(app, text) {
  await clickOn(app, '.cm-content');
  await ctl(app, `app.active.editor.setSelection(0); app.active.editor.focus();`);
  xdo(app, 'type', '--delay', '30', text);
  await until(app, `return app.active.editor.getValue().startsWith(${JSON.stringify(text)})`, 'the typed text');
}

async function watching(app, name) {
  await until(app, `return app['disk-watch'].watchedKey.includes(${JSON.stringify(name)})`, 'the watch list');
}

// Mounts a small tmpfs (options as mount takes them); the reason when mounting is refused.
function mountTmpfs(dir, options) {
  mkdirSync(dir, { recursive: true });
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', options, 'tmpfs', dir], { stdio: 'pipe' });
    return null;
  } catch (err) {
    return String(err.stderr || err.message).trim() || 'mount failed';
  }
}

function unmount(dir) {
  try {
    execFileSync('umount', [dir], { stdio: 'pipe' });
  } catch {
    // not mounted
  }
}

describe('saves never write over what the tab has not seen, in the window', { skip: harness ? false : why }, () => {
  test('a file deleted and made again by another program: a clean tab follows it, an edited one asks, and no save puts old text over it', async () => {
    let clean;
    let edited;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        clean = join(home, 'clean.txt');
        edited = join(home, 'edited.txt');
        writeFileSync(clean, 'the old text\n');
        writeFileSync(edited, 'first version\n');
      },
    });
    try {
      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, clean), true);
      await watching(app, 'clean.txt');

      // Deleted, then (well after the tab noticed) made again with new content.
      rmSync(clean);
      await until(app, `return app.active.missing === true`, 'the deleted mark');
      writeFileSync(clean, 'the other program wrote this\n');
      await until(
        app,
        `return app.active.editor.getValue() === 'the other program wrote this\\n' && !app.active.dirty && !app.active.missing`,
        'the clean tab to follow its file',
      );
      await until(app, toastIs('"clean.txt" was changed by another program and has been reloaded.'), 'the reload toast');
      // Neither autosave nor a real Ctrl+S brings the old text back.
      assert.equal(await ctl(app, `return app.autosave.autosaveTick();`), 0);
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, toastIs('Saved clean.txt'), 'the save');
      assert.equal(readFileSync(clean, 'utf8'), 'the other program wrote this\n');

      // A tab with edits of its own asks, and only the user's answer writes.
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, edited), true);
      await watching(app, 'edited.txt');
      await typeAtStart(app, 'mine ');
      rmSync(edited);
      await until(app, `return app.active.missing === true`, 'the deleted mark');
      writeFileSync(edited, 'second version\n');
      await until(app, dialogIs('File changed on disk'), 'the question');
      assert.match(await dialogText(app), /"edited\.txt" was changed by another program, and it has unsaved changes here/);
      assert.equal(await ctl(app, `return app.autosave.autosaveTick();`), 0, 'autosave waits for the answer');
      await clickButton(app, 'Keep mine');
      await until(app, noDialog, 'the question to close');
      assert.equal(readFileSync(edited, 'utf8'), 'second version\n', 'nothing written by the answer itself');
      assert.equal(await ctl(app, `return app.active.dirty;`), true);
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, toastIs('Saved edited.txt'), 'the save the user chose');
      assert.equal(readFileSync(edited, 'utf8'), 'mine first version\n');
    } finally {
      await app.close();
    }
  });

  test('a file made read-only by another program, and a link pointed elsewhere, are written only after a question that says so', async () => {
    let locked;
    let link;
    let a;
    let b;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        locked = join(home, 'locked.txt');
        writeFileSync(locked, 'locked text\n');
        a = join(home, 'a.txt');
        b = join(home, 'b.txt');
        writeFileSync(a, 'text of a\n');
        writeFileSync(b, 'text of b\n');
        link = join(home, 'link.txt');
        symlinkSync('a.txt', link);
      },
    });
    try {
      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, locked), true);
      await watching(app, 'locked.txt');
      await typeAtStart(app, 'mine ');
      chmodSync(locked, 0o444);
      await idle(app);
      xdo(app, 'key', 'ctrl+s');
      await until(app, dialogIs('File is read-only'), 'the read-only question');
      assert.equal(await dialogText(app), '"locked.txt" is read-only on disk. Replace it with your version anyway?');
      xdo(app, 'key', 'Escape');
      await until(app, noDialog, 'the question to close');
      assert.equal(readFileSync(locked, 'utf8'), 'locked text\n', 'Cancel writes nothing');
      assert.equal(await ctl(app, `return app.saving.saveDoc(app.active, true);`), false, 'autosave never replaces it');
      assert.equal(readFileSync(locked, 'utf8'), 'locked text\n');
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, dialogIs('File is read-only'), 'the question again');
      await clickButton(app, 'Replace');
      await until(app, toastIs('Saved locked.txt'), 'the save the user chose');
      assert.equal(readFileSync(locked, 'utf8'), 'mine locked text\n');
      assert.equal(statSync(locked).mode & 0o777, 0o444, 'the file stays read-only');

      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, link), true);
      await watching(app, 'link.txt');
      await typeAtStart(app, 'mine ');
      // Another program points the link at b.txt in one step.
      symlinkSync('b.txt', `${link}.new`);
      renameSync(`${link}.new`, link);
      await until(app, dialogIs('File changed on disk'), 'the question');
      assert.equal(
        await dialogText(app),
        `"link.txt" is a link that another program pointed to another file, "${b}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?`,
      );
      await clickButton(app, 'Keep mine');
      await until(app, noDialog, 'the question to close');
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, toastIs('Saved link.txt'), 'the save the user chose');
      assert.equal(readFileSync(b, 'utf8'), 'mine text of a\n', 'written where the link now leads, as the question said');
      assert.equal(readFileSync(a, 'utf8'), 'text of a\n');
      assert.equal(readlinkSync(link), 'b.txt', 'the link itself stays');
    } finally {
      await app.close();
    }
  });

  test('Ctrl+S without an edit in a code page with unassigned bytes writes the bytes as read; only typed characters are asked about, and Enter writes nothing', async () => {
    // Every byte but the control codes: windows-1253 leaves 0xAA, 0xD2 and 0xFF unassigned.
    const bytes = Buffer.from([...Array.from({ length: 0x100 - 0x20 }, (_, i) => 0x20 + i), 0x0a]);
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'greek.txt');
        writeFileSync(file, bytes);
      },
    });
    try {
      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0], 'cp:windows-1253');`, file), true);
      assert.equal(await ctl(app, `return app.active.encoding;`), 'cp:windows-1253');
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, toastIs('Saved greek.txt'), 'the save without a question');
      assert.ok(readFileSync(file).equals(bytes), 'every byte as it was read');

      // A character the code page lacks, typed by the user: the question names only it.
      await ctl(app, `app.active.editor.setSelection(0); app.active.editor.replaceSelection('é'); app.active.editor.focus();`);
      await until(app, `return app.active.dirty`, 'the edit');
      xdo(app, 'key', 'ctrl+s');
      await until(app, dialogIs('Characters cannot be saved'), 'the question');
      assert.equal(await dialogText(app), '"greek.txt" is Windows-1253, which cannot store 1 character(s) in it: é. Save it as UTF-8 instead?');
      assert.equal(await ctl(app, `return document.querySelector('.overlay .dlg-btns button.primary')?.textContent;`), 'Cancel');
      xdo(app, 'key', 'Return');
      await until(app, noDialog, 'the question to close');
      assert.ok(readFileSync(file).equals(bytes), 'Enter wrote nothing');
      assert.deepEqual(await ctl(app, `return [app.active.encoding, app.active.dirty];`), ['cp:windows-1253', true]);

      // A character the code page has: written, and the unassigned bytes stay.
      await ctl(app, `app.active.editor.setSelection(0, 1); app.active.editor.replaceSelection('α'); app.active.editor.focus();`);
      await ctl(app, `app.toastEl.textContent = '';`);
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, `return !app.active.dirty && ${JSON.stringify('Saved greek.txt')} === app.toastEl.textContent`, 'the save');
      const written = readFileSync(file);
      assert.ok(
        written.equals(Buffer.concat([Buffer.from([0xe1]), bytes])),
        `α as its byte, all others as read: ${written.length} bytes, ${written.subarray(0, 8).toString('hex')}`,
      );
      assert.equal(await ctl(app, `return app.active.dirty;`), false);
    } finally {
      await app.close();
    }
  });

  test('Save as with a whole path in the name box goes to that folder, or stays in the dialog and says why', async () => {
    let file;
    let sub;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'one.txt');
        writeFileSync(file, 'one\n');
        sub = join(home, 'sub');
        mkdirSync(sub);
      },
    });
    const saveAsTyping = async (text) => {
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+shift+s');
      await until(app, dialogIs('Save as'), 'the Save as dialog');
      await until(app, `return document.activeElement?.getAttribute('aria-label') === 'File name'`, 'the name box to have the focus');
      xdo(app, 'key', 'ctrl+a');
      xdo(app, 'type', '--delay', '20', text);
      await until(app, `return document.activeElement?.value === ${JSON.stringify(text)}`, 'the typed path');
      xdo(app, 'key', 'Return');
    };
    try {
      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, file), true);

      // A folder that is not there: refused in the dialog before any question.
      await saveAsTyping(join(app.home, 'nowhere', 'two.txt'));
      await until(app, `return document.querySelector('.fb-list')?.textContent.startsWith('Cannot open: ')`, 'the refusal');
      assert.equal(await ctl(app, `return document.querySelectorAll('.overlay').length;`), 1, 'no question over the dialog');
      xdo(app, 'key', 'Escape');
      await until(app, noDialog, 'the dialog to close');
      assert.equal(existsSync(join(app.home, 'nowhere')), false);

      await saveAsTyping(join(sub, 'two.txt'));
      await until(app, toastIs('Saved two.txt'), 'the save into the typed folder');
      assert.equal(readFileSync(join(sub, 'two.txt'), 'utf8'), 'one\n');
      assert.deepEqual(await ctl(app, `return [app.active.name, app.active.path.at(-1), app.active.dirty];`), ['two.txt', 'sub', false]);
      // The tab goes on saving there.
      await typeAtStart(app, 'more ');
      xdo(app, 'key', 'ctrl+s');
      await until(app, `return !app.active.dirty`, 'the next save');
      assert.equal(readFileSync(join(sub, 'two.txt'), 'utf8'), 'more one\n');
      assert.equal(readFileSync(file, 'utf8'), 'one\n');
    } finally {
      await app.close();
    }
  });

  test('a Save as whose write fails (full disk, read-only drive) leaves the tab on its own file', async (t) => {
    let file;
    let full;
    let locked;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'own.txt');
        writeFileSync(file, 'own text\n');
        full = join(home, 'full');
        locked = join(home, 'locked');
      },
    });
    const mounted = [];
    try {
      const refusedFull = mountTmpfs(full, 'size=64k');
      if (refusedFull) {
        t.skip(`mounting a tmpfs is not allowed here (${refusedFull}), so no full or read-only disk can be made`);
        return;
      }
      mounted.push(full);
      // Fill it to the last block.
      try {
        execFileSync('dd', ['if=/dev/zero', `of=${join(full, 'filler')}`, 'bs=4096'], { stdio: 'pipe' });
      } catch {
        // dd stops at "No space left on device"
      }
      const refusedLocked = mountTmpfs(locked, 'ro,size=64k');
      if (!refusedLocked) mounted.push(locked);

      await ready(app);
      assert.equal(await ctl(app, `return app.opening.openAbsolutePath(arguments[0]);`, file), true);
      await typeAtStart(app, 'edited ');
      for (const folder of mounted) {
        const target = join(folder, 'copy.txt');
        await clickOn(app, '.cm-content');
        xdo(app, 'key', 'ctrl+shift+s');
        await until(app, dialogIs('Save as'), 'the Save as dialog');
        await until(app, `return document.activeElement?.getAttribute('aria-label') === 'File name'`, 'the name box');
        xdo(app, 'key', 'ctrl+a');
        xdo(app, 'type', '--delay', '20', target);
        await until(app, `return document.activeElement?.value === ${JSON.stringify(target)}`, 'the typed path');
        xdo(app, 'key', 'Return');
        await until(app, `return document.querySelector('.toast.error') && !document.querySelector('.overlay')`, 'the failure');
        const sentence = await ctl(app, `return document.querySelector('.toast.error').textContent;`);
        assert.match(sentence, folder === full ? /full|space/i : /read-only/i, sentence);
        assert.deepEqual(
          await ctl(app, `return [app.active.name, app.active.path.join('/'), app.active.dirty, document.title.includes('own.txt')];`),
          ['own.txt', app.home.slice(1), true, true],
          'the tab still names its own file',
        );
        assert.equal(existsSync(target), false);
        await ctl(app, `app.toastEl.className = 'toast'; app.toastEl.textContent = '';`);
      }
      // The next Ctrl+S writes the tab's own file.
      await clickOn(app, '.cm-content');
      xdo(app, 'key', 'ctrl+s');
      await until(app, toastIs('Saved own.txt'), 'the save of its own file');
      assert.equal(readFileSync(file, 'utf8'), 'edited own text\n');
      if (refusedLocked) t.diagnostic(`the read-only drive was left out: ${refusedLocked}`);
    } finally {
      for (const dir of mounted.reverse()) unmount(dir);
      await app.close();
    }
  });
});

describe('what a restore brings back is usable at once, in the window', { skip: harness ? false : why }, () => {
  const killHard = async (app) => {
    app.process.kill('SIGKILL');
    await app.exited;
    await app.close();
  };

  test('a binary file the user chose to edit comes back editable after a restart', async () => {
    let file;
    const first = await harness.launchApp({
      keepHome: true,
      beforeStart: ({ home }) => {
        file = join(home, 'data.bin');
        writeFileSync(file, Buffer.from('head\0\0\x01tail\n', 'latin1'));
      },
    });
    const home = first.home;
    try {
      await ready(first);
      await ctl(first, `app.opening.openAbsolutePath(arguments[0]);`, file);
      await until(first, dialogIs('Binary file'), 'the binary question');
      await clickButton(first, 'Edit anyway');
      await until(first, `return app.active?.name === 'data.bin'`, 'the tab');
      assert.equal(await ctl(first, `return app.active.editor.isReadOnly();`), false);
      await ctl(first, `await app.session.saveSessionNow();`);
      await killHard(first);

      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        await until(second, `return app.session.sessionReady && app.active?.name === 'data.bin'`, 'the restored tab');
        assert.equal(await ctl(second, `return app.active.editor.isReadOnly();`), false, 'the choice is kept');
        await typeAtStart(second, 'X');
        assert.equal(await ctl(second, `return app.active.dirty;`), true);
      } finally {
        await second.close();
      }
    } finally {
      // A failure before the kill must not leave the first program running:
      // the test file would never end.
      await first.close();
      rmSync(home, { recursive: true, force: true });
    }
  });

  test('a Ctrl+S typed into a restored tab while the other tabs are still read is taken', async () => {
    const TABS = 150;
    let notes;
    const first = await harness.launchApp({
      keepHome: true,
      beforeStart: ({ home }) => {
        notes = join(home, 'notes.txt');
        writeFileSync(notes, 'notes\n');
        // Many tabs, so the restore runs on for seconds after the shown tab is back.
        for (let n = 1; n <= TABS; n++) writeFileSync(join(home, `tab-${n}.txt`), `tab ${n}\n`);
      },
    });
    const home = first.home;
    try {
      await ready(first);
      const paths = Array.from({ length: TABS }, (_, i) => join(home, `tab-${i + 1}.txt`));
      // A few at a time: one script call of 150 opens can outlast the
      // driver's script limit on a busy machine.
      for (let at = 0; at < paths.length; at += 15) {
        await ctl(first, `for (const p of arguments[0]) await app.opening.openAbsolutePath(p);`, paths.slice(at, at + 15));
      }
      assert.equal(await ctl(first, `return app.docs.length;`), TABS + 1);
      assert.equal(await ctl(first, `return app.opening.openAbsolutePath(arguments[0]);`, notes), true);
      await ctl(first, `await app.session.saveSessionNow();`);
      await killHard(first);

      const second = await harness.launchApp({ home, keepHome: true });
      try {
        // The shown tab is back while the others are still being read, and
        // the restore has run longer than its progress dialog waits to open.
        // (Not `ready`: the start is complete only once the restore is.)
        let state = null;
        const end = performance.now() + 60000;
        while (!state) {
          state = await second
            .script(
              `const app = document.querySelector('#app')?.editorApp;
               const shown = performance.getEntriesByName('torvane:restore-shown')[0];
               if (!app || (!shown && !app.session.sessionReady)) return null;
               if (app.session.sessionReady) return { late: true };
               if (performance.now() < shown.startTime + 400) return null;
               return { late: false };`,
            )
            .catch(() => null);
          if (!state && performance.now() > end) assert.fail('the restored tabs never showed');
          if (!state) await sleep(20);
        }
        if (state.late) {
          assert.fail(`the restore of ${TABS} tabs ended before the test could type into it`);
        }
        assert.equal(await ctl(second, `return app.active.name;`), 'notes.txt');
        await clickOn(second, '.cm-content');
        xdo(second, 'type', '--delay', '30', 'typed ');
        xdo(second, 'key', 'ctrl+s');
        await until(second, `return app.session.sessionReady`, 'the end of the restore', 60000);
        await until(second, `return !app.docs.find((d) => d.name === 'notes.txt').dirty`, 'the save', 20000);
        assert.equal(readFileSync(notes, 'utf8'), 'notes\ntyped ', 'typed where the click put the caret, and saved');
      } finally {
        await second.close();
      }
    } finally {
      // A failure before the kill must not leave the first program running:
      // the test file would never end.
      await first.close();
      rmSync(home, { recursive: true, force: true });
    }
  });
});
