// The session record's rules, the backup stores' fallbacks, and a restore
// followed by a save against a store that fails, without a page.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  adoptionKey,
  backupKey,
  backupKeyTime,
  buildSession,
  docIdentity,
  makeRunId,
  mergeSession,
  staleBackupKeys,
  validateSession,
} from '../../web/recovery/session-record.js';
import { MemoryBackupStore, TwoLevelBackupStore, DiskBackupStore, IdbBackupStore, utf8InSlices, HANDED_TEXT_LIMIT } from '../../web/recovery/backup-stores.js';
import { Text } from '@codemirror/state';
import { decodeAs } from '../../web/documents/disk-text.js';
import { encodeText } from '../../web/encodings/encoding.js';
import { autosaveMinutesOf } from '../../web/recovery/autosave.feature.js';
import { feature as session } from '../../web/recovery/session.feature.js';
import { SavePace } from '../../web/recovery/save-pace.js';
import { feature as documents } from '../../web/documents/documents.feature.js';
import { feature as workbench } from '../../web/workbench/workbench.feature.js';

const DAY = 86400000;
const NOW = Date.UTC(2026, 11, 16);
const RUN = makeRunId(NOW - 1000, () => 0.5);

// A backup folder in memory that refuses puts, as a full disk does, while `fill` (true).
function fillingFolder() {
  let full = false;
  const folder = new MemoryBackupStore();
  const disk = {
    getStamped: (k) => folder.getStamped(k),
    get: (k) => folder.get(k),
    put: async (k, t, time) => {
      if (full) throw new Error('No space left on device (os error 28)');
      return folder.put(k, t, time);
    },
    delete: (k) => folder.delete(k),
    keys: () => folder.keys(),
  };
  return { disk, folder, fill: (on) => (full = on) };
}

function item(over) {
  return {
    id: 1,
    name: 'a.txt',
    drive: 'root',
    path: ['home'],
    encoding: 'utf-8',
    bom: false,
    eol: '\n',
    language: 'plaintext',
    manualLanguage: false,
    dirty: false,
    mtime: 5,
    caret: [0, 0],
    pinned: false,
    text: () => 'text',
    noFile: false,
    pane: 0,
    shown: false,
    ...over,
  };
}

describe('run ids and backup keys', () => {
  test('a key carries the time of its run; other shapes have none', () => {
    assert.match(RUN, /^[0-9a-z]+\.[0-9a-z]{6}$/);
    const key = backupKey(RUN, 7);
    assert.equal(key, `${RUN}-7`);
    assert.equal(backupKeyTime(key), NOW - 1000);
    for (const other of ['x', 'abc.def', 'abc.def-', 'ABC.def-1', 'abc.def-1x', '../etc-1']) assert.equal(backupKeyTime(other), 0, other);
  });

  test('identity and adoption keys', () => {
    assert.equal(docIdentity({ name: 'a', drive: 'root', path: ['x', 'y'] }), 'root|x/y|a');
    assert.equal(docIdentity({ name: 'a' }), null);
    assert.equal(adoptionKey({ name: 'a', drive: 'root', path: [], backup: 'k' }), 'f:root||a');
    assert.equal(adoptionKey({ name: 'a', backup: 'k' }), 'b:k');
    assert.equal(adoptionKey({ name: 'a' }), null);
  });
});

describe('buildSession', () => {
  const count = () => 3;
  const cases = [
    {
      name: 'a clean file tab keeps no backup',
      items: [item()],
      check: ({ session, writes }) => {
        assert.equal(writes.length, 0);
        assert.equal(session.docs[0].backup, undefined);
        assert.deepEqual(session.docs[0].path, ['home']);
      },
    },
    {
      name: 'a dirty file tab is written under this run and the id',
      items: [item({ dirty: true, text: () => 'changed' })],
      check: ({ session, writes }) => {
        assert.deepEqual(writes, [{ key: `${RUN}-1`, text: 'changed', version: 3 }]);
        assert.equal(session.docs[0].backup, `${RUN}-1`);
        assert.equal(session.docs[0].dirty, true);
      },
    },
    {
      name: 'an empty untitled tab is left out; one with text is kept',
      items: [item({ id: 1, noFile: true, text: () => '' }), item({ id: 2, noFile: true, text: () => 'note' })],
      check: ({ session, writes }) => {
        assert.equal(session.docs.length, 1);
        assert.equal(session.docs[0].drive, undefined);
        assert.equal(session.docs[0].path, undefined);
        assert.deepEqual(
          writes.map((w) => w.text),
          ['note'],
        );
      },
    },
    {
      name: 'an untitled tab holding the empty text while dirty is kept (its text is a text)',
      items: [item({ noFile: true, dirty: true, text: () => '' })],
      check: ({ session, writes }) => {
        assert.equal(session.docs.length, 1);
        assert.deepEqual(writes, [{ key: `${RUN}-1`, text: '', version: 3 }]);
      },
    },
    {
      name: 'second view, shown, pins and bookmarks only when set',
      items: [item({ pane: 1, shown: true, pinned: true, bookmarks: [2, 5] }), item({ id: 2, bookmarks: [] })],
      check: ({ session }) => {
        assert.deepEqual(
          { pane: session.docs[0].pane, shown: session.docs[0].shown, pinned: session.docs[0].pinned, b: session.docs[0].bookmarks },
          { pane: 1, shown: true, pinned: true, b: [2, 5] },
        );
        for (const key of ['pane', 'shown', 'pinned', 'bookmarks']) assert.equal(key in session.docs[1], false, key);
        assert.equal(session.docs[1].window, RUN);
      },
    },
  ];
  for (const c of cases) {
    test(c.name, () => c.check(buildSession(c.items, 0, RUN, new Map(), count, NOW)));
  }

  test('a backup already written at this change count is not written again', () => {
    const written = new Map([[`${RUN}-1`, 3]]);
    const { writes } = buildSession([item({ dirty: true })], 0, RUN, written, count, NOW);
    assert.deepEqual(writes, []);
    assert.equal(buildSession([item({ dirty: true })], 0, RUN, written, () => 4, NOW).writes.length, 1);
  });

  test('the active index follows the entries that are kept', () => {
    const items = [item({ id: 1, noFile: true, text: () => '' }), item({ id: 2 }), item({ id: 3, noFile: true, text: () => '' }), item({ id: 4 })];
    const table = [
      [-1, 0],
      [0, 0],
      [1, 0],
      [2, 0],
      [3, 1],
    ];
    for (const [activeItem, want] of table) {
      assert.equal(buildSession(items, activeItem, RUN, new Map(), count, NOW).session.active, want, `item ${activeItem}`);
    }
    assert.equal(buildSession([], 0, RUN, new Map(), count, NOW).session.active, 0);
  });
});

