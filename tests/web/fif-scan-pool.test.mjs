// The pool of scanning workers of find in files, with node worker threads
// standing in for the page's Web Workers: the same results as matching in
// place, a time budget per file rather than per batch, and the end of a
// search ending its workers.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { nodeWorker as makeNodeWorker } from './fixtures/node-worker.mjs';

import { createScanPool } from '../../web/search/fif-scan-pool.js';
import { scanBatch } from '../../web/search/fif.js';
import { encodeText } from '../../web/encodings/encoding.js';

const TOO_SLOW = 'The search was stopped: the regular expression takes too long. Try a simpler pattern.';

const nodeWorker = (started) => makeNodeWorker(new URL('./fixtures/fif-scan-worker-node.mjs', import.meta.url), started);

// A batch as the back end packs it: the sizes, then the contents back to back.
function batchOf(texts, query, options) {
  const parts = texts.map((t) => (typeof t === 'string' ? new TextEncoder().encode(t) : t));
  const bytes = new Uint8Array(parts.reduce((s, p) => s + p.length, 0));
  let at = 0;
  for (const p of parts) {
    bytes.set(p, at);
    at += p.length;
  }
  return { bytes, sizes: parts.map((p) => p.length), query, options };
}

const opts = (more = {}) => ({ caseSensitive: false, wholeWord: false, regex: true, ...more });

describe('scan pool', () => {
  let pool;
  afterEach(() => pool?.dispose());

  test('batches matched at once in the workers answer what matching in place does, each its own', async () => {
    const started = [];
    pool = createScanPool({ size: 3, createWorker: nodeWorker(started) });
    const texts = ['one two\r\nONE', encodeText('é one\nx', 'utf-16le', true), '', 'none', `${'x'.repeat(700)}one`];
    const queries = ['o(n)e', '^one', 'one$', '\\bone\\b'];
    const batches = [];
    for (const query of queries) for (const flags of [{}, { caseSensitive: true }]) batches.push([query, opts(flags)]);
    const got = await Promise.all(batches.map(([query, options]) => pool(batchOf(texts, query, options))));
    const want = batches.map(([query, options]) => scanBatch(batchOf(texts, query, options)));
    assert.deepEqual(got, want);
    assert.equal(started.length, 3, 'no more workers than the pool size');
    assert.ok(want.flat().some((r) => r && r.count > 1));
  });

  test('the budget is per file: a long batch of quick files passes, one catastrophic file stops the search', async () => {
    // Files of tens of milliseconds each (the pattern backtracks over every
    // start), as many as make the batch take three budgets; the budget is
    // far above one file's time even with every core busy.
    const file = 'x'.repeat(3000);
    const t0 = performance.now();
    scanBatch(batchOf([file, file, file, file], 'x*y', opts()));
    const each = Math.max(0.5, (performance.now() - t0) / 4);
    const budgetMs = Math.max(600, 20 * each);
    pool = createScanPool({ size: 1, budgetMs, createWorker: nodeWorker() });
    await pool(batchOf(['warm'], 'w', opts({ regex: false })));
    const quick = Array.from({ length: Math.ceil((3 * budgetMs) / each) }, () => file);
    const res = await pool(batchOf(quick, 'x*y', opts()));
    assert.deepEqual(
      res,
      quick.map(() => null),
    );
    const catastrophic = batchOf(['fine', `${'a'.repeat(40)}b`, 'never reached'], '(a+)+$', opts());
    await assert.rejects(pool(catastrophic), { message: TOO_SLOW });
    // The pool goes on with a fresh worker.
    assert.deepEqual(await pool(batchOf(['aab'], 'a+b', opts())), scanBatch(batchOf(['aab'], 'a+b', opts())));
  });

  test('dispose ends the workers and rejects a batch still being matched', async () => {
    const started = [];
    pool = createScanPool({ size: 1, budgetMs: 60000, createWorker: nodeWorker(started) });
    const pending = pool(batchOf([`${'a'.repeat(40)}b`], '(a+)+$', opts()));
    const queued = pool(batchOf(['x'], 'x', opts()));
    pool.dispose();
    await assert.rejects(pending, { name: 'AbortError' });
    await assert.rejects(queued, { name: 'AbortError' });
    assert.equal(started[0].terminated, true);
  });
});
