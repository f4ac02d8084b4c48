// Find in files from the page of the running app (the candidate walk, the
// page's reads, its matcher and the results panel) beside ripgrep in the
// same run, on the Linux source: a rare needle against `rg -l -F -i`, a
// common one to the last row in the panel against `rg -n -F -i`, and a
// regular expression against `rg -n -i`. Then the panel is scrolled from
// top to bottom and its longest frame gap printed. Warm cache: every job
// runs once before it is timed. Prints figures and ratios; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/find_in_files.mjs [tree]
//   Without a tree the Linux source is unpacked by bench/linux_source.sh
//   (Debian's linux-source package); the benchmark skips when it is missing.
import { execFileSync, spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchApp } from "../tests/window/harness.mjs";
import { page } from "./page-kit.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const fmt = (s) => `${s.toFixed(3)} s`.padStart(9);

function corpus() {
  if (process.argv[2]) return process.argv[2];
  const r = spawnSync("sh", [join(here, "linux_source.sh")], { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  if (r.status !== 0) return null;
  return r.stdout.trim();
}

function timeRg(args) {
  const t0 = process.hrtime.bigint();
  let out = "";
  try {
    out = execFileSync("rg", args, { maxBuffer: 1 << 30 }).toString();
  } catch (err) {
    out = String(err.stdout ?? ""); // no match exits 1
  }
  return { s: seconds(t0), lines: out ? out.trimEnd().split("\n").length : 0 };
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
  await app.runFindInFiles(fs, segments, query, null);
  const res = app.lastFif.res;
  const searched = performance.now() - t0;
  const panel = app.findPanel;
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

// Scrolls the panel's list from top to bottom, a screenful per frame, and
// answers the longest gap between frames, how many passed 50 ms, the
// longest time the panel itself took to draw, and the rows passed.
const SCROLL = `
  const panel = app.findPanel;
  const list = panel.list;
  const ownDraw = panel.draw;
  let longestDraw = 0;
  panel.draw = function (...a) { const t = performance.now(); const r = ownDraw.apply(this, a); longestDraw = Math.max(longestDraw, performance.now() - t); return r; };
  list.scrollTop = 0;
  const frame = () => new Promise((r) => requestAnimationFrame((t) => r(t)));
  let prev = await frame();
  let worst = 0;
  let frames = 0;
  let over = 0;
  const t0 = prev;
  while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
    list.scrollTop += list.clientHeight;
    const t = await frame();
    worst = Math.max(worst, t - prev);
    if (t - prev > 50) over++;
    prev = t;
    frames++;
  }
  delete panel.draw;
  return { worst, frames, over, longestDraw, total: prev - t0, rows: panel.rows.length };
`;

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
  const rare = process.env.TORVANE_BENCH_RARE || "clk_hw_register_fixed_factor_parent_hw";
  const common = "mutex_lock";
  const pattern = "mutex_lock\\(&\\w+";
  const app = await launchApp({ args: [] });
  try {
    for (let i = 0; i < 200; i++) {
      if ((await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`)) === "native") break;
      await new Promise((r) => setTimeout(r, 100));
    }
    console.log(`tree ${tree}`);
    const all = ["--no-ignore", "--hidden"];
    const rgRare = bestRg(["-l", "-F", "-i", ...all, rare, tree]);
    const rgCommon = bestRg(["-n", "-F", "-i", ...all, common, tree]);
    const rgRegex = bestRg(["-n", "-i", ...all, pattern, tree]);
    const oursRare = await job(app, tree, rare, false);
    const oursCommon = await job(app, tree, common, false);
    const scroll = await page(app, SCROLL);
    const oursRegex = await job(app, tree, pattern, true);

    line(`rare "${rare.slice(0, 20)}…", panel complete`, oursRare.lastRow / 1000, rgRare, "rg -l -F -i");
    console.log(`  torvane: ${oursRare.files} files, ${oursRare.matches} matches; rg: ${rgRare.lines} files`);
    line(`"${common}", to the last row`, oursCommon.lastRow / 1000, rgCommon, "rg -n -F -i");
    console.log(`  torvane: search ${fmt(oursCommon.searched / 1000)}, ${oursCommon.files} files, ${oursCommon.matches} matches${oursCommon.truncated ? " (truncated at the file cap)" : ""}; rg: ${rgCommon.lines} lines`);
    line(`/${pattern}/i, to the last row`, oursRegex.lastRow / 1000, rgRegex, "rg -n -i");
    console.log(`  torvane: ${oursRegex.files} files, ${oursRegex.matches} matches${oursRegex.truncated ? " (truncated)" : ""}; rg: ${rgRegex.lines} lines`);
    console.log(`scrolling ${scroll.rows} rows top to bottom: ${scroll.frames} frames in ${(scroll.total / 1000).toFixed(2)} s, longest frame gap ${scroll.worst.toFixed(1)} ms, ${scroll.over} gaps over 50 ms, longest draw of the panel ${scroll.longestDraw.toFixed(1)} ms`);
    console.log(`panel: ${oursCommon.title}`);
  } finally {
    await app.close();
  }
}

await main();
