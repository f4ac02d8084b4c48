// Two launches close together: whenever the second one starts, and whether
// or not its input and output are pipes nobody serves, it hands its file to
// the first and exits 0 within its limit, the first keeps running as the one
// instance and opens the file, and one window is on the screen. The first
// never hands over to a later launch that overtook it on its way to the bus.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { harness, why, ready, until } from './page-kit.mjs';
import { until as waitUntil } from '../wait-kit.mjs';

// A second launch waits at most 90 s for the first's answer; past this it
// counts as hung.
const HUNG_AFTER_MS = 100000;

// Waits for `condition` (an async function), polling every 20 ms; fails naming `what`.
const waitFor = (condition, what, ms = 60000) => waitUntil(condition, what, ms, 20);

// When the second launch starts. `during` runs while the first starts (its
// answer is the second launch's result); `after` once the first's page is up.
const WHEN = [
  {
    name: 'before the first reaches the bus, the second claiming the name first',
    rounds: 2,
    held: 'before-exec',
    during: async ({ second, resume, nameOwner, pid, exited }) => {
      let child;
      const result = second({ env: { TORVANE_TEST_HOLD_BEFORE_COMMIT: '1' }, onStart: (c) => (child = c) });
      // The later launch owns the name, and is held before it keeps it for
      // good (or, without that step, goes on to open its window).
      await waitFor(async () => child && (await nameOwner()) === child.pid, 'the second launch owned the name');
      await waitFor(async () => harness.isStopped(child.pid) || (await windowShown()), 'the second launch held or shown');
      await resume();
      await waitFor(async () => exited() || (await nameOwner()) === pid, 'the first launch took the name');
      if (harness.isStopped(child.pid)) process.kill(child.pid, 'SIGCONT');
      return result;
    },
  },
  {
    name: 'while the first is on its way to the bus',
    rounds: 2,
    held: 'after-exec',
    during: async ({ second, resume, nameOwner }) => {
      let child;
      const result = second({ onStart: (c) => (child = c) });
      await waitFor(async () => child && (await nameOwner()) === child.pid, 'the second launch owned the name');
      await resume();
      return result;
    },
  },
  { name: 'at once', rounds: 3, during: ({ second }) => second() },
  {
    name: 'once the first owns its name',
    rounds: 1,
    during: async ({ second, nameOwned }) => {
      await nameOwned();
      return second();
    },
  },
  {
    name: 'while the first window maps',
    rounds: 1,
    during: async ({ second }) => {
      await waitFor(windowShown, 'the window shown');
      return second();
    },
  },
  { name: 'once the page has loaded', rounds: 1, after: ({ second }) => second() },
  {
    name: 'while the page is busy',
    rounds: 1,
    after: async ({ app, second }) => {
      const busy = app.script('const end = performance.now() + 3000; while (performance.now() < end); return true;');
      const result = second();
      await busy;
      return result;
    },
  },
];

// Set per launch: whether the program's window is on its display.
let windowShown = async () => false;

describe('racing launches', { skip: harness ? false : why }, () => {
  for (const when of WHEN) {
    for (const blocked of [false, true]) {
      for (let round = 1; round <= when.rounds; round++) {
        test(`a second launch ${when.name}${blocked ? ', its input and output blocked' : ''} hands over (round ${round})`, async () => {
          let work;
          let startedAt;
          const second =
            (ctx) =>
            (extra = {}) => {
              startedAt = performance.now();
              return ctx.launchSecond(['race.txt'], { cwd: work, blocked, killAfterMs: HUNG_AFTER_MS, ...extra });
            };
          const app = await harness.launchApp({
            held: when.held,
            beforeStart: ({ home }) => {
              work = join(home, 'work');
              mkdirSync(work);
              writeFileSync(join(work, 'race.txt'), 'race\n');
            },
            duringStart:
              when.during &&
              ((ctx) => {
                windowShown = async () => (await countWindows(ctx.display)) > 0;
                return when.during({ ...ctx, second: second(ctx) });
              }),
          });
          try {
            const result = when.during ? await app.duringStart : await when.after({ app, second: second(app) });
            const tookMs = Math.round(result.endedAt - startedAt);
            assert.notEqual(result.code, 'SIGKILL', `the second launch hung (killed after ${tookMs} ms): ${result.stderr}`);
            assert.equal(result.code, 0, `second launch: ${result.stderr}`);
            assert.equal(result.stderr, '');
            assert.equal(app.process.exitCode, null, `the first launch ended (${app.process.exitCode}): ${app.stderr}`);
            assert.equal(await app.nameOwner(), app.process.pid, 'the first launch owns the name');
            await ready(app);
            await until(app, `return app.docs.some((d) => d.name === 'race.txt');`, 'race.txt open in the first window');
            assert.equal(await app.countWindows(), 1);
          } finally {
            await app.close();
          }
        });
      }
    }
  }
});

// Windows of the program on `display` (titled "Torvane" or "… - Torvane").
function countWindows(display) {
  return new Promise((resolveCount) => {
    const child = spawn('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display } });
    let out = '';
    // A display that does not answer counts as showing nothing; the caller's wait goes on.
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    child.stdout.on('data', (c) => (out += c));
    child.on('exit', () => {
      clearTimeout(timer);
      resolveCount(out.split('\n').filter((l) => / "(Torvane|.* - Torvane)":/.test(l)).length);
    });
  });
}