describe('validateSession', () => {
  test('records that are not version 1 are ignored', () => {
    for (const bad of [null, 3, 'x', '{', '{"version":2,"docs":[]}', { version: 1 }, { version: 1, docs: {} }, []]) {
      assert.equal(validateSession(bad), null, JSON.stringify(bad));
    }
  });

  test('entries are dropped one by one; bookmarks are cleaned; numbers default to 0', () => {
    const good = { name: 'a', encoding: 'utf-8', caret: [1, 1] };
    const got = validateSession({
      version: 1,
      active: 'x',
      docs: [
        good,
        { ...good, name: 3 },
        { ...good, caret: 'x' },
        { ...good, backup: 5 },
        { ...good, path: 'x' },
        { ...good, path: ['a', 1] },
        { ...good, window: {} },
        'entry',
        { ...good, bookmarks: [3, 3, -1, 2.5, 999, 'x'] },
        { ...good, bookmarks: 'none' },
      ],
    });
    assert.equal(got.docs.length, 3);
    assert.deepEqual(got.docs[1].bookmarks, [3, 3, 999]);
    assert.equal('bookmarks' in got.docs[2], false);
    assert.equal(got.active, 0);
    assert.equal(got.savedAt, 0);
  });
});

describe('mergeSession', () => {
  const entry = (name, window, extra = {}) => ({ name, encoding: 'utf-8', caret: [0, 0], window, ...extra });
  const file = (name, window) => entry(name, window, { drive: 'root', path: ['p'] });
  const mine = { version: 1, docs: [file('a', RUN), entry('u', RUN, { backup: `${RUN}-2` })], active: 1, savedAt: 0 };

  test('the table of carried-over entries', () => {
    const cases = [
      { name: 'nothing stored', stored: null, adopted: [], want: ['a', 'u'], active: 1 },
      { name: 'an empty record', stored: { docs: [], active: 3 }, adopted: [], want: ['a', 'u'], active: 1 },
      { name: 'this run’s old entries go', stored: { docs: [file('old', RUN)], active: 0 }, adopted: [], want: ['a', 'u'], active: 1 },
      { name: 'another run’s file stays', stored: { docs: [file('b', 'other')], active: 0 }, adopted: [], want: ['b', 'a', 'u'], active: 2 },
      { name: 'the same file open here goes', stored: { docs: [file('a', 'other')], active: 0 }, adopted: [], want: ['a', 'u'], active: 1 },
      {
        name: 'an adopted entry goes',
        stored: { docs: [entry('v', 'other', { backup: 'k1' }), entry('w', 'other', { backup: 'k2' })], active: 1 },
        adopted: ['b:k1'],
        want: ['w', 'a', 'u'],
        active: 2,
      },
    ];
    for (const c of cases) {
      const stored = c.stored && { version: 1, savedAt: 0, ...c.stored };
      const got = mergeSession(stored, mine, RUN, new Set(c.adopted), NOW);
      assert.deepEqual(
        got.docs.map((d) => d.name),
        c.want,
        c.name,
      );
      assert.equal(got.active, c.active, c.name);
      assert.equal(got.savedAt, NOW, c.name);
    }
  });

  test('with no entries of this run the stored active index is kept within the others', () => {
    const stored = { version: 1, docs: [file('b', 'o'), file('c', 'o')], active: 9, savedAt: 0 };
    assert.equal(mergeSession(stored, { version: 1, docs: [], active: 0 }, RUN, new Set(), NOW).active, 1);
  });
});

describe('staleBackupKeys', () => {
  const other = (days) => `${(NOW - days * DAY).toString(36)}.zzzzzz-4`;
  test('this run’s and restored unreferenced keys go; another run’s stay until 30 days', () => {
    const merged = { docs: [{ backup: `${RUN}-1` }, { backup: other(40) }] };
    const keys = [`${RUN}-1`, `${RUN}-2`, other(1), other(29), other(31), other(40), 'odd-key', 'restored.aaaaaa-1'];
    const got = staleBackupKeys(merged, keys, RUN, new Set(['restored.aaaaaa-1']), NOW);
    assert.deepEqual(got, [`${RUN}-2`, other(31), 'odd-key', 'restored.aaaaaa-1']);
  });
});

