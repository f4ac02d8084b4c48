// The benchmarks' summary figures: a median that is the middle of the
// sorted list (the mean of the two middle values for an even count, never
// one of them picked by the count's parity), percentiles between the
// nearest ranks, and the ratio and report line the benchmarks print.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { median, percentile, ratio, report, stats } from '../../bench/kit.mjs';

test('median of small tables', () => {
  const cases = [
    { xs: [], want: NaN },
    { xs: [7], want: 7 },
    { xs: [3, 1], want: 2 },
    { xs: [5, 1, 3], want: 3 },
    { xs: [4, 1, 3, 2], want: 2.5 },
    { xs: [10, 10, 1, 1000], want: 10 },
    { xs: [9, 1, 8, 2, 7], want: 7 },
    { xs: [2, NaN, 4, Infinity], want: 3 },
    { xs: [NaN], want: NaN },
  ];
  for (const { xs, want } of cases) assert.deepEqual(median(xs), want, `median of [${xs}]`);
});

test('median leaves its list as it was', () => {
  const xs = [3, 1, 2];
  median(xs);
  assert.deepEqual(xs, [3, 1, 2]);
});

test('percentiles of small tables', () => {
  const cases = [
    { xs: [], p: 95, want: NaN },
    { xs: [7], p: 0, want: 7 },
    { xs: [7], p: 95, want: 7 },
    { xs: [1, 2, 3, 4], p: 50, want: 2.5 },
    { xs: [4, 3, 2, 1], p: 0, want: 1 },
    { xs: [4, 3, 2, 1], p: 100, want: 4 },
    { xs: [1, 2, 3, 4, 5], p: 25, want: 2 },
    { xs: [0, 10], p: 95, want: 9.5 },
    { xs: Array.from({ length: 21 }, (_, i) => i * 10), p: 95, want: 190 },
    { xs: [1, 2, 3], p: 150, want: 3 },
    { xs: [1, 2, 3], p: -5, want: 1 },
  ];
  for (const { xs, p, want } of cases) assert.deepEqual(percentile(xs, p), want, `p${p} of [${xs.slice(0, 6)}${xs.length > 6 ? ', …' : ''}]`);
});

test('the 50th percentile is the median for odd and even counts', () => {
  for (const xs of [[1], [2, 9], [5, 1, 4], [8, 1, 6, 3], [1, 1, 2, 3, 5, 8]]) assert.equal(percentile(xs, 50), median(xs), `[${xs}]`);
});

test('stats, ratio and the report line', () => {
  assert.deepEqual(stats([5, 1, 4, 2]), { n: 4, median: 3, p95: 4.85, min: 1, max: 5 });
  assert.deepEqual(stats([]), { n: 0, median: NaN, p95: NaN, min: NaN, max: NaN });
  const ratios = [
    [10, 4, '2.50x'],
    [1, 3, '0.33x'],
    [5, 0, 'n/a'],
    [NaN, 2, 'n/a'],
    [2, NaN, 'n/a'],
  ];
  for (const [value, against, want] of ratios) assert.equal(ratio(value, against), want, `${value} / ${against}`);
  assert.match(
    report('open 100 MB', 812, 301, { against: 'cat' }),
    /^open 100 MB: 812\.0 ms; cat 301\.0 ms; ratio 2\.70x; load \d+\.\d\d \d+\.\d\d \d+\.\d\d$/,
  );
  assert.match(report('lines', 3, NaN, { against: 'wc -l', unit: '', digits: 0 }), /^lines: 3; wc -l n\/a; ratio n\/a; load /);
});
