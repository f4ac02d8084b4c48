// Idle beside gedit, in the same run on one Xvfb display: each program opens
// the same 1,000-line file, is left 15 s without input, then for 30 s the CPU
// time (user + system, every thread) and the context switches of it and all
// its descendants (the web view's processes) are counted from /proc. Prints
// the share of one core, the switches a second and each process's part for
// both, and the ratio; asserts nothing. The load average is printed with it.
// The editor runs twice: as the desktop sets it up, and with the desktop's
// caret blink switched off (gtk-cursor-blink=false in GTK's settings.ini), so
// the blink's own share shows. The floor beside them is the bare GTK +
// WebKitGTK window (bench/startup/bare_window.c) showing the same lines in a focused
// editable element, its caret blinking.
// The quiet time starts once the window's title names the file (under load a
// start can take longer than the quiet time), and xdotool finds it.
// Usage: [TORVANE_BEFORE=old/torvane] node bench/startup/idle-window.mjs [settle-seconds] [measure-seconds]   (build first: scripts/build.sh)
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BINARY, startBus, startDisplay } from '../../tests/window/harness.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const here = dirname(fileURLToPath(import.meta.url));

const SETTLE_S = Number(process.argv[2] || 15);
const MEASURE_S = Number(process.argv[3] || 30);
const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

function descendants(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {}
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) for (const [pid, ppid] of parents) if (ppid === all[i]) all.push(pid);
  return all;
}

// {pid: {name, cpu (s), switches}} for the tree under root.
function sample(root) {
  const out = {};
  for (const pid of descendants(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cpu = (Number(f[11]) + Number(f[12])) / TICK;
      let switches = 0;
      const threads = {};
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const status = readFileSync(`/proc/${pid}/task/${tid}/status`, 'utf8');
        let n = 0;
        for (const m of status.matchAll(/_ctxt_switches:\s+(\d+)/g)) n += Number(m[1]);
        switches += n;
        const comm = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
        threads[`${comm} ${tid}`] = n;
      }
      out[pid] = { name, cpu, switches, threads };
    } catch {}
  }
  return out;
}

// Resolves once a window whose title holds `name` shows on the display:
// under load a start can take longer than the quiet time itself.
function windowShown(name, env) {
  return new Promise((resolveShown) => {
    const search = spawn('xdotool', ['search', '--sync', '--onlyvisible', '--name', name], { env, stdio: 'ignore' });
    const giveUp = setTimeout(() => search.kill(), 180000);
    search.on('exit', () => {
      clearTimeout(giveUp);
      resolveShown();
    });
  });
}

async function idle(label, command, args, env, title) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'ignore'] });
  await windowShown(title, env); // the start itself (the title names the file once it is open)
  await sleep(SETTLE_S * 1000 + 1000); // then the quiet time
  const before = sample(child.pid);
  const t0 = performance.now();
  await sleep(MEASURE_S * 1000);
  const after = sample(child.pid);
  const seconds = (performance.now() - t0) / 1000;
  child.kill('SIGTERM');
  await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
  let cpu = 0;
  let switches = 0;
  const parts = [];
  for (const [pid, a] of Object.entries(after)) {
    const b = before[pid] || { cpu: 0, switches: 0, threads: {} };
    const c = a.cpu - b.cpu;
    // Threads that ended meanwhile take their counts with them: only those in both samples count.
    let s = 0;
    for (const [t, n] of Object.entries(a.threads)) s += n - (b.threads[t] ?? 0);
    cpu += c;
    switches += s;
    if (c <= 0 && s <= 0) continue;
    // The threads that woke most, by name.
    const woke = Object.entries(a.threads)
      .map(([t, n]) => [t.replace(/ \d+$/, ''), n - (b.threads?.[t] ?? 0)])
      .filter(([, n]) => n > 0)
      .sort((x, y) => y[1] - x[1])
      .slice(0, 4)
      .map(([t, n]) => `${t} ${(n / seconds).toFixed(1)}/s`);
    parts.push(`${a.name} ${((100 * c) / seconds).toFixed(3)}% ${(s / seconds).toFixed(1)}/s [${woke.join(', ')}]`);
  }
  const share = (100 * cpu) / seconds;
  console.log(
    `${label.padEnd(8)} ${Math.round(cpu * 1000)} ms CPU in ${seconds.toFixed(0)} s, ${share.toFixed(3)}% of a core, ` +
      `${(switches / seconds).toFixed(1)} switches/s  (${parts.join('; ')})`,
  );
  return { share, rate: switches / seconds };
}

