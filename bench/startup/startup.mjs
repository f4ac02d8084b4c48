// Start-up beside gedit and a bare GTK + WebKitGTK window (bench/startup/bare_window.c),
// in the same run on one Xvfb display: exec to the mapped window for all
// three; exec to the first page script and to the first answered command
// (fs_info) for the editor beside the bare window's first script, the page's
// start step by step, and exec to a key typed through X drawn in the editor
// beside gedit's mapped window. Medians of
// a few starts; prints the figures and the ratios, asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/startup/startup.mjs [starts]
// With TORVANE_BEFORE=<another build's torvane> that program takes its turn
// too, and its page figures are printed beside (a change's before and after).
// (gedit: apt-get install gedit; it is left out when missing.)
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { build } from 'esbuild';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BINARY, launchApp, startBus, startDisplay } from '../../tests/window/harness.mjs';
import { xdotool } from '../../tests/window/real-input.mjs';
import { median } from '../kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const starts = Number(process.argv[2] || 5);
const BEFORE = process.env.TORVANE_BEFORE ? resolve(process.env.TORVANE_BEFORE) : null;
const out = join(ROOT, 'build/bench-startup');
mkdirSync(out, { recursive: true });
const cflags = (pkgs) =>
  execFileSync('pkg-config', ['--cflags', '--libs', ...pkgs], { encoding: 'utf8' })
    .trim()
    .split(/\s+/);
execFileSync('cc', ['-O2', '-o', join(out, 'mapwait'), join(ROOT, 'bench/startup/mapwait.c'), '-lX11']);
execFileSync('cc', ['-O2', '-o', join(out, 'bare_window'), join(ROOT, 'bench/startup/bare_window.c'), ...cflags(['gtk+-3.0', 'webkit2gtk-4.1'])]);
const floorScript = (
  await build({
    entryPoints: [join(ROOT, 'bench/startup/editor-floor.js')],
    bundle: true,
    format: 'iife',
    target: 'es2022',
    minify: true,
    write: false,
    logLevel: 'warning',
  })
).outputFiles[0].text;
const floorPage = join(out, 'editor-floor.html');
writeFileSync(
  floorPage,
  `<!doctype html><title>floor</title><body style="margin:0"><script>${floorScript.replace(/<\/script/gi, '<\\/script')}</script></body>`,
);

const display = await startDisplay();
const bus = await startBus();

// One start under mapwait: {mapped, script, painted, key} in ms after exec.
function mapped(command, args, { wait = false, on = display } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'tv-bench-home-'));
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    USER: process.env.USER || 'root',
    LANG: 'C.UTF-8',
    DISPLAY: on.display,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    XDG_RUNTIME_DIR: home,
    NO_AT_BRIDGE: '1',
  };
  return new Promise((done) => {
    const child = spawn(join(out, 'mapwait'), [...(wait ? ['--wait'] : []), command, ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (c) => (text += c));
    child.stderr.on('data', (c) => (text += c));
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', () => {
      clearTimeout(timer);
      rmSync(home, { recursive: true, force: true });
      const exec = Number(/exec ([\d.]+)/.exec(text)?.[1]);
      const script = Number(/script ([\d.]+)/.exec(text)?.[1]);
      const painted = Number(/painted ([\d.]+)/.exec(text)?.[1]);
      const key = Number(/key ([\d.]+)/.exec(text)?.[1]);
      done({ mapped: Number(/mapped ([\d.]+)/.exec(text)?.[1]), script: script - exec, painted: painted - exec, key: key - exec });
    });
  });
}

async function series(fn) {
  const runs = [];
  for (let i = 0; i < starts; i++) runs.push(await fn());
  return runs;
}

