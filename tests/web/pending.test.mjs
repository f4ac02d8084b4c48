import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cancelLater, later, pendingWork, track, whenBegins, whenIdle } from '../../web/shell/pending.js';
import { yieldToLoop } from '../../web/shell/yield.js';

// Records the order in which things happen against the moment idle resolves.
async function idleAfter(log) {
  await whenIdle(5000);
  log.push('idle');
  return log;
}

test('idle waits for timers, the promises they answer, chained work and slices', async (t) => {
  const cases = [
    {
      name: 'a debounce',
      start: (log) => later(() => log.push('ran'), 30),
    },
    {
      name: 'a timer whose work goes on in a promise',
      start: (log) => later(() => new Promise((r) => setTimeout(r, 60)).then(() => log.push('ran')), 0),
    },
    {
      name: 'a timer that arms the next one',
      start: (log) => later(() => later(() => log.push('ran'), 20), 20),
    },
    {
      name: 'work that begins in a plain timer just after a slice ends',
      // The plain timer is not counted; the quiet frame must still see the
      // work it starts, since it begins before the frame is over.
      start: (log) => later(() => setTimeout(() => track(new Promise((r) => setTimeout(r, 80)).then(() => log.push('ran'))), 0), 0),
    },
    {
      name: 'slices of long work',
      start: (log) =>
        (async () => {
          for (let i = 0; i < 50; i++) await yieldToLoop('a test slice');
          log.push('ran');
        })(),
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const log = [];
      c.start(log);
      assert.deepEqual(await idleAfter(log), ['ran', 'idle']);
      assert.deepEqual(pendingWork(), []);
    });
  }
});

test('cancelled and failing work leaves the count, so idle is not held for ever', async () => {
  const cancelled = later(() => assert.fail('a cancelled timer ran'), 10);
  cancelLater(cancelled);
  cancelLater(cancelled); // twice is harmless
  cancelLater(0);
  later(() => Promise.reject(new Error('a failed save')), 0);
  track(Promise.reject(new Error('a refused bridge call')).catch(() => {}));
  await whenIdle(2000);
  assert.deepEqual(pendingWork(), []);
});

test('a page that never comes to rest is told apart, naming what keeps it busy', async () => {
  let settle;
  track(new Promise((r) => (settle = r)), 'the session save');
  await assert.rejects(whenIdle(100), { message: 'The page did not come to rest; still busy with: the session save' });
  settle();
  await whenIdle(2000);
});

test('a test can act between two slices of long work', async () => {
  let slices = 0;
  let seen = -1;
  const first = whenBegins('a slice of the test');
  const work = (async () => {
    for (let i = 0; i < 5; i++) {
      slices += 1;
      await yieldToLoop('a slice of the test');
    }
  })();
  await first;
  seen = slices;
  await work;
  assert.equal(seen, 1, 'the hook resolves at the first slice, before the work goes on');
});
