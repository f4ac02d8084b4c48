// Throughput of Format, Minify and Unminify and of the Markdown renderer on
// real files of this machine, each beside the public tool a user would
// compare with, in the same run, with the ratio printed.
//
//   node bench/views/formats.mjs [megabytes of gathered text, default 10]
//
// Format/Minify/Unminify: jquery.js and jquery.min.js (Debian's libjs-jquery),
// C headers (also their first 256 KB, which clang-format can finish) and
// JavaScript of node_modules gathered up to the size asked, and
// iso-codes' JSON; compared with clang-format (C), esbuild --minify-whitespace
// (JavaScript), jq and python3 -m json.tool (JSON). renderMarkdown: 1 MB and
// the size asked of Markdown docs, a generated file of tables and lists, and
// lines of 10,000 and 20,000 markers; compared with cmark or pandoc when
// installed, else with cat and wc -l; then what the preview parses again at a
// keystroke in the first three, beside the whole render. A benchmark: it
// asserts nothing.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { formatCode } from '../../web/format/formatter.js';
import { minifyCode, unminifyCode } from '../../web/format/minify.js';
import { Text } from '@codemirror/state';
import { changedLines, snapshotLines } from '../../web/editor/line-reader.js';
import { PreviewBlocks } from '../../web/preview/blocks.js';
import { renderMarkdown } from '../../web/preview/markdown.js';
import { gather, tablesAndLists } from '../gather.mjs';
import { median } from '../kit.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const want = Number(process.argv[2] || 10) * 1024 * 1024;
const work = mkdtempSync(join(tmpdir(), 'tv-bench-formats-'));

function timeJs(fn, minMs = 300) {
  let runs = 0;
  const t0 = performance.now();
  let t;
  do {
    fn();
    runs++;
    t = performance.now() - t0;
  } while (t < minMs && runs < 50);
  return t / runs;
}

function timeTool(cmd, args, input) {
  const file = join(work, 'in');
  writeFileSync(file, input);
  const t0 = performance.now();
  const r = spawnSync(cmd, [...args, file], { stdio: ['ignore', 'ignore', 'ignore'], timeout: 120000 });
  const ms = performance.now() - t0;
  return r.status === 0 ? ms : toolFailure(r);
}

// Why a tool gave no figure, printed in its place.
const toolFailure = (r) => (r.error?.code === 'ETIMEDOUT' ? 'did not finish within 120 s' : `failed (exit ${r.status ?? r.signal})`);

const has = (cmd) => spawnSync('sh', ['-c', `command -v ${cmd}`]).status === 0;
// Small figures keep two significant digits instead of rounding to zero.
const fixed = (v, digits) => (v !== 0 && Math.abs(v) < 10 ** -digits ? v.toPrecision(2) : v.toFixed(digits));
const mbps = (chars, ms) => fixed(chars / 1048576 / (ms / 1000), 1);
const row = (name, chars, ms, toolName, toolMs) => {
  const ours = `${mbps(chars, ms)} MB/s (${ms.toFixed(1)} ms)`;
  const tool =
    toolMs == null
      ? 'n/a'
      : typeof toolMs === 'string'
        ? `${toolName} ${toolMs}`
        : `${toolName} ${mbps(chars, toolMs)} MB/s (${toolMs.toFixed(1)} ms), ratio ours/tool time ${fixed(ms / toolMs, 2)}`;
  console.log(`${name.padEnd(34)} ${(chars / 1048576).toFixed(2).padStart(6)} MB  ours ${ours.padEnd(28)} ${tool}`);
};

const esbuild = join(root, 'node_modules/.bin/esbuild');
const inputs = [];
for (const f of ['/usr/share/javascript/jquery/jquery.js', '/usr/share/javascript/jquery/jquery.min.js']) {
  if (existsSync(f)) inputs.push([f.split('/').pop(), 'javascript', readFileSync(f, 'utf8')]);
}
const headers = gather(['/usr/include'], ['.h'], want);
// clang-format takes minutes on megabytes of joined headers: a smaller piece gives it a figure.
inputs.push(['C headers, first 256 KB', 'c', headers.slice(0, headers.lastIndexOf('\n', 256 * 1024) + 1)]);
inputs.push(['C headers', 'c', headers]);
inputs.push(['JavaScript of node_modules', 'javascript', gather([join(root, 'node_modules')], ['.js'], want)]);
const iso = '/usr/share/iso-codes/json/iso_639-3.json';
if (existsSync(iso)) inputs.push(['iso_639-3.json', 'json', readFileSync(iso, 'utf8')]);

