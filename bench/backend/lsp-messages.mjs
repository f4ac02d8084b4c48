// Messages from a language server to the page: a scripted server writes
// 10,000 framed messages of 1 KiB, and then one of 32 MiB, to its standard
// output; the page counts them on the server's channel. Beside it, `cat` of
// the same bytes through a pipe. Prints both and the ratio. A third server
// that writes one small message shows the fixed cost: the start of the
// server's process and the first answer of the bridge. Each case runs three
// times; the medians are compared.
// Usage: node bench/backend/lsp-messages.mjs [count]   (build first: scripts/build.sh)
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { median, report } from '../kit.mjs';

const COUNT = Number(process.argv[2] || 10000);

// One framed message whose body is `size` bytes of JSON.
function frame(id, size) {
  const head = `{"jsonrpc":"2.0","method":"x/note","params":{"id":${id},"pad":"`;
  const tail = '"}}';
  const body = head + 'a'.repeat(Math.max(0, size - head.length - tail.length)) + tail;
  return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

function serverFolder(work, name, bytes) {
  const dir = join(work, name);
  mkdirSync(dir);
  writeFileSync(join(dir, 'emit.bin'), bytes);
  writeFileSync(join(dir, 'fake.json'), JSON.stringify({ then: 'wait' }));
  return dir;
}

function catMs(file) {
  const t0 = performance.now();
  execFileSync('sh', ['-c', `cat '${file}' | cat > /dev/null`]);
  return performance.now() - t0;
}

const ROUNDS = 3;

const work = mkdtempSync(join(tmpdir(), 'tv-lsp-msgs-'));
mkdirSync(join(work, 'bin'));
// The server is `cat` of its bytes under a shell, so the figures hold the
// bridge's cost and not an interpreter's start.
writeFileSync(join(work, 'bin', 'pylsp'), '#!/bin/sh\ncat emit.bin\nexec sleep 600\n');
chmodSync(join(work, 'bin', 'pylsp'), 0o755);
const many = serverFolder(work, 'many', Buffer.from(Array.from({ length: COUNT }, (_, i) => frame(i, 1024)).join('')));
const big = serverFolder(work, 'big', Buffer.from(frame(0, 32 * 1024 * 1024)));
const one = serverFolder(work, 'one', Buffer.from(frame(0, 100)));

const app = await launchApp({ env: { PATH: `${join(work, 'bin')}:/usr/bin:/bin` } });
try {
  // Starts the server in `dir` and times until `want` messages have reached the page.
  const receive = (dir, id, want) =>
    app.asyncScript(
      `const done = arguments[arguments.length - 1];
      const t = window.__TORVANE__;
      let n = 0, bytes = 0, t0 = 0;
      let reached = null;
      const all = new Promise((r) => { reached = r; });
      const id = t.channel((i, m) => { n += 1; bytes += String(m).length; if (n >= arguments[2]) reached(); }, () => {});
      const wait = () => all;
      t0 = performance.now();
      t.invoke("lsp_start", { id: arguments[1], cmd: ["pylsp"], cwd: arguments[0], out: { __channel: id } })
        .then(wait)
        .then(() => { const ms = performance.now() - t0; return t.invoke("lsp_stop", { id: arguments[1] }).then(() => done({ ms, n, bytes })); })
        .catch((e) => done({ error: String(e) }));`,
      dir,
      id,
      want,
    );
  // The first start in a fresh window pays for warming the bridge up; it is not timed.
  const warm = await receive(one, 50, 1);
  if (warm.error) throw new Error(warm.error);
  // Each case runs ROUNDS times, each time beside a `cat | cat` of its bytes;
  // the first round of a case is the one that meets fresh memory.
  for (const [label, dir, id, want] of [
    [`${COUNT} messages of 1 KiB`, many, 51, COUNT],
    ['one message of 32 MiB', big, 52, 1],
    ['one message of 100 bytes (the start alone)', one, 53, 1],
  ]) {
    const pages = [];
    const cats = [];
    let got = null;
    for (let round = 0; round < ROUNDS; round++) {
      got = await receive(dir, id * 10 + round, want);
      if (got.error) throw new Error(got.error);
      pages.push(got.ms);
      cats.push(catMs(join(dir, 'emit.bin')));
    }
    const page = median(pages);
    const cat = median(cats);
    console.log(
      `${label}: rounds ${pages.map((m) => m.toFixed(0)).join(', ')} ms; ${got.n} messages, ${(got.bytes / 1048576).toFixed(1)} MiB; cat | cat ${cats.map((m) => m.toFixed(0)).join(', ')} ms`,
    );
    console.log(report(`${label}, median to the page`, page, cat, { against: 'cat | cat' }));
  }
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
