// Find and replace in files without a page: the listed lines and their cut,
// the candidate search over fake file layers, the replace checks that keep a
// file from being rewritten wrongly, the preview rows, go to line and the
// history.
import { test, describe } from 'node:test';
import { requiredLiteral, withinLines } from '../../web/search/regex-literal.js';
import assert from 'node:assert/strict';

import {
  cutLine,
  excludeTest,
  findInFiles,
  findInText,
  keepLines,
  matchKey,
  previewRows,
  replaceForQuery,
  replaceInFiles,
  withHistory,
  linesOfPicked,
} from '../../web/search/fif.js';
import { parseGotoLine } from '../../web/search/find-bar.js';
import { gotoAnythingFilter, rankWsEntries } from '../../web/search/search.feature.js';
import { initialFifValues, matcherPool, replaceReport } from '../../web/search/find-in-files.feature.js';
import { resultTitle, clampPanelHeight } from '../../web/search/results-panel.js';
import { encodeText } from '../../web/encodings/encoding.js';

const q = (query, more = {}) => ({ query, caseSensitive: false, wholeWord: false, regex: false, ...more });

describe('listed lines', () => {
  test('a 1,000-character line with a match at 500 is cut around it', () => {
    const line = Array.from({ length: 1000 }, (_, i) => String.fromCharCode(97 + (i % 26))).join('');
    const text = line.slice(0, 500) + 'X' + line.slice(501);
    const { lines, count } = findInText(`first\n${text}\nlast`, q('X', { caseSensitive: true }));
    assert.equal(count, 1);
    assert.equal(lines[0].line, 2);
    assert.equal(lines[0].col, 500);
    assert.equal(lines[0].text, '…' + text.slice(420, 820) + '…');
    assert.equal(lines[0].textCol, 81);
    assert.equal(lines[0].text[lines[0].textCol], 'X');
  });

  test('cuts: short lines whole, a match near the start has no leading mark, a trailing CR goes', () => {
    const long = 'x'.repeat(500);
    for (const [lineText, col, want, wantCol] of [
      ['abc\r', 1, 'abc', 1],
      [long, 10, 'x'.repeat(400) + '…', 10],
      [long, 450, '…' + 'x'.repeat(130), 81],
    ]) {
      assert.deepEqual(cutLine(lineText, col), { text: want, textCol: wantCol }, `${lineText.length}@${col}`);
    }
  });

  test('1,500 matches list 1,000 and count 1,500; a match over a line end is cut at it', () => {
    const many = findInText('ab '.repeat(1500), q('ab'));
    assert.equal(many.count, 1500);
    assert.equal(many.lines.length, 1000);
    const spanning = findInText('one\ntwo end\nthree', q('end\nth', { regex: true }));
    assert.deepEqual(spanning.lines, [{ line: 2, col: 4, len: 3, text: 'two end', textCol: 4 }]);
  });
});

// A file layer over a map of "a/b.txt" -> bytes, with the candidate walk's answer faked.
function fakeLayer(files, { walk = true, cancelAfter = Infinity } = {}) {
  const reads = [];
  const layer = {
    drive: 'C',
    reads,
    async readBytes(path) {
      reads.push(path.join('/'));
      const bytes = files[path.join('/')];
      if (!bytes) throw new Error('gone');
      return bytes;
    },
  };
  const names = Object.keys(files).sort();
  if (walk) {
    layer.findCandidates = async (folder, query) => {
      layer.sent = query;
      return { files: names.map((n) => n.split('/')), scanned: names.length, skippedBinary: 1, skippedLarge: 2, unreadable: 0, truncated: false };
    };
  } else {
    layer.search = async () => names.map((n) => ({ path: n.split('/'), isDir: false })).reverse();
  }
  layer.cancelAfter = cancelAfter;
  return layer;
}

const bytes = (s) => new TextEncoder().encode(s);

