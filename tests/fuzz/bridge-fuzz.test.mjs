// A seeded fuzz run through the real bridge against the sanitizer build of
// the program (build/fuzz, AddressSanitizer and UndefinedBehaviorSanitizer):
// every command of the table, and the window operations, called from the
// page with random and malformed arguments: wrong types, missing keys, huge
// and negative numbers, deep nesting, long texts, NUL bytes, special files.
// The process must live, every call must answer within a time bound, the
// sanitizers must stay silent, and descriptors and memory must come back.
//
// Calls that change files only ever name paths inside the run's own folder
// (or paths that are refused before any work), so the run cannot touch
// anything else on the machine.
//
//   TORVANE_BINARY=build/fuzz/torvane node --test tests/fuzz/
//   TORVANE_FUZZ_SEED=1234 TORVANE_FUZZ_ROUNDS=20 ...   (another seed, more calls)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, readlinkSync, symlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp, BINARY } from '../window/harness.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const SEED = Number(process.env.TORVANE_FUZZ_SEED || 20261216);
const ROUNDS = Number(process.env.TORVANE_FUZZ_ROUNDS || 12); // calls per command
const CALL_LIMIT_MS = 20000; // a call that takes longer has not answered
const SANITIZER = /AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer|runtime error:/;

// Every command of the table and every window operation the shell carries
// out, read from the sources so that a new command is fuzzed at once. The
// automation-only test_* commands and the few listed below are left out.
function commandNames() {
  const names = new Set();
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.cpp')) {
        const text = readFileSync(full, 'utf8');
        for (const m of text.matchAll(/table\.add\("([a-z_]+)"/g)) if (!m[1].startsWith('test_')) names.add(m[1]);
        for (const m of text.matchAll(/name == "(plugin:[a-z-]+\|[a-z_]+)"/g)) names.add(m[1]);
      }
    }
  };
  walk(join(ROOT, 'src'));
  // Ending the window, the system's print dialog, and starting other
  // programs on random files or addresses are not for a fuzz run.
  for (const name of ['plugin:window|close', 'plugin:window|destroy', 'print_page', 'sys_open', 'sys_open_url', 'sys_run', 'sys_terminal']) names.delete(name);
  return [...names].sort();
}

// A small seeded generator (mulberry32), so a failing run can be repeated.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (xs) => xs[int(xs.length)];
  return { next, int, pick, chance: (p) => next() < p };
}

const segmentsOf = (abs) => abs.split('/').filter(Boolean);
const nested = (depth) => {
  let v = [];
  for (let i = 0; i < depth; i++) v = [v];
  return v;
};

