// Start-up and bridge figures of the real program under Xvfb:
//  - cold start: process start to the page's first script, and to the page
//    holding the answer of fs_info (median of several runs);
//  - round trip of a small JSON command (median and 99th percentile of 1,000 calls);
//  - channel throughput (messages per second).
// Usage: node bench/backend/bridge.mjs [runs]   (build first: scripts/build.sh)
import { launchApp } from '../../tests/window/harness.mjs';
import { median, percentile } from '../kit.mjs';

const runs = Number(process.argv[2] || 5);

// The page marks its first script and the loaded fs_info record; without the
// marks the navigation's DOM-interactive point stands in for the first.
const MARKS = `const t0 = performance.timeOrigin;
  const mark = (n) => { const e = performance.getEntriesByName(n)[0]; return e ? t0 + e.startTime : null; };
  const nav = performance.getEntriesByType("navigation")[0];
  return { first: mark("torvane:boot") ?? (nav ? t0 + nav.domInteractive : null), info: mark("torvane:native-info") };`;

const firsts = [];
const infos = [];
for (let i = 0; i < runs; i++) {
  const app = await launchApp();
  const m = await app.script(MARKS);
  if (m.first) firsts.push(m.first - app.startedAt);
  if (m.info) infos.push(m.info - app.startedAt);
  await app.close();
}
console.log(`cold start, process start to the page's first script: median ${median(firsts).toFixed(0)} ms over ${firsts.length} runs`);
if (infos.length) console.log(`cold start, process start to the fs_info record: median ${median(infos).toFixed(0)} ms`);
else console.log('cold start to the fs_info record: the page sets no torvane:native-info mark');

const app = await launchApp();
const trips = await app.asyncScript(`const done = arguments[0];
  (async () => {
    const times = [];
    for (let i = 0; i < 1000; i++) {
      const t = performance.now();
      await window.__TORVANE__.invoke("fs_op_done", { op: i });
      times.push(performance.now() - t);
    }
    return times;
  })().then(done);`);
console.log(`round trip of fs_op_done: median ${median(trips).toFixed(3)} ms, p99 ${percentile(trips, 99).toFixed(3)} ms (1,000 calls)`);

const channel = await app.asyncScript(`const done = arguments[0];
  const count = 100000; let seen = 0; let t0;
  const id = window.__TORVANE__.channel(() => { seen++; }, () => {});
  const check = () => seen >= count ? done({ seen, ms: performance.now() - t0 }) : setTimeout(check, 5);
  t0 = performance.now();
  window.__TORVANE__.invoke("test_channel", { count, progress: { __channel: id } }).then(check);`);
console.log(`channel: ${channel.seen} messages in ${channel.ms.toFixed(0)} ms = ${Math.round((channel.seen / channel.ms) * 1000)} messages/s`);
await app.close();
