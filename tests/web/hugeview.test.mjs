// The huge-file viewer's texts and decisions: info line, labels, find with
// wrap-around and its toasts, and the commands a viewer refuses.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { LineIndex } from '../../web/viewers/hugefile.js';
import {
  viewerInfo,
  sizeField,
  sizeLabel,
  lineLabel,
  countingText,
  searchingText,
  tooFewLinesText,
  findWithWrap,
  findMessage,
  viewerRefuses,
  refusedText,
} from '../../web/viewers/hugeview-core.js';
import { CancelError } from '../../web/shell/errors.js';

const source = (text) => {
  const bytes = new Uint8Array(Buffer.from(text, 'utf8'));
  return { size: bytes.length, read: async (o, l) => bytes.slice(o, o + l) };
};

describe('labels', () => {
  test('info line while counting and when done', async () => {
    const src = source('a\n'.repeat(1234));
    const index = new LineIndex('utf-8');
    await index.extend(src, { chunk: 1000, until: (ix) => ix.scanned >= 1000 });
    const page = { start: 0, end: 2048 };
    assert.equal(viewerInfo(index, src.size, page), `${(501).toLocaleString()}+ lines (counting, 40%) · bytes 0 B–2.00 KB`);
    await index.extend(src);
    assert.equal(viewerInfo(index, src.size, page), `${(1235).toLocaleString()} lines · bytes 0 B–2.00 KB`);
    assert.equal(sizeLabel(index, src.size), `2.41 KB · ${(1235).toLocaleString()} lines`);
    const one = new LineIndex('utf-8');
    await one.extend(source('x'));
    assert.equal(sizeLabel(one, 1), '1 B · 1 line');
  });

  test('line and byte positions, waiting and counts', () => {
    assert.equal(lineLabel(1001, 5, 3, 0), `Ln ${(1005).toLocaleString()}, Col 3`);
    assert.equal(lineLabel(0, 5, 7, 5_000_123), `Byte ${(5_000_123).toLocaleString()}, Col 7`);
    assert.equal(countingText(2_000_000), `Counting lines up to ${(2_000_000).toLocaleString()}…`);
    assert.equal(searchingText(0.427), 'Searching… 42%');
    assert.equal(tooFewLinesText(12), 'The file has 12 lines.');
    assert.equal(sizeField(3 * 1024 ** 3, 'UTF-8 BOM'), '3.00 GB · UTF-8 BOM');
  });
});

describe('find with wrap-around', () => {
  const text = 'one target\ntwo\nthree target\nfour\n';
  const q = { text: 'target', matchCase: true, regex: false };
  const cases = [
    { name: 'forward hit', from: 0, dir: 1, want: { start: 4, end: 10, wrapped: false } },
    { name: 'forward past the last wraps to the start', from: 25, dir: 1, want: { start: 4, end: 10, wrapped: true } },
    { name: 'backward hit', from: 25, dir: -1, want: { start: 21, end: 27, wrapped: false } },
    { name: 'backward before the first wraps to the end', from: 4, dir: -1, want: { start: 21, end: 27, wrapped: true } },
  ];
  for (const { name, from, dir, want } of cases) {
    test(name, async () => assert.deepEqual(await findWithWrap(source(text), 'utf-8', 0, from, dir, q), want));
  }

  test('messages', async () => {
    assert.equal(await findWithWrap(source(text), 'utf-8', 0, 0, 1, { ...q, text: 'zzz' }), null);
    assert.deepEqual(findMessage(null, 1, 'zzz'), { text: '"zzz" was not found.', kind: 'info' });
    assert.equal(findMessage({ wrapped: false }, 1, 'x'), null);
    assert.equal(findMessage({ wrapped: true }, 1, 'x').text, 'Search went on from the start of the file.');
    assert.equal(findMessage({ wrapped: true }, -1, 'x').text, 'Search went on from the end of the file.');
    assert.deepEqual(findMessage(null, 1, 'x', new CancelError()), { text: 'Search stopped.', kind: 'info' });
    assert.equal(findMessage(null, 1, 'x', new Error('Disk gone')).kind, 'error');
  });
});

describe('commands a viewer refuses', () => {
  const cases = [
    ['file.save', false, true],
    ['lines.sort', false, true],
    ['enc.utf8', false, true],
    ['edit.cut', false, true],
    ['edit.copy', false, false],
    ['search.find', false, false],
    ['search.find', true, true],
    ['search.gotoLine', true, false],
    ['view.mdPreview', true, true],
    ['file.print', false, false],
  ];
  for (const [id, hex, want] of cases) test(`${hex ? 'hex' : 'huge'} ${id}`, () => assert.equal(viewerRefuses(id, { hex }), want));
  test('toasts', () => {
    assert.match(refusedText(false), /huge-file viewer/);
    assert.match(refusedText(true), /hex viewer/);
  });
});
