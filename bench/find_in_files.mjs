// Find in files from the page of the running app over a large real tree
// (the candidate walk, the page's reads and its matcher), to the first
// listed file and to the end, beside ripgrep on the same tree with the same
// needle. Warm cache: every tool runs once before it is timed. Prints
// figures and ratios; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/find_in_files.mjs [tree] [needle]
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { launchApp } from "../tests/window/harness.mjs";
import { page } from './page-kit.mjs';

const tree = process.argv[2] || (existsSync("/usr/src/linux-source") ? "/usr/src/linux-source" : "/usr/include");
const needle = process.argv[3] || "mutex_lock";
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const fmt = (s) => `${s.toFixed(3)} s`.padStart(9);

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

// The page's whole find in files on a folder through the controller (the
// progress dialog, the walk, the reads, the matcher and the panel): the time
// to the first file read and to the panel, and the panel's counts.
const FIND = `
  const segments = arguments[0].split('/').filter(Boolean);
  const fs = app.nativeFs('C');
  const read = fs.readBytes.bind(fs);
  let first = null;
  const t0 = performance.now();
  fs.readBytes = async (path) => {
    const bytes = await read(path);
    if (first === null) first = performance.now() - t0;
    return bytes;
  };
  const query = { query: arguments[1], replaceText: '', filters: '', folder: arguments[0], exclude: '',
                  subfolders: true, gitignore: false, caseSensitive: false, wholeWord: false, regex: false };
  await app.runFindInFiles(fs, segments, query, null);
  const res = app.lastFif.res;
  const end = performance.now() - t0;
  // The panel adds its rows in slices after it is shown.
  const listed = res.files.reduce((s, f) => s + f.lines.length, 0);
  while (app.findPanel.rows.length < listed) await new Promise((r) => setTimeout(r, 20));
  return { first, end, rows: performance.now() - t0, files: res.files.length, matches: res.matches, truncated: res.truncated,
           title: app.findPanel.title.textContent };
`;

async function main() {
  const app = await launchApp({ args: [] });
  try {
    for (let i = 0; i < 200; i++) {
      if ((await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`)) === "native") break;
      await new Promise((r) => setTimeout(r, 100));
    }
    console.log(`tree ${tree}, needle "${needle}"`);
    timeRg(["-l", "-F", "-i", needle, tree]);
    const rgFiles = timeRg(["--files", "--no-ignore", "--hidden", tree]);
    const rgL = timeRg(["-l", "-F", "-i", "--no-ignore", "--hidden", needle, tree]);
    const rgN = timeRg(["-n", "-F", "-i", "--no-ignore", "--hidden", needle, tree]);
    await page(app, FIND, tree, needle); // warm
    const ours = await page(app, FIND, tree, needle);
    console.log(`rg --files:            ${fmt(rgFiles.s)}  (${rgFiles.lines} files)`);
    console.log(`rg -l -F -i:           ${fmt(rgL.s)}  (${rgL.lines} files)`);
    console.log(`rg -n -F -i:           ${fmt(rgN.s)}  (${rgN.lines} lines)`);
    console.log(`torvane first result:  ${fmt(ours.first / 1000)}`);
    console.log(`torvane to the end:    ${fmt(ours.end / 1000)}  (${ours.files} files, ${ours.matches} matches${ours.truncated ? ", truncated" : ""})`);
    console.log(`torvane every row:     ${fmt(ours.rows / 1000)}`);
    console.log(`panel: ${ours.title}`);
    console.log(`ratio to the end / rg -n: ${(ours.end / 1000 / rgN.s).toFixed(2)}x`);
    console.log(`ratio to the end / rg -l: ${(ours.end / 1000 / rgL.s).toFixed(2)}x`);
  } finally {
    await app.close();
  }
}

await main();
