// The fuzzy matcher of the command bar and of go to anything: the query's
// characters must occur in the text in order; matches at the start, after a
// separator, on a camel-case hump and in runs score higher. One greedy
// left-to-right pass per text, no backtracking.

const SEPARATORS = new Set(['/', '\\', '_', '-', '.', ' ', '(', '[']);
const isUpper = (c) => c >= 'A' && c <= 'Z';
const isLower = (c) => c >= 'a' && c <= 'z';

/** {score, positions} of a query against a text, or null when it does not match. */
export function fuzzyScore(query, text) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (q === '') return { score: 0, positions: [] };
  const t = String(text ?? '');
  if (t === '') return null;
  const lower = t.toLowerCase();
  let from = 0;
  let score = 0;
  let prev = -2;
  let run = 0;
  const positions = [];
  for (const ch of q) {
    if (ch === ' ') {
      run = 0;
      continue;
    }
    const at = lower.indexOf(ch, from);
    if (at < 0) return null;
    let s = 1;
    const here = t[at];
    const before = at > 0 ? t[at - 1] : '';
    if (at === 0) s += 12;
    else if (SEPARATORS.has(before)) s += 10;
    else if (isUpper(here) && isLower(before)) s += 8;
    else if (isLower(here) && isUpper(before)) s += 6;
    run = at === prev + 1 ? run + 1 : 0;
    if (run > 0) s += 2 * Math.min(run, 8);
    score += s;
    positions.push(at);
    prev = at;
    from = at + ch.length;
  }
  if (positions.length) {
    const first = positions[0];
    const last = positions[positions.length - 1];
    score -= Math.floor((last - first) / 4);
    score -= Math.floor((t.length - last - 1) / 3);
  }
  return { score, positions };
}

/** The matching entries {value, score}, best first; equal scores keep their order. */
export function fuzzyFilter(query, entries) {
  const out = [];
  for (const entry of entries || []) {
    const m = fuzzyScore(query, entry.text);
    if (m) out.push({ value: entry.value, score: m.score });
  }
  // Array.prototype.sort is stable, so ties keep the input order.
  return out.sort((a, b) => b.score - a.score);
}
