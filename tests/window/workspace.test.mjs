// Local history, EditorConfig and the workspace tree in the real window:
// versions saved over come back, .editorconfig rules shape typing and
// saving, and a folder opened from the command line stays a side tree
// through a restart.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { eventually } from '../wait-kit.mjs';
import { harness, why, ctl, ready, until } from './page-kit.mjs';

const untilFile = async (file, want, what) => {
  await eventually(() => existsSync(file) && readFileSync(file, 'utf8') === want, 20000, 100);
  assert.equal(existsSync(file) ? readFileSync(file, 'utf8') : null, want, what);
};

// Ctrl+S from the keyboard, then the toast that says it is done.
async function save(app, name) {
  await ctl(app, `document.querySelector('.toast').textContent = ''; app.active.editor.focus();`);
  await app.chord('\uE009', 's');
  await until(app, `return document.querySelector('.toast').textContent === ${JSON.stringify(`Saved ${name}`)}`, `the save of ${name}`);
}

// Answers the top dialog: fills its text field when given, then presses the button with that label.
async function answer(app, label, text) {
  await until(app, `return !!document.querySelector('.overlay .dlg-btns')`, 'a dialog');
  await ctl(
    app,
    `const o = [...document.querySelectorAll('.overlay')].pop();
     const input = o.querySelector('input');
     if (arguments[1] !== null && input) input.value = arguments[1];
     [...o.querySelectorAll('.dlg-btns button')].find((b) => b.textContent.includes(arguments[0])).click();`,
    label,
    text ?? null,
  );
}

describe('local history in the window', { skip: harness ? false : why }, () => {
  test('three saves keep three versions; Restore makes the tab dirty and Ctrl+Z returns; Read.me and read.ME keep their own', async () => {
    let dir;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        dir = join(home, 'h');
        mkdirSync(dir);
        writeFileSync(join(dir, 'notes.txt'), 'v1\n');
        writeFileSync(join(dir, 'Read.me'), 'upper 1\n');
        writeFileSync(join(dir, 'read.ME'), 'lower 1\n');
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, join(dir, 'notes.txt'));
      for (const v of ['v2', 'v3', 'v4']) {
        await ctl(app, `app.active.editor.setValue(arguments[0] + '\\n');`, v);
        await save(app, 'notes.txt');
      }
      assert.equal(readFileSync(join(dir, 'notes.txt'), 'utf8'), 'v4\n');
      await ctl(app, `app.commands.exec('file.history');`);
      await until(app, `return document.querySelectorAll('.history-dlg .hist-row').length === 3`, 'three versions');
      // The oldest is the last row; its change view shows what changed since.
      await ctl(app, `document.querySelectorAll('.history-dlg .hist-row')[2].click();`);
      // Every version differs from v4 by one line, so wait for v1's own lines, not the head.
      await until(app, `return [...document.querySelectorAll('.hist-line')].some((l) => l.textContent === '- v1')`, 'the diff of v1');
      await until(app, `return /\\+1 lines, -1 lines/.test(document.querySelector('.hist-head').textContent)`, 'the head of v1');
      assert.deepEqual(await ctl(app, `return [...document.querySelectorAll('.hist-line')].map((l) => l.textContent)`), ['- v1', '+ v4', '  ']);
      await answer(app, 'Restore this version');
      const restored = await until(
        app,
        `return app.active.editor.getValue() === 'v1\\n' ? { dirty: app.active.dirty, toast: document.querySelector('.toast').textContent } : null`,
        'the restored text',
      );
      assert.equal(restored.dirty, true);
      assert.equal(restored.toast, 'Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.');
      assert.equal(readFileSync(join(dir, 'notes.txt'), 'utf8'), 'v4\n', 'the file is not written');
      await ctl(app, `app.active.editor.focus();`);
      await app.chord('\uE009', 'z');
      await until(app, `return app.active.editor.getValue() === 'v4\\n' && !app.active.dirty`, 'Ctrl+Z back to v4');

      // Two names that differ only in case are two files here, each with its own history.
      for (const [name, text] of [
        ['Read.me', 'upper 2\n'],
        ['read.ME', 'lower 2\n'],
      ]) {
        await ctl(app, `await app.opening.openAbsolutePath(arguments[0]); app.active.editor.setValue(arguments[1]);`, join(dir, name), text);
        await save(app, name);
      }
      const kept = await ctl(
        app,
        `const out = {};
         for (const n of ['Read.me', 'read.ME']) {
           const d = app.docs.find((x) => x.name === n);
           const list = await app.history.store.list(d.drive + ':/' + [...d.path, n].join('/'));
           out[n] = await Promise.all(list.map(async (r) => (await app.history.store.get(r.id)).text));
         }
         return out;`,
      );
      assert.deepEqual(kept, { 'Read.me': ['upper 1\n'], 'read.ME': ['lower 1\n'] });
    } finally {
      await app.close();
    }
  });
});

