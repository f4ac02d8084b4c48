// Kill -9 at random moments while typing, then start again over the same
// home and see how much text came back. Not part of any test suite.
//
// The page types one line every 50 ms; each line holds the time it was
// typed. At a random moment the typing stops and the program is killed at
// once. Every other run first mounts a 128 KiB tmpfs over the backup folder
// and pastes 300 KB somewhere in the middle, so the backups fall back to the
// web view's storage while an older copy stays in the folder (these runs are
// skipped where mount fails, e.g. not as root).
//
// For each run it prints the characters lost (typed before the kill but not
// restored), how long before the kill the oldest of them was typed (runs
// above 1.5 s are counted), and whether the restore was out of order: older
// than a backup the first run had already written, or not a prefix of what
// was typed.
//
// A third of the runs (where mount works) type with the web view's own
// storage folder full instead: a 4 MiB tmpfs over it, filled once the page
// has started, so the tab list cannot be stored and the next start offers
// the backups it does not name; the run takes the offer.
//
// The peer is Vim (when installed) in a terminal: the same lines at the
// same pace for the same time, kill -9, then `vim -r` from its swap file.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/kill-stress.mjs [runs=50]
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { median } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const runs = Number(process.argv[2]) || 50;
const LIMIT_MS = 1500;
const PASTE = 'pasted line of text that the backup folder has no room for\n'.repeat(5200);

function canMount() {
  const probe = mkdtempSync(join(tmpdir(), 'tv-mount-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=128k', 'tmpfs', probe], { stdio: 'pipe' });
    execFileSync('umount', [probe], { stdio: 'pipe' });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(probe, { recursive: true, force: true });
  }
}
const mountable = canMount();

