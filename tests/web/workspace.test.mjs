// The workspace's pure parts: name order, the stored record, the tree rows,
// the file index and its ranking.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  buildStreamedIndex,
  buildWorkspaceIndex,
  isIgnoredFolder,
  isInsideWorkspace,
  naturalCompare,
  rankWorkspaceFiles,
  sortEntries,
  treeRows,
  validateWorkspace,
  workspaceDisplayPath,
  badEntryName,
} from '../../web/workspace/workspace.js';
import { clampWsWidth } from '../../web/workspace/workspace.feature.js';
import { fuzzyScore } from '../../web/ui/fuzzy.js';

const ws = (path = ['w']) => ({ drive: 'C', path, name: path[path.length - 1] });

describe('names', () => {
  test('natural order: numbers by value, a1 before a01, capitals first when only case differs', () => {
    const sorted = (list) => [...list].sort(naturalCompare);
    assert.deepEqual(sorted(['file10.txt', 'file2.txt', 'File1.txt']), ['File1.txt', 'file2.txt', 'file10.txt']);
    assert.deepEqual(sorted(['a01', 'a1', 'a']), ['a', 'a1', 'a01']);
    assert.deepEqual(sorted(['b', 'B']), ['B', 'b']);
    assert.deepEqual(sorted(['x-2', 'x-10', 'x_1']), ['x-2', 'x-10', 'x_1']);
  });
  test('ASCII names keep the order the token rules give, whatever path the comparison takes', () => {
    // The rules written out plainly: tokens of the lower-cased names, digit runs by value, then code units.
    const tokens = (s) => s.toLowerCase().match(/\p{Nd}+|\p{L}+|[^\p{Nd}\p{L}]+/gu) || [];
    const reference = (a, b) => {
      const ta = tokens(a);
      const tb = tokens(b);
      for (let i = 0; i < Math.min(ta.length, tb.length); i++) {
        const [x, y] = [ta[i], tb[i]];
        if (x === y) continue;
        if (/^\d+$/.test(x) && /^\d+$/.test(y)) {
          const [vx, vy] = [x.replace(/^0+/, ''), y.replace(/^0+/, '')];
          if (vx.length !== vy.length) return vx.length - vy.length;
          if (vx !== vy) return vx < vy ? -1 : 1;
          return x.length - y.length;
        }
        return x < y ? -1 : 1;
      }
      if (ta.length !== tb.length) return ta.length - tb.length;
      return a < b ? -1 : a > b ? 1 : 0;
    };
    let seed = 3;
    const random = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
    const alphabet = 'aAbZz0019_.- ~';
    const name = () => Array.from({ length: 1 + random(7) }, () => alphabet[random(alphabet.length)]).join('');
    const names = Array.from({ length: 400 }, name).concat(['0', '00', '000', 'a0', 'a00', 'a', 'A', '', '1a', 'a1b', 'a01b']);
    for (const a of names) {
      for (const b of names) assert.equal(Math.sign(naturalCompare(a, b)), Math.sign(reference(a, b)), `${JSON.stringify(a)} vs ${JSON.stringify(b)}`);
    }
    // A list sorts the same with or without a name beyond ASCII in it.
    const entries = names.slice(0, 60).map((n, i) => ({ name: n, isDir: i % 3 === 0 }));
    const plain = sortEntries(entries).map((e) => e.name);
    const mixed = sortEntries([...entries, { name: 'ü' }])
      .map((e) => e.name)
      .filter((n) => n !== 'ü');
    assert.deepEqual(plain, mixed);
  });
  test('folders first', () => {
    const got = sortEntries([{ name: 'alpha' }, { name: 'zeta', isDir: true }]).map((e) => e.name);
    assert.deepEqual(got, ['zeta', 'alpha']);
  });
  test('ignored folders in any case', () => {
    for (const n of ['node_modules', 'NODE_MODULES', '.Git', 'Vendor', '__pycache__']) assert.ok(isIgnoredFolder(n), n);
    for (const n of ['src', 'node_module', 'builds']) assert.ok(!isIgnoredFolder(n), n);
  });
  test('names the tree refuses', () => {
    for (const n of ['.', '..', 'a:b', 'a*', 'a/b', 'a\\b', 'a?', 'a"b', '<a', 'a>', 'a|b']) assert.ok(badEntryName(n), n);
    for (const n of ['...', '.env', 'a b', 'ä.txt']) assert.ok(!badEntryName(n), n);
  });
});

