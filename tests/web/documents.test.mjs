// The document layer without a page: the dirty rule, typed paths, command
// lines, the chunked write against a fake bridge, and the rules of tab
// order, split and recent order.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { dirtyOf, metaKey, textOf, DELETED_BASELINE, docKind } from '../../web/documents/doc-model.js';
import { parseNativePath, isNetworkPath, sortEntries } from '../../web/documents/file-dialog.js';
import { parseCliArgs } from '../../web/documents/cli-args.js';
import { NativeFS, WRITE_CHUNK_SIZE, newWriteTag, nativeCall } from '../../web/documents/native-fs.js';
import { Utf8Text } from '../../web/encodings/encoding.js';
import { withRecent } from '../../web/documents/opening.feature.js';
import { clampSplitRatio } from '../../web/workbench/panes.feature.js';
import { touchOrder, recentOrder, cycleStep, pinnedOrder } from '../../web/workbench/tabs.feature.js';
import { until } from '../wait-kit.mjs';

// A text engine as small as the dirty rule needs; `snapshots` adds the
// optional snapshot operations that the CodeMirror engine offers.
function engine(text, { snapshots = false } = {}) {
  const e = {
    text,
    getValue: () => e.text,
  };
  if (snapshots) {
    e.docLength = () => e.text.length;
    // A snapshot is the text object itself; an edit makes a new one.
    e.snapshot = () => ({
      value: e.text,
      toString() {
        return this.value;
      },
    });
    e.sameAs = (snap) => snap.value === e.text;
  }
  return e;
}

describe('computeDirty', () => {
  const base = { encoding: 'utf-8', bom: false, eol: '\n' };
  for (const snapshots of [false, true]) {
    test(`typing and deleting a character leaves it clean (${snapshots ? 'snapshot' : 'text'} baseline)`, () => {
      const doc = { ...base, editor: engine('hello', { snapshots }) };
      const baseline = snapshots ? { snap: doc.editor.snapshot(), length: 5 } : 'hello';
      const meta = metaKey(doc);
      doc.editor.text = 'hellox';
      assert.equal(dirtyOf(doc, baseline, meta), true);
      doc.editor.text = 'hello';
      assert.equal(dirtyOf(doc, baseline, meta), false);
      doc.editor.text = 'hellO';
      assert.equal(dirtyOf(doc, baseline, meta), true, 'same length, other text');
    });
  }

  test('an encoding, mark or line-end change alone is dirty; changing back is clean', () => {
    const doc = { ...base, editor: engine('a') };
    const meta = metaKey(doc);
    assert.equal(meta, 'utf-8|false|\n');
    for (const change of [{ encoding: 'latin1' }, { bom: true }, { eol: '\r\n' }]) {
      const changed = { ...doc, ...change };
      assert.equal(dirtyOf(changed, 'a', meta), true, JSON.stringify(change));
    }
    assert.equal(dirtyOf(doc, 'a', meta), false);
  });

  test('viewers are never dirty; no baseline means the empty text; the deleted baseline never matches', () => {
    assert.equal(dirtyOf({ ...base, viewer: {}, editor: engine('x') }, '', 'other'), false);
    assert.equal(dirtyOf({ ...base, hex: {}, editor: engine('x') }, '', 'other'), false);
    assert.equal(dirtyOf({ ...base, editor: engine('') }, undefined, undefined), false);
    assert.equal(dirtyOf({ ...base, editor: engine('x') }, undefined, undefined), true);
    assert.equal(dirtyOf({ ...base, editor: engine('(deleted)') }, DELETED_BASELINE, undefined), true);
    assert.equal(textOf({ snap: { toString: () => 'abc' }, length: 3 }), 'abc');
  });

  test('kinds', () => {
    assert.equal(docKind({}), 'untitled');
    assert.equal(docKind({ vfs: {}, path: [] }), 'file');
    assert.equal(docKind({ vfs: {}, path: [], viewer: {} }), 'viewer');
    assert.equal(docKind({ hex: {} }), 'hex');
    assert.equal(docKind({ temp: true }), 'temporary');
  });
});

