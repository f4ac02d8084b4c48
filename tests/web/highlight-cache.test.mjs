// Time-sliced highlighting: the line-token cache, its deadline-bound filling,
// the incremental update after an edit and the continuation driver, run with
// an injected clock and scheduler.
import test from 'node:test';
import assert from 'node:assert/strict';
import { LineTokenCache, SlicedHighlighter, dirtyLines, tokenizeInSlices, SLICE_MS, CLOCK_EVERY } from '../../web/editor/highlight/cache.js';
import { tokenizeDocument, STATE_NONE } from '../../web/editor/highlight/index.js';

// A fake clock that advances by `step` each time it is read.
function fakeClock(step = 0) {
  const clock = { t: 0, reads: 0 };
  clock.now = () => {
    clock.reads++;
    const v = clock.t;
    clock.t += step;
    return v;
  };
  return clock;
}

// A manual scheduler: callbacks run only when `flush` is called.
function manualScheduler() {
  const queue = [];
  let id = 0;
  return {
    queue,
    schedule: (fn) => {
      const h = ++id;
      queue.push({ h, fn });
      return h;
    },
    cancel: (h) => {
      const i = queue.findIndex((e) => e.h === h);
      if (i >= 0) queue.splice(i, 1);
    },
    flushOne() {
      const e = queue.shift();
      if (e) e.fn();
      return !!e;
    },
  };
}

const lines = (text) => text.split('\n');
const sameAsDocument = (cache, lang, text) => {
  const doc = tokenizeDocument(lang, text);
  assert.equal(cache.length, doc.lines.length);
  assert.deepEqual(cache.tokens, doc.lines);
  assert.deepEqual(cache.states, doc.states);
};

function bigC(n) {
  const out = [];
  for (let i = 0; i < n; i++) {
    if (i % 97 === 10) out.push('/* open');
    else if (i % 97 === 13) out.push('close */ int x;');
    else out.push(`int v${i} = ${i}; // line ${i}`);
  }
  return out.join('\n');
}

test('fill without a deadline caches every line like tokenizeDocument', () => {
  const text = bigC(1000);
  const ls = lines(text);
  const cache = new LineTokenCache('c');
  assert.equal(
    cache.fill((i) => ls[i], ls.length, ls.length - 1),
    true,
  );
  sameAsDocument(cache, 'c', text);
  // A target past the end is clamped to the last line.
  const c2 = new LineTokenCache('c');
  assert.equal(
    c2.fill((i) => ls[i], ls.length, 10 ** 9),
    true,
  );
  assert.equal(c2.length, ls.length);
});

test('fill stops only at non-zero multiples of 256 after the deadline', () => {
  const ls = lines(bigC(2000));
  const clock = fakeClock(1); // every read is 1 ms later
  const cache = new LineTokenCache('c');
  // Deadline already passed: the first check is at line 256.
  assert.equal(
    cache.fill((i) => ls[i], ls.length, ls.length - 1, -1, clock.now),
    false,
  );
  assert.equal(cache.length, CLOCK_EVERY);
  assert.equal(clock.reads, 1);
  // Resumes from the first uncached line, with the carried state.
  assert.equal(
    cache.fill((i) => ls[i], ls.length, ls.length - 1, -1, clock.now),
    false,
  );
  assert.equal(cache.length, 2 * CLOCK_EVERY);
  // A generous deadline finishes.
  assert.equal(
    cache.fill((i) => ls[i], ls.length, ls.length - 1, Infinity, clock.now),
    true,
  );
  sameAsDocument(cache, 'c', ls.join('\n'));
});

