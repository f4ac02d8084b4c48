// EditorConfig for documents: which folders are read, that documents
// restored together share the reads, and where the caret lands after the
// save's clean-up.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { cleanedOffset, editorConfigFolders, feature } from '../../web/editorconfig/editorconfig.feature.js';
import { feature as viewOptions } from '../../web/editor/view-options.feature.js';
import { applyEditorConfigCleanup, editorConfigMatch } from '../../web/editorconfig/editorconfig.js';
import { createEcMatcher } from '../../web/editorconfig/ec-match.js';
import { feature as workbench } from '../../web/workbench/workbench.feature.js';

// A file layer that counts reads; `files` maps a folder key to .editorconfig text.
function countingFs(files, drive = 'C') {
  const reads = [];
  return {
    drive,
    reads,
    async stat(path) {
      const t = files.get(path.slice(0, -1).join('/'));
      return t === undefined ? null : { size: t.length };
    },
    async readBytes(path) {
      const key = path.slice(0, -1).join('/');
      reads.push(key);
      const t = files.get(key);
      if (t === undefined) throw new Error('Not found');
      return new TextEncoder().encode(t);
    },
  };
}

function controller() {
  const app = {};
  // The documents are the workbench's, as in the page.
  app.workbench = workbench.create({ emit: (...args) => app.emit(...args), makePane: (index) => app.panes?.[index] ?? { index, active: null } });
  Object.defineProperty(app, 'docs', { get: () => app.workbench.docs });
  // What the page's other features lend: the tab settings in force (4, tabs), put on an engine when asked, and no clones.
  const prefs = viewOptions.create({ workbench: app.workbench });
  app.emit = (name, ...args) => name === 'apply-prefs' && prefs.applyEditorPrefs(...args);
  app.editorconfig = feature.create({ workbench: app.workbench, panes: { twinOf: () => null }, emit: app.emit });
  app.editorconfig.ecOn = true;
  return app;
}

function doc(fs, path, name) {
  const prefs = {};
  return {
    vfs: fs,
    drive: fs.drive,
    path,
    name,
    prefs,
    editor: { setTabWidth: (w) => (prefs.tab = w), setInsertSpaces: (s) => (prefs.spaces = s) },
  };
}

describe('loadEditorConfig', () => {
  test('ten documents restored together read each folder once', async () => {
    const fs = countingFs(
      new Map([
        ['p', '[*]\nindent_size = 2\n'],
        ['p/src', '[*.js]\nindent_style = space\n'],
      ]),
    );
    const app = controller();
    const docs = Array.from({ length: 10 }, (_, i) => doc(fs, ['p', 'src'], `f${i}.js`));
    for (const d of docs) app.workbench.add(d);
    app.editorconfig.startSharedReads();
    await Promise.all(docs.map((d) => app.editorconfig.loadEditorConfig(d)));
    app.editorconfig.endSharedReads();
    assert.deepEqual([...fs.reads].sort(), ['p', 'p/src']);
    for (const d of docs) {
      assert.deepEqual(d.ec, { insertSpaces: true, tabWidth: 2 });
      assert.deepEqual(d.prefs, { tab: 2, spaces: true });
    }
  });

  test('a file with root = true stops the walk; the feature off gives nothing', async () => {
    const fs = countingFs(
      new Map([
        ['', '[*]\nindent_style = tab\n'],
        ['a', 'root = TrUe\n[*]\ntab_width = 3\n'],
      ]),
    );
    const app = controller();
    const d = doc(fs, ['a', 'b'], 'x.c');
    app.workbench.add(d);
    await app.editorconfig.loadEditorConfig(d);
    assert.deepEqual(d.ec, { tabWidth: 3 });
    app.editorconfig.ecOn = false;
    await app.editorconfig.loadEditorConfig(d);
    assert.equal(d.ec, undefined);
    assert.equal(d.ecProps.size, 0);
    assert.deepEqual(d.prefs, { tab: 4, spaces: false });
  });

  test('32 folders at most: 40 deep never reads the root', () => {
    const deep = Array.from({ length: 40 }, (_, i) => `d${i}`);
    const folders = editorConfigFolders(deep);
    assert.equal(folders.length, 32);
    assert.ok(!folders.some((f) => f.length === 0));
    assert.equal(editorConfigFolders(['a']).length, 2);
    assert.deepEqual(editorConfigFolders(deep.slice(0, 31)).at(-1), []);
  });

  test('a document closed meanwhile gets nothing stored', async () => {
    const fs = countingFs(new Map([['p', '[*]\nindent_size = 2\n']]));
    const app = controller();
    const d = doc(fs, ['p'], 'a.txt');
    app.workbench.add(doc(fs, ['p'], 'other.txt'));
    await app.editorconfig.loadEditorConfig(d);
    assert.equal(d.ecProps, undefined);
  });
});

describe('the caret through the save clean-up', () => {
  const ec = { trimTrailing: true, finalNewline: true };
  test('offsets keep their characters', () => {
    const text = 'ab  \ncd\t\nx  ';
    const clean = applyEditorConfigCleanup(text, ec);
    assert.equal(clean, 'ab\ncd\nx\n');
    const table = [
      [0, 0], // before a
      [2, 2], // after b
      [3, 2], // inside the removed blanks
      [4, 2], // at the line end
      [5, 3], // start of "cd"
      [7, 5], // after d
      [8, 5],
      [9, 6], // start of "x"
      [12, 7], // end of text, inside the blanks
    ];
    for (const [from, to] of table) assert.equal(cleanedOffset(text, from, ec), to, `offset ${from}`);
    for (const [, to] of table) assert.ok(to <= clean.length);
  });
});

// A stand-in for the matching worker: up after `upMs` (never when null),
// then answering each file at once, or never when `stuck` (a glob that
// backtracks for ever).
function fakeWorker({ upMs, stuck = false }) {
  const w = {
    onmessage: null,
    onerror: null,
    ended: false,
    asked: [],
    postMessage(m) {
      w.asked.push(m);
      if (w.up) w.answer(m);
    },
    answer(m) {
      if (stuck || w.ended) return;
      queueMicrotask(() => w.onmessage?.({ data: { id: m.id, matches: m.globs.map((g) => editorConfigMatch(g, m.rel)) } }));
    },
    terminate() {
      w.ended = true;
    },
  };
  if (upMs !== null) {
    setTimeout(() => {
      if (w.ended) return;
      w.up = true;
      w.onmessage?.({ data: { up: true } });
      for (const m of w.asked) w.answer(m);
    }, upMs);
  }
  return w;
}

describe('the EditorConfig matching worker', () => {
  // [what, worker, the answer]: the budget is 20 ms, the start limit 400 ms.
  const CASES = [
    ['up at once', { upMs: 0 }, [true, false]],
    ['up after more than the budget (a busy machine)', { upMs: 100 }, [true, false]],
    ['up, and a glob that never finishes', { upMs: 0, stuck: true }, null],
    ['never up', { upMs: null }, null],
  ];
  for (const [what, shape, want] of CASES) {
    test(`a worker ${what}`, async () => {
      const made = [];
      const matcher = createEcMatcher({
        budgetMs: 20,
        startMs: 400,
        createWorker: () => {
          made.push(fakeWorker(shape));
          return made[made.length - 1];
        },
      });
      assert.deepEqual(await matcher.match(['*.c', '*.h'], 'p/a.c'), want);
      assert.equal(made[0].ended, want === null, 'a worker given up is ended');
      matcher.dispose();
    });
  }
});
