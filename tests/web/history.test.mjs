// Local history: what is kept before a save overwrites a file, how the store
// is bounded, and that keeping a version can never stop a save.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryHistoryStore, historyFileKey, lineCount, pruneHistory } from '../../web/recovery/history.js';
import { historyView } from '../../web/recovery/history-dialog.js';
import { versionTimeText } from '../../web/shell/format.js';
import { feature } from '../../web/recovery/history.feature.js';

function controller(options = {}) {
  const history = feature.create({ services: { history: new MemoryHistoryStore() }, addSettings: () => {} });
  return Object.assign(history, { historyOn: true, historyPerFile: 20, ...options });
}

// A file layer over a map of path -> bytes.
function reader(files, drive = 'C') {
  return {
    drive,
    async stat(path) {
      const b = files.get(path.join('/'));
      return b ? { size: b.length, isDir: false } : null;
    },
    async read(path) {
      const b = files.get(path.join('/'));
      if (!b) throw new Error('Not found');
      return new Blob([b]);
    },
  };
}

const enc = (t) => new TextEncoder().encode(t);

describe('file keys', () => {
  test('letter case is kept, so Read.me and read.ME keep their own versions', () => {
    assert.equal(historyFileKey('C', ['p', 'q'], 'Read.me'), 'C:/p/q/Read.me');
    assert.notEqual(historyFileKey('C', ['p'], 'Read.me'), historyFileKey('C', ['p'], 'read.ME'));
    assert.equal(historyFileKey('C', [], 'a.txt'), 'C:/a.txt');
  });
  test('lines: one plus the LF count', () => {
    assert.deepEqual(['', 'a', 'a\n', 'a\nb\nc'].map(lineCount), [1, 1, 2, 3]);
  });
});

describe('pruneHistory', () => {
  const r = (id, file, time, size = 1) => ({ id, file, time, size });
  test('per file the newest are kept; equal times go by id', () => {
    const recs = [r(1, 'a', 5), r(2, 'a', 5), r(3, 'a', 5), r(4, 'b', 1)];
    assert.deepEqual(pruneHistory(recs, 2, 1e9).sort(), [1]);
    assert.deepEqual(pruneHistory(recs, 0, 1e9).sort(), [1, 2, 3, 4]);
  });
  test("the total pass takes the oldest first, even a file's only version", () => {
    const recs = [r(1, 'old', 1, 50), r(2, 'a', 2, 30), r(3, 'a', 3, 30)];
    assert.deepEqual(pruneHistory(recs, 20, 60), [1]);
    assert.deepEqual(pruneHistory(recs, 1, 40).sort(), [1, 2]);
  });
});