test('the driver spends one slice per pass and continues through the scheduler', () => {
  const ls = lines(bigC(5000));
  const clock = { t: 0 };
  // 1 ms per 64 lines tokenized: the clock is read every 256 lines.
  let reads = 0;
  const now = () => {
    reads++;
    return clock.t;
  };
  const lineAt = (i) => {
    if (i % 64 === 0) clock.t += 1;
    return ls[i];
  };
  const sched = manualScheduler();
  let continues = 0;
  const cache = new LineTokenCache('c');
  const driver = new SlicedHighlighter({
    now,
    schedule: sched.schedule,
    cancel: sched.cancel,
    onContinue: () => {
      continues++;
    },
  });
  assert.equal(driver.pass(cache, lineAt, ls.length, ls.length - 1), false);
  const first = cache.length;
  assert.ok(first > 0 && first % CLOCK_EVERY === 0, `stopped at ${first}`);
  // About SLICE_MS worth of lines (64 lines per ms), rounded up to a check point.
  assert.ok(first >= SLICE_MS * 64 && first <= SLICE_MS * 64 + CLOCK_EVERY, `lines in one slice: ${first}`);
  assert.equal(sched.queue.length, 1);
  assert.equal(driver.continuing, true);
  // A second pass while a continuation is pending (the same task's next
  // drawing pass) neither fills nor starts a second timer: one slice a task.
  assert.equal(driver.pass(cache, lineAt, ls.length, ls.length - 1), false);
  assert.equal(cache.length, first, 'no second slice before the continuation');
  assert.equal(sched.queue.length, 1);
  let passes = 2;
  while (sched.flushOne()) {
    assert.equal(driver.continuing, false);
    passes++;
    driver.pass(cache, lineAt, ls.length, ls.length - 1);
  }
  assert.ok(continues >= 1);
  assert.ok(passes > 2);
  assert.equal(cache.length, ls.length);
  assert.ok(reads > 0);
  sameAsDocument(cache, 'c', ls.join('\n'));
});

test('destroy cancels the pending continuation', () => {
  const ls = lines(bigC(3000));
  const sched = manualScheduler();
  let continued = false;
  const driver = new SlicedHighlighter({
    now: fakeClock(100).now,
    schedule: sched.schedule,
    cancel: sched.cancel,
    onContinue: () => {
      continued = true;
    },
  });
  const cache = new LineTokenCache('c');
  assert.equal(
    driver.pass(cache, (i) => ls[i], ls.length, ls.length - 1),
    false,
  );
  assert.equal(sched.queue.length, 1);
  driver.destroy();
  assert.equal(sched.queue.length, 0);
  assert.equal(sched.flushOne(), false);
  assert.equal(continued, false);
  // After destruction a pass schedules nothing.
  driver.pass(cache, (i) => ls[i], ls.length, ls.length - 1);
  assert.equal(sched.queue.length, 0);
});

test('tokenizeInSlices resolves with the whole document through the scheduler', async () => {
  const text = bigC(4000);
  let slices = 0;
  const sched = [];
  const promise = tokenizeInSlices('c', text, {
    now: fakeClock(5).now,
    schedule: (fn) => {
      sched.push(fn);
      return sched.length;
    },
    onSlice: () => {
      slices++;
    },
  });
  while (sched.length) sched.shift()();
  const cache = await promise;
  assert.ok(slices > 1);
  sameAsDocument(cache, 'c', text);
});

// ---------------------------------------------------------- incremental update

// Apply an edit to a text, then update a fully cached cache incrementally and
// compare with a fresh tokenization of the new text.
function editAndCheck(lang, oldText, from, to, insert, { fullCache = true, cachedLines } = {}) {
  const oldLines = lines(oldText);
  const cache = new LineTokenCache(lang);
  cache.fill((i) => oldLines[i], oldLines.length, fullCache ? oldLines.length - 1 : cachedLines - 1);
  const newText = oldText.slice(0, from) + insert + oldText.slice(to);
  const newLines = lines(newText);
  const lineOf = (text) => (off) => text.slice(0, off).split('\n').length - 1;
  const d = dirtyLines([{ fromA: from, toA: to, fromB: from, toB: from + insert.length }], lineOf(oldText), lineOf(newText), oldLines.length, newLines.length);
  const before = cache.length;
  cache.update((i) => newLines[i], newLines.length, d.firstDirty, d.lastChanged, d.delta);
  // Whatever the update left cached must be correct; fill the rest and compare.
  const doc = tokenizeDocument(lang, newText);
  assert.deepEqual(cache.tokens, doc.lines.slice(0, cache.length));
  assert.deepEqual(cache.states, doc.states.slice(0, cache.length));
  cache.fill((i) => newLines[i], newLines.length, newLines.length - 1);
  sameAsDocument(cache, lang, newText);
  return { cache, before, d };
}

test('an edit inside one line re-tokenizes only until the states meet again', () => {
  const text = bigC(3000);
  const at = text.indexOf('int v500');
  let tokenized = 0;
  const ls = lines(text);
  const cache = new LineTokenCache('c');
  cache.fill((i) => ls[i], ls.length, ls.length - 1);
  const newText = `${text.slice(0, at)}long ${text.slice(at)}`;
  const nl = lines(newText);
  cache.update(
    (i) => {
      tokenized++;
      return nl[i];
    },
    nl.length,
    500,
    500,
    0,
  );
  assert.equal(tokenized, 1);
  sameAsDocument(cache, 'c', newText);
});

