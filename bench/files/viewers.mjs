// The huge-file viewer in the running app, beside the shell tools a user
// would compare with, on the same files in the same run:
//   open to the first painted page (100 MB and 3 GiB)  vs  head -c 2097152 file | cat >/dev/null
//   open to counted, and the line scan from its start     vs  wc -l file
//     (timed in the page: the driver's polling rounds to 50 ms)
//   the back end's line count alone, through the bridge  vs  wc -l file
//   a search for a text in the last megabyte            vs  grep -c text file
//   the memory of the program and its web process before and after the full scan.
// The 3 GiB file is text, a sparse run of zero bytes and text again, so it
// takes little disk. Prints figures; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/viewers.mjs [--keep]
import { execFileSync } from 'node:child_process';
import { closeSync, ftruncateSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';

const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const ms = (s) => `${(s * 1000).toFixed(1)} ms`.padStart(11);
const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'n/a');
const NEEDLE = 'needle-in-the-last-megabyte';

function textBlock(bytes, tag) {
  let s = '';
  let i = 0;
  while (s.length < bytes) s += `${tag} ${++i} the quick brown fox jumps over the lazy dog ${i % 97}\n`;
  return s.slice(0, s.lastIndexOf('\n', bytes) + 1);
}

// Text of `size` bytes, or with `sparse` text / hole / text; the needle sits
// half a megabyte before the end either way.
function makeFile(file, size, sparse) {
  const fd = openSync(file, 'w');
  try {
    const tailText = textBlock(4 << 20, 'tail');
    const cut = tailText.length - (512 << 10);
    const at = tailText.indexOf('\n', cut) + 1;
    const tail = tailText.slice(0, at) + NEEDLE + '\n' + tailText.slice(at);
    if (sparse) {
      const head = textBlock(8 << 20, 'head');
      writeSync(fd, Buffer.from(head), 0, head.length, 0);
      ftruncateSync(fd, size);
      writeSync(fd, Buffer.from(tail), 0, tail.length, size - tail.length);
    } else {
      const block = Buffer.from(textBlock(1 << 20, 'line'));
      let written = 0;
      while (written < size - tail.length) {
        const n = Math.min(block.length, size - tail.length - written);
        writeSync(fd, block, 0, n);
        written += n;
      }
      writeSync(fd, Buffer.from(tail));
    }
  } finally {
    closeSync(fd);
  }
}

function timeShell(script, ...args) {
  const t0 = process.hrtime.bigint();
  execFileSync('sh', ['-c', script, 'sh', ...args], { stdio: ['ignore', 'ignore', 'ignore'] });
  return seconds(t0);
}

function best(n, fn) {
  let b = Infinity;
  for (let i = 0; i < n; i++) b = Math.min(b, fn());
  return b;
}

// Resident memory of the program and its web process: every process that
// runs with the app's throw-away HOME.
function appRss(home) {
  const mark = Buffer.from(`HOME=${home}\0`);
  let total = 0;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (!readFileSync(`/proc/${pid}/environ`).includes(mark)) continue;
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!/torvane|WebKit/.test(cmd)) continue;
      total += Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) * 1024;
    } catch {
      /* gone or not ours */
    }
  }
  return total;
}

// Opens the file in the viewer and times the first painted page (two
// animation frames after the page's lines are in the editor).
const OPEN = `
  const found = await app.sys.locate(arguments[0]);
  const fs = app.documents.nativeFs(found.drive);
  // The scan's own span: from the viewer's call of the back end's count
  // to its answer.
  const count = fs.scanLines;
  window.benchScan = { start: 0, end: 0 };
  fs.scanLines = async (...args) => {
    if (!window.benchScan.start) window.benchScan.start = performance.now();
    try {
      return await count.apply(fs, args);
    } finally {
      window.benchScan.end = performance.now();
    }
  };
  const t0 = performance.now();
  const doc = await app.viewers.openViewer(fs, found.path.slice(0, -1), found.path.at(-1));
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const painted = performance.now() - t0;
  const lines = document.querySelectorAll('.huge-wrap .cm-line').length;
  window.benchDoc = doc;
  window.benchOpen = { t0 };
  return { painted, lines, t0 };
`;

const SCAN = `
  const v = window.benchDoc.viewer;
  while (v.scanning) await v.scanning;
  const counted = performance.now();
  const { t0 } = window.benchOpen;
  const s = window.benchScan;
  return { openToCounted: counted - t0, scan: (s.end || counted) - (s.start || counted), lines: v.index.lines, done: v.index.done(v.src.size) };
`;

