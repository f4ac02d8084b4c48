// The language-server client in the real window, against a small scripted
// server put on the program's PATH as "pylsp": turning it on starts one
// server for three Python files, diagnostics are marked and cleared as the
// text changes, completion offers the server's words, hover shows its text,
// F12 opens the file of a definition, rename edits three files and saves
// none, closing and reopening sends one didClose and one didOpen, the
// server's end shows its sentence once, and quitting leaves no server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from './harness.mjs';
import { eventually, sleep } from '../wait-kit.mjs';
import { idle } from './page-kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const F12 = '\uE03C';

const A_PY = 'import util\n\nvalue = missing + 1\nprint(util.helper(value))\n';
const B_PY = 'def other():\n    return 2\n';
const UTIL_PY = 'def helper(x):\n    return x * 2\n';

let app;
let work;
let proj;
let log;

const until = (check, ms = 20000) => eventually(check, ms, 100);

const logLines = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
const ctl = `const a = document.querySelector('#app').editorApp;`;

// Server processes of the fake: python3 running the copied script.
function fakeServers() {
  const out = [];
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const state = stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
      if (cmd.includes(join(work, 'bin', 'pylsp')) && state !== 'Z') out.push(Number(pid));
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'tv-lspc-'));
  mkdirSync(join(work, 'bin'));
  copyFileSync(join(ROOT, 'tests/window/fake-language-server.py'), join(work, 'bin', 'pylsp'));
  chmodSync(join(work, 'bin', 'pylsp'), 0o755);
  log = join(work, 'server.log');
  proj = join(work, 'p (1)');
  mkdirSync(proj);
  writeFileSync(join(proj, 'a.py'), A_PY);
  writeFileSync(join(proj, 'b.py'), B_PY);
  writeFileSync(join(proj, 'c.py'), 'x = 1\n');
  writeFileSync(join(proj, 'util.py'), UTIL_PY);
  app = await launchApp({
    args: [join(proj, 'a.py'), join(proj, 'b.py'), join(proj, 'c.py')],
    env: { PATH: `${join(work, 'bin')}:/usr/bin:/bin`, FAKE_LSP_LOG: log },
  });
  await until(() => app.script(`${ctl} return a.docs.length === 3`));
  // Every toast is kept for the checks below.
  await app.script(`${ctl} a.seenToasts = []; const show = a.toast.bind(a);
    a.toast = (m, k) => { a.seenToasts.push([String(m), k || 'info']); show(m, k); };`);
});

after(async () => {
  await app?.close();
  rmSync(work, { recursive: true, force: true });
});

const toasts = () => app.script(`${ctl} return a.seenToasts`);
const activate = (name) => app.script(`${ctl} a.workbench.activate(a.docs.find((d) => d.name === arguments[0]));`, name);

test('off by default; turning it on starts one server for the three Python files', async () => {
  assert.equal(await app.script(`${ctl} return a.lsp.lspOn`), false);
  await idle(app);
  await sleep(300);
  assert.deepEqual(logLines(), []);
  await app.script(`${ctl} a.commands.exec('editor.lsp')`);
  const opened = await until(() => logLines().filter((l) => l.startsWith('textDocument/didOpen')).length === 3);
  assert.ok(opened, logLines().join('\n'));
  const lines = logLines();
  assert.equal(lines.filter((l) => l === 'initialize').length, 1);
  const uri = (name) => 'file://' + join(proj, name).replace(/ /g, '%20').replace(/\(/g, '%28').replace(/\)/g, '%29');
  assert.deepEqual(
    lines.filter((l) => l.startsWith('textDocument/didOpen')).sort(),
    ['a.py', 'b.py', 'c.py'].map((n) => `textDocument/didOpen ${uri(n)}`),
  );
  assert.equal(fakeServers().length, 1);
  assert.deepEqual((await toasts()).at(-1), ['Language server on', 'info']);
});

test('a diagnostic is marked, and clears when the text no longer has it', async () => {
  await activate('a.py');
  const marked = await until(() => app.script(`return [...document.querySelectorAll('.cm-lintRange-error')].map((e) => e.textContent).join(',')`));
  assert.equal(marked, 'missing');
  const messages = await app.script(`${ctl} const ed = a.active.editor;
    return [...document.querySelectorAll('.cm-lint-marker-error')].length`);
  assert.ok(messages >= 1);
  const before = logLines().length;
  // One edit through the engine, as typing makes it: "missing" becomes "1".
  await app.script(`${ctl} const ed = a.active.editor; const t = ed.getValue(); const at = t.indexOf('missing');
    ed.edit(at, at + 7, '1');`);
  assert.equal(await until(() => app.script(`return document.querySelectorAll('.cm-lintRange-error').length === 0`)), true);
  const changed = logLines().slice(before);
  assert.deepEqual(changed.filter((l) => l.startsWith('textDocument/didChange') || l.startsWith('version')).length, 2);
  assert.ok(changed.includes('version 2'), changed.join('\n'));
});

test('completion offers the words the server sends', async () => {
  await activate('a.py');
  await app.script(`${ctl} const ed = a.active.editor; ed.setSelection(ed.getValue().length); ed.focus();`);
  await app.keys('hel');
  const items = await until(() =>
    app.script(`return [...document.querySelectorAll('.cm-tooltip-autocomplete li')].map((li) => li.textContent)`).then((l) => (l.length ? l : null)),
  );
  assert.ok(items && items.some((t) => t.startsWith('helper')), JSON.stringify(items));
  assert.ok(logLines().some((l) => l.startsWith('textDocument/completion')));
  await app.keys('\uE00C'); // Escape closes the list
  await app.script(`${ctl} const ed = a.active.editor; const t = ed.getValue(); ed.edit(t.length - 3, t.length, '');`);
});