test('opening a block comment re-tokenizes until the states meet again', () => {
  const text = bigC(1000);
  const at = text.indexOf('int v300');
  editAndCheck('c', text, at, at, '/* ');
});

test('edits that add and remove lines keep the cache correct', () => {
  const text = bigC(1200);
  const a = text.indexOf('int v200');
  editAndCheck('c', text, a, a, 'x;\ny;\nz;\n');
  const b = text.indexOf('int v400');
  const e = text.indexOf('int v450');
  editAndCheck('c', text, b, e, '');
  // Joining lines, in the middle of a comment's opener line.
  const c = text.indexOf('/* open');
  editAndCheck('c', text, c, c + 9, '');
  // At the very start and the very end.
  editAndCheck('c', text, 0, 0, '/*\n');
  editAndCheck('c', text, text.length, text.length, '\n/* tail');
});

test('python and markdown multi-line states through edits', () => {
  const py = 'a = 1\ns = """doc\nmore\n"""\nb = 2\n' + 'x = 1\n'.repeat(600);
  editAndCheck('python', py, py.indexOf('"""doc'), py.indexOf('"""doc') + 3, '');
  editAndCheck('python', py, 0, 0, '"""\n');
  const md = '# T\n```\ncode\n```\ntext\n'.repeat(200);
  editAndCheck('markdown', md, 4, 7, '');
  editAndCheck('markdown', md, md.indexOf('text'), md.indexOf('text'), '```\n');
});

test('an edit below the cached lines does nothing; a partial cache stays partial', () => {
  const text = bigC(2000);
  const ls = lines(text);
  const cache = new LineTokenCache('c');
  cache.fill((i) => ls[i], ls.length, 99);
  assert.equal(cache.length, 100);
  const next = cache.next;
  const at = text.indexOf('int v1500');
  const newText = `${text.slice(0, at)}/*${text.slice(at)}`;
  const nl = lines(newText);
  cache.update((i) => nl[i], nl.length, 1500, 1500, 0);
  assert.equal(cache.length, 100);
  assert.equal(cache.next, next);
  // An edit inside a partial cache whose states never meet stops at the old cache's end.
  const { cache: c2 } = editAndCheck('c', text, text.indexOf('int v20'), text.indexOf('int v20'), '/*', { fullCache: false, cachedLines: 50 });
  assert.equal(c2.length, 2000);
});

test('dirtyLines from several changed ranges', () => {
  const d = dirtyLines(
    [
      { fromA: 10, toA: 12, fromB: 10, toB: 15 },
      { fromA: 30, toA: 30, fromB: 33, toB: 40 },
    ],
    (o) => Math.floor(o / 10),
    (o) => Math.floor(o / 10),
    10,
    12,
  );
  assert.deepEqual(d, { firstDirty: 1, lastChanged: 4, delta: 2 });
  assert.equal(
    dirtyLines(
      [],
      () => 0,
      () => 0,
      1,
      1,
    ),
    null,
  );
});

test('truncate drops lines and restores the entry state', () => {
  const ls = lines('a /* x\ny\nz */ b\nc');
  const cache = new LineTokenCache('c');
  cache.fill((i) => ls[i], ls.length, 10);
  cache.truncate(2);
  assert.equal(cache.length, 2);
  assert.deepEqual(cache.next, { kind: 'block', close: '*/' });
  cache.truncate(0);
  assert.deepEqual(cache.next, STATE_NONE);
});

