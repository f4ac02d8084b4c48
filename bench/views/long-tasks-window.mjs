// The longest gap between frames in the real window while the program does
// long work on large inputs: opening a 10 MB Markdown table, a 10 MB
// Markdown of lists, a 5 MB log and a 2 MB line from disk, toggling the
// preview of the two Markdown files, and importing a skin file of 100,000
// variables (the file handed to the import as a user's pick would be).
// WebKit reports no long tasks, so the figure is the longest gap between
// two animation frames, beside the same window idle for as long and, for
// the skin, a bare JSON.parse of the same text in the same page.
// Prints figures and the load average; asserts nothing.
// Usage: node bench/views/long-tasks-window.mjs [table] [lists] [log] [line] [skin]   (build first: scripts/build.sh)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';
import { LARGE_FILES, manyVarsSkin } from './long-tasks.mjs';
import { loads as load } from '../kit.mjs';

const wanted = new Set(process.argv.slice(2));
const want = (name) => !wanted.size || wanted.has(name);
const fmt = (v) => `${v.toFixed(0)} ms`;
const ratio = (x, y) => (y > 0 ? `${(x / y).toFixed(2)}x` : 'n/a');

const WATCH = `
  window.__watch = { gap: 0, last: 0, on: true };
  const w = window.__watch;
  const frame = (t) => {
    if (!w.on) return;
    if (w.last) w.gap = Math.max(w.gap, t - w.last);
    w.last = t;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return null;
`;
const STOP = `
  const w = window.__watch;
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  w.on = false;
  return w.gap;
`;
const SETTLED = `
  for (;;) {
    const p = app.preview.shown;
    const map = app.workbench.panes[0].minimap;
    if ((!p || (p.model.done && !p.timer)) && (!map || !app.minimap.minimapOn || (map.built && !map.job && !map.timer))) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await new Promise((r) => setTimeout(r, 2000));
  return null;
`;

async function idle(app, ms) {
  await page(app, WATCH);
  await new Promise((r) => setTimeout(r, ms));
  return page(app, STOP);
}

const rows = [];
const dir = mkdtempSync(join(tmpdir(), 'tv-long-'));
console.log(`load average at start: ${load()}`);
try {
  for (const [key, name, make] of LARGE_FILES) {
    if (!want(key)) continue;
    const file = join(dir, name);
    writeFileSync(file, make());
    const app = await launchApp();
    try {
      await page(app, `if (!app.minimap.minimapOn) app.minimap.toggleMinimap(); return null;`);
      let t0 = Date.now();
      await page(app, WATCH);
      await page(app, `await app.opening.openAbsolutePath(arguments[0]); return null;`, file);
      await page(app, SETTLED);
      let gap = await page(app, STOP);
      rows.push({ input: name, step: 'open', gap, idle: await idle(app, Math.min(20_000, Date.now() - t0)) });
      if (name.endsWith('.md')) {
        t0 = Date.now();
        await page(app, WATCH);
        await page(app, `app.preview.togglePreview(); return null;`);
        await page(app, SETTLED);
        gap = await page(app, STOP);
        rows.push({ input: name, step: 'preview on', gap, idle: await idle(app, Math.min(20_000, Date.now() - t0)) });
      }
    } finally {
      await app.close();
    }
    process.stderr.write(`  ${name} done, load ${load()}\n`);
  }
  if (want('skin')) {
    const app = await launchApp();
    try {
      const text = manyVarsSkin(100_000);
      writeFileSync(join(dir, 'many.skin.json'), text);
      // The text goes to the page in pieces the driver can carry; the page makes the File.
      await page(app, `window.__parts = []; return null;`);
      for (let i = 0; i < text.length; i += 256 * 1024) await page(app, `window.__parts.push(arguments[0]); return null;`, text.slice(i, i + 256 * 1024));
      const parse = await page(
        app,
        `const t = window.__parts.join(''); window.__file = new File([t], 'many.skin.json'); const t0 = performance.now(); JSON.parse(t); return performance.now() - t0;`,
      );
      const t0 = Date.now();
      await page(app, WATCH);
      await page(app, `app.opening.pickFiles = async () => [window.__file]; await app.skinwork.importSkinCmd(); return null;`);
      await new Promise((r) => setTimeout(r, 1000));
      const gap = await page(app, STOP);
      rows.push({
        input: 'skin of 100,000 variables',
        step: 'import',
        gap,
        idle: await idle(app, Math.min(20_000, Date.now() - t0)),
        floor: `JSON.parse ${fmt(parse)} (${ratio(gap, parse)})`,
      });
    } finally {
      await app.close();
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
console.log('');
console.log('| input | step | longest frame gap | floor: idle gap | gap / idle | other floor |');
console.log('|---|---|---|---|---|---|');
for (const r of rows) console.log(`| ${r.input} | ${r.step} | ${fmt(r.gap)} | ${fmt(r.idle)} | ${ratio(r.gap, r.idle)} | ${r.floor ?? '—'} |`);
console.log(`\nload average at end: ${load()}`);