describe('the record', () => {
  test('validation', () => {
    const table = [
      [null, null],
      [{ drive: '', path: [] }, null],
      [{ drive: 'C', path: ['a', 1] }, null],
      [{ drive: 'C', path: 'a' }, null],
      [
        { drive: 'C', path: [] },
        { drive: 'C', path: [], name: 'C:' },
      ],
      [
        { drive: 'C', path: ['a', 'b'], name: '' },
        { drive: 'C', path: ['a', 'b'], name: 'b' },
      ],
      [
        { drive: 'C', path: ['a'], name: 'n', expanded: ['a/x', 3] },
        { drive: 'C', path: ['a'], name: 'n', expanded: ['a/x'] },
      ],
      [
        { drive: 'C', path: ['a'], name: 'n', expanded: 'a/x' },
        { drive: 'C', path: ['a'], name: 'n' },
      ],
    ];
    for (const [input, want] of table) assert.deepEqual(validateWorkspace(input), want, JSON.stringify(input));
  });
  test('inside the workspace: same drive, whole segments', () => {
    const w = ws(['a', 'b']);
    assert.ok(isInsideWorkspace(w, 'C', ['a', 'b']));
    assert.ok(isInsideWorkspace(w, 'C', ['a', 'b', 'c']));
    assert.ok(!isInsideWorkspace(w, 'C', ['a', 'bc']));
    assert.ok(!isInsideWorkspace(w, 'D', ['a', 'b']));
    assert.ok(!isInsideWorkspace(w, 'C', ['a']));
    assert.equal(workspaceDisplayPath(w), 'C:\\a\\b');
  });
  test('sidebar width: 160 up to half the window, never past 600', () => {
    assert.equal(clampWsWidth(100, 1000), 160);
    assert.equal(clampWsWidth(550, 1000), 500);
    assert.equal(clampWsWidth(900, 3000), 600);
    assert.equal(clampWsWidth(250, 300), 200);
    assert.equal(clampWsWidth(700, 0), 600);
  });
});

describe('tree rows', () => {
  test('expanded folders are followed by their entries one level deeper', () => {
    const dirs = new Map([
      ['w', [{ name: 'b.txt' }, { name: 'src', isDir: true }, { name: 'lib', isDir: true }]],
      ['w/src', [{ name: 'x.js' }]],
    ]);
    const rows = treeRows(ws(), dirs, new Set(['w/src', 'w/lib']));
    assert.deepEqual(
      rows.map((r) => [r.key, r.depth, r.isDir, r.expanded, r.loaded]),
      [
        ['w/lib', 0, true, true, false],
        ['w/src', 0, true, true, true],
        ['w/src/x.js', 1, false, false, false],
        ['w/b.txt', 0, false, false, false],
      ],
    );
  });
});

// A listing function over a map of folder key -> entries.
function lister(tree) {
  const calls = [];
  const list = async (folder) => {
    calls.push(folder.join('/'));
    const got = tree.get(folder.join('/'));
    if (!got) throw new Error('gone');
    return got;
  };
  return { list, calls };
}