describe('findInFiles', () => {
  test('the walk gets the query as its needle, or the run an expression requires; results keep candidate order', async () => {
    const layer = fakeLayer({ 'w/b.txt': bytes('one\ntwo one'), 'w/a.txt': bytes('none'), 'w/c.txt': bytes('ONE') });
    const res = await findInFiles(layer, ['w'], { ...q('one'), filters: ' ', exclude: 'node_modules', subfolders: true, gitignore: 0 });
    assert.deepEqual(layer.sent, {
      filters: '*',
      exclude: 'node_modules',
      subfolders: true,
      gitignore: false,
      needle: 'one',
      caseSensitive: false,
      pickLines: true,
      after: null,
    });
    assert.deepEqual(
      res.files.map((f) => [f.path, f.name, f.count]),
      [
        [['w'], 'a.txt', 1],
        [['w'], 'b.txt', 2],
        [['w'], 'c.txt', 1],
      ],
    );
    assert.equal(res.matches, 4);
    assert.deepEqual([res.skippedBinary, res.skippedLarge, res.cancelled], [1, 2, false]);
    await findInFiles(layer, ['w'], q('o+', { regex: true }));
    assert.deepEqual([layer.sent.needle, layer.sent.pickLines], ['o', true]);
    await findInFiles(layer, ['w'], q('o\\s+t', { regex: true }));
    assert.deepEqual([layer.sent.needle, layer.sent.pickLines], ['o', false]);
    await findInFiles(layer, ['w'], q('a|b', { regex: true }));
    assert.equal(layer.sent.needle, null);
  });

  test('the search stops at the file that fills the list, names its folder and counts only up to it', async () => {
    const files = {};
    for (let i = 0; i < 5004; i++) files[`w/d${Math.floor(i / 1000)}/f${String(i).padStart(4, '0')}.txt`] = bytes('hit');
    const layer = fakeLayer(files);
    const names = Object.keys(files).sort();
    // The walk's cap lets 3,000 candidates through a call; binary files sit at 10 and past the last one kept.
    layer.findCandidates = async (folder, query) => {
      const rest = names.filter((n) => query.after === null || n.slice(2) > query.after);
      return { files: rest.slice(0, 3000).map((n) => n.split('/')), skippedBinary: 2, binaryAt: [10, 2990], truncated: rest.length > 3000 };
    };
    const res = await findInFiles(layer, ['w'], q('hit'));
    assert.equal(res.files.length, 5000);
    assert.equal(res.files.at(-1).name, 'f4999.txt');
    assert.deepEqual([res.truncated, res.stoppedIn, res.skippedBinary], [true, ['w', 'd4'], 3]);
  });

  // A walk that answers at most three candidates a call, from after the
  // path it is given: the search goes on call after call until the cap of
  // listed files or the end, and counts only what it searched.
  test('rounds of the walk go on after the last candidate until enough files match', async () => {
    const files = {};
    for (let i = 0; i < 12; i++) files[`w/f${String(i).padStart(2, '0')}.txt`] = bytes(i % 3 === 0 ? 'Key' : 'key');
    const layer = fakeLayer(files);
    const names = Object.keys(files).sort();
    const calls = [];
    layer.findCandidates = async (folder, query) => {
      calls.push(query.after);
      const rest = names.filter((n) => query.after === null || n.slice(2) > query.after);
      return { files: rest.slice(0, 3).map((n) => n.split('/')), skippedBinary: 1, binaryAt: [0], truncated: rest.length > 3 };
    };
    const res = await findInFiles(layer, ['w'], q('Key', { caseSensitive: true }));
    assert.deepEqual(calls, [null, 'f02.txt', 'f05.txt', 'f08.txt']);
    assert.deepEqual(
      res.files.map((f) => f.name),
      ['f00.txt', 'f03.txt', 'f06.txt', 'f09.txt'],
    );
    assert.deepEqual([res.matches, res.skippedBinary, res.truncated, res.stoppedIn], [4, 4, false, undefined]);
  });

  test('the name-search layer: subfolder, exclude and binary rules, unreadable counted', async () => {
    const layer = fakeLayer(
      {
        'w/x.txt': bytes('hit'),
        'w/sub/y.txt': bytes('hit'),
        'w/node_modules/z.txt': bytes('hit'),
        'w/bin.txt': Uint8Array.of(104, 105, 116, 0),
        'w/u16.txt': encodeText('hit', 'utf-16le', true),
      },
      { walk: false },
    );
    let res = await findInFiles(layer, ['w'], { ...q('hit'), exclude: 'NODE_*', subfolders: true });
    assert.deepEqual(
      res.files.map((f) => [...f.path, f.name].join('/')),
      ['w/sub/y.txt', 'w/u16.txt', 'w/x.txt'],
    );
    assert.equal(res.skippedBinary, 1);
    res = await findInFiles(layer, ['w'], { ...q('hit'), exclude: '', subfolders: false });
    assert.deepEqual(
      res.files.map((f) => f.name),
      ['u16.txt', 'x.txt'],
    );
    for (const [text, name, want] of [
      ['', 'a', false],
      [' ;, ', 'a', false],
      ['node_modules;.git', '.git', true],
      ['*.min.js', 'A.MIN.JS', true],
      ['?.md', 'ab.md', false],
    ]) {
      assert.equal(excludeTest(text)(name), want, `${text} / ${name}`);
    }
  });

  test('a cancel while reading keeps what was searched and marks the result stopped', async () => {
    const files = {};
    for (let i = 0; i < 40; i++) files[`w/f${String(i).padStart(2, '0')}.txt`] = bytes('hit');
    const layer = fakeLayer(files);
    const res = await findInFiles(layer, ['w'], q('hit'), { cancelled: () => layer.reads.length >= 10 });
    assert.equal(res.cancelled, true);
    assert.ok(res.files.length >= 10 && res.files.length < 40, String(res.files.length));
    assert.equal(new Set(layer.reads).size, layer.reads.length, 'each candidate read once');
  });

  test("a regular expression past its budget stops the search with the matcher's sentence", async () => {
    const layer = fakeLayer({ 'w/a.txt': bytes('aaa') });
    const match = async () => {
      throw new Error('The search was stopped: the regular expression takes too long. Try a simpler pattern.');
    };
    await assert.rejects(findInFiles(layer, ['w'], q('(a+)+$', { regex: true }), { match }), /takes too long/);
  });
});

