// Closed documents are let go: after tabs are closed and the engine
// collects, none of their editors, views or texts is still reachable from
// the page, with the minimap and the outline on as a person has them, and
// "reopen closed tab" still brings the last ones back from its small record.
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

test('closed documents leave no editor, view or text behind', async () => {
  const page = await site.boot();
  const cdp = await page.context().newCDPSession(page);
  const collect = async () => {
    for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
  };
  const opened = await run(
    page,
    `
    if (!app.minimap.minimapOn) app.minimap.toggleMinimap();
    if (!app.outline.outlineOn) app.outline.toggleOutline();
    const line = 'function f(a, b) { return a + b; } // the quick brown fox\\n';
    window.__refs = [];
    for (let i = 0; i < 30; i++) {
      app.panes.newDoc('d' + i + '.js');
      const doc = app.active;
      doc.editor.setValue('// ' + i + '\\n' + line.repeat(1500));
      app.editor.applyDocLanguage?.(doc);
      window.__refs.push({ doc: new WeakRef(doc), editor: new WeakRef(doc.editor), view: doc.editor.view ? new WeakRef(doc.editor.view) : null });
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    }
    return app.docs.length;
  `,
  );
  assert.ok(opened >= 30);
  await run(
    page,
    `
    for (const doc of [...app.docs]) {
      await app.closing.closeDoc(doc);
      await new Promise((r) => setTimeout(r, 0));
    }
  `,
  );
  const live = async () => {
    await collect();
    return run(
      page,
      `
      const refs = window.__refs;
      return {
        docs: refs.filter((r) => r.doc.deref()).length,
        editors: refs.filter((r) => r.editor.deref()).length,
        views: refs.filter((r) => r.view && r.view.deref()).length,
      };
    `,
    );
  };
  // Timers and frames of the last closed tab may hold it for a moment.
  let left = await live();
  for (let i = 0; i < 50 && (left.docs || left.editors || left.views); i++) {
    await page.waitForTimeout(100);
    left = await live();
  }
  assert.deepEqual(left, { docs: 0, editors: 0, views: 0 });

  const back = await run(page, `app.closing.reopenClosed(); return { name: app.active.name, head: app.active.editor.getValue().slice(0, 5) };`);
  assert.equal(back.name, 'd29.js');
  assert.equal(back.head, '// 29');
  assert.deepEqual(page.consoleErrors, []);
});
