// The matching worker in a real browser: a catastrophic regular expression
// costs only the worker, the page keeps running, and the search ends at its
// budget with the sentence for the user; the built page ships the worker.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

test('a catastrophic pattern on a long line leaves the page responsive', async () => {
  const page = await site.newPage();
  await page.goto(site.url + '/index.html');
  const got = await page.evaluate(async () => {
    const { createMatchRunner } = await import('/src/search/match-runner.js');
    const runner = createMatchRunner({ budgetMs: 1500 });
    const quick = await runner.run('one two one', 'o', {});
    let ticks = 0;
    const ticker = setInterval(() => ticks++, 25);
    const t0 = performance.now();
    let message = null;
    try {
      await runner.run('a'.repeat(5000) + 'b', '(a+)+$', { regex: true });
    } catch (err) {
      message = err.message;
    }
    clearInterval(ticker);
    const after = await runner.run('aab', 'a+', { regex: true });
    runner.dispose();
    return { quick: quick.length, message, ticks, ms: performance.now() - t0, after: after.map((m) => [m.start, m.end]) };
  });
  assert.equal(got.quick, 3);
  assert.equal(got.message, 'The search was stopped: the regular expression takes too long. Try a simpler pattern.');
  assert.ok(got.ticks >= 10, `timers ran ${got.ticks} times during the search`);
  assert.ok(got.ms < 10000);
  assert.deepEqual(got.after, [[0, 2]]);
  const built = await page.evaluate(async () => (await fetch('/assets/match-worker.js')).status);
  assert.equal(built, 200);
  await page.close();
});
