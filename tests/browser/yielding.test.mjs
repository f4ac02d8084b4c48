// Long work that must let the user type meanwhile, in headless Chromium. Each
// case starts the work, sets a timer as it starts, and types a key once that
// timer has fired; the work must end after both: the order of the marks is
// asserted, never a duration.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { until } from '../wait-kit.mjs';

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

// A skin is put on the page once the names its style sheets read are known,
// which for the linked sheet means fetching its file: that answer is held
// until the key is typed, so the work is still under way however fast the
// machine runs the rest, and the key must get through while it waits.
async function holdSheetsUntilKey(page) {
  let release;
  const typed = new Promise((resolve) => {
    release = resolve;
  });
  await page.route('**/assets/index.css', async (route) => {
    await typed;
    await route.continue();
  });
  return async () => {
    await typeWhenTimerFired(page);
    release();
  };
}

test('a skin of 100,000 variables is read and stored between keys, and what the page can read of it lands', async () => {
  const page = await boot();
  const N = 100_000;
  const vars = {};
  for (let i = 0; i < N; i++) vars['v' + i] = '#' + (i % 4096).toString(16).padStart(3, '0');
  vars.bg = '#102030';
  // A variable the page's own rules read, through one of the skin's many.
  vars.fg = 'var(--v77777)';
  const file = JSON.stringify({ name: 'Many', dark: true, vars });
  await run(
    page,
    `// The timer is set the moment the chosen file reaches the import.
     const pick = app.opening.pickFiles;
     app.opening.pickFiles = async function () {
       const got = await pick.call(this);
       setTimeout(() => window.__order.push('timer'), 0);
       return got;
     };
     const setSkin = app.skins.setSkin;
     app.skins.setSkin = function (id) {
       window.__order.push('applied');
       return setSkin.call(this, id);
     };`,
  );
  const typeThenRelease = await holdSheetsUntilKey(page);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), run(page, `window.done = app.skinwork.importSkinCmd();`)]);
  await chooser.setFiles({ name: 'many.skin.json', mimeType: 'application/json', buffer: Buffer.from(file) });
  await typeThenRelease();
  await run(page, `await window.done;`);
  const got = await run(
    page,
    `const root = getComputedStyle(document.documentElement);
     const { getSetting } = await import('/src/shell/settings.js');
     const stored = getSetting('customSkins').find((s) => s.id === 'custom-many');
     return {
       order: window.__order,
       skin: document.documentElement.dataset.skin,
       fg: root.getPropertyValue('--fg').trim(),
       read: root.getPropertyValue('--v77777').trim(),
       unread: root.getPropertyValue('--v0').trim(),
       bg: root.getPropertyValue('--bg').trim(),
       scheme: document.documentElement.style.colorScheme,
       toast: document.querySelector('.toast.show')?.textContent,
       stored: stored && { first: stored.vars.v0, last: stored.vars['v' + (arg - 1)], fg: stored.vars.fg, count: Object.keys(stored.vars).filter((k) => /^v\\d+$/.test(k)).length },
       parts: Object.keys(localStorage).filter((k) => k.startsWith('torvane.customSkins#')).length,
     };`,
    N,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'applied'], 'the import let the timer and the key through before it ended');
  assert.deepEqual(
    { skin: got.skin, fg: got.fg, read: got.read, unread: got.unread, bg: got.bg, scheme: got.scheme, toast: got.toast },
    { skin: 'custom-many', fg: '#fd1', read: '#fd1', unread: '', bg: '#102030', scheme: 'dark', toast: 'Skin "Many" imported.' },
    'the variables the page reads are on it, the others not',
  );
  assert.deepEqual(got.stored, { first: '#000', last: '#69f', fg: 'var(--v77777)', count: N }, 'the stored skin keeps every variable');
  assert.ok(got.parts > 1, 'the list was stored in parts');
});

