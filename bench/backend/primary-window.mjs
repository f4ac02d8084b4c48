// A paste of the editor's whole selection by another program: the editor
// holds a 5 MB file selected with Ctrl+A (real X input), and `xclip -o
// -selection primary` takes it, run after run; beside it, in the same run on
// the same display, xclip itself owns the same bytes and a second xclip
// takes them. Prints the median and the fastest time of each, the ratio and
// the load; asserts nothing. Each paste is checked byte for byte.
// Usage: node bench/backend/primary-window.mjs [runs] [megabytes]   (build first: scripts/build.sh)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { ready, until, untilEqual } from '../../tests/window/page-kit.mjs';
import { realInput } from '../../tests/window/real-input.mjs';

const RUNS = Number(process.argv[2] || 7);
const MB = Number(process.argv[3] || 5);

function fileText(bytes) {
  const lines = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line = `${String(i).padStart(6, '0')}\tconst café = "中文 ${i % 97}"; // 🙂 line ${i}\n`;
    lines.push(line);
    size += Buffer.byteLength(line);
  }
  return lines.join('');
}

/** One `xclip -o` of PRIMARY: its bytes and its time in ms. */
function paste(display) {
  return new Promise((resolveRun, reject) => {
    const start = performance.now();
    const child = spawn('xclip', ['-o', '-selection', 'primary'], { env: { ...process.env, DISPLAY: display } });
    const chunks = [];
    child.stdout.on('data', (c) => chunks.push(c));
    child.on('error', reject);
    child.on('exit', () => resolveRun({ bytes: Buffer.concat(chunks), ms: performance.now() - start }));
  });
}

async function timed(display, want) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const { bytes, ms } = await paste(display);
    if (!bytes.equals(want)) throw new Error(`paste ${i + 1} gave ${bytes.length} bytes, not the ${want.length}`);
    times.push(ms);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], best: times[0] };
}

const dir = mkdtempSync(join(tmpdir(), 'tv-primary-bench-'));
const text = fileText(MB * 1024 * 1024);
const want = Buffer.from(text);
const file = join(dir, 'big.txt');
writeFileSync(file, text);
const app = await launchApp({ windowManager: true, args: [file] });
let owner = null;
try {
  await ready(app);
  await until(app, `return app.active?.editor?.getValue().length === ${text.length};`, 'the file open', 120000);
  const x = realInput(app);
  await x.click('.pane-0 .cm-content');
  await x.untilEditorFocused();
  await x.key('ctrl+a');
  await untilEqual(app, `const ed = app.active.editor; return [ed.selectionStart(), ed.selectionEnd()];`, [0, text.length], 'everything selected');
  // The first paste once the back end has heard of the selection.
  for (let got = null; !got?.equals(want);) got = (await paste(app.display)).bytes;
  const editor = await timed(app.display, want);

  owner = spawn('xclip', ['-quiet', '-selection', 'primary', '-i'], { env: { ...process.env, DISPLAY: app.display }, stdio: ['pipe', 'ignore', 'ignore'] });
  owner.stdin.end(want);
  for (let got = null; !got?.equals(want);) got = (await paste(app.display)).bytes;
  const xclip = await timed(app.display, want);

  const f = (ms) => ms.toFixed(0).padStart(6) + ' ms';
  console.log(
    `PRIMARY paste of ${want.length} bytes, ${RUNS} runs, load ${loadavg()
      .map((l) => l.toFixed(1))
      .join(' ')}`,
  );
  console.log(`  editor's Ctrl+A selection  median ${f(editor.median)}  best ${f(editor.best)}`);
  console.log(`  xclip owning the same bytes median ${f(xclip.median)}  best ${f(xclip.best)}`);
  console.log(`  ratio (median)             ${(editor.median / xclip.median).toFixed(2)}×`);
} finally {
  owner?.kill('SIGKILL');
  await app.close();
  rmSync(dir, { recursive: true, force: true });
}
