// Find in files over a generated tree of 20,000 files in the real window:
// every row of the answer is in the panel, the last one opens at its line
// from the keyboard, and a replace writes only the files left checked.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';

const FOLDERS = 100;
const PER_FOLDER = 200;
// Every fifth file holds the needle on five lines: 4,000 files, 20,000 rows.
const holds = (n) => n % 5 === 0;
const name = (n) => `f${String(n).padStart(5, '0')}.txt`;
const folder = (n) => `d${String(Math.floor(n / PER_FOLDER)).padStart(3, '0')}`;
// Twelve files also hold "swapme", the replace's needle.
const swaps = (n) => n % 1667 === 0;

function fileText(n) {
  const lines = [];
  for (let k = 1; k <= 12; k++) lines.push(holds(n) && k % 2 === 0 && k <= 10 ? `line ${k} of ${n} has zebrafish here` : `line ${k} of ${n}`);
  if (swaps(n)) lines.push('one swapme', 'two swapme');
  return lines.join('\n') + '\n';
}

const fillForm = (app, values) =>
  ctl(
    app,
    `const inputs = [...document.querySelectorAll('.fif-dlg .frow input')];
     arguments[0].forEach((v, i) => { if (v !== null) { inputs[i].value = v; inputs[i].dispatchEvent(new Event('input')); } });`,
    values,
  );

const clickButton = (app, label) =>
  ctl(
    app,
    `const dlgs = document.querySelectorAll('.dialog'); const b = [...dlgs[dlgs.length - 1].querySelectorAll('button')].find((x) => x.textContent === arguments[0]);
     if (!b) throw new Error('no button ' + arguments[0]); b.click();`,
    label,
  );

