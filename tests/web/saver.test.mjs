// The saver's outcomes over a small in-memory file layer: what it writes,
// what it refuses to write without an answer, and the sentence a failure
// carries.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { saveDocument, knownDiskText, targetOutcome } from '../../web/documents/saver.js';
import { CancelError } from '../../web/shell/errors.js';
import { Text } from '@codemirror/state';
import { Utf8Text, encodeText } from '../../web/encodings/encoding.js';
import { until } from '../wait-kit.mjs';

const held = { size: 5, mtime: 1000, mtimeNs: '1000000000', ino: 7, dev: 1 };

// A file layer whose stat answers `disk` and whose write does `onWrite`.
function fileLayer({ disk = held, onWrite = null, answers = true } = {}) {
  const calls = [];
  return {
    calls,
    drive: 'C',
    async stat(path) {
      calls.push(['stat', path.join('/')]);
      return disk;
    },
    async write(path, bytes, options) {
      calls.push(['write', path.join('/'), new TextDecoder('latin1').decode(bytes), !!options.exclusive]);
      if (onWrite) onWrite();
      // The back end's commit answers the version it made.
      return answers ? { ...held, mtime: 2000, ino: 8 } : null;
    },
  };
}

function docOn(fs, text, extra = {}) {
  return {
    vfs: fs,
    encoding: 'utf-8',
    bom: false,
    eol: '\n',
    mtime: held.mtime,
    stamp: { ...held },
    editor: { getValue: () => text },
    ...extra,
  };
}

const fail = (message) => () => {
  throw new Error(message);
};

const cases = [
  {
    name: 'a file another program wrote is not written, and nothing is prepared',
    disk: { ...held, mtime: 1500, mtimeNs: '1500000000' },
    want: { kind: 'changed-on-disk' },
    writes: 0,
    prepared: 0,
  },
  {
    name: 'after "Overwrite" the same file is written',
    disk: { ...held, mtime: 1500, mtimeNs: '1500000000' },
    job: { overwrite: true },
    want: { kind: 'saved', text: 'héllo' },
    writes: 1,
  },
  {
    name: 'a restored tab that knows only a time compares the time',
    doc: { stamp: undefined },
    disk: { ...held, ino: 99 },
    want: { kind: 'saved' },
    writes: 1,
  },
  {
    name: 'characters Latin-1 lacks stop the save and say where the first is',
    text: 'ab\u0100c\u0101\u0100',
    doc: { encoding: 'latin1' },
    want: { kind: 'unencodable', count: 3, chars: ['\u0100', '\u0101'], first: 2 },
    writes: 0,
    prepared: 1,
  },
  {
    name: '"Save anyway" writes "?" and the baseline is what the file holds',
    text: 'ab\u0100c',
    doc: { encoding: 'latin1' },
    job: { lossy: true },
    want: { kind: 'saved', text: 'ab?c' },
    written: 'ab?c',
  },
  {
    name: 'a new file whose name was taken meanwhile is not replaced',
    job: { fresh: true },
    onWrite: fail('Already exists'),
    want: { kind: 'exists' },
    exclusive: true,
  },
  {
    name: "the back end's sentence comes back with a failed write",
    onWrite: fail('The disk is full'),
    want: { kind: 'failed', sentence: 'The disk is full' },
  },
  {
    name: '"Already exists" from an ordinary save is a failure, not a question',
    onWrite: fail('Already exists'),
    want: { kind: 'failed', sentence: 'Already exists' },
  },
  {
    name: 'a cancelled write says so without a sentence',
    onWrite: () => {
      throw new CancelError();
    },
    want: { kind: 'cancelled' },
  },
];

for (const c of cases) {
  test(c.name, async () => {
    const fs = fileLayer({ disk: c.disk, onWrite: c.onWrite });
    const doc = docOn(fs, c.text ?? 'héllo', c.doc);
    let prepared = 0;
    const out = await saveDocument(doc, { path: ['a.txt'], baseline: 'old', prepare: () => prepared++, ...c.job });
    for (const [key, value] of Object.entries(c.want)) assert.deepEqual(out[key], value, key);
    const writes = fs.calls.filter((x) => x[0] === 'write');
    if (c.writes !== undefined) assert.equal(writes.length, c.writes);
    if (c.prepared !== undefined) assert.equal(prepared, c.prepared);
    if (c.written !== undefined) assert.equal(writes[0][2], c.written);
    if (c.exclusive !== undefined) assert.equal(writes[0][3], c.exclusive);
  });
}

test('a save stats once: the new version comes from the write, or from a stat when the write gives none', async () => {
  for (const answers of [true, false]) {
    const fs = fileLayer({ answers });
    const out = await saveDocument(docOn(fs, 'x'), { path: ['d', 'a.txt'], baseline: 'old' });
    assert.equal(out.kind, 'saved');
    assert.deepEqual(
      fs.calls.map((x) => x[0]),
      answers ? ['stat', 'write'] : ['stat', 'write', 'stat'],
    );
    assert.equal(out.entry.mtime, answers ? 2000 : held.mtime);
  }
});