test('a skin of 100,000 variables is put on the page between keys, at once, and a skin asked for meanwhile wins', async () => {
  const page = await boot();
  const typeThenRelease = await holdSheetsUntilKey(page);
  await run(
    page,
    `const skins = await import('/src/skins/engine.js');
     const vars = {};
     for (let i = 0; i < 100000; i++) vars['v' + i] = '#' + (i % 4096).toString(16).padStart(3, '0');
     vars.bg = '#102030';
     vars.fg = 'var(--v99999)';
     const root = document.documentElement;
     const read = (name) => getComputedStyle(root).getPropertyValue(name).trim();
     window.__read = read;
     window.__skins = skins;
     window.__vars = vars;
     skins.onSkinApplied((skin) => {
       window.__order.push('applied ' + skin.id);
       window.__landed = { first: read('--v0'), last: read('--v99999'), bg: read('--bg') };
     });
     setTimeout(() => {
       window.__order.push('timer');
       window.__before = read('--v0');
     }, 0);
     window.done = skins.applySkin({ id: 'many', name: 'Many', dark: true, vars });`,
  );
  await typeThenRelease();
  await run(page, `await window.done;`);
  const first = await run(page, `return { order: window.__order, before: window.__before, landed: window.__landed };`);
  assert.deepEqual(first.order, ['timer', 'key', 'applied many'], 'the timer and the key came before the skin landed');
  assert.deepEqual(
    { before: first.before, landed: first.landed },
    { before: '', landed: { first: '', last: '#69f', bg: '#102030' } },
    'what the page reads of the skin landed at once',
  );
  // A small skin chosen while a large one is being made stays; the large one never lands.
  const second = await run(
    page,
    `window.__order.length = 0;
     const large = window.__skins.applySkin({ id: 'many-again', name: 'Many again', dark: true, vars: window.__vars });
     await window.__skins.applySkin(window.__skins.skinById('harbor'));
     await large;
     await new Promise((resolve) => setTimeout(resolve, 0));
     return { order: window.__order, skin: document.documentElement.dataset.skin, last: window.__read('--v99999'), sheets: document.adoptedStyleSheets.length };`,
  );
  assert.deepEqual(second, { order: ['applied harbor'], skin: 'harbor', last: '', sheets: 0 });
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
     if (!app.minimap.minimapOn) app.minimap.toggleMinimap();
     app.minimap.syncMinimaps();`,
  );
  await page.waitForFunction(() => {
    const map = document.querySelector('#app').editorApp.workbench.panes[0].minimap;
    return map.built && !map.job && map.lines === 300;
  });
  await run(
    page,
    `const map = app.workbench.panes[0].minimap;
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
  const got = await run(
    page,
    `const map = app.workbench.panes[0].minimap; return { order: window.__order, tones: map.tones.filter(Boolean).length, n: map.n };`,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'analysed'], 'the analysis let the timer and the key through before it ended');
  assert.deepEqual({ tones: got.tones, n: got.n }, { tones: 300, n: 300 });
});

// A Markdown document whose lines `make(i)` builds (`count` of them between a
// heading and a last line) previewed while a key is typed; answers the order
// of the marks, the first line and what `tally` (page text, with `model`)
// counts in the finished preview.
async function previewBetweenKeys(name, heading, count, make, tally) {
  const page = await boot();
  await run(
    page,
    `const doc = app.active;
     doc.name = arg.name;
     doc.language = 'markdown';
     app.editor.applyDocLanguage(doc);
     const make = new Function('i', arg.make);
     const body = Array.from({ length: arg.count }, (_, i) => make(i));
     doc.editor.setValue([...arg.heading, ...body, '', 'the end'].join('\\n'));
     doc.editor.focus();
     setTimeout(() => window.__order.push('timer'), 0);
     app.preview.togglePreview();
     const model = app.preview.shown.model;
     if (model.done) window.__order.push('parsed');
     else {
       const advance = model.advance;
       model.advance = function (...args) {
         const got = advance.apply(this, args);
         if (this.done && !window.__order.includes('parsed')) window.__order.push('parsed');
         return got;
       };
     }`,
    { name, heading, count, make },
  );
  await typeWhenTimerFired(page);
  await page.waitForFunction(() => window.__order.includes('parsed') && !document.querySelector('#app').editorApp.preview.shown.timer, null, {
    timeout: 120_000,
  });
  return run(
    page,
    `const model = app.preview.shown.model;
     return { order: window.__order, done: model.done, first: app.active.editor.lineText(0), ...(${tally})(model) };`,
  );
}

