// The spell checker's cost: checkSpelling on one screen of prose and on the
// longest text it examines (400,000 characters) of prose, of backticks, of
// letters and of other worst cases for the skipped stretches; and loading
// the word list beside `zcat | wc -l` on the same file in the same run.
//
//   node bench/typing/spell.mjs [word list, default: made now from wamerican-large]
//
// A benchmark: it prints figures and asserts nothing.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { buildWordList } from '../../tools/word-list.mjs';
import { checkSpelling, parseWordList, spellLookup } from '../../web/tools/spell.js';

const tmp = mkdtempSync(join(tmpdir(), 'spell-bench-'));
let listFile = process.argv[2];
if (!listFile) {
  listFile = join(tmp, 'en.words.gz');
  writeFileSync(listFile, buildWordList().gz);
}
const gz = new Uint8Array(readFileSync(listFile));

function best(fn, rounds = 5) {
  let ms = Infinity;
  let out;
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    out = fn();
    ms = Math.min(ms, performance.now() - t0);
  }
  return { ms, out };
}

const load = best(() => parseWordList(gz));
const zcat = best(() => execFileSync('sh', ['-c', `zcat "${listFile}" | wc -l`], { encoding: 'utf8' }).trim());
console.log(
  `word list: ${load.out.size} words in ${load.ms.toFixed(1)} ms; zcat | wc -l (${zcat.out} lines) ${zcat.ms.toFixed(1)} ms; ratio ${(load.ms / zcat.ms).toFixed(2)}x`,
);

const lookup = spellLookup(load.out);
const PROSE = 'The quick brown fox jumps over the lazy dog while the colour of teh sky changes; see https://example.org/a and readme.txt. ';
const repeat = (unit, n) => unit.repeat(Math.ceil(n / unit.length)).slice(0, n);
const screen = repeat(PROSE, 80 * 40);
const N = 400_000;
const cases = [
  ['a screen of prose (3,200 chars)', screen, 'markdown'],
  ['prose', repeat(PROSE.replace('teh', 'the'), N), 'markdown'],
  ['backticks', '`'.repeat(N), 'markdown'],
  [
    'backtick runs of falling length',
    Array.from({ length: 900 }, (_, i) => '`'.repeat(900 - i) + ' ')
      .join('')
      .slice(0, N),
    'markdown',
  ],
  ['letters', 'a'.repeat(N), 'plaintext'],
  ['hyphenated letters', repeat('a-', N), 'plaintext'],
  ['unclosed link targets', repeat('](', N), 'markdown'],
  ['unclosed tags', repeat('<a', N), 'html'],
  ['unclosed comments and scripts', repeat('<!--<script ', N), 'html'],
  ['unclosed \\( and $', repeat('\\(', N - 1) + '$', 'latex'],
];
console.log('checkSpelling, best of 5:');
for (const [name, text, language] of cases) {
  const r = best(() => checkSpelling(text, language, lookup));
  console.log(`  ${name.padEnd(34)} ${String(text.length).padStart(7)} chars ${r.ms.toFixed(1).padStart(8)} ms  ${String(r.out.length).padStart(6)} marks`);
}
rmSync(tmp, { recursive: true, force: true });