describe('EditorConfig in the window', { skip: harness ? false : why }, () => {
  test('Tab gives 4 spaces; Ctrl+S cleans and writes CRLF; undo brings the blanks back; autosave leaves the text; a saved .editorconfig changes the other tab', async () => {
    let proj;
    const rules = '[*]\nindent_style = space\nindent_size = 4\ntrim_trailing_whitespace = true\ninsert_final_newline = true\nend_of_line = crlf\n';
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        proj = join(home, 'ec');
        mkdirSync(proj);
        writeFileSync(join(proj, '.editorconfig'), rules);
        writeFileSync(join(proj, 'a.txt'), '');
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, join(proj, 'a.txt'));
      await until(app, `return app.active.ec && app.active.ec.tabWidth === 4`, 'the options');
      assert.equal(await app.text('.st-ec'), 'EditorConfig');
      await ctl(app, `app.active.editor.setSelection(0); app.active.editor.focus();`);
      await app.keys('\uE004');
      await until(app, `return app.active.editor.getValue() === '    '`, 'four spaces from Tab');

      await ctl(app, `app.active.editor.setValue('x  '); app.active.editor.setSelection(1);`);
      await save(app, 'a.txt');
      assert.equal(readFileSync(join(proj, 'a.txt'), 'utf8'), 'x\r\n');
      assert.deepEqual(await ctl(app, `return [app.active.editor.getValue(), app.active.editor.selectionStart()]`), ['x\n', 1]);
      await ctl(app, `app.active.editor.undo();`);
      assert.equal(await ctl(app, `return app.active.editor.getValue()`), 'x  ');

      // An autosave writes the typed blanks and leaves the caret where it is.
      await ctl(app, `app.active.editor.setValue('y  '); app.active.editor.setSelection(3); await app.saving.saveDoc(app.active, true);`);
      await untilFile(join(proj, 'a.txt'), 'y  ', 'the autosaved text');
      assert.deepEqual(await ctl(app, `return [app.active.editor.getValue(), app.active.editor.selectionStart()]`), ['y  ', 3]);

      // Saving the .editorconfig re-applies it to the other tab.
      await ctl(
        app,
        `await app.opening.openAbsolutePath(arguments[0]); app.active.editor.setValue(arguments[1]);`,
        join(proj, '.editorconfig'),
        rules.replace('indent_size = 4', 'indent_size = 2'),
      );
      await save(app, '.editorconfig');
      await until(app, `const d = app.docs.find((x) => x.name === 'a.txt'); return d.ec && d.ec.tabWidth === 2`, 'the new width in the other tab');
    } finally {
      await app.close();
    }
  });
});

