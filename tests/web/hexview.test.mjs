// The hex viewer's page logic: pages, rows, the offset box, copying,
// the width fit, selection and refresh.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  HEX_PAGE_BYTES,
  readHexPage,
  hexRows,
  hexText,
  asciiText,
  parseOffset,
  offsetText,
  bytesThatFit,
  fitRows,
  pressSelection,
  rangeBetween,
  selectionInPage,
  hexInfo,
  hexStatus,
  offsetProblem,
  clampOffset,
  hexRefreshAction,
} from '../../web/viewers/hexview-core.js';

function source(bytes) {
  return { size: bytes.length, read: async (o, l) => bytes.slice(o, o + l) };
}

describe('pages', () => {
  const bytes = new Uint8Array(200_003).map((_, i) => i & 0xff);
  const src = source(bytes);
  const cases = [
    { name: 'first page', offset: 0, want: [0, HEX_PAGE_BYTES] },
    { name: 'an offset inside a row starts the page at its row', offset: 70_007, want: [70_000, 70_000 + HEX_PAGE_BYTES + 7] },
    { name: 'the last page ends at the file end, not a multiple of 16', offset: 200_003 - HEX_PAGE_BYTES, want: [134_464, 200_003] },
    { name: 'past the end is empty', offset: 300_005, want: [300_000, 300_000] },
  ];
  for (const { name, offset, want } of cases) {
    test(name, async () => {
      const page = await readHexPage(src, offset);
      assert.deepEqual([page.start, page.end], want);
      assert.equal(page.bytes.length, page.end - page.start);
      if (page.bytes.length) assert.equal(page.bytes[0], page.start & 0xff);
    });
  }
});

describe('rows and texts', () => {
  test('a 10-byte file: one row of 10 cells, 6 blanks and 10 characters', () => {
    const bytes = new Uint8Array([0x48, 0x69, 0x00, 0x7f, 0x20, 0x7e, 0x0a, 0xff, 0x3c, 0x26]);
    const rows = hexRows(bytes, 0, 16);
    assert.equal(rows.length, 1);
    const [row] = rows;
    assert.equal(row.offText, '00000000');
    assert.equal(row.cells.length, 16);
    assert.deepEqual(
      row.cells.slice(0, 10).map((c) => c.hex),
      ['48', '69', '00', '7f', '20', '7e', '0a', 'ff', '3c', '26'],
    );
    assert.ok(row.cells.slice(10).every((c) => c.gap && c.hex === '  ' && c.index === -1));
    assert.deepEqual(
      row.cells
        .map((c) => c.group)
        .map((g, i) => (g ? i : -1))
        .filter((i) => i >= 0),
      [8],
    );
    // The text column is plain text; markup characters stay characters.
    assert.equal(row.ascii, 'Hi.. ~..<&');
  });

  test('rows carry the page base offset; narrower rows regroup', () => {
    const rows = hexRows(new Uint8Array(20), 0x1000, 8);
    assert.deepEqual(
      rows.map((r) => r.offText),
      ['00001000', '00001008', '00001010'],
    );
    assert.equal(rows[2].cells.filter((c) => !c.gap).length, 4);
    assert.equal(offsetText(0x1_2345_6789), '123456789');
  });

  test('Copy hex and Copy ASCII of "HI"', () => {
    const two = new Uint8Array([0x48, 0x49]);
    assert.equal(hexText(two), '48 49');
    assert.equal(asciiText(two), 'HI');
    assert.equal(hexText(new Uint8Array([1, 0xab]), ''), '01ab');
  });
});

describe('parseOffset', () => {
  const cases = [
    ['0x1F', 31],
    ['0X1f', 31],
    ['1,000', 1000],
    [' 12 345 ', 12345],
    ["1'000_000", 1_000_000],
    ['0', 0],
    ['abc', null],
    ['', null],
    ['0x', null],
    ['0xg1', null],
    ['-5', null],
    ['1e3', null],
    ['12abc', null],
  ];
  for (const [text, want] of cases) test(`"${text}"`, () => assert.equal(parseOffset(text), want));

  test('complaints and clamping', () => {
    assert.equal(offsetProblem(null, 100), 'Type a byte offset.');
    assert.equal(offsetProblem(100, 100), 'The file has 100 bytes.');
    assert.equal(offsetProblem(1_000_000, 1_234_567), null);
    assert.equal(offsetProblem(2_000_000, 1_234_567), `The file has ${(1_234_567).toLocaleString()} bytes.`);
    assert.equal(clampOffset(99.7, 50), 49);
    assert.equal(clampOffset(-3, 50), 0);
  });
});

