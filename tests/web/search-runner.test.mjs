// The matching worker under its time budget, with a node worker thread
// standing in for the page's Web Worker.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { nodeWorker as makeNodeWorker } from './fixtures/node-worker.mjs';

import { createMatchRunner } from '../../web/search/match-runner.js';
import { runMatchJob } from '../../web/search/match-job.js';
import { loadLanguage, translate } from '../../web/i18n/index.js';

const TOO_SLOW = 'The search was stopped: the regular expression takes too long. Try a simpler pattern.';

const nodeWorker = (started) => makeNodeWorker(new URL('./fixtures/match-worker-node.mjs', import.meta.url), started);

const CATASTROPHIC = { text: 'a'.repeat(40) + 'b', query: '(a+)+$', options: { regex: true } };

describe('match runner', () => {
  let runner;
  afterEach(async () => {
    runner?.dispose();
    await loadLanguage('en');
  });

  test('answers the matches of the worker', async () => {
    runner = createMatchRunner({ createWorker: nodeWorker() });
    const got = await runner.run('one two one', 'one', {});
    assert.deepEqual(got, [
      { start: 0, end: 3 },
      { start: 8, end: 11 },
    ]);
    assert.deepEqual(await runner.run('x', '', {}), []);
  });

  test('a catastrophic pattern is stopped at the budget; the window stays responsive; the next search works', async () => {
    const started = [];
    runner = createMatchRunner({ budgetMs: 1500, createWorker: nodeWorker(started) });
    let ticks = 0;
    const ticker = setInterval(() => ticks++, 20);
    // Unstopped, this pattern would run for years on these 41 characters: the
    // answer itself shows the budget ended it.
    await assert.rejects(runner.run(CATASTROPHIC.text, CATASTROPHIC.query, CATASTROPHIC.options), { message: TOO_SLOW });
    clearInterval(ticker);
    assert.ok(ticks >= 5, `the main thread ran ${ticks} timer ticks meanwhile`);
    assert.equal(started[0].terminated, true);
    assert.deepEqual(await runner.run('aab', 'a+', { regex: true }), [{ start: 0, end: 2, groups: ['aa'], named: undefined }]);
    assert.equal(started.length, 2);
  });

  test('the sentence is translated', async () => {
    await loadLanguage('fr');
    runner = createMatchRunner({ budgetMs: 100, createWorker: nodeWorker() });
    const want = translate(TOO_SLOW);
    assert.notEqual(want, TOO_SLOW);
    await assert.rejects(runner.run(CATASTROPHIC.text, CATASTROPHIC.query, CATASTROPHIC.options), { message: want });
  });

  test('a new search supersedes a pending one', async () => {
    runner = createMatchRunner({ budgetMs: 10000, createWorker: nodeWorker() });
    const first = runner.run(CATASTROPHIC.text, CATASTROPHIC.query, CATASTROPHIC.options);
    const second = runner.run('abc', 'b', {});
    await assert.rejects(first, { name: 'AbortError' });
    assert.deepEqual(await second, [{ start: 1, end: 2 }]);
  });

  test('without workers the match runs in place', async () => {
    const saved = globalThis.Worker;
    delete globalThis.Worker;
    try {
      runner = createMatchRunner();
      assert.deepEqual(await runner.run('abc', 'c', {}), [{ start: 2, end: 3 }]);
    } finally {
      if (saved) globalThis.Worker = saved;
    }
  });

  test('the job answers its id and never throws', () => {
    assert.deepEqual(runMatchJob({ id: 4, text: 'aa', query: 'a', options: {} }), {
      id: 4,
      matches: [
        { start: 0, end: 1 },
        { start: 1, end: 2 },
      ],
    });
    assert.deepEqual(runMatchJob(undefined), { id: undefined, matches: [] });
  });
});
