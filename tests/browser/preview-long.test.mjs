// The Markdown preview of a long document in headless Chromium: only the
// blocks near the view are in the page, yet scrolling, the editor's scroll,
// "#" links, task boxes and edits reach every block, and an edit above the
// view does not move what the view shows.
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

const SECTIONS = 3000;
// 4 lines a section: "## Section i", "", "text i with *words*" (every 10th a task item), "".
function longDoc() {
  const lines = ['[far down](#section-2500)', ''];
  for (let i = 0; i < SECTIONS; i++) lines.push(`## Section ${i}`, '', i % 10 === 5 ? `- [ ] task ${i}` : `text ${i} with *some* words`, '');
  lines.push('## Section last', '', 'the very end', '');
  return lines.join('\n');
}

// Waits for the page to come to rest with the preview parsed whole, and for
// two frames after it (and `settled` does so again after an edit: a busy
// machine parses in more slices).
const SETTLE = `
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const settled = async () => {
    await app.idle(120000);
    if (!app.preview.shown.model.done) throw new Error('the page came to rest with the preview not parsed whole');
    await frames();
  };
  await settled();
  const el = app.preview.shown.el;
  const drawn = () => [...el.children].filter((c) => !c.classList.contains('md-gap'));
  const topOf = (node) => node.getBoundingClientRect().top - el.getBoundingClientRect().top;
`;

async function longPreview() {
  const page = await site.boot();
  await page.setViewportSize({ width: 1200, height: 700 });
  const opened = await run(
    page,
    `app.panes.newDoc('long.md'); const doc = app.active; doc.language = 'markdown'; app.editor.applyDocLanguage(doc); doc.editor.setValue(arg);
     app.preview.togglePreview();
     return { parsedAtOnce: app.preview.shown.model.blocks.length };`,
    longDoc(),
  );
  return { page, opened };
}

describe('the preview of a long document', () => {
  test('few elements are drawn; scrolling to the end draws the end; the editor scroll and "#" links reach any block', async () => {
    const { page } = await longPreview();
    const r = await run(
      page,
      `${SETTLE}
       const atOpen = drawn().length;
       // To the end, by the scroll bar: the guesses become measures on the way.
       for (let i = 0; i < 20; i++) { el.scrollTop = el.scrollHeight; await frames(); }
       const end = drawn().some((c) => c.textContent === 'the very end');
       const atEnd = drawn().length;
       // The editor scrolled to section 1500: its heading at the top of the preview.
       const line = 2 + 1500 * 4;
       app.active.editor.scrollToLine(line);
       await frames();
       app.preview.syncPreviewScroll();
       const h = drawn().find((c) => c.dataset.line === String(line));
       const synced = !!h && Math.abs(topOf(h) - 8) < 3 && h.textContent === 'Section 1500';
       // Back to the top and the "#" link to the last heading.
       app.active.editor.scrollToLine(0);
       await frames();
       app.preview.syncPreviewScroll();
       el.querySelector('a').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
       const target = el.querySelector('#tv-md-section-2500');
       const far = !!target && Math.abs(topOf(target)) < 4;
       return { atOpen: atOpen < 150, end, atEnd: atEnd < 150, synced, far };`,
    );
    assert.deepEqual(r, { atOpen: true, end: true, atEnd: true, synced: true, far: true });
  });

  test('an edit above the view keeps the view still and shifts the lines of every block; a task box far down toggles its own line', async () => {
    const { page } = await longPreview();
    const r = await run(
      page,
      `${SETTLE}
       const ed = app.active.editor;
       const line = 2 + 2000 * 4;
       const caret = ed.getValue().indexOf('## Section 2000');
       ed.setSelection(caret, caret);
       ed.scrollToLine(line);
       await frames();
       app.preview.syncPreviewScroll();
       await frames();
       const h = drawn().find((c) => c.dataset.line === String(line));
       const before = topOf(h);
       // Three lines put at the top of the document (the caret stays in the view).
       const three = 'one\\ntwo\\nthree\\n';
       ed.edit(0, 0, three, [caret + three.length, caret + three.length]);
       app.preview.renderPreviewNow();
       await settled();
       const still = h.isConnected && Math.abs(topOf(h) - before) < 2 && h.dataset.line === String(line + 3);
       // Many words typed into that heading: the heading made anew grows downwards from where it was.
       const tall = h.getBoundingClientRect().height;
       const at2 = ed.getValue().indexOf('## Section 2000') + 3;
       ed.edit(at2, at2, 'many words '.repeat(40), [at2, at2]);
       app.preview.renderPreviewNow();
       await settled();
       const h2 = drawn().find((c) => c.textContent.startsWith('many words'));
       const grows = !!h2 && h2 !== h && Math.abs(topOf(h2) - before) < 2 && h2.getBoundingClientRect().height > 3 * tall;
       // The task of section 2005 is drawn below: its box names its line now.
       const box = [...el.querySelectorAll('input.md-task')].find((b) => b.parentElement.textContent.includes('task 2005'));
       const boxLine = box && Number(box.dataset.task);
       box.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
       const written = ed.getValue().split('\\n')[boxLine];
       // Typing in a block in the view shows in the preview.
       const at = ed.getValue().indexOf('text 2001 with');
       ed.edit(at, at, 'typed ');
       app.preview.renderPreviewNow();
       await settled();
       const typed = drawn().some((c) => c.textContent.startsWith('typed text 2001'));
       return { still, grows, boxLine, written, typed, wholeAgain: app.preview.shown.model.blocks.length };`,
    );
    assert.deepEqual(r, {
      still: true,
      grows: true,
      boxLine: 3 + 2 + 2005 * 4 + 2,
      written: '- [x] task 2005',
      typed: true,
      wholeAgain: 1 + 2 * (SECTIONS + 1),
    });
  });

  test('a long document is drawn before it is parsed whole; the rest follows', async () => {
    const page = await site.boot();
    const text = Array.from({ length: 60000 }, (_, i) => (i % 3 === 2 ? '' : `line ${i} of *a* paragraph with [a link](x.md) and \`code\``)).join('\n');
    const r = await run(
      page,
      `app.panes.newDoc('big.md'); const doc = app.active; doc.language = 'markdown'; app.editor.applyDocLanguage(doc); doc.editor.setValue(arg);
       app.preview.togglePreview();
       const first = { parsed: app.preview.shown.model.blocks.length, drawn: app.preview.shown.el.querySelectorAll('p').length > 0 };
       ${SETTLE}
       return { partly: first.parsed < 20000, drawn: first.drawn, all: app.preview.shown.model.blocks.length, inPage: drawn().length < 150 };`,
      text,
    );
    assert.deepEqual(r, { partly: true, drawn: true, all: 20000, inPage: true });
  });
});
