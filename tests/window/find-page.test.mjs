// Find and replace in the real window: the find bar from the keyboard with
// undo, go to line, go to anything, find in files over a temporary tree with
// the results panel opening a match, and replace in files in an open tab
// (undoable, left unsaved) and on disk (written, history kept first), where
// a file changed since the search is left alone.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';

const CTRL = '\uE009';
const SHIFT = '\uE008';
const ENTER = '\uE007';

const active = (app) =>
  ctl(
    app,
    `const d = app.active; const ed = d.editor; const st = ed.status();
     return { name: d.name, text: ed.getValue(), dirty: d.dirty, line: st.line, col: st.col,
              sel: ed.getValue().slice(ed.selectionStart(), ed.selectionEnd()),
              count: document.querySelector('.search-count').textContent };`,
  );

// Clicks the button of the top dialog whose text is `label`.
const clickButton = (app, label) =>
  ctl(
    app,
    `const dlgs = document.querySelectorAll('.dialog'); const b = [...dlgs[dlgs.length - 1].querySelectorAll('button')].find((x) => x.textContent === arguments[0]);
     if (!b) throw new Error('no button ' + arguments[0]); b.click();`,
    label,
  );

// Fills the find-in-files form: query, replace, filters, folder, exclude.
const fillForm = (app, values) =>
  ctl(
    app,
    `const inputs = [...document.querySelectorAll('.fif-dlg .frow input')];
     arguments[0].forEach((v, i) => { if (v !== null) { inputs[i].value = v; inputs[i].dispatchEvent(new Event('input')); } });`,
    values,
  );

