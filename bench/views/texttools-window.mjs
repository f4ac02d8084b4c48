// The text tools dialog on a 5 MB document in the real window: "Text
// tools..." to the dialog drawn, then each tool from the click on its row
// to its result shown (the frame after it), beside the standard tool of the
// same bytes in the same run (base64 -w0, base64 -d, sha*sum, tr, rev, nl,
// sed, awk; Python where coreutils has none), with the ratio and the load.
// Number the lines, HTML escape and Remove repeated words are set beside
// commands that write the very bytes the tool gives. Every tool runs once a
// round, its command right after it; the medians of the rounds are shown.
// Remove line numbers runs last, on the numbered lines: the numbering
// replaces the document (one undo step) and the dialog opens again on it.
// Prints figures; asserts nothing.
// Usage: node bench/views/texttools-window.mjs [megabytes (5)] [rounds (5)]   (build first: scripts/build.sh)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';
import { loads as load, median } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';
import { DEDUPE_WORDS, HTML_ESCAPE, lineCount, numberCommand } from '../../tests/web/fixtures/text-tool-commands.mjs';

const MB = 1024 * 1024;
const SIZE = Number(process.argv[2] || 5) * MB;
const ROUNDS = Math.max(1, Number(process.argv[3] || 5));

function text(size) {
  const parts = [];
  let n = 0;
  for (let i = 0; n < size; i++) {
    const line = `${i} The quick <b>brown</b> fox & "jumps" over the lazy dog's back ${i % 97}\n`;
    parts.push(line);
    n += line.length;
  }
  return parts.join('');
}

const TEXT = text(SIZE);

// The standard tool for each text tool, run on the file ($1).
const REFERENCE = {
  b64e: 'base64 -w0 "$1"',
  b64d: 'base64 -w0 "$1" > "$1.b64"; base64 -d "$1.b64"',
  urle: `python3 -c 'import sys, urllib.parse; sys.stdout.write(urllib.parse.quote_plus(open(sys.argv[1]).read(), safe="-_.!~*()"))' "$1"`,
  htmle: HTML_ESCAPE,
  jsone: `python3 -c 'import sys, json; sys.stdout.write(json.dumps(open(sys.argv[1]).read())[1:-1])' "$1"`,
  sha1: 'sha1sum "$1"',
  sha256: 'sha256sum "$1"',
  sha512: 'sha512sum "$1"',
  crc32: `python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"`,
  rot13: `tr 'A-Za-z' 'N-ZA-Mn-za-m' < "$1"`,
  reverse: 'rev "$1" | tac',
  number: numberCommand(lineCount(TEXT)),
  dedupe: DEDUPE_WORDS,
};

function referenceMs(script, file) {
  const t0 = performance.now();
  execFileSync('sh', ['-c', `${script} > /dev/null`, 'sh', file], { env: { ...process.env, LC_ALL: 'C' } });
  return performance.now() - t0;
}

const OPEN_DIALOG = `
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const t0 = performance.now();
  app.commands.exec('tools.text');
  while (!document.querySelector('.tt-dlg .tt-row.on')) await new Promise((r) => requestAnimationFrame(r));
  await frames();
  const shown = performance.now() - t0;
  while (!document.querySelector('.tt-out').value) await new Promise((r) => requestAnimationFrame(r));
  await frames();
  return { shown, firstResult: performance.now() - t0, input: document.querySelector('.tt-in').value.length };
`;

// Remove line numbers, on the numbered document; its command reads the numbered file.
const UNNUMBER = `sed -E 's/^[[:blank:]]*[0-9]{1,9}[].):][[:space:]]*//' "$1"`;

// Numbering replaces the document: the tool's result goes in through "Replace the selection".
const REPLACE_NUMBERED = `
  const length = () => app.active.editor.getValue().length;
  const before = length();
  document.querySelector('.tt-row[data-id="number"]').click();
  const out = document.querySelector('.tt-out');
  while (!/^ +1\. /.test(out.value)) await new Promise((r) => requestAnimationFrame(r));
  document.querySelector('.tt-dlg .dlg-btns button').click();
  while (document.querySelector('.tt-dlg') || length() === before) await new Promise((r) => requestAnimationFrame(r));
  return length();
`;

