// Real language servers in the real window, where the machine has them
// (scripts/setup.sh installs clangd and pylsp with pyflakes): a C file in a
// folder with a space gets clangd's diagnostic, hover and go to definition,
// and loses the mark when fixed; three Python files share one pylsp, which
// marks an undefined name. Quitting leaves no server behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const ctl = `const a = document.querySelector('#app').editorApp;`;

const until = (check, ms = 60000) => eventually(check, ms, 150);

// Live processes of a program running in a folder.
function serversIn(folder, program) {
  const out = [];
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      if (readlinkSync(`/proc/${pid}/cwd`) !== folder) continue;
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const state = stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
      if (cmd.includes(program) && state !== 'Z') out.push(Number(pid));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return out;
}

// Every diagnostics list an engine is given is kept on the page.
const RECORD_DIAGNOSTICS = `${ctl} window.__diags = {};
  for (const d of a.docs) { const ed = d.editor; const set = ed.setDiagnostics.bind(ed);
    ed.setDiagnostics = (list) => { window.__diags[d.name] = list; set(list); }; }`;
const messages = (app, name) => app.script(`return (window.__diags[arguments[0]] || []).map((d) => d.severity + ': ' + d.message)`, name);

const hoverOver = (app, word) =>
  app.script(
    `${ctl} const ed = a.active.editor; const at = ed.getValue().indexOf(arguments[0]) + 1;
    const r = ed.view.coordsAtPos(at);
    ed.view.contentDOM.dispatchEvent(new MouseEvent('mousemove', { clientX: r.left + 1, clientY: (r.top + r.bottom) / 2, bubbles: true }));`,
    word,
  );

test(
  'C with clangd: a diagnostic, hover, F12 into the header, the mark gone when fixed',
  { skip: existsSync('/usr/bin/clangd') ? false : 'clangd is not installed' },
  async () => {
    const work = mkdtempSync(join(tmpdir(), 'tv-clangd-'));
    const proj = join(work, 'c proj');
    mkdirSync(proj);
    writeFileSync(join(proj, 'compile_flags.txt'), '-std=c11\n');
    writeFileSync(join(proj, 'util.h'), '#pragma once\nstatic inline int add(int a, int b) { return a + b; }\n');
    writeFileSync(join(proj, 'main.c'), '#include "util.h"\n\nint main(void) {\n  return add(1, 2) + missing;\n}\n');
    const app = await launchApp({ args: [join(proj, 'main.c')], env: { PATH: '/usr/bin:/bin' } });
    try {
      await until(() => app.script(`${ctl} return a.docs.some((d) => d.name === 'main.c')`));
      await app.script(RECORD_DIAGNOSTICS);
      await app.script(`${ctl} a.workbench.activate(a.docs.find((d) => d.name === 'main.c')); a.commands.exec('editor.lsp');`);
      const got = await until(() => messages(app, 'main.c').then((m) => (m.length ? m : null)));
      // clangd writes the sentence with a capital first letter.
      assert.ok(got && got.some((m) => /^error: [Uu]se of undeclared identifier 'missing'$/.test(m)), JSON.stringify(got));
      assert.equal(await app.script(`return [...document.querySelectorAll('.cm-lintRange-error')].map((e) => e.textContent).join()`), 'missing');
      assert.equal(serversIn(proj, 'clangd').length, 1);

      await hoverOver(app, 'add(1');
      const shown = await until(() => app.script(`return document.querySelector('.tv-hover')?.textContent || ''`));
      assert.match(shown, /int add\(int a, int b\)/);
      assert.doesNotMatch(shown, /```/);

      await app.script(`${ctl} const ed = a.active.editor; ed.setSelection(ed.getValue().indexOf('add(1') + 1); ed.focus();`);
      await app.keys('\uE03C');
      const at = await until(() => app.script(`${ctl} const d = a.active; return d.name === 'util.h' ? d.editor.status() : null`));
      assert.deepEqual(at && [at.line, at.col], [2, 19]);

      await app.script(`${ctl} const doc = a.docs.find((d) => d.name === 'main.c'); a.workbench.activate(doc);
      const ed = doc.editor; const at = ed.getValue().indexOf('missing'); ed.edit(at, at + 7, '1');`);
      assert.ok(await until(() => messages(app, 'main.c').then((m) => !m.some((x) => x.includes('missing')))));
      assert.ok(await until(() => app.script(`return document.querySelectorAll('.cm-lintRange-error').length === 0`)));

      app.invoke('plugin:window|destroy').catch(() => {});
      await app.exited;
      assert.ok(await until(() => serversIn(proj, 'clangd').length === 0, 15000), 'clangd outlived the program');
    } finally {
      await app.close();
      rmSync(work, { recursive: true, force: true });
    }
  },
);

test(
  'Python with pylsp: three files, one server, an undefined name marked',
  { skip: existsSync('/usr/bin/pylsp') ? false : 'pylsp is not installed' },
  async () => {
    const work = mkdtempSync(join(tmpdir(), 'tv-pylsp-'));
    const proj = join(work, 'py proj');
    mkdirSync(proj);
    writeFileSync(join(proj, 'a.py'), 'value = missing + 1\n');
    writeFileSync(join(proj, 'b.py'), 'import os\n\nprint(os.sep)\n');
    writeFileSync(join(proj, 'c.py'), 'x = 1\n');
    const app = await launchApp({ args: ['a.py', 'b.py', 'c.py'].map((n) => join(proj, n)), env: { PATH: '/usr/bin:/bin' } });
    try {
      await until(() => app.script(`${ctl} return a.docs.filter((d) => d.name.endsWith('.py')).length === 3`));
      await app.script(RECORD_DIAGNOSTICS);
      await app.script(`${ctl} a.workbench.activate(a.docs.find((d) => d.name === 'a.py')); a.commands.exec('editor.lsp');`);
      const got = await until(() => messages(app, 'a.py').then((m) => (m.some((x) => x.includes('missing')) ? m : null)));
      assert.ok(got && got.some((m) => m.includes("undefined name 'missing'")), JSON.stringify(got));
      assert.ok(await until(() => app.script(`return document.querySelectorAll('.cm-lintRange-error, .cm-lintRange-warning').length > 0`)));
      assert.equal(serversIn(proj, 'pylsp').length, 1);
      assert.equal(await app.script(`${ctl} return [...a.lsp.lspDocState.values()].filter((s) => s.client === a.lsp.lspClients.get('python')).length`), 3);
      app.invoke('plugin:window|destroy').catch(() => {});
      await app.exited;
      assert.ok(await until(() => serversIn(proj, 'pylsp').length === 0, 15000), 'pylsp outlived the program');
    } finally {
      await app.close();
      rmSync(work, { recursive: true, force: true });
    }
  },
);
