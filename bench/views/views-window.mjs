// The minimap, the outline panel and the breadcrumbs while typing, in the
// real window: keystroke to the next painted frame (median, p95) with the
// three on and with them off, as a ratio, and the longest gap between
// frames while typing in bursts with 1.1 s pauses (each pause sets off a
// rebuild), taken from a requestAnimationFrame loop. Real C headers and
// JavaScript at 5,000, 20,001, 100,000 and 300,000 lines and a 2 MB line of
// JavaScript, the same cases as bench/views/views.mjs; `wc -l` of each file in the
// same run for scale.
// Usage: node bench/views/views-window.mjs [case name part...]   (build first: scripts/build.sh)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/window/harness.mjs';
import { sourceCases } from '../gather.mjs';
import { sleep } from '../../tests/wait-kit.mjs';
import { stats } from '../kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const WANTED = process.argv.slice(2);

async function run(ext, text, on) {
  const work = mkdtempSync(join(tmpdir(), 'tv-views-bench-'));
  const file = join(work, `big.${ext}`);
  writeFileSync(file, text);
  const app = await launchApp({ args: [file] });
  const ctl = `const a = document.querySelector('#app').editorApp;`;
  try {
    for (let i = 0; i < 300 && !(await app.script(`${ctl} return a.active?.name === arguments[0]`, `big.${ext}`)); i++) await sleep(100);
    await app.script(
      `${ctl}
      if (a.minimap.minimapOn !== arguments[0]) a.minimap.toggleMinimap();
      if (a.outline.outlineOn !== arguments[0]) a.outline.toggleOutline();
      if (a.outline.breadcrumbsOn !== arguments[0]) a.outline.toggleBreadcrumbs();
      a.active.editor.gotoLine(Math.ceil(a.active.editor.status().totalLines / 2));`,
      on,
    );
    await sleep(2500);
    await app.typeKeys('.cm-content', '');
    await app.script(`window.__lat = []; window.__gap = 0; window.__gapOn = true;
      document.addEventListener('keydown', () => {
        const t0 = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__lat.push(performance.now() - t0), 0));
      }, true);
      let last = performance.now();
      const loop = (now) => { window.__gap = Math.max(window.__gap, now - last); last = now; if (window.__gapOn) requestAnimationFrame(loop); };
      requestAnimationFrame(loop);`);
    for (let burst = 0; burst < 5; burst++) {
      await app.pressKeys('x '.repeat(10), 40);
      await sleep(1100);
    }
    const got = await app.script(`window.__gapOn = false; return { lat: window.__lat, gap: window.__gap };`);
    return { ...stats(got.lat), gap: got.gap, keys: got.lat.length };
  } finally {
    await app.close();
    rmSync(work, { recursive: true, force: true });
  }
}

function wcMs(text) {
  const dir = mkdtempSync(join(tmpdir(), 'tv-views-wc-'));
  const file = join(dir, 'f');
  writeFileSync(file, text);
  spawnSync('wc', ['-l', file]);
  const t0 = performance.now();
  spawnSync('wc', ['-l', file]);
  const ms = performance.now() - t0;
  rmSync(dir, { recursive: true, force: true });
  return ms;
}

const cases = sourceCases(join(ROOT, 'node_modules')).filter(([name]) => !WANTED.length || WANTED.some((w) => name.includes(w)));
for (const [name, , ext, text] of cases) {
  let on;
  let off;
  try {
    on = await run(ext, text, true);
    off = await run(ext, text, false);
  } catch (err) {
    console.log(`${name}: no answer from the page while typing (${err.message})`);
    continue;
  }
  console.log(
    `${name}, ${on.keys} keys: minimap, outline and crumbs on: median ${on.median.toFixed(0)} ms, p95 ${on.p95.toFixed(0)} ms, longest frame gap ${on.gap.toFixed(0)} ms; off: median ${off.median.toFixed(0)} ms, p95 ${off.p95.toFixed(0)} ms, longest gap ${off.gap.toFixed(0)} ms; ratio on/off ${(on.median / off.median).toFixed(2)}x (p95 ${(on.p95 / off.p95).toFixed(2)}x); wc -l of the file ${wcMs(text).toFixed(1)} ms`,
  );
}
