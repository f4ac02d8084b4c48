// Saves in UTF-8 go to the back end as the text itself: the web process
// makes the bytes straight into the memory file that carries them, a few
// slices of the text at once (from the editor's lines, or from the joined
// text). Whatever the text, the file must hold exactly
// the bytes the page's own encoder writes (a lone surrogate as U+FFFD), for
// every line end and mark; and a key typed while a large save runs is
// neither lost nor written half.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';
import { realInput, inActiveEditor } from './real-input.mjs';

// The bytes a save must write: the text with its line end, after the mark.
function expected(text, eol, bom) {
  const body = Buffer.from(text.replaceAll('\n', eol), 'utf8');
  return bom ? Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), body]) : body;
}

// The web process cuts a long text into slices of at least 1 Mi code units.
const SLICE = 1 << 20;
const CASES = [
  ['ASCII', 'one\ntwo\nthree\n'],
  ['multi-byte', 'caf\u00e9 \u20ac \u{1F600}\n\u4e2d\u6587\n'],
  ['lone surrogates', 'a\ud800b\udc00c\n\ud83d\n\ude00'],
  ['empty', ''],
  ['Latin-1 only', 'gr\u00fc\u00df \u00e9t\u00e9\n'.repeat(1000)],
  ['a pair across a slice edge', 'x'.repeat(SLICE - 1) + '\u{1F600}' + 'y'.repeat(SLICE) + '\n'],
  ['multi-byte across slice edges', 'abc\u00e9\u20ac\n'.repeat(SLICE / 3) + 'end'],
  ['ASCII over many slices, one wide character late', 'line of text\n'.repeat(800000) + '\u0416\n'],
  ['a lone surrogate at a slice edge', 'q'.repeat(SLICE - 1) + '\ud800' + 'r'.repeat(10)],
  ['lone surrogates ending lines over many runs of lines', ('x'.repeat(60) + '\ud800\n' + '\udc00y\n').repeat(40000)],
  ['wide characters over many runs of lines, no final line end', '\u00e9\u20ac\u{1F600} line\n'.repeat(150000) + 'last'],
];

describe('UTF-8 saves made in the web process', { skip: harness ? false : why }, () => {
  // Both ways the web process takes a text: the editor's own lines, and the
  // text joined into one string (where the lines cannot be given).
  test('every text, line end and mark saves as the page would encode it, from lines and joined', async () => {
    const app = await harness.launchApp();
    try {
      await ready(app);
      assert.equal(await app.script('return typeof window.__TORVANE__.giveText'), 'function', 'the extension makes UTF-8 bodies');
      const files = [
        ['lf.txt', Buffer.from('seed\n'), '\n', false],
        ['crlf.txt', Buffer.from('seed\r\n'), '\r\n', false],
        ['cr.txt', Buffer.from('seed\rx'), '\r', false],
        ['bom.txt', Buffer.from('\ufeffseed\n'), '\n', true],
      ];
      for (const [name, seed, eol, bom] of files) {
        const file = join(app.home, name);
        writeFileSync(file, seed);
        await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
        for (const [what, text] of CASES) {
          for (const lines of [true, false]) {
            const r = await ctl(
              app,
              `const doc = app.active;
               if (!arguments[1]) Object.defineProperty(doc.vfs, 'writesLines', { value: false, configurable: true });
               const ways = { lines: doc.vfs.writesLines, text: doc.vfs.writesText };
               try {
                 doc.editor.setValue(arguments[0]);
                 const text = doc.editor.getValue();
                 const ok = await app.saving.saveDoc(doc);
                 return { ok, same: text === arguments[0], eol: doc.eol, bom: doc.bom, dirty: doc.dirty, ...ways };
               } finally {
                 delete doc.vfs.writesLines;
               }`,
              text,
              lines,
            );
            const how = `${name}: ${what}, ${lines ? 'from lines' : 'joined'}`;
            assert.deepEqual([r.ok, r.same, r.eol, r.bom, r.dirty, r.lines, r.text], [true, true, eol, bom, false, lines, true], how);
            const got = readFileSync(file);
            assert.ok(got.equals(expected(text, eol, bom)), `${how}: ${got.length} bytes, want ${expected(text, eol, bom).length}`);
          }
        }
      }
    } finally {
      await app.close();
    }
  });

  test('a key typed while a large save runs is kept in the editor and the file holds one whole version', async () => {
    const app = await harness.launchApp();
    try {
      await ready(app);
      const file = join(app.home, 'large.txt');
      const line = 'a line of the large file, with \u00e9 and \u20ac in it\n';
      writeFileSync(file, 'start\n');
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await ctl(app, `app.active.editor.setValue(arguments[0].repeat(400000));`, line);
      const x = realInput(app);
      await x.click('.cm-content');
      await x.untilFocus(inActiveEditor, 'the editor');
      await ctl(app, `app.active.editor.setSelection(0);`);
      // The write is wrapped so the test knows when the save has reached it.
      await ctl(
        app,
        `const doc = app.active;
         const write = doc.vfs.write;
         window.saveState = 'running';
         doc.vfs.write = function (...args) { window.saveState = 'writing'; return write.apply(this, args); };
         app.saving.saveDoc(doc).then((ok) => { window.saveState = ok ? 'saved' : 'failed'; delete doc.vfs.write; },
           (e) => { window.saveState = 'failed: ' + e; });`,
      );
      await until(app, `return window.saveState !== 'running'`, 'the save reaching its write');
      await x.type('Z');
      await until(app, `return window.saveState === 'saved' || window.saveState.startsWith('failed')`, 'the save');
      assert.equal(await app.script('return window.saveState'), 'saved');
      await until(app, `return app.active.editor.getValue().startsWith('Z')`, 'the typed key in the editor');
      const state = await ctl(app, `await app.idle(); const d = app.active; return { dirty: d.dirty, text: d.editor.getValue() };`);
      const disk = readFileSync(file);
      const before = expected(line.repeat(400000), '\n', false);
      const after = expected(state.text, '\n', false);
      // The key came before the text was read (the file has it and the tab is clean)
      // or after (the file is the version before it and the tab is dirty).
      if (disk.equals(after)) assert.equal(state.dirty, false);
      else {
        assert.ok(disk.equals(before), `the file is one whole version: ${disk.length} bytes`);
        assert.equal(state.dirty, true);
      }
    } finally {
      await app.close();
    }
  });
});