test("hovering a word shows the server's text without its code fence", async () => {
  await activate('a.py');
  await app.script(`${ctl} const ed = a.active.editor; const at = ed.getValue().indexOf('helper') + 2;
    const r = ed.view.coordsAtPos(at);
    ed.view.contentDOM.dispatchEvent(new MouseEvent('mousemove', { clientX: r.left + 1, clientY: (r.top + r.bottom) / 2, bubbles: true }));`);
  const shown = await until(() => app.script(`return document.querySelector('.tv-hover')?.textContent || ''`));
  assert.equal(shown, 'def helper()');
});

test('F12 opens the file of the definition at its line', async () => {
  await activate('a.py');
  await app.script(`${ctl} const ed = a.active.editor; ed.setSelection(ed.getValue().indexOf('helper') + 1); ed.focus();`);
  await app.keys(F12);
  const at = await until(() => app.script(`${ctl} const d = a.active; return d.name === 'util.py' ? d.editor.status() : null`));
  assert.ok(at, 'util.py did not open');
  assert.equal(at.line, 1);
  assert.equal(at.col, 5);
  assert.ok(await until(() => logLines().some((l) => l.startsWith('textDocument/didOpen') && l.endsWith('/util.py'))));
});

test('rename edits the open files and a closed one, saves none, and says how many', async () => {
  // util.py is open now (from F12); b.py names "helper" nowhere, a closed file does.
  writeFileSync(join(proj, 'd.py'), 'from util import helper\nhelper(3)\n');
  await activate('util.py');
  await app.script(`${ctl} const ed = a.active.editor; ed.setSelection(5); a.commands.exec('lsp.rename');`);
  const input = await until(() => app.script(`const i = document.querySelector('.dialog input'); return i ? i.value : null`));
  assert.equal(input, 'helper');
  await app.script(`const i = document.querySelector('.dialog input'); i.value = 'twice';
    [...document.querySelectorAll('.dialog .dlg-btns button')].find((b) => b.textContent === 'OK').click();`);
  const said = await until(() => toasts().then((t) => t.find(([m]) => m.includes('review and save')) ?? null));
  assert.deepEqual(said, ['4 changes in 3 file(s): review and save.', 'info']);
  const texts = await app.script(`${ctl} return Object.fromEntries(a.docs.map((d) => [d.name, [d.editor.getValue(), !!d.dirty]]))`);
  assert.equal(texts['a.py'][0].includes('util.twice(value)'), true);
  assert.equal(texts['util.py'][0].startsWith('def twice(x):'), true);
  assert.deepEqual(texts['d.py'], ['from util import twice\ntwice(3)\n', true]);
  assert.equal(await app.script(`${ctl} return a.active.name`), 'util.py');
  // Nothing reached the disk.
  assert.equal(readFileSync(join(proj, 'util.py'), 'utf8'), UTIL_PY);
  assert.equal(readFileSync(join(proj, 'd.py'), 'utf8'), 'from util import helper\nhelper(3)\n');
});

test('closing a file closes it at the server, reopening opens it once', async () => {
  const before = logLines().length;
  await app.script(`${ctl} a.closing.closeDoc(a.docs.find((d) => d.name === 'b.py'));`);
  assert.ok(
    await until(() =>
      logLines()
        .slice(before)
        .some((l) => l.startsWith('textDocument/didClose')),
    ),
  );
  await app.script(`${ctl} a.opening.openAbsolutePath(arguments[0]);`, join(proj, 'b.py'));
  await until(() =>
    logLines()
      .slice(before)
      .some((l) => l.startsWith('textDocument/didOpen')),
  );
  // A second open would be a second write from the page, then a line from the server.
  await idle(app);
  await sleep(300);
  const seen = logLines()
    .slice(before)
    .filter((l) => l.includes('b.py'))
    .map((l) => l.split(' ')[0]);
  assert.deepEqual(seen, ['textDocument/didClose', 'textDocument/didOpen']);
});

test('a server that ends shows its sentence once; quitting leaves no server', async () => {
  await activate('c.py');
  const pending = app.asyncScript(`const done = arguments[arguments.length - 1];
    ${ctl} const c = a.lsp.lspClients.get('python');
    const p = c.request('torvane/hold', {});
    a.active.editor.edit(0, 0, 'QUIT_SERVER = 1\\n');
    p.then(() => done('answered'), (e) => done(e.message));`);
  assert.equal(await pending, 'The language server was stopped.');
  await until(async () => (await toasts()).some(([m]) => m.startsWith('The language server for')));
  await idle(app); // a second sentence would come with the same exit
  const exited = (await toasts()).filter(([m]) => m.startsWith('The language server for'));
  assert.deepEqual(exited, [['The language server for Python exited.', 'info']]);
  assert.equal(await app.script(`${ctl} return a.lsp.lspClients.size`), 0);
  // The next need starts a new one; quitting stops it.
  await app.script(`${ctl} a.lsp.syncLspSource(a.docs.find((d) => d.name === 'b.py'));`);
  assert.ok(await until(() => fakeServers().length === 1));
  app.invoke('plugin:window|destroy').catch(() => {});
  await app.exited;
  assert.ok(await until(() => fakeServers().length === 0), 'a server outlived the program');
});
