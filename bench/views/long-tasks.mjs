// The longest main-thread task and the longest gap between frames while the
// page does long work on large inputs, in headless Chromium:
//   opening a 10 MB Markdown table, a 10 MB Markdown of lists, a 5 MB log
//   and a 2 MB line (the file read through the page's own open command),
//   toggling the Markdown preview of the two Markdown files, and importing a
//   skin file of 100,000 variables.
// Beside each figure, in the same run: the same page idle for as long (the
// floor of the machine's own hiccups), and for the skin the bare
// `JSON.parse` of the same bytes in the page, the least any reading of the
// file must cost on the main thread.
// Long tasks come from Chromium's PerformanceObserver ('longtask', over
// 50 ms); frame gaps from a requestAnimationFrame loop. Prints figures and
// the load average; asserts nothing.
// Usage: node bench/views/long-tasks.mjs [table] [lists] [log] [line] [skin]
import { pathToFileURL } from 'node:url';
import { startSite, run } from '../../tests/browser/harness.mjs';
import { loads as load } from '../kit.mjs';

const MB = 1024 * 1024;
const wanted = new Set(process.argv.slice(2));
const want = (name) => !wanted.size || wanted.has(name);

export function bigTable(size) {
  const rows = ['# Table', '', '| n | word | text | more |', '|-|:-:|-:|-|'];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const row = `| ${i} | word ${i} | *some* text in cell ${i} | \`c${i}\` |`;
    rows.push(row);
    length += row.length + 1;
  }
  rows.push('', 'the end', '');
  return rows.join('\n');
}

export function bigLists(size) {
  const lines = ['# Lists', ''];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const line = i % 5 === 4 ? `  - nested **${i}** with \`code\`` : i % 7 === 3 ? `- [ ] task ${i}` : `- item ${i} with *words* and [a link](f${i}.md)`;
    lines.push(line);
    length += line.length + 1;
  }
  lines.push('', 'the end', '');
  return lines.join('\n');
}

export function bigLog(size) {
  const levels = ['INFO', 'DEBUG', 'WARN', 'ERROR', 'INFO', 'INFO'];
  const lines = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const s = String(i % 60).padStart(2, '0');
    const line = `2026-12-16 12:${String(((i / 60) % 60) | 0).padStart(2, '0')}:${s}.${String(i % 1000).padStart(3, '0')} ${levels[i % 6]} [worker-${i % 8}] request ${i} from 10.0.${i % 256}.${(i * 7) % 256} took ${i % 500} ms "GET /api/items/${i}"`;
    lines.push(line);
    length += line.length + 1;
  }
  return lines.join('\n') + '\n';
}

export function longLine(size) {
  const piece = 'var a = "s", b = [1, 2.5, x.y]; function f(q) { return q /* c */ + 1; } ';
  return piece.repeat(Math.ceil(size / piece.length)) + '\n';
}

/** The large files both benches open: [key, file name, maker of its text]. */
export const LARGE_FILES = [
  ['table', 'table.md', () => bigTable(10 * MB)],
  ['lists', 'lists.md', () => bigLists(10 * MB)],
  ['log', 'server.log', () => bigLog(5 * MB)],
  ['line', 'line.js', () => longLine(2 * MB)],
];

export function manyVarsSkin(n) {
  const vars = {};
  for (let i = 0; i < n; i++) vars['v' + i] = '#' + (i % 4096).toString(16).padStart(3, '0');
  vars.bg = '#102030';
  return JSON.stringify({ name: 'Many', dark: true, vars });
}

// The watch in the page: long tasks and frame gaps from `start` until `stop`.
const WATCH = `
  window.__watch = { tasks: [], gap: 0, last: 0, on: true };
  const w = window.__watch;
  new PerformanceObserver((list) => { for (const e of list.getEntries()) if (w.on) w.tasks.push(e.duration); }).observe({ type: 'longtask' });
  const frame = (t) => {
    if (!w.on) return;
    if (w.last) w.gap = Math.max(w.gap, t - w.last);
    w.last = t;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;
const STOP = `
  const w = window.__watch;
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  w.on = false;
  return { longest: Math.max(0, ...w.tasks), count: w.tasks.length, gap: w.gap };
