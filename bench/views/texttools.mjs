// The transforms of the text tools alone, in node, on 5 MB: Number the
// lines, Remove line numbers (of the numbered lines), HTML escape, Remove
// repeated words, Base64 and ROT13, each beside the command that writes
// the very same bytes (nl, sed, awk, base64, tr) run on the same file in
// the same round, with the ratio of the medians and the load. Two inputs:
// plain ASCII lines as the window bench has, and lines with tabs, CRLF
// breaks, blank lines, capitals and characters past ASCII.
// Prints figures; asserts nothing.
// Usage: node bench/views/texttools.mjs [megabytes (5)] [rounds (7)]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { load, median, report } from '../kit.mjs';
import { dedupeWords, htmlEscape, numberLines, textToolById, unnumberLines } from '../../web/tools/texttools.js';
import { DEDUPE_WORDS, HTML_ESCAPE, UNNUMBER, lineCount, numberCommand } from '../../tests/web/fixtures/text-tool-commands.mjs';

const MB = 1024 * 1024;
const SIZE = Number(process.argv[2] || 5) * MB;
const ROUNDS = Math.max(1, Number(process.argv[3] || 7));

function lines(size, make) {
  const parts = [];
  for (let i = 0, n = 0; n < size; i++) {
    const line = make(i);
    parts.push(line);
    n += line.length;
  }
  return parts.join('');
}

const INPUTS = {
  ascii: lines(SIZE, (i) => `${i} The quick <b>brown</b> fox & "jumps" over the lazy dog's back ${i % 97}\n`),
  rough: lines(SIZE, (i) => {
    const line = i % 11 === 0 ? '' : `${i}\tThe quick <b>brown</b> fox & "jumps" over\tthe LAZY dog's back — été 日本 😀 ${i % 97}`;
    return line + (i % 3 ? '\n' : '\r\n');
  }),
};

const work = mkdtempSync(join(tmpdir(), 'tv-tt-node-bench-'));
try {
  for (const [name, text] of Object.entries(INPUTS)) {
    const file = join(work, `${name}.txt`);
    writeFileSync(file, text);
    const number = numberCommand(lineCount(text));
    // Numbers are removed from the numbered lines, which sed reads from a file of their own.
    const numbered = numberLines(text);
    const numberedFile = join(work, `${name}-numbered.txt`);
    writeFileSync(numberedFile, numbered);
    const tools = [
      ['Number the lines', numberLines, number],
      ['Remove line numbers', () => unnumberLines(numbered), `${UNNUMBER} "$1"`, numberedFile],
      ['HTML escape', htmlEscape, HTML_ESCAPE],
      ['Remove repeated words', dedupeWords, DEDUPE_WORDS],
      ['Base64: encode', textToolById('b64e').run, 'base64 -w0 "$1"'],
      ['ROT13', textToolById('rot13').run, `tr 'A-Za-z' 'N-ZA-Mn-za-m' < "$1"`],
    ];
    for (const [label, run, command, input = file] of tools) {
      const mine = [];
      const theirs = [];
      for (let round = 0; round < ROUNDS; round++) {
        let t0 = performance.now();
        const out = run(text);
        out.charCodeAt(out.length >> 1);
        mine.push(performance.now() - t0);
        t0 = performance.now();
        execFileSync('sh', ['-c', `${command} > /dev/null`, 'sh', input], { env: { ...process.env, LC_ALL: 'C' } });
        theirs.push(performance.now() - t0);
      }
      console.log(report(`${label}, ${name} ${SIZE / MB} MB, median of ${ROUNDS}`, median(mine), median(theirs), { against: command.split(' ')[0] }));
    }
  }
  console.log(load());
} finally {
  rmSync(work, { recursive: true, force: true });
}
