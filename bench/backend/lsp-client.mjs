// Completion round trips through the whole client: N requests one after
// another from the page's LspClient, over the bridge, to a small scripted
// server and back, beside N lines sent one at a time through `cat | cat`
// and read back (the same two pipes a line has to cross, without the
// program in between). Prints both and the ratio.
// Where clangd is installed, also keystroke to paint in a 20,000-line C
// file with the language server off and on (ratio on / off).
// Usage: node bench/backend/lsp-client.mjs [N]   (build first: scripts/build.sh)
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/window/harness.mjs';
import { sleep } from '../../tests/wait-kit.mjs';
import { median, percentile } from '../kit.mjs';

const N = Number(process.argv[2] || 2000);
const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');

async function catRoundTrips(count) {
  const child = spawn('sh', ['-c', 'cat | cat'], { stdio: ['pipe', 'pipe', 'ignore'] });
  let buffered = '';
  let wake = null;
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (d) => {
    buffered += d;
    if (wake) wake();
  });
  const line = 'x'.repeat(100) + '\n';
  const t0 = performance.now();
  for (let i = 0; i < count; i++) {
    child.stdin.write(line);
    while (!buffered.includes('\n')) await new Promise((r) => (wake = r));
    buffered = buffered.slice(buffered.indexOf('\n') + 1);
  }
  const ms = performance.now() - t0;
  child.stdin.end();
  return ms;
}

const work = mkdtempSync(join(tmpdir(), 'tv-lsp-bench-'));
mkdirSync(join(work, 'bin'));
copyFileSync(join(ROOT, 'tests/window/fake-language-server.py'), join(work, 'bin', 'pylsp'));
chmodSync(join(work, 'bin', 'pylsp'), 0o755);
writeFileSync(join(work, 'a.py'), 'alpha = 1\nalpine = 2\nal\n');
const app = await launchApp({ args: [join(work, 'a.py')], env: { PATH: `${join(work, 'bin')}:/usr/bin:/bin` } });
try {
  const ctl = `const a = document.querySelector('#app').editorApp;`;
  for (let i = 0; i < 100 && !(await app.script(`${ctl} return a.docs.length === 1`)); i++) await sleep(100);
  await app.script(`${ctl} a.commands.exec('editor.lsp')`);
  for (let i = 0; i < 200 && !(await app.script(`${ctl} return !!a.lsp.lspClients.get('python')`)); i++) await sleep(100);
  const page = await app.asyncScript(
    `const done = arguments[arguments.length - 1]; ${ctl}
    const c = a.lsp.lspClients.get('python'); const uri = a.lsp.lspUris.get(a.active.id);
    (async () => {
      let items = 0;
      const t0 = performance.now();
      for (let i = 0; i < arguments[0]; i++) items += (await c.completions(uri, 2, 2, 'al')).length;
      return { ms: performance.now() - t0, items };
    })().then(done, (e) => done({ error: String(e) }));`,
    N,
  );
  if (page.error) throw new Error(page.error);
  const cat = await catRoundTrips(N);
  console.log(
    `${N} completion requests, page -> bridge -> server -> page: ${page.ms.toFixed(0)} ms (${((page.ms / N) * 1000).toFixed(0)} µs each, ${page.items} items)`,
  );
  console.log(`${N} lines through cat | cat, one at a time: ${cat.toFixed(0)} ms (${((cat / N) * 1000).toFixed(0)} µs each)`);
  console.log(`ratio (client / cat | cat): ${(page.ms / cat).toFixed(1)}x`);
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}

// Keystroke to paint: one typed character, then two animation frames (the
// frame that draws it has run), averaged over many keys.
const KEYS = Number(process.env.KEYS || 50);
async function keysToPaint(target) {
  const times = await target.asyncScript(
    `const done = arguments[arguments.length - 1];
    const ed = document.querySelector('#app').editorApp.active.editor;
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    (async () => {
      ed.setSelection(ed.offsetOf(10000, 0)); ed.focus();
      const times = [];
      for (let i = 0; i < arguments[0]; i++) {
        const t = performance.now();
        ed.insertText(i % 20 === 19 ? ';' : 'x');
        await frame();
        times.push(performance.now() - t);
      }
      return times;
    })().then(done, (e) => done({ error: String(e) }));`,
    KEYS,
  );
  if (times.error) return times;
  return { median: median(times), p95: percentile(times, 95) };
}

if (existsSync('/usr/bin/clangd')) {
  const cwork = mkdtempSync(join(tmpdir(), 'tv-lsp-bench-c-'));
  const lines = ['#include <stdio.h>', ''];
  for (let i = 0; i < 19990; i += 5) lines.push(`int f${i}(int a) {`, `  int b = a * ${i};`, '  printf("%d", b);', '  return b;', '}');
  writeFileSync(join(cwork, 'compile_flags.txt'), '-std=c11\n');
  writeFileSync(join(cwork, 'big.c'), lines.join('\n') + '\n');
  const capp = await launchApp({ args: [join(cwork, 'big.c')], env: { PATH: '/usr/bin:/bin' } });
  try {
    const ctl = `const a = document.querySelector('#app').editorApp;`;
    for (let i = 0; i < 100 && !(await capp.script(`${ctl} return a.docs.some((d) => d.name === 'big.c')`)); i++) await sleep(100);
    const off = await keysToPaint(capp);
    await capp.script(`${ctl} a.commands.exec('editor.lsp')`);
    for (let i = 0; i < 600 && !(await capp.script(`${ctl} return a.lsp.lspDocState.size === 1`)); i++) await sleep(100);
    await sleep(3000);
    const on = await keysToPaint(capp);
    if (off.error || on.error) throw new Error(off.error || on.error);
    console.log(
      `keystroke to paint, 20,000-line C file, ${KEYS} keys: off median ${off.median.toFixed(1)} ms (p95 ${off.p95.toFixed(1)}), clangd on median ${on.median.toFixed(1)} ms (p95 ${on.p95.toFixed(1)})`,
    );
    console.log(`ratio (on / off, median): ${(on.median / off.median).toFixed(2)}x`);
  } finally {
    await capp.close();
    rmSync(cwork, { recursive: true, force: true });
  }
} else {
  console.log('keystroke to paint with clangd: clangd is not installed, skipped');
}