`;

async function fresh(site) {
  const page = await site.boot();
  await page.setViewportSize({ width: 1280, height: 800 });
  return page;
}

// The file the page is handed, fetched into the page before the watch starts:
// the driver's own file transfer is not the page's work.
async function holdFile(page, name, text) {
  await page.route('**/__bench/file', (route) => route.fulfill({ body: text, contentType: 'application/octet-stream' }));
  await run(page, `const blob = await (await fetch('/__bench/file')).blob(); window.__file = new File([blob], arg);`, name);
}

// Opens the held file through the page's own open command, as a user picking it does.
async function openHeld(page, command) {
  await run(page, `app.opening.pickFiles = async () => [window.__file]; window.__opened = ${command};`);
  await run(page, `await window.__opened;`);
}

// Waits until the page says the work is over: parsing, colouring and the minimap done.
const SETTLED = `
  const a = document.querySelector('#app').editorApp;
  const p = a.preview.shown;
  const map = a.workbench.panes[0].minimap;
  return (!p || (p.model.done && !p.timer)) && (!map || !a.minimap.minimapOn || (map.built && !map.job && !map.timer));
`;

async function settle(page) {
  await page.waitForFunction(new Function(SETTLED), null, { timeout: 600_000, polling: 100 });
  // What is left is drawing: two more seconds catch the colouring after it.
  await page.waitForTimeout(2000);
}

async function idleFloor(page, ms) {
  await run(page, WATCH);
  await page.waitForTimeout(ms);
  return run(page, STOP);
}

const fmt = (v) => `${v.toFixed(0)} ms`;
const ratio = (x, y) => (y > 0 ? `${(x / y).toFixed(2)}x` : 'n/a');

function report(rows) {
  console.log('');
  console.log('| input | step | longest task | long tasks | longest frame gap | floor: idle gap | floor | gap / idle |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(
      `| ${r.input} | ${r.step} | ${fmt(r.got.longest)} | ${r.got.count} | ${fmt(r.got.gap)} | ${fmt(r.idle.gap)} | ${r.floor ?? '—'} | ${ratio(r.got.gap, r.idle.gap)} |`,
    );
  }
}

async function main() {
  console.log(`load average at start: ${load()}`);
  const site = await startSite();
  const rows = [];
  try {
    for (const [key, name, make] of LARGE_FILES) {
      if (!want(key)) continue;
      const text = make();
      const page = await fresh(site);
      await run(page, `if (!app.minimap.minimapOn) app.minimap.toggleMinimap();`);
      await holdFile(page, name, text);
      const t0 = Date.now();
      await run(page, WATCH);
      await openHeld(page, 'app.opening.openDialog()');
      await settle(page);
      const got = await run(page, STOP);
      const idle = await idleFloor(page, Math.min(20_000, Date.now() - t0));
      rows.push({ input: `${name} (${(text.length / MB).toFixed(1)} MB)`, step: 'open', got, idle });
      if (name.endsWith('.md')) {
        const t1 = Date.now();
        await run(page, WATCH);
        await run(page, `app.preview.togglePreview();`);
        await settle(page);
        const shown = await run(page, STOP);
        const idle2 = await idleFloor(page, Math.min(20_000, Date.now() - t1));
        rows.push({ input: `${name}`, step: 'preview on', got: shown, idle: idle2 });
      }
      await page.close();
      console.error(`  ${name} done, load ${load()}`);
    }
    if (want('skin')) {
      const text = manyVarsSkin(100_000);
      const page = await fresh(site);
      await holdFile(page, 'many.skin.json', text);
      const parse = await run(page, `const t = await window.__file.text(); const t0 = performance.now(); JSON.parse(t); return performance.now() - t0;`);
      const t0 = Date.now();
      await run(page, WATCH);
      await openHeld(page, 'app.skinwork.importSkinCmd()');
      await page.waitForTimeout(1000);
      const got = await run(page, STOP);
      const idle = await idleFloor(page, Math.min(20_000, Date.now() - t0));
      rows.push({
        input: `skin of 100,000 variables (${(text.length / MB).toFixed(1)} MB)`,
        step: 'import',
        got,
        idle,
        floor: `JSON.parse ${fmt(parse)} (${ratio(got.longest, parse)})`,
      });
      await page.close();
    }
  } finally {
    await site.close();
  }
  report(rows);
  console.log(`\nload average at end: ${load()}`);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) await main();