describe('parseNativePath', () => {
  const cases = [
    ['D:\\work\\notes.txt', 'C', { drive: 'D', path: ['work'], name: 'notes.txt' }],
    ['d:/work/Makefile', 'C', { drive: 'D', path: ['work', 'Makefile'], name: '' }],
    ['..\\..', 'C', { drive: 'C', path: [], name: '' }],
    ['a\\b\\..\\.\\c', 'E', { drive: 'E', path: ['a', 'c'], name: '' }],
    ['C:', 'D', { drive: 'C', path: [], name: '' }],
    ['x//y\\\\z.tar-gz', 'C', { drive: 'C', path: ['x', 'y'], name: 'z.tar-gz' }],
    ['...', 'C', { drive: 'C', path: ['...'], name: '' }],
    ['   ', 'C', null],
    // Without a drive or a leading slash a path starts in the folder shown.
    ['errno.h', 'C', { drive: 'C', path: ['usr', 'include'], name: 'errno.h' }, ['usr', 'include']],
    ['sys/types.h', 'C', { drive: 'C', path: ['usr', 'include', 'sys'], name: 'types.h' }, ['usr', 'include']],
    ['../lib', 'C', { drive: 'C', path: ['usr', 'lib'], name: '' }, ['usr', 'include']],
    ['/etc/hosts.conf', 'C', { drive: 'C', path: ['etc'], name: 'hosts.conf' }, ['usr', 'include']],
    ['D:notes.txt', 'C', { drive: 'D', path: [], name: 'notes.txt' }, ['usr']],
  ];
  for (const [text, drive, want, shown] of cases) {
    test(`${JSON.stringify(text)}${shown ? ' in ' + shown.join('/') : ''}`, () => assert.deepEqual(parseNativePath(text, drive, shown), want));
  }

  test('network paths: two slashes and a server name', () => {
    for (const yes of ['\\\\srv\\share', '//srv/share/x', '  \\/srv']) assert.equal(isNetworkPath(yes), true, yes);
    for (const no of ['\\\\?\\UNC\\x', '\\\\.\\pipe', '\\\\', 'C:\\x', '/srv']) assert.equal(isNetworkPath(no), false, no);
  });

  test('listing order: folders first, then files, in locale order ignoring case and accents', () => {
    const entries = [
      { name: 'b.txt', isDir: false },
      { name: 'Zeta', isDir: true },
      { name: 'ébène.txt', isDir: false },
      { name: 'alpha', isDir: true },
      { name: '.hidden', isDir: false },
    ];
    assert.deepEqual(
      sortEntries(entries).map((e) => e.name),
      ['alpha', 'Zeta', '.hidden', 'b.txt', 'ébène.txt'],
    );
  });
});

describe('parseCliArgs', () => {
  const cases = [
    [
      ['-n12', '-c4', '/A', 'notes.txt', 'other.txt'],
      [{ path: 'notes.txt', encoding: 'latin1', line: 12, col: 4 }, { path: 'other.txt' }],
    ],
    [['/p'], []],
    [
      ['-W', ' a b ', '-n0', '/pt', '-p', 'c'],
      [
        { path: 'a b', encoding: 'utf-16le' },
        { path: 'c', print: true },
      ],
    ],
    [['/a', '/w', 'x'], [{ path: 'x', encoding: 'utf-16le' }]],
    [
      ['/n3', 'x'],
      [{ path: '/n3' }, { path: 'x' }],
    ],
    [['', '  ', 'x', '-n5'], [{ path: 'x' }]],
  ];
  for (const [args, want] of cases) {
    test(args.join(' '), () => assert.deepEqual(parseCliArgs(args), want));
  }
});

