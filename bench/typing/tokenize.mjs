// Throughput of the line tokenizer on real source files of this machine.
//
//   node bench/typing/tokenize.mjs [megabytes per language, default 16]
//
// For each language, source files found on the machine (C headers, the
// Python library, JavaScript of node_modules, Markdown and HTML docs) are
// concatenated up to the size asked, then every line is tokenized with the
// state carried from the line before. Prints MB/s (UTF-16 characters counted
// as bytes), lines/s and tokens per line. A benchmark: it asserts nothing.
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { tokenizeLine, tokenizeDocument, STATE_NONE } from '../../web/editor/highlight/index.js';
import { LineTokenCache } from '../../web/editor/highlight/cache.js';
import { readFiles } from '../gather.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const want = Number(process.argv[2] || 16) * 1024 * 1024;

function gather(roots, exts) {
  let text = '';
  let files = 0;
  for (const s of readFiles(roots, exts, 8 * 1024 * 1024)) {
    text += s.endsWith('\n') ? s : `${s}\n`;
    files++;
    if (text.length >= want) break;
  }
  return { text, files };
}

const CASES = [
  ['c', ['/usr/include'], ['.h']],
  ['cpp', ['/usr/include/c++', '/usr/include'], ['.hpp', '.tcc', '.hh', '.h']],
  ['python', ['/usr/lib/python3.11', '/usr/lib/python3'], ['.py']],
  ['javascript', [join(here, '..', '..', 'node_modules'), '/usr/share/nodejs', '/usr/lib/node_modules'], ['.js', '.mjs', '.cjs']],
  ['markdown', ['/usr/share/doc', join(here, '..', '..', 'node_modules')], ['.md']],
  ['html', ['/usr/share/doc'], ['.html', '.htm']],
];

function bench(lang, text) {
  const lines = text.split('\n');
  // Warm up once.
  let state = STATE_NONE;
  for (let i = 0; i < Math.min(lines.length, 20000); i++) state = tokenizeLine(lang, lines[i], state).state;
  let best = Infinity;
  let tokens = 0;
  for (let round = 0; round < 3; round++) {
    state = STATE_NONE;
    tokens = 0;
    const t0 = performance.now();
    for (let i = 0; i < lines.length; i++) {
      const r = tokenizeLine(lang, lines[i], state);
      tokens += r.tokens.length;
      state = r.state;
    }
    best = Math.min(best, performance.now() - t0);
  }
  return { lines: lines.length, ms: best, tokens };
}

console.log(`tokenizeLine throughput (best of 3), node ${process.version}`);
console.log('language      files       MB    lines   ms      MB/s   Mlines/s  tokens/line');
for (const [lang, roots, exts] of CASES) {
  const { text, files } = gather(roots, exts);
  if (!text) {
    console.log(`${lang.padEnd(12)}  no files found`);
    continue;
  }
  const r = bench(lang, text);
  const mb = text.length / (1024 * 1024);
  console.log(
    `${lang.padEnd(12)} ${String(files).padStart(6)} ${mb.toFixed(1).padStart(8)} ${String(r.lines).padStart(8)} ${r.ms.toFixed(0).padStart(5)} ${(mb / (r.ms / 1000)).toFixed(1).padStart(9)} ${(r.lines / 1e6 / (r.ms / 1000)).toFixed(2).padStart(10)} ${(r.tokens / r.lines).toFixed(1).padStart(11)}`,
  );
}

// The time-sliced cache over the same C text: 30 ms slices, and one edit
// near the top that opens a block comment (the worst case for reuse).
{
  const { text } = gather(['/usr/include'], ['.h']);
  const lines = text.split('\n');
  const cache = new LineTokenCache('c');
  let slices = 0;
  const t0 = performance.now();
  while (!cache.fill((i) => lines[i], lines.length, lines.length - 1, performance.now() + 30)) slices++;
  const fillMs = performance.now() - t0;
  const edited = lines.slice();
  edited[10] = `/* ${edited[10]}`;
  const t1 = performance.now();
  cache.update((i) => edited[i], edited.length, 10, 10, 0);
  const updMs = performance.now() - t1;
  edited[10] = lines[10];
  const t2 = performance.now();
  cache.update((i) => edited[i], edited.length, 10, 10, 0);
  const undoMs = performance.now() - t2;
  console.log(`\nsliced fill of ${lines.length} C lines: ${slices + 1} slices of 30 ms, ${fillMs.toFixed(0)} ms in all`);
  console.log(`edit opening a block comment at line 10: ${updMs.toFixed(0)} ms; undoing it: ${undoMs.toFixed(1)} ms`);
  const d0 = performance.now();
  tokenizeDocument('c', text);
  console.log(`tokenizeDocument of the same text: ${(performance.now() - d0).toFixed(0)} ms`);
}
