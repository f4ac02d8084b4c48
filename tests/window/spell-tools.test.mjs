// Spell checking, user tools and text tools in the real window: a misspelt
// word is marked and replaced from its menu, a tool runs in the document's
// folder whatever the file is called, a terminal opens there, and the text
// tools' digest matches sha256sum.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually, sleep } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

// Every process as {pid, ppid, state, cmd}.
function processes() {
  const out = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const tail = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').filter(Boolean);
      out.push({ pid: Number(name), state: tail[0], ppid: Number(tail[1]), cmd });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

const APP = "document.querySelector('#app').editorApp";
const toastText = (app) => app.script(`return ${APP}.toastEl.textContent`);

let app;
let work;
let odd;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'tv-tools-'));
  writeFileSync(join(work, 'notes.txt'), 'I saw teh cat\n');
  // A file name that is a command in the shell's eyes.
  odd = join(work, 'x$(touch pwned).py');
  writeFileSync(odd, "open('ran.txt', 'w').write('ran')\n");
  app = await launchApp({ args: [join(work, 'notes.txt')], env: { PATH: '/usr/bin:/bin' } });
  await app.script(`return ${APP}.active && ${APP}.active.name`);
  await eventually(() => app.script(`return ${APP}.active?.name === 'notes.txt'`));
});
after(async () => {
  for (const p of processes())
    if (p.cmd[0]?.endsWith('xterm')) {
      try {
        process.kill(p.pid);
      } catch {
        /* already gone */
      }
    }
  await app?.close();
  rmSync(work, { recursive: true, force: true });
});

test("teh in a text file is marked, and its first suggestion from the editor's menu replaces it", async () => {
  await app.typeKeys('.cm-content', '');
  await app.chord('\uE009', '\uE00A', 'k');
  assert.equal(await toastText(app), 'Spell check on (prose files)');
  const marks = await eventually(() =>
    app.script("return [...document.querySelectorAll('.cm-spell')].map((e) => e.textContent)").then((m) => (m.length ? m : null)),
  );
  assert.deepEqual(marks, ['teh']);
  // A right click on the word: the page's own context-menu path.
  await app.script(`const el = document.querySelector('.cm-spell');
    const box = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 }));`);
  const items = await eventually(() =>
    app.script("return [...document.querySelectorAll('.ctx-menu .menu-item')].map((e) => e.textContent)").then((i) => (i.length ? i : null)),
  );
  assert.equal(items[0], 'tea');
  await app.script("document.querySelector('.ctx-menu .menu-item').click()");
  assert.equal(await eventually(() => app.script(`return ${APP}.active.editor.getValue()`).then((v) => (v.includes('tea') ? v : null))), 'I saw tea cat\n');
});

test('Run with Python runs the file in its folder under its own name, and nothing in the name runs', async () => {
  await app.asyncScript(
    `const done = arguments[arguments.length - 1];
    ${APP}.opening.openAbsolutePath(arguments[0]).then(() => done(true), (e) => done(String(e)));`,
    odd,
  );
  await eventually(() => app.script(`return ${APP}.active?.name === arguments[0]`, 'x$(touch pwned).py'));
  await app.script(`${APP}.commands.exec('tool.python')`);
  assert.ok(await eventually(() => existsSync(join(work, 'ran.txt'))), 'the script ran');
  assert.equal(readFileSync(join(work, 'ran.txt'), 'utf8'), 'ran');
  assert.equal(await toastText(app), 'Started: Run with Python');
  await sleep(500);
  assert.equal(existsSync(join(work, 'pwned')), false);
  assert.equal(existsSync(join(app.home, 'pwned')), false);
});

test('a tool that needs a file refuses an untitled tab; twenty runs leave no zombie behind', async () => {
  await app.script(`${APP}.panes.newDoc()`);
  await app.script(`${APP}.commands.exec('tool.python')`);
  assert.equal(await toastText(app), '"Run with Python" needs a file saved on disk: save this tab first.');

  await app.script(
    `${APP}.tools.setTools([...${APP}.tools.tools, { id: 'nop', name: 'Nothing', command: 'true', dir: arguments[0], save: 'none', keepOpen: true, keys: '' }])`,
    work,
  );
  for (let i = 0; i < 20; i++) {
    await app.asyncScript(
      `const done = arguments[arguments.length - 1]; ${APP}.tools.runTool(${APP}.tools.tools.find((t) => t.id === 'nop')).then(done, (e) => done(String(e)))`,
    );
  }
  assert.equal(await toastText(app), 'Started: Nothing');
  const zombies = await eventually(() => {
    const z = processes().filter((p) => p.state === 'Z' && p.ppid === app.process.pid);
    return z.length === 0 ? [] : null;
  }, 5000);
  assert.deepEqual(zombies ?? processes().filter((p) => p.state === 'Z' && p.ppid === app.process.pid), []);
});

test("Open a terminal here opens one in the document's folder", async () => {
  const folder = join(work, 'sub dir');
  mkdirSync(folder);
  writeFileSync(join(folder, 'a.txt'), 'x\n');
  await app.asyncScript(
    `const done = arguments[arguments.length - 1];
    ${APP}.opening.openAbsolutePath(arguments[0]).then(() => done(true), (e) => done(String(e)));`,
    join(folder, 'a.txt'),
  );
  await eventually(() => app.script(`return ${APP}.active?.name === 'a.txt'`));
  const before = new Set(processes().map((p) => p.pid));
  await app.script(`${APP}.commands.exec('tool.terminal')`);
  const term = await eventually(() => processes().find((p) => !before.has(p.pid) && p.cmd.some((c) => c.endsWith('xterm')) && p.state !== 'Z'));
  assert.ok(term, 'a terminal started');
  assert.equal(readlinkSync(`/proc/${term.pid}/cwd`), folder);
  assert.equal(await toastText(app), 'Started: Open a terminal here');
  process.kill(term.pid);
});

test('Ctrl+Alt+T: the SHA-256 of the selection is the one sha256sum gives', async () => {
  const text = 'Grüße, 世界 — selected\n';
  await app.script(
    `${APP}.panes.newDoc(); ${APP}.active.editor.setValue('before ' + arguments[0] + ' after'); ${APP}.active.editor.setSelection(7, 7 + arguments[0].length); ${APP}.active.editor.focus();`,
    text,
  );
  await app.chord('\uE009', '\uE00A', 't');
  await eventually(() => app.script("return !!document.querySelector('.tt-dlg')"));
  await app.script('document.querySelector(\'.tt-row[data-id="sha256"]\').click()');
  const expected = execFileSync('sha256sum', { input: Buffer.from(text, 'utf8') })
    .toString()
    .split(' ')[0];
  const got = await eventually(() => app.script("return document.querySelector('.tt-out').value").then((v) => (v.length === 64 ? v : null)));
  assert.equal(got, expected);
  await app.script("document.querySelector('.tt-dlg .dlg-x').click()");
});