describe('the workspace in the window', { skip: harness ? false : why }, () => {
  test('torvane ./proj: the tree, two folders expanded survive a restart; new file, rename of an open dirty file, delete to the trash', async () => {
    let proj;
    let app = await harness.launchApp({
      keepHome: true,
      cwd: (home) => home,
      args: ['./proj'],
      beforeStart: ({ home }) => {
        proj = join(home, 'proj');
        for (const d of ['src/lib', 'docs', 'node_modules/pkg', '.git']) mkdirSync(join(proj, d), { recursive: true });
        writeFileSync(join(proj, 'a.txt'), 'alpha\n');
        writeFileSync(join(proj, 'keep.txt'), 'precious\n');
        writeFileSync(join(proj, 'src/lib/deep.js'), 'deep\n');
        writeFileSync(join(proj, 'docs/guide.md'), '# guide\n');
        writeFileSync(join(proj, 'node_modules/pkg/index.js'), '');
        writeFileSync(join(proj, '.git/HEAD'), 'ref\n');
      },
    });
    const home = app.home;
    const rows = () => ctl(app, `return [...document.querySelectorAll('.ws-row .ws-name')].map((e) => e.textContent)`);
    const clickRow = (name) =>
      ctl(app, `[...document.querySelectorAll('.ws-row')].find((r) => r.querySelector('.ws-name').textContent === arguments[0]).click();`, name);
    try {
      await ready(app);
      await until(app, `return document.querySelectorAll('.ws-row').length > 0`, 'the tree');
      assert.equal(
        await ctl(
          app,
          `return document.querySelector('.ws-title').textContent + '|' + app.workspace.wsPanel.el.hidden + '|' + app.mainRow.className + '|' + getComputedStyle(app.sideCol).display`,
        ),
        'proj|false|main-row has-ws|flex',
      );
      assert.deepEqual(await rows(), ['.git', 'docs', 'node_modules', 'src', 'a.txt', 'keep.txt']);
      await until(app, `return app.workspace.wsIndex.length === 4`, 'the index');
      assert.deepEqual(await ctl(app, `return app.workspace.wsIndex.map((e) => e.rel).sort()`), ['a.txt', 'docs/guide.md', 'keep.txt', 'src/lib/deep.js']);
      await clickRow('src');
      await until(app, `return document.querySelectorAll('.ws-row').length === 7`, 'src expanded');
      await clickRow('lib');
      await until(app, `return document.querySelectorAll('.ws-row').length === 8`, 'lib expanded');
      await clickRow('deep.js');
      await until(app, `return app.active && app.active.name === 'deep.js'`, 'the file opened from the tree');
      if (process.env.TORVANE_SHOTS) await app.screenshot(join(process.env.TORVANE_SHOTS, 'workspace-tree.png'));
    } finally {
      await app.close();
    }

    app = await harness.launchApp({ home });
    try {
      await ready(app);
      await until(app, `return document.querySelectorAll('.ws-row').length === 8`, 'the same tree after the restart');
      assert.deepEqual(await rows(), ['.git', 'docs', 'node_modules', 'src', 'lib', 'deep.js', 'a.txt', 'keep.txt']);

      // New file onto an existing name: refused, the file keeps its content.
      await ctl(app, `app.workspace.wsPanel.newEntryIn(app.workspace.ws.path, false);`);
      await answer(app, 'OK', 'keep.txt');
      await until(app, `return /already exists here/.test(document.querySelector('.overlay .msg')?.textContent || '')`, 'the refusal');
      assert.equal(await app.text('.overlay .msg'), '"keep.txt" already exists here.');
      await answer(app, 'OK');
      assert.equal(readFileSync(join(proj, 'keep.txt'), 'utf8'), 'precious\n');

      // Rename an open dirty file from the tree's menu: Ctrl+S writes only the new name.
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]); app.active.editor.replaceAll('changed\\n');`, join(proj, 'a.txt'));
      await until(app, `return app.active.dirty`, 'the edit');
      await ctl(
        app,
        `const row = app.workspace.wsPanel.rows.find((r) => r.name === 'a.txt'); const el = document.querySelectorAll('.ws-row')[app.workspace.wsPanel.rows.indexOf(row)];
         const box = el.getBoundingClientRect();
         el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: box.left + 5, clientY: box.top + 5 }));`,
      );
      await until(app, `return !!document.querySelector('.ctx-menu')`, 'the tree menu');
      assert.deepEqual(await ctl(app, `return [...document.querySelectorAll('.ctx-menu .menu-item')].map((i) => i.textContent)`), [
        'Open',
        'New file...',
        'New folder...',
        'Rename...',
        'Delete...',
        'Copy path',
        'Show in the file manager',
      ]);
      await ctl(app, `[...document.querySelectorAll('.ctx-menu .menu-item')].find((i) => i.textContent === 'Rename...').click();`);
      await answer(app, 'OK', 'b.txt');
      await until(app, `return app.active.name === 'b.txt' && app.active.dirty`, 'the tab under its new name');
      assert.ok(!existsSync(join(proj, 'a.txt')));
      await save(app, 'b.txt');
      assert.equal(readFileSync(join(proj, 'b.txt'), 'utf8'), 'changed\n');
      assert.ok(!existsSync(join(proj, 'a.txt')), 'the old name is not written back');

      // Delete to the trash of the throw-away HOME, with the file open in a tab.
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, join(proj, 'keep.txt'));
      await until(app, `return app.active.name === 'keep.txt'`, 'keep.txt open');
      await ctl(app, `app.workspace.wsPanel.deleteEntry(app.workspace.wsPanel.rows.find((r) => r.name === 'keep.txt'));`);
      await until(app, `return /recycle bin/.test(document.querySelector('.overlay .msg')?.textContent || '')`, 'the question');
      await answer(app, 'Delete');
      await eventually(() => !existsSync(join(proj, 'keep.txt')), 10000, 100);
      assert.ok(!existsSync(join(proj, 'keep.txt')));
      const trash = join(home, '.local/share/Trash/files');
      assert.ok(existsSync(trash) && readdirSync(trash).some((n) => n.startsWith('keep')), 'in the trash');
      await until(app, `return !app.workspace.wsPanel.rows.some((r) => r.name === 'keep.txt')`, 'the row gone');
      // The tab keeps the text as unsaved, and nothing says another program did it.
      const kept = await until(
        app,
        `const d = app.docs.find((x) => x.name === 'keep.txt'); return d && d.missing && d.dirty && [d.editor.getValue(), document.querySelector('.pane-0 .tab.on .tab-name')?.textContent]`,
        'the tab kept',
      );
      assert.deepEqual(kept, ['precious\n', '* keep.txt']);
      await ctl(app, `await app['disk-watch'].checkDiskChanges();`);
      assert.doesNotMatch(await ctl(app, `return document.querySelector('.toast').textContent`), /another program/);

      // Ctrl+B hides the sidebar and brings it back; the status field stays.
      await ctl(app, `app.active.editor.focus();`);
      await app.chord('\uE009', 'b');
      await until(app, `return !app.mainRow.classList.contains('has-ws')`, 'the sidebar hidden');
      await app.chord('\uE009', 'b');
      await until(app, `return app.mainRow.classList.contains('has-ws') && document.activeElement === app.workspace.wsPanel.body`, 'the sidebar back, focused');
      assert.equal(await ctl(app, `return document.querySelector('.st-ws').textContent`), 'proj');

      await ctl(app, `await app.workspace.closeWorkspace();`);
      assert.equal(
        await ctl(app, `return [document.querySelector('.st-ws').hidden, document.querySelector('.toast').textContent]`).then(JSON.stringify),
        JSON.stringify([true, 'Workspace closed: proj']),
      );
    } finally {
      await app.close();
      rmSync(home, { recursive: true, force: true });
    }
  });
  test('a folder of 21,600 files: the streamed index is the one listing folder by folder gives, cut at 20,000; the tree shows it', async () => {
    let proj;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        proj = join(home, 'big');
        for (const d of ['src', 'node_modules/pkg', '.git', '.hidden', 'Build', 'gen']) mkdirSync(join(proj, d), { recursive: true });
        for (const n of ['file2.txt', 'file10.txt', 'File1.txt', '.env', 'src/m.c', 'node_modules/pkg/i.js', '.git/HEAD', '.hidden/h', 'Build/o']) {
          writeFileSync(join(proj, n), 'x');
        }
        writeFileSync(Buffer.concat([Buffer.from(join(proj, 'bad')), Buffer.from([0xff]), Buffer.from('.txt')]), 'x');
        symlinkSync('src', join(proj, 'linkdir'));
        symlinkSync('file2.txt', join(proj, 'linkfile'));
        symlinkSync('nowhere', join(proj, 'broken'));
        symlinkSync('..', join(proj, 'src/loop'));
        execFileSync('mkfifo', [join(proj, 'pipe')]);
        // Names whose natural order the walk and the page must agree on.
        mkdirSync(join(proj, 'src/names'));
        for (const n of ['file10', 'file2', 'File1', 'a01', 'a1', 'a', 'B', 'b', 'x-2', 'x-10', 'x_1', '0', '00', 'a~b', 'ab', 'a-b', 'v1.10.2', 'v1.9.12']) {
          writeFileSync(join(proj, 'src/names', n), 'x');
        }
        let deep = join(proj, 'src');
        for (let d = 1; d <= 27; d++) {
          deep = join(deep, 'deep');
          mkdirSync(deep);
          writeFileSync(join(deep, `at${d}`), 'x');
        }
        // 30 x 30 folders of 24 files: the cut falls inside their level, in natural name order.
        for (let i = 0; i < 30; i++) {
          for (let j = 0; j < 30; j++) {
            const dir = join(proj, 'gen', `d${i}`, `e${j}`);
            mkdirSync(dir, { recursive: true });
            for (let k = 0; k < 24; k++) writeFileSync(join(dir, `f${k}`), '');
          }
        }
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.workspace.setWorkspace({ drive: 'C', path: arguments[0].split('/').filter(Boolean), name: 'big' }, false, false);`, proj);
      await until(app, `return document.querySelectorAll('.ws-row').length > 0`, 'the tree');
      const compared = await ctl(
        app,
        `const proto = Object.getPrototypeOf(app.documents.nativeFs(app.workspace.ws.drive));
         const walk = proto.walkIndex;
         proto.walkIndex = undefined;
         try { await app.workspace.buildWsIndex(); } finally { proto.walkIndex = walk; }
         const listed = app.workspace.wsIndex;
         app.workspace.wsIndex = [];
         await app.workspace.buildWsIndex();
         const streamed = app.workspace.wsIndex;
         const same = JSON.stringify(listed) === JSON.stringify(streamed);
         return { same, length: streamed.length, first: streamed.slice(0, 10).map((e) => e.rel), last: streamed[streamed.length - 1].rel,
                  names: streamed.filter((e) => e.rel.startsWith('src/names/')).map((e) => e.name),
                  has: ['src/deep/at1', 'src/deep/deep/at2', 'node_modules/pkg/i.js', 'Build/o'].map((r) => streamed.some((e) => e.rel === r)) };`,
      );
      assert.equal(compared.same, true, 'the same index both ways');
      assert.equal(compared.length, 20000);
      assert.deepEqual(compared.first, [
        '.env',
        'bad\uFFFDFF.txt',
        'broken',
        'File1.txt',
        'file2.txt',
        'file10.txt',
        'linkfile',
        'pipe',
        'src/m.c',
        'src/deep/at1',
      ]);
      // 28 files above the generated ones, then 720 per folder d0, d1 ... d9, d10 ... in natural order:
      // 27 whole folders and 532 files of d27, the last of them the 4th of its 23rd folder.
      assert.equal(compared.last, 'gen/d27/e22/f3');
      assert.deepEqual(compared.names, [
        '0',
        '00',
        'a',
        'a-b',
        'a1',
        'a01',
        'a~b',
        'ab',
        'B',
        'b',
        'File1',
        'file2',
        'file10',
        'v1.9.12',
        'v1.10.2',
        'x-2',
        'x-10',
        'x_1',
      ]);
      // The breadth-first cut leaves the deep chain out; ignored folders are never entered.
      assert.deepEqual(compared.has, [true, false, false, false]);
      const rows = await until(
        app,
        `const r = [...document.querySelectorAll('.ws-row .ws-name')].map((e) => e.textContent); return r.length === 15 ? r : null`,
        'the tree rows',
      );
      assert.deepEqual(
        rows.filter((n) => !n.startsWith('bad')),
        ['.git', '.hidden', 'Build', 'gen', 'linkdir', 'node_modules', 'src', '.env', 'broken', 'File1.txt', 'file2.txt', 'file10.txt', 'linkfile', 'pipe'],
      );
      // The generated folders open in the tree.
      await ctl(app, `[...document.querySelectorAll('.ws-row')].find((r) => r.querySelector('.ws-name').textContent === 'gen').click();`);
      await until(app, `return document.querySelectorAll('.ws-row').length === 45`, 'gen expanded');
    } finally {
      await app.close();
    }
  });
});
