// The pure rules of the page toolkit: formatting, errors, picker filtering
// and movement, menu placement, dialog dragging, progress drawing and toasts.
import { test, describe, mock, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { nativePathText, formatSize, formatCount } from '../../web/shell/format.js';
import { errorText, CancelError } from '../../web/shell/errors.js';
import { filterItems, movePick } from '../../web/ui/picker.js';
import { placeMenu } from '../../web/ui/menus.js';
import { clampDragShift, baseNameEnd } from '../../web/shell/dialogs.js';
import { makeDrawGate, progressView } from '../../web/shell/progress.js';
import { showToast } from '../../web/shell/toast.js';
import { platformFromText } from '../../web/shell/platform.js';
import { loadLanguage } from '../../web/i18n/index.js';

describe('formatting', () => {
  const sizes = [
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.00 KB'],
    [1536, '1.50 KB'],
    [10 * 1024, '10.0 KB'],
    [100 * 1024, '100 KB'],
    [5 * 1024 ** 2, '5.00 MB'],
    [3.5 * 1024 ** 3, '3.50 GB'],
    [2048 * 1024 ** 4, '2048 TB'],
  ];
  for (const [bytes, want] of sizes) test(`formatSize(${bytes})`, () => assert.equal(formatSize(bytes), want));

  test('formatCount groups with spaces', () => {
    assert.equal(formatCount(1234567), '1 234 567');
    assert.equal(formatCount(999), '999');
  });

  test('nativePathText', () => {
    assert.equal(nativePathText('c', ['Users', 'a.txt']), 'C:\\Users\\a.txt');
    assert.equal(nativePathText('root', ['home', 'u']), '/home/u');
    assert.equal(nativePathText('home', []), '/');
  });
});

describe('errors', () => {
  afterEach(() => loadLanguage('en'));

  test('CancelError is named and says Cancelled', () => {
    const e = new CancelError();
    assert.ok(e instanceof Error);
    assert.equal(e.name, 'CancelError');
    assert.equal(e.message, 'Cancelled');
  });

  test('errorText translates errors and sentences, shows DOM exceptions by name', async () => {
    await loadLanguage('fr');
    assert.equal(errorText(new Error('Cancelled')), 'Annulé');
    assert.equal(errorText('Cancelled'), 'Annulé');
    assert.equal(errorText('Some back-end sentence'), 'Some back-end sentence');
    assert.equal(errorText(new DOMException('quota', 'QuotaExceededError')), 'QuotaExceededError: quota');
  });
});

describe('picker rules', () => {
  const items = [
    { label: 'Save', hint: 'Ctrl+S' },
    { label: 'Save As', hint: 'Ctrl+Shift+S' },
    { label: 'Open', hint: 'file' },
  ];
  test('filter matches label and hint in any case, keeps order, trims', () => {
    assert.deepEqual(
      filterItems('  save ', items).map((i) => i.label),
      ['Save', 'Save As'],
    );
    assert.deepEqual(
      filterItems('FILE', items).map((i) => i.label),
      ['Open'],
    );
    assert.deepEqual(filterItems('', items).length, 3);
    assert.deepEqual(filterItems('zzz', items), []);
  });

  const moves = [
    [0, 5, 'ArrowDown', false, 1],
    [4, 5, 'ArrowDown', false, 0],
    [0, 5, 'ArrowUp', false, 4],
    [1, 20, 'PageDown', false, 9],
    [15, 20, 'PageDown', false, 19],
    [3, 20, 'PageUp', false, 0],
    [7, 20, 'Home', true, 0],
    [7, 20, 'End', true, 19],
    [7, 20, 'Home', false, null],
    [0, 0, 'ArrowDown', false, null],
  ];
  for (const [index, count, key, ctrl, want] of moves) {
    test(`${key}${ctrl ? ' with Ctrl' : ''} from ${index} of ${count}`, () => assert.equal(movePick(index, count, key, ctrl), want));
  }
});

describe('placement', () => {
  test('a context menu at the lower right corner stays 4 px inside', () => {
    assert.deepEqual(placeMenu(1000, 700, 240, 300, 1024, 768), { left: 780, top: 464 });
    assert.deepEqual(placeMenu(-10, -10, 240, 300, 1024, 768), { left: 4, top: 4 });
    assert.deepEqual(placeMenu(2000, 2000, 0, 0, 0, 0), { left: 780, top: 564 });
  });

  test('a dragged dialog keeps 80 px inside at either side and its title row inside', () => {
    const box = { left: 300, width: 400, rowTop: 100, rowHeight: 40 };
    const win = { width: 1000, height: 800 };
    assert.deepEqual(clampDragShift(10, 20, box, win), { x: 10, y: 20 });
    assert.deepEqual(clampDragShift(-5000, -5000, box, win), { x: 80 - 400 - 300, y: -100 });
    assert.deepEqual(clampDragShift(5000, 5000, box, win), { x: 1000 - 80 - 300, y: 800 - 40 - 100 });
    assert.equal(clampDragShift(0, 5000, { ...box, rowHeight: 0 }, win).y, 800 - 40 - 100);
  });

  test('the name part of a file name for pre-selection', () => {
    assert.equal(baseNameEnd('report.final.txt'), 12);
    assert.equal(baseNameEnd('.bashrc'), 7);
    assert.equal(baseNameEnd('Makefile'), 8);
  });
});

describe('progress', () => {
  test('updates closer than 40 ms to the last drawn one are skipped', () => {
    let now = 1000;
    const gate = makeDrawGate(40, () => now);
    const drawn = [];
    for (const t of [1000, 1010, 1039, 1040, 1050, 1079, 1100]) {
      now = t;
      if (gate()) drawn.push(t);
    }
    assert.deepEqual(drawn, [1000, 1040, 1100]);
  });

  test('bars follow bytes first, then items; info line with grouped byte counts', () => {
    assert.deepEqual(progressView({ file: 'a', done: 1, total: 4, bytesDone: 512, bytesTotal: 2048 }), {
      file: 'a',
      main: 25,
      slim: 25,
      info: '1 / 4 items  -  512 / 2 048 bytes',
    });
    const items = progressView({ done: 3, total: 4 });
    assert.equal(items.main, 75);
    assert.equal(items.info, '3 / 4 items');
    assert.equal(progressView({ done: 3 }).main, 0);
    assert.equal(progressView({ done: 9, total: 4 }).slim, 100);
  });
});

describe('toast', () => {
  afterEach(() => mock.timers.reset());

  test('an error stays 7 s; an info toast that follows replaces it and stays 3.5 s', () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    const classes = new Set();
    const el = {
      textContent: '',
      set className(v) {
        classes.clear();
        for (const c of v.split(' ')) classes.add(c);
      },
      get className() {
        return [...classes].join(' ');
      },
      classList: { remove: (c) => classes.delete(c) },
    };
    const state = { toastTimer: 0 };
    showToast(el, state, 'Broken', 'error');
    assert.equal(el.className, 'toast show error');
    mock.timers.tick(6999);
    assert.ok(classes.has('show'));
    showToast(el, state, 'Saved a.txt');
    assert.equal(el.textContent, 'Saved a.txt');
    assert.equal(el.className, 'toast show info');
    mock.timers.tick(3499);
    assert.ok(classes.has('show'), 'the old error timer no longer hides it');
    mock.timers.tick(1);
    assert.ok(!classes.has('show'));
  });
});

describe('platform guess', () => {
  const cases = [
    ['Win32', 'windows'],
    ['MacIntel', 'macos'],
    ['Linux x86_64', 'linux'],
    ['', 'linux'],
    ['Mozilla/5.0 (Windows NT 10.0)', 'windows'],
  ];
  for (const [text, want] of cases) test(`${JSON.stringify(text)} -> ${want}`, () => assert.equal(platformFromText(text), want));
});
