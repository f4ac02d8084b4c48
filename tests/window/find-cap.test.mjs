// Find in files where the 5,000-file cap bites, in the real window, against
// a plain reference computed here over the same tree: the listed files are
// the first 5,000 that match the query as typed (case, whole word, regular
// expression) in the walk's order, counts cover exactly the searched part,
// and the note names how many files are listed and the folder where the
// search stopped.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready } from './page-kit.mjs';

const FOLDERS = 30;
const PER_FOLDER = 300;
const name = (n) => `f${String(n).padStart(5, '0')}.txt`;
const folder = (n) => `d${String(Math.floor(n / PER_FOLDER)).padStart(2, '0')}`;

// Dense: seven files in ten call mutex_lock (6,300 files, past the cap).
// Sparse: the regular expression's calls sit only in the second half, with
// look-alikes (a space before the parenthesis) everywhere. Case and whole
// word traps: "mutex" and "MutexLock" beside the exact "Mutex".
function fileText(n) {
  const lines = [`/* file ${n} */`];
  if (n % 10 < 7) lines.push('\tmutex_lock(&dev->lock);');
  if (n % 40 === 3) lines.push('struct Mutex m; /* Mutex */');
  if (n % 40 === 13) lines.push('MutexLock guard;');
  if (n % 40 === 23) lines.push('mutex MUTEX mutexes');
  if (n >= 4500 && n % 50 === 7) lines.push('\tspin_lock_irqsave(&l, flags);', '\tSPIN_LOCK(x);');
  if (n % 50 === 17) lines.push('\tspin_lock (x); spin_lock_t y;');
  lines.push('');
  return lines.join('\n');
}

// A folder as the page spells it: the drive, then the segments.
const place = (p) => 'C:' + p.replaceAll('/', '\\');

const SPECIAL = /[.*+?^${}()|[\]\\]/g;

// The reference: every file of the tree in the walk's order (lower-cased
// segments, then their bytes), text files only, matched with a plain
// JavaScript expression built from the query.
function reference(tree, query) {
  const all = [];
  const walk = (rel) => {
    for (const e of readdirSync(join(tree, ...rel), { withFileTypes: true })) {
      if (e.isDirectory()) walk([...rel, e.name]);
      else if (e.name.toLowerCase().endsWith('.txt')) all.push([...rel, e.name]);
    }
  };
  walk([]);
  const key = (p) => p.map((s) => s.toLowerCase());
  all.sort((a, b) => {
    const ka = key(a);
    const kb = key(b);
    for (let i = 0; i < Math.min(ka.length, kb.length); i++) if (ka[i] !== kb[i]) return ka[i] < kb[i] ? -1 : 1;
    return ka.length - kb.length;
  });
  let source = query.regex ? query.query : query.query.replace(SPECIAL, '\\$&');
  if (!query.regex && query.wholeWord) source = `\\b${source}\\b`;
  const files = [];
  let binary = 0;
  let stopped = false;
  for (const p of all) {
    const bytes = readFileSync(join(tree, ...p));
    if (bytes.subarray(0, 8192).includes(0)) {
      binary += 1;
      continue;
    }
    const count = [...bytes.toString('utf8').matchAll(new RegExp(source, query.caseSensitive ? 'g' : 'gi'))].length;
    if (!count) continue;
    if (files.length === 5000) {
      stopped = true;
      break;
    }
    files.push({ path: p.join('/'), count });
  }
  // The binary files counted are those before the last listed one.
  if (stopped) {
    const last = files[files.length - 1].path.split('/');
    binary = 0;
    for (const p of all) {
      if (p.join('/') === last.join('/')) break;
      if (
        readFileSync(join(tree, ...p))
          .subarray(0, 8192)
          .includes(0)
      )
        binary += 1;
    }
  }
  return { files, matches: files.reduce((s, f) => s + f.count, 0), binary, stopped };
}

describe('find in files up to 5,000 files with matches', { skip: harness ? false : why }, () => {
  let app;
  let tree;

  before(async () => {
    tree = mkdtempSync(join(tmpdir(), 'tv-fif-cap-'));
    for (let n = 0; n < FOLDERS * PER_FOLDER; n++) {
      if (n % PER_FOLDER === 0) {
        mkdirSync(join(tree, folder(n)));
        // A binary file holding the needles at the end of every folder.
        writeFileSync(join(tree, folder(n), 'zz-data.txt'), Buffer.concat([Buffer.from('mutex_lock( Mutex spin_lock('), Buffer.alloc(8), Buffer.from('x')]));
      }
      writeFileSync(join(tree, folder(n), name(n)), fileText(n));
    }
    app = await harness.launchApp({ args: [] });
    await ready(app);
  });
  after(async () => {
    await app?.close();
    rmSync(tree, { recursive: true, force: true });
  });

  const cases = [
    { what: 'plain, dense past the cap', query: 'mutex_lock' },
    { what: 'match case and whole word', query: 'Mutex', caseSensitive: true, wholeWord: true },
    { what: 'whole word ignoring case', query: 'mutex', wholeWord: true },
    { what: 'match case only', query: 'MUTEX', caseSensitive: true },
    { what: 'a sparse regular expression', query: 'spin_lock\\w*\\(', regex: true },
    { what: 'a sparse regular expression with match case', query: 'SPIN_LOCK\\w*\\(', regex: true, caseSensitive: true },
    { what: 'a dense regular expression', query: '\\w+_lock\\(', regex: true },
    { what: 'an alternation, which gives the walk no needle', query: '[m]utex_lock|spin_lock_irq', regex: true },
  ];

  for (const c of cases) {
    test(c.what, async () => {
      const query = { caseSensitive: false, wholeWord: false, regex: false, ...c };
      const want = reference(tree, query);
      const got = await ctl(
        app,
        `const [folder, q] = arguments;
         const segments = folder.split('/').filter(Boolean);
         const fs = app.documents.nativeFs('C');
         await app['find-in-files'].runFindInFiles(fs, segments, { replaceText: '', filters: '*.txt', folder, exclude: '', subfolders: true, gitignore: false, ...q }, null);
         const res = app['find-in-files'].lastFif.res;
         return {
           files: res.files.map((f) => ({ path: [...f.path.slice(segments.length), f.name].join('/'), count: f.count })),
           matches: res.matches,
           binary: res.skippedBinary,
           truncated: res.truncated,
           title: app['find-in-files'].findPanel.title.textContent,
         };`,
        tree,
        query,
      );
      assert.equal(got.files.length, want.files.length);
      assert.deepEqual(got.files, want.files);
      assert.equal(got.matches, want.matches);
      assert.equal(got.binary, want.binary);
      assert.equal(got.truncated, want.stopped);
      const summary = `${want.matches} matches in ${want.files.length} files`;
      const notes = [];
      if (want.stopped) {
        const last = want.files[want.files.length - 1].path.split('/').slice(0, -1);
        notes.push(`the first 5000 files with matches are listed; the search stopped in ${place(join(tree, ...last))}, before the end of the tree`);
      }
      if (want.binary) notes.push(`${want.binary} binary file${want.binary === 1 ? '' : 's'} skipped`);
      const title = `"${c.query}" in ${place(tree)}: ${summary}` + (notes.length ? ` (${notes.join(', ')})` : '');
      assert.equal(got.title, title);
    });
  }
});
