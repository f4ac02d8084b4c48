// Runs `findMatches` in a worker under a time budget. A run that passes
// the budget ends the worker and rejects with a sentence for the user; a
// new run while one is pending supersedes it (the old one rejects with an
// AbortError). Without Web Workers the match runs in place.
import { translate } from '../i18n/index.js';
import { findMatches } from './matcher.js';

export const MATCH_BUDGET_MS = 3000;

export function tooSlow() {
  return new Error(translate('The search was stopped: the regular expression takes too long. Try a simpler pattern.'));
}

function defaultWorker() {
  return new Worker(new URL('./match-worker.js', import.meta.url), { type: 'module' });
}

export function abortError() {
  const err = new Error('Superseded by a newer search');
  err.name = 'AbortError';
  return err;
}

export function createMatchRunner({ budgetMs = MATCH_BUDGET_MS, createWorker } = {}) {
  const make = createWorker ?? (typeof Worker === 'function' ? defaultWorker : null);
  let worker = null;
  let pending = null;
  let nextId = 1;

  function dropWorker() {
    if (worker) worker.terminate();
    worker = null;
  }

  function settle(how, value) {
    const p = pending;
    if (!p) return;
    pending = null;
    clearTimeout(p.timer);
    p[how](value);
  }

  function ensureWorker() {
    if (worker) return worker;
    worker = make();
    worker.onmessage = (event) => {
      const reply = event.data;
      if (!pending || reply?.id !== pending.id) return;
      if (reply.error !== undefined) settle('reject', new Error(reply.error));
      else settle('resolve', reply.matches);
    };
    worker.onerror = (event) => {
      event?.preventDefault?.();
      dropWorker();
      settle('reject', new Error(String(event?.message ?? 'worker failed')));
    };
    return worker;
  }

  function run(text, query, options = {}) {
    if (!make) return Promise.resolve(findMatches(text, query, options));
    if (pending) {
      // The old query's answer is no longer wanted; its worker may be busy.
      dropWorker();
      settle('reject', abortError());
    }
    if (!query) return Promise.resolve([]);
    return new Promise((resolve, reject) => {
      const id = nextId++;
      const timer = setTimeout(() => {
        dropWorker();
        settle('reject', tooSlow());
      }, budgetMs);
      pending = { id, resolve, reject, timer };
      ensureWorker().postMessage({ id, text, query, options });
    });
  }

  function dispose() {
    dropWorker();
    settle('reject', abortError());
  }

  return { run, dispose };
}
