// The matching worker under its time budget, with a node worker thread
// standing in for the page's Web Worker.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { nodeWorker as makeNodeWorker } from './fixtures/node-worker.mjs';

import { EditorState } from '@codemirror/state';
import { LOAD_IN_PARTS, LOAD_PART, changeEdits, createMatchRunner } from '../../web/search/match-runner.js';
import { applyEdits, matchRequests, runMatchJob } from '../../web/search/match-job.js';
import { findMatches } from '../../web/search/matcher.js';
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

  test('a worker slow to begin (a busy machine starting it) is not charged to the budget', async () => {
    // The request reaches the worker's side only after ten budgets.
    const w = inThread();
    const post = w.postMessage;
    w.postMessage = (m) => setTimeout(() => post(m), 500);
    runner = createMatchRunner({ budgetMs: 50, createWorker: () => w });
    assert.deepEqual(await runner.run('one two one', 'one', {}), [
      { start: 0, end: 3 },
      { start: 8, end: 11 },
    ]);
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

// A document as the search feature hands it to the runner, over a
// CodeMirror state: its snapshot is the state's text.
const docSource = (owner, state) => ({ owner, snapshot: state.doc, text: () => state.doc.toString() });

// Workers that record every request posted to them: `made` the workers,
// `posted` the requests in order (text by its length).
function recordingWorkers(make) {
  const made = [];
  const posted = [];
  const create = () => {
    const w = make();
    const post = w.postMessage.bind(w);
    w.postMessage = (m, transfer) => {
      posted.push({ worker: made.indexOf(w), text: m.text?.length, edits: m.edits?.length, release: !!m.release });
      post(m, transfer);
    };
    made.push(w);
    return w;
  };
  return { create, made, posted };
}

// The worker's side run in this thread, each request in a later task, as a worker gets it.
const inThread = () => {
  const w = { onmessage: null, terminated: false, terminate: () => (w.terminated = true) };
  const receive = matchRequests((reply) => setTimeout(() => !w.terminated && w.onmessage?.({ data: structuredClone(reply) }), 0));
  w.postMessage = (m) => {
    const copy = structuredClone(m);
    setTimeout(() => !w.terminated && receive(copy), 0);
  };
  return w;
};

function lines(n, every = 50) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(`${i}: the quick brown fox${i % every === 7 ? ' needle' + (i % 10) : ''} jumps`);
  return out.join('\n');
}

describe('the text the worker keeps', () => {
  let runner;
  afterEach(() => runner?.dispose());
  const RE = { regex: true };

  test('is sent once for queries on one snapshot, then as the edits noted, then again when they are not known', async () => {
    const w = recordingWorkers(inThread);
    runner = createMatchRunner({ createWorker: w.create });
    const [a, b] = [{ name: 'a' }, { name: 'b' }];
    const states = new Map([
      [a, EditorState.create({ doc: lines(2000) })],
      [b, EditorState.create({ doc: lines(300, 9) })],
    ]);
    const edit = (owner, changes) => {
      const before = states.get(owner);
      const tr = before.update({ changes });
      states.set(owner, tr.state);
      runner.noteEdits(owner, before.doc, tr.state.doc, changeEdits(tr.changes));
    };
    const whole = (owner) => states.get(owner).doc.length;
    // [document, query, what happens first, what is sent: text length or undefined, change sets or undefined]
    const steps = [
      [a, 'n', null, whole, undefined],
      [a, 'ne', null, undefined, undefined],
      [a, 'needle\\d', null, undefined, undefined],
      [
        a,
        'needle\\d',
        () => {
          edit(a, [
            { from: 3, to: 8, insert: 'needle7 ' },
            { from: 400, insert: 'x\nneedle1' },
          ]);
          edit(a, { from: 0, to: 2 });
        },
        undefined,
        2,
      ],
      [a, 'needle\\d$', null, undefined, undefined],
      // Edits of another document than the one held change nothing.
      [a, '^\\d+: the', () => edit(b, { from: 0, insert: 'needle' }), undefined, undefined],
      // A text no edit was noted for (a reload): the whole text.
      [a, 'needle', () => states.set(a, EditorState.create({ doc: lines(1500, 30) })), whole, undefined],
      // An edit too long to send as edits: the whole text.
      [a, 'needle', () => edit(a, { from: 10, insert: lines(600) }), whole, undefined],
      // Another document, then back: each time its text.
      [b, 'needle', null, whole, undefined],
      [a, 'needle', null, whole, undefined],
      // Let go of when the bar closes: the text again.
      [a, 'needle', () => runner.release(), whole, undefined],
    ];
    for (const [owner, query, before, text, edits] of steps) {
      before?.();
      const state = states.get(owner);
      const from = w.posted.length;
      const got = await runner.run(docSource(owner, state), query, RE);
      assert.deepEqual(got, findMatches(state.doc.toString(), query, RE), query);
      const sent = w.posted.slice(from).filter((m) => !m.release);
      assert.equal(sent.length, 1, `${query}: one request`);
      assert.equal(sent[0].text, typeof text === 'function' ? text(owner) : text, `${query}: the text sent`);
      assert.equal(sent[0].edits, edits, `${query}: the change sets sent`);
    }
    assert.equal(w.made.length, 1);
  });

  test('queries typed faster than the worker answers supersede each other without sending the text again', async () => {
    const started = [];
    const w = recordingWorkers(nodeWorker(started));
    // A grace no busy machine runs out: the worker must drop the old queries at its looks.
    runner = createMatchRunner({ graceMs: 60000, createWorker: w.create });
    const owner = {};
    // Long enough that each query is still being matched when the next comes.
    const state = EditorState.create({ doc: lines(200000, 2) });
    const source = docSource(owner, state);
    const typed = ['n', 'ne', 'nee', 'need', 'needl', 'needle'].map((q) =>
      runner.run(source, q, RE).then(
        (v) => v,
        (e) => e.name,
      ),
    );
    const answers = await Promise.all(typed);
    assert.deepEqual(answers.slice(0, -1), Array(5).fill('AbortError'));
    assert.deepEqual(answers.at(-1), findMatches(state.doc.toString(), 'needle', RE));
    assert.deepEqual(
      w.posted.map((m) => m.text),
      [state.doc.length, undefined, undefined, undefined, undefined, undefined],
    );
    assert.equal(started.length, 1);
    assert.equal(started[0].terminated, false);
  });

  test('a superseded query that holds the worker past the grace gets a new worker, which gets the text', async () => {
    const started = [];
    const w = recordingWorkers(nodeWorker(started));
    runner = createMatchRunner({ budgetMs: 10000, graceMs: 200, createWorker: w.create });
    const owner = {};
    const state = EditorState.create({ doc: CATASTROPHIC.text });
    const stuck = runner.run(docSource(owner, state), CATASTROPHIC.query, CATASTROPHIC.options).catch((e) => e.name);
    const next = runner.run(docSource(owner, state), 'a+b', RE);
    assert.equal(await stuck, 'AbortError');
    assert.deepEqual(await next, findMatches(CATASTROPHIC.text, 'a+b', RE));
    assert.deepEqual(
      w.posted.map((m) => [m.worker, m.text]),
      [
        [0, CATASTROPHIC.text.length],
        [0, undefined],
        [1, CATASTROPHIC.text.length],
      ],
    );
    assert.equal(started[0].terminated, true);
  });

  test('a long text goes in parts and is never joined here; queries meanwhile follow it; plain offsets match in place', async () => {
    const posted = [];
    runner = createMatchRunner({
      createWorker: () => {
        const w = inThread();
        const post = w.postMessage;
        w.postMessage = (m) => {
          posted.push({ part: m.part?.length, text: m.text?.length, query: m.query });
          post(m);
        };
        return w;
      },
    });
    const state = EditorState.create({ doc: lines(150000, 3) });
    const doc = state.doc;
    assert.ok(doc.length > LOAD_IN_PARTS);
    const source = {
      owner: {},
      snapshot: doc,
      text: () => assert.fail('the whole text was joined'),
      reader: () => ({ length: doc.length, slice: (a, b) => doc.sliceString(a, b) }),
    };
    const whole = doc.toString();
    const counts = [];
    // Typed faster than the parts go: the first queries are ended before they are sent.
    const typed = ['n', 'ne', 'needle'].map((q) => runner.run(source, q, {}, { offsets: true, progress: (n) => counts.push(n) }).catch((e) => e.name));
    const got = await Promise.all(typed);
    assert.deepEqual(got.slice(0, 2), ['AbortError', 'AbortError']);
    const want = findMatches(whole, 'needle', {});
    assert.deepEqual(
      [...got[2].starts],
      want.map((m) => m.start),
    );
    assert.deepEqual(
      [...got[2].ends],
      want.map((m) => m.end),
    );
    assert.ok(
      counts.every((n, k) => n <= want.length && (k === 0 || n >= counts[k - 1])),
      `counts ${counts}`,
    );
    const parts = posted.filter((m) => m.part !== undefined);
    assert.ok(parts.length > 1 && parts.every((m) => m.part <= LOAD_PART));
    assert.equal(
      parts.reduce((n, m) => n + m.part, 0),
      doc.length,
    );
    assert.deepEqual(
      posted.filter((m) => m.query !== undefined),
      [{ part: undefined, text: undefined, query: 'needle' }],
    );
    // The text held: the next query sends only itself, and an answer as objects is the default.
    assert.deepEqual(await runner.run(source, 'needle1', {}), findMatches(whole, 'needle1', {}));
    assert.equal(posted.at(-1).query, 'needle1');
    assert.equal(posted.at(-1).text, undefined);
  });

  test('the edits of change sets applied in the worker give the text of the new snapshot', () => {
    let x = 12345;
    const random = (n) => ((x = (x * 1103515245 + 12345) >>> 0) >>> 8) % n;
    const PIECES = ['', 'a', '\n', 'é😀', 'needle\n\n', '\r\n'.slice(1), 'long text '.repeat(20)];
    let state = EditorState.create({ doc: lines(300) });
    for (let round = 0; round < 40; round++) {
      const start = state;
      const sets = [];
      for (let k = 0; k < 1 + random(4); k++) {
        const changes = [];
        for (let at = 0; at < state.doc.length; at += 1 + random(3000)) {
          const to = Math.min(state.doc.length, at + random(40));
          changes.push({ from: at, to, insert: PIECES[random(PIECES.length)] });
          at = to;
        }
        const tr = state.update({ changes });
        sets.push(changeEdits(tr.changes));
        state = tr.state;
      }
      assert.ok(applyEdits(start.doc.toString(), sets) === state.doc.toString(), `round ${round}`);
    }
    assert.equal(changeEdits(null), null);
  });
});
