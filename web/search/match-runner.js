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
import { yieldToLoop } from '../shell/yield.js';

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
/**
 * A text longer than this is sent in parts of at most this many code
 * units, read a stretch of `LOAD_READ` at a time, a few a turn, so that
 * no key waits behind reading a long text: on a busy machine reading and
 * encoding a million units at once holds the page for a tenth of a
 * second, while the worker takes in a few large parts much sooner than
 * many small ones.
 */
export const LOAD_PART = 1 << 20;
const LOAD_READ = 1 << 16;
/** How long the page reads before it lets keys through (ms). */
const LOAD_TURN_MS = 6;
/** Texts longer than this go in parts; a shorter one is joined and sent at once. */
export const LOAD_IN_PARTS = 1 << 22;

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
  // The long text being sent in parts: {done} a promise of its end.
  let loading = null;

  function dropWorker() {
    if (worker) worker.terminate();
    worker = null;
    unanswered.clear();
    running = null;
    held = null;
    log = null;
    loading = null;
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
      // A plain query takes time in proportion to the text: it is not stopped.
      if (!p.options?.regex && running?.id === p.id) return;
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
      if (reply?.found !== undefined) {
        if (pending && reply.id === pending.id) pending.progress?.(reply.found);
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
      else settle('resolve', reply.matches ?? { starts: reply.starts, ends: reply.ends });
    };
    w.onerror = (event) => {
      event?.preventDefault?.();
      if (w !== worker) return;
      dropWorker();
      settle('reject', new Error(String(event?.message ?? 'worker failed')));
    };
    return w;
  }

  // A long text to the worker in parts, as UTF-8 bytes handed over (a
  // string is copied slowly between threads; bytes are not copied at all);
  // no stretch read, so no part, ends between the two halves of a surrogate pair,
  // so the worker decodes the very text. The parts of a load that another
  // took over are not sent on.
  function load(w, reader) {
    const me = {};
    loading = me;
    const going = () => w === worker && loading === me;
    const encoder = new TextEncoder();
    let turn = 0;
    me.done = (async () => {
      // The part being filled: its bytes (room for the UTF-8 of a whole
      // part), how many are used and how many code units they hold.
      let bytes = null;
      let used = 0;
      let units = 0;
      let first = true;
      const send = () => {
        if (!units) return;
        w.postMessage({ part: bytes.subarray(0, used), first }, [bytes.buffer]);
        first = false;
        bytes = null;
        used = 0;
        units = 0;
      };
      // The first stretch waits for a turn of its own too: the search that
      // asked for the text shows its matches first.
      for (let at = 0; at < reader.length;) {
        if (!turn) {
          await yieldToLoop('the text to the matching worker');
          turn = performance.now();
        }
        if (!going()) return;
        if (units + LOAD_READ > LOAD_PART) send();
        let text = reader.slice(at, Math.min(reader.length, at + LOAD_READ));
        const last = text.charCodeAt(text.length - 1);
        if (text.length > 1 && last >= 0xd800 && last <= 0xdbff) text = text.slice(0, -1);
        if (!bytes) bytes = new Uint8Array(LOAD_PART * 3);
        used += encoder.encodeInto(text, bytes.subarray(used)).written;
        units += text.length;
        at += text.length;
        if (performance.now() - turn < LOAD_TURN_MS) continue;
        turn = 0;
      }
      if (!going()) return;
      send();
      w.postMessage({ loaded: true });
      loading = null;
    })();
  }

  // The request of a run: the text, the edits since the text the worker
  // holds, or neither when it holds this very snapshot. While a long text
  // is on its way the request follows it, unless a newer run took over.
  function post(run) {
    const w = ensureWorker();
    const { id, source, query, options } = run;
    const message = { id, query, options };
    if (run.offsets) message.offsets = true;
    if (typeof source === 'string') {
      message.text = source;
      held = null;
      log = null;
      loading = null;
    } else {
      let length = held?.length;
      const same = held && source.snapshot && held.owner === source.owner;
      if (same && held.snapshot === source.snapshot) {
        // The worker has it.
      } else if (same && log && log.head === source.snapshot) {
        message.edits = log.edits;
      } else {
        const reader = typeof source.reader === 'function' ? source.reader() : null;
        if (reader && reader.length > LOAD_IN_PARTS) {
          load(w, reader);
          length = reader.length;
        } else {
          message.text = textOf(source);
          loading = null;
        }
      }
      message.keep = true;
      held = { owner: source.owner, snapshot: source.snapshot, length: message.text?.length ?? length };
      log = source.snapshot ? { head: source.snapshot, edits: [], inserted: 0 } : null;
    }
    const send = () => {
      unanswered.add(id);
      run.posted = performance.now();
      w.postMessage(message);
    };
    if (!loading) {
      send();
      return;
    }
    loading.done.then(() => {
      if (w !== worker || pending !== run || loading) return;
      send();
      arm();
    });
  }

  /**
   * The matches of a query in a text or in a document's text ({owner,
   * snapshot, text, reader}, `reader` () giving {length, slice} to send a
   * long text in parts). With `offsets` a plain query answers {starts,
   * ends}; `progress` (count) hears the count while the worker matches.
   */
  function run(source, query, options = {}, { offsets = false, progress = null } = {}) {
    if (!make) {
      const matches = findMatches(textOf(source), query, options);
      if (!offsets || options.regex) return Promise.resolve(matches);
      return Promise.resolve({ starts: matches.map((m) => m.start), ends: matches.map((m) => m.end) });
    }
    // The old query's answer is no longer wanted; the worker drops it at its next look.
    if (pending) settle('reject', abortError());
    if (!query) return Promise.resolve([]);
    return new Promise((resolve, reject) => {
      pending = { id: nextId++, resolve, reject, timer: null, source, query, options, offsets, progress };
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

  /**
   * Sends a long document's text ahead of its first query (the find bar
   * opening on it), unless the worker holds it or a run is under way.
   */
  function prepare(source) {
    if (!make || pending || !source || typeof source === 'string' || !source.snapshot) return;
    if (held && held.owner === source.owner && (held.snapshot === source.snapshot || log?.head === source.snapshot)) return;
    const reader = typeof source.reader === 'function' ? source.reader() : null;
    if (!reader || reader.length <= LOAD_IN_PARTS) return;
    load(ensureWorker(), reader);
    held = { owner: source.owner, snapshot: source.snapshot, length: reader.length };
    log = { head: source.snapshot, edits: [], inserted: 0 };
  }

  /** True when the worker holds this document's text, or can follow it with the edits noted. */
  function holds(source) {
    if (!make || loading || !held || !source || typeof source === 'string' || !source.snapshot) return false;
    return held.owner === source.owner && (held.snapshot === source.snapshot || log?.head === source.snapshot);
  }

  /** Settles when the text on its way to the worker is there. */
  function loaded() {
    return loading ? loading.done : Promise.resolve();
  }

  /** The worker lets go of the text of `owner` (all texts when none is given). */
  function release(owner) {
    if (!held || (owner !== undefined && held.owner !== owner)) return;
    held = null;
    log = null;
    loading = null;
    worker?.postMessage({ release: true });
  }

  function dispose() {
    dropWorker();
    settle('reject', abortError());
  }

  return { run, prepare, holds, loaded, noteEdits, release, dispose };
}
