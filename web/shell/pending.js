// Work the page has promised to do shortly: debounced timers, the next slice
// of long work and calls to the back end still in flight. Each piece is
// counted while it waits or runs; `whenIdle` answers once the count has come
// to zero and stayed there across a frame, so a test can wait for the page
// to have finished what it started instead of waiting a guessed time.
//
// Timers that repeat for the page's life (autosave, the disk poll, a toast's
// lifetime) are not counted: the page would never be idle.

const live = new Map(); // key -> what the work is, for the sentence when it never ends
let nextKey = 1;
let epoch = 0; // grows with every piece of work begun, so a quiet spell can be told from a busy one

const watchers = []; // {what, resolve}: who waits for a kind of work to begin

function begin(what) {
  const key = nextKey++;
  epoch += 1;
  live.set(key, what);
  for (let i = watchers.length - 1; i >= 0; i--) {
    if (watchers[i].what !== what) continue;
    watchers[i].resolve();
    watchers.splice(i, 1);
  }
  return key;
}

function end(key) {
  live.delete(key);
}

// Timer ids belong to the browser; a map from them to our keys lets a
// cancelled timer leave the count.
const timers = new Map();

/** Like setTimeout, counted until `fn` (and the promise it answers) has finished or the timer is cancelled. */
export function later(fn, ms = 0, what = 'a timer') {
  const key = begin(what);
  const run = () => {
    timers.delete(id);
    let result;
    try {
      result = fn();
    } catch (err) {
      end(key);
      throw err;
    }
    if (result && typeof result.then === 'function') {
      Promise.resolve(result).then(
        () => end(key),
        () => end(key),
      );
    } else {
      end(key);
    }
  };
  // Named, so a probe that times the page's timers can tell them apart.
  run.what = what;
  const id = setTimeout(run, ms);
  timers.set(id, key);
  return id;
}

/** Like clearTimeout for a timer from `later`; any other id is cleared too. */
export function cancelLater(id) {
  if (id === null || id === undefined) return;
  clearTimeout(id);
  const key = timers.get(id);
  if (key === undefined) return;
  timers.delete(id);
  end(key);
}

/** Counts a promise until it settles; answers the same promise. */
export function track(promise, what = 'a task') {
  const key = begin(what);
  Promise.resolve(promise).then(
    () => end(key),
    () => end(key),
  );
  return promise;
}

/**
 * Resolves the next time work called `what` begins, so a test can act in
 * the middle of long work (an edit between two slices, say) without a race
 * against the clock.
 */
export function whenBegins(what) {
  return new Promise((resolve) => watchers.push({ what, resolve }));
}

/** What is still pending, for a sentence when the page does not come to rest. */
export function pendingWork() {
  return [...live.values()];
}

const nextFrame = () =>
  new Promise((resolve) => {
    // A hidden page gets no frames; the timer stands in for one.
    const timer = setTimeout(resolve, 50);
    if (typeof requestAnimationFrame === 'function') {
      requestAnimationFrame(() => {
        clearTimeout(timer);
        setTimeout(resolve, 0);
      });
    }
  });

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Resolves once no counted work is left and none began across a frame;
 * rejects past `limitMs`, naming what is still pending.
 */
export async function whenIdle(limitMs = 30000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    if (live.size === 0) {
      const seen = epoch;
      await nextFrame();
      if (live.size === 0 && epoch === seen) return;
    } else {
      await pause(10);
    }
    if (Date.now() > deadline) {
      const what = live.size ? [...new Set(live.values())].join(', ') : 'work that keeps starting';
      throw new Error(`The page did not come to rest; still busy with: ${what}`);
    }
  }
}
