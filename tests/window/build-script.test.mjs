// scripts/build.sh must fail when the build fails, even when an older
// program is still lying in the build folder: the tests would otherwise run
// a stale binary. The check breaks a copy of the tree on purpose.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');

test('build.sh exits non-zero when a source file does not compile, despite an old binary', () => {
  const copy = mkdtempSync(join(tmpdir(), 'tv-broken-tree-'));
  try {
    // The tracked and new files, without build folders or node_modules.
    const listed = spawnSync('git', ['ls-files', '-co', '--exclude-standard', '-z'], { cwd: ROOT, encoding: 'utf8' });
    assert.equal(listed.status, 0, listed.stderr);
    for (const file of listed.stdout.split('\0').filter(Boolean)) {
      if (file.startsWith('node_modules')) continue;
      const to = join(copy, file);
      mkdirSync(dirname(to), { recursive: true });
      try {
        cpSync(join(ROOT, file), to);
      } catch (e) {
        if (e.code !== 'ENOENT') throw e; // a file deleted but not yet committed
      }
    }
    symlinkSync(join(ROOT, 'node_modules'), join(copy, 'node_modules'));
    // A library unit with no dependencies, so the failure comes early.
    const broken = join(copy, 'src/core/utf8.cpp');
    writeFileSync(broken, readFileSync(broken, 'utf8') + '\nthis is not C++ at all\n');
    // The program of an earlier, successful build.
    mkdirSync(join(copy, 'build/app'), { recursive: true });
    writeFileSync(join(copy, 'build/app/torvane'), '#!/bin/sh\nexit 0\n');
    chmodSync(join(copy, 'build/app/torvane'), 0o755);

    // The limit only keeps a hung build from holding the suite: on a machine
    // whose cores are all busy, configuring and the first compiles take minutes.
    const run = spawnSync('bash', ['scripts/build.sh'], { cwd: copy, encoding: 'utf8', timeout: 1_800_000, killSignal: 'SIGKILL' });
    assert.equal(run.error, undefined, `build.sh did not finish: ${run.error?.message}`);
    assert.notEqual(run.status, 0, `build.sh reported success:\n${run.stdout}\n${run.stderr}`);
    assert.match(run.stderr, /the build failed/);
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
});