describe('NativeFS.write', () => {
  afterEach(() => {
    delete globalThis.window;
  });

  // A bridge that records every call and fails the chunk numbers it is told to.
  function fakeBridge({ failChunk = -1, failAbort = false } = {}) {
    const calls = [];
    let chunk = 0;
    globalThis.window = {
      __TORVANE__: {
        invoke(cmd, args, options) {
          if (cmd === 'fs_write') {
            const header = JSON.parse(decodeURIComponent(options.headers['x-qm']));
            calls.push({ cmd, size: args.byteLength, header, first: args[0] });
            if (chunk++ === failChunk) return Promise.reject('The disk is full');
            // As the back end: the commit answers the version it made.
            return Promise.resolve(header.last ? { size: 0, mtime: 77 } : null);
          }
          calls.push({ cmd, args });
          if (cmd === 'fs_abort_write' && failAbort) return Promise.reject('Bad drive');
          return Promise.resolve(null);
        },
      },
    };
    return calls;
  }

  function blobOf(size) {
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i += WRITE_CHUNK_SIZE) bytes[i] = i / WRITE_CHUNK_SIZE + 1;
    return new Blob([bytes]);
  }

  const cases = [
    { name: 'exactly 8 MiB is one chunk', size: WRITE_CHUNK_SIZE, chunks: [WRITE_CHUNK_SIZE] },
    { name: 'one byte more is two chunks', size: WRITE_CHUNK_SIZE + 1, chunks: [WRITE_CHUNK_SIZE, 1] },
    { name: 'an empty file is one empty chunk', size: 0, chunks: [0] },
  ];
  for (const { name, size, chunks } of cases) {
    test(name, async () => {
      const calls = fakeBridge();
      const progress = [];
      const file = new File([blobOf(size)], 'a.bin', { lastModified: 1234 });
      await new NativeFS('D').write(['x', 'a.bin'], file, { onProgress: (n) => progress.push(n) });
      assert.deepEqual(
        calls.map((c) => c.size),
        chunks,
      );
      assert.deepEqual(progress, chunks);
      const tags = new Set(calls.map((c) => c.header.tag));
      assert.equal(tags.size, 1);
      assert.match([...tags][0], /^[a-z0-9]{1,32}$/);
      calls.forEach((c, i) => {
        assert.deepEqual(c.header.path, ['x', 'a.bin']);
        assert.equal(c.header.drive, 'D');
        assert.equal(c.header.append, i > 0);
        assert.equal(c.header.last, i === chunks.length - 1);
        assert.equal(c.header.mtime, 1234);
        if (c.size) assert.equal(c.first, i + 1, 'chunks carry their own part of the file');
      });
    });
  }

  test('a failed chunk aborts the part file with the same tag and rethrows the first error', async () => {
    const calls = fakeBridge({ failChunk: 1, failAbort: true });
    await assert.rejects(new NativeFS('C').write(['big'], blobOf(WRITE_CHUNK_SIZE * 2 + 5)), { message: 'The disk is full' });
    assert.deepEqual(
      calls.map((c) => c.cmd),
      ['fs_write', 'fs_write', 'fs_abort_write'],
    );
    assert.deepEqual(calls[2].args, { drive: 'C', path: ['big'], tag: calls[0].header.tag });
  });

  test('a cancel before a chunk aborts as CancelError; nothing is committed', async () => {
    const calls = fakeBridge();
    let n = 0;
    await assert.rejects(new NativeFS('C').write(['f'], blobOf(WRITE_CHUNK_SIZE + 1), { cancelled: () => n++ > 0 }), { name: 'CancelError' });
    assert.deepEqual(
      calls.map((c) => c.cmd),
      ['fs_write', 'fs_abort_write'],
    );
    assert.equal(calls[0].header.last, false);
  });

  test("bytes already in memory go in one chunk; the write answers the commit's stat", async () => {
    const calls = fakeBridge();
    const bytes = new Uint8Array(WRITE_CHUNK_SIZE * 2 + 5);
    bytes[WRITE_CHUNK_SIZE * 2] = 9;
    const answer = await new NativeFS('C').write(['f'], bytes);
    assert.deepEqual(
      calls.map((c) => [c.size, c.header.append, c.header.last]),
      [[bytes.length, false, true]],
    );
    assert.deepEqual(answer, { size: 0, mtime: 77 });
  });

  test('a Blob without a time is stamped now', async () => {
    const calls = fakeBridge();
    const before = Date.now();
    await new NativeFS('C').write(['f'], new Blob(['hi']));
    assert.ok(calls[0].header.mtime >= before);
  });

  // A bridge whose web process makes UTF-8 bodies: `giveText` records what it
  // was handed and answers a token, or fails as it is told.
  function textBridge({ refuse = null, failWrite = false } = {}) {
    const calls = fakeBridge({ failChunk: failWrite ? 0 : -1 });
    const own = globalThis.window.__TORVANE__;
    globalThis.window.__TORVANE__ = {
      invoke(cmd, args, options) {
        if (cmd === 'fs_write' && options.body) {
          const header = JSON.parse(decodeURIComponent(options.headers['x-qm']));
          calls.push({ cmd, body: options.body, header });
          return failWrite ? Promise.reject('The disk is full') : Promise.resolve({ size: 0, mtime: 78 });
        }
        return own.invoke(cmd, args, options);
      },
      giveText(pieces, bom, eol) {
        calls.push({ cmd: 'giveText', pieces, bom, eol });
        return refuse ? Promise.reject(refuse) : Promise.resolve('token-1');
      },
    };
    return calls;
  }

  test('a UTF-8 text goes as one body the web process makes, committed at once', async () => {
    const calls = textBridge();
    const fs = new NativeFS('C');
    assert.equal(fs.writesText, true);
    const answer = await fs.write(['f.txt'], new Utf8Text('h\u00e9llo\n', true, '\r\n'), { exclusive: true });
    assert.deepEqual(answer, { size: 0, mtime: 78 });
    assert.deepEqual(
      calls.map((c) => c.cmd),
      ['giveText', 'fs_write'],
    );
    assert.deepEqual([calls[0].pieces, calls[0].bom, calls[0].eol], ['h\u00e9llo\n', true, '\r\n']);
    assert.equal(calls[1].body, 'token-1');
    const h = calls[1].header;
    assert.deepEqual([h.drive, h.path, h.append, h.last, h.exclusive], ['C', ['f.txt'], false, true, true]);
  });

  test('where the web process cannot make the body, the page encodes the same bytes', async () => {
    for (const refuse of ['Out of memory', 'The text could not be encoded as UTF-8']) {
      const calls = textBridge({ refuse });
      const text = new Utf8Text('a\ud800b\n', false, '\r');
      await new NativeFS('C').write(['f'], text);
      assert.deepEqual(
        calls.map((c) => c.cmd),
        ['giveText', 'fs_write'],
      );
      assert.equal(calls[1].size, text.bytes().length);
      assert.equal(calls[1].header.last, true);
    }
    // Without the web process's encoder the text is encoded in the page at once.
    const calls = fakeBridge();
    assert.equal(new NativeFS('C').writesText, false);
    await new NativeFS('C').write(['f'], new Utf8Text('abc'));
    assert.deepEqual(
      calls.map((c) => [c.cmd, c.size]),
      [['fs_write', 3]],
    );
  });

  test('a failed write of a text body discards its part file and rethrows', async () => {
    const calls = textBridge({ failWrite: true });
    await assert.rejects(new NativeFS('C').write(['f'], new Utf8Text('abc')), { message: 'The disk is full' });
    assert.deepEqual(
      calls.map((c) => c.cmd),
      ['giveText', 'fs_write', 'fs_abort_write'],
    );
    assert.equal(calls[2].args.tag, calls[1].header.tag);
  });

  test('bytes made ahead of a write that is not going to happen stop at their next turn; written, they go whole', async () => {
    // The web process makes a body of lines a run at a time, asking the pace between runs.
    const RUNS = 30;
    const lines = Array.from({ length: RUNS }, (_, i) => `line ${i}`);
    for (const discard of [true, false]) {
      const calls = fakeBridge();
      const own = globalThis.window.__TORVANE__;
      let runs = 0;
      globalThis.window.__TORVANE__ = {
        invoke(cmd, args, options) {
          if (options && options.body) calls.push({ cmd, body: options.body });
          return options && options.body ? Promise.resolve({ size: 0, mtime: 5 }) : own.invoke(cmd, args, options);
        },
        async giveLines(given, bom, eol, pace) {
          for (let k = 0; k < given.length; k++) {
            runs += 1;
            if (k + 1 < given.length && pace) await pace();
            else if (k + 1 < given.length) await new Promise((r) => setTimeout(r, 0));
          }
          return 'token-lines';
        },
      };
      const fs = new NativeFS('C');
      const text = Utf8Text.ofLines(lines);
      fs.prepareWrite(text);
      await new Promise((r) => setTimeout(r, 0));
      if (discard) {
        await fs.discardWrite(['f.txt'], text);
        assert.ok(runs < RUNS / 2, `the discarded body stopped early (${runs} of ${RUNS} runs)`);
        assert.deepEqual(calls, [], 'a body never made leaves nothing to let go of');
      } else {
        await fs.write(['f.txt'], text);
        assert.equal(runs, RUNS);
        assert.deepEqual(
          calls.map((c) => [c.cmd, c.body]),
          [['fs_write', 'token-lines']],
        );
      }
    }
  });

  test('a backup begun while a save writes its file gives way until the file is committed', async () => {
    const { giveLines } = await import('../../web/shell/native.js');
    let commit = null;
    const calls = fakeBridge();
    const own = globalThis.window.__TORVANE__;
    globalThis.window.__TORVANE__ = {
      invoke(cmd, args, options) {
        if (cmd === 'fs_write' && options.body) return new Promise((resolve) => (commit = () => resolve({ size: 0, mtime: 9 })));
        return own.invoke(cmd, args, options);
      },
      async giveLines(given, bom, eol, pace) {
        if (pace) await pace();
        return `token-${given[0]}`;
      },
    };
    const fs = new NativeFS('C');
    const text = Utf8Text.ofLines(['saved']);
    fs.prepareWrite(text);
    const saving = fs.write(['f.txt'], text);
    await until(() => commit !== null);
    // The save's bytes are made and its file is being written: a backup now waits.
    await assert.rejects(
      giveLines(['backup'], false, '\n', () => Promise.resolve()),
      { name: 'CancelError' },
    );
    commit();
    assert.deepEqual(await saving, { size: 0, mtime: 9 });
    assert.equal(await giveLines(['backup'], false, '\n', () => Promise.resolve()), 'token-backup');
    assert.deepEqual(calls, []);
  });

  test('write tags are short lower-case letters and digits', () => {
    for (let i = 0; i < 50; i++) assert.match(newWriteTag(), /^[a-z0-9]{2,32}$/);
  });
});

