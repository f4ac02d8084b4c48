// The back end's desktop hand-offs, backups and git information through the
// real bridge: launchers are fakes on the program's PATH that record their
// arguments.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const segs = (abs) => abs.split('/').filter(Boolean);

let app;
let bin;
let log;
before(async () => {
  bin = mkdtempSync(join(tmpdir(), 'tv-launchers-'));
  log = join(bin, 'launched.log');
  // Each argument in brackets, one launch a line.
  const script = `#!/bin/sh\n{ printf '%s' "$(basename "$0")"; for a in "$@"; do printf ' [%s]' "$a"; done; echo; } >> '${log}'\n`;
  writeFileSync(join(bin, 'xdg-open'), script);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  app = await launchApp({ env: { PATH: `${bin}:${process.env.PATH}` } });
});
after(async () => {
  await app?.close();
  rmSync(bin, { recursive: true, force: true });
});

const launched = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');

test('sys_open_url hands http(s) addresses to the launcher and refuses the rest', async () => {
  assert.equal(await app.invoke('sys_open_url', { url: 'https://example.com/a?b=1#c' }), null);
  for (const url of ['ftp://x', 'HTTP://x', 'https://a b', '']) {
    await assert.rejects(app.invoke('sys_open_url', { url }), /^Error: Only http\(s\) links can be opened$/);
  }
  assert.equal(launched(), 'xdg-open [https://example.com/a?b=1#c]\n');
});

test('sys_open hands a folder to the launcher; a missing path never reaches it', async () => {
  const folder = join(app.home, 'a folder');
  mkdirSync(folder, { recursive: true });
  writeFileSync(log, '');
  assert.equal(await app.invoke('sys_open', { drive: 'C', path: segs(folder) }), null);
  assert.equal(launched(), `xdg-open [${folder}]\n`);
  await assert.rejects(
    app.invoke('sys_open', { drive: 'C', path: segs(join(folder, 'none.txt')) }),
    new RegExp(`^Error: Cannot open ${folder}/none\\.txt: No such file or directory \\(os error 2\\)$`),
  );
  assert.equal(launched(), `xdg-open [${folder}]\n`);
});

test('backups are private files in the data folder', async () => {
  // A key of another run from this very moment: the page's own session
  // keeping deletes backups it no longer needs (keys of no known run among
  // them), and a recent run's backup is one it keeps. The file-name escapes
  // are the C++ units' business.
  const key = `${Date.now().toString(36)}.other0-1`;
  assert.equal(await app.invoke('backup_put', { key, text: 'unsaved\ntext' }), null);
  const folder = join(app.dataDir, 'backups');
  assert.deepEqual(readdirSync(folder), [`vb-${key}.txt`]);
  assert.equal(statSync(folder).mode & 0o777, 0o700);
  assert.equal(statSync(join(folder, `vb-${key}.txt`)).mode & 0o777, 0o600);
  assert.deepEqual(await app.invoke('backup_keys'), [key]);
  assert.equal(await app.invoke('backup_get', { key }), 'unsaved\ntext');
  assert.equal(await app.invoke('backup_delete', { key }), null);
  assert.equal(await app.invoke('backup_get', { key }), null);
});

test('git_info answers the branch and the committed text', async () => {
  const repo = join(app.home, 'repo');
  mkdirSync(repo);
  const env = { ...process.env, HOME: app.home, GIT_CONFIG_NOSYSTEM: '1' };
  const git = (...args) => execFileSync('git', ['-C', repo, ...args], { env });
  git('init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'a.txt'), 'one\r\ntwo\r\n');
  git('add', 'a.txt');
  git('-c', 'user.name=T', '-c', 'user.email=t@example.com', 'commit', '-qm', 'one');
  writeFileSync(join(repo, 'a.txt'), 'edited\n');
  assert.deepEqual(await app.invoke('git_info', { drive: 'C', path: segs(join(repo, 'a.txt')) }), {
    branch: 'main',
    head: 'one\ntwo\n',
  });
  assert.equal(await app.invoke('git_info', { drive: 'C', path: segs(join(app.home, 'outside.txt')) }), null);
});

test('print_page opens the print dialog and answers at once', async () => {
  assert.equal(await app.invoke('print_page'), null);
  const windows = await eventually(() => app.countWindows('Print'), 20000, 200);
  assert.equal(windows, 1);
});