describe('replaceInFiles', () => {
  function disk(files) {
    const written = {};
    return {
      written,
      read: async (path) => {
        const b = files[path.join('/')];
        if (!b) throw new Error('The file was not found');
        return b;
      },
      write: async (path, b, text) => {
        written[path.join('/')] = { bytes: b, text };
      },
    };
  }
  const file = (name, lines = []) => ({ path: ['w'], name, lines, count: lines.length });

  test('the checks: mixed line ends, an encoding that cannot store the text, a vanished file', async () => {
    const cp = encodeText('café one', 'latin1');
    const ops = disk({
      'w/ok.txt': bytes('one\r\ntwo one\r\n'),
      'w/mixed.txt': bytes('one\r\ntwo\nthree'),
      'w/cp.txt': cp,
      'w/none.txt': bytes('nothing here'),
    });
    const files = ['ok.txt', 'mixed.txt', 'cp.txt', 'none.txt', 'gone.txt'].map((n) => file(n));
    const s = await replaceInFiles(ops, files, q('one'), 'ŏne', null);
    assert.deepEqual(s.skipped, [
      { name: 'mixed.txt', reason: 'roundtrip' },
      { name: 'cp.txt', reason: 'encoding' },
      { name: 'gone.txt', reason: 'The file was not found' },
    ]);
    assert.deepEqual(Object.keys(ops.written), ['w/ok.txt']);
    assert.equal(new TextDecoder().decode(ops.written['w/ok.txt'].bytes), 'ŏne\r\ntwo ŏne\r\n');
    assert.deepEqual([s.files, s.replaced, s.inTabs], [1, 2, 0]);
    const report = replaceReport(s);
    assert.equal(report[0], '2 replacements in 1 files.');
    assert.match(report[1], /^"mixed.txt" was left unchanged: it mixes line endings/);
    assert.equal(report[3], '"gone.txt" was left unchanged: The file was not found');
  });

  test('an open tab is replaced in the tab (mixed line ends there are fine); checked keys that moved are "changed"', async () => {
    const ops = disk({ 'w/d.txt': bytes('xx one\none\n') });
    const tab = {
      value: 'one\r\ntwo\none',
      text() {
        return this.value;
      },
      replace(t) {
        this.value = t;
      },
    };
    const lookup = (f) => (f.name === 'tab.txt' ? tab : null);
    const listed = [
      { line: 1, col: 3 },
      { line: 2, col: 0 },
    ];
    const files = [file('tab.txt'), file('d.txt', listed)];
    let s = await replaceInFiles(ops, files, q('one'), '1', lookup);
    assert.equal(tab.value, '1\r\ntwo\n1');
    assert.deepEqual([s.files, s.inTabs, s.replaced], [2, 1, 4]);

    // Only the checked match on line 2 is replaced; then the file changes and the key no longer fits.
    const ops2 = disk({ 'w/d.txt': bytes('xx one\none\n') });
    const keysOf = () => new Set([matchKey(2, 0)]);
    s = await replaceInFiles(ops2, [file('d.txt', [listed[1]])], q('one'), '1', null, {}, keysOf);
    assert.equal(ops2.written['w/d.txt'].text, 'xx one\n1\n');
    const ops3 = disk({ 'w/d.txt': bytes('xx one\n one\n') });
    s = await replaceInFiles(ops3, [file('d.txt', [listed[1]])], q('one'), '1', null, {}, keysOf);
    assert.deepEqual(s.skipped, [{ name: 'd.txt', reason: 'changed' }]);
    assert.deepEqual(ops3.written, {});
  });

  test('a cancel stops before the next file', async () => {
    const ops = disk({ 'w/a.txt': bytes('one'), 'w/b.txt': bytes('one') });
    let n = 0;
    const s = await replaceInFiles(ops, [file('a.txt'), file('b.txt')], q('one'), '1', null, { cancelled: () => n++ >= 1 });
    assert.deepEqual(Object.keys(ops.written), ['w/a.txt']);
    assert.equal(s.files, 1);
  });

  test('the preview rows come from the same whole-text replacement, a pattern over lines included', async () => {
    const text = 'a one\nb one two\nc\nend\nnext';
    let r = await replaceForQuery(text, q('one'), 'ONE!', null);
    assert.deepEqual(previewRows(text, r.spans, r.text), [
      { line: 1, before: 'a one', after: 'a ONE!' },
      { line: 2, before: 'b one two', after: 'b ONE! two' },
    ]);
    r = await replaceForQuery(text, q('c\\nend', { regex: true }), 'C+END', null);
    assert.deepEqual(previewRows(text, r.spans, r.text), [{ line: 3, before: 'c\nend', after: 'C+END' }]);
  });
});

