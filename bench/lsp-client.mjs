// Completion round trips through the whole client: N requests one after
// another from the page's LspClient, over the bridge, to a small scripted
// server and back, beside N lines sent one at a time through `cat | cat`
// and read back (the same two pipes a line has to cross, without the
// program in between). Prints both and the ratio.
// Usage: node bench/lsp-client.mjs [N]   (build first: scripts/build.sh)
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchApp } from '../tests/window/harness.mjs';

const N = Number(process.argv[2] || 2000);
const ROOT = resolve(import.meta.dirname, '..');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
  await app.script(`${ctl} a.exec('editor.lsp')`);
  for (let i = 0; i < 200 && !(await app.script(`${ctl} return !!a.lspClients.get('python')`)); i++) await sleep(100);
  const page = await app.asyncScript(
    `const done = arguments[arguments.length - 1]; ${ctl}
    const c = a.lspClients.get('python'); const uri = a.lspUris.get(a.active.id);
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
  console.log(`${N} completion requests, page -> bridge -> server -> page: ${page.ms.toFixed(0)} ms (${((page.ms / N) * 1000).toFixed(0)} µs each, ${page.items} items)`);
  console.log(`${N} lines through cat | cat, one at a time: ${cat.toFixed(0)} ms (${((cat / N) * 1000).toFixed(0)} µs each)`);
  console.log(`ratio (client / cat | cat): ${(page.ms / cat).toFixed(1)}x`);
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
