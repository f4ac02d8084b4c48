// Reading and saving a 100 MiB file through the real bridge in the running
// app (the byte extension), beside cat, cp and cp + sync of the same file in
// the same run. Prints MB/s and the speed ratios (goals: fs_read at least
// 0.5x cat, fs_write at least 0.7x cp + sync); asserts nothing. The write
// goes in 8 MiB chunks and in one piece, as a save sends the bytes it holds,
// in rounds (WRITE_ROUNDS, 5) that take turns with cp + sync, each figure
// beside the load average. A save flushes its file to the disk before it
// answers, so cp + sync is its fair match.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/fs_bridge.mjs [size-in-MiB]
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { load, median } from '../kit.mjs';

const mib = Number(process.argv[2] || 100);
const rounds = Number(process.env.WRITE_ROUNDS || 5);
const size = mib * 1024 * 1024;
const segs = (abs) => abs.split('/').filter(Boolean);
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const rate = (s) => (mib / s).toFixed(1).padStart(8);

const app = await launchApp();
try {
  const source = join(app.home, 'source.bin');
  const saved = join(app.home, 'saved.bin');
  writeFileSync(source, randomBytes(size));
  execFileSync('cat', [source], { stdio: ['ignore', 'ignore', 'inherit'] }); // warm the page cache

  let t0 = process.hrtime.bigint();
  execFileSync('sh', ['-c', `cat "$1" > /dev/null`, 'sh', source]);
  const cat = seconds(t0);
  t0 = process.hrtime.bigint();
  execFileSync('sh', ['-c', `cp "$1" "$2"`, 'sh', source, join(app.home, 'by-cp.bin')]);
  const cp = seconds(t0);
  rmSync(join(app.home, 'by-cp.bin'));
  const read = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
    (async () => {
      const t0 = performance.now();
      window.benchBytes = new Uint8Array(await window.__TORVANE__.invoke("fs_read", { drive: "C", path: arguments[0], limit: null }));
      return (performance.now() - t0) / 1000;
    })().then(done, (e) => done({ error: String(e) }));`,
    segs(source),
  );
  if (read.error) throw new Error(read.error);
  console.log(`file: ${mib} MiB, ${load()}`);
  const speed = (a, b) => `${(b / a).toFixed(2)}x`;
  console.log(`cat                      ${cat.toFixed(3)} s ${rate(cat)} MB/s`);
  console.log(`fs_read (bridge)         ${read.toFixed(3)} s ${rate(read)} MB/s   ${speed(read, cat)} the speed of cat`);
  console.log(`cp                       ${cp.toFixed(3)} s ${rate(cp)} MB/s`);

  // Rounds of cp + sync and the two ways of fs_write, in turns, each after a
  // sync so that no round flushes what the one before left.
  const WRITE = `const done = arguments[arguments.length - 1];
    (async () => {
      const inv = window.__TORVANE__.invoke;
      const [to, chunk] = [arguments[0], arguments[1]];
      const bytes = window.benchBytes;
      const tag = "bench" + Date.now().toString(36) + Math.random().toString(36).slice(2, 6);
      const t0 = performance.now();
      let offset = 0;
      do {
        const end = Math.min(bytes.length, offset + chunk);
        const hdr = { drive: "C", path: to, tag, append: offset > 0, last: end >= bytes.length, mtime: 0 };
        await inv("fs_write", bytes.subarray(offset, end), { headers: { "x-qm": encodeURIComponent(JSON.stringify(hdr)) } });
        offset = end;
      } while (offset < bytes.length);
      return (performance.now() - t0) / 1000;
    })().then(done, (e) => done({ error: String(e) }));`;
  const ways = {
    cpSync: () => {
      execFileSync('sync');
      t0 = process.hrtime.bigint();
      execFileSync('sh', ['-c', `cp "$1" "$2" && sync "$2"`, 'sh', source, join(app.home, 'by-cp.bin')]);
      const s = seconds(t0);
      rmSync(join(app.home, 'by-cp.bin'));
      return s;
    },
    // As a Blob is sent: 8 MiB a chunk.
    chunks: async () => {
      execFileSync('sync');
      const s = await app.asyncScript(WRITE, segs(saved), 8388608);
      if (s.error) throw new Error(s.error);
      return s;
    },
    // As a save sends bytes it holds: one piece up to 256 MiB.
    whole: async () => {
      execFileSync('sync');
      const s = await app.asyncScript(WRITE, segs(saved), 256 << 20);
      if (s.error) throw new Error(s.error);
      return s;
    },
  };
  const names = Object.keys(ways);
  const runs = { cpSync: [], chunks: [], whole: [] };
  for (let round = 0; round < rounds; round++) {
    const got = {};
    for (let i = 0; i < names.length; i++) {
      const name = names[(i + round) % names.length];
      got[name] = await ways[name]();
      runs[name].push(got[name]);
    }
    console.log(
      `  round ${round + 1}: cp + sync ${got.cpSync.toFixed(3)} s, fs_write 8 MiB chunks ${got.chunks.toFixed(3)} s ` +
        `(${speed(got.chunks, got.cpSync)}), in one piece ${got.whole.toFixed(3)} s (${speed(got.whole, got.cpSync)}); ${load()}`,
    );
  }
  const same = readFileSync(saved).equals(readFileSync(source));
  const [cpSync, write, whole] = [median(runs.cpSync), median(runs.chunks), median(runs.whole)];
  console.log(`medians of ${rounds} rounds (${same ? 'saved copy identical' : 'SAVED COPY DIFFERS'}), ${load()}:`);
  console.log(`cp + sync                ${cpSync.toFixed(3)} s ${rate(cpSync)} MB/s`);
  console.log(`fs_write 8 MiB chunks    ${write.toFixed(3)} s ${rate(write)} MB/s   ${speed(write, cp)} the speed of cp, ${speed(write, cpSync)} of cp + sync`);
  console.log(
    `fs_write in one piece    ${whole.toFixed(3)} s ${rate(whole)} MB/s   ${speed(whole, cp)} the speed of cp, ${speed(whole, cpSync)} of cp + sync (goal 0.7x)`,
  );
} finally {
  await app.close();
}