describe('small rules', () => {
  test('go to line answers', () => {
    for (const [text, want] of [
      ['12:5', { line: 12, col: 5 }],
      ['12,5', { line: 12, col: 5 }],
      [' 12 ', { line: 12, col: 1 }],
      [' 12 : 5 ', { line: 12, col: 5 }],
      ['12:', null],
      ['abc', null],
      ['', null],
      [null, null],
      ['1.5', null],
    ]) {
      assert.deepEqual(parseGotoLine(text), want, String(text));
    }
  });

  test('the history keeps 15 distinct queries, newest first', () => {
    let h = [];
    for (let i = 0; i < 20; i++) h = withHistory(h, `q${i}`);
    assert.equal(h.length, 15);
    assert.equal(h[0], 'q19');
    h = withHistory(h, 'q10');
    assert.deepEqual(h.slice(0, 3), ['q10', 'q19', 'q18']);
    assert.equal(h.filter((x) => x === 'q10').length, 1);
  });

  test('initial form values: defaults, stored values and a one-line selection', () => {
    const d = initialFifValues({}, '');
    assert.deepEqual([d.query, d.exclude, d.subfolders, d.gitignore, d.regex], ['', 'node_modules;.git', true, false, false]);
    const s = initialFifValues({ query: 'old', exclude: '', subfolders: false, regex: true }, 'two\nlines');
    assert.deepEqual([s.query, s.exclude, s.subfolders, s.regex], ['old', '', false, true]);
    assert.equal(initialFifValues({ query: 'old' }, 'picked').query, 'picked');
  });

  test('the panel title names the cap of the walk that ran; heights are clamped', () => {
    const res = { files: [{}], matches: 1, skippedBinary: 0, skippedLarge: 2, truncated: true, cancelled: false };
    assert.equal(resultTitle(res, 'x', 'C:\\', 5000), '"x" in C:\\: 1 match in 1 file (only the first 5000 files were searched, 2 files over 8 MB skipped)');
    for (const [h, inner, want] of [
      [320, 1000, 320],
      [2000, 1000, 700],
      [2000, 100, 120],
      [10, 1000, 90],
      [150.6, 0, 151],
    ]) {
      assert.equal(clampPanelHeight(h, inner), want, `${h}/${inner}`);
    }
  });

  test('go to anything: lines, symbols and ranked files', () => {
    const tab = { text: 'main.js /w/main.js', label: 'main.js', hint: '', value: { kind: 'tab' } };
    const wsEntries = [
      { path: ['w', 'src'], name: 'util.js', rel: 'src/util.js' },
      { path: ['w'], name: 'readme.md', rel: 'readme.md' },
    ];
    const ws = wsEntries.map((entry) => ({ text: entry.rel, label: entry.name, hint: '', value: { kind: 'ws', entry } }));
    const symbols = [
      { label: 'alpha', value: { kind: 'symbol', line: 1 } },
      { label: 'beta', value: { kind: 'symbol', line: 9 } },
    ];
    const filter = gotoAnythingFilter({ tabs: [tab], ws, recent: [], symbols }, 'main.js');
    assert.deepEqual(
      filter(':40').map((i) => [i.label, i.hint]),
      [['Go to line 40', 'main.js']],
    );
    assert.equal(filter('40')[0].value.line, 40);
    assert.deepEqual(
      filter('@').map((i) => i.label),
      ['alpha', 'beta'],
    );
    assert.deepEqual(
      filter('@bt').map((i) => i.label),
      ['beta'],
    );
    assert.deepEqual(
      filter('').map((i) => i.label),
      ['main.js', 'util.js', 'readme.md'],
    );
    assert.deepEqual(
      filter('util').map((i) => i.label),
      ['util.js'],
    );
    assert.deepEqual(
      rankWsEntries('md', wsEntries, 40).map((e) => e.name),
      ['readme.md'],
    );
  });

  test('the matcher pool runs plain queries in place and regular expressions on its runners', async () => {
    let made = 0;
    const runs = [];
    const make = () => {
      made++;
      return { run: async (text, query) => (runs.push(query), [{ start: 0, end: 1 }]), dispose() {} };
    };
    const match = matcherPool(2, make);
    assert.deepEqual(await match('abc', 'b', {}), [{ start: 1, end: 2 }]);
    await Promise.all([1, 2, 3, 4].map((i) => match('x', `r${i}`, { regex: true })));
    assert.equal(made, 2);
    assert.equal(runs.length, 4);
  });

  test('keepLines recounts', () => {
    const res = { files: [{ name: 'a', lines: [{ line: 1 }, { line: 2 }], count: 2 }], matches: 2 };
    const kept = keepLines(res, (f, l) => l.line === 2);
    assert.deepEqual([kept.matches, kept.files[0].count], [1, 1]);
  });
});

