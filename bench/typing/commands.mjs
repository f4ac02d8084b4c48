// Cost of the two things that run while the user types: the command bar
// scoring the whole command table on every keystroke, and the word count of
// the status bar (at most once per 400 ms pause, never above 4,000,000
// characters). The word count runs in headless Chromium and is set beside
// `wc -w` on the same text.
//
//   node bench/typing/commands.mjs
//
// Prints figures; asserts nothing.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { COMMAND_TABLE } from '../../web/shell/command-table.js';
import { fuzzyFilter } from '../../web/ui/fuzzy.js';
import { launchChromium } from '../../tests/browser/harness.mjs';
import { median } from '../kit.mjs';

function medianTime(runs, fn) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return median(times);
}

// The command bar: every prefix of a few queries, as typed.
const entries = COMMAND_TABLE.map((c) => ({ text: c.title, value: c.id }));
const queries = ['save', 'find in files', 'wrap', 'sort lines by length', 'xyz'];
const keystrokes = queries.flatMap((q) => [...q].map((_, i) => q.slice(0, i + 1)));
const perKey =
  medianTime(21, () => {
    for (const q of keystrokes) fuzzyFilter(q, entries);
  }) / keystrokes.length;
console.log(
  `command bar: ${entries.length} titles scored per keystroke in ${(perKey * 1000).toFixed(1)} µs (median of 21 runs over ${keystrokes.length} keystrokes)`,
);

// The word count at its limit, in the page's own engine (headless Chromium):
// node's word segmenter is far slower than the browsers' and says nothing
// about the page. Letter runs are the fallback where no segmenter exists.
const words = ['alpha', 'beta', "don't", 'well-known', 'x_y', '42', 'Torvane', 'édition'];
let text = '';
for (let i = 0; text.length < 4_000_000; i++) text += words[i % words.length] + (i % 12 === 11 ? '\n' : ' ');
text = text.slice(0, 4_000_000);
const dir = mkdtempSync(join(tmpdir(), 'torvane-bench-'));
const file = join(dir, 'words.txt');
writeFileSync(file, text);
const chrome = await launchChromium();
try {
  const page = await chrome.browser.newPage();
  // The module as a plain script: the word count itself imports nothing.
  const source = readFileSync(new URL('../../web/commands/text-stats.js', import.meta.url), 'utf8')
    .replace(/^import .*$/gm, '')
    .replace(/^export /gm, '');
  const [segmented, runs] = await page.evaluate(
    ([code, t]) => {
      const { countWords } = new Function(`${code}; return { countWords };`)();
      const median = (fn) => {
        const times = [];
        for (let i = 0; i < 5; i++) {
          const t0 = performance.now();
          fn();
          times.push(performance.now() - t0);
        }
        return times.sort((a, b) => a - b)[2];
      };
      return [median(() => countWords(t, true)), median(() => countWords(t, false))];
    },
    [source, text],
  );
  const wc = medianTime(5, () => execFileSync('wc', ['-w', file]));
  const mb = Buffer.byteLength(text) / 1e6;
  console.log(`word count of ${text.length.toLocaleString('en')} characters (${mb.toFixed(1)} MB), medians of 5:`);
  console.log(`  page, word segmenter   ${segmented.toFixed(1)} ms   (${(segmented / wc).toFixed(1)}x wc -w)`);
  console.log(`  page, letter runs      ${runs.toFixed(1)} ms   (${(runs / wc).toFixed(1)}x wc -w)`);
  console.log(`  wc -w                  ${wc.toFixed(1)} ms   (process start included)`);
} finally {
  await chrome.close();
  rmSync(dir, { recursive: true, force: true });
}
