// Find in files from the page of the running app (the candidate walk, the
// page's reads, its matcher and the results panel) beside ripgrep in the
// same run, on the Linux source: a rare needle against `rg -l -F -i`, a
// common one to the last row in the panel against `rg -n -F -i`, and a
// regular expression against `rg -n -i`. Then the panel is scrolled from
// top to bottom beside a floor in the same web view (see SCROLL), and the
// frame gaps and CPU per frame of both printed. Warm cache: every job
// runs once before it is timed. Prints figures and ratios; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/search/find_in_files.mjs [tree]
//   Without a tree the Linux source is unpacked by bench/search/linux_source.sh
//   (Debian's linux-source package); the benchmark skips when it is missing.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';
import { stats } from '../kit.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const fmt = (s) => `${s.toFixed(3)} s`.padStart(9);

function corpus() {
  if (process.argv[2]) return process.argv[2];
  const r = spawnSync('sh', [join(here, 'linux_source.sh')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  if (r.status !== 0) return null;
  return r.stdout.trim();
}

function timeRg(args) {
  const t0 = process.hrtime.bigint();
  let out = '';
  try {
    out = execFileSync('rg', args, { maxBuffer: 1 << 30 }).toString();
  } catch (err) {
    out = String(err.stdout ?? ''); // no match exits 1
  }
  return { s: seconds(t0), lines: out ? out.trimEnd().split('\n').length : 0 };
}

// The best of a few runs of ripgrep (after one untimed run).
function bestRg(args, runs = 3) {
  timeRg(args);
  let best = null;
  for (let i = 0; i < runs; i++) {
    const r = timeRg(args);
    if (!best || r.s < best.s) best = r;
  }
  return best;
}

// The page's whole find in files on a folder through the controller (the
// progress dialog, the walk, the reads, the matcher and the panel). The
// clock stops when the panel's last row is drawn: the last row is selected,
// which scrolls it into view, and it must be in the page after a frame.
const FIND = `
  const [folder, needle, regex] = arguments;
  const segments = folder.split('/').filter(Boolean);
  const fs = app.documents.nativeFs('C');
  const query = { query: needle, replaceText: '', filters: '', folder, exclude: '',
                  subfolders: true, gitignore: false, caseSensitive: false, wholeWord: false, regex };
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const t0 = performance.now();
  await app['find-in-files'].runFindInFiles(fs, segments, query, null);
  const res = app['find-in-files'].lastFif.res;
  const searched = performance.now() - t0;
  const panel = app['find-in-files'].findPanel;
  const listed = res.files.reduce((s, f) => s + f.lines.length, 0);
  while (panel.rows.length < listed) await new Promise((r) => setTimeout(r, 5));
  let lastRow = searched;
  if (listed) {
    const last = panel.rows[listed - 1].line;
    panel.select(listed - 1);
    for (;;) {
      await frame();
      const on = panel.list.querySelector('.fif-row.on .fif-tx');
      if (on && on.textContent === last.text) break;
    }
    lastRow = performance.now() - t0;
  }
  return { searched, lastRow, files: res.files.length, matches: res.matches, truncated: res.truncated, title: panel.title.textContent };
`;

// Scrolls a list from top to bottom, a screenful per frame, and answers
// every gap between frames. The panel's list, or the floor: the same web
// view with the program's page hidden and in its place a plain virtual list
// (absolutely placed rows of text, made anew on each scroll) of as many
// items, at the panel list's place and size, in its font, with the same
// line texts. What the floor costs is the web view's and the machine's;
// what the panel costs beyond it is ours. Also answers the longest time
// the panel itself took to draw.
const SCROLL = `
  const [floor] = arguments;
  const panel = app['find-in-files'].findPanel;
  let list = panel.list;
  let undo = () => {};
  let longestDraw = 0;
  if (floor) {
    const rect = panel.list.getBoundingClientRect();
    const look = getComputedStyle(panel.list);
    const count = panel.items.length;
    const texts = panel.rows.map((r) => r.line.text);
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;overflow:auto;z-index:1;box-sizing:border-box';
    Object.assign(box.style, { left: rect.left + 'px', top: rect.top + 'px', width: rect.width + 'px', height: rect.height + 'px',
      font: look.font, color: look.color, background: getComputedStyle(panel.el).backgroundColor });
    const inner = document.createElement('div');
    inner.style.cssText = 'position:relative;height:' + count * 20 + 'px';
    box.append(inner);
    let pending = 0;
    const draw = () => {
      pending = 0;
      const top = Math.floor(box.scrollTop / 20);
      const rows = [];
      for (let k = Math.max(0, top - 10); k < Math.min(count, top + Math.ceil(box.clientHeight / 20) + 10); k++) {
        const row = document.createElement('div');
        row.style.cssText = 'position:absolute;left:0;right:0;height:20px;line-height:20px;padding-left:30px;white-space:pre;overflow:hidden;top:' + k * 20 + 'px';
        row.textContent = (k + 1) + '  ' + texts[k % texts.length];
        rows.push(row);
      }
      inner.replaceChildren(...rows);
    };
    box.addEventListener('scroll', () => { if (!pending) pending = requestAnimationFrame(draw); }, { passive: true });
    const root = document.querySelector('#app');
    root.style.visibility = 'hidden';
    document.body.append(box);
    draw();
    list = box;
    undo = () => { box.remove(); root.style.visibility = ''; };
  } else {
    const ownDraw = panel.draw;
    panel.draw = function (...a) { const t = performance.now(); const r = ownDraw.apply(this, a); longestDraw = Math.max(longestDraw, performance.now() - t); return r; };
    undo = () => { delete panel.draw; };
  }
  list.scrollTop = 0;
  const frame = () => new Promise((r) => requestAnimationFrame((t) => r(t)));
  await frame();
  let prev = await frame();
  const gaps = [];
  const t0 = prev;
  while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
    list.scrollTop += list.clientHeight;
    const t = await frame();
    gaps.push(t - prev);
    prev = t;
  }
  undo();
  return { gaps, longestDraw, total: prev - t0, rows: panel.rows.length, items: panel.items.length, height: Math.round(list.clientHeight) };
`;

// CPU time (ms) used so far by the program's process and by the web view's
// processes below it, read from /proc: {ui, web}.
function cpuOf(pid) {
  const table = execFileSync('ps', ['-eo', 'pid=,ppid=,comm='])
    .toString()
    .trim()
    .split('\n')
    .map((l) => l.trim().split(/\s+/));
  const below = new Set([String(pid)]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [p, pp] of table) if (below.has(pp) && !below.has(p)) (below.add(p), (grew = true));
  }
  const tick = 1000 / 100; // USER_HZ
  const used = (p) => {
    try {
      const st = readFileSync(`/proc/${p}/stat`, 'utf8');
      const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
      return (Number(f[11]) + Number(f[12])) * tick;
    } catch {
      return 0;
    }
  };
  let web = 0;
  for (const [p, , comm] of table) if (below.has(p) && comm.startsWith('WebKitWebProces')) web += used(p);
  return { ui: used(pid), web };
}

function gapFigures(gaps) {
  const s = stats(gaps);
  const or0 = (v) => (Number.isFinite(v) ? v : 0);
  return { median: or0(s.median), p95: or0(s.p95), max: or0(s.max), over: gaps.filter((g) => g > 50).length, frames: gaps.length };
}

async function scrollRun(app, floor) {
  const before = cpuOf(app.process.pid);
  const r = await page(app, SCROLL, floor);
  const after = cpuOf(app.process.pid);
  const n = Math.max(1, r.gaps.length);
  return { ...r, ...gapFigures(r.gaps), webCpu: (after.web - before.web) / n, uiCpu: (after.ui - before.ui) / n };
}

function scrollLine(label, f) {
  const ms = (v) => `${v.toFixed(1)} ms`;
  return `${label.padEnd(7)} median ${ms(f.median)}, p95 ${ms(f.p95)}, max ${ms(f.max)}, ${f.over} of ${f.frames} gaps over 50 ms; CPU per frame: web view ${ms(f.webCpu)}, window ${ms(f.uiCpu)}`;
}

async function job(app, tree, needle, regex) {
  await page(app, FIND, tree, needle, regex); // warm
  return page(app, FIND, tree, needle, regex);
}

function line(label, ours, rg, rgLabel) {
  console.log(`${label.padEnd(34)} torvane ${fmt(ours)}   ${rgLabel.padEnd(12)} ${fmt(rg.s)}   ratio ${(ours / rg.s).toFixed(2)}x`);
}

async function main() {
  const tree = corpus();
  if (!tree) {
    console.log("skipped: the Linux source is missing: install Debian's linux-source package (apt-get install linux-source) and run again.");
    return;
  }
  const rare = process.env.TORVANE_BENCH_RARE || 'clk_hw_register_fixed_factor_parent_hw';
  const common = 'mutex_lock';
  const pattern = 'mutex_lock\\(&\\w+';
  // Matches spread over the whole tree: the search goes on until 5,000 files with matches.
  const spread = 'spin_lock\\w*\\(';
  const app = await launchApp({ args: [] });
  try {
    for (let i = 0; i < 200; i++) {
      if ((await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`)) === 'native') break;
      await new Promise((r) => setTimeout(r, 100));
    }
    console.log(`tree ${tree}`);
    const all = ['--no-ignore', '--hidden'];
    const rgRare = bestRg(['-l', '-F', '-i', ...all, rare, tree]);
    const rgCommon = bestRg(['-n', '-F', '-i', ...all, common, tree]);
    const rgRegex = bestRg(['-n', '-i', ...all, pattern, tree]);
    const rgSpread = bestRg(['-n', '-i', ...all, spread, tree]);
    const oursRare = await job(app, tree, rare, false);
    const oursCommon = await job(app, tree, common, false);
    // The panel and the floor take turns, so both see the same machine.
    const rounds = Number(process.env.TORVANE_SCROLL_ROUNDS || 2);
    const scrolls = [];
    for (let i = 0; i < rounds; i++) scrolls.push({ panel: await scrollRun(app, false), floor: await scrollRun(app, true), load: loadavg()[0] });
    const oursRegex = await job(app, tree, pattern, true);
    const oursSpread = await job(app, tree, spread, true);

    line(`rare "${rare.slice(0, 20)}…", panel complete`, oursRare.lastRow / 1000, rgRare, 'rg -l -F -i');
    console.log(`  torvane: ${oursRare.files} files, ${oursRare.matches} matches; rg: ${rgRare.lines} files`);
    line(`"${common}", to the last row`, oursCommon.lastRow / 1000, rgCommon, 'rg -n -F -i');
    console.log(
      `  torvane: search ${fmt(oursCommon.searched / 1000)}, ${oursCommon.files} files, ${oursCommon.matches} matches${oursCommon.truncated ? ' (truncated at the file cap)' : ''}; rg: ${rgCommon.lines} lines`,
    );
    line(`/${pattern}/i, to the last row`, oursRegex.lastRow / 1000, rgRegex, 'rg -n -i');
    console.log(`  torvane: ${oursRegex.files} files, ${oursRegex.matches} matches${oursRegex.truncated ? ' (truncated)' : ''}; rg: ${rgRegex.lines} lines`);
    line(`/${spread}/i, to the last row`, oursSpread.lastRow / 1000, rgSpread, 'rg -n -i');
    console.log(
      `  torvane: ${oursSpread.files} files, ${oursSpread.matches} matches${oursSpread.truncated ? ' (truncated)' : ''}; rg: ${rgSpread.lines} lines`,
    );
    console.log(
      `load ${loadavg()
        .map((l) => l.toFixed(1))
        .join(' ')}`,
    );
    const first = scrolls[0]?.panel;
    if (!first) {
      console.log(`panel: ${oursCommon.title}`);
      return;
    }
    console.log(
      `scrolling ${first.rows} rows (${first.items} items with the file heads) top to bottom in a list ${first.height} px high, a screenful per frame; the floor is a plain virtual list of as many items in the same web view with the page hidden:`,
    );
    scrolls.forEach(({ panel, floor, load }, i) => {
      console.log(`round ${i + 1} (load ${load.toFixed(1)}):`);
      console.log(`  ${scrollLine('panel', panel)}; longest draw of the panel ${panel.longestDraw.toFixed(1)} ms`);
      console.log(`  ${scrollLine('floor', floor)}`);
      console.log(
        `  ratio panel/floor: median ${(panel.median / floor.median).toFixed(2)}x, p95 ${(panel.p95 / floor.p95).toFixed(2)}x, max ${(panel.max / floor.max).toFixed(2)}x, web view CPU per frame ${(panel.webCpu / floor.webCpu).toFixed(2)}x`,
      );
    });
    console.log(`panel: ${oursCommon.title}`);
  } finally {
    await app.close();
  }
}

await main();
