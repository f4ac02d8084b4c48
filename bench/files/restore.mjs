// Session restore beside its yardstick, in the same run: a start that brings
// back 30 file tabs of 100 kB and one of 50 MB, from exec to the editor drawn
// with every tab in the strip; against a start with nothing to restore plus
// opening the same files (warm in the page cache) in that window. Medians of
// a few runs; prints the figures and the ratio, asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/restore.mjs [runs] [big MB]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { ctl, ready } from '../../tests/window/page-kit.mjs';
import { median, report } from '../kit.mjs';

const runs = Number(process.argv[2] || 3);
const bigMB = Number(process.argv[3] || 50);
const MB = 1000 * 1000;
const folder = mkdtempSync(join(tmpdir(), 'tv-bench-files-'));
const line = 'the quick brown fox jumps over the lazy dog 0123456789\n';
const names = [];
for (let i = 0; i < 30; i++) {
  const name = `small-${String(i).padStart(2, '0')}.txt`;
  writeFileSync(join(folder, name), line.repeat(Math.ceil((100 * 1000) / line.length)).slice(0, 100 * 1000));
  names.push(name);
}
writeFileSync(join(folder, 'big.txt'), line.repeat(Math.ceil((bigMB * MB) / line.length)).slice(0, bigMB * MB));
names.push('big.txt');

// Exec to a mark of the page: "painted" (the start is over and its frame
// drawn) or "restore-shown" (the restored tabs in view are drawn).
const painted = (app, name = 'painted') =>
  ctl(
    app,
    `for (;;) { const m = performance.getEntriesByName('torvane:' + args[1])[0]; if (m) return performance.timeOrigin + m.startTime - args[0];
       await new Promise((r) => setTimeout(r, 10)); }`,
    app.startedAt,
    name,
  );

// Opens the files in the page as a person would, one after another: ms.
const openAll = (app) =>
  ctl(
    app,
    `const t0 = performance.now();
     for (const path of args[0]) await app.opening.openAbsolutePath(path);
     return { ms: performance.now() - t0, tabs: app.docs.filter((d) => d.path).length };`,
    names.map((n) => join(folder, n)),
  );

const home = mkdtempSync(join(tmpdir(), 'tv-bench-home-'));
const restore = [];
const shown = [];
const plain = [];
const opens = [];
try {
  // The session to restore: the files opened once, then the program killed.
  const first = await launchApp({ home, keepHome: true });
  await ready(first);
  await openAll(first);
  await ctl(first, `await app.session.saveSessionNow();`);
  first.process.kill('SIGKILL');
  await first.exited;
  await first.close();

  for (let i = 0; i < runs; i++) {
    const app = await launchApp({ home, keepHome: true });
    try {
      await ready(app);
      const ms = await painted(app);
      const tabs = await ctl(app, `return app.docs.filter((d) => d.path).length;`);
      if (tabs !== names.length) throw new Error(`${tabs} of ${names.length} tabs came back`);
      restore.push(ms);
      shown.push(await painted(app, 'restore-shown'));
      // Killed, so the session stays for the next run.
      app.process.kill('SIGKILL');
      await app.exited;
    } finally {
      await app.close();
    }

    const fresh = await launchApp();
    try {
      await ready(fresh);
      plain.push(await painted(fresh));
      const opened = await openAll(fresh);
      if (opened.tabs !== names.length) throw new Error(`${opened.tabs} of ${names.length} files opened`);
      opens.push(opened.ms);
    } finally {
      await fresh.close();
    }
  }
  const r = median(restore);
  const s = median(plain);
  const o = median(opens);
  const f = (ms) => `${ms.toFixed(0).padStart(6)} ms`;
  console.log(`median of ${runs} runs; 30 files of 100 kB and one of ${bigMB} MB`);
  console.log(`start restoring them, exec to drawn      ${f(r)}   (the active tab drawn at ${f(median(shown)).trim()})`);
  console.log(`start with no session, exec to drawn     ${f(s)}`);
  console.log(`opening the same files in that window    ${f(o)}`);
  console.log(report('restore, exec to drawn', r, s + o, { against: 'start with no session + opening the files', digits: 0 }));
  console.log('(the page figures come from starts with the test driver attached)');
} finally {
  rmSync(home, { recursive: true, force: true });
  rmSync(folder, { recursive: true, force: true });
}
