// The editing engines under load. Prints figures; asserts nothing.
//
//   node bench/typing/editor.mjs [--no-window] [--no-gedit]
//
// 1. Full highlighting of a 32,000,000-character C text in 30 ms slices, as
//    the highlighting plugin fills its line cache: total time, slice count,
//    longest slice (node, no window).
// 2. In the real window (build/app/torvane, see tests/window/harness.mjs),
//    for each engine the page offers:
//    - setValue of 10 MB and of 100 MB of C text, and the time until the
//      lines in view carry colours (100 MB is above the large-document limit
//      and is shown without colours, so only its first paint is timed);
//    - keystroke to painted frame in a 1,000,000-line document: 200 keys
//      typed through the driver 40 ms apart into the middle of the text;
//      for each key the time from its keydown event to the first task after
//      the next animation frame; median and 99th percentile.
// 3. gedit opening the same 10 MB file under its own Xvfb: the time until
//    its window shows the file's name, beside Torvane's setValue of the
//    same text plus its first highlighted frame (the ratio is printed).

import { readdirSync, readFileSync, statSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { spawn, execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { LineTokenCache, SlicedHighlighter, SLICE_MS } from '../../web/editor/highlight/cache.js';
import { percentile } from '../kit.mjs';
import { sleep, until } from '../../tests/wait-kit.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const fmt = (ms) => `${ms.toFixed(1)} ms`;

function cSource(chars) {
  const parts = [];
  let total = 0;
  const walk = (dir, depth) => {
    let entries;
    try {
      entries = readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1));
    } catch {
      return;
    }
    for (const e of entries) {
      if (total >= chars) return;
      const p = join(dir, e.name);
      if (e.isDirectory() && depth < 6) walk(p, depth + 1);
      else if (e.isFile() && p.endsWith('.h')) {
        try {
          if (statSync(p).size > 4 << 20) continue;
          const s = readFileSync(p, 'utf8');
          parts.push(s);
          total += s.length;
        } catch {
          // unreadable header: skip it
        }
      }
    }
  };
  walk('/usr/include', 0);
  if (!total) (parts.push('int main(void) { /* nothing */ return 0; }\n'), (total = 40));
  let text = parts.join('\n');
  while (text.length < chars) text += '\n' + text;
  return text.slice(0, chars);
}

// ---- 1. full highlighting in slices ----

function fullHighlight() {
  const text = cSource(32000000);
  const lines = text.split('\n');
  const cache = new LineTokenCache('c');
  const slices = [];
  let pending = null;
  const driver = new SlicedHighlighter({ schedule: (fn) => (pending = fn), cancel: () => (pending = null) });
  const start = performance.now();
  for (;;) {
    const t = performance.now();
    const done = driver.pass(cache, (i) => lines[i], lines.length, lines.length - 1);
    slices.push(performance.now() - t);
    if (done) break;
    const next = pending;
    pending = null;
    if (!next) break;
    next();
  }
  const total = performance.now() - start;
  console.log('Full highlighting of a 32,000,000-character C text (%d lines):', lines.length);
  console.log('  total %s in %d slices of at most %d ms; longest slice %s', fmt(total), slices.length, SLICE_MS, fmt(Math.max(...slices)));
}

// ---- 2. the real window ----

const PAGE_TEXT = `
  window.__benchText = (chars, lines) => {
    const base = [
      '/* a block comment about the code below */',
      'static int counter_' + '%d' + ' = 42; // a line comment',
      'int add(int a, int b) { return a + b; }',
      '\\tconst char *name = "a string value";',
      '#define LIMIT 100',
    ];
    const out = [];
    let n = 0;
    for (let i = 0; lines ? out.length < lines : n < chars; i++) {
      const l = base[i % base.length].replace('%d', String(i));
      out.push(l);
      n += l.length + 1;
    }
    const t = out.join('\\n');
    return lines ? t : t.slice(0, chars);
  };
  window.__editor = () => document.querySelector('#app').editorApp.active.editor;
`;

async function waitEditor(app) {
  await until(
    () =>
      app.script(`const h = document.querySelector('.editor-host');
      return !!(h && document.querySelector('#app').editorApp?.active) && document.querySelector('#app').dataset.boot === 'native';`),
    'an editor in the window',
    60000,
    100,
  );
}

// setValue of a text of `chars` characters; then frames until the lines in view are coloured.
async function timeSetValue(app, chars) {
  return app.asyncScript(
    `const done = arguments[arguments.length - 1];
    const ed = window.__editor();
    const text = window.__benchText(arguments[0], 0);
    ed.setLanguage('c');
    const t0 = performance.now();
    ed.setValue(text);
    const set = performance.now() - t0;
    const large = ed.isLarge();
    const frame = () => requestAnimationFrame(() => setTimeout(() => {
      const coloured = !!ed.el.querySelector('.tok-keyword, .tok-type, .tok-comment, .cm-line span[class^="tok-"], .tok-string');
      if (coloured || large || performance.now() - t0 > 20000) {
        done({ set, shown: performance.now() - t0, coloured, large });
      } else frame();
    }, 0));
    frame();`,
    chars,
  );
}

