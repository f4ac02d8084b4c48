// The work of the matching worker, apart from its wiring so that it can be
// run and tested anywhere: one request in, one reply out.
import { findMatches } from './matcher.js';

export function runMatchJob(request) {
  const { id, text, query, options } = request ?? {};
  try {
    return { id, matches: findMatches(String(text ?? ''), String(query ?? ''), options ?? {}) };
  } catch (err) {
    return { id, error: String(err?.message ?? err) };
  }
}