test('the bridge survives random and malformed calls of every command', { timeout: 15 * 60 * 1000 }, async () => {
  console.log(`fuzz seed ${SEED}, ${ROUNDS} calls per command, binary ${BINARY}`);
  const app = await launchApp({
    env: {
      ASAN_OPTIONS: 'detect_leaks=0:halt_on_error=1:quarantine_size_mb=16:allocator_release_to_os_interval_ms=500',
      UBSAN_OPTIONS: 'print_stacktrace=1:halt_on_error=1',
    },
    beforeStart: ({ home }) => {
      const box = join(home, 'fuzz');
      mkdirSync(join(box, 'sub'), { recursive: true });
      writeFileSync(join(box, 'a.txt'), 'hello\n');
      writeFileSync(join(box, 'sub', 'b.txt'), 'x'.repeat(100000));
      writeFileSync(join(box, 'empty'), '');
      symlinkSync('a.txt', join(box, 'link'));
      symlinkSync('link2', join(box, 'loop'));
      symlinkSync('loop', join(box, 'link2'));
      execFileSync('mkfifo', [join(box, 'fifo')]);
    },
  });
  try {
    const rng = generator(SEED);
    const box = segmentsOf(join(app.home, 'fuzz'));
    const names = ['a.txt', 'sub', 'b.txt', 'empty', 'link', 'loop', 'fifo', 'new.txt', 'x'.repeat(300), 'é.txt', 'a b'];
    const badSegments = ['', '..', 'a/b', 'x\u0000y', '/'];
    const texts = ['', 'a', 'C', 'c', '.', '..', '/', 'a/b', 'x\u0000y', 'é', '🙂', '\uD800', '%00', 'x'.repeat(100000), 'ab'.repeat(5000)];
    const numbers = [0, 1, -1, 7, 4294967295, 4294967296, 2 ** 53, -(2 ** 53), 1.5, -0.5, 1e308, -1e308, 18446744073709551615];
    // Read-only places, special files among them. pagemap reports a size of 0
    // and never ends: it is read with a limit only, and never hashed.
    const readOnly = [['proc', 'self', 'status'], ['dev', 'null'], ['dev', 'zero'], ['proc', 'self', 'fd'], ['sys', 'kernel'], ['etc', 'hostname'], []];
    const badDrives = ['', 'CC', '1', 'é', '\u0000', 'C:'];

    const anyValue = (depth = 0) => {
      switch (rng.int(depth > 2 ? 4 : 9)) {
        case 0:
          return rng.pick(texts);
        case 1:
          return rng.pick(numbers);
        case 2:
          return rng.chance(0.5);
        case 3:
          return null;
        case 4:
          return Array.from({ length: rng.int(4) }, () => anyValue(depth + 1));
        case 5:
          return Object.fromEntries(Array.from({ length: rng.int(4) }, () => [rng.pick(['drive', 'path', 'op', 'x', '']), anyValue(depth + 1)]));
        case 6:
          return nested(rng.pick([255, 300, 1000]));
        case 7:
          return { __channel: rng.pick([0, 1, 99999, -1, 'x', 1.5]) };
        default:
          return Array.from({ length: rng.int(3) }, () => rng.pick(texts));
      }
    };
    const sandboxPath = () => {
      const p = [...box];
      for (let i = 0, n = 1 + rng.int(2); i < n; i++) p.push(rng.pick(names));
      return p;
    };
    // A path for a call that changes files: inside the run's folder, or one
    // that resolution refuses at its first segment.
    const safePath = () => (rng.chance(0.8) ? sandboxPath() : [rng.pick(badSegments), ...sandboxPath()]);
    const readPath = (allowEndless) => {
      const r = rng.int(10);
      if (r < 5) return sandboxPath();
      if (r < 8) return rng.pick(readOnly);
      if (r < 9 && allowEndless) return ['proc', 'self', 'pagemap'];
      return [rng.pick(badSegments), 'x'];
    };
    const drive = (destructive) => (rng.chance(0.85) ? rng.pick(['C', 'c']) : destructive ? rng.pick(badDrives) : rng.pick([...badDrives, 'Q', 'd']));
    const op = () => (rng.chance(0.8) ? 1 + rng.int(1000) : rng.pick(numbers));
    const limit = () => rng.pick([null, 0, 1, 10, 4096, 1 << 20, undefined]);

    // The well-formed shape of each command's arguments (mutated below).
    const shapes = {
      fs_info: () => ({}),
      cli_args: () => ({}),
      fs_list: () => ({ drive: drive(false), path: readPath(false) }),
      fs_stat: () => ({ drive: drive(false), path: readPath(true) }),
      fs_space: () => ({ drive: drive(false), path: readPath(false) }),
      fs_abs: () => ({ drive: drive(false), path: readPath(true) }),
      fs_read: () => {
        const l = limit();
        return { drive: drive(false), path: readPath(l !== null && l !== undefined), limit: l };
      },
      fs_read_range: () => ({
        drive: drive(false),
        path: readPath(true),
        offset: rng.pick([0, 1, 5, 1 << 30, -1, 2 ** 53]),
        len: rng.pick([0, 1, 100, 1 << 20, -1, 2 ** 53]),
      }),
      fs_hash: () => ({ drive: drive(true), path: safePath(), op: op() }),
      fs_scan_lines: () => ({
        drive: drive(false),
        path: readPath(true),
        from: rng.pick([0, 1, 5, 2 ** 53, -1]),
        to: rng.pick([0, 1, 100, 1 << 20, 2 ** 53, -1]),
        breaks: rng.pick([0, 999, 2 ** 53]),
        every: rng.pick([1, 1000, 0, -1]),
        encoding: rng.pick(['utf-8', 'utf-16le', 'utf-16be', '', 7]),
        op: op(),
        progress: { __channel: 1 + rng.int(5) },
      }),
      fs_du: () => ({ drive: drive(true), path: safePath(), op: op() }),
      fs_mkdir: () => ({ drive: drive(true), path: safePath() }),
      fs_remove: () => ({ drive: drive(true), path: safePath(), trash: rng.chance(0.5) }),
      fs_abort_write: () => ({ drive: drive(true), path: safePath(), tag: rng.pick(['t1', '', 'a-b', 'x'.repeat(40), 'k3x9']) }),
      fs_clean_parts: () => ({ drive: drive(true), path: safePath() }),
      fs_rename: () => ({ fd: drive(true), fp: safePath(), td: drive(true), tp: safePath() }),
      fs_copy: () => ({ fd: drive(true), fp: safePath(), td: drive(true), tp: safePath(), op: op(), progress: { __channel: 1 + rng.int(5) } }),
      git_info: () => ({ drive: drive(false), path: readPath(false) }),
      backup_get: () => ({ key: rng.pick(texts), time: rng.pick([true, false, undefined, 1]) }),
      backup_put: () => ({ key: rng.pick(texts), text: rng.pick(texts), time: rng.pick([undefined, 0, 1.7e12, -1, 2 ** 64]) }),
      backup_delete: () => ({ key: rng.pick(texts) }),
      fs_locate: () => ({
        paths: Array.from({ length: rng.int(4) }, () => rng.pick(['/', '/tmp', 'relative', '/proc/self/pagemap', '', 'x'.repeat(5000), '/a/../..//./b'])),
      }),
      watch_set: () => ({ files: Array.from({ length: rng.int(4) }, () => ({ drive: drive(false), path: readPath(true) })) }),
      fs_cancel: () => ({ op: op() }),
      fs_op_done: () => ({ op: op() }),
      'plugin:event|listen': () => ({ event: rng.pick(['tv-fuzz', 'bad name!', '', 'é:ok']) }),
      'plugin:event|unlisten': () => ({ event: rng.pick(['tv-fuzz', 'bad name!', '']) }),
      'plugin:event|emit': () => ({ event: rng.pick(['tv-fuzz', 'bad name!', '']), payload: anyValue() }),
      'plugin:event|emit_to': () => ({ event: rng.pick(['tv-fuzz', 'x']), target: anyValue(), payload: anyValue() }),
      'plugin:window|set_title': () => ({ value: rng.pick(texts), title: anyValue() }),
      'plugin:webview|set_webview_zoom': () => ({ value: rng.pick([...numbers, NaN, '2']), zoom: anyValue() }),
    };
    // A raw chunk of a save: random bytes, a header that is often broken.
    const writeCall = () => {
      const header = {
        drive: drive(true),
        path: safePath(),
        tag: rng.pick(['t1', 'k3x9', '', 'a-b']),
        append: rng.chance(0.3),
        last: rng.chance(0.7),
        mtime: rng.pick([0, -1, 1.7e12, 1e308]),
      };
      for (const key of Object.keys(header)) if (rng.chance(0.1)) header[key] = anyValue(2);
      if (rng.chance(0.1)) delete header[rng.pick(Object.keys(header))];
      let value = encodeURIComponent(JSON.stringify(header));
      if (rng.chance(0.15)) value = rng.pick(['', '%', '%FF%FE', '{', '%7B%22drive%22', 'x'.repeat(10000), encodeURIComponent(JSON.stringify(nested(300)))]);
      const headers = rng.chance(0.05) ? {} : { 'x-qm': value };
      return { cmd: 'fs_write', raw: Array.from({ length: rng.pick([0, 1, 100, 70000]) }, () => rng.int(256)), headers };
    };
    const mutate = (args) => {
      const out = { ...args };
      for (const key of Object.keys(out)) {
        const r = rng.next();
        if (r < 0.08) delete out[key];
        else if (r < 0.16 && !['path', 'fp', 'tp', 'drive', 'fd', 'td'].includes(key)) out[key] = anyValue();
        else if (r < 0.2 && ['path', 'fp', 'tp'].includes(key)) out[key] = rng.pick([null, 7, 'C', {}, nested(300), [1, 2]]);
      }
      if (rng.chance(0.1)) out[rng.pick(['extra', 'st', '__proto__x'])] = anyValue();
      return out;
    };

    const commands = commandNames();
    assert.ok(commands.includes('fs_read') && commands.includes('plugin:event|emit'), commands.join(' '));
    const calls = [];
    for (let round = 0; round < ROUNDS; round++) {
      for (const cmd of commands) {
        if (cmd === 'fs_write') calls.push(writeCall());
        else if (shapes[cmd]) calls.push({ cmd, args: rng.chance(0.7) ? mutate(shapes[cmd]()) : shapes[cmd]() });
        else calls.push({ cmd, args: rng.chance(0.5) ? {} : { value: anyValue(), x: anyValue() } });
      }
      if (rng.chance(0.5)) calls.push({ cmd: 'fs_read', args: { drive: 'C', path: ['proc', 'self', 'pagemap'], limit: 65536 } });
      calls.push({ cmd: rng.pick(['Fs_read', 'fs_read ', 'nope', 'fs_\u0000read']), args: {} });
    }

    const pid = app.process.pid;
    const fdTargets = () =>
      readdirSync(`/proc/${pid}/fd`).map((f) => {
        try {
          return readlinkSync(`/proc/${pid}/fd/${f}`);
        } catch {
          return 'gone';
        }
      });
    // While raw bodies travel through the loopback byte server, that server
    // keeps one socket per request the client closes (a known fault of that
    // server, which the extension-based byte path replaces): its sockets are
    // then left out of the count, and everything else is still counted.
    const csp = await app.asyncScript(`const done = arguments[0];
      fetch("/index.html").then((r) => done(r.headers.get("content-security-policy") || ""), () => done(""));`);
    const loopback = /http:\/\/127\.0\.0\.1:\d+/.test(csp);
    if (loopback) console.log('sockets are not counted: this build still carries raw bytes through the loopback server');
    // WebKit's memory-pressure monitor opens the kernel's memory figures once,
    // whenever it first looks (under load, at any moment of the run), and keeps
    // them open: those are not descriptors of ours.
    const monitor = (t) => /^\/proc\/(meminfo|zoneinfo|\d+\/cgroup)$/.test(t) || t.startsWith('/sys/fs/cgroup/');
    const counted = (targets) => targets.filter((t) => !monitor(t) && !(loopback && t.startsWith('socket:')));
    const descriptors = () => counted(fdTargets()).length;
    const rssKiB = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
    const runCalls = (batch) =>
      app.asyncScript(
        // As one JSON text: the driver's own JSON reader refuses lone
        // surrogates and deep nesting, the page's does not.
        `const [calls, limit, done] = [JSON.parse(arguments[0]), arguments[1], arguments[2]];
        const T = window.__TORVANE__;
        const one = async (c) => {
          const t = performance.now();
          let timer;
          const late = new Promise((r) => { timer = setTimeout(() => r({ late: true }), limit); });
          const call = (c.raw ? T.invoke(c.cmd, new Uint8Array(c.raw), { headers: c.headers }) : T.invoke(c.cmd, c.args))
            .then(() => ({ ok: true }), (e) => ({ ok: false, error: String(e).slice(0, 200) }));
          const r = await Promise.race([call, late]);
          clearTimeout(timer);
          return { cmd: c.cmd, ms: performance.now() - t, ...r };
        };
        Promise.all(calls.map(one)).then(done, (e) => done([{ cmd: "batch", late: true, error: String(e) }]));`,
        JSON.stringify(batch),
        CALL_LIMIT_MS,
      );

    // The first half of the calls also warms up what is made once (watchers,
    // caches, WebKit's own memory monitor and connections); the level is
    // taken after it, and the second half must end at the same level.
    const results = [];
    const half = Math.ceil(calls.length / 16) * 8;
    for (let i = 0; i < half; i += 8) results.push(...(await runCalls(calls.slice(i, i + 8))));
    await app.invoke('watch_set', { files: [] });
    await new Promise((r) => setTimeout(r, 1500));
    const fdsBefore = descriptors();
    const targetsBefore = fdTargets();
    const rssBefore = rssKiB();
    for (let i = half; i < calls.length; i += 8) results.push(...(await runCalls(calls.slice(i, i + 8))));
    const late = results.filter((r) => r.late);
    assert.deepEqual(late, [], 'calls that did not answer in time');
    assert.equal(app.process.exitCode, null, `the process ended: ${app.stderr.slice(-2000)}`);
    assert.equal(app.process.signalCode, null, `the process was killed: ${app.stderr.slice(-2000)}`);
    assert.equal((await app.invoke('fs_info')).platform, 'linux');

    // Back to the level: watchers dropped, answers sent, buffers freed.
    await app.invoke('watch_set', { files: [] });
    await new Promise((r) => setTimeout(r, 1500));
    const fdsAfter = descriptors();
    const rssAfter = rssKiB();
    const answered = results.filter((r) => r.ok).length;
    console.log(
      `${results.length} calls (${answered} answered with a value, the rest with a sentence); ` +
        `descriptors ${fdsBefore} -> ${fdsAfter}; resident memory ${Math.round(rssBefore / 1024)} -> ${Math.round(rssAfter / 1024)} MiB`,
    );
    const added = counted(fdTargets()).filter((t) => !targetsBefore.includes(t));
    assert.ok(fdsAfter <= fdsBefore + 2, `descriptors grew from ${fdsBefore} to ${fdsAfter}; new: ${added.join(' ')}`);
    assert.ok(rssAfter <= rssBefore + 200 * 1024, `resident memory grew from ${rssBefore} KiB to ${rssAfter} KiB`);
    assert.doesNotMatch(app.stderr, SANITIZER);
  } finally {
    await app.close();
  }
});
