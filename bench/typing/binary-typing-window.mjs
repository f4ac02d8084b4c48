// Typing in a binary opened with "Edit anyway" in the real window, beside a
// text file of the same size in the same run: keys sent through X at a
// person's pace (100 ms apart), each timed from its time stamp to the
// frame after it, medians and p95, with the ratio and the load. The
// binaries are this machine's ls and tar. Prints figures; asserts nothing.
// Usage: node bench/typing/binary-typing-window.mjs [path ...]   (build first: scripts/build.sh)
import { copyFileSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { realInput } from '../../tests/window/real-input.mjs';
import { loads as load, stats } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const FILES = process.argv.slice(2).length ? process.argv.slice(2) : ['/usr/bin/ls', '/usr/bin/tar'];
const CTL = `const a = document.querySelector('#app').editorApp;`;

function textOfSize(size) {
  let s = '';
  for (let i = 0; s.length < size; i++) s += `line ${i} of ordinary text for the same size ${i % 89}\n`;
  return s.slice(0, size);
}

async function typeIn(file, binary) {
  const name = basename(file);
  const app = await launchApp({ args: [file] });
  try {
    const x = realInput(app);
    if (binary) {
      for (
        let i = 0;
        i < 600 && !(await app.script(`return [...document.querySelectorAll('.dlg-btns .btn')].some((b) => b.textContent === 'Edit anyway')`));
        i++
      )
        await sleep(100);
      await app.script(`[...document.querySelectorAll('.dlg-btns .btn')].find((b) => b.textContent === 'Edit anyway').click();`);
    }
    for (
      let i = 0;
      i < 600 && !(await app.script(`${CTL} return a.active?.name === arguments[0] && !!a.active.editor?.view && !a.active.editor.isReadOnly()`, name));
      i++
    )
      await sleep(100);
    await sleep(1500);
    await app.script(`${CTL} a.active.editor.gotoLine(Math.ceil(a.active.editor.status().totalLines / 2), 1);`);
    await sleep(500);
    await x.click('.pane-0 .cm-content');
    await app.script(`window.__lat = [];
      document.addEventListener('keydown', (e) => {
        const t = performance.now();
        const t0 = e.timeStamp > 0 && e.timeStamp <= t ? e.timeStamp : t;
        requestAnimationFrame(() => setTimeout(() => window.__lat.push(performance.now() - t0), 0));
      }, true);`);
    await x.type('abcdefghij'.repeat(4), { delay: 100 });
    await sleep(1500);
    const lat = await app.script('return window.__lat');
    const shown = await app.script(`${CTL} return a.active.editor.getValue().includes('abcdefghij')`);
    return { ...stats(lat), shown };
  } finally {
    await app.close();
  }
}

const work = mkdtempSync(join(tmpdir(), 'tv-bin-bench-'));
try {
  for (const path of FILES) {
    const size = statSync(path).size;
    const bin = join(work, basename(path));
    copyFileSync(path, bin);
    const txt = join(work, `${basename(path)}.txt`);
    writeFileSync(txt, textOfSize(size));
    const b = await typeIn(bin, true);
    const t = await typeIn(txt, false);
    console.log(
      `${basename(path)} (${size} bytes) opened with "Edit anyway": a key ${b.median.toFixed(0)} ms median, p95 ${b.p95.toFixed(0)} ms (${b.n} keys, typed text shown: ${b.shown}); ` +
        `text file of the same size ${t.median.toFixed(0)} ms, p95 ${t.p95.toFixed(0)} ms; ratio ${(b.median / t.median).toFixed(1)}x (p95 ${(b.p95 / t.p95).toFixed(1)}x); load ${load()}`,
    );
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