test('the preview of a Markdown table of 30,000 rows is parsed between keys, every row in it', async () => {
  const ROWS = 30_000;
  const got = await previewBetweenKeys(
    'rows.md',
    ['# Rows', '', '| n | word | text |', '|-|:-:|-:|'],
    ROWS,
    "return '| ' + i + ' | word ' + i + ' | *more* text in cell ' + i + ' |';",
    `(model) => ({ rows: model.blocks.reduce((n, b) => n + (b.html.match(/<tr>/g) || []).length, 0) })`,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'parsed'], 'the parse let the timer and the key through before it ended');
  assert.deepEqual(
    { rows: got.rows, done: got.done, first: got.first },
    { rows: ROWS + 1, done: true, first: 'k# Rows' },
    'every row and the header are in the preview',
  );
});

test('the preview of a Markdown list of 30,000 items is parsed between keys, every item in it', async () => {
  const ITEMS = 30_000;
  const got = await previewBetweenKeys(
    'items.md',
    ['# Items', ''],
    ITEMS,
    "return '- item ' + i + (i % 3 ? ' with *words*' : '');",
    `(model) => ({
       items: model.blocks.reduce((n, b) => n + (b.html.match(/<li /g) || []).length, 0),
       parts: model.blocks.filter((b) => b.html.startsWith('<ul')).length,
     })`,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'parsed'], 'the parse let the timer and the key through before it ended');
  assert.deepEqual({ items: got.items, done: got.done, first: got.first }, { items: ITEMS, done: true, first: 'k# Items' }, 'every item is in the preview');
  assert.ok(got.parts > 1, 'the list is given in parts');
});

test('a log of five megabytes opens, and its minimap is toned by its levels, between keys', async () => {
  const page = await boot();
  await run(
    page,
    `if (!app.minimap.minimapOn) app.minimap.toggleMinimap();
     const levels = ['INFO', 'DEBUG', 'WARN', 'ERROR'];
     const lines = [];
     let length = 0;
     for (let i = 0; length < 5 * 1024 * 1024; i++) {
       const line = '2026-12-16 12:00:00.' + String(i % 1000).padStart(3, '0') + ' ' + levels[i % 4] + ' [worker-' + (i % 8) + '] request ' + i + ' took ' + (i % 500) + ' ms';
       lines.push(line);
       length += line.length + 1;
     }
     window.__lines = lines.length;
     const file = new File([lines.join('\\n')], 'server.log');
     app.opening.pickFiles = async () => [file];
     document.addEventListener('keydown', () => window.__order.push('key'), true);
     const proto = Object.getPrototypeOf(app.workbench.panes[0].minimap);
     const keep = proto.keep;
     proto.keep = function (got, ...rest) {
       if (got.lines === window.__lines) window.__order.push('analysed');
       return keep.call(this, got, ...rest);
     };
     setTimeout(() => window.__order.push('timer'), 0);
     window.done = app.opening.openDialog();`,
  );
  await page.waitForFunction(() => window.__order.includes('timer') && document.querySelector('#app').editorApp.active?.name === 'server.log', null, {
    timeout: 60_000,
  });
  await page.keyboard.type('k');
  await page.waitForFunction(() => window.__order.includes('analysed'), null, { timeout: 60_000 });
  const got = await run(
    page,
    `await window.done;
     const map = app.workbench.panes[0].minimap;
     const cols = map.cols;
     const tones = map.tones.slice(0, 4);
     return {
       order: window.__order.filter((m, i, all) => m !== 'key' || all.indexOf('key') === i),
       tones: [cols.keyword, cols.keyword, cols.constant, cols.del].map((c, i) => tones[i] === c),
       n: map.n === window.__lines,
       first: app.active.editor.lineText(0).slice(0, 5),
     };`,
  );
  assert.deepEqual(got.order, ['timer', 'key', 'analysed'], 'the open let the timer and the key through before the minimap was made');
  assert.deepEqual(
    { tones: got.tones, n: got.n, first: got.first },
    { tones: [true, true, true, true], n: true, first: 'k2026' },
    'every line toned by its level; the key landed in the log',
  );
});

