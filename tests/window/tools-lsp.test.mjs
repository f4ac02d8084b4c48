// Language servers and user tools through the real bridge: a scripted fake
// server on the program's PATH answers on its channel, refused commands
// start nothing, and quitting leaves no server running; a command line and
// a fake terminal start in the folder they are given.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { eventually } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const segs = (abs) => abs.split('/').filter(Boolean);
const EXIT_NOTICE = '{"jsonrpc":"2.0","method":"$/exit"}';

// Running, not gone and not a zombie.
function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const state = stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
    return state !== 'Z' && state !== 'X';
  } catch {
    return false;
  }
}

let app;
let work;
let bin;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'tv-lsp-'));
  bin = join(work, 'bin');
  mkdirSync(bin);
  copyFileSync(join(ROOT, 'tests/cpp/fixtures/fake_lsp.py'), join(bin, 'pylsp'));
  chmodSync(join(bin, 'pylsp'), 0o755);
  // The first terminal program of the list, ahead of any the machine has.
  writeFileSync(join(bin, 'x-terminal-emulator'), `#!/bin/sh\necho "x-terminal-emulator $# $PWD" >> '${join(work, 'terminal.log')}'\n`);
  chmodSync(join(bin, 'x-terminal-emulator'), 0o755);
  app = await launchApp({ env: { PATH: `${bin}:/usr/bin:/bin` } });
});
after(async () => {
  await app?.close();
  rmSync(work, { recursive: true, force: true });
});

// A server folder with its scenario.
function serverFolder(name, plan) {
  const dir = join(work, name);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'fake.json'), JSON.stringify(plan));
  return dir;
}

test("a server's answers arrive on its channel, then the exit notice when it is stopped", async () => {
  const dir = serverFolder('echo', { then: 'echo' });
  const got = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
    const seen = [];
    const t = window.__TORVANE__;
    const id = t.channel((i, m) => seen.push(m), () => {});
    const wait = (n) => new Promise((r) => { const tick = () => (seen.length >= n ? r() : setTimeout(tick, 20)); tick(); });
    t.invoke("lsp_start", { id: 41, cmd: ["pylsp"], cwd: arguments[0], out: { __channel: id } })
      .then(() => t.invoke("lsp_write", { id: 41, json: '{"jsonrpc":"2.0","id":1,"method":"ping","params":"é"}' }))
      .then(() => wait(1))
      .then(() => t.invoke("lsp_stop", { id: 41 }))
      .then(() => wait(2))
      .then(() => t.invoke("lsp_write", { id: 41, json: "{}" }).catch((e) => String(e)))
      .then((late) => done({ seen, late }), (e) => done({ error: String(e) }));`,
    dir,
  );
  assert.deepEqual(got, {
    seen: ['{"jsonrpc":"2.0","id":1,"method":"ping","params":"é"}', EXIT_NOTICE],
    late: 'The language server is not running',
  });
  assert.equal(alive(Number(readFileSync(join(dir, 'pid.txt'), 'utf8'))), false);
});

test('only the known server command lines start, in an absolute folder', async () => {
  for (const [cmd, cwd, sentence] of [
    [['sh', '-c', 'touch ' + join(work, 'ran')], work, 'Unknown language server command'],
    [['pylsp', '--x'], work, 'Unknown language server command'],
    [[], work, 'No language server command'],
    [['pylsp'], 'relative', "The language server's folder must be an absolute path"],
    [['gopls'], work, 'Cannot start gopls: No such file or directory (os error 2)'],
  ]) {
    await assert.rejects(app.invoke('lsp_start', { id: 42, cmd, cwd, out: { __channel: 0 } }), (e) => e.message === sentence, JSON.stringify(cmd));
  }
  assert.equal(existsSync(join(work, 'ran')), false);
});

test('a command line and a terminal start in the folder, and the answer does not wait', async () => {
  const folder = join(work, 'tool dir');
  mkdirSync(folder);
  assert.equal(await app.invoke('sys_run', { drive: 'C', path: segs(folder), line: 'sleep 1; touch done' }), null);
  assert.equal(existsSync(join(folder, 'done')), false);
  assert.ok(await eventually(() => existsSync(join(folder, 'done'))));
  assert.equal(await app.invoke('sys_terminal', { drive: 'C', path: segs(folder) }), null);
  assert.ok(await eventually(() => existsSync(join(work, 'terminal.log'))));
  assert.equal(readFileSync(join(work, 'terminal.log'), 'utf8'), `x-terminal-emulator 0 ${folder}\n`);
  await assert.rejects(app.invoke('sys_terminal', { drive: 'C', path: segs(join(folder, 'missing')) }), /^Error: The working folder was not found\.$/);
});

test('quitting stops every server that still runs', async () => {
  const dirs = ['q1', 'q2', 'q3'].map((name) => serverFolder(name, { then: 'wait', child: true }));
  for (const [n, dir] of dirs.entries()) {
    assert.equal(await app.invoke('lsp_start', { id: 50 + n, cmd: ['pylsp'], cwd: dir, out: { __channel: 0 } }), null);
  }
  assert.ok(await eventually(() => dirs.every((d) => existsSync(join(d, 'child.txt')))));
  const pids = dirs.flatMap((d) => [readFileSync(join(d, 'pid.txt'), 'utf8'), readFileSync(join(d, 'child.txt'), 'utf8')]).map(Number);
  assert.ok(pids.every(alive));
  // The window closes as a person closes it; the program ends by itself.
  app.invoke('plugin:window|destroy').catch(() => {});
  await app.exited;
  assert.ok(await eventually(() => !pids.some(alive)), 'a server or its child outlived the program');
});
