// Typing in a document of a million lines, in headless Chromium with the
// minimap, the outline, the breadcrumbs and the status bar on: no key may
// read the whole text, and the tab strip only changes the tab's mark. Every way to the text is counted from a key's keydown
// to the second animation frame after it: the engine's getValue and
// snapshot, a slice of more than 200,000 characters of the document, or more
// than 10,000 lines read one by one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const LINES = 1_000_000;

// A document of a million lines of C, the caret on the middle line at `col`,
// every pass its opening set off ended.
async function openMillionLines(col) {
  const page = await site.boot();
  await run(
    page,
    `const doc = app.active;
     doc.name = 'big.c';
     doc.language = 'c';
     app.editor.applyDocLanguage(doc);
     doc.editor.setValue(Array.from({ length: arg.lines }, (_, i) => 'static int v' + i + ' = f(' + i + '); /* ' + (i % 7) + ' */').join('\\n'));
     app.documents.markSaved(doc, doc.editor.getValue());
     app.documents.computeDirty(doc);
     if (!app.minimap.minimapOn) app.minimap.toggleMinimap();
     if (!app.outline.outlineOn) app.outline.toggleOutline();
     if (!app.outline.breadcrumbsOn) app.outline.toggleBreadcrumbs();
     app.workbench.renderTabs();
     app.minimap.syncMinimaps();`,
    { lines: LINES },
  );
  const box = await run(
    page,
    `const r = app.active.editor.view.scrollDOM.getBoundingClientRect(); return { x: r.left + r.width / 3, y: r.top + r.height / 2 };`,
  );
  await page.mouse.click(box.x, box.y);
  await run(page, `app.active.editor.gotoLine(arg, ${col});`, LINES / 2);
  // Whatever the opening set off has ended: no pass over the text is under way.
  await page.waitForFunction(
    () => {
      const a = document.querySelector('#app').editorApp;
      const map = a.workbench.panes[0].minimap;
      return map.built && !map.job && !a.outline.outlineJob && !a.outline.outlineTimer && !a.bars.counting;
    },
    null,
    { timeout: 120_000 },
  );

  return page;
}

// From here on, every read of the text from a keydown to the second frame
// after it is counted in window.__reads.
async function countReads(page) {
  await run(
    page,
    `const ed = app.active.editor;
     // The crash backup is a timed pass of its own, 1.5 s after the first
     // key, and reads the text in slices by design; on a busy machine it
     // falls inside a key's frames. Only the keys are counted here.
     app.session.sessionOn = false;
     clearTimeout(app.session.sessionTimer);
     const reads = (window.__reads = { getValue: 0, snapshot: 0, bigSlices: 0, lines: 0, keys: 0 });
     let counting = 0;
     const count = (obj, name, key, when = () => true) => {
       const orig = obj[name];
       obj[name] = function (...args) {
         if (counting && when.apply(this, args)) reads[key]++;
         return orig.apply(this, args);
       };
     };
     count(ed, 'getValue', 'getValue');
     count(ed, 'snapshot', 'snapshot');
     count(ed, 'lineText', 'lines');
     // The text's own classes: the tree and its leaves.
     const protos = new Set();
     for (let node = ed.view.state.doc; node; node = node.children && node.children[0]) protos.add(Object.getPrototypeOf(node));
     for (const proto of protos) {
       count(proto, 'sliceString', 'bigSlices', function (from = 0, to = this.length) {
         return this.length > 1000000 && to - from > 200000;
       });
     }
     window.__tab = document.querySelector('.tab.on');
     document.addEventListener('keydown', () => {
       reads.keys++;
       counting++;
       requestAnimationFrame(() => requestAnimationFrame(() => counting--));
     }, true);`,
  );
}

test('keys typed into a million-line document read none of its text whole', async () => {
  const page = await openMillionLines(4);
  await countReads(page);
  await page.keyboard.type('x y z w v ', { delay: 60 });
  await page.waitForFunction(() => {
    const a = document.querySelector('#app').editorApp;
    return a.active.editor.status().length > 0 && window.__reads.keys === 10;
  });
  const got = await run(
    page,
    `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     const ed = app.active.editor;
     return { reads: window.__reads, line: ed.lineText(arg - 1), dirty: app.active.dirty, tab: document.querySelector('.tab.on .tab-name').textContent, sameTab: document.querySelector('.tab.on') === window.__tab };`,
    LINES / 2,
  );
  assert.equal(got.line, 'stax y z w v tic int v499999 = f(499999); /* 3 */', 'the keys reached the middle line');
  assert.deepEqual(
    { getValue: got.reads.getValue, snapshot: got.reads.snapshot, bigSlices: got.reads.bigSlices, manyLines: got.reads.lines > 10_000 },
    { getValue: 0, snapshot: 0, bigSlices: 0, manyLines: false },
    `reads while typing: ${JSON.stringify(got.reads)}`,
  );
  assert.equal(got.dirty, true);
  assert.equal(got.tab, '* big.c', 'the tab shows the unsaved mark');
  assert.equal(got.sameTab, true, 'the tab strip was not built again for the keys');
});

test('a snippet in a million-line document is expanded and walked without reading the text whole', async () => {
  const page = await openMillionLines(1);
  await countReads(page);
  // "for" and Tab: the first stop "i" is selected; a longer name moves the next one, the "i" of "i < n".
  await page.keyboard.type('for');
  await page.keyboard.press('Tab');
  await page.keyboard.type('idx');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => window.__reads.keys === 8);
  const got = await run(
    page,
    `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     const ed = app.active.editor;
     const line = ed.lineText(arg - 1);
     const { line: at, character } = ed.positionOf(ed.selectionStart());
     return { reads: window.__reads, line, selected: ed.lineText(at).slice(character, character + ed.selectionEnd() - ed.selectionStart()), at, character };`,
    LINES / 2,
  );
  assert.equal(got.line, 'for (int idx = 0; i < n; i++) {');
  assert.deepEqual(
    { selected: got.selected, at: got.at, character: got.character },
    { selected: 'i', at: LINES / 2 - 1, character: 18 },
    'the next stop moved with the longer name',
  );
  assert.deepEqual(
    { getValue: got.reads.getValue, snapshot: got.reads.snapshot, bigSlices: got.reads.bigSlices },
    { getValue: 0, snapshot: 0, bigSlices: 0 },
    `reads while expanding and walking: ${JSON.stringify(got.reads)}`,
  );
});
