// Matches the sections of one .editorconfig file against a path in a worker
// under a time budget. A file whose matching runs past the budget counts as
// unreadable (null); the worker is ended and a new one serves the next file.
// The budget counts from the moment the worker says it is up: starting a
// worker can take seconds on a busy machine, and a file left out for that
// would lose its settings. Without Web Workers the matching runs in place.
import { editorConfigMatch } from './editorconfig.js';
import { track } from '../shell/pending.js';

export const EC_MATCH_BUDGET_MS = 1500;
/** A worker that has not come up after this long is given up. */
export const EC_WORKER_START_MS = 30_000;

function defaultWorker() {
  return new Worker(new URL('./ec-match-worker.js', import.meta.url), { type: 'module' });
}

export function createEcMatcher({ budgetMs = EC_MATCH_BUDGET_MS, startMs = EC_WORKER_START_MS, createWorker } = {}) {
  const make = createWorker ?? (typeof Worker === 'function' ? defaultWorker : null);
  let worker = null;
  // Whether the worker has said it is up.
  let up = false;
  let nextId = 1;
  let queue = Promise.resolve();

  const drop = () => {
    if (worker) worker.terminate();
    worker = null;
  };

  function once(globs, rel) {
    return new Promise((resolve) => {
      let w;
      try {
        if (!worker) {
          worker = make();
          up = false;
        }
        w = worker;
      } catch {
        resolve(globs.map((g) => editorConfigMatch(g, rel)));
        return;
      }
      const id = nextId++;
      let timer = 0;
      const wait = (ms) => {
        clearTimeout(timer);
        timer = setTimeout(() => {
          drop();
          resolve(null);
        }, ms);
      };
      wait(up ? budgetMs : startMs);
      w.onmessage = (event) => {
        if (event.data?.up === true && !up) {
          up = true;
          wait(budgetMs);
          return;
        }
        if (event.data?.id !== id) return;
        clearTimeout(timer);
        resolve(Array.isArray(event.data.matches) ? event.data.matches : null);
      };
      w.onerror = (event) => {
        event?.preventDefault?.();
        clearTimeout(timer);
        drop();
        resolve(null);
      };
      w.postMessage({ id, globs, rel });
    });
  }

  /** For each section of the file, whether its glob matches `rel`; null past the budget. */
  function match(globs, rel) {
    if (!make || !globs.length) return Promise.resolve(globs.map((g) => editorConfigMatch(g, rel)));
    const run = track(
      queue.then(() => once(globs, rel)),
      'an EditorConfig match',
    );
    queue = run.catch(() => null);
    return run;
  }

  return { match, dispose: drop };
}