async function ready(app) {
  for (let i = 0; i < 300; i++) {
    const boot = await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`).catch(() => null);
    if (boot === 'native') return;
    await sleep(100);
  }
  throw new Error('the page did not start');
}

function hasVim() {
  try {
    execFileSync('vim', ['--version'], { stdio: 'pipe' });
    return true;
  } catch {
    return false;
  }
}
const vim = hasVim();

// One run of the peer: Vim in a terminal typing lines for `ms`, killed, recovered.
async function vimTrial(ms) {
  const dir = mkdtempSync(join(tmpdir(), 'tv-vim-'));
  const file = join(dir, 'f.txt');
  try {
    const term = spawn('script', ['-qfc', `echo $$ > ${dir}/pid; exec vim -u NONE -N -i NONE --noplugin ${file}`, '/dev/null'], {
      stdio: ['pipe', 'ignore', 'ignore'],
      env: { ...process.env, TERM: 'xterm' },
    });
    for (let i = 0; i < 100 && !existsSync(join(dir, '.f.txt.swp')); i++) await sleep(50);
    term.stdin.write('i');
    let typed = '';
    const marks = [];
    const typer = setInterval(() => {
      const line = Date.now() + '\n';
      typed += line;
      marks.push([typed.length, Date.now()]);
      term.stdin.write(line.replace('\n', '\r'));
    }, 50);
    await sleep(ms);
    clearInterval(typer);
    const stopAt = Date.now();
    process.kill(Number(readFileSync(join(dir, 'pid'), 'utf8')), 'SIGKILL');
    await new Promise((r) => (term.exitCode !== null ? r() : term.on('exit', r)));
    const out = join(dir, 'back.txt');
    try {
      execFileSync('vim', ['-u', 'NONE', '-N', '-i', 'NONE', '-es', '-r', file, '-c', `w! ${out}`, '-c', 'qa!'], { stdio: 'pipe', timeout: 20000 });
    } catch {
      // Ex mode answers 1 after the recovery message
    }
    const back = existsSync(out) ? readFileSync(out, 'utf8') : '';
    return { typed, back, marks, stopAt };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Unmounts `dir`, waiting while the web engine of a killed run still has
// files open there; lazily at last, so the folder can go either way.
async function unmount(dir) {
  const end = performance.now() + 20000;
  for (;;) {
    try {
      execFileSync('umount', [dir], { stdio: 'pipe' });
      return;
    } catch (err) {
      if (/not mounted/.test(String(err.stderr))) return;
      if (performance.now() > end) break;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  try {
    execFileSync('umount', ['-l', dir], { stdio: 'pipe' });
  } catch {
    // not mounted
  }
}

const APP = `const app = document.querySelector('#app').editorApp;`;

function commonPrefix(a, b) {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

// Characters lost, how old the oldest of them was at the kill (`marks`
// are [end offset, time] of each insertion), and whether the text that came
// back is not a prefix of what was typed or older than `confirmed`.
function measure(typed, text, marks, stopAt, confirmed = '') {
  const same = commonPrefix(text, typed);
  const lost = typed.length - same;
  const first = marks.find(([end]) => end > same);
  return {
    lost,
    lostMs: lost && first ? stopAt - first[1] : 0,
    outOfOrder: same < text.length || text.length < confirmed.length,
  };
}

const results = { plain: [], full: [], webfull: [], vim: [] };
for (let run = 1; run <= runs; run++) {
  const mode = mountable ? ['plain', 'full', 'webfull'][run % 3] : 'plain';
  let folder = null;
  const first = await launchApp({
    keepHome: true,
    beforeStart: ({ home, dataDir }) => {
      if (mode === 'plain') return;
      folder = mode === 'full' ? join(dataDir, 'backups') : join(home, '.local/share/torvane');
      mkdirSync(folder, { recursive: true });
      execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${mode === 'full' ? '128k' : '4m'},mode=0700`, 'tmpfs', folder]);
    },
  });
  const home = first.home;
  try {
    await ready(first);
    if (mode === 'webfull') {
      try {
        execFileSync('dd', ['if=/dev/zero', `of=${join(folder, 'filler')}`, 'bs=64k'], { stdio: 'pipe' });
      } catch {
        // stops at "No space left on device"
      }
    }
    // The text of every put that completed, so a restore older than one of
    // them shows; the typer stops when asked.
    await first.script(`${APP}
      const ed = app.active.editor;
      ed.focus();
      window.confirmed = '';
      const put = app.session.store.put.bind(app.session.store);
      app.session.store.put = async (key, text) => {
        await put(key, text);
        const s = typeof text === 'string' ? text : text.sliceString(0);
        if (s.length >= window.confirmed.length) window.confirmed = s;
      };
      window.marks = [];
      window.typer = setInterval(() => { ed.setSelection(ed.getValue().length); ed.replaceSelection(Date.now() + '\\n'); window.marks.push([ed.getValue().length, Date.now()]); }, 50);
      return null;`);
    // Somewhere between 2 and 8 seconds of typing, the paste at a random point of it.
    const typing = 2000 + Math.random() * 6000;
    if (mode === 'full') {
      const pasteAt = typing * Math.random();
      await sleep(pasteAt);
      await first.script(
        `${APP} const ed = app.active.editor; ed.setSelection(ed.getValue().length); ed.replaceSelection(arguments[0]); window.marks.push([ed.getValue().length, Date.now()]); return null;`,
        PASTE,
      );
      await sleep(typing - pasteAt);
    } else {
      await sleep(typing);
    }
    const before = await first.script(`${APP}
      clearInterval(window.typer);
      return { typed: app.active.editor.getValue(), confirmed: window.confirmed, marks: window.marks, stopAt: Date.now() };`);
    first.process.kill('SIGKILL');
    await first.exited;
    await first.close();

    const second = await launchApp({ home, keepHome: true });
    try {
      await ready(second);
      for (let i = 0; i < 100; i++) {
        if (await second.script(`${APP} return !!app.session.sessionReady;`)) break;
        await sleep(100);
      }
      if (mode === 'webfull') {
        // The tab list was never stored: the start offers the backups; take them.
        for (let i = 0; i < 100; i++) {
          const took = await second.script(`const b = document.querySelector('.dialog .dlg-btns .btn.primary'); if (!b) return false; b.click(); return true;`);
          if (took) break;
          await sleep(100);
        }
        for (let i = 0; i < 100; i++) {
          if (await second.script(`${APP} return app.docs.some((d) => d.dirty);`)) break;
          await sleep(100);
        }
      }
      const text = await second.script(`${APP} return app.docs.map((d) => d.editor.getValue()).join('');`);
      const { lost, lostMs, outOfOrder } = measure(before.typed, text, before.marks, before.stopAt, before.confirmed);
      results[mode].push({ lost, lostMs, outOfOrder });
      console.log(
        `run ${run} (${mode}): ${text.length} of ${before.typed.length} characters back, ${lost} lost, ` +
          `the oldest ${lostMs} ms before the kill${outOfOrder ? ', OUT OF ORDER' : ''}`,
      );
      if (vim && mode === 'plain') {
        const peer = await vimTrial(typing);
        // Vim writes its last line's end and the empty line after it.
        const got = measure(peer.typed, peer.back.replace(/\n$/, ''), peer.marks, peer.stopAt);
        results.vim.push(got);
        console.log(`run ${run} (vim): ${got.lost} characters lost, the oldest ${got.lostMs} ms before the kill`);
      }
    } finally {
      await second.close();
    }
  } catch (err) {
    console.log(`run ${run} (${mode}): failed: ${err.message}`);
  } finally {
    if (folder) await unmount(folder);
    rmSync(home, { recursive: true, force: true });
  }
}

function report(name, list) {
  if (!list.length) return;
  const chars = list.map((r) => r.lost).sort((a, b) => a - b);
  const ms = list.map((r) => r.lostMs).sort((a, b) => a - b);
  const over = list.filter((r) => r.lostMs > LIMIT_MS).length;
  const disorder = list.filter((r) => r.outOfOrder).length;
  console.log(
    `${name}: ${list.length} runs; characters lost median ${median(chars)}, worst ${chars[chars.length - 1]}; ` +
      `oldest lost median ${median(ms)} ms, worst ${ms[ms.length - 1]} ms before the kill; older than ${LIMIT_MS} ms lost in ${over}; out of order ${disorder}`,
  );
}
console.log('');
if (!mountable) console.log('(mount failed here: no runs with a full backup folder or a full web storage folder)');
report('plain folder', results.plain);
report('full folder', results.full);
report('full web storage', results.webfull);
report('all', [...results.plain, ...results.full, ...results.webfull]);
if (vim) report('vim -r (peer, plain runs)', results.vim);
else console.log('(vim is not installed: no peer figures)');
const medianLost = (list) => median(list.map((r) => r.lost));
if (results.vim.length && results.plain.length) {
  console.log(
    `characters lost, median, Torvane / vim: ${medianLost(results.plain)} / ${medianLost(results.vim)} = ${(medianLost(results.plain) / Math.max(1, medianLost(results.vim))).toFixed(2)}`,
  );
}
