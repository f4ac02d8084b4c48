// Find in files matches the batches it reads in a pool of workers, one
// batch per worker at a time, so the window stays free and every core
// works. A regular expression has a time budget per file: a worker that
// passes it is ended and the search stops with the matcher's sentence.
// Without Web Workers the batches are matched in place.
import { scanBatch } from './fif.js';
import { MATCH_BUDGET_MS, abortError, tooSlow } from './match-runner.js';

function defaultWorker() {
  return new Worker(new URL('./fif-scan-worker.js', import.meta.url), { type: 'module' });
}

/** The pool's size: the machine's cores, at least 2 and at most 8. */
export function scanPoolSize() {
  const cores = Number(globalThis.navigator?.hardwareConcurrency) || 4;
  return Math.max(2, Math.min(8, cores));
}

/**
 * `scan(batch)` answers the batch's results as `scanBatch` does; `lanes`
 * is the number of batches it matches at once; `dispose()` ends the
 * workers and rejects what is still pending.
 */
export function createScanPool({ size = scanPoolSize(), budgetMs = MATCH_BUDGET_MS, createWorker } = {}) {
  const make = createWorker ?? (typeof Worker === 'function' ? defaultWorker : null);
  if (!make) {
    const scan = async (batch) => scanBatch(batch);
    scan.lanes = 1;
    scan.dispose = () => {};
    return scan;
  }
  const idle = [];
  const waiting = [];
  const running = new Set();
  let made = 0;
  let nextId = 1;
  let disposed = false;

  const release = (worker) => {
    const next = waiting.shift();
    if (next) next(worker);
    else idle.push(worker);
  };
  const take = () => {
    if (idle.length) return Promise.resolve(idle.pop());
    if (made < size) {
      made++;
      return Promise.resolve(make());
    }
    return new Promise((resolve) => waiting.push(resolve));
  };

  const scan = async (batch) => {
    if (disposed) throw abortError();
    const worker = await take();
    if (disposed) {
      worker?.terminate();
      throw abortError();
    }
    return new Promise((resolve, reject) => {
      const id = nextId++;
      let timer = null;
      const job = { worker, reject: null };
      const arm = () => {
        if (!batch.options?.regex) return;
        clearTimeout(timer);
        timer = setTimeout(() => finish(false, tooSlow(), true), budgetMs);
      };
      const finish = (ok, value, broken) => {
        clearTimeout(timer);
        running.delete(job);
        worker.onmessage = null;
        worker.onerror = null;
        if (broken) {
          worker.terminate();
          made--;
          // A worker that waits for a slot gets a fresh one.
          const next = waiting.shift();
          if (next) {
            made++;
            next(make());
          }
        } else release(worker);
        if (ok) resolve(value);
        else reject(value);
      };
      job.reject = (err) => finish(false, err, true);
      running.add(job);
      worker.onmessage = (event) => {
        const reply = event.data;
        if (reply?.id !== id) return;
        if (reply.tick !== undefined) arm();
        else if (reply.error !== undefined) finish(false, new Error(reply.error), false);
        else finish(true, reply.results, false);
      };
      worker.onerror = (event) => {
        event?.preventDefault?.();
        finish(false, new Error(String(event?.message ?? 'worker failed')), true);
      };
      // The clock starts at the first file, not at the post: a worker that
      // is still starting on a busy machine has not begun to match.
      // The bytes move to the worker without a copy where they may: the
      // web view will not move a buffer that came from the back end, so
      // that one is copied into a buffer of the page's own first.
      const { bytes, sizes, query, options } = batch;
      try {
        worker.postMessage({ id, bytes, sizes, query, options }, [bytes.buffer]);
      } catch {
        const own = bytes.slice();
        worker.postMessage({ id, bytes: own, sizes, query, options }, [own.buffer]);
      }
    });
  };
  scan.lanes = size;
  scan.dispose = () => {
    disposed = true;
    for (const job of [...running]) job.reject(abortError());
    for (const w of idle) w.terminate();
    idle.length = 0;
    for (const next of waiting.splice(0)) next(null);
  };
  return scan;
}
