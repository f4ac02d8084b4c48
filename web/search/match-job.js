// The work of the matching worker, apart from its wiring so that it can be
// run and tested anywhere.
import { findMatches, matchScan } from './matcher.js';
import { plainScan } from './slice-scan.js';

/** One request in, one reply out, nothing kept. */
export function runMatchJob(request) {
  const { id, text, query, options } = request ?? {};
  try {
    return { id, matches: findMatches(String(text ?? ''), String(query ?? ''), options ?? {}) };
  } catch (err) {
    return { id, error: String(err?.message ?? err) };
  }
}

/** How long the worker matches before it looks for a newer request (ms). */
export const MATCH_SLICE_MS = 20;
/** Code units of a plain scan matched between two looks at the clock. */
const PLAIN_STEP = 1 << 20;

/**
 * The scan of a request that asks for offsets: a plain query whose
 * matches are two typed arrays of starts and ends (millions of matches of
 * one letter cost two buffers handed over, not millions of objects
 * copied), and the count while it runs.
 */
function offsetScan(text, query, options) {
  const scan = plainScan({ length: text.length, slice: (a, b) => text.slice(a, b) }, query, options, PLAIN_STEP);
  return {
    step: (until) => {
      for (;;) {
        if (scan.step(PLAIN_STEP)) return true;
        if (performance.now() >= until) return false;
      }
    },
    count: scan.count,
    reply: (id) => {
      const { starts, ends } = scan.offsets();
      return [{ id, starts, ends }, [starts.buffer, ends.buffer]];
    },
  };
}

function regexScan(text, query, options) {
  const scan = matchScan(text, query, options);
  return { step: scan.step, count: () => scan.matches.length, reply: (id) => [{ id, matches: scan.matches }] };
}

/**
 * A text with the edits of a document applied: each edit is a flat list
 * [from, to, insert, ...] of one change set, its ranges ascending in the
 * text it applies to.
 */
export function applyEdits(text, edits) {
  let out = text;
  for (const set of edits) {
    const parts = [];
    let at = 0;
    for (let k = 0; k < set.length; k += 3) {
      parts.push(out.slice(at, set[k]), set[k + 2]);
      at = set[k + 1];
    }
    parts.push(out.slice(at));
    out = parts.join('');
  }
  return out;
}

function nextTurn() {
  if (typeof MessageChannel !== 'function') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const ch = new MessageChannel();
    ch.port1.onmessage = () => {
      ch.port1.close();
      resolve();
    };
    ch.port2.postMessage(0);
  });
}

/**
 * The matching worker's side of its requests, which `post` (reply,
 * transfer) answers. A request {id, query, options} is matched in the text
 * the worker holds; one with `text` brings a new text, one with `edits` the
 * changes to the text held; `keep` has the text kept for the next request,
 * and {release} drops it. A long text may come in parts instead: {part,
 * first} messages of UTF-8 bytes, then {loaded}, after which it is the text held. Every
 * request is answered: {id, matches} ({id, starts, ends} for a plain query
 * with `offsets`), {id, error}, or {id, dropped} when a newer request came
 * in before or while it was matched (the worker looks between stretches of
 * `sliceMs`); one that is matched first says {id, started}, and {id,
 * found} tells the count so far at each look.
 */
export function matchRequests(post, { sliceMs = MATCH_SLICE_MS, pause = nextTurn } = {}) {
  let held = '';
  let parts = null;
  // Each part ends on a whole character, so one decoder serves every part.
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  let latest = null;
  let queue = Promise.resolve();

  async function match(id, text, query, options, offsets) {
    if (id !== latest) return post({ id, dropped: true });
    post({ id, started: true });
    try {
      const q = String(query ?? '');
      const o = options ?? {};
      const scan = offsets && !o.regex ? offsetScan(text, q, o) : regexScan(text, q, o);
      while (!scan.step(performance.now() + sliceMs)) {
        post({ id, found: scan.count() });
        await pause();
        if (id !== latest) return post({ id, dropped: true });
      }
      return post(...scan.reply(id));
    } catch (err) {
      return post({ id, error: String(err?.message ?? err) });
    }
  }

  return function receive(request) {
    const { id, text, edits, keep, release, query, options, offsets, part, first, loaded } = request ?? {};
    if (release) {
      held = '';
      parts = null;
      return;
    }
    if (part !== undefined) {
      if (first || !parts) parts = [];
      // Decoded as it comes, while the page reads the next part; a byte
      // order mark at a part's start is part of the text.
      parts.push(typeof part === 'string' ? part : decoder.decode(part));
      return;
    }
    if (loaded) {
      held = parts ? parts.join('') : '';
      parts = null;
      return;
    }
    latest = id;
    let source = held;
    try {
      if (text !== undefined) source = String(text);
      else if (edits) source = applyEdits(held, edits);
    } catch (err) {
      held = '';
      post({ id, error: String(err?.message ?? err) });
      return;
    }
    held = keep ? source : '';
    queue = queue.then(() => match(id, source, query, options, offsets));
  };
}
