// Saving in the real window leaves every byte the user did not change as it
// was: a copy of a program opened read-only and saved with Ctrl+S, the same
// program edited in one place, and a file of mixed CR LF and LF lines saved
// unedited and after typing in one line. Clicks and keys are real X input.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { until as untilTrue } from '../wait-kit.mjs';
import { harness, why, ctl, ready, until } from './page-kit.mjs';

const PROGRAM = '/usr/bin/ls';
const xdotoolThere = (() => {
  try {
    execFileSync('xdotool', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
})();
const skip = !harness ? why : !xdotoolThere ? 'xdotool is not installed' : !existsSync(PROGRAM) ? `${PROGRAM} is missing` : false;

function xdo(app, ...args) {
  execFileSync('xdotool', args.map(String), { env: { ...process.env, DISPLAY: app.display } });
}

// The middle (or a point given as fractions) of the first shown element
// matching css, on the screen; "editor" is the active tab's text and
// "editor > sel" an element in it.
async function screenPoint(app, css, fx = 0.5, fy = 0.5) {
  const at = await app.script(
    `const content = document.querySelector('#app').editorApp.active?.editor?.view?.contentDOM;
     const [first, ...rest] = arguments[0].split(' > ');
     const scope = first === 'editor' ? content : document;
     const sel = first === 'editor' ? rest.join(' > ') : arguments[0];
     const el = sel ? [...scope.querySelectorAll(sel)].find((e) => e.getClientRects().length) : scope;
     if (!el) return null;
     const r = el.getBoundingClientRect();
     // Within the part of the element inside the window: a long line runs far past its right edge.
     const left = Math.max(r.left, 0);
     const width = Math.min(r.right, window.innerWidth) - left;
     return [Math.round(window.screenX + left + width * arguments[1]), Math.round(window.screenY + r.top + r.height * arguments[2])];`,
    css,
    fx,
    fy,
  );
  if (!at) throw new Error(`nothing to click: ${css}`);
  return at;
}

async function clickAt(app, css, fx, fy) {
  const [x, y] = await screenPoint(app, css, fx, fy);
  xdo(app, 'mousemove', x, y);
  xdo(app, 'click', 1);
}

// A real click on the dialog button with that label.
async function clickButton(app, label) {
  await until(app, `return [...document.querySelectorAll('.dlg-btns .btn')].some((b) => b.textContent === ${JSON.stringify(label)})`, `the button ${label}`);
  const index = await app.script(`return [...document.querySelectorAll('.dlg-btns .btn')].findIndex((b) => b.textContent === arguments[0]);`, label);
  await clickAt(app, `.dlg-btns .btn:nth-child(${index + 1})`);
}

// Polls the file on disk until it satisfies the test.
async function untilFile(file, ok, what, ms = 20000) {
  let now;
  await untilTrue(() => ok((now = readFileSync(file))), what, ms, 100);
  return now;
}

// Opens a file the way the command line does, without waiting for a question it asks.
async function startOpen(app, file) {
  await ctl(app, `app.opening.openAbsolutePath(arguments[0]); return true;`, file);
}

// Ctrl+S through X, then the save's toast.
async function pressSave(app, name) {
  await ctl(app, `app.toastEl.textContent = ''; return true;`);
  xdo(app, 'key', 'ctrl+s');
  await until(app, `return app.toastEl.textContent === ${JSON.stringify(`Saved ${name}`)}`, `the toast of saving ${name}`);
}

// Lines with their own line ends: [text, end] pairs.
const withEnds = (buf) => {
  const parts = buf.toString('latin1').split(/(\r\n|\n)/);
  const out = [];
  for (let i = 0; i < parts.length; i += 2) out.push([parts[i], parts[i + 1] ?? '']);
  return out;
};

describe('saves that keep the bytes the user did not change', { skip }, () => {
  test('a program opens after the binary question; read-only it saves unchanged, edited it changes one byte run', async () => {
    let viewCopy;
    let hexCopy;
    let editCopy;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        viewCopy = join(home, 'ls-view');
        hexCopy = join(home, 'ls-hex');
        editCopy = join(home, 'ls-edit');
        for (const f of [viewCopy, hexCopy, editCopy]) copyFileSync(PROGRAM, f);
      },
    });
    try {
      await ready(app);
      const original = readFileSync(PROGRAM);

      await startOpen(app, viewCopy);
      await until(app, `return document.querySelector('.dlg-title-text')?.textContent === 'Binary file'`, 'the binary-file question');
      assert.match(await app.text('.dlg-body'), /^"ls-view" is a binary file/);
      await clickButton(app, 'Open read-only');
      await until(app, `return app.active?.name === 'ls-view' && !app.active.hex`, 'the program as text');
      assert.equal(await ctl(app, `return app.active.editor.isReadOnly();`), true);
      // Typing into it changes nothing.
      await clickAt(app, 'editor > .cm-line:nth-child(2)', 0.3, 0.5);
      xdo(app, 'type', '--delay', 30, 'zz');
      xdo(app, 'key', 'Return');
      await pressSave(app, 'ls-view');
      assert.equal(await ctl(app, `return app.active.dirty;`), false);
      assert.ok(readFileSync(viewCopy).equals(original), 'the read-only copy was saved byte for byte');

      await startOpen(app, hexCopy);
      await clickButton(app, 'Open in the hex viewer');
      await until(app, `return app.active?.name === 'ls-hex' && !!app.active.hex`, 'the hex viewer');

      await startOpen(app, editCopy);
      await clickButton(app, 'Edit anyway');
      await until(app, `return app.active?.name === 'ls-edit' && !app.active.editor.isReadOnly()`, 'the program, editable');
      await clickAt(app, 'editor > .cm-line:nth-child(2)', 0.3, 0.5);
      xdo(app, 'type', '--delay', 30, 'Q');
      await until(app, `return app.active.dirty`, 'the typed letter');
      await pressSave(app, 'ls-edit');
      const saved = readFileSync(editCopy);
      assert.equal(saved.length, original.length + 1);
      let at = 0;
      while (at < original.length && saved[at] === original[at]) at++;
      assert.equal(saved[at], 0x51, 'the letter typed');
      assert.ok(saved.subarray(at + 1).equals(original.subarray(at)), 'every byte after it as it was');
    } finally {
      await app.close();
    }
  });

  test('62 CR LF and 40 LF lines: saved unedited it stays, typed in one line the others keep their ends', async () => {
    let file;
    let text = '';
    for (let i = 0; i < 102; i++) text += `line ${i}${i % 5 < 2 && i < 100 ? '\n' : '\r\n'}`;
    const original = Buffer.from(text, 'latin1');
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'mixed.txt');
        writeFileSync(file, original);
      },
    });
    try {
      await ready(app);
      await startOpen(app, file);
      await until(app, `return app.active?.name === 'mixed.txt'`, 'the mixed file');
      assert.equal(await ctl(app, `return app.active.eol;`), '\r\n');
      await clickAt(app, 'editor > .cm-line', 0.5, 0.5);
      await pressSave(app, 'mixed.txt');
      assert.ok(readFileSync(file).equals(original), `no edit, ${readFileSync(file).length} bytes for ${original.length}`);

      // The end of the second line (an LF line among CR LF ones), then a letter.
      await clickAt(app, 'editor > .cm-line:nth-child(2)', 0.95, 0.5);
      xdo(app, 'type', '--delay', 30, 'X');
      await until(app, `return app.active.dirty`, 'the typed letter');
      await pressSave(app, 'mixed.txt');
      const saved = await untilFile(file, (b) => !b.equals(original), 'the edited file');
      const before = withEnds(original);
      const after = withEnds(saved);
      assert.deepEqual(
        after.map(([, end]) => end),
        before.map(([, end]) => end),
        'every line keeps its line end',
      );
      const changed = after.map(([line], i) => [i, line]).filter(([i, line]) => line !== before[i][0]);
      assert.deepEqual(changed, [[1, 'line 1X']]);
    } finally {
      await app.close();
    }
  });
});