describe('backup stores', () => {
  const failing = (message) => ({
    get: async () => {
      throw new Error(message);
    },
    put: async () => {
      throw new Error(message);
    },
    delete: async () => {
      throw new Error(message);
    },
    keys: async () => {
      throw new Error(message);
    },
  });

  test('two levels: the fallback takes a failed put; the primary copy wins; the legacy copy goes after a good put', async () => {
    const legacy = new MemoryBackupStore();
    const broken = new TwoLevelBackupStore(failing('disk full'), legacy);
    await broken.put('k', 'text');
    assert.equal(await legacy.get('k'), 'text');
    assert.deepEqual(await broken.keys(), ['k']);

    const primary = new MemoryBackupStore();
    const both = new TwoLevelBackupStore(primary, legacy);
    assert.equal(await both.get('k'), 'text', 'missing in the primary: the legacy answers');
    await both.put('k', 'newer');
    await new Promise((r) => setTimeout(r, 0));
    assert.equal(await legacy.get('k'), null);
    assert.equal(await both.get('k'), 'newer');
    await primary.put('j', '');
    assert.equal(await both.get('j'), '', 'the empty text is a text');
  });

  test('a text is encoded in slices to the bytes of one encoding, pairs never split; snapshots too', async () => {
    const whole = (t) => [...new TextEncoder().encode(t)];
    // Texts within the first array's room (one filling it), one just past it, and ones of two and three bytes a character throughout.
    const room = ['a'.repeat(31) + 'é', 'a'.repeat(30) + 'éé', 'a'.repeat(29) + 'ééé', 'é'.repeat(40), '€'.repeat(40) + 'x'];
    for (const text of ['', 'abc', 'é€ and 😀 at the edges 😀😀', '\ud83d lone high, lone low \ude00', 'x'.repeat(1000) + '😀', ...room]) {
      for (const slice of [1, 2, 3, 7, 1 << 18]) {
        assert.deepEqual([...(await utf8InSlices(text, slice))], whole(text), `${JSON.stringify(text.slice(0, 20))} in slices of ${slice}`);
      }
      const snapshot = Text.of(text.split('\n'));
      assert.deepEqual([...(await utf8InSlices(snapshot, 3))], whole(text), 'a snapshot');
    }
    const lines = Text.of(['one', 'two 😀', '']);
    assert.deepEqual([...(await utf8InSlices(lines, 4))], whole('one\ntwo 😀\n'));
    const memory = new MemoryBackupStore();
    await memory.put('k', lines);
    assert.equal(await memory.get('k'), 'one\ntwo 😀\n', 'the memory store keeps the snapshot as its text');
  });

  test('the disk store sends the text as raw bytes and the key in the header', async (t) => {
    const calls = [];
    globalThis.window = { __TORVANE__: { invoke: (cmd, args, options) => (calls.push({ cmd, args, options }), null) } };
    t.after(() => delete globalThis.window);
    await new DiskBackupStore().put('run-1/doc 2', Text.of(['é', 'x']));
    assert.equal(calls.length, 1);
    assert.equal(calls[0].cmd, 'backup_put');
    assert.ok(calls[0].args instanceof Uint8Array);
    assert.equal(new TextDecoder().decode(calls[0].args), 'é\nx');
    assert.deepEqual(JSON.parse(decodeURIComponent(calls[0].options.headers['x-qm'])), { key: 'run-1/doc 2' });
  });

  test('a backup hands small texts to the web process and encodes long ones here between keys', async (t) => {
    const calls = [];
    const handed = [];
    globalThis.window = {
      __TORVANE__: {
        invoke: (cmd, args, options) => (calls.push({ cmd, args, options }), null),
        giveText: (pieces) => (handed.push(pieces.join('')), 'token-' + handed.length),
      },
    };
    t.after(() => delete globalThis.window);
    // The web process makes the bytes in one go while the page waits, so only
    // a text short enough not to hold a key goes that way.
    const long = 'é'.repeat(HANDED_TEXT_LIMIT + 1);
    await new DiskBackupStore().put('small', Text.of(['é', 'x']));
    await new DiskBackupStore().put('long', long);
    assert.deepEqual(handed, ['é\nx']);
    assert.equal(calls[0].options.body, 'token-1');
    assert.equal(calls[0].args, null);
    assert.ok(calls[1].args instanceof Uint8Array);
    assert.equal(new TextDecoder().decode(calls[1].args), long);
  });

  test('a long snapshot goes as its lines, the page given its turn; a failed hand-over is encoded here', async (t) => {
    t.after(() => delete globalThis.window);
    // One long line with a lone surrogate, and many short lines: the bytes must be those of the text.
    const long = Text.of(['é'.repeat(HANDED_TEXT_LIMIT) + '\ud83d', 'two 😀', '', 'x']);
    const text = long.toString();
    // [what, the extension's answer, the body expected to go]
    const cases = [
      ['handed over', 'token', 'token'],
      ['refused by the web process', null, null],
    ];
    for (const [what, answer, body] of cases) {
      const calls = [];
      const handed = [];
      globalThis.window = {
        __TORVANE__: {
          invoke: (cmd, args, options) => (calls.push({ cmd, args, options }), null),
          giveText: () => assert.fail('a long text never goes in one go'),
          giveLines: async (lines, bom, eol, pace) => {
            handed.push({ lines, bom, eol, paced: typeof pace === 'function' });
            await pace();
            if (answer === null) throw new Error('Out of memory');
            return answer;
          },
        },
      };
      await new DiskBackupStore().put('k', long);
      assert.equal(handed.length, 1, what);
      // The snapshot goes as it is, never gathered into an array of lines.
      assert.deepEqual(handed[0], { lines: long, bom: false, eol: '\n', paced: true }, what);
      assert.equal(handed[0].lines, long, what);
      assert.equal(calls.length, 1, what);
      assert.equal(calls[0].options.body, body ?? undefined, what);
      if (body === null) assert.equal(new TextDecoder().decode(calls[0].args), new TextDecoder().decode(new TextEncoder().encode(text)), what);
      else assert.equal(calls[0].args, null, what);
    }
  });

  test("a save that overtakes a backup still writes byte-exact and keeps the backup's order", async () => {
    // The web process makes one body at a time, a run of lines at a turn,
    // giving the page its turn (the pace) between runs of a paced body.
    const made = [];
    const bodies = new Map();
    const disk = new Map();
    const writes = [];
    let queue = Promise.resolve();
    let next = 0;
    const RUNS = 40;
    globalThis.window = {
      __TORVANE__: {
        invoke: async (cmd, args, options) => {
          const key = JSON.parse(decodeURIComponent(options.headers['x-qm'])).key ?? 'file';
          const bytes = bodies.get(options.body);
          writes.push([cmd, key]);
          disk.set(`${cmd} ${key}`, bytes);
          return null;
        },
        giveText: () => assert.fail('lines go as lines'),
        giveLines: (given, bom, eol, ...rest) => {
          // Lines come as an array, or as a text that cuts itself at line ends.
          const lines = Array.isArray(given) ? given : given.toJSON();
          const pace = typeof rest[0] === 'function' ? rest[0] : null;
          const turn = queue.then(async () => {
            if (pace) await pace();
            const parts = [];
            const step = Math.ceil(lines.length / RUNS);
            for (let at = 0; at < lines.length; at += step) {
              parts.push(lines.slice(at, at + step).join(eol));
              if (pace) await pace();
            }
            const token = `body-${next++}`;
            bodies.set(token, new TextEncoder().encode(parts.join(eol)));
            made.push(pace ? 'backup' : 'save');
            return token;
          });
          queue = turn.catch(() => {});
          return turn;
        },
      },
    };
    const { giveLines } = await import('../../web/shell/native.js');
    const line = 'é'.repeat(1 << 16);
    const older = Text.of(Array.from({ length: 80 }, (_, i) => `${i} ${line}`));
    const newer = Text.of(Array.from({ length: 80 }, (_, i) => `${i} ${line} 😀`));
    const store = new DiskBackupStore();
    const backup = store.put('run-1/doc 1', older);
    await new Promise((r) => setTimeout(r, 0)); // the backup's body is under way
    const saved = newer.toJSON();
    const save = giveLines(saved, false, '\r\n').then((body) =>
      globalThis.window.__TORVANE__.invoke('fs_write', null, { body, headers: { 'x-qm': encodeURIComponent('{}') } }),
    );
    await assert.rejects(backup, (err) => err.name === 'CancelError');
    await save;
    assert.deepEqual(made, ['save'], 'the save did not wait for the whole backup');
    assert.deepEqual(disk.get('fs_write file'), new TextEncoder().encode(saved.join('\r\n')));
    // The backup goes again after the save, with the text of that moment.
    await store.put('run-1/doc 1', newer);
    assert.deepEqual(writes, [
      ['fs_write', 'file'],
      ['backup_put', 'run-1/doc 1'],
    ]);
    assert.deepEqual(disk.get('backup_put run-1/doc 1'), new TextEncoder().encode(newer.toString()));
    // With no save waiting, a paced backup is made whole.
    await store.put('run-1/doc 2', older);
    assert.deepEqual(disk.get('backup_put run-1/doc 2'), new TextEncoder().encode(older.toString()));
    delete globalThis.window;
  });

  test('of two copies of a key, the newer one is read, whichever store holds it', async () => {
    const FAIL = 'fail';
    // [what, folder copy, IndexedDB copy, text read, partial]
    const cases = [
      ['the folder is newer', ['folder', 200], ['idb', 100], 'folder', false],
      ['IndexedDB is newer (the folder was full)', ['folder', 100], ['idb', 200], 'idb', false],
      ['equal times: the folder', ['folder', 150], ['idb', 150], 'folder', false],
      ['an old IndexedDB text without a time beside a folder file', ['folder', 100], ['idb', 0], 'idb', false],
      ['only in the folder', ['folder', 100], null, 'folder', false],
      ['only in IndexedDB, old and without a time', null, ['idb', 0], 'idb', false],
      ['the folder cannot be read', FAIL, ['idb', 100], 'idb', true],
      ['IndexedDB cannot be read', ['folder', 100], FAIL, 'folder', true],
      ['neither has it', null, null, null, false],
    ];
    const seeded = async (copy) => {
      if (copy === FAIL) return failing('Input/output error (os error 5)');
      const store = new MemoryBackupStore();
      if (copy) await store.put('k', copy[0], copy[1]);
      return store;
    };
    for (const [what, folder, idb, want, partial] of cases) {
      const store = new TwoLevelBackupStore(await seeded(folder), await seeded(idb));
      const got = await store.getStamped('k');
      assert.equal(got?.text ?? null, want, what);
      if (want !== null) assert.equal(got.partial, partial, what);
      assert.equal(await store.get('k'), want, what);
    }
  });

  test('IndexedDB keeps an old plain text readable and stores a time beside a new one', async () => {
    const records = new Map();
    const request = (result) => {
      const r = { result };
      queueMicrotask(() => r.onsuccess?.());
      return r;
    };
    const db = {
      objectStoreNames: { contains: () => true },
      transaction: () => {
        const tx = {
          objectStore: () => ({
            get: (k) => request(records.get(k)),
            put: (v, k) => (records.set(k, v), request(k)),
          }),
        };
        setTimeout(() => tx.oncomplete?.(), 0);
        return tx;
      },
    };
    const factory = { open: () => request(db) };
    const idb = new IdbBackupStore(factory);
    records.set('old', 'text of an older run');
    assert.deepEqual(await idb.getStamped('old'), { text: 'text of an older run', time: 0 });
    assert.equal(await idb.get('old'), 'text of an older run');
    await idb.put('new', 'stamped', 1700000000123);
    assert.deepEqual(records.get('new'), { text: 'stamped', time: 1700000000123 });
    assert.deepEqual(await idb.getStamped('new'), { text: 'stamped', time: 1700000000123 });
    await idb.put('plain', 'no time');
    assert.equal(records.get('plain'), 'no time', 'a put without a time stores the text as before');
  });

  test('puts carry rising times; the fall-back is said once, and again after the folder worked', async () => {
    const { disk, folder, fill } = fillingFolder();
    const idb = new MemoryBackupStore();
    const store = new TwoLevelBackupStore(disk, idb);
    const said = [];
    store.onFallback = (err) => said.push(err.message);
    store.onRecover = () => said.push('recovered');
    await store.put('k', 'one');
    fill(true);
    await store.put('k', 'two');
    await store.put('k', 'three');
    assert.deepEqual(said, ['No space left on device (os error 28)']);
    const inFolder = await folder.getStamped('k');
    const inIdb = await idb.getStamped('k');
    assert.equal(inFolder.text, 'one', 'the older copy in the folder is left alone');
    assert.ok(inIdb.time > inFolder.time, 'the fallback copy is the newer');
    assert.equal(await store.get('k'), 'three');
    fill(false);
    await store.put('k', 'four');
    await new Promise((r) => setTimeout(r, 0));
    assert.equal(await idb.get('k'), null, 'the fallback copy goes once a newer one is in the folder');
    fill(true);
    await store.put('k', 'five');
    assert.deepEqual(said, ['No space left on device (os error 28)', 'recovered', 'No space left on device (os error 28)']);
  });

  test('the disk store asks for the time and sends it with the text', async (t) => {
    const calls = [];
    globalThis.window = {
      __TORVANE__: {
        invoke: (cmd, args, options) => {
          calls.push({ cmd, args, options });
          return cmd === 'backup_get' ? { text: 'x', time: 42 } : null;
        },
      },
    };
    t.after(() => delete globalThis.window);
    const disk = new DiskBackupStore();
    assert.deepEqual(await disk.getStamped('k'), { text: 'x', time: 42 });
    assert.deepEqual(calls[0].args, { key: 'k', time: true });
    await disk.put('k', 'y', 1700000000123);
    assert.deepEqual(JSON.parse(decodeURIComponent(calls[1].options.headers['x-qm'])), { key: 'k', time: 1700000000123 });
  });

  test('a primary that cannot be read is a failure, not a missing backup', async () => {
    const store = new TwoLevelBackupStore(failing('Permission denied (os error 13)'), new MemoryBackupStore());
    await assert.rejects(store.get('k'), /Permission denied/);
  });
});

