// Tabs and views in headless Chromium: new, close and step, the recent-order
// cycle, pinning, the close variants and their questions, dragging tabs
// between the views and the split divider.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { installFakeEngine } from './docs-fakes.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// A booted plain page with `n` untitled documents named d1..dn.
async function pageWith(n) {
  const page = await site.boot();
  await page.evaluate(installFakeEngine);
  await page.evaluate((count) => {
    const app = document.querySelector('#app').editorApp;
    for (const doc of [...app.docs].reverse()) {
      app.workbench.remove(doc);
      doc.editor.dispose();
    }
    app.panes.renderEmpty();
    for (let i = 1; i <= count; i++) app.panes.newDoc(`d${i}`);
  }, n);
  return page;
}

const state = (page) =>
  page.evaluate(() => {
    const app = document.querySelector('#app').editorApp;
    const tabs = (i) => [...document.querySelectorAll(`.pane-${i} .tab`)].map((t) => t.querySelector('.tab-name').textContent);
    return {
      docs: app.docs.map((d) => d.name),
      active: app.active?.name ?? null,
      pane0: tabs(0),
      pane1: tabs(1),
      pane1Hidden: document.querySelector('.pane-1').hidden,
      split: document.querySelector('.panes').classList.contains('split'),
      title: document.title,
      mru: app.tabs.mru.map((id) => app.docs.find((d) => d.id === id)?.name),
      toast: document.querySelector('.toast').textContent,
    };
  });

// Types into the active document's editor so that it becomes dirty.
async function dirty(page, name) {
  await run(page, `app.workbench.activate(app.docs.find((d) => d.name === arg)); `, name);
  await page.keyboard.type('x');
}

