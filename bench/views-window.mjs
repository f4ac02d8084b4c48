// The minimap, the outline panel and the breadcrumbs while typing, in the
// real window: keystroke to the next painted frame (median, p95) with the
// three on and with them off, as a ratio, and the longest gap between
// frames while typing in bursts with 1.1 s pauses (each pause sets off a
// rebuild), taken from a requestAnimationFrame loop. Real JavaScript from
// the page's packages, cut to the line counts below.
// Usage: node bench/views-window.mjs [lines...]   (build first: scripts/build.sh)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchApp } from '../tests/window/harness.mjs';
import { walk } from './page-kit.mjs';

const ROOT = resolve(import.meta.dirname, '..');
const COUNTS = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function gatherLines(count) {
  const out = [];
  for (const file of walk(join(ROOT, 'node_modules/@codemirror'))) {
    if (!file.endsWith('.js')) continue;
    for (const line of readFileSync(file, 'utf8').split('\n')) {
      out.push(line);
      if (out.length >= count) return out.join('\n') + '\n';
    }
  }
  while (out.length < count) out.push(...out.slice(0, count - out.length));
  return out.join('\n') + '\n';
}

const stats = (list) => {
  const s = [...list].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))] ?? NaN;
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1] ?? NaN };
};

async function run(lines, on) {
  const work = mkdtempSync(join(tmpdir(), 'tv-views-bench-'));
  const file = join(work, 'big.js');
  writeFileSync(file, gatherLines(lines));
  const app = await launchApp({ args: [file] });
  const ctl = `const a = document.querySelector('#app').editorApp;`;
  try {
    for (let i = 0; i < 300 && !(await app.script(`${ctl} return a.active?.name === 'big.js'`)); i++) await sleep(100);
    await app.script(`${ctl}
      if (a.minimapOn !== arguments[0]) a.toggleMinimap();
      if (a.outlineOn !== arguments[0]) a.toggleOutline();
      if (a.breadcrumbsOn !== arguments[0]) a.toggleBreadcrumbs();
      a.active.editor.gotoLine(Math.ceil(a.active.editor.status().totalLines / 2));`, on);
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

for (const lines of COUNTS.length ? COUNTS : [5000, 100000]) {
  let on;
  let off;
  try {
    on = await run(lines, true);
    off = await run(lines, false);
  } catch (err) {
    console.log(`${lines} lines of JavaScript: no answer from the page while typing (${err.message})`);
    continue;
  }
  console.log(
    `${lines} lines of JavaScript, ${on.keys} keys: minimap, outline and crumbs on: median ${on.median.toFixed(0)} ms, p95 ${on.p95.toFixed(0)} ms, longest frame gap ${on.gap.toFixed(0)} ms; off: median ${off.median.toFixed(0)} ms, p95 ${off.p95.toFixed(0)} ms, longest gap ${off.gap.toFixed(0)} ms; ratio on/off ${(on.median / off.median).toFixed(2)}x (p95 ${(on.p95 / off.p95).toFixed(2)}x)`,
  );
}