describe('reading a file back in its recorded encoding', () => {
  test('the table of encodings', () => {
    const cases = [
      ['cp:windows-1251', 'Привет', 'cp:windows-1251'],
      ['latin1', 'café', 'latin1'],
      ['utf-16le', 'hé', 'utf-16le'],
      ['utf-8', 'é', 'utf-8'],
    ];
    for (const [encoding, text, want] of cases) {
      const got = decodeAs(encodeText(text, encoding, false), encoding);
      assert.equal(got.text, text, encoding);
      assert.equal(got.encoding, want, encoding);
    }
    // A mark that names another encoding wins over the record.
    const marked = decodeAs(encodeText('x', 'utf-16be', true), 'latin1');
    assert.equal(marked.encoding, 'utf-16be');
    assert.equal(decodeAs(new Uint8Array([0x63, 0x61, 0x66, 0xe9]), 'utf-8').encoding, 'latin1');
  });

  test('autosave minutes are whole and within 0-120', () => {
    for (const [v, want] of [
      [0, 0],
      [1.4, 1],
      [1.5, 2],
      [-3, 0],
      [500, 120],
      ['x', 0],
      [null, 0],
    ])
      assert.equal(autosaveMinutesOf(v), want, String(v));
  });
});

// A controller just big enough for restoring and saving a session.
class MemoryStorage {
  constructor() {
    this.map = new Map();
  }
  getItem(k) {
    return this.map.has(k) ? this.map.get(k) : null;
  }
  setItem(k, v) {
    this.map.set(k, String(v));
  }
  removeItem(k) {
    this.map.delete(k);
  }
}

