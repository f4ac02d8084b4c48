// Line diff timings beside GNU diff and git diff --no-index on the same
// texts, one run each, with the ratio and the peak memory of each side.
// Usage: node bench/search/diff.mjs
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { cases } from './diff-cases.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// Each diffLines run happens in a child of its own, so its peak memory is its own.
function pageSide(name) {
  const child = spawnSync(process.execPath, [path.join(here, 'diff-one.mjs'), name], { encoding: 'utf8' });
  return JSON.parse(child.stdout);
}

function timed(cmd, args) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync('/usr/bin/time', ['-f', '%M', cmd, ...args], { encoding: 'utf8', maxBuffer: 1 << 30 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const kb = Number((r.stderr.trim().split('\n').pop() || '0').trim());
  return { ms, mb: kb / 1024 };
}

const dir = mkdtempSync(path.join(tmpdir(), 'tv-bench-diff-'));
try {
  console.log('case | diffLines ms (MB) | diff ms (MB) | git diff ms (MB) | ratio to diff');
  for (const [name, a, b] of cases) {
    const fa = path.join(dir, 'a.txt');
    const fb = path.join(dir, 'b.txt');
    writeFileSync(fa, a.join('\n') + '\n');
    writeFileSync(fb, b.join('\n') + '\n');
    const ours = pageSide(name);
    const gnu = timed('diff', [fa, fb]);
    const git = timed('git', ['diff', '--no-index', '--no-color', fa, fb]);
    console.log(
      `${name} | ${ours.ms.toFixed(1)} (${ours.mb.toFixed(0)})${ours.gaveUp ? ' gave up' : ''} | ${gnu.ms.toFixed(1)} (${gnu.mb.toFixed(0)}) | ${git.ms.toFixed(1)} (${git.mb.toFixed(0)}) | ${(ours.ms / gnu.ms).toFixed(2)}×`,
    );
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
