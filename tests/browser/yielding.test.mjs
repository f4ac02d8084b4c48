// Long work that must let the user type meanwhile, in headless Chromium. Each
// case starts the work, sets a timer as it starts, and types a key once that
// timer has fired; the work must end after both: the order of the marks is
// asserted, never a duration.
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

// The page's record of what happened in which order: marks are pushed into
// window.__order; a key typed into the editor pushes 'key'.
async function boot() {
  const page = await site.boot();
  await run(
    page,
    `window.__order = [];
     const ed = app.active.editor;
     ed.focus();
     ed.el.addEventListener('keydown', () => window.__order.push('key'), true);`,
  );
  return page;
}

// Once the timer set at the work's start has fired, one real key.
async function typeWhenTimerFired(page) {
  await page.waitForFunction(() => window.__order.includes('timer'), null, { timeout: 60_000 });
  await page.keyboard.type('k');
}

test('a skin of 100,000 variables is read between keys and lands whole', async () => {
  const page = await boot();
  const N = 100_000;
  const vars = {};
  for (let i = 0; i < N; i++) vars['v' + i] = '#' + (i % 4096).toString(16).padStart(3, '0');
  vars.bg = '#102030';
  const file = JSON.stringify({ name: 'Many', dark: true, vars });
  await run(
    page,
    `// The timer is set the moment the file's text reaches the import.
     const text = Blob.prototype.text;
     Blob.prototype.text = async function () {
       const got = await text.call(this);
       setTimeout(() => window.__order.push('timer'), 0);
       return got;
     };
     const setSkin = app.setSkin;
     app.setSkin = function (id) {
       window.__order.push('applied');
       return setSkin.call(this, id);
     };`,
  );
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), run(page, `window.done = app.importSkinCmd();`)]);
  await chooser.setFiles({ name: 'many.skin.json', mimeType: 'application/json', buffer: Buffer.from(file) });
  await typeWhenTimerFired(page);
  await run(page, `await window.done;`);
  const got = await run(
    page,
    `const root = getComputedStyle(document.documentElement);
     return {
       order: window.__order,
       skin: document.documentElement.dataset.skin,
       first: root.getPropertyValue('--v0').trim(),
       last: root.getPropertyValue('--v' + (arg - 1)).trim(),
       bg: root.getPropertyValue('--bg').trim(),
       scheme: document.documentElement.style.colorScheme,
       toast: document.querySelector('.toast.show')?.textContent,
     };`,
    N,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'applied'], 'the import let the timer and the key through before it ended');
  assert.deepEqual(
    { skin: got.skin, first: got.first, last: got.last, bg: got.bg, scheme: got.scheme, toast: got.toast },
    { skin: 'custom-many', first: '#000', last: '#69f', bg: '#102030', scheme: 'dark', toast: 'Skin "Many" imported.' },
  );
});

test('the minimap of three megabytes in 300 long lines is analysed between keys', async () => {
  const page = await boot();
  await run(
    page,
    `const doc = app.active;
     doc.name = 'long.js';
     doc.language = 'javascript';
     app.editor.applyDocLanguage(doc);
     const line = 'const a = [' + '"x", 1, '.repeat(1250) + '];';
     doc.editor.setValue(Array.from({ length: 300 }, () => line).join('\\n'));
     if (!app.minimapOn) app.toggleMinimap();
     app.syncMinimaps();`,
  );
  await page.waitForFunction(() => {
    const map = document.querySelector('#app').editorApp.panes[0].minimap;
    return map.built && !map.job && map.lines === 300;
  });
  await run(
    page,
    `const map = app.panes[0].minimap;
     const keep = map.keep;
     map.keep = function (...args) {
       window.__order.push('analysed');
       return keep.apply(this, args);
     };
     app.active.editor.focus();
     map.stale = true;
     setTimeout(() => window.__order.push('timer'), 0);
     map.rebuild();`,
  );
  await typeWhenTimerFired(page);
  await page.waitForFunction(() => window.__order.includes('analysed'), null, { timeout: 60_000 });
  const got = await run(page, `const map = app.panes[0].minimap; return { order: window.__order, tones: map.tones.filter(Boolean).length, n: map.n };`);
  assert.deepEqual(got.order, ['timer', 'key', 'analysed'], 'the analysis let the timer and the key through before it ended');
  assert.deepEqual({ tones: got.tones, n: got.n }, { tones: 300, n: 300 });
});

test('the preview of a Markdown table of 30,000 rows is parsed between keys, every row in it', async () => {
  const page = await boot();
  const ROWS = 30_000;
  await run(
    page,
    `const doc = app.active;
     doc.name = 'rows.md';
     doc.language = 'markdown';
     app.editor.applyDocLanguage(doc);
     const rows = Array.from({ length: arg }, (_, i) => '| ' + i + ' | word ' + i + ' | *more* text in cell ' + i + ' |');
     doc.editor.setValue(['# Rows', '', '| n | word | text |', '|-|:-:|-:|', ...rows, '', 'the end'].join('\\n'));
     doc.editor.focus();
     setTimeout(() => window.__order.push('timer'), 0);
     app.togglePreview();
     const model = app.preview.model;
     if (model.done) window.__order.push('parsed');
     else {
       const advance = model.advance;
       model.advance = function (...args) {
         const got = advance.apply(this, args);
         if (this.done && !window.__order.includes('parsed')) window.__order.push('parsed');
         return got;
       };
     }`,
    ROWS,
  );
  await typeWhenTimerFired(page);
  await page.waitForFunction(() => window.__order.includes('parsed') && !document.querySelector('#app').editorApp.preview.timer, null, { timeout: 120_000 });
  const got = await run(
    page,
    `const model = app.preview.model;
     const rows = model.blocks.reduce((n, b) => n + (b.html.match(/<tr>/g) || []).length, 0);
     return { order: window.__order, rows, done: model.done, first: app.active.editor.lineText(0) };`,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'parsed'], 'the parse let the timer and the key through before it ended');
  assert.deepEqual({ rows: got.rows, done: got.done, first: got.first }, { rows: ROWS + 1, done: true, first: 'k# Rows' }, 'every row and the header are in the preview');
});