test('a line of two megabytes is coloured between keys when it arrives and again after typing in it', async () => {
  const page = await site.boot();
  await run(page, `app.stop();`);
  await page.evaluate(async () => {
    const { createEditor } = await import('/src/editor/engines.js');
    const { LineTokenCache } = await import('/src/editor/highlight/cache.js');
    // The marks: the fill that reaches the line's end; the pass after typing,
    // which sets the timer when it starts, and its end; and a fill that
    // both ends the tokenizing of the half-made line and hands it to the
    // view, which would draw its marks in the same task as the last piece.
    const fill = LineTokenCache.prototype.fill;
    LineTokenCache.prototype.fill = function (...args) {
      const resumed = this.partial && !this.partial.result;
      const reached = fill.apply(this, args);
      if (reached && resumed) window.__order.push('last piece and drawing at once');
      if (reached) window.__order.push('coloured');
      return reached;
    };
    const refresh = LineTokenCache.prototype.refreshSteps;
    LineTokenCache.prototype.refreshSteps = function* (...args) {
      if (window.__timerAtRefresh) {
        window.__timerAtRefresh = false;
        setTimeout(() => window.__order.push('timer'), 0);
      }
      yield* refresh.apply(this, args);
      window.__order.push('coloured again');
      // The refreshed line is drawn after a timer set as its last piece ends.
      setTimeout(() => window.__order.push('timer after'), 0);
    };
    const host = document.createElement('div');
    host.style.cssText = 'position:fixed;left:0;top:0;width:800px;height:400px;z-index:50';
    document.body.append(host);
    const ed = createEditor('cm6', host, {});
    host.append(ed.el);
    ed.setLanguage('javascript');
    ed.el.addEventListener('keydown', () => window.__order.push('key'), true);
    // The view taking the refreshed line's marks: the highlighter's own call
    // to draw (listened to once the text is set, which makes a new state).
    const { StateEffect } = await import('/node_modules/@codemirror/state/dist/index.js');
    const { EditorView } = await import('/node_modules/@codemirror/view/dist/index.js');
    const { highlightContinue } = await import('/src/editor/cm/highlight.js');
    const drawn = EditorView.updateListener.of((u) => {
      const asked = u.transactions.some((tr) => tr.effects.some((e) => e.is(highlightContinue)));
      if (asked && window.__order.includes('coloured again') && !window.__order.includes('drawn again')) window.__order.push('drawn again');
    });
    window.__listenDrawn = () => ed.view.dispatch({ effects: StateEffect.appendConfig.of(drawn) });
    window.ed = ed;
  });
  // The highlighter's marks the engine holds: those over the parts of the
  // line it draws (its start, or around the caret, and the empty last line),
  // not the hundreds of thousands over the megabytes between.
  const marks = `const v = window.ed.view;
    let n = 0;
    for (const d of v.state.facet(v.constructor.decorations)) {
      const set = typeof d === 'function' ? d(v) : d;
      for (const c = set.iter(); c.value; c.next()) if (String(c.value.spec.class).startsWith('tok-')) n++;
    }
    return n;`;
  // A file's one line with its line end, the caret in its middle.
  const line = 'var a = "s", b = [1, 2.5, x.y]; function f(q) { return q /* c */ + 1; } '.repeat(28000);
  await page.evaluate((text) => {
    window.__order = [];
    window.ed.setValue(text + '\n');
    window.ed.setSelection(1_000_000);
    setTimeout(() => window.__order.push('timer'), 0);
  }, line);
  await typeWhenTimerFired(page);
  await page.waitForFunction(() => window.__order.includes('coloured'), null, { timeout: 60_000 });
  assert.deepEqual(
    await run(page, `return window.__order;`),
    ['timer', 'key', 'coloured'],
    'the timer and the key came before the line was coloured, its last piece in a task before its drawing',
  );
  const shown = await run(page, marks);
  assert.ok(shown > 100 && shown < 20_000, `marks over the parts drawn only: ${shown}`);

  // Keys in the line move its tokens; the pass that makes them exact once the typing stops lets keys through too.
  await run(page, `window.__listenDrawn(); window.__order = []; window.__timerAtRefresh = true;`);
  await page.keyboard.type('zz');
  await typeWhenTimerFired(page);
  await page.waitForFunction(() => window.__order.includes('drawn again'), null, { timeout: 60_000 });
  const order = await run(page, `return window.__order;`);
  assert.deepEqual(
    order.slice(order.indexOf('timer')),
    ['timer', 'key', 'coloured again', 'timer after', 'drawn again'],
    'the timer and the key came before the pass ended, and its drawing after it',
  );
  const text = await run(page, `return window.ed.getValue().slice(1_000_000, 1_000_004);`);
  assert.equal(text, 'kzzk', 'the keys landed where they were typed');
  assert.ok((await run(page, marks)) < 20_000, 'after typing too, marks over the parts drawn only');

  // Back at the line's start, as a file opens: its start and the last line are drawn.
  await run(page, `window.ed.setSelection(0);`);
  await page.waitForFunction(() => window.ed.view.visibleRanges[0].from === 0, null, { timeout: 60_000 });
  const atStart = await run(page, marks);
  assert.ok(atStart > 100 && atStart < 20_000, `at the start, marks over the parts drawn only: ${atStart}`);
});

