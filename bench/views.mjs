// The minimap's full analysis and the outline pass on real source text, next
// to `wc -l` of the same file.
//
//   node bench/views.mjs
//
// Real C headers and JavaScript of node_modules are concatenated to 5,000,
// 20,001, 100,000 and 300,000 lines, plus one 2 MB line of minified
// JavaScript. For each: the minimap analysis (split, tokenize, tones; the
// cheap rule above 100,000 lines), a full paint of the first screen's bars
// into a counting stand-in for the canvas, and `outlineItems`; each the
// median of five runs. `wc -l` reads the same file from the page cache.
// A benchmark: it asserts nothing.
import { readdirSync, readFileSync, statSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { analyseText, analysisJob, minimapScale, indentColumns, INDENT_PX } from '../web/editor/minimap.js';
import { outlineItems } from '../web/editor/outline.js';
import { walk } from './page-kit.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function gatherLines(roots, exts, count) {
  const out = [];
  for (const root of roots) {
    for (const p of walk(root)) {
      if (!exts.some((x) => p.endsWith(x))) continue;
      let s;
      try {
        if (statSync(p).size > 4 * 1024 * 1024) continue;
        s = readFileSync(p, 'utf8');
      } catch {
        continue;
      }
      for (const line of s.split('\n')) {
        if (line.length > 400) continue;
        out.push(line);
        if (out.length >= count) return out;
      }
    }
  }
  while (out.length && out.length < count) out.push(...out.slice(0, count - out.length));
  return out;
}

const COLS = { plain: 'rgb(101,101,101)', comment: '#6a7b8c', string: '#a5d6a7', keyword: '#82aaff', number: '#f78c6c', type: '#ffcb6b', tag: '#f07178', heading: '#c792ea', constant: '#ff5370' };

// The paint's work without a canvas: one fillRect per toned line in view.
function paintBars(got, height) {
  const scale = minimapScale(height, got.raw.length);
  let rects = 0;
  const last = Math.min(got.n, Math.ceil(height / scale));
  for (let i = 0; i < last; i++) {
    if (!got.tones[i]) continue;
    Math.min(112, indentColumns(got.raw[i]) * INDENT_PX);
    rects++;
  }
  return rects;
}

function median(fn, runs = 5) {
  const times = [];
  let value;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    value = fn();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(runs / 2)], value };
}

function wcMs(file) {
  spawnSync('wc', ['-l', file]);
  return median(() => spawnSync('wc', ['-l', file]).stdout.toString()).ms;
}

const dir = mkdtempSync(join(tmpdir(), 'tv-bench-views-'));
const cases = [];
for (const [lang, roots, exts] of [
  ['c', ['/usr/include'], ['.h']],
  ['javascript', [join(here, '..', 'node_modules')], ['.js']],
]) {
  const all = gatherLines(roots, exts, 300_000);
  for (const n of [5_000, 20_001, 100_000, 300_000]) cases.push([`${lang} ${n} lines`, lang, all.slice(0, n).join('\n')]);
}
{
  const js = gatherLines([join(here, '..', 'node_modules')], ['.js'], 200_000).map((l) => l.trim()).join(';');
  cases.push(['javascript 2 MB one line', 'javascript', js.slice(0, 2 * 1024 * 1024)]);
}

// The page runs the analysis of long texts in slices: the longest one holds the page.
function longestSlice(text, lang) {
  const job = analysisJob(text, lang, COLS);
  let longest = 0;
  let slices = 0;
  for (;;) {
    const t0 = performance.now();
    const done = job.step();
    longest = Math.max(longest, performance.now() - t0);
    slices++;
    if (done) return { longest, slices };
  }
}

console.log('case | chars | analysis ms | longest slice ms (slices) | paint ms | outline ms | wc -l ms | (analysis+outline)/wc');
for (const [name, lang, text] of cases) {
  const file = join(dir, 'f.txt');
  writeFileSync(file, text);
  const a = median(() => analyseText(text, lang, COLS));
  const p = median(() => paintBars(a.value, 900));
  const o = median(() => outlineItems(lang, text));
  const sl = longestSlice(text, lang);
  const wc = wcMs(file);
  const ratio = (a.ms + o.ms) / wc;
  console.log(
    `${name} | ${text.length} | ${a.ms.toFixed(1)}${a.value.tokenized ? '' : ' (cheap)'} | ${sl.longest.toFixed(1)} (${sl.slices}) | ${p.ms.toFixed(2)} | ${o.ms.toFixed(1)} (${o.value.length} symbols) | ${wc.toFixed(1)} | ${ratio.toFixed(1)}x`,
  );
}
rmSync(dir, { recursive: true, force: true });
