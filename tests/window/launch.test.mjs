// Launching the program while it runs or starts: a later launch's files are
// held until the page listens for them, and the later launch ends with
// status 0 only once the page has taken them (else with a sentence and a
// failure status). Outside automation no WebKit inspector port opens.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync, mkdtempSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { harness, why, ctl, ready, until, sleep } from './page-kit.mjs';

const CLI_EVENT = 'torvane-cli-args';

// The names of the open documents, sorted.
const openNames = (app) => ctl(app, `return app.docs.map((d) => d.name).sort();`);

// The program, with the folder "work" in its home holding `files` (name to
// text); `duringStart` is also told that folder.
async function launchWithWork(files, options = {}) {
  let work;
  const app = await harness.launchApp({
    ...options,
    beforeStart: ({ home }) => {
      work = join(home, 'work');
      mkdirSync(work);
      for (const [name, text] of Object.entries(files)) writeFileSync(join(work, name), text);
    },
    duringStart: options.duringStart && ((ctx) => options.duringStart({ ...ctx, work })),
  });
  return { app, work };
}

describe('second launch', { skip: harness ? false : why }, () => {
  // When the second launch comes, counted from the moment the first owns
  // its bus name (the earliest a hand-over can happen): at once, while the
  // window and the web view are made, while the page loads, while it starts.
  for (const delay of [0, 200, 500, 1500]) {
    test(`a second launch ${delay} ms into the start-up opens its files and exits 0`, async () => {
      const { app } = await launchWithWork(
        { 'late.txt': 'late\n', 'late two.txt': 'two\n' },
        {
          duringStart: async ({ launchSecond, nameOwned, work }) => {
            await nameOwned();
            if (delay) await sleep(delay);
            return launchSecond(['late.txt', 'late two.txt'], { cwd: work, killAfterMs: 60000 });
          },
        },
      );
      try {
        const second = await app.duringStart;
        assert.equal(second.code, 0, second.stderr);
        assert.equal(second.stderr, '');
        await ready(app);
        await until(app, `return ['late.txt', 'late two.txt'].every((n) => app.docs.some((d) => d.name === n));`, 'both files open');
        assert.equal(await app.countWindows(), 1);
      } finally {
        await app.close();
      }
    });
  }

  test('a launch waits while the page does not listen and exits 0 only once the page took its files', async () => {
    const { app, work } = await launchWithWork({ 'held.txt': 'held\n' });
    try {
      await ready(app);
      // The back end hears that the page stopped listening (the page's own
      // listener stays, so listening again resumes delivery to it).
      await app.invoke('plugin:event|unlisten', { event: CLI_EVENT });
      let ended = false;
      const second = app.launchSecond(['held.txt'], { cwd: work }).then((r) => ((ended = true), r));
      // Not something to wait for: the launch must still be waiting a while
      // later (the fault answered within about 100 ms).
      await sleep(1500);
      assert.equal(ended, false, 'the launch ended before the page took its file');
      assert.ok(!(await openNames(app)).includes('held.txt'));

      await app.invoke('plugin:event|listen', { event: CLI_EVENT });
      const result = await second;
      assert.equal(result.code, 0, result.stderr);
      await until(app, `return app.docs.some((d) => d.name === 'held.txt');`, 'held.txt open');
    } finally {
      await app.close();
    }
  });

  test('a launch is answered when the page received its files, not when they were sent', async () => {
    const { app, work } = await launchWithWork({ 'sent.txt': 'sent\n' });
    try {
      await ready(app);
      // The page listens, but its process is stopped: the files are on their way.
      const web = descendants(app.process.pid).filter((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProc'));
      assert.ok(web.length > 0, 'no web process found');
      for (const pid of web) process.kill(pid, 'SIGSTOP');
      let ended = false;
      let second;
      try {
        second = app.launchSecond(['sent.txt'], { cwd: work }).then((r) => ((ended = true), r));
        await sleep(1500);
        assert.equal(ended, false, 'the launch ended before the page received its file');
      } finally {
        for (const pid of web) process.kill(pid, 'SIGCONT');
      }
      const result = await second;
      assert.equal(result.code, 0, result.stderr);
      await until(app, `return app.docs.some((d) => d.name === 'sent.txt');`, 'sent.txt open');
    } finally {
      await app.close();
    }
  });

  test('a launch while the page reloads opens its file in the new page', async () => {
    const { app, work } = await launchWithWork({ 'reload.txt': 'reload\n' });
    try {
      await ready(app);
      await app.script(`document.querySelector('#app').dataset.boot = 'old page'; location.reload(); return null;`);
      const second = await app.launchSecond(['reload.txt'], { cwd: work });
      assert.equal(second.code, 0, second.stderr);
      await ready(app);
      await until(app, `return app.docs.some((d) => d.name === 'reload.txt');`, 'reload.txt open in the new page');
    } finally {
      await app.close();
    }
  });

  test('a launch whose files the page never takes fails with a sentence, and they do not open later', async () => {
    const { app, work } = await launchWithWork({ 'never.txt': 'never\n', 'probe.txt': 'probe\n' }, { env: { TORVANE_TEST_HANDOVER_WAIT_MS: '2000' } });
    try {
      await ready(app);
      await app.invoke('plugin:event|unlisten', { event: CLI_EVENT });
      const refused = await app.launchSecond(['never.txt'], { cwd: work });
      assert.equal(refused.code, 1);
      assert.equal(refused.stderr.trim(), 'Torvane: The running Torvane did not open the files: its window was not ready within 2 seconds.');

      // Listening again delivers what is held; a later launch's probe file
      // opening shows the refused list is not among it.
      await app.invoke('plugin:event|listen', { event: CLI_EVENT });
      const probe = await app.launchSecond(['probe.txt'], { cwd: work });
      assert.equal(probe.code, 0, probe.stderr);
      await until(app, `return app.docs.some((d) => d.name === 'probe.txt');`, 'probe.txt open');
      assert.ok(!(await openNames(app)).includes('never.txt'));
    } finally {
      await app.close();
    }
  });
});

// Every process below `pid`, by the parent links of /proc.
function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      /* gone meanwhile */
    }
  }
  const found = [];
  const walk = (p) => {
    for (const [child, parent] of parents) {
      if (parent === p) {
        found.push(child);
        walk(child);
      }
    }
  };
  walk(pid);
  return found;
}