// The page's decoding worker, its script held from `hold()` until
// `release()`: the work waiting on it is under way while a key is typed.
async function decodeWorkerGate(page) {
  let release = () => {};
  let holding = null;
  let asked = 0;
  await page.route('**/assets/decode-worker.js', async (route) => {
    if (holding) {
      asked++;
      await holding;
    }
    await route.continue();
  });
  return {
    hold() {
      holding = new Promise((resolve) => {
        release = resolve;
      });
    },
    release() {
      release();
      holding = null;
    },
    // Once the script is held and the timer has fired, one real key, then the
    // script: a slow machine may ask for it only after a key typed at once.
    async typeThenRelease() {
      await until(() => asked > 0, "the decoding worker's script to be asked for", 60_000);
      await typeWhenTimerFired(page);
      this.release();
    },
    asked: () => asked,
  };
}

test('a file of ten megabytes opens between keys, its text, encoding, line ends and saved state as read in place', async () => {
  const page = await boot();
  // The decoding worker's script is held until the key is typed: the open
  // is under way when the key comes, however fast the machine runs.
  const worker = await decodeWorkerGate(page);
  worker.hold();
  await run(
    page,
    `const lines = [];
     let length = 0;
     for (let i = 0; length < 10 * 1024 * 1024; i++) {
       const line = 'line ' + i + ' é 😀 ' + (i % 7 === 3 ? '' : 'with some words in it');
       lines.push(line);
       length += line.length + 2;
     }
     // A mark, CR LF ends, one lone LF among them, and no break at the end.
     lines[5000] += '\\n';
     const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode(lines.join('\\r\\n'))]);
     const { decodeFile } = await import('/src/encodings/encoding.js');
     window.__want = decodeFile(bytes);
     // A drive that holds the file; the timer is set when the stat after the
     // read answers, the moment the work on the bytes starts.
     let stats = 0;
     const fs = {
       drive: 'C',
       async stat() {
         if (++stats === 2) setTimeout(() => window.__order.push('timer'), 0);
         return { name: 'big.txt', isDir: false, size: bytes.length, mtime: 1_700_000_000_000 };
       },
       async readBytes() {
         return bytes;
       },
       async readRange(path, offset, len) {
         return bytes.slice(offset, offset + len);
       },
     };
     const activate = app.workbench.activate;
     app.workbench.activate = function (doc) {
       if (doc?.name === 'big.txt') window.__order.push('opened');
       return activate.call(this, doc);
     };
     // The progress of the read may hold the focus: the key is counted wherever it goes.
     document.addEventListener('keydown', () => window.__order.push('key'), true);
     window.done = app.opening.openNativeFile(fs, [], 'big.txt');`,
  );
  await worker.typeThenRelease();
  const got = await run(
    page,
    `await window.done;
     const doc = app.active;
     const want = window.__want;
     const ed = doc.editor;
     const same = ed.getValue() === want.text;
     ed.undo();
     const base = app.documents.baselineOf(doc);
     return {
       order: window.__order.filter((m, i, all) => m !== 'key' || all.indexOf('key') === i),
       name: doc.name,
       same,
       lines: ed.status().totalLines === want.text.split('\\n').length,
       fields: { encoding: doc.encoding, bom: doc.bom, eol: doc.eol },
       wantFields: { encoding: want.encoding, bom: want.bom, eol: want.eol },
       ends: base.form?.ends?.length === want.ends.length && base.form.ends.every((e, i) => e === want.ends[i]),
       dirty: app.documents.computeDirty(doc),
       unchangedByUndo: ed.getValue() === want.text,
       baselineIsTheText: base.snap === ed.snapshot() && base.length === want.text.length,
     };`,
  );
  assert.ok(worker.asked() > 0, 'the file was decoded in the worker');
  assert.deepEqual(got.order, ['timer', 'key', 'opened'], 'the open let the timer and the key through before it ended');
  assert.deepEqual(got.fields, got.wantFields);
  assert.deepEqual(
    {
      name: got.name,
      same: got.same,
      lines: got.lines,
      ends: got.ends,
      dirty: got.dirty,
      unchangedByUndo: got.unchangedByUndo,
      baselineIsTheText: got.baselineIsTheText,
    },
    { name: 'big.txt', same: true, lines: true, ends: true, dirty: false, unchangedByUndo: true, baselineIsTheText: true },
    'the text, its line ends and the saved state are those of the file; there is nothing to undo',
  );
});

