// The JSON round trip while long work runs: the 99th percentile of a small
// command idle, and again while four 1 GB copies run through the bridge
// (they go to the pool's long-work lane; quick calls have threads of their
// own). Prints the figures side by side; asserts nothing.
// Usage: node bench/backend/bridge_lanes.mjs [MiB per file]   (build first: scripts/build.sh)
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { median, percentile } from '../kit.mjs';

const mib = Number(process.argv[2] || 1024);
const app = await launchApp();
try {
  const sources = [0, 1, 2, 3].map((i) => join(app.home, `big${i}.bin`));
  for (const file of sources) execFileSync('dd', ['if=/dev/urandom', `of=${file}`, 'bs=1M', `count=${mib}`, 'status=none']);
  const segments = (abs) => abs.split('/').filter(Boolean);

  const figures = await app.asyncScript(
    `const [sources, segments, done] = [arguments[0], arguments[1], arguments[2]];
    const T = window.__TORVANE__;
    async function trips(n, keepGoing = () => true) {
      const times = [];
      for (let i = 0; i < n && keepGoing(); i++) {
        const t = performance.now();
        await T.invoke("fs_op_done", { op: 1000000 + i });
        await T.invoke("fs_stat", { drive: "C", path: ["tmp"] });
        times.push(performance.now() - t);
      }
      return times;
    }
    (async () => {
      const idle = await trips(500);
      let running = sources.length;
      const t0 = performance.now();
      const copies = sources.map((src, i) => {
        const id = T.channel(() => {}, () => {});
        return T.invoke("fs_copy", { fd: "C", fp: segments[i], td: "C", tp: [...segments[i].slice(0, -1), "copy" + i + ".bin"],
          op: 500 + i, progress: { __channel: id } }).finally(() => { running--; });
      });
      const busy = await trips(100000, () => running === sources.length);
      await Promise.all(copies);
      const copyMs = performance.now() - t0;
      return { idle, busy, copyMs };
    })().then(done, (e) => done({ error: String(e) }));`,
    sources,
    sources.map(segments),
  );
  if (figures.error) throw new Error(figures.error);
  for (const lane of ['idle', 'busy']) {
    const trips = figures[lane];
    figures[lane] = [median(trips), percentile(trips, 99), trips.length];
  }
  const f = (x) => x.toFixed(2);
  console.log(
    `round trip (fs_op_done + fs_stat), idle:                 median ${f(figures.idle[0])} ms, p99 ${f(figures.idle[1])} ms (${figures.idle[2]} trips)`,
  );
  console.log(
    `round trip (fs_op_done + fs_stat), four ${mib} MiB copies: median ${f(figures.busy[0])} ms, p99 ${f(figures.busy[1])} ms (${figures.busy[2]} trips)`,
  );
  console.log(`p99 under the copies: ${f(figures.busy[1] / figures.idle[1])}x idle; the four copies took ${(figures.copyMs / 1000).toFixed(1)} s`);
} finally {
  await app.close();
}