test('the version a save replaces: the baseline only while the disk is the version the tab holds', async () => {
  const rows = [
    { name: 'same version', entry: held, baseline: 'old', want: 'old' },
    { name: 'a snapshot baseline', entry: held, baseline: { snap: { toString: () => 'snap' } }, want: 'snap' },
    { name: 'another size', entry: { ...held, size: 6 }, baseline: 'old', want: null },
    { name: 'another inode', entry: { ...held, ino: 9 }, baseline: 'old', want: null },
    { name: 'a tab that knows only a time', entry: held, baseline: 'old', doc: { stamp: undefined }, want: null },
    { name: 'a file found deleted', entry: held, baseline: '\0(deleted)', want: null },
    { name: 'no file', entry: null, baseline: 'old', want: null },
  ];
  for (const r of rows) {
    assert.equal(knownDiskText({ stamp: { ...held }, ...r.doc }, r.baseline, r.entry), r.want, r.name);
  }
  // The hook sees it just before the bytes go.
  const fs = fileLayer();
  const seen = [];
  const keep = async (entry, knownText, newText) => seen.push([fs.calls.length, knownText(), newText()]);
  await saveDocument(docOn(fs, 'new'), { path: ['a.txt'], baseline: 'old', keep });
  assert.deepEqual(seen, [[1, 'old', 'new']]);
});

test('a version whose text the tab holds is kept while the bytes go; one read from the disk is kept before', async () => {
  const rows = [
    { name: 'the disk holds the baseline', entry: held, wantWriteFirst: true },
    { name: 'another program changed it', entry: { ...held, size: 6 }, wantWriteFirst: false },
  ];
  for (const r of rows) {
    const fs = fileLayer();
    fs.stat = async () => r.entry;
    const order = [];
    const ownWrite = fs.write;
    fs.write = async (...args) => (order.push('write'), ownWrite(...args));
    let finishKeep = null;
    const keep = () => new Promise((resolve) => (finishKeep = () => (order.push('kept'), resolve())));
    let done = false;
    const saving = saveDocument(docOn(fs, 'new'), { path: ['a.txt'], baseline: 'old', keep, overwrite: true }).then((out) => ((done = true), out));
    await until(() => finishKeep !== null);
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.deepEqual(order, r.wantWriteFirst ? ['write'] : [], r.name);
    assert.equal(done, false, `${r.name}: the save waits for its version to be kept`);
    finishKeep();
    assert.equal((await saving).kind, 'saved', r.name);
    assert.deepEqual(order, r.wantWriteFirst ? ['write', 'kept'] : ['kept', 'write'], r.name);
  }
});

test('a Save as target that is there counts as taken; one that cannot be looked at is an error, never taken', async () => {
  const rows = [
    { stat: async () => ({ size: 1 }), want: { kind: 'exists' } },
    { stat: async () => null, want: null },
    { stat: async () => Promise.reject(new Error('Access denied')), want: { kind: 'failed', sentence: 'Access denied' } },
  ];
  for (const r of rows) assert.deepEqual(await targetOutcome({ stat: r.stat }, ['x']), r.want);
});

// An engine with snapshots: each change makes a new one, as the editor's do.
function snapshotEditor(text) {
  let snap = { text };
  return {
    getValue: () => snap.text,
    snapshot: () => snap,
    set(next) {
      snap = { text: next };
    },
  };
}

test('the text written is the text once the save is prepared, however it changed on the way', async () => {
  const rows = [
    { name: 'unchanged', change: null, want: 'typed' },
    { name: 'the preparation trims it', change: 'prepare', want: 'trimmed' },
    { name: 'a key typed while the disk is asked', change: 'stat', want: 'typed!' },
    { name: 'the preparation sets another line end', change: 'eol', want: 'typed', eol: '\r\n', bytes: 'typed\r\n' },
  ];
  for (const r of rows) {
    const fs = fileLayer();
    const editor = snapshotEditor('typed');
    const ownStat = fs.stat;
    fs.stat = async (path) => {
      const entry = await ownStat(path);
      if (r.change === 'stat') editor.set('typed!');
      return entry;
    };
    const doc = docOn(fs, '', { editor });
    if (r.change === 'eol') editor.set('typed\n');
    const prepare = () => {
      if (r.change === 'prepare') editor.set('trimmed');
      if (r.change === 'eol') doc.eol = r.eol;
    };
    const out = await saveDocument(doc, { path: ['a.txt'], baseline: 'old', prepare });
    assert.equal(out.kind, 'saved', r.name);
    assert.equal(out.text, r.change === 'eol' ? 'typed\n' : r.want, r.name);
    assert.equal(out.snap, editor.snapshot(), r.name);
    assert.deepEqual(
      fs.calls.filter((x) => x[0] === 'write').map((x) => x[2]),
      [r.bytes ?? r.want],
      r.name,
    );
  }
});