console.log('Format, Minify, Unminify');
for (const [name, lang, text] of inputs) {
  const fmt = timeJs(() => formatCode(text, lang));
  let tool = null;
  let toolName = '';
  if (lang === 'c' && has('clang-format')) [toolName, tool] = ['clang-format', timeTool('clang-format', [], text)];
  else if (lang === 'javascript' && existsSync(esbuild)) {
    const file = join(work, 'in.js');
    writeFileSync(file, text);
    const t0 = performance.now();
    const r = spawnSync(esbuild, [file, '--minify-whitespace', '--legal-comments=none'], { stdio: ['ignore', 'ignore', 'ignore'] });
    [toolName, tool] = ['esbuild --minify-whitespace', r.status === 0 ? performance.now() - t0 : toolFailure(r)];
  } else if (lang === 'json' && has('jq')) [toolName, tool] = ['jq .', timeTool('jq', ['.'], text)];
  row(`format ${name}`, text.length, fmt, toolName, tool);
  const min = timeJs(() => minifyCode(text, lang));
  row(`minify ${name}`, text.length, min, toolName, tool);
  const minified = minifyCode(text, lang);
  const unmin = timeJs(() => unminifyCode(minified, lang));
  row(`unminify ${name} (minified)`, minified.length, unmin, toolName, tool);
  if (lang === 'json') {
    const py = timeTool('python3', ['-m', 'json.tool'], text);
    row(`format ${name}`, text.length, fmt, 'python3 -m json.tool', py);
  }
}

console.log('\nrenderMarkdown');
const docs = gather(['/usr/share/doc', join(root, 'node_modules')], ['.md'], want);
const generated = tablesAndLists(want);
const md = [
  ['1 MB of Markdown docs', docs.slice(0, 1024 * 1024)],
  [`${(docs.length / 1048576).toFixed(0)} MB of Markdown docs`, docs],
  [`${(generated.length / 1048576).toFixed(0)} MB of generated tables and lists`, generated],
];
for (const ch of ['*', '_', '[', '`']) for (const n of [10000, 20000]) md.push([`a line of ${n} ${ch}`, ch.repeat(n)]);
const mdTool = has('cmark') ? ['cmark', []] : has('pandoc') ? ['pandoc', ['-f', 'markdown', '-t', 'html']] : null;
const whole = new Map();
for (const [name, text] of md) {
  const ms = timeJs(() => renderMarkdown(text), 200);
  whole.set(name, ms);
  if (mdTool) row(name, text.length, ms, mdTool[0], timeTool(mdTool[0], mdTool[1], text));
  else {
    row(name, text.length, ms, 'wc -l', timeTool('wc', ['-l'], text));
    row(name, text.length, ms, 'cat', timeTool('cat', [], text));
  }
}

// What the preview does at a keystroke: the changed lines found between the
// engine's two snapshots and only their blocks parsed again.
console.log('\nthe preview after a keystroke (a letter typed mid-document, 50 times; median)');
for (const [name, text] of md.slice(0, 3)) {
  let snap = Text.of(text.split('\n'));
  const model = new PreviewBlocks();
  model.replaceLines(0, 1, snapshotLines(snap, 0, snap.lines));
  let at = text.indexOf('\n\n', text.length >> 1) + 2;
  const times = [];
  for (let k = 0; k < 50; k++, at++) {
    const next = snap.replace(at, at, Text.of(['x']));
    const t0 = performance.now();
    const d = changedLines(snap, next);
    model.replaceLines(d.from, d.oldTo, snapshotLines(next, d.from, d.newTo));
    times.push(performance.now() - t0);
    snap = next;
  }
  const key = median(times);
  console.log(
    `  ${name}: ${fixed(key, 2)} ms, against ${fixed(whole.get(name), 0)} ms for renderMarkdown of the whole (${fixed(whole.get(name) / key, 0)}x less)`,
  );
}
rmSync(work, { recursive: true, force: true });