test('a line of megabytes is tokenized a piece at a time exactly as in one go, and a fill resumes inside it', async () => {
  const { tokenizeLine, tokenizeLineSteps, PIECE_CHARS, blockState } = await import('../../web/editor/highlight/index.js');
  const unit = 'obj.prop = "str ing"; f(12.5e3) /* c */ x.y; ';
  const long = unit.repeat(Math.ceil((PIECE_CHARS * 5) / unit.length));
  const cases = [
    ['javascript, from no state', 'javascript', long, STATE_NONE],
    ['javascript, opening a comment it never closes', 'javascript', long + ' /* open', STATE_NONE],
    ['c, entered inside a block comment', 'c', 'still comment ' + ' */ ' + long, blockState('*/')],
    ['python, one long string', 'python', 'a = "' + 'x'.repeat(PIECE_CHARS * 2) + '" + b', STATE_NONE],
  ];
  for (const [name, lang, line, state] of cases) {
    const steps = tokenizeLineSteps(lang, line, state);
    let got = steps.next();
    let pieces = 0;
    while (!got.done) {
      pieces++;
      got = steps.next();
    }
    assert.deepEqual(got.value, tokenizeLine(lang, line, state), name);
    if (name.includes('javascript')) assert.ok(pieces >= 2, `${name}: in pieces`);
  }

  // A fill that runs out of time inside the long line goes on from there at its next pass.
  const ls = ['int a;', long, 'x /* open', 'end */ y'];
  const cache = new LineTokenCache('javascript');
  const clock = { t: 0 };
  const now = () => clock.t++;
  let passes = 0;
  while (!cache.fill((i) => ls[i], ls.length, ls.length - 1, clock.t, now)) passes++;
  assert.ok(passes >= 2, 'the long line took several passes');
  const whole = new LineTokenCache('javascript');
  whole.fill((i) => ls[i], ls.length, ls.length - 1);
  assert.deepEqual({ tokens: cache.tokens, states: cache.states, partial: cache.partial }, { tokens: whole.tokens, states: whole.states, partial: null });

  // An edit while a fill is inside the long line drops the half-made line.
  const again = new LineTokenCache('javascript');
  assert.equal(
    again.fill((i) => ls[i], ls.length, ls.length - 1, clock.t, now),
    false,
  );
  assert.ok(again.partial, 'stopped inside the long line');
  const edited = ['int b;', 'x' + long, ...ls.slice(2)];
  again.update((i) => edited[i], edited.length, 0, 1, 0);
  assert.equal(again.partial, null);
  while (!again.fill((i) => edited[i], edited.length, edited.length - 1));
  const fresh = new LineTokenCache('javascript');
  fresh.fill((i) => edited[i], edited.length, edited.length - 1);
  assert.deepEqual(again.tokens, fresh.tokens);
});

test('a sliced fill begins a line of many pieces in a pass of its own and hands it over at the next pass, the result as in one go', async () => {
  const { PIECE_CHARS } = await import('../../web/editor/highlight/index.js');
  const { BEGIN_APART_CHARS } = await import('../../web/editor/highlight/cache.js');
  const unit = 'obj.prop = "str ing"; f(12.5e3) /* c */ x.y; ';
  const huge = unit.repeat(Math.ceil((BEGIN_APART_CHARS + 1) / unit.length));
  const mid = unit.repeat(Math.ceil((PIECE_CHARS * 2) / unit.length));
  // [name, lines, the passes a fill takes when time never runs out]
  const cases = [
    ['the only line', [huge], 3],
    ['after short lines, then more', ['int a;', 'b = 1;', huge, 'x /* open', 'end */ y'], 3],
    ['two in a row', [huge, huge + ' /* open', 'end */ z'], 5],
    ['a line of a few pieces is made in the pass that meets it', ['a;', mid, 'b;'], 1],
  ];
  for (const [name, ls, passes] of cases) {
    const cache = new LineTokenCache('javascript');
    const lineAt = (i) => ls[i];
    const lengths = [];
    let n = 0;
    // A deadline far off: only the rule stops a pass.
    while (!cache.fill(lineAt, ls.length, ls.length - 1, 1e12, () => 0)) {
      lengths.push(cache.length);
      assert.ok(++n < 20, `${name}: ends`);
    }
    assert.equal(n + 1, passes, `${name}: passes`);
    for (let p = 0; p < lengths.length; p++) {
      // Each stop is at a long line not yet handed over.
      assert.ok(ls[lengths[p]].length > BEGIN_APART_CHARS, `${name}: pass ${p + 1} stopped before a long line`);
      if (p % 2 === 1) assert.equal(lengths[p], lengths[p - 1], `${name}: the pass that makes the line does not hand it over`);
    }
    sameAsDocument(cache, 'javascript', ls.join('\n'));
    // Without a deadline (a fill in one go) nothing waits.
    const whole = new LineTokenCache('javascript');
    assert.equal(whole.fill(lineAt, ls.length, ls.length - 1), true, `${name}: in one go`);
  }
});