describe('the index', () => {
  test('skips ignored and dot folders in any case, and folder links', async () => {
    const { list, calls } = lister(
      new Map([
        [
          'w',
          [
            { name: 'a.txt' },
            { name: 'Node_Modules', isDir: true },
            { name: '.hidden', isDir: true },
            { name: 'src', isDir: true },
            { name: 'loop', isDir: true, link: true },
          ],
        ],
        ['w/src', [{ name: 'm.js' }, { name: 'gone', isDir: true }]],
      ]),
    );
    const index = await buildWorkspaceIndex(list, ws());
    assert.deepEqual(
      index.map((e) => e.rel),
      ['a.txt', 'src/m.js'],
    );
    assert.deepEqual(index[1], { path: ['w', 'src'], name: 'm.js', rel: 'src/m.js' });
    assert.deepEqual(calls, ['w', 'w/src', 'w/src/gone']);
  });

  test('exactly 20,000 files at most', async () => {
    const many = Array.from({ length: 25000 }, (_, i) => ({ name: `f${i}` }));
    const { list } = lister(new Map([['w', many]]));
    assert.equal((await buildWorkspaceIndex(list, ws())).length, 20000);
  });

  test('depth 24 is walked, 25 is not', async () => {
    const tree = new Map();
    let key = 'w';
    for (let d = 0; d <= 25; d++) {
      tree.set(key, [{ name: `f${d}` }, { name: 'd', isDir: true }]);
      key += '/d';
    }
    const index = await buildWorkspaceIndex(lister(tree).list, ws());
    const names = index.map((e) => e.name);
    assert.ok(names.includes('f24'));
    assert.ok(!names.includes('f25'));
  });

  test('listing many folders per call gives the same index as one by one, failed folders, a refused call and the cap included', async () => {
    // A wide, deep tree: 40 folders of 30 folders of 20 files, a few gone, links and dot folders among them.
    const tree = new Map();
    const top = [];
    for (let i = 0; i < 40; i++) {
      top.push({ name: `d${i}`, isDir: true });
      const mid = [{ name: `t${i}.txt` }, { name: '.git', isDir: true }, { name: 'back', isDir: true, link: true }];
      for (let j = 0; j < 30; j++) {
        mid.push({ name: `e${j}`, isDir: true });
        if ((i + j) % 13 === 0) continue; // listed but unreadable
        tree.set(
          `w/d${i}/e${j}`,
          Array.from({ length: 20 }, (_, k) => ({ name: `f${k}.c` })),
        );
      }
      tree.set(`w/d${i}`, mid);
    }
    tree.set('w', top);
    const { list } = lister(tree);
    const calls = [];
    let refused = new Set();
    const listMany = async (folders) => {
      calls.push(folders);
      // The fourth call (the second batch of the deepest folders) fails as a whole.
      if (calls.length === 4) {
        refused = new Set(folders.map((f) => f.join('/')));
        throw new Error('the whole call failed');
      }
      return Promise.all(folders.map((f) => list(f).catch(() => null)));
    };
    for (const maxFiles of [20000, 7777]) {
      calls.length = 0;
      refused = new Set();
      const got = await buildWorkspaceIndex(list, ws(), { maxFiles, listMany });
      // The refused call's folders are listed one by one instead.
      const want = await buildWorkspaceIndex(list, ws(), { maxFiles });
      assert.deepEqual(got, want);
      assert.ok(want.length > 1000 && refused.size > 0);
      const listed = calls.reduce((n, c) => n + c.length, 0);
      assert.ok(calls.length * 10 < listed, `${calls.length} calls for ${listed} folders`);
    }
  });

  test('a streamed walk gives the same index as listing folder by folder, however its listings arrive', async () => {
    // Natural-order names, ignored, dot and linked folders, unreadable ones, and a chain deeper than 24.
    const tree = new Map();
    const top = [
      { name: 'node_modules', isDir: true },
      { name: '.cache2', isDir: true },
      { name: 'up', isDir: true, link: true },
    ];
    for (let i = 0; i < 30; i++) {
      top.push({ name: `d${i}`, isDir: true }, { name: `top${i}.md` });
      const mid = [
        { name: 'Vendor', isDir: true },
        { name: 'file.lnk', link: true },
      ];
      for (let j = 0; j < 12; j++) {
        mid.push({ name: `e${j}`, isDir: true }, { name: `f${j}.c` });
        if ((i + j) % 11 === 0) continue; // listed but unreadable
        tree.set(
          `w/d${i}/e${j}`,
          Array.from({ length: 9 }, (_, k) => ({ name: `g${k * 7}.h` })),
        );
      }
      tree.set(`w/d${i}`, mid);
    }
    tree.set('w/node_modules', [{ name: 'never.js' }]);
    let key = 'w/d3/e1';
    for (let d = 3; d <= 27; d++) {
      tree.get(key).push({ name: 'deep', isDir: true });
      key += '/deep';
      tree.set(key, [{ name: `at${d}` }]);
    }
    tree.set('w', top);
    const { list } = lister(tree);

    // What the back end sends: per folder its files and the subfolders it enters, numbered as found.
    const listings = [];
    const walkAll = (folder, id, depth, ids) => {
      const entries = tree.get(folder.join('/'));
      if (!entries) return listings.push([id, null]);
      const dirs = entries.filter((e) => e.isDir && !e.link && !isIgnoredFolder(e.name) && !e.name.startsWith('.') && depth < 24);
      const numbered = dirs.map((e) => [ids.next++, e.name]);
      const files = entries.filter((e) => !e.isDir).map((e) => e.name);
      // Like the walk, some listings come in the page's order already, and say so.
      if (id % 2) listings.push([id, files, numbered]);
      else
        listings.push([
          id,
          sortEntries(files.map((name) => ({ name }))).map((e) => e.name),
          sortEntries(numbered.map(([child, name]) => ({ child, name }))).map((e) => [e.child, e.name]),
          1,
        ]);
      numbered.forEach(([child, name]) => walkAll([...folder, name], child, depth + 1, ids));
    };
    walkAll(['w'], 0, 0, { next: 1 });
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (const maxFiles of [20000, 500, 37, 1]) {
      const want = await buildWorkspaceIndex(list, ws(), { maxFiles });
      for (let round = 0; round < 3; round++) {
        const shuffled = [...listings].sort(() => random() - 0.5);
        const walk = async (onBatch) => {
          while (shuffled.length) {
            await null;
            onBatch(shuffled.splice(0, 1 + Math.floor(random() * 40)));
          }
        };
        assert.deepEqual(await buildStreamedIndex(walk, ws(), { maxFiles }), want, `${maxFiles} files, round ${round}`);
      }
    }
    const names = (await buildWorkspaceIndex(list, ws())).map((e) => e.name);
    assert.ok(names.includes('at24') && !names.includes('at25') && !names.includes('never.js') && names.includes('file.lnk'));

    // A full index is ready without waiting for the walk's end, and tells the walk it may stop.
    let stopped = false;
    const endless = (onBatch, isDone) => {
      onBatch(listings);
      stopped = isDone();
      return new Promise(() => {});
    };
    assert.equal((await buildStreamedIndex(endless, ws(), { maxFiles: 10 })).length, 10);
    assert.ok(stopped);
  });

  test('ranking: a match on the name beats a match spread over the path', () => {
    const index = [
      { path: ['w', 'readme'], name: 'x.txt', rel: 'readme/x.txt' },
      { path: ['w'], name: 'readme.md', rel: 'readme.md' },
      { path: ['w'], name: 'other', rel: 'other' },
    ];
    const got = rankWorkspaceFiles('readme', index, fuzzyScore);
    assert.equal(got[0].name, 'readme.md');
    assert.equal(got.length, 2);
    assert.equal(rankWorkspaceFiles('r', index, fuzzyScore, 1).length, 1);
  });
});
