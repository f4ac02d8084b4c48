// Runs `findMatches` in a worker under a time budget. A run that passes
// the budget ends the worker and rejects with a sentence for the user; a
// new run while one is pending supersedes it (the old one rejects with an
// AbortError). Without Web Workers the match runs in place.
//
// A run takes a text, or a document as {owner, snapshot, text()}: the
// worker keeps the last document's text, so the next query on the same
// snapshot sends no text at all, and one after edits the runner was told
// of (`noteEdits`) sends only the edits.
import { translate } from '../i18n/index.js';
import { findMatches } from './matcher.js';

export const MATCH_BUDGET_MS = 3000;
/**
 * How long a superseded run may keep matching before the worker is ended
 * and the text sent again to a new one: the worker drops a superseded run
 * at its next look, but one long search of the regular expression (or one
 * that backtracks for ever) does not let it look.
 */
export const SUPERSEDE_GRACE_MS = 400;
/** How long a worker may take to begin a run (start, take in the text) before it is given up. */
const START_LIMIT_MS = 60000;
/** Edits are sent instead of the text while they insert at most this share of it. */
const EDIT_SHARE = 1 / 8;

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

/**
 * The edits of an engine's change set as the worker applies them, [from,
 * to, insert, ...], or null for a change set it cannot read.
 */
export function changeEdits(changes) {
  if (!changes || typeof changes.iterChanges !== 'function') return null;
  const flat = [];
  changes.iterChanges((fromA, toA, fromB, toB, inserted) => flat.push(fromA, toA, inserted.toString()));
  return flat;
}

const textOf = (source) => (typeof source === 'string' ? source : String(source?.text?.() ?? ''));

export function createMatchRunner({ budgetMs = MATCH_BUDGET_MS, graceMs = SUPERSEDE_GRACE_MS, createWorker } = {}) {
  const make = createWorker ?? (typeof Worker === 'function' ? defaultWorker : null);
  let worker = null;
  let pending = null;
  let nextId = 1;
  // The runs posted to this worker and not answered yet, and the one it
  // said it started matching last, {id, since}.
  const unanswered = new Set();
  let running = null;
  // What the worker holds: {owner, snapshot, length}, and the edits made
  // since, {head, edits, inserted} (null when they are not all known).
  let held = null;
  let log = null;

  function dropWorker() {
    if (worker) worker.terminate();
    worker = null;
    unanswered.clear();
    running = null;
    held = null;
    log = null;
  }

  function settle(how, value) {
    const p = pending;
    if (!p) return;
    pending = null;
    clearTimeout(p.timer);
    p[how](value);
  }

  // The budget runs from when the worker is free for the pending run. While
  // an older run holds it, the grace runs from when that run started
  // matching or the pending run was posted, whichever is later; one that
  // has not started yet (the worker is still taking in its text) gets the
  // budget before the worker is ended.
  // Alone, the budget is the run's own matching time: it runs from when
  // the worker said it began, not while a busy machine starts the worker or
  // copies the text into it; that wait has a bound of its own.
  function arm() {
    const p = pending;
    clearTimeout(p.timer);
    if (unanswered.size <= (unanswered.has(p.id) ? 1 : 0)) {
      const left = running?.id === p.id ? running.since + budgetMs - performance.now() : Math.max(budgetMs, START_LIMIT_MS);
      p.timer = setTimeout(stop, Math.max(0, left));
    } else if (running && running.id !== p.id && unanswered.has(running.id)) {
      p.timer = setTimeout(restart, Math.max(0, Math.max(running.since, p.posted) + graceMs - performance.now()));
    } else p.timer = setTimeout(restart, budgetMs);
  }

  function stop() {
    dropWorker();
    settle('reject', tooSlow());
  }

  function restart() {
    dropWorker();
    post(pending);
    arm();
  }

  function ensureWorker() {
    if (worker) return worker;
    const w = (worker = make());
    w.onmessage = (event) => {
      if (w !== worker) return;
      const reply = event.data;
      if (reply?.started) {
        running = { id: reply.id, since: performance.now() };
        if (pending) arm();
        return;
      }
      unanswered.delete(reply?.id);
      if (reply?.error !== undefined) held = null;
      if (!pending) return;
      if (reply?.id !== pending.id) {
        arm();
        return;
      }
      if (reply.dropped) return;
      if (reply.error !== undefined) settle('reject', new Error(reply.error));
      else settle('resolve', reply.matches);
    };
    w.onerror = (event) => {
      event?.preventDefault?.();
      if (w !== worker) return;
      dropWorker();
      settle('reject', new Error(String(event?.message ?? 'worker failed')));
    };
    return w;
  }

  // The request of a run: the text, the edits since the text the worker
  // holds, or neither when it holds this very snapshot.
  function post(run) {
    const w = ensureWorker();
    const { id, source, query, options } = run;
    const message = { id, query, options };
    if (typeof source === 'string') {
      message.text = source;
      held = null;
      log = null;
    } else {
      const same = held && source.snapshot && held.owner === source.owner;
      if (same && held.snapshot === source.snapshot) {
        // The worker has it.
      } else if (same && log && log.head === source.snapshot) {
        message.edits = log.edits;
      } else {
        message.text = textOf(source);
      }
      message.keep = true;
      held = { owner: source.owner, snapshot: source.snapshot, length: message.text?.length ?? held.length };
      log = source.snapshot ? { head: source.snapshot, edits: [], inserted: 0 } : null;
    }
    unanswered.add(id);
    run.posted = performance.now();
    w.postMessage(message);
  }

  function run(source, query, options = {}) {
    if (!make) return Promise.resolve(findMatches(textOf(source), query, options));
    // The old query's answer is no longer wanted; the worker drops it at its next look.
    if (pending) settle('reject', abortError());
    if (!query) return Promise.resolve([]);
    return new Promise((resolve, reject) => {
      pending = { id: nextId++, resolve, reject, timer: null, source, query, options };
      post(pending);
      arm();
    });
  }

  /**
   * Tells of edits of a document's text: `before` and `after` are its
   * snapshots, `edits` what `changeEdits` gives (null when not known), or
   * a function that makes it.
   */
  function noteEdits(owner, before, after, edits) {
    if (!held || held.owner !== owner || !log) return;
    // Made only for the document the worker holds: most edits need none.
    if (typeof edits === 'function') edits = edits();
    const inserted = edits ? edits.reduce((n, e, k) => (k % 3 === 2 ? n + e.length : n), 0) : 0;
    if (!edits || before !== log.head || !after || log.inserted + inserted > held.length * EDIT_SHARE) {
      log = null;
      return;
    }
    log.edits.push(edits);
    log.head = after;
    log.inserted += inserted;
  }

  /** The worker lets go of the text of `owner` (all texts when none is given). */
  function release(owner) {
    if (!held || (owner !== undefined && held.owner !== owner)) return;
    held = null;
    log = null;
    worker?.postMessage({ release: true });
  }

  function dispose() {
    dropWorker();
    settle('reject', abortError());
  }

  return { run, noteEdits, release, dispose };
}
