// Compare views in the real window beside GNU diff on the same files.
// Prints figures; asserts nothing.
//
//   node bench/search/compare.mjs        (needs build/app/torvane: bash scripts/build.sh)
//
// For each pair of files the program is started with both on its command
// line, the two tabs are compared once (startCompare), and then
// `refreshCompare` (the whole diff of both texts, the blocks, both sides'
// line marks and the title) is timed five times in the page; the median is
// printed beside the median of five runs of `diff` on the same two files,
// with the ratio.
//
// Then the source-control list with 50 open files of a git repository: the
// time from `git.panel` to the picker on screen (each file asked with
// `git_info`, all at once), beside the same git runs from a shell for the 50
// files one after another (rev-parse --abbrev-ref HEAD and show HEAD:<file>).

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchApp } from '../../tests/window/harness.mjs';
import { median } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const line = (i) => `line ${i}: some words of text to make a line of ordinary length`;
function pair(count, changes) {
  const a = Array.from({ length: count }, (_, i) => line(i));
  const b = a.slice();
  const step = Math.floor(count / changes);
  for (let c = 0; c < changes; c++) b[c * step + 7] = `replaced ${c}`;
  return [a.join('\n') + '\n', b.join('\n') + '\n'];
}

// At 200,000 lines on each side the diff keeps at most 74 passes (the cell
// limit), so 30 scattered replacements (distance 60) answer and 100
// (distance 200) give up: the second row is the time to give up.
const CASES = [
  ['200,000 lines, 30 scattered replacements', ...pair(200_000, 30)],
  ['200,000 lines, 100 scattered replacements', ...pair(200_000, 100)],
  ['20,000 lines, 300 scattered replacements', ...pair(20_000, 300)],
];

function diffMs(a, b) {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const t0 = process.hrtime.bigint();
    spawnSync('diff', [a, b], { stdio: 'ignore' });
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return median(times);
}

const dir = mkdtempSync(join(tmpdir(), 'tv-bench-compare-'));
try {
  console.log('case | refreshCompare ms (median of 5) | diff ms (median of 5) | ratio | title');
  for (const [name, a, b] of CASES) {
    const fa = join(dir, 'a.txt');
    const fb = join(dir, 'b.txt');
    writeFileSync(fa, a);
    writeFileSync(fb, b);
    const app = await launchApp({ args: [fa, fb] });
    try {
      for (let i = 0; i < 200; i++) {
        if ((await app.script(`return document.querySelectorAll('.tab').length`)) === 2) break;
        await sleep(100);
      }
      const got = await app.asyncScript(`const done = arguments[arguments.length - 1];
        const app = document.querySelector('#app').editorApp;
        app.compare.startCompare(app.docs[0], app.docs[1]);
        const times = [];
        for (let i = 0; i < 5; i++) {
          const t0 = performance.now();
          app.compare.refreshCompare();
          times.push(performance.now() - t0);
        }
        done({ times, title: document.querySelector('.cmp-title').textContent });`);
      const page = median(got.times);
      const tool = diffMs(fa, fb);
      console.log(`${name} | ${page.toFixed(1)} | ${tool.toFixed(1)} | ${(page / tool).toFixed(1)}x | ${got.title}`);
    } finally {
      await app.close();
    }
  }

  await sourceControl(dir);
} finally {
  rmSync(dir, { recursive: true, force: true });
}

async function sourceControl(base) {
  const repo = join(base, 'repo');
  mkdirSync(repo);
  const env = { PATH: process.env.PATH, HOME: base, GIT_CONFIG_NOSYSTEM: '1' };
  const git = (...args) => execFileSync('git', ['-C', repo, ...args], { env, stdio: 'ignore' });
  execFileSync('git', ['init', '-q', '-b', 'main', repo], { env });
  const names = Array.from({ length: 50 }, (_, i) => `file${i}.txt`);
  for (const [i, name] of names.entries()) writeFileSync(join(repo, name), Array.from({ length: 2000 }, (_, j) => line(i * 2000 + j)).join('\n'));
  git('add', '.');
  git('-c', 'user.name=B', '-c', 'user.email=b@example.com', 'commit', '-q', '-m', 'bench');
  const shell = [];
  for (let r = 0; r < 5; r++) {
    const t0 = process.hrtime.bigint();
    for (const name of names) {
      spawnSync('git', ['-C', repo, 'rev-parse', '--abbrev-ref', 'HEAD'], { env, stdio: 'ignore' });
      spawnSync('git', ['-C', repo, 'show', `HEAD:${name}`], { env, stdio: 'ignore', maxBuffer: 1 << 26 });
    }
    shell.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  const app = await launchApp({ args: names.map((n) => join(repo, n)), env: { GIT_CONFIG_NOSYSTEM: '1' } });
  try {
    for (let i = 0; i < 300; i++) {
      if ((await app.script(`return document.querySelectorAll('.tab').length`)) === 50) break;
      await sleep(100);
    }
    await sleep(1000);
    const runs = [];
    for (let r = 0; r < 5; r++) {
      const ms = await app.asyncScript(`const done = arguments[arguments.length - 1];
        const app = document.querySelector('#app').editorApp;
        const t0 = performance.now();
        app.commands.exec('git.panel');
        const wait = () => {
          if (document.querySelectorAll('.pick-row').length === 50) {
            const ms = performance.now() - t0;
            document.querySelector('.pick-in').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
            done(ms);
          } else setTimeout(wait, 1);
        };
        wait();`);
      runs.push(ms);
      await sleep(300);
    }
    const page = median(runs);
    const tool = median(shell);
    console.log('');
    console.log('source control, 50 open files | git.panel to picker ms (median of 5) | git runs from a shell ms | ratio');
    console.log(`50 files of 2,000 lines | ${page.toFixed(1)} | ${tool.toFixed(1)} | ${(page / tool).toFixed(2)}x`);
  } finally {
    await app.close();
  }
}
