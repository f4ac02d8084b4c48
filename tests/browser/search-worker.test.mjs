// The matching worker in a real browser: a catastrophic regular expression
// costs only the worker, the page keeps running, and the search ends at its
// budget with the sentence for the user; the built page ships the worker.
// The scanning pool of find in files in real workers, over bytes behind a
// header in a larger buffer as the back end hands them. Find keeps the
// document's text in its worker across queries.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { run, startSite } from './harness.mjs';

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

test('the scan pool of find in files matches batches in real workers as in place, and stops at the budget', async () => {
  const page = await site.newPage();
  await page.goto(site.url + '/index.html');
  const got = await page.evaluate(async () => {
    const { createScanPool } = await import('/src/search/fif-scan-pool.js');
    const { scanBatch } = await import('/src/search/fif.js');
    const texts = ['one\r\ntwo one', 'nothing', '\ufeffONE', 'x'.repeat(900) + 'one'];
    // The bytes sit behind a header in a larger buffer, as the back end's answer does.
    const parts = texts.map((t) => new TextEncoder().encode(t));
    const whole = new Uint8Array(12 + parts.reduce((s, p) => s + p.length, 0));
    let at = 12;
    for (const p of parts) whole.set(p, (at += p.length) - p.length);
    const batch = () => ({
      bytes: whole.slice().subarray(12),
      sizes: parts.map((p) => p.length),
      query: 'o(n)e',
      options: { caseSensitive: false, wholeWord: false, regex: true },
    });
    const pool = createScanPool({ size: 2, budgetMs: 1500 });
    const want = scanBatch(batch());
    const [a, b] = await Promise.all([pool(batch()), pool(batch())]);
    let message = null;
    try {
      await pool({ bytes: new TextEncoder().encode('a'.repeat(5000) + 'b'), sizes: [5001], query: '(a+)+$', options: { regex: true } });
    } catch (err) {
      message = err.message;
    }
    const after = await pool(batch());
    pool.dispose();
    return { same: JSON.stringify([a, b, after]) === JSON.stringify([want, want, want]), counts: want.map((r) => r && r.count), message };
  });
  assert.deepEqual(got, {
    same: true,
    counts: [2, null, 1, 1],
    message: 'The search was stopped: the regular expression takes too long. Try a simpler pattern.',
  });
  const built = await page.evaluate(async () => (await fetch('/assets/fif-scan-worker.js')).status);
  assert.equal(built, 200);
  await page.close();
});

test('find with a regular expression sends the text to its worker once per version of the document, and edits after that', async () => {
  // Every request to a worker is noted: what text and edits it carried.
  const page = await site.boot({
    init: () => {
      window.__posted = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (m, ...rest) {
        if (m && 'query' in m) window.__posted.push({ text: m.text?.length ?? null, edits: m.edits?.length ?? null });
        return post.call(this, m, ...rest);
      };
    },
  });
  const got = await run(
    page,
    `if (!app.active) app.panes.newDoc();
    const ed = app.active.editor;
    const lines = [];
    for (let i = 0; i < 40000; i++) lines.push(i + ': the quick brown fox' + (i % 9 === 4 ? ' needle' + (i % 10) : '') + ' jumps');
    ed.setValue(lines.join('\\n'));
    app.search.openSearch(false);
    const options = { ...app.search.searchBar.options(), regex: true };
    const steps = [];
    const find = async (query) => {
      const from = window.__posted.length;
      await app.search.runFind(query, options);
      const want = [...ed.getValue().matchAll(new RegExp(query, 'gi'))].length;
      steps.push({ query, count: app.search.matches.length, want, posted: window.__posted.slice(from) });
    };
    for (const q of ['ne', 'nee', 'needle\\\\d']) await find(q);
    const first = ed.docLength();
    ed.replaceRange(0, 2, 'needle5 ');
    ed.replaceRange(ed.docLength(), ed.docLength(), '\\nneedle3');
    await find('needle\\\\d');
    await find('needle[35]');
    return { steps, first };`,
  );
  assert.deepEqual(
    got.steps.map((s) => [s.query, s.count === s.want && s.count > 0, s.posted]),
    [
      ['ne', true, [{ text: got.first, edits: null }]],
      ['nee', true, [{ text: null, edits: null }]],
      ['needle\\d', true, [{ text: null, edits: null }]],
      ['needle\\d', true, [{ text: null, edits: 2 }]],
      ['needle[35]', true, [{ text: null, edits: null }]],
    ],
  );
  await page.close();
});