async function keystrokes(app, engine, lines) {
  await app.asyncScript(
    `const done = arguments[arguments.length - 1];
    const ed = window.__editor();
    ed.setLanguage('c');
    ed.setValue(window.__benchText(0, arguments[0]));
    ed.gotoLine(Math.ceil(arguments[0] / 2));
    setTimeout(done, 500);`,
    lines,
  );
  await app.typeKeys('.ed', '');
  await app.script(`window.__lat = [];
    if (!window.__latOn) document.addEventListener('keydown', (e) => {
      const t0 = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__lat.push(performance.now() - t0), 0));
    }, true);
    window.__latOn = true;`);
  // "x" and a blank in turn: no word grows long enough to open the completion list.
  const keys = 'x '.repeat(100);
  await app.pressKeys(keys, 40);
  await sleep(500);
  const info = await app.script(`const ed = window.__editor();
    return { lat: window.__lat, lines: ed.status().totalLines, large: ed.isLarge(), length: ed.status().length };`);
  const lat = info.lat.slice().sort((a, b) => a - b);
  console.log(
    '  %s: keystroke to painted frame, %d keys into the middle line of %d lines (%d chars%s): median %s, p99 %s, max %s',
    engine,
    lat.length,
    info.lines,
    info.length,
    info.large ? ', large: no colours' : '',
    fmt(percentile(lat, 50)),
    fmt(percentile(lat, 99)),
    fmt(lat[lat.length - 1] ?? NaN),
  );
  return percentile(lat, 50);
}

async function windowFigures() {
  let harness;
  try {
    harness = await import('../../tests/window/harness.mjs');
  } catch (err) {
    console.log('Window figures skipped: %s', err.message);
    return null;
  }
  const results = {};
  for (const engine of ['cm6', 'classic']) {
    const app = await harness.launchApp();
    try {
      await waitEditor(app);
      if (engine !== 'cm6') {
        await app.script(`localStorage.setItem('torvane.editorEngine', JSON.stringify(arguments[0])); location.reload();`, engine);
        await sleep(500);
        await waitEditor(app);
      }
      await app.script(PAGE_TEXT);
      const kind = await app.script(`return window.__editor().el.querySelector('.cm-editor') ? 'cm6' : 'classic';`);
      if (kind !== engine) {
        console.log('  %s: this build has no such engine; skipped', engine);
        continue;
      }
      console.log('In the window, engine %s:', engine);
      for (const mb of [10, 100]) {
        let r;
        try {
          r = await timeSetValue(app, mb * 1000000);
        } catch (err) {
          console.log('  setValue of %d MB: no answer from the page (%s)', mb, err.message);
          break;
        }
        console.log(
          '  setValue of %d MB: %s; %s %s',
          mb,
          fmt(r.set),
          r.large ? 'large text (no colours), first frame after' : r.coloured ? 'lines in view coloured after' : 'no colours after',
          fmt(r.shown),
        );
        if (mb === 10) results[engine] = r.shown;
      }
      for (const lines of [10, 1000000]) {
        try {
          await keystrokes(app, engine, lines);
        } catch (err) {
          console.log('  %s: keystrokes in %d lines: no answer from the page (%s)', engine, lines, err.message);
        }
      }
    } finally {
      await app.close();
    }
  }
  return results;
}

// ---- 3. gedit ----

async function geditOpen(chars) {
  try {
    execFileSync('which', ['gedit'], { stdio: 'ignore' });
  } catch {
    console.log('gedit is not installed; no comparison');
    return null;
  }
  const dir = mkdtempSync(join(tmpdir(), 'tv-bench-'));
  const file = join(dir, 'bench.c');
  writeFileSync(file, cSource(chars));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x840x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve) => xvfb.stdio[3].once('data', (d) => resolve(':' + String(d).trim())));
  const env = { ...process.env, DISPLAY: display, HOME: dir, NO_AT_BRIDGE: '1', XDG_RUNTIME_DIR: dir };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const t0 = performance.now();
  const gedit = spawn('dbus-run-session', ['--', 'gedit', '--standalone', file], { env, stdio: 'ignore' });
  let shown = NaN;
  try {
    while (performance.now() - t0 < 60000) {
      const tree = execFileSync('xwininfo', ['-root', '-tree'], { env, encoding: 'utf8' });
      if (/"bench\.c[^"]*"/.test(tree)) {
        shown = performance.now() - t0;
        break;
      }
      await sleep(20);
    }
  } finally {
    gedit.kill('SIGKILL');
    xvfb.kill('SIGKILL');
    rmSync(dir, { recursive: true, force: true });
  }
  console.log('gedit: start and open a %d MB C file until its window shows the name: %s', chars / 1000000, fmt(shown));
  return shown;
}

fullHighlight();
const inWindow = args.includes('--no-window') ? null : await windowFigures();
const gedit = args.includes('--no-gedit') ? null : await geditOpen(10000000);
if (inWindow && gedit) {
  for (const [engine, ms] of Object.entries(inWindow)) {
    console.log('10 MB: Torvane %s setValue to coloured frame %s vs gedit start and open %s: ratio %s', engine, fmt(ms), fmt(gedit), (ms / gedit).toFixed(2));
  }
}
void here;
