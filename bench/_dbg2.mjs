import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchApp } from '../tests/window/harness.mjs';
import { gather, tablesAndLists } from './gather.mjs';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ROOT = resolve(import.meta.dirname, '..');
const MB = 1 << 20;
const which = process.argv[2] || '1mb';
const docs = which === 'tables' ? tablesAndLists(10 * MB) : gather(['/usr/share/doc', join(ROOT, 'node_modules')], ['.md'], 10 * MB);
let text = which === '1mb' ? docs.slice(0, MB) : docs;
const work = mkdtempSync(join(tmpdir(), 'dbg-'));
const file = join(work, 'doc.md');
writeFileSync(file, text);
const app = await launchApp({ args: [file] });
const CTL = `const a = document.querySelector('#app').editorApp;`;
for (let i = 0; i < 100; i++) { if (await app.script(`${CTL} return !!a.active`)) break; await sleep(200); }
await app.chord('\uE009', '\uE008', 'v');
await sleep(2000);
await app.script(`${CTL} window.__t = []; let k0 = 0; document.addEventListener('keydown', (e) => { k0 = e.timeStamp; }, true);
  let s0 = 0; const os = a.schedulePreview; a.schedulePreview = function () { s0 = performance.now(); os.call(this); };
  const pv = a.preview; const parts = {};
  for (const [obj, name] of [[pv.model, 'replaceLines'], [pv.view, 'refresh'], [pv.view, 'forget'], [pv.view, 'measureShown'], [pv.view, 'place'], [pv.view, 'wantsMore'], [a, 'fitPreview']]) { const f = obj[name]; obj[name] = function (...x) { const t = performance.now(); const r = f.apply(this, x); parts[name] = (parts[name] || 0) + performance.now() - t; return r; }; }
  const orig = a.renderPreviewNow; a.renderPreviewNow = function () { const t = performance.now(); for (const k in parts) parts[k] = 0; orig.call(this); const d = performance.now() - t; requestAnimationFrame(() => setTimeout(() => window.__t.push(['sched', Math.round(s0 - k0), 'start', Math.round(t - k0), 'render', Math.round(d), 'painted', Math.round(performance.now() - k0), JSON.stringify(Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, Math.round(v)])))]), 0)); };
  `);
for (const ch of 'qvzkwjabcdef') { await app.pressKeys(ch); await sleep(700); }
for (const r of await app.script('return window.__t')) console.log(r.join(' '));
console.log(await app.script(`${CTL} const p = a.preview; return { done: p.model.done, blocks: p.model.blocks.length, shown: p.view.shown.length }`));
await app.close();
