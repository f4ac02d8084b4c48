// The skin designer's live preview in the real window: from a colour input's
// event to the next painted frame, with a 10,000-line document open in both
// views, beside the same measurement for an ordinary skin switch (the skin
// picker previewing a built-in skin as the highlight moves). Median and 95th
// percentile of each, and the ratio designer / switch. Each change waits for
// two quiet frames first; the frame is taken as requestAnimationFrame followed
// by a zero timeout, i.e. after the page has restyled and painted.
// Usage: node bench/views/designer.mjs [lines] [rounds]   (build first: scripts/build.sh)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/window/harness.mjs';
import { page, walk } from '../page-kit.mjs';
import { stats } from '../kit.mjs';
import { sleep, until as untilTrue } from '../../tests/wait-kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const LINES = Number(process.argv[2]) > 0 ? Number(process.argv[2]) : 10000;
const ROUNDS = Number(process.argv[3]) > 0 ? Number(process.argv[3]) : 80;

// Real JavaScript from the page's packages, cut to `count` lines.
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

async function until(app, script, what) {
  await untilTrue(() => app.script(`const app = document.querySelector('#app').editorApp; ${script}`), what, 60000, 100);
}

// In the page: `change(i)` makes the i-th change; answers the times to the next frame.
const FRAMES = `
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const measure = async (rounds, change) => {
    const out = [];
    for (let i = 0; i < rounds; i++) {
      await frame();
      await frame();
      const t0 = performance.now();
      change(i);
      await frame();
      out.push(performance.now() - t0);
    }
    return out;
  };`;

const work = mkdtempSync(join(tmpdir(), 'tv-designer-bench-'));
const file = join(work, 'big.js');
writeFileSync(file, gatherLines(LINES));
const app = await launchApp({ args: [file] });
try {
  await until(app, `return app.active?.name === 'big.js'`, 'the document');
  await app.script(`const app = document.querySelector('#app').editorApp;
    app.active.editor.gotoLine(Math.ceil(app.active.editor.status().totalLines / 2)); app.commands.exec('view.cloneOther');`);
  await until(app, `return document.querySelectorAll('.cm-content').length === 2 && app.workbench.panes[1].el.hidden === false`, 'the second view');
  await sleep(2500);

  // The designer: the Background colour moves through a ramp of shades, as a drag does.
  await app.script(`document.querySelector('#app').editorApp.commands.exec('skin.design');`);
  await until(app, `return !!document.querySelector('.sd-dlg .sd-color')`, 'the designer');
  await sleep(500);
  const designer = await page(
    app,
    `${FRAMES}
    const row = [...document.querySelectorAll('.sd-row')].find((r) => r.querySelector('.sd-label')?.textContent === 'Background');
    const input = row.querySelector('.sd-color');
    const hex = (i) => '#' + [4 + (i % 40), 9 + (i % 40), 28 + (i % 40)].map((c) => c.toString(16).padStart(2, '0')).join('');
    let last = '';
    const times = await measure(arguments[0], (i) => {
      last = hex(i);
      input.value = last;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const shown = getComputedStyle(document.documentElement).getPropertyValue('--bg').trim().toLowerCase();
    return { times, followed: shown === last, shown, last };`,
    ROUNDS,
  );
  await app.script(`[...document.querySelectorAll('.sd-dlg .dlg-btns .btn')].find((b) => b.textContent === 'Cancel').click();`);
  await until(app, `return !document.querySelector('.sd-dlg')`, 'the designer closed');
  await sleep(500);

  // The ordinary switch: the skin picker's highlight moving between two built-in skins.
  await app.script(`document.querySelector('#app').editorApp.commands.exec('skin');`);
  await until(app, `return !!document.querySelector('.picker-dlg .pick-row.on')`, 'the skin picker');
  await sleep(500);
  const picker = await page(
    app,
    `${FRAMES}
    const seen = new Set();
    const times = await measure(arguments[0], (i) => {
      const target = document.activeElement || document.querySelector('.picker-dlg');
      target.dispatchEvent(new KeyboardEvent('keydown', { key: i % 2 ? 'ArrowUp' : 'ArrowDown', bubbles: true, cancelable: true }));
      seen.add(document.documentElement.dataset.skin);
    });
    return { times, skins: [...seen] };`,
    ROUNDS,
  );
  await app.keys('\uE00C');

  const d = stats(designer.times);
  const p = stats(picker.times);
  console.log(`${LINES}-line document in two views, ${d.n} changes each:`);
  console.log(
    `  designer colour input -> painted frame: median ${d.median.toFixed(1)} ms, p95 ${d.p95.toFixed(1)} ms, max ${d.max.toFixed(1)} ms` +
      (designer.followed ? '' : `  (the page did NOT follow: --bg ${designer.shown}, last input ${designer.last})`),
  );
  console.log(
    `  skin switch (picker preview of a built-in, ${picker.skins.join(' / ')}) -> painted frame: median ${p.median.toFixed(1)} ms, p95 ${p.p95.toFixed(1)} ms, max ${p.max.toFixed(1)} ms`,
  );
  console.log(`  ratio designer / skin switch: median ${(d.median / p.median).toFixed(2)}x, p95 ${(d.p95 / p.p95).toFixed(2)}x`);
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
