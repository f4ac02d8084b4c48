// Where a slow key's time goes, in the real window: the keys of
// bench/typing/typing-window.mjs (bursts of ten X keys 100 ms apart, a 1.1 s pause
// after each, 100 keys) typed into the editor with the minimap, the outline
// and the breadcrumbs on, each timed from its keydown's timestamp to the
// second animation frame after its DOM change. For every key slower than
// PROBE_SLOW ms (25) it prints how long the key waited before its keydown
// ran, when the editor's input handling ended, when the first frame came,
// the page's timers and animation-frame callbacks of more than 0.7 ms that
// fell in that time (timers of the page's pending work by their name), and
// the collector's cycles (the web process's JavaScriptCore logs them with
// JSC_logGC=1; each is placed by when its lines reached this script). Then
// the timed work of the whole run by total time. Prints figures and the
// load; asserts nothing. A diagnosis, not a benchmark: its own wrappers
// cost a little on every timer.
// PROBE_DUMP, a page function's source, prints what it answers after the
// run (counters a page script given as the second argument kept).
// The first argument may instead be `minified-js` or `minified-css`: one 2 MB
// line of a minified snippet repeated, the caret at a keyword in its middle.
// Usage: node bench/typing/typing-probe-window.mjs [lines (1000000) | minified-js | minified-css] [page script run first]   (build first)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { gatherLines } from '../gather.mjs';
import { startTyping } from '../page-kit.mjs';
import { loads as load, percentile } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const MINIFIED = {
  'minified-js': ['js', 'var u=!1,i=new t(e+n,{eval:!0}).on("error",function(e){return a(e,null)})', 'function'],
  'minified-css': ['css', '.btn:hover{color:#fff;background-color:#0b5ed7;border:1px solid #0a58ca}', 'solid'],
}[process.argv[2]];
const LINES = MINIFIED ? 1 : Number(process.argv[2] || 1_000_000);
const BEFORE = process.argv[3] || '';
const SLOW_MS = Number(process.env.PROBE_SLOW || 25);
const xdo = (display, ...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });

// The page's side: every timer and frame callback timed, the key's steps stamped.
const PROBE = `(() => {
  const P = (window.__probe = { tasks: [], keys: [], lat: [] });
  // A bundler's short names say nothing: the function's opening says more.
  const name = (fn) => fn.what || (fn.name?.length > 2 && fn.name) || String(fn).slice(0, 100).replace(/\\s+/g, ' ');
  const timed = (kind, fn, label) => function (...args) {
    const s = performance.now();
    try {
      return fn.apply(this, args);
    } finally {
      const e = performance.now();
      if (e - s > 0.7) P.tasks.push([s, e, kind + ' ' + label]);
    }
  };
  const setTimer = window.setTimeout;
  window.setTimeout = function (fn, ms, ...rest) {
    return setTimer.call(this, typeof fn === 'function' ? timed('timer', fn, name(fn)) : fn, ms, ...rest);
  };
  const frame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (fn) {
    return frame.call(this, timed('frame', fn, name(fn)));
  };
  const last = () => P.keys[P.keys.length - 1];
  document.addEventListener('keydown', (e) => {
    if (e.key.length === 1) P.keys.push({ ts: e.timeStamp, start: performance.now() });
  }, true);
  window.addEventListener('input', () => { const k = last(); if (k && k.input === undefined) k.input = performance.now(); });
  let waiting = null;
  document.addEventListener('keydown', (e) => { if (e.key.length === 1) waiting = last(); }, true);
  new MutationObserver(() => {
    const k = waiting;
    if (!k) return;
    waiting = null;
    // The probe's own frames are not timed.
    frame.call(window, () => {
      k.f1 = performance.now();
      frame.call(window, () => P.lat.push(performance.now() - k.ts));
    });
  }).observe(document.querySelector('#app').editorApp.active.editor.view.contentDOM, { childList: true, characterData: true, subtree: true });
})();`;

