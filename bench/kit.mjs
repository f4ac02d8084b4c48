// What the benchmarks share to summarise and print their figures: the
// median and percentiles of a list of timings, the machine's load, and a
// report line that sets a figure beside its comparison with the ratio.
//
// Lists are read as numbers; values that are not finite (a run that gave no
// figure) are left out, so one missing figure does not spoil the rest.
import { loadavg } from 'node:os';

/** The finite numbers of `xs`, in ascending order (a new array). */
export function sorted(xs) {
  return [...xs].filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
}

/**
 * The `p`th percentile (0–100) of `xs`, read between the two nearest
 * ranks of the sorted list, so that the 50th is the median. NaN for a list
 * without numbers.
 */
export function percentile(xs, p) {
  const s = sorted(xs);
  if (!s.length) return NaN;
  const at = (Math.min(100, Math.max(0, p)) / 100) * (s.length - 1);
  const lo = Math.floor(at);
  const hi = Math.ceil(at);
  return s[lo] + (s[hi] - s[lo]) * (at - lo);
}

/** The middle value of `xs`; for an even count, the mean of the two middle ones. NaN when empty. */
export function median(xs) {
  const s = sorted(xs);
  if (!s.length) return NaN;
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

/** Count, median, 95th percentile, least and most of `xs`. */
export function stats(xs) {
  const s = sorted(xs);
  return {
    n: s.length,
    median: median(s),
    p95: percentile(s, 95),
    min: s.length ? s[0] : NaN,
    max: s.length ? s[s.length - 1] : NaN,
  };
}

/** The machine's load averages over 1, 5 and 15 minutes, as `uptime` prints them ("3.10 2.20 1.00"). */
export function loads() {
  return loadavg()
    .map((x) => x.toFixed(2))
    .join(' ');
}

/** The load as a report gives it: "load 3.10 2.20 1.00". */
export function load() {
  return `load ${loads()}`;
}

/** `value / against` as "2.50x", or "n/a" when either is not a usable number. */
export function ratio(value, against) {
  return Number.isFinite(value) && Number.isFinite(against) && against > 0 ? `${(value / against).toFixed(2)}x` : 'n/a';
}

const figure = (v, unit, digits) => (Number.isFinite(v) ? `${v.toFixed(digits)}${unit ? ` ${unit}` : ''}` : 'n/a');

/**
 * One report line: what was measured, its figure, the comparison measured
 * in the same run, the ratio of the two, and the load, e.g.
 * "open 100 MB: 812.0 ms; cat 301.0 ms; ratio 2.70x; load 3.10 2.20 1.00".
 */
export function report(what, value, comparison, { against = 'comparison', unit = 'ms', digits = 1 } = {}) {
  return `${what}: ${figure(value, unit, digits)}; ${against} ${figure(comparison, unit, digits)}; ratio ${ratio(value, comparison)}; ${load()}`;
}