describe('NativeFS reads and nativeCall', () => {
  afterEach(() => {
    delete globalThis.window;
  });

  function bridge(answers) {
    const calls = [];
    globalThis.window = {
      __TORVANE__: {
        invoke(cmd, args) {
          calls.push(cmd);
          const a = answers[cmd];
          return typeof a === 'function' ? a(args) : a instanceof Error ? Promise.reject(a) : Promise.resolve(a);
        },
      },
    };
    return calls;
  }

  test('"Cancelled" becomes CancelError, as text or as an Error; other failures keep their sentence', async () => {
    bridge({ a: Promise.reject('Cancelled'), b: new Error('Cancelled'), c: Promise.reject({ toString: () => 'odd' }), d: Promise.reject('Not found') });
    await assert.rejects(nativeCall('a'), { name: 'CancelError', message: 'Cancelled' });
    await assert.rejects(nativeCall('b'), { name: 'CancelError' });
    await assert.rejects(nativeCall('c'), { name: 'Error', message: 'odd' });
    await assert.rejects(nativeCall('d'), { message: 'Not found' });
  });

  test('stat of the root is a folder; read takes the time of a stat sent first, or now when it is 0', async () => {
    const order = bridge({
      fs_stat: (args) =>
        Promise.resolve(args.path.length ? { name: 'a', size: 2, mtime: args.path[0] === 'z' ? 0 : 5000, isDir: false } : { name: '', isDir: false }),
      fs_read: () => Promise.resolve(new Uint8Array([104, 105]).buffer),
    });
    const fs = new NativeFS('C');
    assert.equal((await fs.stat([])).isDir, true);
    const file = await fs.read(['d', 'a.txt']);
    assert.equal(file.name, 'a.txt');
    assert.equal(file.lastModified, 5000);
    assert.equal(await file.text(), 'hi');
    assert.deepEqual(order.slice(1), ['fs_stat', 'fs_read']);
    const now = Date.now();
    assert.ok((await fs.read(['z'])).lastModified >= now);
  });

  test('space never rejects; copyWithin to another kind of layer sends nothing; fileUrl is only text', async () => {
    const calls = bridge({ fs_space: new Error('Bad drive'), fs_abs: '/home/a b/x#1.txt' });
    const fs = new NativeFS('C');
    assert.equal(await fs.space(), null);
    assert.equal(await fs.copyWithin(['a'], { drive: 'D' }, ['b']), false);
    assert.deepEqual(calls, ['fs_space']);
    assert.equal(await fs.fileUrl(['x']), 'file:///home/a%20b/x%231.txt');
    assert.deepEqual([fs.native, fs.id, fs.label, fs.drive], [true, 'native-C', 'C:', 'C']);
  });
});

