// The table view's pure parts: delimiter from the name and by detection, the
// parser with quoting and its row limit, the number test, the stable sort and
// its cycle, the filter and the TSV/CSV writer.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { delimiterFromName, detectDelimiter, parseTable, isNumericColumn, sortRows, filterRows, nextSort, writeTable } from '../../web/table/table-core.js';

test('delimiter from the name', () => {
  const want = { 'data.TSV': '\t', 'x.tab': '\t', 'a.b.csv': ',', 'notes.txt': '', noext: '', '.csv': ',' };
  for (const [name, d] of Object.entries(want)) assert.equal(delimiterFromName(name), d, name);
});

describe('detection', () => {
  const table = [
    ['semicolons over several lines', 'a;b;c\n1;2;3\n4;5;6\n', ';'],
    ['one line only falls back to ","', 'a;b;c', ','],
    ['tabs', 'a\tb\n1\t2\n', '\t'],
    ['pipes beat an irregular comma', 'a|b|c\n1,5|2|3\n4|5|6\n', '|'],
    ['delimiters in quotes do not count', '"a;b",c\n"1;2",3\n', ','],
    ['a byte-order mark is skipped', '\uFEFFa\tb\n1\t2\n', '\t'],
    ['nothing regular gives ","', 'plain\ntext\n', ','],
  ];
  for (const [name, text, want] of table) test(name, () => assert.equal(detectDelimiter(text), want));
});

describe('parser', () => {
  test('a quoted field keeps a line break and a doubled quote', () => {
    const r = parseTable('name,note\nx,"two\nlines ""q"""\n', { delimiter: ',' });
    assert.deepEqual(r.names, ['name', 'note']);
    assert.deepEqual(r.rows, [['x', 'two\nlines "q"']]);
  });
  test('a trailing LF adds no row; CR LF and CR end rows; short rows are padded', () => {
    const r = parseTable('a,b,c\r\n1\r2,3\n', { delimiter: ',', header: false });
    assert.deepEqual(r.rows, [
      ['a', 'b', 'c'],
      ['1', '', ''],
      ['2', '3', ''],
    ]);
    assert.equal(r.columns, 3);
  });
  test('empty header names become "Column n"; spaces before a quote are dropped', () => {
    const r = parseTable('a,,  "c"\n1,2,3', { delimiter: ',' });
    assert.deepEqual(r.names, ['a', 'Column 2', 'c']);
  });
  test('a last row without LF is kept, an empty text has none', () => {
    assert.deepEqual(parseTable('a\nb', { delimiter: ',', header: false }).rows, [['a'], ['b']]);
    assert.deepEqual(parseTable('', { header: true }), { delimiter: ',', columns: 0, rows: [], names: [], truncated: 0 });
  });
  test('250,000 rows: 200,000 kept, 50,000 counted', () => {
    const text = Array.from({ length: 250000 }, (_, i) => `${i},x`).join('\n');
    const r = parseTable(text, { delimiter: ',', header: false });
    assert.equal(r.rows.length, 200000);
    assert.equal(r.truncated, 50000);
  });
});

describe('sorting and filtering', () => {
  const rows = [
    ['1', 'b'],
    ['10', 'a'],
    ['9', 'B'],
    ['', 'c'],
    ['9', 'a'],
  ];
  test('the number test', () => {
    assert.equal(isNumericColumn(rows, 0), true);
    assert.equal(isNumericColumn(rows, 1), false);
    assert.equal(isNumericColumn([['1e3'], ['-.5'], ['+2.']], 0), true);
    assert.equal(isNumericColumn([[''], ['  ']], 0), false);
    assert.equal(isNumericColumn([['1'], ['0x1']], 0), false);
  });
  test('a click cycles ascending, descending, unsorted; numbers with the empty field first', () => {
    let s = nextSort(null, 0, rows);
    assert.deepEqual(s, { column: 0, dir: 1, numeric: true });
    assert.deepEqual(
      sortRows(rows, s).map((r) => r[0]),
      ['', '1', '9', '9', '10'],
    );
    s = nextSort(s, 0, rows);
    assert.deepEqual(
      sortRows(rows, s).map((r) => r[0]),
      ['10', '9', '9', '1', ''],
    );
    s = nextSort(s, 0, rows);
    assert.equal(s, null);
    assert.deepEqual(sortRows(rows, s), rows);
  });
  test('ties keep the order of the text; text ignores case', () => {
    const s = { column: 1, dir: 1, numeric: false };
    assert.deepEqual(
      sortRows(rows, s).map((r) => r.join(':')),
      ['10:a', '9:a', '1:b', '9:B', ':c'],
    );
    assert.deepEqual(
      sortRows([['x10'], ['x9']], s && { column: 0, dir: 1, numeric: false }).map((r) => r[0]),
      ['x9', 'x10'],
    );
  });
  test('the filter is trimmed and ignores case', () => {
    assert.deepEqual(filterRows(rows, '  B '), [
      ['1', 'b'],
      ['9', 'B'],
    ]);
    assert.equal(filterRows(rows, '   '), rows);
  });
});

test('TSV and CSV quote what must be quoted', () => {
  const rows = [
    ['a,b', 'q"x'],
    ['line\nbreak', 'tab\there'],
  ];
  assert.equal(writeTable(['h1', 'h2'], rows, ','), 'h1,h2\n"a,b","q""x"\n"line\nbreak",tab\there');
  assert.equal(writeTable([], rows, '\t'), 'a,b\t"q""x"\n"line\nbreak"\t"tab\there"');
});