describe('fitting the width', () => {
  const cases = [
    { name: 'wide view: a multiple of 4', m: { innerWidth: 1200, charWidth: 8, groupGap: 8 }, want: 36 },
    { name: 'default 16-byte width', m: { innerWidth: 16 * 29 + 64 + 14 + 14 + 4 + 5, charWidth: 8, groupGap: 8 }, want: 16 },
    { name: 'narrow: below 4 the count itself', m: { innerWidth: 180, charWidth: 8 }, want: 3 },
    { name: 'too narrow: still one', m: { innerWidth: 90, charWidth: 8 }, want: 1 },
    { name: 'not measured yet', m: { innerWidth: 0, charWidth: 8 }, want: 0 },
    { name: 'measured cells', m: { innerWidth: 1000, charWidth: 10, cellWidth: 30, offsetWidth: 100, textPad: 20 }, want: 20 },
  ];
  for (const { name, m, want } of cases) test(name, () => assert.equal(bytesThatFit(m), want));

  test('shrinks by 4, then by 1, at most 8 passes, never below 1', () => {
    const drawn = [];
    // Overflows while more than 5 bytes per row are drawn.
    const per = fitRows(
      24,
      16,
      (n) => drawn.push(n),
      () => (drawn.at(-1) > 5 ? 30 : 0),
    );
    assert.deepEqual(drawn, [24, 20, 16, 12, 8, 4]);
    assert.equal(per, 4);
    const always = [];
    assert.equal(
      fitRows(
        48,
        16,
        (n) => always.push(n),
        () => 100,
      ),
      16,
    );
    assert.equal(always.length, 9);
    const tiny = [];
    assert.equal(
      fitRows(
        3,
        16,
        (n) => tiny.push(n),
        () => 100,
      ),
      1,
    );
    assert.deepEqual(tiny, [3, 2, 1]);
    const none = [];
    assert.equal(
      fitRows(
        16,
        16,
        (n) => none.push(n),
        () => 0,
      ),
      16,
    );
    assert.deepEqual(none, []);
  });
});

describe('selection and info', () => {
  test('press, Shift-press and drag ranges', () => {
    let sel = pressSelection(null, 10, false);
    assert.deepEqual(sel, { a: 10, b: 11 });
    sel = pressSelection(sel, 4, true);
    assert.deepEqual(sel, { a: 4, b: 11 });
    assert.deepEqual(pressSelection(sel, 20, true), { a: 4, b: 21 });
    assert.deepEqual(rangeBetween(9, 3), { a: 3, b: 10 });
  });

  test('only the part inside the page counts', () => {
    const page = { start: 65_536, end: 131_072 };
    assert.deepEqual(selectionInPage({ a: 65_530, b: 65_540 }, page), { from: 0, to: 4 });
    assert.equal(selectionInPage({ a: 0, b: 10 }, page), null);
  });

  test('info line and status', () => {
    const page = { start: 0, end: 65_536 };
    assert.equal(hexInfo({ a: 31, b: 32 }, page), 'Selected: 1 byte · 0x0000001f–0x0000001f');
    assert.equal(hexInfo({ a: 16, b: 48 }, page), 'Selected: 32 bytes · 0x00000010–0x0000002f');
    assert.equal(hexInfo({ a: 0, b: 65_536 }, page), `Selected: ${(65_536).toLocaleString()} bytes · 0x00000000–0x0000ffff`);
    assert.equal(hexInfo(null, page), 'bytes 0 B–64.0 KB');
    assert.equal(hexStatus({ a: 31, b: 32 }, page), '0x0000001f');
    assert.equal(hexStatus(null, { start: 65_536, end: 70_000 }), '0x00010000');
  });
});

describe('refresh after a change on disk', () => {
  const page = { start: 65_536, end: 100_000 };
  const cases = [
    { name: 'same size reloads the page (changed in place)', old: 100_000, now: 100_000, want: { load: 65_536 } },
    { name: 'smaller', old: 100_000, now: 70_000, want: { load: 65_536 } },
    { name: 'smaller than the page start', old: 100_000, now: 1000, want: { load: 999 } },
    { name: 'emptied', old: 100_000, now: 0, want: { load: 0 } },
    { name: 'grew past the last page', old: 100_000, now: 200_000, want: { load: 65_536 } },
    { name: 'grew while an earlier page shows', old: 300_000, now: 400_000, want: { info: true } },
  ];
  for (const { name, old, now, want } of cases) test(name, () => assert.deepEqual(hexRefreshAction(old, now, page), want));
});
