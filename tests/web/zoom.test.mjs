// Window zoom steps, limits and labels, the Ctrl+wheel direction and the
// editor font's limits.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { ZOOM_STEPS, clampZoom, nextZoomStep, zoomLabel, wheelZoomDirection } from '../../web/desktop/zoom.js';
import { clampFontSize } from '../../web/desktop/zoom.feature.js';

test('fifteen steps from a quarter to three, with 0.33 and 0.67 rather than thirds', () => {
  assert.equal(ZOOM_STEPS.length, 15);
  assert.deepEqual([ZOOM_STEPS[0], ZOOM_STEPS[1], ZOOM_STEPS[3], ZOOM_STEPS[14]], [0.25, 0.33, 0.67, 3]);
});

test('stored factors: non-numbers and non-positive values start at 1, others only meet the limits', () => {
  const cases = [
    [undefined, 1],
    ['2', 1],
    [Number.NaN, 1],
    [Infinity, 1],
    [0, 1],
    [-2, 1],
    [0.1, 0.25],
    [7, 3],
    [1.2, 1.2],
  ];
  for (const [stored, want] of cases) assert.equal(clampZoom(stored), want, String(stored));
});

test('stepping moves to the neighbouring step and stops at the ends', () => {
  const cases = [
    [3, 1, 3],
    [0.25, -1, 0.25],
    [1.2, 1, 1.25],
    [1.2, -1, 1.1],
    [0.9995, 1, 1.1],
    [1, -1, 0.9],
    [0.33, 1, 0.5],
  ];
  for (const [from, dir, want] of cases) assert.equal(nextZoomStep(from, dir), want, `${from} ${dir}`);
});

test('labels are whole percentages', () => {
  assert.equal(zoomLabel(1.25), '125%');
  assert.equal(zoomLabel(0.33), '33%');
  assert.equal(zoomLabel(0.67), '67%');
  assert.equal(zoomLabel(2.5), '250%');
});

test('Ctrl+wheel up zooms in, any other Ctrl movement out, no Ctrl does nothing', () => {
  assert.equal(wheelZoomDirection({ ctrlKey: true, deltaY: -3 }), 1);
  assert.equal(wheelZoomDirection({ ctrlKey: true, deltaY: 3 }), -1);
  assert.equal(wheelZoomDirection({ ctrlKey: true, deltaY: 0, deltaX: 5 }), -1);
  assert.equal(wheelZoomDirection({ ctrlKey: false, deltaY: -3 }), 0);
});

test('the editor font stays between 8 and 48 px', () => {
  assert.deepEqual([49, 48, 7, 8, 15.4, 'x'].map(clampFontSize), [48, 48, 8, 8, 15, 15]);
});