// The lines a walk hands over (every line holding the needle with ASCII
// letters in either case, numbered at LF, CR LF and CR) must list exactly
// what matching the whole decoded text lists.
describe('lines picked by the walk', () => {
  const pick = (text, needle) =>
    text
      .split(/\r\n|\r|\n/)
      .map((t, i) => [i + 1, t])
      .filter(([, t]) => t.replace(/[A-Z]/g, (c) => c.toLowerCase()).includes(needle.toLowerCase()));
  const texts = [
    'Key one\r\ntwo KEY\r\n\rkey\rlast key',
    `${'x'.repeat(600)} key ${'y'.repeat(600)} KEY\nkey ${'z'.repeat(500)}\n`,
    'keyboard key_x key. (Key) monkey\n\u00e9key\u00e9 \u212a key\n',
    'key\n'.repeat(1200),
  ];
  test('the same lines, columns, cuts and counts in every case mode', () => {
    for (const text of texts) {
      const normalized = text.replace(/\r\n?/g, '\n');
      for (const query of ['key', 'KEY', 'y k', 'e']) {
        for (const caseSensitive of [false, true]) {
          for (const wholeWord of [false, true]) {
            const q = { query, caseSensitive, wholeWord, regex: false };
            assert.deepEqual(
              linesOfPicked(pick(text, query), q),
              findInText(normalized, q),
              `${JSON.stringify(text.slice(0, 20))} ${query} ${caseSensitive} ${wholeWord}`,
            );
          }
        }
      }
    }
  });
});

// The back end's batched read faked over a map of "a/b.txt" -> bytes: each
// answer stops taking contents once `budget` bytes are in (the rest come
// back as left for the next call), a missing file is unreadable, and a
// batch naming `refuse` is turned away whole.
function withReadMany(layer, files, { budget = Infinity, refuse = null, largest = Infinity } = {}) {
  layer.calls = [];
  layer.readMany = async (paths) => {
    const keys = paths.map((p) => p.join('/'));
    layer.calls.push(keys);
    if (refuse && keys.includes(refuse)) throw new Error('Invalid name: x');
    const sizes = [];
    const parts = [];
    let total = 0;
    for (const key of keys) {
      const bytes = files[key];
      if (total >= budget) sizes.push(-3);
      else if (!bytes) sizes.push(-1);
      else if (bytes.length > largest) sizes.push(-2);
      else {
        sizes.push(bytes.length);
        parts.push(bytes);
        total += bytes.length;
      }
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const p of parts) out.set(p, (at += p.length) - p.length);
    return { sizes, bytes: out };
  };
  return layer;
}

