// The Markdown preview in the real window, on 1 MB and 10 MB of real
// Markdown of this machine and on 10 MB of generated tables and lists:
//   Ctrl+Shift+V to the preview's first painted frame (three opens, two on 10 MB)
//                                        vs  cat file >/dev/null and wc -l file
//   typing latency, keystroke to the next painted frame (median, p95), and the
//   longest gap between frames, with the preview shut and open, as a ratio
//   Ctrl+Shift+V to the whole document parsed (the rest after the first blocks)
//   keystroke to the preview showing the typed text (median, p95)
// Keys come through WebDriver; the page stamps each one with the event's own
// time and times the frames with requestAnimationFrame. Prints figures;
// asserts nothing.
// Usage: node bench/views/preview-window.mjs [1mb] [10mb] [tables]   (build first: scripts/build.sh)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from '../../tests/window/harness.mjs';
import { gather, tablesAndLists } from '../gather.mjs';
import { stats } from '../kit.mjs';
import { sleep, until } from '../../tests/wait-kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const MB = 1024 * 1024;
const CTL = `const a = document.querySelector('#app').editorApp;`;
const started = Date.now();
const step = (what) => process.stderr.write(`  [${((Date.now() - started) / 1000).toFixed(0)} s] ${what}\n`);

const ms = (v) => (Number.isFinite(v) ? `${v.toFixed(0)} ms` : 'n/a');
const ratio = (x, y) => (y > 0 && Number.isFinite(x) ? `${(x / y).toFixed(2)}x` : 'n/a');

function timeShell(script, file) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const t0 = performance.now();
    execFileSync('sh', ['-c', script, 'sh', file], { stdio: ['ignore', 'ignore', 'ignore'] });
    best = Math.min(best, performance.now() - t0);
  }
  return best;
}

// Whole lines up to `size` characters.
const cut = (text, size) => (text.length <= size ? text : text.slice(0, text.lastIndexOf('\n', size) + 1));

// Page-side probes: every key is stamped when it happens (the event's time
// when the page has one that is plausible, else the time its handler runs).
// Typed keys are timed to the next painted frame; the opening chord to the
// first frame that shows the preview; while `viewWait` is on, typed keys wait
// for the preview to be rendered again and then for a frame.
const PROBES = `
  const now = () => performance.now();
  const stamp = (e) => { const t = now(); const s = e.timeStamp; return s > 0 && s <= t && t - s < 60000 ? s : t; };
  const painted = (fn) => requestAnimationFrame(() => setTimeout(fn, 0));
  const w = window.__pv = { lat: [], gap: 0, gapOn: false, opens: [], view: [], pending: [], viewWait: false, typing: false, arm: false };
  document.addEventListener('keydown', (e) => {
    const t0 = stamp(e);
    if (e.ctrlKey && e.shiftKey && e.key.toLowerCase() === 'v') {
      // Only the chord that opens the preview is timed, not the one that shuts it.
      if (!w.arm) return;
      w.arm = false;
      w.openedAt = t0;
      const check = () => {
        const el = document.querySelector('.md-preview');
        if (!el || !el.firstElementChild) return requestAnimationFrame(check);
        const script = now() - t0;
        setTimeout(() => w.opens.push({ script, paint: now() - t0 }), 0);
      };
      requestAnimationFrame(check);
      return;
    }
    if (e.ctrlKey || e.altKey || e.key.length !== 1 || !w.typing) return;
    if (w.viewWait) w.pending.push(t0);
    else painted(() => w.lat.push(now() - t0));
  }, true);
  // A render replaces the preview's children in one go: every key stamped
  // before it is in that render.
  w.watch = () => {
    const el = document.querySelector('.md-preview');
    if (!el || el.__pvWatched) return;
    el.__pvWatched = true;
    new MutationObserver(() => {
      if (!w.pending.length) return;
      const keys = w.pending.splice(0);
      painted(() => { const t = now(); for (const t0 of keys) w.view.push(t - t0); });
    }).observe(el, { childList: true });
  };
  let last = now();
  const loop = (t) => { if (w.gapOn) w.gap = Math.max(w.gap, t - last); last = t; requestAnimationFrame(loop); };
  requestAnimationFrame(loop);
`;

// A driver request gives up after a minute; while the page is busy longer
// (a first render of 10 MB) the request is sent again until it is answered.
const busy = (err) => /aborted|timeout/i.test(String(err && err.message));
async function answer(app, script, ...args) {
  for (;;) {
    try {
      return await app.script(script, ...args);
    } catch (err) {
      if (!busy(err)) throw err;
    }
  }
}

// Keys or a chord; when the driver gives up waiting for the page, the keys
// are still delivered: wait until the page answers again. An action refused
// because the last one is still being delivered is sent again later.
async function send(app, action) {
  for (;;) {
    try {
      await action();
      return;
    } catch (err) {
      if (/still underway/i.test(String(err && err.message))) {
        await sleep(500);
        continue;
      }
      if (!busy(err)) throw err;
      await answer(app, 'return 1');
      return;
    }
  }
}

const poll = (app, script, what, ms = 900000) => until(() => answer(app, script), what, ms, 50);

// Bursts of ten "x " at 40 ms with 1.1 s pauses (each pause lets the
// preview render): keystroke to frame and the longest frame gap.
async function typing(app, bursts) {
  await answer(app, `window.__pv.lat = []; window.__pv.gap = 0; window.__pv.gapOn = true; window.__pv.typing = true;`);
  for (let burst = 0; burst < bursts; burst++) {
    await send(app, () => app.pressKeys('x '.repeat(10), 40));
    await sleep(1100);
  }
  const got = await answer(app, `const w = window.__pv; w.gapOn = false; w.typing = false; return { lat: w.lat, gap: w.gap }`);
  return { ...stats(got.lat), gap: got.gap };
}