// A UTF-8 text whose bytes depend on its lines alone goes to a file layer
// that takes lines as the engine's own lines, never joined into one string;
// anything that needs the string (another encoding, line ends kept from the
// disk, "?" for what cannot be stored) joins it as before.
test('a UTF-8 text goes as its lines where the file layer takes them, with the bytes the joined text gives', async () => {
  const lines = ['first line', 'caf\u00e9 \u{1F600}', 'lone \ud800 here', ''];
  const doc = Text.of(lines);
  const mixed = { ends: new Uint8Array([1, 0, 0]), raw: null, meta: 'utf-8|false|\n', eol: '\n' };
  const rows = [
    { name: 'UTF-8', lines: true },
    { name: 'UTF-8 with a mark', doc: { encoding: 'utf-8-bom' }, lines: true },
    { name: 'CRLF', doc: { eol: '\r\n' }, lines: true },
    { name: 'CR with a mark flag', doc: { eol: '\r', bom: true }, lines: true },
    { name: 'a file layer that takes no lines', layer: { writesLines: false }, lines: false },
    { name: 'another encoding', doc: { encoding: 'utf-16le' }, lines: false },
    { name: 'line ends kept from the disk', job: { baseline: { snap: doc, length: doc.length, form: mixed } }, lines: false },
  ];
  for (const r of rows) {
    const written = [];
    let joined = 0;
    const fs = {
      drive: 'C',
      writesLines: true,
      writesText: true,
      ...r.layer,
      async stat() {
        return held;
      },
      async write(path, bytes) {
        written.push(bytes);
        return { ...held, mtime: 2000, ino: 8 };
      },
    };
    const editor = {
      getValue: () => {
        joined += 1;
        return doc.toString();
      },
      snapshot: () => doc,
    };
    const d = docOn(fs, '', { editor, ...r.doc });
    const out = await saveDocument(d, { path: ['a.txt'], baseline: 'other', ...r.job });
    assert.equal(out.kind, 'saved', r.name);
    assert.equal(out.length, doc.length, r.name);
    assert.equal(out.snap, doc, r.name);
    assert.equal(written.length, 1, r.name);
    const bytes = written[0];
    if (r.lines) {
      assert.equal(joined, 0, `${r.name}: never joined`);
      assert.equal(out.text, null, r.name);
      // The snapshot goes as it is: its lines are never gathered into an array here.
      assert.ok(bytes instanceof Utf8Text && bytes.lines === doc, r.name);
      assert.deepEqual(bytes.lines.toJSON(), lines, r.name);
      const want = encodeText(doc.toString(), d.encoding, d.bom, d.eol);
      assert.deepEqual([...bytes.bytes()], [...want], `${r.name}: the bytes the joined text gives`);
    } else {
      assert.ok(joined > 0, `${r.name}: joined`);
      assert.equal(out.text, doc.toString(), r.name);
      assert.ok(!(bytes instanceof Utf8Text) || !bytes.lines, r.name);
    }
  }
});

test('a save that finds no file never replaces one another program makes meanwhile', async () => {
  const rows = [
    { name: 'the name stays free', onWrite: null, want: 'saved' },
    { name: 'another program took it', fail: 'Already exists', want: 'changed-on-disk' },
  ];
  for (const r of rows) {
    const fs = fileLayer({ disk: null });
    if (r.fail)
      fs.write = async (path, bytes, options) => {
        fs.calls.push(['write', path.join('/'), '', !!options.exclusive]);
        throw new Error(r.fail);
      };
    const out = await saveDocument(docOn(fs, 'mine'), { path: ['a.txt'], baseline: 'old' });
    assert.equal(out.kind, r.want, r.name);
    assert.equal(fs.calls.find((c) => c[0] === 'write')[3], true, `${r.name}: created, never replaced`);
  }
  // After the user said "Overwrite" the file is written whatever is there.
  const fs = fileLayer({ disk: null });
  assert.equal((await saveDocument(docOn(fs, 'mine'), { path: ['a.txt'], baseline: 'old', overwrite: true })).kind, 'saved');
  assert.equal(fs.calls.find((c) => c[0] === 'write')[3], false);
});

test('a file whose mode forbids writing is replaced only when the user said so', async () => {
  const locked = { ...held, readOnly: true };
  const fs = fileLayer({ disk: locked });
  const out = await saveDocument(docOn(fs, 'mine'), { path: ['a.txt'], baseline: 'old' });
  assert.equal(out.kind, 'read-only');
  assert.equal(
    fs.calls.some((c) => c[0] === 'write'),
    false,
  );
  const again = await saveDocument(docOn(fs, 'mine'), { path: ['a.txt'], baseline: 'old', replaceReadOnly: true });
  assert.equal(again.kind, 'saved');
});