// A file of three megabytes (decoded in the worker, read in one piece) open
// from a drive whose bytes and version the test changes; the decoding
// worker's script is held from `hold()` until the key is typed, so the work
// is under way when the key comes however fast the machine runs.
async function openHeldFile(page) {
  const worker = await decodeWorkerGate(page);
  await run(
    page,
    `const lines = [];
     let length = 0;
     for (let i = 0; length < 3 * 1024 * 1024; i++) {
       const line = 'line ' + i + ' café ' + (i % 5 ? 'with words' : '');
       lines.push(line);
       length += line.length + 1;
     }
     window.__bytes = new TextEncoder().encode(lines.join('\\n') + '\\n');
     window.__version = 1;
     const fs = {
       drive: 'C',
       async stat() {
         return { name: 'big.txt', isDir: false, size: window.__bytes.length, mtime: 1_700_000_000_000 + window.__version };
       },
       async readBytes() {
         return window.__bytes;
       },
       async readRange(path, offset, len) {
         return window.__bytes.slice(offset, offset + len);
       },
     };
     await app.opening.openNativeFile(fs, [], 'big.txt');
     // The test looks at the disk itself; the page's own look every few
     // seconds would read the file alongside it on a slow machine, and ask
     // a question of its own.
     app['disk-watch'].dispose();
     const ed = app.active.editor;
     ed.setSelection(0, 0);
     ed.focus();
     ed.el.addEventListener('keydown', () => window.__order.push('key'), true);
     // A question shown: its message is noted once.
     new MutationObserver(() => {
       const msg = document.querySelector('.dialog .msg');
       if (msg && !window.__order.includes('asked')) window.__order.push('asked');
     }).observe(document.body, { childList: true, subtree: true });`,
  );
  return {
    hold: () => worker.hold(),
    typeThenRelease: () => worker.typeThenRelease(),
    asked: () => worker.asked(),
  };
}

// Clicks the question's button whose whole text is `label` (a letter of it may be underlined).
async function answer(page, label) {
  await page.waitForFunction((l) => [...document.querySelectorAll('.dialog .dlg-btns button')].some((b) => b.textContent === l), label);
  await page.evaluate((l) => [...document.querySelectorAll('.dialog .dlg-btns button')].find((b) => b.textContent === l).click(), label);
}