describe('tab order, split and recent order', () => {
  test('clampSplitRatio: 0.15 to 0.85; an open preview gets at most half', () => {
    const cases = [
      [0.05, null, 0.15],
      [0.95, null, 0.85],
      [0.3, null, 0.3],
      [0.3, { pane: 1 }, 0.5],
      [0.7, { pane: 0 }, 0.5],
      [0.2, { pane: 0 }, 0.2],
      [NaN, null, 0.5],
    ];
    for (const [r, preview, want] of cases) assert.equal(clampSplitRatio(r, preview), want, `${r} ${JSON.stringify(preview)}`);
  });

  test('recent order: touching moves to the front and drops closed ids; unused documents follow in tab order', () => {
    const open = new Set([1, 2, 3, 4]);
    let order = [];
    for (const id of [1, 2, 3]) order = touchOrder(order, id, open);
    assert.deepEqual(order, [3, 2, 1]);
    order = touchOrder([3, 9, 2, 1], 1, open);
    assert.deepEqual(order, [1, 3, 2]);
    const docs = [1, 2, 3, 4].map((id) => ({ id }));
    assert.deepEqual(
      recentOrder([3, 1, 7], docs).map((d) => d.id),
      [3, 1, 2, 4],
    );
  });

  test('the Ctrl+Tab cycle walks back through the history and wraps both ways', () => {
    // From the recent order [c, b, a]: forward goes b, a, c; backward goes a, b.
    const list = ['c', 'b', 'a'];
    let pos = 0;
    const forward = [];
    for (let i = 0; i < 3; i++) forward.push(list[(pos = cycleStep(pos, 1, 3))]);
    assert.deepEqual(forward, ['b', 'a', 'c']);
    pos = 0;
    const back = [];
    for (let i = 0; i < 2; i++) back.push(list[(pos = cycleStep(pos, -1, 3))]);
    assert.deepEqual(back, ['a', 'b']);
  });

  test('pinned documents come first in each pane; each pane keeps its places', () => {
    const d = (id, pane, pinned) => ({ id, pane, pinned });
    const docs = [d(1, 0), d(2, 1), d(3, 0, true), d(4, 1, true), d(5, 0)];
    assert.deepEqual(
      pinnedOrder(docs).map((x) => x.id),
      [3, 4, 1, 2, 5],
    );
  });

  test('the recent-files list: newest first, no duplicates, at most 20', () => {
    let list = [];
    for (let i = 0; i < 25; i++) list = withRecent(list, { drive: 'C', path: ['d'], name: `f${i}` });
    assert.equal(list.length, 20);
    assert.equal(list[0].name, 'f24');
    list = withRecent(list, { drive: 'C', path: ['d'], name: 'f10' });
    assert.equal(list.length, 20);
    assert.equal(list[0].name, 'f10');
    assert.equal(list.filter((e) => e.name === 'f10').length, 1);
  });
});
