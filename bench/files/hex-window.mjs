// The hex viewer on a 200 MB file in the real window: the first page (the
// open to the second painted frame with the dump shown) and the next page
// (Alt+PageDown through X, from the key's time stamp to the second painted
// frame after the new page is drawn), beside `xxd` of one 64 KiB page of
// the same file in the same run, with the ratio and the load. Prints
// figures; asserts nothing.
// Usage: node bench/files/hex-window.mjs [megabytes (200)] [rounds (3)]   (build first: scripts/build.sh)
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { realInput } from '../../tests/window/real-input.mjs';
import { page } from '../page-kit.mjs';
import { loads as load, median } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const MB = 1024 * 1024;
const SIZE = Number(process.argv[2] || 200) * MB;
const ROUNDS = Number(process.argv[3] || 3);

function makeFile(file, size) {
  const block = Buffer.alloc(MB);
  let x = 12345;
  for (let i = 0; i < block.length; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    block[i] = x >>> 24;
  }
  const fd = openSync(file, 'w');
  try {
    for (let written = 0; written < size; written += block.length) writeSync(fd, block, 0, Math.min(block.length, size - written));
  } finally {
    closeSync(fd);
  }
}

function xxdMs(file, offset) {
  spawnSync('xxd', ['-s', String(offset), '-l', '65536', file], { stdio: ['ignore', 'ignore', 'ignore'] });
  const t0 = performance.now();
  spawnSync('xxd', ['-s', String(offset), '-l', '65536', file], { stdio: ['ignore', 'ignore', 'ignore'] });
  return performance.now() - t0;
}

const OPEN = `
  const found = await app.sys.locate(arguments[0]);
  const fs = app.documents.nativeFs(found.drive);
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const t0 = performance.now();
  const doc = await app.viewers.openHex(fs, found.path.slice(0, -1), found.path.at(-1));
  await frames();
  const ms = performance.now() - t0;
  return { ms, rows: document.querySelectorAll('.hex-wrap .hex-row').length, cells: document.querySelectorAll('.hex-wrap .hex-byte').length, per: doc.hex.perRow };
`;

const WATCH_NEXT = `
  const v = app.active.hex;
  const from = v.page.start;
  window.__next = null;
  document.addEventListener('keydown', function on(e) {
    if (e.key !== 'PageDown') return;
    document.removeEventListener('keydown', on, true);
    const t0 = e.timeStamp > 0 && e.timeStamp <= performance.now() ? e.timeStamp : performance.now();
    const check = () => {
      if (v.page.start === from) return requestAnimationFrame(check);
      requestAnimationFrame(() => requestAnimationFrame(() => (window.__next = { ms: performance.now() - t0, start: v.page.start })));
    };
    requestAnimationFrame(check);
  }, true);
  return from;
`;

const work = mkdtempSync(join(tmpdir(), 'tv-hex-bench-'));
const file = join(work, 'big.bin');
makeFile(file, SIZE);
const firsts = [];
const nexts = [];
const xxds = [];
try {
  for (let round = 0; round < ROUNDS; round++) {
    const app = await launchApp();
    try {
      const x = realInput(app);
      await page(app, `await new Promise((r) => setTimeout(r, 500));`);
      const opened = await page(app, OPEN, file);
      firsts.push(opened.ms);
      xxds.push(xxdMs(file, 0));
      await sleep(300);
      for (let turn = 0; turn < 3; turn++) {
        await page(app, WATCH_NEXT);
        await x.click('.hex-wrap .hex-off');
        await x.key('alt+Next');
        let got = null;
        for (let i = 0; i < 600 && !got; i++) {
          got = await app.script('return window.__next');
          if (!got) await sleep(25);
        }
        if (!got) throw new Error('the next page never showed');
        nexts.push(got.ms);
        xxds.push(xxdMs(file, got.start));
      }
      console.log(
        `round ${round + 1}: first page ${opened.ms.toFixed(0)} ms (${opened.rows} rows, ${opened.cells} cells drawn, ${opened.per} bytes a row); next pages ${nexts
          .slice(-3)
          .map((v) => v.toFixed(0))
          .join(', ')} ms; load ${load()}`,
      );
    } finally {
      await app.close();
    }
  }
  const x = median(xxds);
  console.log(
    `hex viewer, ${SIZE / MB} MB file, medians of ${ROUNDS} rounds: first page ${median(firsts).toFixed(0)} ms, next page ${median(nexts).toFixed(0)} ms; ` +
      `xxd of one 64 KiB page ${x.toFixed(1)} ms; ratio first ${(median(firsts) / x).toFixed(1)}x, next ${(median(nexts) / x).toFixed(1)}x; load ${load()}`,
  );
} finally {
  rmSync(work, { recursive: true, force: true });
}
