// EditorConfig for documents: which folders are read, that documents
// restored together share the reads, and where the caret lands after the
// save's clean-up.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { cleanedOffset, editorConfigFolders, feature } from '../../web/editorconfig/editorconfig-feature.js';
import { feature as viewOptions } from '../../web/editor/view-options.js';
import { applyEditorConfigCleanup } from '../../web/editorconfig/editorconfig.js';
import { feature as workbench } from '../../web/shell/workbench.js';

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
  const app = { ecOn: true, ecBatch: null, tabWidth: 4, insertSpaces: false };
  // The documents are the workbench's, read through the controller as in the page.
  app.workbench = workbench.create(app);
  Object.defineProperty(app, 'docs', { get: () => app.workbench.docs });
  Object.defineProperty(app, 'active', { get: () => app.workbench.active });
  for (const [name, fn] of Object.entries(feature.methods)) app[name] = fn.bind(app);
  // What the controller's other features lend: the tab settings and no clones.
  app.applyEditorPrefs = viewOptions.methods.applyEditorPrefs.bind(app);
  app.twinOf = () => null;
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
    app.ecBatch = new Map();
    await Promise.all(docs.map((d) => app.loadEditorConfig(d)));
    app.ecBatch = null;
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
    await app.loadEditorConfig(d);
    assert.deepEqual(d.ec, { tabWidth: 3 });
    app.ecOn = false;
    await app.loadEditorConfig(d);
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
    await app.loadEditorConfig(d);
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