// Lines where the needle comes in every case, glued to words, digits and
// underscores, and runs of "a" whose matches of "aa" overlap; the page and
// grep read the same text.
const FIXTURE = `(n) => {
  const lines = [];
  for (let i = 0; i < n; i++) {
    const k = i % 7;
    lines.push(i + ': Needle the quick ' + ['needle', 'NEEDLE', 'needle_x', 'xneedle', 'needle1', 'NeEdLe needle', 'brown'][k] + ' fox ' + 'a'.repeat(1 + (i % 5)) + ' jumps');
  }
  return lines.join('\\n');
}`;

test('a plain query in a long document is matched in the worker, its text sent in parts once after the first search, the counts those of grep', async () => {
  const { execFileSync } = await import('node:child_process');
  const { mkdtempSync, rmSync, writeFileSync } = await import('node:fs');
  const { join } = await import('node:path');
  const { tmpdir } = await import('node:os');
  const lines = 120000;
  const dir = mkdtempSync(join(tmpdir(), 'tv-find-'));
  const file = join(dir, 'long.txt');
  writeFileSync(file, eval(FIXTURE)(lines));
  // [query, case sensitive, whole word]
  const cases = [
    ['needle', false, false],
    ['needle', true, false],
    ['NEEDLE', true, false],
    ['needle', false, true],
    ['aa', false, false],
    ['e the', false, false],
  ];
  const grep = (query, cs, word) => {
    const flags = ['-o', '-b', '-F', ...(cs ? [] : ['-i']), ...(word ? ['-w'] : [])];
    let out = '';
    try {
      out = execFileSync('grep', [...flags, '--', query, file], { maxBuffer: 1 << 28 }).toString();
    } catch (err) {
      if (err.status !== 1) throw err;
    }
    const hits = out.split('\n').filter(Boolean);
    return { count: hits.length, first: hits.length ? Number(hits[0].split(':')[0]) : -1 };
  };
  const page = await site.boot({
    init: () => {
      window.__posted = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (m, ...rest) {
        if (m && ('query' in m || 'part' in m || 'loaded' in m))
          window.__posted.push({ part: m.part?.length ?? null, text: m.text?.length ?? null, query: m.query ?? null });
        return post.call(this, m, ...rest);
      };
    },
  });
  try {
    const got = await run(
      page,
      `if (!app.active) app.panes.newDoc();
      const ed = app.active.editor;
      ed.setValue((${FIXTURE})(arg.lines));
      app.search.openSearch(false);
      const bar = app.search.searchBar;
      const rows = [];
      for (const [query, cs, word] of arg.cases) {
        if ((bar.caseBtn.dataset.on === '1') !== cs) bar.caseBtn.dataset.on = cs ? '1' : '0';
        if ((bar.wordBtn.dataset.on === '1') !== word) bar.wordBtn.dataset.on = word ? '1' : '0';
        bar.findInput.value = query;
        const from = window.__posted.length;
        await app.search.runFind(query, bar.options());
        rows.push({ count: app.search.matches.length, first: ed.selectionStart(), shown: bar.count.textContent, posted: window.__posted.slice(from) });
        // The first search is made in place and then sends the text.
        await app.search.workerLoaded();
      }
      return { rows, all: window.__posted, length: ed.docLength() };`,
      { lines, cases },
    );
    const posted = got.rows.flatMap((r) => r.posted);
    const parts = got.all.filter((m) => m.part !== null);
    assert.ok(parts.length > 1, `the text went in ${parts.length} parts`);
    assert.equal(
      parts.reduce((n, m) => n + m.part, 0),
      got.length,
      'the parts make the whole text, once',
    );
    assert.ok(
      parts.every((m) => m.part <= 1 << 20),
      'no part is longer than a million code units',
    );
    assert.deepEqual(
      posted.filter((m) => m.query !== null),
      cases.slice(1).map(([query]) => ({ part: null, text: null, query })),
      'each query sends only itself',
    );
    assert.deepEqual(
      got.rows.map((r) => [r.count, r.first, r.shown]),
      cases.map(([query, cs, word]) => {
        const want = grep(query, cs, word);
        return [want.count, want.first, `1 / ${want.count}`];
      }),
    );
  } finally {
    await page.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
