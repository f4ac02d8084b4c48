// The minimap's full analysis and the outline pass on real source text, next
// to `wc -l` of the same file.
//
//   node bench/views/views.mjs
//
// Real C headers and JavaScript of node_modules are concatenated to 5,000,
// 20,001, 100,000 and 300,000 lines, plus one 2 MB line of minified
// JavaScript. For each: the minimap analysis (tokenize, tones, indents; the
// cheap rule above 100,000 lines), a full paint of the first screen's bars
// into a counting stand-in for the canvas, and `outlineItems`; each the
// median of five runs. `wc -l` reads the same file from the page cache.
// A benchmark: it asserts nothing.
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { analyseText, analysisJob, minimapScale, INDENT_PX } from '../../web/editor/minimap.js';
import { outlineInSlices } from '../../web/editor/outline.feature.js';
import { outlineItems } from '../../web/editor/outline.js';
import { sourceCases } from '../gather.mjs';
import { median } from '../kit.mjs';

const here = dirname(fileURLToPath(import.meta.url));

const COLS = {
  plain: 'rgb(101,101,101)',
  comment: '#6a7b8c',
  string: '#a5d6a7',
  keyword: '#82aaff',
  number: '#f78c6c',
  type: '#ffcb6b',
  tag: '#f07178',
  heading: '#c792ea',
  constant: '#ff5370',
};

// The paint's work without a canvas: one fillRect per toned line in view.
function paintBars(got, height) {
  const scale = minimapScale(height, got.lines);
  let rects = 0;
  const last = Math.min(got.n, Math.ceil(height / scale));
  for (let i = 0; i < last; i++) {
    if (!got.tones[i]) continue;
    Math.min(112, got.indents[i] * INDENT_PX);
    rects++;
  }
  return rects;
}

function timed(fn, runs = 5) {
  const times = [];
  let value;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    value = fn();
    times.push(performance.now() - t0);
  }
  return { ms: median(times), value };
}

function wcMs(file) {
  spawnSync('wc', ['-l', file]);
  return timed(() => spawnSync('wc', ['-l', file]).stdout.toString()).ms;
}

const dir = mkdtempSync(join(tmpdir(), 'tv-bench-views-'));
const cases = sourceCases(join(here, '..', '..', 'node_modules'));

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

// The outline of a long text in slices, as the page runs it: the longest slice.
function longestOutlineSlice(text, lang) {
  const pending = [];
  let longest = 0;
  let slices = 0;
  outlineInSlices(
    lang,
    text,
    () => {},
    undefined,
    (fn) => pending.push(fn),
  );
  while (pending.length) {
    const t0 = performance.now();
    pending.shift()();
    longest = Math.max(longest, performance.now() - t0);
    slices++;
  }
  return { longest, slices };
}

console.log(
  'case | chars | analysis ms | longest slice ms (slices) | paint ms | outline ms | longest outline slice ms (slices) | wc -l ms | (analysis+outline)/wc',
);
for (const [name, lang, , text] of cases) {
  const file = join(dir, 'f.txt');
  writeFileSync(file, text);
  const a = timed(() => analyseText(text, lang, COLS));
  const p = timed(() => paintBars(a.value, 900));
  const o = timed(() => outlineItems(lang, text));
  const sl = longestSlice(text, lang);
  const ol = longestOutlineSlice(text, lang);
  const wc = wcMs(file);
  const ratio = (a.ms + o.ms) / wc;
  console.log(
    `${name} | ${text.length} | ${a.ms.toFixed(1)}${a.value.tokenized ? '' : ' (cheap)'} | ${sl.longest.toFixed(1)} (${sl.slices}) | ${p.ms.toFixed(2)} | ${o.ms.toFixed(1)} (${o.value.length} symbols) | ${ol.longest.toFixed(1)} (${ol.slices}) | ${wc.toFixed(1)} | ${ratio.toFixed(1)}x`,
  );
}
rmSync(dir, { recursive: true, force: true });