const haveGedit = (() => {
  try {
    execFileSync('sh', ['-c', 'command -v gedit'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
})();

// What the page measures of itself once it is drawn: its marks, how long
// the start's files take to come through the scheme again (warm, all at
// once, as the start asks for them), their sizes, and a bridge round trip.
const PAGE_FIGURES = `const done = arguments[arguments.length - 1];
  const exec = arguments[0];
  const marks = () => {
    const out = {};
    for (const m of [...performance.getEntriesByType("mark"), ...performance.getEntriesByType("paint")]) {
      const name = m.entryType === "paint" ? m.name : m.name.replace(/^torvane[:-]/, "");
      if (m.entryType !== "paint" && !m.name.startsWith("torvane")) continue;
      if (out[name] === undefined) out[name] = performance.timeOrigin + m.startTime - exec;
    }
    return out;
  };
  const end = performance.now() + 20000;
  (async function poll() {
    const m = marks();
    if (!((m["key-shown"] !== undefined && m.painted !== undefined) || performance.now() > end)) return setTimeout(poll, 20);
    const files = [...new Set([...document.scripts].map((x) => x.src)
      .concat([...document.querySelectorAll("link[rel=modulepreload], link[rel=stylesheet], link[rel=preload]")].map((l) => l.href)))];
    const t0 = performance.now();
    const sizes = await Promise.all(files.map(async (u) => [u, (await (await fetch(u, { cache: "no-store" })).arrayBuffer()).byteLength]));
    const fetchMs = performance.now() - t0;
    const bytes = { js: 0, css: 0, font: 0 };
    for (const [u, n] of sizes) bytes[u.endsWith(".js") ? "js" : u.endsWith(".css") ? "css" : "font"] += n;
    const trips = [];
    for (let i = 0; i < 9; i++) {
      const a = performance.now();
      await window.__TORVANE__.invoke("fs_info", {}, {});
      trips.push(performance.now() - a);
    }
    trips.sort((a, b) => a - b);
    // When the start's files had all come in, ms after exec, by kind (the
    // page marks each file's load event), and when the page itself was
    // asked for, read, parsed and its DOMContentLoaded handlers had run.
    const at = (t) => performance.timeOrigin + t - exec;
    const loads = {};
    for (const kind of ["fonts", "style", "chunks", "main"]) {
      const all = performance.getEntriesByName("torvane:in-" + kind);
      if (all.length) loads[kind] = { first: at(all[0].startTime), last: at(all[all.length - 1].startTime) };
    }
    const nav = performance.getEntriesByType("navigation")[0];
    if (nav) {
      loads.page = { first: at(nav.startTime), last: at(nav.responseEnd) };
      loads.parsed = { first: at(nav.domInteractive), last: at(nav.domContentLoadedEventEnd) };
    }
    done({ marks: m, loads, fetchMs, bytes, scripts: files.filter((u) => u.endsWith(".js")).length, roundTrip: trips[4] });
  })();`;

// Keys typed through X into the window on that display, as fast as a
// person could start typing, while `run` goes on: answers what it answers.
async function typingInto(keyDisplay, run) {
  let typing = true;
  const typer = (async () => {
    while (typing) {
      await xdotool(keyDisplay.display, ['mousemove', '400', '300', 'type', 'x']).catch(() => {});
      await new Promise((r) => setTimeout(r, 20));
    }
  })();
  try {
    return await run();
  } finally {
    typing = false;
    await typer;
  }
}

// One start of the editor with the test driver attached, until the editor
// has taken and drawn a typed key.
function pageStart(keyDisplay, exe = BINARY) {
  return typingInto(keyDisplay, async () => {
    const app = await launchApp({ exe, env: { DISPLAY: keyDisplay.display } });
    try {
      return await app.asyncScript(PAGE_FIGURES, app.startedAt);
    } finally {
      await app.close();
    }
  });
}

// One start of the bare window showing the plain editor page, until it has
// drawn a typed key.
const floorStart = (keyDisplay) => typingInto(keyDisplay, () => mapped(join(out, 'bare_window'), [floorPage], { wait: true, on: keyDisplay }));

const keyDisplay = await startDisplay();
try {
  // The programs take turns, start by start, so a machine that grows busier
  // meanwhile weighs on all of them alike.
  const gedit = [];
  const bare = [];
  const editor = [];
  const page = [];
  const floor = [];
  const before = [];
  const loads = [];
  for (let i = 0; i < starts; i++) {
    loads.push(Number(readFileSync('/proc/loadavg', 'utf8').split(' ')[0]));
    if (BEFORE) before.push(await pageStart(keyDisplay, BEFORE));
    if (haveGedit) gedit.push(await mapped('gedit', ['--standalone']));
    bare.push(await mapped(join(out, 'bare_window'), [], { wait: true }));
    floor.push(await floorStart(keyDisplay));
    editor.push(await mapped(BINARY, []));
    page.push(await pageStart(keyDisplay));
  }

  const g = median(gedit.map((r) => r.mapped));
  const b = median(bare.map((r) => r.mapped));
  const bs = median(bare.map((r) => r.script));
  const bp = median(bare.map((r) => r.painted));
  const e = median(editor.map((r) => r.mapped));
  const at = (name) => median(page.map((r) => r.marks[name]));
  // ms from one mark to the next, median over the starts
  const span = (from, to) => median(page.map((r) => r.marks[to] - r.marks[from]));
  const es = at('bridge');
  const ea = at('first-answer');
  const ek = at('key-shown');
  const f = (ms) => `${ms.toFixed(0).padStart(6)} ms`;
  console.log(`median of ${starts} starts each, taking turns (${existsSync('/dev/dri') ? 'GPU render node present' : 'no GPU: software rendering'})`);
  if (haveGedit) console.log(`exec to mapped window   gedit         ${f(g)}`);
  console.log(`exec to mapped window   bare window   ${f(b)}`);
  console.log(`exec to mapped window   Torvane       ${f(e)}   ${haveGedit ? `${(e / g).toFixed(2)}x gedit, ` : ''}${(e / b).toFixed(2)}x the bare window`);
  console.log(`exec to first script    bare window   ${f(bs)}`);
  console.log(`exec to first script    Torvane       ${f(es)}   ${(es / bs).toFixed(2)}x the bare window`);
  console.log(`exec to first answer    Torvane       ${f(ea)}   ${(ea - bs).toFixed(0)} ms after the bare window's first script (aim: 150 ms)`);
  console.log(`exec to first frame     bare window   ${f(bp)}   (a line of text drawn)`);
  console.log(`exec to editor drawn    Torvane       ${f(at('painted'))}   ${(at('painted') - bp).toFixed(0)} ms after the bare window's first frame`);
  console.log(
    `exec to a typed key shown Torvane     ${f(ek)}   ${haveGedit ? `${(ek / g).toFixed(2)}x gedit's mapped window (aim: 2.5x), ` : ''}${(ek / b).toFixed(2)}x the bare window's`,
  );
  const fp = median(floor.map((r) => r.painted));
  const fk = median(floor.map((r) => r.key));
  console.log(`the bare window with a plain CodeMirror page (the engine's floor; no test driver attached):`);
  console.log(`  exec to its first script              ${f(median(floor.map((r) => r.script)))}`);
  console.log(`  exec to the editor drawn              ${f(fp)}   Torvane's page takes ${(at('painted') - fp).toFixed(0)} ms more`);
  console.log(
    `  exec to a typed key shown             ${f(fk)}   ${haveGedit ? `${(fk / g).toFixed(2)}x gedit's mapped window ` : ''}(keys typed before it has the focus are lost)`,
  );
  if (haveGedit)
    console.log(`  exec to the editor drawn, against gedit's mapped window   ${(fp / g).toFixed(2)}x (Torvane ${(at('painted') / g).toFixed(2)}x)`);

  // The page's start from its first script, step by step, for each program
  // in a column of its own. "eval" marks the start of each script file's
  // evaluation: before the first one the start's scripts are being read
  // through the scheme and compiled.
  const columns = BEFORE
    ? [
        ['before', before],
        ['Torvane', page],
      ]
    : [['Torvane', page]];
  const cols = (fn) => columns.map(([, runs]) => f(fn(runs))).join(' ');
  const head = (label) => console.log(`\n${label.padEnd(40)}${columns.map(([name]) => name.padStart(9)).join(' ')}`);
  const spanOf = (runs, from, to) => median(runs.map((r) => r.marks[to] - r.marks[from]));
  const steps = [
    ['reading and compiling the scripts', 'bridge', 'eval'],
    ['evaluating the modules', 'eval', 'modules'],
    ['language table, controller built', 'modules', 'constructed'],
  ];
  let prev = 'constructed';
  for (const phase of ['skin', 'layout', 'native', 'keys', 'restore', 'workspace', 'files', 'empty', 'running']) {
    if (page.every((r) => r.marks[`phase-${phase}`] === undefined)) continue;
    steps.push([`start phase ${phase}`, prev, `phase-${phase}`]);
    prev = `phase-${phase}`;
  }
  steps.push(
    ['the rest of the start', prev, 'started'],
    ['to the first frame with the editor', 'started', 'painted'],
    // Waiting for the engine's next frame and the frame's scripts (the
    // editor's measuring among them), then its layout and drawing.
    ["  waiting, the frame's scripts", 'started', 'frame-begun'],
    ['  laid out and drawn', 'frame-begun', 'painted'],
  );
  head("the page's start from its first script, median ms:");
  for (const [label, from, to] of steps) console.log(`  ${label.padEnd(38)}${cols((runs) => spanOf(runs, from, to))}`);
  console.log(`  ${'first answer of a command'.padEnd(38)}${cols((runs) => spanOf(runs, 'bridge', 'first-answer'))}`);
  console.log(`  ${'first paint (the bars)'.padEnd(38)}${cols((runs) => spanOf(runs, 'bridge', 'first-contentful-paint'))}`);
  head('median ms after exec:');
  for (const [label, name] of [
    ['first script', 'bridge'],
    ['first answer', 'first-answer'],
    ['editor drawn', 'painted'],
    ['a typed key shown', 'key-shown'],
  ]) {
    console.log(`  ${label.padEnd(38)}${cols((runs) => median(runs.map((r) => r.marks[name])))}`);
  }
  if (haveGedit)
    console.log(
      `  ${'a typed key shown against gedit'.padEnd(38)}${columns.map(([, runs]) => `${(median(runs.map((r) => r.marks['key-shown'])) / g).toFixed(2).padStart(8)}x`).join(' ')}`,
    );
  head("the start's files, ms after exec, first / last in:");
  const LOADS = [
    ['page', 'the page, asked for / read'],
    ['parsed', 'parsed / DOMContentLoaded ended'],
    ['fonts', 'fonts'],
    ['style', 'style sheet'],
    ['chunks', 'chunks'],
    ['main', 'main script'],
  ];
  for (const [k, label] of LOADS) {
    if (page.every((r) => !r.loads?.[k])) continue;
    console.log(
      `  ${label.padEnd(38)}${columns.map(([, runs]) => `${median(runs.map((r) => r.loads[k]?.first)).toFixed(0)}/${median(runs.map((r) => r.loads[k]?.last)).toFixed(0)}`.padStart(9)).join(' ')}`,
    );
  }
  console.log(`  ${'main script in to its first module run'.padEnd(38)}${cols((runs) => median(runs.map((r) => r.marks.eval - r.loads.main?.last)))}`);
  for (const [name, runs] of columns) {
    const one = runs[runs.length - 1];
    console.log(
      `${name}: ${one.scripts} scripts of ${(one.bytes.js / 1024).toFixed(0)} KiB, style sheet ${(one.bytes.css / 1024).toFixed(0)} KiB, fonts ${(one.bytes.font / 1024).toFixed(0)} KiB`,
    );
  }
  console.log(`  ${'read again through the scheme (warm)'.padEnd(38)}${cols((runs) => median(runs.map((r) => r.fetchMs)))}`);
  console.log(`  ${'a bridge round trip (fs_info, warm)'.padEnd(38)}${cols((runs) => median(runs.map((r) => r.roundTrip)))}`);
  if (process.env.STARTUP_MARKS) {
    writeFileSync(join(out, 'page-runs.json'), JSON.stringify({ before, page }, null, 1));
    head('every mark, median ms after exec:');
    const names = [...new Set(page.flatMap((r) => Object.keys(r.marks)))].sort((a, b) => at(a) - at(b));
    for (const name of names) console.log(`  ${name.slice(0, 38).padEnd(38)}${cols((runs) => median(runs.map((r) => r.marks[name])))}`);
  }
  console.log(`load average (1 min) at each round: ${loads.join(' ')}`);
  console.log("(the editor's page figures come from a start with the test driver attached)");
} finally {
  keyDisplay.child.kill('SIGKILL');
  display.child.kill('SIGKILL');
  bus.child.kill('SIGKILL');
}