describe('local history of saves', { skip }, () => {
  // The version a save replaces comes from the tab while the disk holds the
  // version the tab was read or saved with: the back end's own stamps must
  // agree from one save to the next for that to hold. (A file written behind
  // the editor is read for it: the page-level tests show that.)
  test('two Ctrl+S in a row keep the versions they replace with one stat each and no read', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'kept.txt');
        writeFileSync(file, 'first\n');
      },
    });
    try {
      await ready(app);
      await startOpen(app, file);
      await until(app, `return app.active?.name === 'kept.txt'`, 'the file');
      // Counts this tab's stats and reads from here on; the disk watcher's
      // own look after a save (it finds the save's version) is told apart.
      await ctl(
        app,
        `const vfs = app.active.vfs;
         window.fileCalls = [];
         for (const name of ['stat', 'readBytes', 'read']) {
           const own = vfs[name].bind(vfs);
           vfs[name] = (...args) => (window.fileCalls.push(app['disk-watch'].checkingDisk ? 'watcher ' + name : name), own(...args));
         }
         return true;`,
      );
      const kept = () =>
        ctl(
          app,
          `const d = app.active;
           const list = await app.history.store.list(d.drive + ':/' + [...d.path, d.name].join('/'));
           const texts = [];
           for (const v of list) texts.push((await app.history.store.get(v.id)).text);
           return texts;`,
        );
      for (const [letter, want] of [
        ['A', ['first\n']],
        ['B', ['first\n', 'Afirst\n']],
      ]) {
        await clickAt(app, 'editor > .cm-line', 0.05, 0.5);
        xdo(app, 'key', 'Home');
        xdo(app, 'type', '--delay', 30, letter);
        await until(app, `return app.active.dirty`, `the typed ${letter}`);
        await ctl(app, `window.fileCalls.length = 0; return true;`);
        await pressSave(app, 'kept.txt');
        const calls = await ctl(app, `return window.fileCalls;`);
        assert.deepEqual(
          calls.filter((c) => !c.startsWith('watcher ')),
          ['stat'],
          `save ${letter}: one stat, no read (${calls})`,
        );
        assert.ok(!calls.some((c) => c.includes('read')), `save ${letter}: nothing read (${calls})`);
        assert.deepEqual(await kept(), want);
      }
      assert.equal(readFileSync(file, 'utf8'), 'BAfirst\n');
    } finally {
      await app.close();
    }
  });
});