const portOpen = (port) =>
  new Promise((resolvePort) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolvePort(true);
    });
    socket.once('error', () => resolvePort(false));
  });

describe('inspector', { skip: harness ? false : why }, () => {
  test('outside automation the inspector variables open no port and reach no child process', async () => {
    const [httpPort, remotePort] = await harness.freePorts(2);
    const home = mkdtempSync(join(tmpdir(), 'tv-home-'));
    const x = await harness.startDisplay();
    const bus = await harness.startBus();
    const app = spawn(harness.BINARY, [], {
      env: {
        PATH: process.env.PATH,
        HOME: home,
        USER: process.env.USER || 'root',
        LANG: 'C.UTF-8',
        DISPLAY: x.display,
        DBUS_SESSION_BUS_ADDRESS: bus.address,
        XDG_RUNTIME_DIR: home,
        NO_AT_BRIDGE: '1',
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${httpPort}`,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${remotePort}`,
      },
      cwd: home,
      stdio: 'ignore',
    });
    const windowTitles = () =>
      new Promise((resolveTitles) => {
        const child = spawn('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: x.display } });
        let out = '';
        child.stdout.on('data', (c) => (out += c));
        child.on('exit', () => resolveTitles([...out.matchAll(/^\s*0x[0-9a-f]+ "(.*)":/gm)].map((m) => m[1])));
      });
    try {
      // The page titles the window after its document once it has started:
      // the web context, the web process and any inspector server exist by then.
      const end = performance.now() + 30000;
      while (!(await windowTitles()).some((t) => t.endsWith(' - Torvane'))) {
        assert.ok(performance.now() < end, 'the page did not start');
        await sleep(100);
      }
      assert.equal(await portOpen(httpPort), false, 'the inspector HTTP server listens');
      assert.equal(await portOpen(remotePort), false, 'the remote inspector listens');
      const children = descendants(app.pid);
      assert.ok(children.length > 0, 'no web process found');
      for (const pid of children) {
        let environ = '';
        try {
          environ = readFileSync(`/proc/${pid}/environ`, 'utf8');
        } catch {
          continue;
        }
        assert.ok(!environ.split('\0').some((v) => v.startsWith('WEBKIT_INSPECTOR')), `process ${pid} got an inspector variable`);
      }
    } finally {
      for (const p of [app, bus.child, x.child]) p.kill('SIGKILL');
      rmSync(home, { recursive: true, force: true });
    }
  });
});