function fakeEditor() {
  const ed = {
    text: '',
    start: 0,
    end: 0,
    setValue: (t) => {
      ed.text = t;
    },
    getValue: () => ed.text,
    setSelection: (a, b) => {
      ed.start = a;
      ed.end = b;
    },
    selectionStart: () => ed.start,
    selectionEnd: () => ed.end,
    setLanguage() {},
    focus() {},
    dispose() {},
  };
  return ed;
}

function fakeApp(store) {
  const app = {
    panes: [{ active: null }, { active: null }],
    toasts: [],
    services: { store },
  };
  app.emit = () => {};
  app.toast = (text, kind) => app.toasts.push({ text, kind });
  // The documents are the workbench's, read through the controller as in the page;
  // what it asks of the panes and tabs while activating draws nothing here.
  app.workbench = workbench.create({ emit: (...args) => app.emit(...args), makePane: (index) => app.panes?.[index] ?? { index, active: null } });
  Object.defineProperty(app, 'docs', { get: () => app.workbench.docs });
  Object.defineProperty(app, 'active', { get: () => app.workbench.active });
  app.documents = documents.create({ addSettings() {}, on() {}, emit: (...args) => app.emit(...args) });
  app.editor = { makeEditor: fakeEditor, applyDocLanguage: () => {} };
  // What the session asks of the features it requires.
  app.session = session.create({
    emit: (...args) => app.emit(...args),
    toast: app.toast,
    services: app.services,
    shell: {},
    workbench: app.workbench,
    documents: app.documents,
    editor: app.editor,
    editorconfig: { loadEditorConfig: async () => {}, startSharedReads() {}, endSharedReads() {} },
    panes: {
      twinOf: () => null,
      docsIn: (i) => app.docs.filter((d) => (d.pane === 1 ? 1 : 0) === i),
      normalizePanes: () => {},
      showInPane: (i, d) => {
        app.panes[i].active = d;
      },
    },
    tabs: { normalizePinnedOrder: () => {} },
    viewers: {},
  });
  return app;
}