const text = MINIFIED ? MINIFIED[1].repeat(28_000) : gatherLines(['/usr/include'], ['.h'], 1_000_000).slice(0, LINES).join('\n');
const lines = text.split('\n');
const middle = Math.ceil(lines.length / 2);
const column = MINIFIED ? 14_000 * MINIFIED[1].length + MINIFIED[1].indexOf(MINIFIED[2]) + 1 : Math.floor(lines[middle - 1].length / 2) + 1;
const name = `typing.${MINIFIED ? MINIFIED[0] : 'c'}`;
const work = mkdtempSync(join(tmpdir(), 'tv-probe-'));
const file = join(work, name);
writeFileSync(file, text);
const app = await launchApp({ args: [file], env: { JSC_logGC: '1' } });
const ctl = `const a = document.querySelector('#app').editorApp;`;
try {
  await startTyping(app, name);
  await app.script(`${ctl} ${BEFORE}; a.active.editor.gotoLine(arguments[0], arguments[1]); ${PROBE}`, middle, column);
  await sleep(2500);

  // The collector's lines, stamped on the page's clock as they arrive.
  const origin = await app.script('return performance.timeOrigin');
  const chunks = [];
  let seen = app.stderr.length;
  const poll = setInterval(() => {
    const all = app.stderr;
    if (all.length > seen) chunks.push([Date.now() - origin, all.slice(seen)]);
    seen = all.length;
  }, 2);
  for (let b = 0; b < 10; b++) {
    xdo(app.display, 'type', '--delay', '100', 'x '.repeat(5));
    await sleep(1100);
  }
  for (let i = 0; i < 100 && (await app.script('return window.__probe.lat.length')) < 100; i++) await sleep(200);
  clearInterval(poll);
  const cycles = [];
  let open = null;
  for (const [at, chunk] of chunks) {
    for (const m of chunk.matchAll(/=> (\w+)Collection|GC END!/g)) {
      if (m[1]) open = { at, kind: m[1] };
      else if (open) (cycles.push({ ...open, ms: at - open.at }), (open = null));
    }
  }

  const { tasks, keys, lat } = await app.script('return window.__probe');
  if (process.env.PROBE_DUMP) console.log(await app.script(`return (${process.env.PROBE_DUMP})()`));
  const sorted = [...lat].sort((x, y) => x - y);
  const q = (f) => percentile(lat, f * 100);
  console.log(
    `${LINES} lines, ${lat.length} keys: median ${q(0.5).toFixed(0)} ms, p95 ${q(0.95).toFixed(0)} ms, max ${sorted.at(-1).toFixed(0)} ms; load ${load()}`,
  );
  const at = (t, k) => (t === undefined ? '?' : (t - k.ts).toFixed(0));
  keys.forEach((k, i) => {
    const ms = lat[i];
    if (!(ms > SLOW_MS)) return;
    const until = k.ts + ms;
    console.log(
      `key ${i} (burst ${Math.floor(i / 10)}, #${i % 10}) ${ms.toFixed(0)} ms: keydown ran at ${at(k.start, k)}, input handled by ${at(k.input, k)}, first frame ${at(k.f1, k)}`,
    );
    for (const [s, e, what] of tasks) if (e > k.ts - 20 && s < until) console.log(`    ${at(s, k)} +${(e - s).toFixed(0)} ms ${what}`);
    for (const c of cycles) if (c.at + c.ms > k.ts - 20 && c.at < until) console.log(`    ${at(c.at, k)} +${c.ms.toFixed(0)} ms the collector (${c.kind})`);
  });
  const total = {};
  for (const [s, e, what] of tasks) {
    const t = (total[what] ||= { n: 0, ms: 0, max: 0 });
    t.n++;
    t.ms += e - s;
    t.max = Math.max(t.max, e - s);
  }
  console.log('timed work over the run:');
  for (const [what, t] of Object.entries(total)
    .sort((x, y) => y[1].ms - x[1].ms)
    .slice(0, 12)) {
    console.log(`  ${what}: ${t.n} times, ${t.ms.toFixed(0)} ms, longest ${t.max.toFixed(0)} ms`);
  }
  const kinds = {};
  for (const c of cycles) (kinds[c.kind] ||= []).push(c.ms);
  for (const [kind, list] of Object.entries(kinds)) {
    console.log(`  the collector, ${kind}: ${list.length} cycles, longest ${Math.max(...list).toFixed(0)} ms from its first line to its last`);
  }
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