describe('find and replace in the window', { skip: harness ? false : why }, () => {
  let app;
  let tree;
  before(async () => {
    tree = mkdtempSync(join(tmpdir(), 'tv-fif-'));
    mkdirSync(join(tree, 'sub'));
    mkdirSync(join(tree, 'node_modules'));
    writeFileSync(join(tree, 'notes.txt'), 'alpha beta\ngamma beta delta\nbeta\n');
    writeFileSync(join(tree, 'sub', 'deep.txt'), 'nothing\nnothing\nend with beta here\n');
    writeFileSync(join(tree, 'node_modules', 'skip.txt'), 'beta\n');
    writeFileSync(join(tree, 'other.md'), 'no match\n');
    app = await harness.launchApp({ args: [] });
    await ready(app);
  });
  after(async () => {
    await app?.close();
    rmSync(tree, { recursive: true, force: true });
  });

  test('Ctrl+F counts and steps, replace all from the bar is one edit that Ctrl+Z undoes', async () => {
    const file = join(tree, 'bar.txt');
    writeFileSync(file, 'one two one\nthree one\n');
    await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
    await until(app, `return app.active?.name === 'bar.txt';`, 'the file');
    await app.chord(CTRL, 'f');
    await until(app, `return document.activeElement?.classList.contains('search-in');`, 'the find field');
    await app.pressKeys('one');
    await until(app, `return document.querySelector('.search-count').textContent === '1 / 3';`, 'three matches');
    await app.pressKeys(ENTER);
    let s = await until(app, `return document.querySelector('.search-count').textContent === '2 / 3';`, 'the next match');
    s = await active(app);
    assert.equal(s.col, 9);
    await ctl(app, `app.active.editor.setSelection(0, 3);`);
    await app.chord('\uE034'); // F4 opens the replace field with the selection to find
    await until(app, `return document.activeElement === app.search.searchBar.replaceInput;`, 'the replace field');
    await app.pressKeys('1');
    await ctl(app, `[...document.querySelectorAll('.searchbar .btn')].find((b) => b.textContent === 'Replace all').click();`);
    s = await until(app, `return app.active.editor.getValue() === '1 two 1\\nthree 1\\n' && document.querySelector('.toast').textContent;`, 'replace all');
    assert.equal(s, 'Replaced 3 occurrences');
    assert.equal((await active(app)).dirty, true);
    await ctl(app, `app.active.editor.focus();`);
    await app.chord(CTRL, 'z');
    s = await until(app, `return app.active.editor.getValue() === 'one two one\\nthree one\\n';`, 'the undo');
    assert.equal((await active(app)).dirty, false);
    await app.chord('\uE00C'); // Escape in the editor leaves the bar state alone
  });

  test('Ctrl+G goes to line:column; Ctrl+P goes to a symbol and to another tab', async () => {
    const js = join(tree, 'code.js');
    writeFileSync(js, 'function first() {}\n\nfunction second() {\n  return 2;\n}\n');
    await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, js);
    await until(app, `return app.active?.name === 'code.js';`, 'code.js');
    await app.chord(CTRL, 'g');
    await until(app, `return !!document.querySelector('.dialog input');`, 'the go-to-line prompt');
    await ctl(app, `const i = document.querySelector('.dialog input'); i.value = ''; i.focus();`);
    await app.pressKeys('4:3' + ENTER);
    await until(app, `return !document.querySelector('.overlay');`, 'the prompt to close');
    let s = await active(app);
    assert.deepEqual([s.line, s.col], [4, 3]);

    await app.chord(CTRL, 'p');
    await until(app, `return document.activeElement?.classList.contains('pick-in');`, 'the picker');
    await app.pressKeys('@sec');
    await until(app, `return document.querySelector('.pick-row .pick-label')?.textContent === 'second';`, 'the symbol');
    await app.pressKeys(ENTER);
    await until(app, `return !document.querySelector('.overlay');`, 'the picker to close');
    s = await active(app);
    assert.equal(s.line, 3);

    await app.chord(CTRL, 'p');
    await until(app, `return document.activeElement?.classList.contains('pick-in');`, 'the picker');
    await app.pressKeys('bar.txt');
    await until(app, `return document.querySelector('.pick-row .pick-label')?.textContent === 'bar.txt';`, 'the tab item');
    await app.pressKeys(ENTER);
    await until(app, `return app.active?.name === 'bar.txt';`, 'the other tab');
  });

  test("find in files lists the tree's matches and opens one at its line with the match selected", async () => {
    await app.chord(CTRL, SHIFT, 'f');
    await until(app, `return !!document.querySelector('.fif-dlg');`, 'the find-in-files form');
    await fillForm(app, ['beta', '', '*.txt', tree, 'node_modules;.git']);
    await clickButton(app, 'Find all');
    const title = await until(app, `const p = app['find-in-files'].findPanel; return p.isOpen() && p.title.textContent;`, 'the results');
    assert.match(title, /^"beta" in .+: 4 matches in 2 files$/);
    const rows = await ctl(
      app,
      `return [...app['find-in-files'].findPanel.list.querySelectorAll('.fif-row')].map((row) => [row.parentNode.previousSibling.querySelector('.fif-path').textContent, Number(row.querySelector('.fif-ln').textContent), row.querySelector('.fif-hit').textContent]);`,
    );
    const base = tree.split('/').pop();
    const rel = (p) => p.split('\\').slice(-2).join('/');
    assert.deepEqual(
      rows.map((r) => [rel(r[0]), r[1], r[2]]),
      [
        [`${base}/notes.txt`, 1, 'beta'],
        [`${base}/notes.txt`, 2, 'beta'],
        [`${base}/notes.txt`, 3, 'beta'],
        ['sub/deep.txt', 3, 'beta'],
      ],
    );
    await ctl(app, `app['find-in-files'].findPanel.list.querySelectorAll('.fif-row')[3].click();`);
    const s = await until(app, `return app.active?.name === 'deep.txt';`, 'deep.txt to open');
    assert.ok(s);
    const st = await active(app);
    assert.deepEqual([st.line, st.col, st.sel], [3, 14, 'beta']);
    // The toggle hides the panel and shows it again.
    await ctl(app, `await app.commands.exec('search.results');`);
    assert.equal(await ctl(app, `return app['find-in-files'].findPanel.isOpen();`), false);
    await ctl(app, `await app.commands.exec('search.results');`);
    assert.equal(await ctl(app, `return app['find-in-files'].findPanel.isOpen();`), true);
    await ctl(app, `await app.commands.exec('search.prevResult');`);
    // The other file's tab may come a moment after the command answers.
    await until(app, `return app.active?.name === 'notes.txt';`, 'notes.txt again');
    assert.equal((await active(app)).line, 3);
  });

  test('replace in files: the open tab changes unsaved and undoable, a closed file is written after its history copy, a file changed since is left alone', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'tv-rep-'));
    try {
      writeFileSync(join(dir, 'open.txt'), 'cat one\ncat two\n');
      writeFileSync(join(dir, 'closed.txt'), 'a cat\r\nno\r\n');
      writeFileSync(join(dir, 'moving.txt'), 'cat\n');
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, join(dir, 'open.txt'));
      await until(app, `return app.active?.name === 'open.txt';`, 'open.txt');
      await ctl(
        app,
        `window.__kept = []; app.history.keepFromDisk = async (reader, path, reason, text) => { window.__kept.push([path[path.length - 1], reason, text]); };`,
      );

      await app.chord(CTRL, SHIFT, 'f');
      await until(app, `return !!document.querySelector('.fif-dlg');`, 'the form');
      await fillForm(app, ['cat', 'dog', '', dir, '']);
      await clickButton(app, 'Replace in files');
      const question = await until(app, `const m = document.querySelector('.dialog .msg'); return m && m.textContent;`, 'the question');
      assert.match(question, /^Replace 4 matches of "cat" with "dog" in 3 files\?1 of them is open in a tab/);
      await clickButton(app, 'Cancel');
      await until(app, `return app['find-in-files'].findPanel.el.classList.contains('fif-has-actions');`, 'the check boxes');

      // The file changes after the search: its checked match is no longer where it was.
      writeFileSync(join(dir, 'moving.txt'), 'the cat\n');
      await ctl(app, `app['find-in-files'].findPanel.replaceBtn.click();`);
      await until(app, `return !!document.querySelector('.dialog .msg');`, 'the second question');
      await clickButton(app, 'Replace');
      const report = await until(
        app,
        `const d = [...document.querySelectorAll('.dialog')].find((x) => x.textContent.includes('left unchanged')); return d && d.querySelector('.msg').textContent;`,
        'the report',
      );
      assert.match(
        report,
        /^3 replacements in 2 files\.1 file was changed in its tab and is not saved yet\."moving\.txt" was left unchanged: it no longer holds the matches that were checked\. Search again\.$/,
      );
      await clickButton(app, 'OK');

      assert.equal(readFileSync(join(dir, 'closed.txt'), 'utf8'), 'a dog\r\nno\r\n');
      assert.equal(readFileSync(join(dir, 'moving.txt'), 'utf8'), 'the cat\n');
      assert.equal(readFileSync(join(dir, 'open.txt'), 'utf8'), 'cat one\ncat two\n');
      assert.deepEqual(await ctl(app, `return window.__kept;`), [['closed.txt', 'replace', 'a dog\nno\n']]);
      let s = await ctl(app, `const d = app.docs.find((x) => x.name === 'open.txt'); return { text: d.editor.getValue(), dirty: d.dirty };`);
      assert.deepEqual(s, { text: 'dog one\ndog two\n', dirty: true });
      assert.equal(await ctl(app, `return app['find-in-files'].findPanel.isOpen();`), false);
      await ctl(app, `const d = app.docs.find((x) => x.name === 'open.txt'); app.workbench.activate(d); d.editor.undo();`);
      s = await ctl(app, `const d = app.docs.find((x) => x.name === 'open.txt'); return { text: d.editor.getValue(), dirty: d.dirty };`);
      assert.deepEqual(s, { text: 'cat one\ncat two\n', dirty: false });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("find in open documents lists the tabs' matches; the replace preview shows what will be written", async () => {
    await ctl(app, `app.commands.exec('search.findInOpenDocs');`);
    await until(app, `return !!document.querySelector('.fif-dlg');`, 'the open-documents form');
    await fillForm(app, ['beta']);
    await clickButton(app, 'Find all');
    const title = await until(
      app,
      `const p = app['find-in-files'].findPanel; return p.isOpen() && p.title.textContent.startsWith('"beta" in open documents') && p.title.textContent;`,
      'the results',
    );
    assert.match(title, /: \d+ matches in \d+ files$/);
    const names = await ctl(app, `return [...new Set(app['find-in-files'].findPanel.rows.map((r) => r.file.name))];`);
    assert.ok(names.includes('notes.txt') && names.includes('deep.txt'), names.join());
    await ctl(
      app,
      `[...app['find-in-files'].findPanel.list.querySelectorAll('.fif-row')].find((row) => row.parentNode.previousSibling.textContent.includes('deep.txt')).click();`,
    );
    assert.equal((await active(app)).name, 'deep.txt');
    assert.equal((await active(app)).sel, 'beta');

    const dir = mkdtempSync(join(tmpdir(), 'tv-prev-'));
    try {
      writeFileSync(join(dir, 'p.txt'), 'keep cat here\nno\n');
      await ctl(app, `app.commands.exec('search.findInFiles');`);
      await until(app, `return !!document.querySelector('.fif-dlg');`, 'the form');
      await fillForm(app, ['cat', 'dog', '', dir, '']);
      await clickButton(app, 'Replace in files');
      await until(app, `return !!document.querySelector('.dialog .msg');`, 'the question');
      await clickButton(app, 'Cancel');
      await ctl(app, `app['find-in-files'].findPanel.previewBtn.click();`);
      const rows = await until(
        app,
        `const r = [...document.querySelectorAll('.fif-prev-row')]; return r.length && r.map((x) => [...x.children].map((c) => c.textContent));`,
        'the preview',
      );
      assert.deepEqual(rows, [['1', 'keep cat here', '→', 'keep dog here']]);
      await clickButton(app, 'OK');
      assert.equal(readFileSync(join(dir, 'p.txt'), 'utf8'), 'keep cat here\nno\n');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