const display = await startDisplay();
const bus = await startBus();
const home = mkdtempSync(join(tmpdir(), 'tv-bench-idle-'));
const file = join(home, 'lines.c');
writeFileSync(file, Array.from({ length: 1000 }, (_, i) => `int value_${i} = ${i}; /* line ${i} */`).join('\n') + '\n');
const env = {
  PATH: process.env.PATH,
  HOME: home,
  USER: process.env.USER || 'root',
  LANG: 'C.UTF-8',
  DISPLAY: display.display,
  DBUS_SESSION_BUS_ADDRESS: bus.address,
  XDG_RUNTIME_DIR: home,
  NO_AT_BRIDGE: '1',
};
try {
  console.log(
    `idle: ${SETTLE_S} s quiet, then ${MEASURE_S} s counted; load ${loadavg()
      .map((l) => l.toFixed(1))
      .join(' ')}`,
  );
  const out = join(resolve(here, '../..'), 'build/bench-idle');
  mkdirSync(out, { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('cc', ['-O2', '-o', join(out, 'bare_window'), join(here, 'bare_window.c'), ...flags]);
  const page = join(out, 'idle.html');
  const lines = readFileSync(file, 'utf8')
    .split('\n')
    .map((l) => `<div>${l.replace(/&/g, '&amp;').replace(/</g, '&lt;')}</div>`)
    .join('');
  writeFileSync(
    page,
    `<!doctype html><body style="margin:0;font:13px monospace"><div id="e" contenteditable="true" spellcheck="false">${lines}</div><script>const e = document.getElementById("e"); e.focus(); getSelection().collapse(e.firstChild, 0);</script></body>`,
  );
  const bare = await idle('bare', join(out, 'bare_window'), [page], env, 'bare');
  // TORVANE_BEFORE=path/to/an/older/torvane adds its row, in the same run.
  if (process.env.TORVANE_BEFORE) await idle('before', resolve(process.env.TORVANE_BEFORE), [file], env, 'lines.c');
  const t = await idle('torvane', BINARY, [file], env, 'lines.c');
  const still = mkdtempSync(join(tmpdir(), 'tv-bench-idle-still-'));
  mkdirSync(join(still, '.config/gtk-3.0'), { recursive: true });
  writeFileSync(join(still, '.config/gtk-3.0/settings.ini'), '[Settings]\ngtk-cursor-blink=false\n');
  await idle('no blink', BINARY, [file], { ...env, HOME: still, XDG_RUNTIME_DIR: still }, 'lines.c');
  rmSync(still, { recursive: true, force: true });
  let g = null;
  try {
    execFileSync('sh', ['-c', 'command -v gedit'], { stdio: 'ignore' });
    g = await idle('gedit', 'gedit', ['--standalone', file], env, 'lines.c');
  } catch {
    console.log('gedit    (not installed)');
  }
  const goal = 0.1;
  const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'no floor to divide by');
  console.log(
    `torvane ${t.share.toFixed(3)}% against the goal ${goal}%: ${(t.share / goal).toFixed(2)}x; ` +
      `against the bare window ${bare.share.toFixed(3)}%: ${ratio(t.share, bare.share)}` +
      (g ? `; gedit ${g.share.toFixed(3)}%, ${g.rate.toFixed(1)} switches/s: ${ratio(t.share, g.share)} its CPU, ${ratio(t.rate, g.rate)} its switches` : ''),
  );
  console.log(
    `load after ${loadavg()
      .map((l) => l.toFixed(1))
      .join(' ')}`,
  );
} finally {
  bus.child.kill();
  display.child.kill();
  rmSync(home, { recursive: true, force: true });
}