describe('restoring a session', () => {
  beforeEach(() => {
    globalThis.localStorage = new MemoryStorage();
  });

  const old = `${(NOW - DAY).toString(36)}.oldrun`;
  const storeRecord = (docs) => localStorage.setItem('torvane.session', JSON.stringify({ version: 1, docs, active: 0, savedAt: 0 }));
  const untitled = (name, key, dirty = true) => ({ name, encoding: 'utf-8', caret: [2, 99], dirty, backup: key, window: old });

  test('a backup that fails to read keeps its key and file; the others come back and their old keys go', async () => {
    const store = new MemoryBackupStore();
    await store.put(`${old}-1`, 'first text');
    await store.put(`${old}-2`, 'second text');
    await store.put(`${old}-3`, '');
    const realGet = store.get.bind(store);
    store.get = async (key) => {
      if (key === `${old}-2`) throw new Error('Input/output error (os error 5)');
      return realGet(key);
    };
    storeRecord([untitled('one', `${old}-1`), untitled('two', `${old}-2`), untitled('three', `${old}-3`)]);
    const app = fakeApp(store);
    await app.session.restoreSession();

    assert.deepEqual(
      app.docs.map((d) => [d.name, d.editor.getValue(), d.dirty]),
      [
        ['one', 'first text', true],
        ['two', '', false],
        ['three', '', false],
      ],
    );
    assert.deepEqual([app.docs[0].editor.start, app.docs[0].editor.end], [2, 10], 'the caret is clamped to the text');
    assert.ok(
      app.toasts.some((t) => t.kind === 'error' && t.text.includes('"two"')),
      JSON.stringify(app.toasts),
    );
    assert.equal(app.session.restoredKeys.has(`${old}-2`), false);
    assert.equal(app.session.adoptedKeys.has(`b:${old}-2`), false);

    app.session.sessionReady = true;
    app.docs[0].changeCount = 1;
    assert.equal(await app.session.saveSessionNow(), true);
    const keys = await store.keys();
    assert.ok(keys.includes(`${old}-2`), 'the unread backup stays');
    assert.equal(keys.includes(`${old}-1`), false, 'the restored backup goes once nothing names it');
    const mine = `${app.session.run}-${app.docs[0].id}`;
    assert.ok(keys.includes(mine), 'this run keeps the restored text under its own key');
    assert.equal(await realGet(mine), 'first text');
    const record = JSON.parse(localStorage.getItem('torvane.session'));
    assert.ok(
      record.docs.some((d) => d.backup === `${old}-2`),
      'the unread entry stays in the record for the next start',
    );
  });

  test('an empty backup text is a text; a missing backup of a dirty entry is named', async () => {
    const store = new MemoryBackupStore();
    await store.put(`${old}-1`, '');
    storeRecord([untitled('empty', `${old}-1`, true), untitled('gone', `${old}-9`, true)]);
    const app = fakeApp(store);
    await app.session.restoreSession();
    assert.deepEqual(
      app.docs.map((d) => d.name),
      ['empty'],
    );
    assert.ok(
      app.toasts.some((t) => t.text.includes('1 tab of the last session could not be restored.')),
      JSON.stringify(app.toasts),
    );
  });

  test('a text that fell back to IndexedDB comes back after a kill, over the older file in the folder', async () => {
    const { disk, fill } = fillingFolder();
    const idb = new MemoryBackupStore();
    const first = fakeApp(new TwoLevelBackupStore(disk, idb));
    first.session.sessionReady = true;
    const ed = fakeEditor();
    ed.setValue('typed');
    const doc = { id: 1, name: 'u', encoding: 'utf-8', bom: false, eol: '\n', dirty: true, changeCount: 1, editor: ed };
    first.workbench.add(doc);
    assert.equal(await first.session.saveSessionNow(), true);
    fill(true);
    const pasted = 'typed' + 'pasted text\n'.repeat(25000);
    ed.setValue(pasted);
    doc.changeCount = 2;
    assert.equal(await first.session.saveSessionNow(), true);
    assert.equal(first.session.backupNote?.text, 'Backups in web storage');
    assert.match(first.session.backupNote.title, /^The backup folder cannot be written \(No space left on device \(os error 28\)\)/);

    // Killed here; the next run starts over the same folder and IndexedDB.
    const second = fakeApp(new TwoLevelBackupStore(disk, idb));
    await second.session.restoreSession();
    assert.equal(second.docs.length, 1);
    assert.equal(second.docs[0].editor.getValue(), pasted, 'the newer text, not the file in the folder');
    assert.equal(second.docs[0].dirty, true);
    second.session.sessionReady = true;
    assert.equal(await second.session.saveSessionNow(), true);
    const mine = `${second.session.run}-${second.docs[0].id}`;
    assert.equal(await idb.get(mine), pasted, 'the folder is still full: this run keeps the text in IndexedDB');
    assert.deepEqual(await second.session.store.keys(), [mine], 'the old key goes only once the text is under the new one');
  });

  test('a failing backup write is reported and tried again by the next save', async () => {
    const store = new MemoryBackupStore();
    const app = fakeApp(store);
    app.session.sessionReady = true;
    const ed = fakeEditor();
    ed.setValue('unsaved');
    app.workbench.add({ id: 1, name: 'u', encoding: 'utf-8', bom: false, eol: '\n', dirty: true, changeCount: 1, editor: ed });
    const put = store.put.bind(store);
    store.put = async () => {
      throw new Error('No space left on device (os error 28)');
    };
    assert.equal(await app.session.saveSessionNow(), false);
    assert.match(app.toasts.at(-1).text, /^Could not save the session backup: No space left/);
    store.put = put;
    assert.equal(await app.session.saveSessionNow(), true);
    assert.equal(await store.get(`${app.session.run}-1`), 'unsaved');
  });

  test("restored tabs take the engine's snapshot as their baseline and never read the whole text back", async () => {
    // An engine over CodeMirror's Text that counts how often its whole text is read.
    const textEditor = () => {
      const ed = fakeEditor();
      let doc = Text.of(['']);
      ed.reads = 0;
      ed.setValue = (t) => {
        doc = Text.of(t.split('\n'));
      };
      ed.replaceAll = ed.setValue;
      ed.getValue = () => {
        ed.reads += 1;
        return doc.toString();
      };
      ed.docLength = () => doc.length;
      ed.snapshot = () => doc;
      ed.sameAs = (snap) => snap === doc || snap.eq(doc);
      return ed;
    };
    const store = new MemoryBackupStore();
    const big = 'line of a restored text\n'.repeat(20000);
    await store.put(`${old}-1`, big);
    await store.put(`${old}-2`, big);
    await store.put(`${old}-3`, 'same length!');
    storeRecord([untitled('clean', `${old}-1`, false), untitled('dirty', `${old}-2`, true), untitled('short', `${old}-3`, false)]);
    const app = fakeApp(store);
    app.editor.makeEditor = textEditor;
    await app.session.restoreSession();
    assert.deepEqual(
      app.docs.map((d) => [d.name, d.dirty, d.editor.reads]),
      [
        ['clean', false, 0],
        ['dirty', true, 0],
        ['short', false, 0],
      ],
    );
    // The snapshot baseline still tells an edit of the same length from the text.
    const short = app.docs[2];
    short.editor.setValue('same length?');
    assert.equal(app.documents.computeDirty(short), true);
    short.editor.setValue('same length!');
    assert.equal(app.documents.computeDirty(short), false);
  });

  test("the tab in view is read first and shown while a slow other tab is still being read; the record's order stays", async () => {
    const store = new MemoryBackupStore();
    for (const n of [1, 2, 3, 4]) await store.put(`${old}-${n}`, `text ${n}`);
    const record = [1, 2, 3, 4].map((n) => untitled(`tab ${n}`, `${old}-${n}`));
    localStorage.setItem('torvane.session', JSON.stringify({ version: 1, docs: record, active: 2, savedAt: 0 }));
    const app = fakeApp(store);
    const reads = [];
    let open;
    const gate = new Promise((r) => (open = r));
    const get = store.get.bind(store);
    store.get = async (key) => {
      reads.push(key.slice(-1));
      if (key.endsWith('-1')) await gate;
      return get(key);
    };
    const restoring = app.session.restoreSession();
    for (let i = 0; i < 1000 && app.active?.name !== 'tab 3'; i++) await new Promise((r) => setImmediate(r));
    assert.equal(app.active?.name, 'tab 3', 'the active tab is shown before the slow one is read');
    assert.equal(reads[0], '3');
    open();
    await restoring;
    assert.deepEqual(
      app.docs.map((d) => d.name),
      ['tab 1', 'tab 2', 'tab 3', 'tab 4'],
    );
    assert.equal(app.active.name, 'tab 3');
  });

  test('what the user does to the shown tabs while the others are read stands: a closed tab stays closed, a chosen one active', async () => {
    for (const act of ['close', 'choose']) {
      const store = new MemoryBackupStore();
      for (const n of [1, 2, 3]) await store.put(`${old}-${n}`, `text ${n}`);
      const record = [1, 2, 3].map((n) => ({ ...untitled(`tab ${n}`, `${old}-${n}`), shown: n !== 1 }));
      record[2].pane = 1;
      localStorage.setItem('torvane.session', JSON.stringify({ version: 1, docs: record, active: 1, savedAt: 0 }));
      const app = fakeApp(store);
      let open;
      const gate = new Promise((r) => (open = r));
      const get = store.get.bind(store);
      store.get = async (key) => {
        if (key.endsWith('-1')) await gate;
        return get(key);
      };
      const restoring = app.session.restoreSession();
      for (let i = 0; i < 1000 && app.docs.length < 2; i++) await new Promise((r) => setImmediate(r));
      assert.deepEqual(
        app.docs.map((d) => d.name),
        ['tab 2', 'tab 3'],
        act,
      );
      if (act === 'close') app.workbench.remove(app.docs[0]);
      else app.workbench.activate(app.docs[1]);
      open();
      await restoring;
      const want = act === 'close' ? [['tab 1', 'tab 3'], 'tab 3'] : [['tab 1', 'tab 2', 'tab 3'], 'tab 3'];
      assert.deepEqual([app.docs.map((d) => d.name), app.active.name], want, act);
    }
  });

  test('saves never overlap', async () => {
    const store = new MemoryBackupStore();
    const app = fakeApp(store);
    app.session.sessionReady = true;
    let running = 0;
    let most = 0;
    const put = store.put.bind(store);
    store.put = async (k, t) => {
      running += 1;
      most = Math.max(most, running);
      await new Promise((r) => setTimeout(r, 5));
      running -= 1;
      return put(k, t);
    };
    const ed = fakeEditor();
    ed.setValue('x');
    const doc = { id: 1, name: 'u', encoding: 'utf-8', dirty: true, changeCount: 1, editor: ed };
    app.workbench.add(doc);
    const saves = [app.session.saveSessionNow(), app.session.saveSessionNow(), app.session.saveSessionNow()];
    doc.changeCount = 2;
    await Promise.all(saves);
    assert.equal(most, 1);
  });
});

