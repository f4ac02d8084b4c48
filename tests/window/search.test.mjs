// The search commands through the real bridge: the candidate walk with its
// progress channel, and the name search, over a temporary tree.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from './harness.mjs';

let app;
let tree;
before(async () => {
  tree = mkdtempSync(join(tmpdir(), 'tv-search-'));
  mkdirSync(join(tree, 'src/deep'), { recursive: true });
  mkdirSync(join(tree, 'node_modules/pkg'), { recursive: true });
  for (let i = 0; i < 130; i++) writeFileSync(join(tree, 'src', `f${String(i).padStart(3, '0')}.txt`), i % 10 ? 'plain\n' : 'has the Needle\n');
  writeFileSync(join(tree, 'src/deep/Last.TXT'), 'NEEDLE here\n');
  writeFileSync(join(tree, 'node_modules/pkg/skip.txt'), 'needle\n');
  writeFileSync(join(tree, 'src/image.txt'), Buffer.from([0x89, 0x50, 0, 0, 0x6e, 0x65, 0x65, 0x64, 0x6c, 0x65]));
  app = await launchApp();
});
after(async () => {
  await app?.close();
  rmSync(tree, { recursive: true, force: true });
});

const segs = (abs) => abs.split('/').filter(Boolean);

test('fs_find_candidates answers the matching text files and reports progress', async () => {
  const got = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
    const progress = [];
    const id = window.__TORVANE__.channel((i, m) => progress.push(m), () => {});
    window.__TORVANE__.invoke("fs_find_candidates", {
      drive: "C", path: arguments[0], filters: "*.txt", exclude: "node_modules;.git",
      subfolders: true, gitignore: false, needle: arguments[1], op: 77, progress: { __channel: id },
    }).then((r) => setTimeout(() => done({ ok: true, r: JSON.stringify(r), progress }), 200),
            (e) => done({ ok: false, e: String(e) }));`,
    segs(tree),
    'needle',
  );
  assert.ok(got.ok, got.e);
  const r = JSON.parse(got.r);
  assert.deepEqual(Object.keys(r), [
    'files',
    'scanned',
    'skippedBinary',
    'skippedLarge',
    'unreadable',
    'truncated',
    'lines',
    'binaryAt',
    'largeAt',
    'unreadableAt',
  ]);
  const names = r.files.map((f) => f.slice(segs(tree).length).join('/'));
  const want = [...Array.from({ length: 13 }, (_, k) => `src/f${String(k * 10).padStart(3, '0')}.txt`)];
  assert.deepEqual(names, ['src/deep/Last.TXT', ...want]);
  assert.equal(r.scanned, 132);
  assert.equal(r.skippedBinary, 1);
  assert.equal(r.truncated, false);
  assert.deepEqual(
    got.progress.map((m) => m.scanned).sort((a, b) => a - b),
    [64, 128],
  );
  // The fields, in whatever order the JSON library of the build writes them.
  assert.deepEqual(Object.keys(got.progress[0]).sort(), ['hits', 'scanned']);
});

test('fs_search answers names in walk order and refuses an unknown drive with its sentence', async () => {
  const hits = await app
    .invoke('fs_search', {
      drive: 'C',
      path: segs(tree),
      pattern: 'last.txt;pkg',
      needle: null,
      op: 78,
      progress: { __channel: 0 },
    })
    .catch((e) => e);
  assert.ok(Array.isArray(hits), String(hits));
  assert.deepEqual(
    hits.map((h) => [h.path.slice(segs(tree).length).join('/'), h.isDir]),
    [
      ['src/deep/Last.TXT', false],
      ['node_modules/pkg', true],
    ], // last-named subfolder first
  );
  await assert.rejects(
    app.invoke('fs_find_candidates', {
      drive: 'Q',
      path: [],
      filters: '',
      exclude: '',
      subfolders: true,
      gitignore: false,
      op: 79,
      progress: { __channel: 0 },
    }),
    /./,
  );
});
