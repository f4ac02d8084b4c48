// Waiting, shared by the window tests, the browser tests and the benchmarks.
//
//   until(check, what, ms)  calls `check` until it answers something truthy and
//                           answers that; past `ms` it throws an error that names
//                           `what` and the last answer, so a failure says what
//                           never came.
//   untilEqual(read, want, what, ms)
//                           the same for an answer deep-equal to `want`.
//   eventually(check, ms)   the same wait, but past `ms` it answers the last
//                           (falsy) answer, for a test that asserts on it with
//                           a message of its own.
//   steady(read, what, ms)  calls `read` until two answers in a row are alike
//                           (as JSON) and answers that: a layout or a scroll
//                           that is still moving has settled.
//   idle(target, ms)        the page's `app.idle()`: its debounces, slices of
//                           long work and calls to the back end have all run.
//                           `target` is a Playwright page or a window harness app.
//   sleep(ms)               a plain pause, for what must keep a person's pace
//                           (a benchmark typing keys, a retry between attempts);
//                           never in front of a test's check.
//
// Limits run on the monotonic clock: a shared machine may step the wall clock.

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const shown = (v) => {
  if (v === undefined) return 'nothing';
  try {
    const s = JSON.stringify(v);
    return s.length > 400 ? `${s.slice(0, 400)}…` : s;
  } catch {
    return String(v);
  }
};

/**
 * Calls `check` (sync or async) until it answers something truthy and
 * answers that. `what` is the awaited condition in words, or a function
 * of the last answer giving them. Throws past `ms` milliseconds.
 */
export async function until(check, what, ms = 20000, every = 50) {
  const end = performance.now() + ms;
  const named = (got) => (typeof what === 'function' ? what(got) : what);
  for (;;) {
    const got = await answered(check, end + HUNG_CHECK_MS);
    if (got === NO_ANSWER) throw new Error(`timed out after ${ms} ms waiting for ${named(undefined)} (a check never answered)`);
    if (got) return got;
    if (performance.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${named(got)} (last: ${shown(got)})`);
    await sleep(every);
  }
}

// A check still running this long past the wait's limit counts as hung (a
// helper process that never ends, a display that never answers), so the
// wait fails with its name instead of holding the test for ever.
const HUNG_CHECK_MS = 60000;
const NO_ANSWER = Symbol('no answer');

function answered(check, by) {
  let timer;
  const late = new Promise((r) => (timer = setTimeout(() => r(NO_ANSWER), Math.max(0, by - performance.now()))));
  return Promise.race([Promise.resolve().then(check), late]).finally(() => clearTimeout(timer));
}

/**
 * Calls `check` until it answers something truthy and answers that; past
 * `ms` it answers the last answer, for the caller's own assertion.
 */
export async function eventually(check, ms = 20000, every = 50) {
  const end = performance.now() + ms;
  for (;;) {
    const got = await check();
    if (got || performance.now() > end) return got;
    await sleep(every);
  }
}

/** Calls `read` until its answer is deep-equal (as JSON) to `want`; answers it, throws past `ms`. */
export async function untilEqual(read, want, what, ms = 20000, every = 50) {
  const text = JSON.stringify(want);
  let last;
  await until(
    async () => {
      last = await read();
      return JSON.stringify(last) === text;
    },
    () => `${what} to be ${text} (it is ${shown(last)})`,
    ms,
    every,
  );
  return last;
}

/** Calls `read` until two answers in a row are deep-equal (as JSON); answers that, throws past `ms`. */
export async function steady(read, what = 'two alike answers', ms = 20000, every = 50) {
  let last = await read();
  let text = JSON.stringify(last);
  await until(
    async () => {
      const got = await read();
      const same = JSON.stringify(got) === text;
      last = got;
      text = JSON.stringify(got);
      return same;
    },
    () => `${what} (last ${text})`,
    ms,
    every,
  );
  return last;
}

/**
 * Waits until the page has run the work it scheduled (`app.idle()` in the
 * page). `target` is a Playwright page (it has `evaluate`) or an app from
 * tests/window/harness.mjs (it has `asyncScript`).
 */
export async function idle(target, ms = 20000) {
  if (typeof target?.evaluate === 'function') {
    await target.evaluate((limit) => document.querySelector('#app').editorApp.idle(limit), ms);
    return;
  }
  if (typeof target?.asyncScript === 'function') {
    const r = await target.asyncScript(
      `const done = arguments[arguments.length - 1];
       document.querySelector('#app').editorApp.idle(arguments[0]).then(() => done(null), (e) => done(String(e && e.stack || e)));`,
      ms,
    );
    if (r) throw new Error(r);
    return;
  }
  throw new TypeError('idle() needs a Playwright page or a window harness app');
}