describe('quit', () => {
  test('a session save that fails falls back to asking about each unsaved document; Cancel keeps everything', async () => {
    const { feature: quit } = await import('../../web/workbench/quit.feature.js');
    const calls = [];
    const app = {
      session: {
        sessionOn: true,
        saveSessionNow: async () => {
          calls.push('save');
          return false;
        },
      },
      closing: {
        resolveUnsaved: async () => {
          calls.push('ask');
          return false;
        },
      },
      toast: (text) => calls.push(text),
    };
    app.quit = quit.create(app);
    const twice = [app.quit.quit(), app.quit.quit()];
    await Promise.all(twice);
    assert.deepEqual(calls, ['save', 'ask'], 'one quit at a time, and nothing closes after Cancel');
    assert.equal(app.quit.quitting, false);

    calls.length = 0;
    app.session.saveSessionNow = async () => {
      calls.push('save');
      return true;
    };
    await app.quit.quit();
    assert.deepEqual(calls, ['save', 'Close this browser tab or window to exit.'], 'a saved session asks nothing');
  });
});

describe('scheduleSession', () => {
  const settle = async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  };
  const BIG = 20_000_000;

  test('the save starts early enough for its own length, judged from the slowest recent save or, for the first, the size', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW });
    const app = fakeApp(new MemoryBackupStore());
    const savedAt = [];
    let saveTakes = 0;
    app.session.writeSession = async () => {
      savedAt.push(Date.now() - NOW);
      await new Promise((r) => setTimeout(r, saveTakes));
      return true;
    };
    app.session.sessionReady = true;
    const ed = fakeEditor();
    ed.setValue('x'.repeat(BIG));
    const doc = { id: 1, name: 'u', encoding: 'utf-8', dirty: true, changeCount: 1, editor: ed };
    app.workbench.add(doc);
    const change = () => {
      doc.changeCount += 1;
      app.session.scheduleSession();
    };

    // No save of this size yet: 20 million characters at the first save's
    // pace (500 ms), with the factor and the margin, leave 775 ms of wait.
    change();
    t.mock.timers.tick(774);
    assert.deepEqual(savedAt, []);
    saveTakes = 300;
    t.mock.timers.tick(1);
    assert.deepEqual(savedAt, [775], 'the first backup of a big tab');
    t.mock.timers.tick(300);
    await settle();

    // 300 ms measured: 475 ms are left for the next one.
    saveTakes = 0;
    change();
    t.mock.timers.tick(1025);
    assert.deepEqual(savedAt, [775, 2100]);
    t.mock.timers.tick(0);
    await settle();

    // A quick save does not undo what the slow one taught.
    change();
    t.mock.timers.tick(1025);
    assert.deepEqual(savedAt, [775, 2100, 3125], 'the slowest recent save still counts');
    t.mock.timers.tick(0);
    await settle();

    // A change while a long save runs: when its time comes during that
    // save, the next one waits for it and starts as soon as it ends.
    saveTakes = 1500;
    change();
    t.mock.timers.tick(1025);
    assert.deepEqual(savedAt, [775, 2100, 3125, 4150]);
    t.mock.timers.tick(10);
    saveTakes = 0;
    change();
    t.mock.timers.tick(1025);
    assert.deepEqual(savedAt, [775, 2100, 3125, 4150], 'never beside the running save');
    t.mock.timers.tick(465);
    await settle();
    t.mock.timers.tick(0);
    assert.deepEqual(savedAt, [775, 2100, 3125, 4150, 5650], 'queued right after the long save');
  });

  test('steady calls do not push the save back: it runs 1.5 s after the first one, less the expected save', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const app = fakeApp(new MemoryBackupStore());
    let saves = 0;
    app.session.saveSessionNow = async () => {
      saves += 1;
    };
    app.session.sessionReady = true;
    for (let ms = 0; ms < 1300; ms += 100) {
      app.session.scheduleSession();
      t.mock.timers.tick(100);
    }
    assert.equal(saves, 0);
    t.mock.timers.tick(100);
    assert.equal(saves, 1, 'typing every 100 ms still saves, 1.4 s after the first key with only the record to write');
    app.session.sessionOn = false;
    app.session.scheduleSession();
    t.mock.timers.tick(5000);
    assert.equal(saves, 1, 'nothing while session restore is off');
  });
});

