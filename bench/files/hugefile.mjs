// Huge-file viewer helpers against the tools a user would compare with:
// the line scan beside `wc -l`, a search for a string in the last megabyte
// beside `grep -c`, the first and last page, and memory around the scan.
// Usage: node bench/files/hugefile.mjs [size in MiB, default 512]
import { mkdtempSync, openSync, writeSync, closeSync, rmSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { LineIndex, readPageAt, pageStartBefore, detectFileEncoding, HEAD_BYTES } from '../../web/viewers/hugefile.js';
import { searchFileForward, searchFileBackward } from '../../web/viewers/hugesearch.js';
import { median } from '../kit.mjs';

const MIB = 1024 * 1024;
const sizeMiB = Number(process.argv[2]) || 512;
const dir = mkdtempSync(path.join(tmpdir(), 'tv-hugefile-'));
const file = path.join(dir, 'big.log');
const NEEDLE = 'needle-7f3a-in-the-last-megabyte';

function makeFile() {
  const fd = openSync(file, 'w');
  const lines = [];
  for (let i = 0; i < 20_000; i++) {
    lines.push(`2026-12-16 01:${String(i % 60).padStart(2, '0')}:00 INFO worker ${i % 97} handled request ${i} in ${i % 1000} ms — ok`);
  }
  const block = Buffer.from(lines.join('\n') + '\n');
  let written = 0;
  const total = sizeMiB * MIB;
  while (written + block.length < total - MIB) written += writeSync(fd, block);
  const tail = Buffer.from(`${'x'.repeat(200)}\n`.repeat(2000) + `line with the ${NEEDLE} near the end\n` + 'tail line\n'.repeat(100));
  written += writeSync(fd, tail);
  closeSync(fd);
  return written;
}

function time(fn) {
  const t = process.hrtime.bigint();
  const out = fn();
  return { out, ms: Number(process.hrtime.bigint() - t) / 1e6 };
}

async function timeAsync(fn) {
  const t = process.hrtime.bigint();
  const out = await fn();
  return { out, ms: Number(process.hrtime.bigint() - t) / 1e6 };
}

const fmt = (n, d = 1) => n.toFixed(d);

async function main() {
  const size = makeFile();
  const fh = await open(file, 'r');
  const src = {
    size,
    read: async (offset, length) => {
      const buf = Buffer.allocUnsafe(length);
      const { bytesRead } = await fh.read(buf, 0, length, offset);
      return new Uint8Array(buf.buffer, buf.byteOffset, bytesRead);
    },
  };
  // Warm the page cache so both sides read from memory.
  execFileSync('cat', [file], { stdio: ['ignore', 'ignore', 'ignore'] });
  console.log(`file: ${fmt(size / MIB)} MiB in ${dir}`);

  const head = await src.read(0, HEAD_BYTES);
  const { encoding, bom } = detectFileEncoding(head);
  const first = await timeAsync(() => readPageAt(src, encoding, 0));
  const last = await timeAsync(async () => readPageAt(src, encoding, await pageStartBefore(src, encoding, size)));
  console.log(`first page: ${fmt(first.ms, 2)} ms; last page: ${fmt(last.ms, 2)} ms`);

  const scanMs = [];
  const wcMs = [];
  let lines = 0;
  let wcLines = 0;
  const memBefore = process.memoryUsage();
  for (let run = 0; run < 3; run++) {
    const index = new LineIndex(encoding);
    const r = await timeAsync(() => index.extend(src));
    scanMs.push(r.ms);
    lines = index.breaks;
    const w = time(() => execFileSync('wc', ['-l', file], { encoding: 'utf8' }));
    wcMs.push(w.ms);
    wcLines = Number(w.out.trim().split(/\s+/)[0]);
  }
  const memAfter = process.memoryUsage();
  const scan = median(scanMs);
  const wc = median(wcMs);
  console.log(`line scan: ${lines} breaks, ${fmt(scan)} ms, ${fmt(size / MIB / (scan / 1000))} MiB/s`);
  console.log(`wc -l:     ${wcLines} lines, ${fmt(wc)} ms, ${fmt(size / MIB / (wc / 1000))} MiB/s`);
  console.log(`ratio scan / wc -l time: ${fmt(scan / wc, 2)}x${lines === wcLines ? '' : '  (COUNTS DIFFER)'}`);
  console.log(
    `memory around the scans: heap ${fmt(memBefore.heapUsed / MIB)} -> ${fmt(memAfter.heapUsed / MIB)} MiB, ` +
      `rss ${fmt(memBefore.rss / MIB)} -> ${fmt(memAfter.rss / MIB)} MiB`,
  );

  const q = { text: NEEDLE, matchCase: true, regex: false };
  const fwd = [];
  const back = [];
  const grep = [];
  let hit = null;
  for (let run = 0; run < 3; run++) {
    const f = await timeAsync(() => searchFileForward(src, encoding, bom, 0, q));
    fwd.push(f.ms);
    hit = f.out;
    back.push((await timeAsync(() => searchFileBackward(src, encoding, bom, size, q))).ms);
    grep.push(time(() => execFileSync('grep', ['-c', NEEDLE, file], { encoding: 'utf8' })).ms);
  }
  const g = median(grep);
  console.log(`search forward from the start: ${fmt(median(fwd))} ms (hit at byte ${hit?.start})`);
  console.log(`search backward from the end:  ${fmt(median(back))} ms`);
  console.log(`grep -c:                       ${fmt(g)} ms`);
  console.log(`ratio forward search / grep -c time: ${fmt(median(fwd) / g, 2)}x`);
  await fh.close();
}

try {
  await main();
} finally {
  rmSync(dir, { recursive: true, force: true });
}