const FIND = `
  const v = window.benchDoc.viewer;
  await v.first();
  v.findBox.value = arguments[0];
  const t0 = performance.now();
  await v.find(1);
  const a = v.editor.selectionStart();
  return { took: performance.now() - t0, found: v.editor.getValue().slice(a, v.editor.selectionEnd()) };
`;

// The back end's line count alone, called from the page as the viewer
// calls it: the best of three.
const COUNT = `
  const found = await app.sys.locate(arguments[0]);
  const fs = app.documents.nativeFs(found.drive);
  let took = Infinity;
  let breaks = 0;
  for (let k = 0; k < 3; k++) {
    const t0 = performance.now();
    const r = await fs.scanLines(found.path, { from: 0, to: arguments[1], breaks: 0, encoding: 'utf-8', every: 1000 }, {});
    took = Math.min(took, performance.now() - t0);
    breaks = r.breaks;
  }
  return { took, breaks };
`;

async function measure(app, file, label, sizeBytes) {
  // Both sides read from the page cache.
  timeShell('cat "$1" >/dev/null', file);
  const before = appRss(app.home);
  const open = await page(app, OPEN, file);
  const scan = await page(app, SCAN);
  const scanSeconds = scan.openToCounted / 1000;
  const scanAlone = scan.scan / 1000;
  const after = appRss(app.home);
  const find = await page(app, FIND, NEEDLE);
  await page(app, `await app.closing.closeDoc(window.benchDoc); window.benchDoc = null; return null;`);

  const head = best(5, () => timeShell('head -c 2097152 "$1" | cat >/dev/null', file));
  const wc = best(3, () => timeShell('wc -l "$1"', file));
  const grep = best(3, () => timeShell('grep -c "$2" "$1"', file, NEEDLE));
  const count = await page(app, COUNT, file, sizeBytes);
  const mb = sizeBytes / 1e6;
  console.log(`\n${label} (${(sizeBytes / 2 ** 30).toFixed(2)} GiB, ${open.lines} lines drawn on the first page)`);
  console.log(`  open to first painted page ${ms(open.painted / 1000)}   head -c 2 MiB | cat ${ms(head)}   ratio ${ratio(open.painted / 1000, head)}`);
  console.log(
    `  open to counted ${ms(scanSeconds)} = ${(mb / scanSeconds).toFixed(0)} MB/s   wc -l ${ms(wc)} = ${(mb / wc).toFixed(0)} MB/s   throughput ratio ${ratio(wc, scanSeconds)}  (${scan.lines} lines, done ${scan.done})`,
  );
  console.log(
    `  line scan (its start to counted) ${ms(scanAlone)} = ${(mb / scanAlone).toFixed(0)} MB/s   wc -l ${(mb / wc).toFixed(0)} MB/s   throughput ratio ${ratio(wc, scanAlone)}`,
  );
  const countSeconds = count.took / 1000;
  console.log(
    `  line count alone (fs_scan_lines) ${ms(countSeconds)} = ${(mb / countSeconds).toFixed(0)} MB/s   wc -l ${(mb / wc).toFixed(0)} MB/s   throughput ratio ${ratio(wc, countSeconds)}  (${count.breaks} breaks)`,
  );
  console.log(`  find in the last megabyte  ${ms(find.took / 1000)}   grep -c ${ms(grep)}   ratio ${ratio(find.took / 1000, grep)}  (found "${find.found}")`);
  console.log(
    `  memory of the program and its web process: before ${(before / 2 ** 20).toFixed(0)} MiB, after the full scan ${(after / 2 ** 20).toFixed(0)} MiB`,
  );
}

const dir = mkdtempSync(join(tmpdir(), 'torvane-bench-viewers-'));
const keep = process.argv.includes('--keep');
const app = await launchApp({ args: [] });
try {
  for (let i = 0; i < 200; i++) {
    if ((await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`)) === 'native') break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const small = join(dir, '100mb.log');
  makeFile(small, 100 * 1000 * 1000, false);
  await measure(app, small, '100 MB of text', 100 * 1000 * 1000);
  const big = join(dir, '3gib.log');
  makeFile(big, 3 * 2 ** 30, true);
  await measure(app, big, '3 GiB: 8 MiB text, a sparse hole of zero bytes, 4 MiB text', 3 * 2 ** 30);
} finally {
  await app.close();
  if (!keep) rmSync(dir, { recursive: true, force: true });
}