test('reopening a file of three megabytes in another encoding decodes it in the worker between keys, and a key typed meanwhile is asked about', async () => {
  const page = await boot();
  const file = await openHeldFile(page);
  file.hold();
  await run(page, `window.__order = []; setTimeout(() => window.__order.push('timer'), 0); window.done = app.encodings.reopenWithEncoding('latin1');`);
  await file.typeThenRelease();
  await page.waitForFunction(() => window.__order.includes('asked'), null, { timeout: 60_000 });
  assert.ok(file.asked() > 0, 'the file was decoded in the worker');
  assert.equal(await page.textContent('.dialog .msg'), '"big.txt" has unsaved changes. Reopening it from disk drops them.');
  await answer(page, 'Cancel');
  const kept = await run(
    page,
    `await window.done;
     const doc = app.active;
     return { order: window.__order, encoding: doc.encoding, start: doc.editor.getValue().slice(0, 12), dirty: app.documents.computeDirty(doc) };`,
  );
  assert.deepEqual(kept, { order: ['timer', 'key', 'asked'], encoding: 'utf-8', start: 'kline 0 café', dirty: true }, 'Cancel keeps the key typed meanwhile');

  // Asked first (the tab has unsaved changes) and said yes: the file in Latin-1, clean.
  await run(page, `window.done = app.encodings.reopenWithEncoding('latin1');`);
  await page.waitForSelector('.dialog .msg');
  await answer(page, 'Reopen');
  const got = await run(
    page,
    `await window.done;
     const doc = app.active;
     const { decodeFile } = await import('/src/encodings/encoding.js');
     const want = decodeFile(window.__bytes, 'latin1');
     return { encoding: doc.encoding, same: doc.editor.getValue() === want.text, start: doc.editor.getValue().slice(0, 13), dirty: app.documents.computeDirty(doc) };`,
  );
  assert.deepEqual(got, { encoding: 'latin1', same: true, start: 'line 0 cafÃ© ', dirty: false });
});

test('a file of three megabytes changed on disk is read again between keys, and a key typed meanwhile is not reloaded over', async () => {
  const page = await boot();
  const file = await openHeldFile(page);
  const change = `window.__bytes = new TextEncoder().encode('changed on disk\\n' + new TextDecoder().decode(window.__bytes) + 'and at the end\\n');
     window.__version++;
     const info = await app.active.vfs.stat(['big.txt']);`;
  file.hold();
  await run(
    page,
    `window.__order = []; ${change} setTimeout(() => window.__order.push('timer'), 0); window.done = app['disk-watch'].onDiskChange(app.active, info);`,
  );
  await file.typeThenRelease();
  await page.waitForFunction(() => window.__order.includes('asked'), null, { timeout: 60_000 });
  assert.ok(file.asked() > 0, 'the file was decoded in the worker');
  await answer(page, 'Keep mine');
  const kept = await run(page, `await window.done; return { order: window.__order, start: app.active.editor.getValue().slice(0, 8) };`);
  assert.deepEqual(kept, { order: ['timer', 'key', 'asked'], start: 'kline 0 ' }, 'the tab kept the key typed while the file was read');

  // Changed once more, and this time reloaded: one edit, which undo takes back to the typed text.
  await run(page, `window.__kept = app.active.editor.getValue(); ${change} window.done = app['disk-watch'].onDiskChange(app.active, info);`);
  await page.waitForSelector('.dialog .msg');
  await answer(page, 'Reload from disk');
  const got = await run(
    page,
    `await window.done;
     const doc = app.active;
     const ed = doc.editor;
     const want = new TextDecoder().decode(window.__bytes);
     const reloaded = { same: ed.getValue() === want, dirty: app.documents.computeDirty(doc), baselineIsTheText: app.documents.baselineOf(doc).snap === ed.snapshot() };
     ed.undo();
     return { ...reloaded, undone: ed.getValue() === window.__kept };`,
  );
  assert.deepEqual(got, { same: true, dirty: false, baselineIsTheText: true, undone: true }, 'the reload is one edit, and undo gives back the text typed');
});