describe('find in files over 20,000 files', { skip: harness ? false : why }, () => {
  let app;
  let tree;
  // Real X input: the pointer over the window gives it the X focus.
  const xdo = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display } });
  // A real click in the middle of the element the script answers (its rectangle).
  const xclick = async (body, what) => {
    const r = await until(
      app,
      `const e = (() => { ${body} })(); if (!e) return null; const b = e.getBoundingClientRect(); return { x: Math.round(window.screenX + b.left + b.width / 2), y: Math.round(window.screenY + b.top + b.height / 2) };`,
      what,
    );
    xdo('mousemove', String(r.x), String(r.y), 'click', '1');
  };

  before(async () => {
    tree = mkdtempSync(join(tmpdir(), 'tv-fif-many-'));
    for (let n = 0; n < FOLDERS * PER_FOLDER; n++) {
      if (n % PER_FOLDER === 0) mkdirSync(join(tree, folder(n)));
      writeFileSync(join(tree, folder(n), name(n)), fileText(n));
    }
    app = await harness.launchApp({ args: [] });
    await ready(app);
  });
  after(async () => {
    await app?.close();
    rmSync(tree, { recursive: true, force: true });
  });

  test('every row is listed and End, Enter opens the last file at its line', async () => {
    await ctl(app, `app.commands.exec('search.findInFiles');`);
    await until(app, `return !!document.querySelector('.fif-dlg');`, 'the find-in-files form');
    await fillForm(app, ['zebrafish', '', '*.txt', tree, '']);
    await clickButton(app, 'Find all');
    const title = await until(
      app,
      `const p = app['find-in-files'].findPanel; return p.isOpen() && p.title.textContent.startsWith('"zebrafish"') && p.title.textContent;`,
      'the results',
      180000,
    );
    assert.match(title, /: 20000 matches in 4000 files$/);
    const listed = await ctl(
      app,
      `const p = app['find-in-files'].findPanel; const byFile = new Map();
       for (const r of p.rows) byFile.set(r.file.name, (byFile.get(r.file.name) ?? 0) + 1);
       return { rows: p.rows.length, files: byFile.size, five: [...byFile.values()].every((c) => c === 5), drawn: p.list.querySelectorAll('.fif-row').length };`,
    );
    assert.deepEqual({ ...listed, drawn: listed.drawn < 500 }, { rows: 20000, files: 4000, five: true, drawn: true });

    // A real click on the first row opens it; the panel's toggle, hidden
    // and shown again, gives the list the focus for End and Enter.
    await xclick(`return app['find-in-files'].findPanel.list.querySelector('.fif-row .fif-tx');`, 'the first row');
    await until(app, `return app.active?.name === '${name(0)}';`, 'the first file to open');
    await ctl(app, `await app.commands.exec('search.results'); await app.commands.exec('search.results');`);
    await until(app, `return document.activeElement === app['find-in-files'].findPanel.list;`, 'the list to have the focus');
    xdo('key', 'End');
    const last = await until(
      app,
      `const on = app['find-in-files'].findPanel.list.querySelector('.fif-row.on'); return on && on.querySelector('.fif-tx').textContent;`,
      'the last row drawn',
    );
    assert.equal(last, 'line 10 of 19995 has zebrafish here');
    xdo('key', 'Return');
    await until(app, `return app.active?.name === '${name(19995)}';`, 'the last file to open');
    const at = await ctl(
      app,
      `const ed = app.active.editor; const st = ed.status(); return [st.line, ed.getValue().slice(ed.selectionStart(), ed.selectionEnd())];`,
    );
    assert.deepEqual(at, [10, 'zebrafish']);
  });

  test('Replace checked writes only the files and lines left checked', async () => {
    await ctl(app, `window.__kept = []; app.history.keepFromDisk = async (reader, path) => { window.__kept.push(path[path.length - 1]); };`);
    await ctl(app, `app.commands.exec('search.findInFiles');`);
    await until(app, `return !!document.querySelector('.fif-dlg');`, 'the form');
    await fillForm(app, ['swapme', 'SWAPPED', '*.txt', tree, '']);
    await clickButton(app, 'Replace in files');
    await until(app, `return !!document.querySelector('.dialog .msg');`, 'the question', 180000);
    await clickButton(app, 'Cancel');
    await until(
      app,
      `return app['find-in-files'].findPanel.el.classList.contains('fif-has-actions') && !document.querySelector('.overlay');`,
      'the check boxes',
    );
    const files = await ctl(app, `return app['find-in-files'].findPanel.groups.map((g) => g.file.name);`);
    const expected = [];
    for (let n = 0; n < FOLDERS * PER_FOLDER; n++) if (swaps(n)) expected.push(name(n));
    assert.deepEqual(files, expected);

    // Uncheck the first file's box and the second line of the second file.
    await xclick(`return app['find-in-files'].findPanel.list.querySelector('.fif-file .fif-pick');`, 'the first file box');
    await xclick(`return app['find-in-files'].findPanel.list.querySelectorAll('.fif-lines')[1].querySelectorAll('.fif-row .fif-pick')[1];`, 'a line box');
    await until(app, `return app['find-in-files'].findPanel.countLabel.textContent === '21 of 24 matches checked';`, 'the count');
    await xclick(`return app['find-in-files'].findPanel.replaceBtn;`, 'Replace checked');
    await until(app, `return !!document.querySelector('.dialog .msg');`, 'the second question');
    await clickButton(app, 'Replace');
    await until(app, `return !app['find-in-files'].findPanel.isOpen() && !document.querySelector('.overlay .dialog .msg');`, 'the replace to end', 60000);

    const path = (n) => join(tree, folder(n), name(n));
    const [first, second, ...rest] = expected.map((f) => Number(f.slice(1, 6)));
    assert.equal(readFileSync(path(first), 'utf8'), fileText(first), 'an unchecked file is left alone');
    assert.equal(readFileSync(path(second), 'utf8'), fileText(second).replace('one swapme', 'one SWAPPED'));
    for (const n of rest) assert.equal(readFileSync(path(n), 'utf8'), fileText(n).replaceAll('swapme', 'SWAPPED'));
    // Another file of the tree, never listed, is as it was.
    assert.equal(readFileSync(path(5), 'utf8'), fileText(5));
    assert.deepEqual((await ctl(app, `return window.__kept;`)).sort(), expected.slice(1).sort());
  });

  test('a new search ends the one still running, whose results never show', async () => {
    const got = await ctl(
      app,
      `const [folder] = arguments;
       const segments = folder.split('/').filter(Boolean);
       const fs = app.documents.nativeFs('C');
       const query = (q) => ({ query: q, replaceText: '', filters: '*.txt', folder, exclude: '', subfolders: true, gitignore: false, caseSensitive: false, wholeWord: false, regex: true });
       const first = app['find-in-files'].runFindInFiles(fs, segments, query('line \\d+ of'), null);
       await app['find-in-files'].runFindInFiles(fs, segments, query('zebra(fish)'), null);
       await first;
       return { title: app['find-in-files'].findPanel.title.textContent, query: app['find-in-files'].lastFif.opts.query, rows: app['find-in-files'].findPanel.rows.length, overlays: document.querySelectorAll('.overlay').length };`,
      tree,
    );
    // The expression's plain run "zebra" is the walk's needle: all 4,000 files holding it are listed.
    assert.deepEqual(got, { title: got.title, query: 'zebra(fish)', rows: 20000, overlays: 0 });
    assert.match(got.title, /^"zebra\(fish\)"/);
  });

  // The walk hands over the lines it picked while testing each file; the
  // same search with those lines taken away makes the page read the files
  // in batches and match them in its workers, and without the batched read
  // it reads and matches them one by one. All three must list the same, in
  // every case mode and for regular expressions.
  test('the lines from the walk give the same result as the page reading every file', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'tv-fif-same-'));
    try {
      const utf16 = (s) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(s, 'utf16le')]);
      const files = {
        'utf16.txt': utf16('a KEY here\r\nkey\r\nno\r\n'),
        'cp1252.txt': Buffer.from('caf\xe9 key\r\nKEY caf\xe9\n', 'latin1'),
        'crlf.txt': 'Key one\r\ntwo KEY\r\n\rkey\rlast key',
        'long.txt': `${'x'.repeat(600)} key ${'y'.repeat(600)} KEY\nkey ${'z'.repeat(500)}\n`,
        'words.txt': 'keyboard key_x key. (Key) monkey\n\u00e9key\u00e9 \u212a\u0130 key\n',
        'many.txt': 'key\n'.repeat(1200),
        'edge.txt': 'key',
        'mark.txt': '\ufeffkey at the start\n',
        'binary.bin': Buffer.concat([Buffer.from('key '), Buffer.alloc(4), Buffer.from(' key')]),
        'late-zero.txt': Buffer.concat([Buffer.from('key\n'.repeat(3000)), Buffer.alloc(1), Buffer.from('key\n')]),
        'large.txt': 'key\n'.repeat(2200000),
      };
      // A folder of more files than the page reads in one call, all holding
      // the needle and sorted before the others: the last file of the first
      // call ends with a match and the first of the next one starts with one.
      mkdirSync(join(dir, 'batch'));
      for (let i = 0; i < 70; i++)
        files[`batch/f${String(i).padStart(3, '0')}.txt`] = i === 63 ? 'no\nends with key' : i === 64 ? 'KEY starts here\nno' : `no\nkey ${i}\n`;
      for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
      // One call per query, each well inside the page script's time limit.
      const got = { out: [], picked: 0, batches: 0, edges: null };
      const plainNeedles = ['key', 'KEY', 'e', 'y k', 'key.'].map((q) => [q, false]);
      const patterns = ['k(e)y', '^key', 'key$', 'y\\s+l', '\\bkey\\b.*'].map((q) => [q, true]);
      for (const [needle, regex] of [...plainNeedles, ...patterns]) {
        const one = await ctl(
          app,
          `const [folder, needle, regex] = arguments;
           const segments = folder.split('/').filter(Boolean);
           const real = app.documents.nativeFs('C');
           const reading = Object.create(real);
           let picked = 0;
           const counting = Object.create(real);
           counting.findCandidates = async (...a) => { const r = await real.findCandidates(...a); picked += (r.lines || []).filter(Array.isArray).length; return r; };
           reading.findCandidates = async (...a) => { const r = await real.findCandidates(...a); delete r.lines; return r; };
           let batches = 0;
           let firstCallEnd = null;
           reading.readMany = async (paths) => { batches++; firstCallEnd ??= paths[paths.length - 1].at(-1); return real.readMany(paths); };
           const oneByOne = Object.create(reading);
           oneByOne.readMany = undefined;
           const out = [];
           let edges = null;
           for (const caseSensitive of [false, true]) {
             for (const wholeWord of [false, true]) {
               const query = { query: needle, replaceText: '', filters: '', folder, exclude: '', subfolders: true, gitignore: false, caseSensitive, wholeWord, regex };
               const res = [];
               for (const layer of [counting, reading, oneByOne]) {
                 await app['find-in-files'].runFindInFiles(layer, segments, query, null);
                 res.push(JSON.stringify(app['find-in-files'].lastFif.res));
               }
               const last = app['find-in-files'].lastFif.res;
               if (!caseSensitive && !wholeWord) edges = last.files.filter((f) => f.name === 'f063.txt' || f.name === 'f064.txt').map((f) => [f.name, f.lines[0].line, f.lines[0].text, f.lines[0].textCol]);
               out.push({ mode: needle + (regex ? ' regex' : '') + (caseSensitive ? ' case' : '') + (wholeWord ? ' word' : ''), same: res[0] === res[2] && res[1] === res[2],
                          matches: last.matches, skipped: [last.skippedBinary, last.skippedLarge] });
             }
           }
           return { out, picked, batches, edges, firstCallEnd };`,
          dir,
          needle,
          regex,
        );
        got.out.push(...one.out);
        got.picked += one.picked;
        got.batches += one.batches;
        if (needle === 'key' && !regex) Object.assign(got, { edges: one.edges, firstCallEnd: one.firstCallEnd });
      }
      for (const r of got.out) assert.ok(r.same, `both ways give the same for ${r.mode}`);
      assert.ok(got.picked >= 20, `the walk picked lines (${got.picked} files)`);
      assert.ok(got.batches >= 20, `the batched read ran (${got.batches} calls)`);
      assert.ok(got.out.find((r) => r.mode === 'y\\s+l regex').matches > 0, 'a pattern over a line end matches');
      const plain = got.out.find((r) => r.mode === 'key');
      assert.deepEqual(plain.skipped, [1, 1]);
      assert.equal(got.firstCallEnd, 'f063.txt', 'the first read call ends inside the folder');
      assert.deepEqual(
        got.edges,
        [
          ['f063.txt', 2, 'ends with key', 10],
          ['f064.txt', 1, 'KEY starts here', 0],
        ],
        'the matches on both sides of a read call',
      );
      assert.ok(plain.matches > 1200 + 3000, `${plain.matches} matches`);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