const RUN_TOOL = `
  const out = document.querySelector('.tt-out');
  const err = document.querySelector('.tt-error');
  const before = out.value;
  const t0 = performance.now();
  document.querySelector('.tt-row[data-id="' + arguments[0] + '"]').click();
  for (;;) {
    await new Promise((r) => requestAnimationFrame(r));
    if (out.value !== before || err.textContent) break;
    if (performance.now() - t0 > 120000) throw new Error('no result for ' + arguments[0]);
  }
  return { ms: performance.now() - t0, error: err.textContent };
`;

const work = mkdtempSync(join(tmpdir(), 'tv-tt-bench-'));
const file = join(work, 'five.txt');
writeFileSync(file, TEXT);
const app = await launchApp({ args: [file] });
try {
  for (let i = 0; i < 600 && !(await app.script(`return document.querySelector('#app').editorApp.active?.name === 'five.txt'`)); i++) await sleep(100);
  await sleep(1500);
  const open = await page(app, OPEN_DIALOG);
  console.log(
    `text tools on ${SIZE / MB} MB: dialog drawn ${open.shown.toFixed(0)} ms, first result (Base64) ${open.firstResult.toFixed(0)} ms after "Text tools..."; the input shows ${open.input} characters; load ${load()}`,
  );
  // Base64 encoding is the first result shown; it runs last in each round so
  // that every click changes the result. b64d decodes the document itself,
  // which is not Base64: its failure line is the result.
  const ids = [...Object.keys(REFERENCE).filter((id) => id !== 'b64e'), 'b64e'];
  const times = Object.fromEntries(ids.map((id) => [id, { tool: [], reference: [], error: '' }]));
  for (const id of Object.keys(REFERENCE)) referenceMs(REFERENCE[id], file); // the file and the commands in the cache
  for (let round = 0; round < ROUNDS; round++) {
    for (const id of ids) {
      const r = await page(app, RUN_TOOL, id);
      times[id].tool.push(r.ms);
      times[id].error = r.error;
      times[id].reference.push(referenceMs(REFERENCE[id], file));
    }
  }
  // Remove line numbers on the numbered document, a new UUID between runs so that each changes the result.
  await page(app, REPLACE_NUMBERED);
  const numbered = join(work, 'numbered.txt');
  execFileSync('sh', ['-c', `${REFERENCE.number} > "$2"`, 'sh', file, numbered]);
  await page(app, OPEN_DIALOG);
  REFERENCE.unnumber = UNNUMBER;
  times.unnumber = { tool: [], reference: [], error: '' };
  referenceMs(UNNUMBER, numbered);
  for (let round = 0; round < ROUNDS; round++) {
    await page(app, RUN_TOOL, 'uuid');
    const r = await page(app, RUN_TOOL, 'unnumber');
    times.unnumber.tool.push(r.ms);
    times.unnumber.error = r.error;
    times.unnumber.reference.push(referenceMs(UNNUMBER, numbered));
  }
  ids.push('unnumber');
  for (const id of ids) {
    const t = times[id];
    const [tool, ref] = [median(t.tool), median(t.reference)];
    console.log(
      `  ${id}: ${tool.toFixed(0)} ms${t.error ? ' (failure line)' : ''} (${t.tool.map((v) => v.toFixed(0)).join(' ')}); ` +
        `${REFERENCE[id].split(' ')[0]} ${ref.toFixed(0)} ms (${t.reference.map((v) => v.toFixed(0)).join(' ')}); ratio ${(tool / ref).toFixed(1)}x`,
    );
  }
  console.log(`  ${ROUNDS} rounds, medians; load ${load()}`);
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