describe('batched reads', () => {
  const latin1 = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
  const files = {
    'w/utf16.txt': encodeText('a KEY here\r\nkey\r\nno\r\n', 'utf-16le', true),
    'w/cp1252.txt': latin1('caf\xe9 key\r\nKEY caf\xe9\n'),
    'w/crlf.txt': bytes('Key one\r\ntwo KEY\r\n\rkey\rlast key'),
    'w/long.txt': bytes(`${'x'.repeat(600)} key ${'y'.repeat(600)} KEY\nkey ${'z'.repeat(500)}\n`),
    'w/many.txt': bytes('key\n'.repeat(1200)),
    'w/mark.txt': bytes('\ufeffkey at the start\n'),
  };
  // More files than one batch holds, so matches sit on both sides of a batch's end.
  for (let i = 0; i < 150; i++) files[`w/n/f${String(i).padStart(3, '0')}.txt`] = bytes(i % 7 ? `no\nkey ${i}\n` : 'nothing');
  const queries = [
    q('key'),
    q('KEY', { caseSensitive: true }),
    q('key', { wholeWord: true }),
    q('k(e)y\\b', { regex: true }),
    q('key \\d+\\n', { regex: true }),
    q('y\\s+l', { regex: true }),
  ];

  test('give the same results as reading file by file, across batch ends, budgets and failures', async () => {
    for (const query of queries) {
      const want = await findInFiles(fakeLayer(files), ['w'], query);
      assert.ok(want.matches > 0, query.query);
      for (const how of [{}, { budget: 3000 }, { budget: 1 }, { refuse: 'w/n/f070.txt' }]) {
        const layer = withReadMany(fakeLayer(files), files, how);
        const got = await findInFiles(layer, ['w'], query);
        assert.deepEqual(got, want, `${query.query} ${JSON.stringify(how)}`);
        assert.equal(layer.calls.length > 1, true);
        if (!how.refuse) assert.deepEqual(layer.reads, [], 'nothing read one by one');
      }
    }
  });

  test('a file gone or grown past the limit between the walk and the read is counted, not listed', async () => {
    const layer = withReadMany(fakeLayer({ ...files, 'w/gone.txt': bytes('key') }), files, { largest: 4000 });
    const res = await findInFiles(layer, ['w'], q('key'));
    assert.deepEqual([res.unreadable, res.skippedLarge - 2], [1, 1]);
    assert.ok(!res.files.some((f) => f.name === 'gone.txt' || f.name === 'many.txt'));
  });

  test('a cancel stops before the next batch', async () => {
    const layer = withReadMany(fakeLayer(files), files);
    const res = await findInFiles(layer, ['w'], q('key'), { cancelled: () => layer.calls.length >= 1 });
    assert.equal(res.cancelled, true);
    assert.ok(layer.calls.length <= 2, String(layer.calls.length));
  });
});

describe('requiredLiteral', () => {
  const CASES = [
    ['spin_lock\\w*\\(', false, 'spin_lock'],
    ['\\w+_lock\\(', false, '_lock('],
    ['a|b', false, null],
    ['colou?r', false, 'colo'],
    ['ab+cd', false, 'ab'],
    ['x{0,2}yz', false, 'yz'],
    ['(foo)bar', false, 'bar'],
    ['[abc]def\\.', false, 'def.'],
    ['caf\u00e9s', false, 'caf'],
    ['caf\u00e9s', true, 'caf\u00e9s'],
    ['\\d+', false, null],
  ];
  for (const [source, caseSensitive, want] of CASES)
    test(`${source} (${caseSensitive ? 'case' : 'any case'})`, () => assert.equal(requiredLiteral(source, caseSensitive), want));
});

describe('withinLines', () => {
  const CASES = [
    ['spin_lock\\w*\\(', true],
    ['\\bkey\\b.*', true],
    ['[\\w.]+@', true],
    ['a\\sb', false],
    ['a\\Wb', false],
    ['a\\nb', false],
    ['^key', false],
    ['key$', false],
    ['[^a]x', false],
    ['a[\\t-z]b', false],
    ['\\x0a', false],
  ];
  for (const [source, want] of CASES) test(source, () => assert.equal(withinLines(source), want));
});
