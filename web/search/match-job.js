// The work of the matching worker, apart from its wiring so that it can be
// run and tested anywhere.
import { findMatches, matchScan } from './matcher.js';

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
 * The matching worker's side of its requests, which `post` answers. A
 * request {id, query, options} is matched in the text the worker holds; one
 * with `text` brings a new text, one with `edits` the changes to the text
 * held; `keep` has the text kept for the next request, and {release} drops
 * it. Every request is answered: {id, matches}, {id, error}, or {id,
 * dropped} when a newer request came in before or while it was matched
 * (the worker looks between stretches of `sliceMs`); one that is matched
 * first says {id, started}.
 */
export function matchRequests(post, { sliceMs = MATCH_SLICE_MS, pause = nextTurn } = {}) {
  let held = '';
  let latest = null;
  let queue = Promise.resolve();

  async function match(id, text, query, options) {
    if (id !== latest) return post({ id, dropped: true });
    post({ id, started: true });
    try {
      const scan = matchScan(text, String(query ?? ''), options ?? {});
      while (!scan.step(performance.now() + sliceMs)) {
        await pause();
        if (id !== latest) return post({ id, dropped: true });
      }
      return post({ id, matches: scan.matches });
    } catch (err) {
      return post({ id, error: String(err?.message ?? err) });
    }
  }

  return function receive(request) {
    const { id, text, edits, keep, release, query, options } = request ?? {};
    if (release) {
      held = '';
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
    queue = queue.then(() => match(id, source, query, options));
  };
}
