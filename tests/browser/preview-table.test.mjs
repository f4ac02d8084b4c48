// A table wider than the Markdown preview in headless Chromium: the table
// scrolls inside its own box, while the preview itself never scrolls
// sideways and the text beside the table keeps the pane's width.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const WIDE = [
  'Some text before the table.',
  '',
  `| ${Array.from({ length: 30 }, (_, i) => `column number ${i}`).join(' | ')} |`,
  `|${' --- |'.repeat(30)}`,
  `| ${Array.from({ length: 30 }, (_, i) => `cell_${i}_without_breaks`).join(' | ')} |`,
  '',
  'Text after.',
  '',
].join('\n');

describe('a wide table in the preview', () => {
  test('scrolls inside itself; the preview does not scroll sideways', async () => {
    const page = await site.boot();
    await page.setViewportSize({ width: 1000, height: 700 });
    const got = await run(
      page,
      `app.panes.newDoc('wide.md'); const doc = app.active; doc.language = 'markdown'; app.editor.applyDocLanguage(doc); doc.editor.setValue(arg);
       app.preview.togglePreview();
       for (let i = 0; i < 300 && !(app.preview.shown.model.done && app.preview.shown.el.querySelector('.table-wrap')); i++) await new Promise((r) => setTimeout(r, 20));
       await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
       const el = app.preview.shown.el;
       const wrap = el.querySelector('.table-wrap');
       const table = wrap.querySelector('table');
       const before = wrap.scrollLeft;
       wrap.scrollLeft = 200;
       const pane = el.getBoundingClientRect();
       const box = wrap.getBoundingClientRect();
       return {
         previewScrolls: el.scrollWidth > el.clientWidth + 1,
         tableWider: table.getBoundingClientRect().width > box.width + 100,
         wrapInsidePane: box.right <= pane.right + 1,
         overflowX: getComputedStyle(wrap).overflowX,
         scrolled: wrap.scrollLeft - before,
       };`,
      WIDE,
    );
    assert.deepEqual(got, { previewScrolls: false, tableWider: true, wrapInsidePane: true, overflowX: 'auto', scrolled: 200 });
    await page.close();
  });
});