describe('SavePace', () => {
  const cases = [
    { what: 'nothing known, only the record', notes: [], chars: 0, want: 100 },
    { what: 'nothing known, the first backup of a big tab goes by its size', notes: [], chars: 20e6, want: 725 },
    { what: 'a smaller save says nothing of the pace', notes: [[100, 1e6]], chars: 20e6, want: 725 },
    { what: 'a save of a like size gives the pace', notes: [[100, 10e6]], chars: 20e6, want: 350 },
    {
      what: 'the slowest of the recent saves',
      notes: [
        [200, 20e6],
        [600, 20e6],
        [200, 20e6],
      ],
      chars: 20e6,
      want: 850,
    },
    { what: 'a slow save is forgotten after eight others', notes: [[600, 20e6], ...Array(8).fill([200, 20e6])], chars: 20e6, want: 350 },
    { what: 'a save that wrote less took at least this long', notes: [[300, 0]], chars: 1000, want: 475 },
    { what: 'a bigger save does not floor a small one', notes: [[400, 20e6]], chars: 10, want: 100 },
  ];
  for (const { what, notes, chars, want } of cases) {
    test(what, () => {
      const pace = new SavePace();
      for (const [ms, n] of notes) pace.note(ms, n);
      assert.ok(Math.abs(pace.estimate(chars) - want) < 0.01, `${pace.estimate(chars)} ms, want ${want}`);
    });
  }
});

// The web view's storage refuses the session record (a quota error from
// local storage, or a disk that no longer takes writes, which only a write
// to IndexedDB reports): the refusal is noted once, no backup is deleted,
// and the next start offers the backups its record does not name.
describe('a session record the web storage refuses', () => {
  const old = `${(NOW - DAY).toString(36)}.oldrun`;
  class RefusingStorage extends MemoryStorage {
    constructor() {
      super();
      this.full = false;
    }
    setItem(k, v) {
      if (this.full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      super.setItem(k, v);
    }
  }
  // A folder of backups in memory, and the web view's database whose disk
  // may stop taking writes.
  function stores() {
    const folder = new MemoryBackupStore();
    const idb = new MemoryBackupStore();
    let refuse = false;
    idb.probe = async () => {
      if (refuse) throw new Error('UnknownError: Database is read-only');
    };
    return { folder, idb, refuseDisk: (on) => (refuse = on), store: () => new TwoLevelBackupStore(folder, idb) };
  }
  const ways = [
    ['local storage refuses the write', (storage) => (storage.full = true), /^QuotaExceededError: The quota has been exceeded\.$/],
    ['the disk under it refuses writes', (storage, s) => s.refuseDisk(true), /^UnknownError: Database is read-only$/],
  ];
  for (const [what, refuse, reason] of ways) {
    test(`${what}: the earlier text is kept, the note says it once, and the next start offers the newer text`, async () => {
      const storage = new RefusingStorage();
      globalThis.localStorage = storage;
      const s = stores();
      // The earlier run's tab, safely stored.
      await s.folder.put(`${old}-1`, 'earlier safe text');
      storage.setItem(
        'torvane.session',
        JSON.stringify({
          version: 1,
          docs: [{ name: 'u', encoding: 'utf-8', caret: [0, 0], dirty: true, backup: `${old}-1`, window: old }],
          active: 0,
          savedAt: 0,
        }),
      );

      const app = fakeApp(s.store());
      await app.session.restoreSession();
      app.session.sessionReady = true;
      assert.equal(app.docs[0].editor.getValue(), 'earlier safe text');
      refuse(storage, s);
      // What the disk holds from here on: a write the page's copy took never reaches it.
      const onDisk = new Map(storage.map);
      app.docs[0].editor.setValue('earlier safe text and newer typing');
      app.docs[0].changeCount = 1;
      assert.equal(await app.session.saveSessionNow(), false, 'the record is not known to be stored');
      assert.equal(await app.session.saveSessionNow(), false);
      assert.equal(app.session.storageNote?.text, 'Settings not kept');
      assert.match(
        app.session.storageNote.title,
        /^The web view's storage cannot be written \((.*)\); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile\.$/,
      );
      assert.match(app.session.storageNote.title.match(/\((.*)\);/)[1], reason);
      assert.equal(app.toasts.length, 0, `no toast on every save: ${JSON.stringify(app.toasts)}`);
      const mine = `${app.session.run}-${app.docs[0].id}`;
      assert.deepEqual((await s.folder.keys()).sort(), [`${old}-1`, mine].sort(), 'the earlier backup stays beside the newer one');

      // Killed; the next start reads the record the storage still holds.
      globalThis.localStorage = new MemoryStorage();
      localStorage.map = onDisk;
      s.refuseDisk(false);
      const asked = [];
      const next = fakeApp(s.store());
      next.services.confirm = async (title, text) => {
        asked.push([title, text]);
        return true;
      };
      await next.session.restoreSession();
      assert.deepEqual(
        next.docs.map((d) => d.editor.getValue()),
        ['earlier safe text'],
      );
      await next.session.offerUnnamed();
      assert.deepEqual(asked, [['Unsaved text found', 'A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?']]);
      assert.deepEqual(
        next.docs.map((d) => [d.name, d.editor.getValue(), d.dirty]),
        [
          ['u', 'earlier safe text', true],
          ['Recovered text', 'earlier safe text and newer typing', true],
        ],
      );
      next.session.sessionReady = true;
      assert.equal(await next.session.saveSessionNow(), true);
      const keys = await s.folder.keys();
      assert.equal(keys.includes(mine), false, 'the offered backup goes once the record names the new tab');
      assert.equal(keys.includes(`${old}-1`), false);
      assert.equal(keys.length, 2);
    });
  }

  test('declined, the unnamed backups stay for a later start', async () => {
    globalThis.localStorage = new MemoryStorage();
    const s = stores();
    await s.folder.put(`${old}-4`, 'left by a run whose record was refused');
    const app = fakeApp(s.store());
    app.services.confirm = async () => false;
    await app.session.restoreSession();
    await app.session.offerUnnamed();
    app.session.sessionReady = true;
    assert.equal(await app.session.saveSessionNow(), true);
    assert.deepEqual(await s.folder.keys(), [`${old}-4`]);
  });
});