describe('tabs', () => {
  test('new documents, close tab, next tab and the title', async () => {
    const page = await pageWith(0);
    await run(page, `app.panes.newDoc(); app.panes.newDoc();`);
    let s = await state(page);
    assert.deepEqual(s.pane0, ['Untitled', 'Untitled']);
    const ids = await run(page, `return app.docs.map((d) => d.id);`);
    assert.notEqual(ids[0], ids[1], 'two untitled documents, two ids');
    assert.equal(s.title, 'Untitled - Torvane');
    // The editor fills the view below the tab strip, with or without breadcrumbs.
    const box = await page.evaluate(() => {
      const pane = document.querySelector('.pane-0').getBoundingClientRect();
      const ed = document.querySelector('.pane-0 .editor-host > .ed').getBoundingClientRect();
      const tabs = document.querySelector('.pane-0 .tabs').getBoundingClientRect();
      return { gap: Math.round(pane.bottom - ed.bottom), below: ed.top >= tabs.bottom, height: ed.height, paneHeight: pane.height };
    });
    assert.ok(box.below && box.gap <= 1 && box.height > box.paneHeight / 2, JSON.stringify(box));
    await run(page, `for (const n of ['a.txt', 'b.txt']) app.panes.newDoc(n);`);
    await dirty(page, 'a.txt');
    s = await state(page);
    assert.equal(s.title, '* a.txt - Torvane');
    assert.deepEqual(s.pane0, ['Untitled', 'Untitled', '* a.txt', 'b.txt']);
    const tip = await page.getAttribute('.pane-0 .tab.on', 'title');
    assert.equal(tip, 'a.txt (not saved to a file yet) — unsaved changes');

    // Next tab wraps within the pane; the previous one goes back.
    await run(page, `app.workbench.activate(app.docs[3]); app.tabs.stepTab(1);`);
    assert.equal((await state(page)).active, 'Untitled');
    await run(page, `app.tabs.stepTab(-1);`);
    assert.equal((await state(page)).active, 'b.txt');

    // Closing a clean active tab asks nothing and shows its neighbour.
    await run(page, `await app.tabs.closeActive();`);
    s = await state(page);
    assert.deepEqual(s.docs, ['Untitled', 'Untitled', 'a.txt']);
    assert.equal(s.active, 'a.txt');
    // The last tab closed leaves the empty state and the plain title.
    await run(page, `for (const d of [...app.docs]) { d.dirty = false; await app.closing.closeDoc(d); }`);
    s = await state(page);
    assert.deepEqual(s.pane0, []);
    assert.equal(s.title, 'Torvane');
    assert.equal(await page.evaluate(() => document.querySelector('.pane-0 .editor-host').hidden), true);
    await page.context().close();
  });

  test("tabs beyond the strip's edges are signalled, and the active tab stays in view", async () => {
    const page = await pageWith(3);
    const strip = () =>
      page.evaluate(() => {
        const bar = document.querySelector('.pane-0 .tabs');
        const on = bar.querySelector('.tab.on').getBoundingClientRect();
        const box = bar.getBoundingClientRect();
        return {
          more: bar.dataset.more ?? '',
          shown: on.left >= box.left - 1 && on.right <= box.right + 1,
          active: document.querySelector('#app').editorApp.active.name,
        };
      });
    const settle = (want) => page.waitForFunction((w) => (document.querySelector('.pane-0 .tabs').dataset.more ?? '') === w, want);
    await settle('');
    assert.equal((await strip()).more, '', 'three tabs fit');
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      for (let i = 4; i <= 24; i++) app.panes.newDoc(`a_rather_long_file_name_${i}.c`);
    });
    await settle('left');
    assert.deepEqual(await strip(), { more: 'left', shown: true, active: 'a_rather_long_file_name_24.c' });
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      app.workbench.activate(app.docs[0]);
    });
    await settle('right');
    assert.deepEqual(await strip(), { more: 'right', shown: true, active: 'd1' });
    await page.evaluate(() => {
      const app = document.querySelector('#app').editorApp;
      app.workbench.activate(app.docs[12]);
    });
    await settle('left right');
    assert.equal((await strip()).shown, true);
    await page.close();
  });

  test('Ctrl+Tab twice with Ctrl held goes two steps back; releasing Ctrl makes it the most recent', async () => {
    const page = await pageWith(4); // used in the order d1, d2, d3, d4
    await run(page, `app.tabs.mruStep(1); app.tabs.mruStep(1);`);
    let s = await state(page);
    assert.equal(s.active, 'd2');
    assert.deepEqual(s.mru, ['d4', 'd3', 'd2', 'd1'], 'the order stands while the cycle runs');
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Control' })));
    s = await state(page);
    assert.deepEqual(s.mru, ['d2', 'd4', 'd3', 'd1']);
    assert.equal(await run(page, `return app.tabs.cycling;`), null);
    // The other direction wraps from the current document to the oldest; a key press ends the cycle.
    await run(page, `app.tabs.mruStep(-1);`);
    assert.equal((await state(page)).active, 'd1');
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' })));
    assert.deepEqual((await state(page)).mru, ['d1', 'd2', 'd4', 'd3']);
    await page.context().close();
  });

  test('pinning the third of four tabs makes it the first; unpinning keeps it first of the unpinned', async () => {
    const page = await pageWith(4);
    await run(page, `app.tabs.setPinned(app.docs[2], true);`);
    let s = await state(page);
    assert.deepEqual(s.docs, ['d3', 'd1', 'd2', 'd4']);
    assert.equal(s.toast, 'Tab pinned');
    const pinned = await page.evaluate(() => {
      const t = document.querySelector('.pane-0 .tab');
      return { cls: t.className, pin: !!t.querySelector('.tab-pin'), x: !!t.querySelector('.tab-x'), tip: t.title };
    });
    assert.match(pinned.cls, /\bpinned\b/);
    assert.equal(pinned.pin, true);
    assert.equal(pinned.x, false, 'a pinned tab has no close button');
    assert.match(pinned.tip, /^Pinned\. d3 /);
    // A middle click on a pinned tab does not close it.
    await page.click('.pane-0 .tab.pinned', { button: 'middle' });
    s = await state(page);
    assert.equal(s.docs.length, 4);
    assert.equal(s.toast, 'This tab is pinned: unpin it first (right-click the tab).');
    // Moving an unpinned tab before the pinned one is undone by the pinned order.
    await run(page, `app.tabs.moveTab(3, 0);`);
    assert.deepEqual((await state(page)).docs, ['d3', 'd4', 'd1', 'd2']);
    await run(page, `app.tabs.setPinned(app.docs[0], false);`);
    s = await state(page);
    assert.deepEqual(s.docs, ['d3', 'd4', 'd1', 'd2']);
    assert.equal(s.toast, 'Tab unpinned');
    // A middle click closes an unpinned tab.
    await page.click('.pane-0 .tab >> nth=1', { button: 'middle' });
    assert.deepEqual((await state(page)).docs, ['d3', 'd1', 'd2']);
    await page.context().close();
  });

  test('"Close other tabs" keeps the pinned ones and stops at the first Cancel', async () => {
    const page = await pageWith(5);
    await run(page, `app.tabs.setPinned(app.docs[4], true);`); // d5 pinned, first
    await dirty(page, 'd3');
    await run(page, `app.workbench.activate(app.docs.find((d) => d.name === 'd1')); window.closing = app.tabs.closeOthers();`);
    // d2 closes without a question; d3 asks.
    await page.waitForSelector('.dialog');
    assert.equal(await page.textContent('.dialog .dlg-title-text'), 'Unsaved changes');
    assert.equal(await page.textContent('.dialog .msg'), 'Save changes to "d3"?');
    assert.deepEqual(await page.$$eval('.dialog .dlg-btns button', (b) => b.map((x) => x.textContent)), ['Save', "Don't save", 'Cancel']);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.closing), false);
    const s = await state(page);
    assert.deepEqual(s.docs, ['d5', 'd1', 'd3', 'd4']);
    assert.equal(await run(page, `return app.docs.find((d) => d.name === 'd3').dirty;`), true);
    // Closing the rest to the right, and "Don't save" by its key.
    await run(page, `window.closing = app.tabs.closeSide(1, app.docs[1]);`);
    await page.waitForSelector('.dialog');
    await page.keyboard.press('d');
    assert.equal(await page.evaluate(() => window.closing), true);
    assert.deepEqual((await state(page)).docs, ['d5', 'd1']);
    await page.context().close();
  });

  test("move to the other view, and dragging pane 1's only tab onto pane 0 hides pane 1", async () => {
    const page = await pageWith(1);
    await run(page, `app.panes.moveToOtherView();`);
    assert.equal((await state(page)).toast, 'Open a second tab first: the main view cannot be left empty.');
    await run(page, `app.panes.newDoc('d2'); app.panes.moveToOtherView();`);
    let s = await state(page);
    assert.deepEqual([s.pane0, s.pane1, s.pane1Hidden, s.split], [['d1'], ['d2'], false, true]);
    assert.equal(await page.evaluate(() => document.querySelector('.pane-1').classList.contains('focused')), true);
    await run(page, `app.panes.focusOtherView();`);
    assert.equal((await state(page)).active, 'd1');

    const from = await page.locator('.pane-1 .tab').boundingBox();
    const to = await page.locator('.pane-0 .tab').boundingBox();
    await page.mouse.move(from.x + 10, from.y + 10);
    await page.mouse.down();
    await page.mouse.move(from.x + 13, from.y + 10); // under 5 px: no drag yet
    assert.equal(await page.locator('.tab.dragging').count(), 0);
    await page.mouse.move(to.x + to.width - 2, to.y + 10, { steps: 5 });
    assert.equal(await page.locator('.pane-1 .tab.dragging').count(), 1);
    assert.equal(await page.locator('.pane-0 .tab.drop-after').count(), 1);
    await page.mouse.up();
    s = await state(page);
    assert.deepEqual([s.pane0, s.pane1, s.pane1Hidden, s.split, s.active], [['d1', 'd2'], [], true, false, 'd2']);
    assert.equal(await page.locator('.drop-after, .drop-before, .dragging').count(), 0);

    // Within one view: d2 dragged before d1.
    const b = await page.locator('.pane-0 .tab >> nth=1').boundingBox();
    const a = await page.locator('.pane-0 .tab >> nth=0').boundingBox();
    await page.mouse.move(b.x + 10, b.y + 10);
    await page.mouse.down();
    await page.mouse.move(a.x + 3, a.y + 10, { steps: 5 });
    await page.mouse.up();
    assert.deepEqual((await state(page)).pane0, ['d2', 'd1']);
    await page.context().close();
  });

  test('the divider: dragged far left it stops at 0.15, double-click gives half and half, both stored', async () => {
    const page = await pageWith(2);
    await run(page, `app.panes.moveToOtherView();`);
    const box = await page.locator('.split-divider').boundingBox();
    assert.equal(await page.getAttribute('.split-divider', 'title'), 'Drag to resize the views; double-click for half and half');
    await page.mouse.move(box.x + box.width / 2, box.y + 40);
    await page.mouse.down();
    await page.mouse.move(2, box.y + 40, { steps: 4 });
    await page.mouse.up();
    const dragged = await page.evaluate(() => ({
      ratio: document.querySelector('#app').editorApp.panes.splitRatio,
      stored: localStorage.getItem('torvane.splitRatio'),
      a: document.querySelector('.panes').style.getPropertyValue('--split-a'),
    }));
    assert.deepEqual(dragged, { ratio: 0.15, stored: '0.15', a: '0.15fr' });
    await page.dblclick('.split-divider');
    assert.equal(await page.evaluate(() => localStorage.getItem('torvane.splitRatio')), '0.5');
    await run(page, `app.panes.toggleSplitStacked();`);
    const stacked = await page.evaluate(() => [document.querySelector('.panes').className, localStorage.getItem('torvane.splitStacked')]);
    assert.deepEqual(stacked, ['panes split stacked', 'true']);
    assert.equal((await state(page)).toast, 'Split view: one above the other');
    await page.context().close();
  });

  test('a clone shows one text in both views; an engine that cannot link is refused', async () => {
    const page = await pageWith(1);
    await page.keyboard.type('shared');
    await run(page, `app.panes.cloneToOtherView();`);
    let s = await state(page);
    assert.deepEqual([s.pane0, s.pane1, s.active], [['* d1'], ['* d1'], 'd1']);
    const link = await run(page, `const [a, b] = app.docs; return [b.isClone, a.twin === b, b.twin === a, b.pane, b.editor.getValue()];`);
    assert.deepEqual(link, [true, true, true, 1, 'shared']);
    assert.match(await page.getAttribute('.pane-1 .tab', 'title'), / — also shown in the other view$/);
    await page.keyboard.type('!');
    assert.equal(await run(page, `return app.docs[0].editor.getValue();`), 'shared!');
    // Closing one of two clones of a dirty document asks nothing; the other becomes an ordinary tab.
    await run(page, `await app.tabs.closeActive();`);
    s = await state(page);
    assert.deepEqual([s.docs, s.pane1Hidden], [['d1'], true]);
    assert.deepEqual(await run(page, `return [app.docs[0].isClone, !!app.docs[0].twin, app.docs[0].dirty];`), [false, false, true]);
    // An engine whose link is refused: the new editor is let go and the sentence shown.
    await run(page, `const ed = app.docs[0].editor; ed.link = () => false; app.panes.cloneToOtherView(); delete ed.link;`);
    assert.equal((await state(page)).toast, 'Clone to other view needs the new editor engine (Config > Classic editor engine: off).');
    assert.equal((await state(page)).docs.length, 1);
    await page.context().close();
  });
});