// Each figure is printed as soon as it is taken, so a run cut short (10 MB
// takes many minutes) still leaves the ones it has.
async function run(name, text) {
  const work = mkdtempSync(join(tmpdir(), 'tv-preview-bench-'));
  const file = join(work, 'doc.md');
  writeFileSync(file, text);
  const cat = timeShell('cat "$1" >/dev/null', file);
  const wc = timeShell('wc -l "$1"', file);
  console.log(`${name}: ${(Buffer.byteLength(text) / MB).toFixed(2)} MB, ${text.split('\n').length - 1} lines`);
  const app = await launchApp({ args: [file] });
  // Every render of a large document takes many seconds: fewer rounds there.
  const large = text.length > 4 * MB;
  const rounds = { bursts: large ? 2 : 5, opens: large ? 2 : 3, letters: large ? 'qvzkwj' : 'qvzkwjpbgmyx' };
  try {
    await poll(app, `${CTL} return a.active?.name === 'doc.md' && a.active.language === 'markdown'`, 'the document', 120000);
    await answer(app, PROBES);
    await answer(app, `${CTL} const ed = a.active.editor; ed.gotoLine(Math.ceil(ed.status().totalLines / 2)); ed.focus();`);
    await sleep(1500);
    step('typing, preview shut');
    const shut = await typing(app, rounds.bursts);
    console.log(
      `  typing with the preview shut, keystroke to frame (${shut.n} keys): median ${ms(shut.median)}, p95 ${ms(shut.p95)}, longest frame gap ${ms(shut.gap)}`,
    );

    // Three opens (two of a large document); the preview stays open after the last one.
    for (let i = 0; i < rounds.opens; i++) {
      step(`open ${i + 1}`);
      if (i > 0) {
        await send(app, () => app.chord('\uE009', '\uE008', 'v'));
        await poll(app, `return !document.querySelector('.md-preview')`, 'the preview to close', 60000);
        await sleep(500);
      }
      await answer(app, `${CTL} a.active.editor.focus(); window.__pv.arm = true;`);
      await send(app, () => app.chord('\uE009', '\uE008', 'v'));
      await poll(app, `return window.__pv.opens.length === ${i + 1}`, 'the first frame of the preview');
      await sleep(800);
    }
    const opens = await answer(app, `return window.__pv.opens`);
    const paint = stats(opens.map((o) => o.paint)).median;
    console.log(
      `  Ctrl+Shift+V to first painted frame: ${opens.map((o) => ms(o.paint)).join(', ')} (rendered by ${opens.map((o) => ms(o.script)).join(', ')});` +
        `  cat >/dev/null ${cat.toFixed(1)} ms, ratio ${ratio(paint, cat)};  wc -l ${wc.toFixed(1)} ms, ratio ${ratio(paint, wc)}`,
    );
    await answer(app, `window.__pv.watch();`);
    // A long document is parsed in the background after the first blocks are drawn.
    await answer(
      app,
      `${CTL} const w = window.__pv; const iv = setInterval(() => { if (a.preview.shown?.model?.done) { w.whole = performance.now() - w.openedAt; clearInterval(iv); } }, 20);`,
    );
    step('typing, preview open');
    const open = await typing(app, rounds.bursts);
    console.log(
      `  typing with the preview open (${open.n} keys): median ${ms(open.median)}, p95 ${ms(open.p95)}, max ${ms(open.max)}, longest frame gap ${ms(open.gap)};` +
        ` ratio open/shut ${ratio(open.median, shut.median)} (p95 ${ratio(open.p95, shut.p95)})`,
    );

    const whole = await poll(app, `return window.__pv.whole`, 'the whole document to be parsed');
    console.log(`  the whole document parsed ${ms(whole)} after Ctrl+Shift+V (the typing above meanwhile)`);

    // Letters one at a time, each waiting for the preview to show it.
    step('keystroke to preview');
    await sleep(1500);
    const typed = rounds.letters;
    await answer(app, `const w = window.__pv; w.view = []; w.pending = []; w.viewWait = true; w.typing = true;`);
    for (const [i, ch] of [...typed].entries()) {
      await send(app, () => app.pressKeys(ch));
      await poll(app, `return window.__pv.view.length === ${i + 1}`, 'the preview to show the typed letter');
      await sleep(150);
    }
    const view = stats(await answer(app, `const w = window.__pv; w.viewWait = false; w.typing = false; return w.view`));
    const shows = await answer(app, `return document.querySelector('.md-preview').textContent.includes(arguments[0])`, typed);
    console.log(
      `  keystroke to the preview showing it (${view.n} keys): median ${ms(view.median)}, p95 ${ms(view.p95)}, max ${ms(view.max)}` +
        ` (render delay 200 ms included); the typed text ${shows ? 'is' : 'is NOT'} in the preview`,
    );
  } finally {
    await app.close();
    rmSync(work, { recursive: true, force: true });
  }
}

const picks = process.argv.slice(2);
const want = (k) => !picks.length || picks.includes(k);
const docs = gather(['/usr/share/doc', join(ROOT, 'node_modules')], ['.md'], 10 * MB);
const inputs = [];
if (want('1mb')) inputs.push(['1 MB of Markdown docs', cut(docs, MB)]);
if (want('10mb')) inputs.push([`${(docs.length / MB).toFixed(0)} MB of Markdown docs`, docs]);
if (want('tables')) inputs.push(['10 MB of generated tables and lists', tablesAndLists(10 * MB)]);
for (const [name, text] of inputs) {
  try {
    await run(name, text);
  } catch (err) {
    console.log(`  no answer from the window (${err.message})`);
  }
}
