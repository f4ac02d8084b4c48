// The session save in the running app: 20 dirty tabs of 500 kB, one tab of
// 10 MB and one of 20 MB, each beside `cp` + `sync` of the same bytes (a
// backup is flushed to the disk like that); an idle save that writes only
// the record; the bytes written per minute while typing steadily into the
// 20 MB tab; the last keystroke of steady typing to its backup on disk
// (KEY_ROUNDS rounds of KEY_SECONDS of typing, each with the page's longest
// turn, the backups' times and the load); and a start that restores 30
// tabs, to the first painted editor. Prints figures; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/session.mjs [big restored tabs in MB...]
//        KEYS_ONLY=1 ... for the last keystroke's rounds alone
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { ctl, ready } from '../../tests/window/page-kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';
import { median } from '../kit.mjs';

const MB = 1000 * 1000;
const fmt = (s) => `${(s * 1000).toFixed(1)} ms`.padStart(11);

// cp of files of these sizes into a fresh folder, then sync: seconds.
function cpSync(sizes) {
  const dir = mkdtempSync(join(tmpdir(), 'tv-bench-'));
  try {
    const sources = sizes.map((n, i) => {
      const f = join(dir, `s${i}`);
      writeFileSync(f, Buffer.alloc(n, 0x61));
      return f;
    });
    execFileSync('sync');
    const t0 = process.hrtime.bigint();
    execFileSync('sh', ['-c', 'for f in "$@"; do cp "$f" "$f.copy"; done; sync', 'sh', ...sources]);
    return Number(process.hrtime.bigint() - t0) / 1e9;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Dirty untitled tabs of these sizes, made in the page.
const makeTabs = (app, sizes) =>
  ctl(
    app,
    `for (const n of args[0]) { app.panes.newDoc(); const line = 'the quick brown fox jumps over the lazy dog 0123456789\\n';
       app.active.editor.replaceAll(line.repeat(Math.ceil(n / line.length)).slice(0, n)); }
     return app.docs.filter((d) => d.dirty).length;`,
    sizes,
  );

const timeSave = (app) => ctl(app, `const t0 = performance.now(); await app.session.saveSessionNow(); return (performance.now() - t0) / 1000;`);

// Big restored tabs in MB: node bench/files/session.mjs 50 200
const big = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0)
  .slice(0, 30);
const home = mkdtempSync(join(tmpdir(), 'tv-bench-home-'));
const app = await launchApp({ home, keepHome: true });
try {
  await ready(app);
  // KEYS_ONLY=1: only the last keystroke's rounds, in one 20 MB tab.
  const keysOnly = !!process.env.KEYS_ONLY;
  if (keysOnly) {
    await makeTabs(app, [20 * MB]);
    console.log(`first backup of the 20 MB tab: ${fmt(await timeSave(app))}; load ${loadavg()[0].toFixed(1)}`);
  } else {
    console.log('session save                          torvane     cp+sync   ratio');
    for (const [label, sizes] of [
      ['20 tabs of 500 kB', Array(20).fill(500 * 1000)],
      ['one tab of 10 MB', [10 * MB]],
      ['one tab of 20 MB', [20 * MB]],
    ]) {
      await makeTabs(app, sizes);
      const ours = await timeSave(app);
      const theirs = cpSync(sizes);
      console.log(`${label.padEnd(34)}${fmt(ours)} ${fmt(theirs)} ${(ours / theirs).toFixed(2).padStart(7)}`);
    }
    const idle = await timeSave(app);
    console.log(`${'idle save (the record only)'.padEnd(34)}${fmt(idle)}`);

    // Steady typing into the 20 MB tab: 10 keys a second for 20 s.
    await ctl(
      app,
      `const doc = app.active; window.putBytes = 0; window.saves = 0;
       const put = app.session.store.put.bind(app.session.store);
       app.session.store.put = async (k, t) => { window.putBytes += new TextEncoder().encode(t).length; window.saves += 1; return put(k, t); };
       window.typer = setInterval(() => { doc.editor.setSelection(0); doc.editor.replaceSelection('x'); }, 100);`,
    );
    const seconds = 20;
    await sleep(seconds * 1000);
    const typed = await ctl(app, `clearInterval(window.typer); await app.session.saveSessionNow(); return { bytes: window.putBytes, saves: window.saves };`);
    console.log(`typing into 20 MB for ${seconds} s: ${typed.saves} backups, ${(((typed.bytes / seconds) * 60) / MB).toFixed(0)} MB written per minute`);
  }

  // Last keystroke to the backup on disk while the user types steadily: a
  // key every 100 ms for a few seconds, the last one a letter of its own
  // typed just after a backup began (the worst moment to stop), then the
  // file watched (its first byte) until it holds that letter. The
  // page's longest turn meanwhile is what a probe timer saw late.
  const { key } = await ctl(app, `return { key: app.session.run + '-' + app.active.id };`);
  const file = join(app.dataDir, 'backups', `vb-${key.replace(/[^A-Za-z0-9._-]/g, (c) => '~' + c.charCodeAt(0).toString(16).padStart(2, '0'))}.txt`);
  const head = () => {
    const b = Buffer.alloc(1);
    try {
      const fd = openSync(file, 'r');
      try {
        readSync(fd, b, 0, 1, 0);
      } finally {
        closeSync(fd);
      }
    } catch {
      return ''; // being replaced
    }
    return b.toString('latin1');
  };
  const rounds = Number(process.env.KEY_ROUNDS || 5);
  const typing = Number(process.env.KEY_SECONDS || 4);
  const lags = [];
  for (let round = 0; round < rounds; round++) {
    const last = String.fromCharCode(65 + (round % 26));
    await ctl(
      app,
      `const doc = app.active; const keys = Math.round(args[0] * 10); let n = 0;
       window.lastKeyAt = 0; window.turn = 0; window.putAt = 0;
       const own = app.session.store.put;
       window.putMs = [];
       app.session.store.put = async function (...a) { const t = window.putAt = Date.now(); try { return await own.apply(this, a); } finally { window.putMs.push(Date.now() - t); } };
       window.unhook = () => { app.session.store.put = own; };
       let probe = performance.now();
       window.prober = setInterval(() => { const t = performance.now(); window.turn = Math.max(window.turn, t - probe - 10); probe = t; }, 10);
       let prev = 0;
       window.typer = setInterval(() => {
         n += 1;
         // The last key comes just after a backup began, so it waits for the next one.
         const last = n >= keys && window.putAt > prev;
         prev = Date.now();
         doc.editor.setSelection(0); doc.editor.replaceSelection(last ? args[1] : 'x');
         if (last) { clearInterval(window.typer); window.lastKeyAt = Date.now(); }
       }, 100);`,
      typing,
      last,
    );
    let seen = 0;
    const t0 = Date.now();
    for (;;) {
      await sleep(5);
      if (head() === last) {
        seen = Date.now();
        break;
      }
      if (Date.now() - t0 > (typing + 20) * 1000) break;
    }
    const r = await ctl(
      app,
      `clearInterval(window.prober); window.unhook(); await app.session.saveSessionNow(); return { at: window.lastKeyAt, turn: window.turn, puts: window.putMs };`,
    );
    const lag = seen && r.at ? (seen - r.at) / 1000 : NaN;
    lags.push(lag);
    console.log(
      `last keystroke to the backup on disk (20 MB tab, typing ${typing} s): ${fmt(lag)}; longest page turn ${r.turn.toFixed(1)} ms; ${r.puts.length} backups of ${Math.min(...r.puts)}-${Math.max(...r.puts)} ms; load ${loadavg()[0].toFixed(1)}`,
    );
  }
  lags.sort((a, b) => a - b);
  console.log(`last keystroke to the backup on disk: median ${fmt(median(lags))}, worst ${fmt(lags[lags.length - 1])} (goal 1500 ms)`);

  if (!keysOnly) {
    // 30 tabs to restore at the next start: 100 kB each, and the big ones asked for.
    await ctl(app, `for (const d of [...app.docs].reverse()) { app.workbench.remove(d); d.editor.dispose(); } app.panes.renderEmpty();`);
    const restoreSizes = [...big.map((n) => n * MB), ...Array(30 - big.length).fill(100 * 1000)];
    await makeTabs(app, restoreSizes);
    await ctl(app, `await app.session.saveSessionNow();`);
    app.process.kill('SIGKILL');
    await app.exited;
    await app.close();

    const t0 = Date.now();
    const second = await launchApp({ home, keepHome: true });
    try {
      await ready(second);
      const painted = await ctl(
        second,
        `for (;;) { if (app.docs.length >= 30 && document.querySelector('.cm-line')) break; await new Promise((r) => setTimeout(r, 10)); }
         return performance.now();`,
      );
      const kinds = big.length ? `${30 - big.length} of 100 kB and ${big.join(', ')} MB` : '30 of 100 kB';
      console.log(
        `start restoring ${kinds} to the first painted editor: ${(painted / 1000).toFixed(2)} s after the page began (launch to there ${((Date.now() - t0) / 1000).toFixed(1)} s incl. the driver)`,
      );
    } finally {
      await second.close();
    }
  } else await app.close();
} finally {
  rmSync(home, { recursive: true, force: true });
}