describe('keepFromDisk and keepVersion', () => {
  test('saves A, B, A keep the disk versions in order; an unchanged save keeps nothing', async () => {
    const history = controller();
    const files = new Map([['d/f.txt', enc('one')]]);
    const fs = reader(files);
    await history.keepFromDisk(fs, ['d', 'f.txt'], 'save', 'one');
    assert.equal((await history.store.list()).length, 0, 'disk equals the new text');
    await history.keepFromDisk(fs, ['d', 'f.txt'], 'save', 'two');
    files.set('d/f.txt', enc('two'));
    await history.keepFromDisk(fs, ['d', 'f.txt'], 'save', 'one');
    files.set('d/f.txt', enc('one'));
    const list = await history.store.list(historyFileKey('C', ['d'], 'f.txt'));
    assert.deepEqual(await Promise.all(list.map(async (x) => (await history.store.get(x.id)).text)), ['one', 'two']);
    assert.equal(list[0].reason, 'save');
    // The newest kept version equals what is about to be kept: nothing new.
    await history.keepVersion(historyFileKey('C', ['d'], 'f.txt'), 'two', 'save');
    assert.equal((await history.store.list()).length, 2);
  });

  test('with three per file, five changed saves leave the three newest', async () => {
    const history = controller({ historyPerFile: 3 });
    for (const t of ['1', '2', '3', '4', '5']) await history.keepVersion('C:/x', t, 'save');
    const left = await history.store.list('C:/x');
    assert.deepEqual(await Promise.all(left.map(async (x) => (await history.store.get(x.id)).text)), ['3', '4', '5']);
  });

  test('10 MiB is kept, one byte more is not', async () => {
    for (const [size, kept] of [
      [10 * 1024 * 1024, 1],
      [10 * 1024 * 1024 + 1, 0],
    ]) {
      const history = controller();
      const files = new Map([['big.txt', new Uint8Array(size).fill(97)]]);
      await history.keepFromDisk(reader(files), ['big.txt'], 'save', 'new');
      assert.equal((await history.store.list()).length, kept, `${size} bytes`);
    }
  });

  test('a reader or a store that throws never fails the caller', async () => {
    const history = controller();
    const throwing = {
      drive: 'C',
      stat: async () => ({ size: 3 }),
      read: async () => {
        throw new Error('EIO');
      },
    };
    await history.keepFromDisk(throwing, ['f'], 'save', 'x');
    history.store = {
      list: async () => {
        throw new Error('store gone');
      },
    };
    await history.keepFromDisk(reader(new Map([['f', enc('old')]])), ['f'], 'save', 'x');
  });

  test('history off keeps nothing new', async () => {
    const history = controller({ historyOn: false });
    await history.keepFromDisk(reader(new Map([['f', enc('old')]])), ['f'], 'save', 'new');
    assert.equal((await history.store.list()).length, 0);
  });

  test("the caller's encoding decodes the disk bytes", async () => {
    const history = controller();
    const latin = new Uint8Array([0x63, 0x61, 0x66, 0xe9]); // "café" in Latin-1
    await history.keepFromDisk(reader(new Map([['f', latin]])), ['f'], 'save', 'new', 'latin1');
    const [rec] = await history.store.list();
    assert.equal((await history.store.get(rec.id)).text, 'café');
  });
});

describe("the dialog's right side", () => {
  test('missing, same, changed and too different versions', () => {
    assert.equal(historyView(null, 'x').head, 'This version is no longer available.');
    assert.deepEqual(historyView({ text: 'a\nb' }, 'a\nb'), { head: 'Same as the current text.', pre: null });
    const changed = historyView({ text: 'a\nb\nc' }, 'a\nB\nc');
    assert.match(changed.head, /\+1 lines, -1 lines/);
    assert.equal(changed.pre.kind, 'hunks');
    assert.deepEqual(
      changed.pre.hunks[0].lines.map((l) => l.type + l.text),
      [' a', '-b', '+B', ' c'],
    );
  });
});

describe('MemoryHistoryStore', () => {
  test('list sorts by time then id; get needs both parts; delete and clear', async () => {
    const s = new MemoryHistoryStore();
    const a = await s.add({ file: 'f', time: 2, size: 1, lines: 1, reason: 'save', text: 'a' });
    const b = await s.add({ file: 'f', time: 1, size: 1, lines: 1, reason: 'save', text: 'b' });
    await s.add({ file: 'g', time: 0, size: 1, lines: 1, reason: 'save', text: 'c' });
    assert.deepEqual(
      (await s.list('f')).map((r) => r.id),
      [b, a],
    );
    assert.equal((await s.list('f'))[0].text, undefined);
    s.texts.delete(a);
    assert.equal(await s.get(a), null);
    await s.delete(b);
    assert.equal((await s.list()).length, 2);
    await s.clear();
    assert.equal((await s.list()).length, 0);
  });
});

describe('when a version was kept', () => {
  const now = new Date(2026, 11, 16, 11, 56, 40).getTime();
  test('saves seconds apart read apart; another day shows its date', () => {
    const texts = [0, 7, 19].map((s) => versionTimeText(new Date(2026, 11, 16, 11, 56, s).getTime(), now));
    assert.equal(new Set(texts).size, 3, texts.join(' | '));
    const today = versionTimeText(now, now);
    const yesterday = versionTimeText(now - 86_400_000, now);
    assert.ok(!today.includes('2026'), today);
    assert.ok(yesterday.includes('2026') && yesterday.includes('15'), yesterday);
  });
  test('a time the locale cannot format falls back to text', () => {
    assert.equal(versionTimeText(Number.NaN, now), 'NaN');
  });
});
