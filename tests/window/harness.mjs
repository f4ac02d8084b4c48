// Window-test harness: runs the real Torvane binary in a real window and
// drives it through WebKitWebDriver.
//
//   import { launchApp } from "./harness.mjs";
//   const app = await launchApp({ args: ["/tmp/a.txt"], env: { LANG: "C" } });
//   await app.script("return document.title");            // run script in the page (sync)
//   await app.asyncScript("arguments[0](42)");            // async script: call arguments[last] with the result
//   await app.invoke("fs_info");                          // a bridge command from the page; throws Error(sentence) on rejection
//   await app.text("#app");  await app.find("css")        // read the DOM
//   await app.typeKeys(".cm-content", "hello\uE007");     // W3C key codes: \uE007 Enter, \uE009 Ctrl ...
//   await app.keys("abc");                                // keys to the focused element, no click first
//   await app.chord("\uE009", "s");                       // Ctrl+S to the focused element
//   await app.pressKeys("abc", 40);                        // keys into the focused element, 40 ms apart
//   await app.screenshot("/tmp/shot.png");
//   await app.launchSecond(["x.txt"], { cwd })           // a second launch on the same display and bus -> {code, stdout, stderr}
//   app.home, app.dataDir, app.exe                        // the throw-away HOME and data folder
//   launchApp({ beforeStart: ({ home, dataDir }) => ... }) // prepare files before the program starts
//   launchApp({ duringStart: ({ launchSecond, nameOwned, display, pid }) => ... }) // runs while the program starts; app.duringStart is its promise
//   launchApp({ held: 'after-exec', duringStart: ({ resume }) => ... }) // the program waits, already started, until resume()
//   launchApp({ exe: "/tmp/copy/torvane" })                // another copy of the binary (portable mode)
//   launchApp({ keepHome: true }) then launchApp({ home })  // a restart over the same HOME and data folder
//   launchApp({ cwd: (home) => join(home, "work") })       // the working folder, here inside the throw-away HOME
//   launchApp({ manifest: {latest: "1.18.0"} })            // what the stand-in product web site's /update.json says
//   launchApp({ windowManager: true })                     // openbox on the display before the program starts
//   await app.close();
//
// Each app gets its own Xvfb display, its own session bus (dbus-daemon), a
// throw-away HOME and data folder, so test files can run in parallel.
// The binary is TORVANE_BINARY or build/app/torvane.
import { spawn } from 'node:child_process';
import { cpSync, copyFileSync, existsSync, mkdtempSync, rmSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { createServer as createHttpServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { sleep } from '../wait-kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
export const BINARY = process.env.TORVANE_BINARY ? resolve(process.env.TORVANE_BINARY) : join(ROOT, 'build/app/torvane');

// Copies the program into `dir`: the executable and the byte extension's
// folder "webext" that it loads from beside itself. Answers the new
// executable's path.
export function copyProgram(dir, binary = BINARY) {
  const exe = join(dir, 'torvane');
  copyFileSync(binary, exe);
  const webext = join(dirname(binary), 'webext');
  if (existsSync(webext)) cpSync(webext, join(dir, 'webext'), { recursive: true });
  return exe;
}

// Free loopback ports for programs that bind them later. A port the kernel
// picks for a listener that is then closed comes from the ephemeral range, so
// meanwhile it can become the local end of any outgoing connection on the
// machine; the program's bind then fails without a word (WebKit's inspector
// server simply never listens). So the ports come from below that range, each
// is checked by listening on it, and a file per port in the temporary folder,
// kept until this process exits, stops test files running side by side from
// taking the same one.
const PORTS_DIR = join(tmpdir(), 'torvane-test-ports');
const reservedPorts = [];
process.on('exit', () => {
  for (const file of reservedPorts) rmSync(file, { force: true });
});

function ephemeralLow() {
  try {
    return Number(readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || 32768;
  } catch {
    return 32768;
  }
}

function reservePort(port) {
  const file = join(PORTS_DIR, String(port));
  try {
    writeFileSync(file, String(process.pid), { flag: 'wx' });
  } catch {
    return false; // taken by another test process (or left by one that died)
  }
  reservedPorts.push(file);
  return true;
}

const canListen = (port) =>
  new Promise((answer) => {
    const server = createServer();
    server.once('error', () => answer(false));
    server.listen(port, '127.0.0.1', () => server.close(() => answer(true)));
  });

export async function freePorts(count) {
  mkdirSync(PORTS_DIR, { recursive: true });
  const high = ephemeralLow() - 1;
  const low = Math.max(1024, high - 12000);
  const ports = [];
  let port = low + Math.floor(Math.random() * (high - low + 1));
  for (let tried = 0; ports.length < count; tried++) {
    if (tried > high - low) throw new Error('no free loopback port below the ephemeral range');
    port = port >= high ? low : port + 1;
    if (reservePort(port) && (await canListen(port))) ports.push(port);
  }
  return ports;
}

// Starts a program and resolves with the first line it writes to `fd`.
function startAndReadLine(command, args, fd, options = {}) {
  return new Promise((resolveLine, reject) => {
    const stdio = ['ignore', 'pipe', 'pipe', 'pipe'];
    const child = spawn(command, args, { stdio, ...options });
    let text = '';
    const stream = child.stdio[fd];
    // A helper that never gets ready is ended: a child left running would
    // keep the test file's process alive after its tests, for ever.
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${command} did not start`));
    }, 60000);
    stream.on('data', (chunk) => {
      text += chunk;
      const nl = text.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolveLine({ child, line: text.slice(0, nl).trim() });
      }
    });
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${command} exited with ${code} before it was ready`));
    });
  });
}

// A key is repeated only after it has been held this long (the server's
// longest delay): on a busy machine xdotool's press and release of one key
// can lie further apart than the usual 660 ms, and a repeat would count as
// a second key.
const AUTOREPEAT_DELAY_MS = '65535';

export async function startDisplay() {
  const { child, line } = await startAndReadLine(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', '1280x840x24', '-nolisten', 'tcp', '-noreset', '-ardelay', AUTOREPEAT_DELAY_MS],
    3,
  );
  child.removeAllListeners('exit');
  return { child, display: `:${line}` };
}

// A window manager (openbox) on `display`; resolves once it has taken the
// screen (it names itself on the root window).
export async function startWindowManager(display) {
  const env = { ...process.env, DISPLAY: display };
  const child = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', env });
  const deadline = performance.now() + 60000;
  for (;;) {
    const out = await new Promise((resolveOut) => {
      const probe = spawn('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env });
      let text = '';
      probe.stdout.on('data', (c) => (text += c));
      probe.on('error', () => resolveOut(''));
      probe.on('exit', () => resolveOut(text));
    });
    if (/window id #/.test(out)) return child;
    if (child.exitCode !== null || performance.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error('openbox did not start');
    }
    await sleep(100);
  }
}

export async function startBus() {
  const { child, line } = await startAndReadLine('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], 1);
  child.removeAllListeners('exit');
  return { child, address: line };
}

// The longest a script run in the page may take before the driver gives up.
const SCRIPT_LIMIT_MS = 150000;

class WebDriver {
  constructor(base) {
    this.base = base;
    this.session = null;
  }
  async request(method, path, body) {
    const url = this.base + (this.session && !path.startsWith('/session/') && path !== '/session' ? `/session/${this.session}` : '') + path;
    // A driver that never answers fails the test instead of hanging it.
    const response = await fetch(url, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(SCRIPT_LIMIT_MS + 30000),
    });
    const data = await response.json();
    if (!response.ok) {
      const v = data.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${v.error}: ${v.message}`);
    }
    return data.value;
  }
  async start(capabilities = {}) {
    const value = await this.request('POST', '/session', { capabilities });
    this.session = value.sessionId;
  }
  run(method, path, body) {
    return this.request(method, path, body);
  }
}

// The product web site as the update check sees it: /update.json answers the
// given manifest (a value, or a text sent as it is); nothing reaches the network.
async function startSite(manifest) {
  const requests = [];
  const server = createHttpServer((req, res) => {
    requests.push(req.url);
    if (req.url === '/update.json') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(typeof manifest === 'string' ? manifest : JSON.stringify(manifest));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, requests, url: `http://127.0.0.1:${server.address().port}` };
}

// Whether process `pid` is stopped (by a signal), from the process table.
export function isStopped(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) === 'T';
  } catch {
    return false;
  }
}

export async function launchApp(options = {}) {
  // A home handed in (from an earlier launch with keepHome) is reused and left in place.
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'tv-home-'));
  const dataDir = join(home, '.local/share/Torvane');
  mkdirSync(dataDir, { recursive: true });
  if (options.beforeStart) await options.beforeStart({ home, dataDir });
  const exe = options.exe ? resolve(options.exe) : BINARY;
  // What is started before the program; if a later step fails, each is
  // ended, or its process would keep the test file running.
  let x, wm, bus, site, inspectorPort, driverPort;
  try {
    x = await startDisplay();
    wm = options.windowManager ? await startWindowManager(x.display) : null;
    bus = await startBus();
    [inspectorPort, driverPort] = await freePorts(2);
    site = await startSite(options.manifest ?? { latest: '1.17.1' });
  } catch (err) {
    for (const p of [bus?.child, wm, x?.child].filter(Boolean)) p.kill('SIGKILL');
    throw err;
  }
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    USER: process.env.USER || 'root',
    LANG: 'C.UTF-8',
    DISPLAY: x.display,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    XDG_RUNTIME_DIR: home,
    NO_AT_BRIDGE: '1',
    TORVANE_AUTOMATION: '1',
    TORVANE_TEST_WEBSITE: site.url,
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`,
    ...options.env,
  };
  const startedAt = Date.now();
  const cwd = typeof options.cwd === 'function' ? options.cwd(home) : options.cwd || home;
  // Held: the program's process (and so its start time) exists, but it is
  // stopped until `resume` in `duringStart` lets it go on; 'before-exec'
  // stops it before the program itself runs, 'after-exec' as it begins.
  const app =
    options.held === 'before-exec'
      ? spawn('/bin/sh', ['-c', 'kill -STOP $$ && exec "$0" "$@"', exe, ...(options.args || [])], { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] })
      : spawn(exe, options.args || [], { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  if (options.held === 'after-exec') process.kill(app.pid, 'SIGSTOP');
  let stderr = '';
  let stdout = '';
  app.stdout.on('data', (c) => (stdout += c));
  app.stderr.on('data', (c) => (stderr += c));
  let exitCode = null;
  const exited = new Promise((r) => app.on('exit', (code, signal) => r((exitCode = code ?? signal))));

  // Starts the program again on the same display and bus. `blocked`: its
  // input is a pipe nobody writes to and its output one nobody reads.
  // `onStart` is handed the child process.
  const launchSecond = (args = [], secondOptions = {}) =>
    new Promise((resolveRun) => {
      const blocked = !!secondOptions.blocked;
      const child = spawn(exe, args, {
        env: { ...env, WEBKIT_INSPECTOR_SERVER: '', ...secondOptions.env },
        cwd: secondOptions.cwd || home,
        stdio: [blocked ? 'pipe' : 'ignore', 'pipe', 'pipe'],
      });
      secondOptions.onStart?.(child);
      let out = '';
      let err = '';
      if (!blocked) child.stdout.on('data', (c) => (out += c));
      child.stderr.on('data', (c) => (err += c));
      const timer = setTimeout(() => child.kill('SIGKILL'), secondOptions.killAfterMs ?? 20000);
      child.on('exit', (code, signal) => {
        clearTimeout(timer);
        resolveRun({ code: code ?? signal, stdout: out, stderr: err, endedAt: performance.now() });
      });
    });
  // The process that owns the program's name on the session bus, or null.
  const nameOwner = (identifier = 'app.torvane.Editor') =>
    new Promise((r) => {
      const child = spawn(
        'dbus-send',
        [
          '--session',
          '--print-reply',
          '--dest=org.freedesktop.DBus',
          '/org/freedesktop/DBus',
          'org.freedesktop.DBus.GetConnectionUnixProcessID',
          `string:${identifier}`,
        ],
        { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address }, stdio: ['ignore', 'pipe', 'ignore'] },
      );
      let out = '';
      child.stdout.on('data', (c) => (out += c));
      child.on('exit', () => {
        const m = /uint32 (\d+)/.exec(out);
        r(m ? Number(m[1]) : null);
      });
    });
  // Lets a held program go on, once it has stopped itself.
  const resume = async () => {
    const end = performance.now() + 30000;
    while (!isStopped(app.pid)) {
      if (performance.now() > end) throw new Error('the held program never stopped');
      await sleep(10);
    }
    process.kill(app.pid, 'SIGCONT');
  };
  // Resolves once the running program owns its name on the session bus: from
  // then on a later launch hands over to it.
  const nameOwned = async (identifier = 'app.torvane.Editor') => {
    const end = performance.now() + 30000;
    for (;;) {
      const owned = await new Promise((r) => {
        const child = spawn(
          'dbus-send',
          ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', `string:${identifier}`],
          { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address } },
        );
        let out = '';
        child.stdout.on('data', (c) => (out += c));
        child.on('exit', () => r(/boolean true/.test(out)));
      });
      if (owned) return;
      if (performance.now() > end) throw new Error('the program never owned its bus name');
      await sleep(20);
    }
  };
  const duringStart = options.duringStart
    ? Promise.resolve().then(() =>
        options.duringStart({ launchSecond, nameOwned, nameOwner, resume, display: x.display, pid: app.pid, exited: () => exitCode !== null }),
      )
    : null;
  duringStart?.catch(() => {});

  const driverProcess = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: x.display },
  });
  const driver = new WebDriver(`http://127.0.0.1:${driverPort}`);

  const cleanup = () => {
    site.server.close();
    for (const p of [driverProcess, app, bus.child, wm, x.child].filter(Boolean)) {
      try {
        p.kill('SIGKILL');
      } catch {
        /* already gone */
      }
    }
    if (!options.keepHome && !options.home) rmSync(home, { recursive: true, force: true });
  };

  try {
    // The monotonic clock: the wall clock of a shared machine may be stepped
    // meanwhile. With every core busy a start can take most of a minute.
    const deadline = performance.now() + 90000;
    for (;;) {
      if (exitCode !== null) throw new Error(`torvane exited with ${exitCode}: ${stderr}`);
      try {
        await driver.start(options.capabilities);
        // The driver's 30 s default for a script fails long page work on a
        // machine whose every core is busy; the tests' own waits set the pace.
        await driver.run('POST', '/timeouts', { script: SCRIPT_LIMIT_MS });
        break;
      } catch (e) {
        if (performance.now() > deadline) throw new Error(`no WebDriver session: ${e.message}\n${stderr}`);
        await sleep(200);
      }
    }
    // Wait until the page and its bridge are there.
    for (;;) {
      const ready = await driver
        .run('POST', '/execute/sync', { script: "return document.readyState === 'complete' && !!window.__TORVANE__", args: [] })
        .catch(() => false);
      if (ready) break;
      if (performance.now() > deadline) throw new Error('the page did not load');
      await sleep(100);
    }
  } catch (e) {
    cleanup();
    throw e;
  }

  const api = {
    home,
    dataDir,
    siteRequests: site.requests,
    siteUrl: site.url,
    exe,
    display: x.display,
    busAddress: bus.address,
    startedAt,
    process: app,
    exited,
    get stderr() {
      return stderr;
    },
    get stdout() {
      return stdout;
    },
    script: (script, ...args) => driver.run('POST', '/execute/sync', { script, args }),
    asyncScript: (script, ...args) => driver.run('POST', '/execute/async', { script, args }),
    // A bridge command from the page: resolves with the answer (ArrayBuffers
    // as {bytes: [..]}), rejects with Error(sentence).
    async invoke(cmd, args = {}, invokeOptions = {}) {
      const r = await driver.run('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          window.__TORVANE__.invoke(arguments[0], arguments[1], arguments[2]).then(
            (v) => done({ ok: true, json: JSON.stringify(v instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(v)) } : v) }),
            (e) => done({ ok: false, error: String(e) }));`,
        args: [cmd, args, invokeOptions],
      });
      if (!r.ok) throw new Error(r.error);
      // Sent as text so that key order survives the driver.
      return r.json === undefined ? undefined : JSON.parse(r.json);
    },
    async find(css) {
      const el = await driver.run('POST', '/element', { using: 'css selector', value: css });
      return Object.values(el)[0];
    },
    async text(css) {
      const id = await api.find(css);
      return driver.run('GET', `/element/${id}/text`);
    },
    // WebDriver's "send keys" to an element: on a file input, the paths
    // (one per line) become its chosen files.
    async sendKeys(css, text) {
      const id = await api.find(css);
      await driver.run('POST', `/element/${id}/value`, { text });
    },
    async typeKeys(css, text) {
      const id = await api.find(css);
      await driver.run('POST', `/element/${id}/click`, {});
      const actions = [...text].flatMap((ch) => [
        { type: 'keyDown', value: ch },
        { type: 'keyUp', value: ch },
      ]);
      await driver.run('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    // A real left click on the first element that matches. (WebKitWebDriver
    // reports the release of any other button as the left one's.)
    // A real left click on the element; found again when the page replaced
    // it between the look-up and the click (a re-render), a few times.
    async click(css) {
      const button = 0;
      for (let attempt = 1; ; attempt++) {
        const id = await api.find(css);
        const origin = { 'element-6066-11e4-a52e-4f735466cecf': id };
        const actions = [
          { type: 'pointerMove', origin, x: 0, y: 0, duration: 0 },
          { type: 'pointerDown', button },
          { type: 'pointerUp', button },
        ];
        try {
          await driver.run('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
          return;
        } catch (err) {
          if (attempt >= 5 || !/stale element/i.test(String(err && err.message))) throw err;
          await sleep(100);
        }
      }
    },
    // One combination into whatever has the focus: every key goes down in
    // order, then up in reverse ("\uE009", "s" is Ctrl+S).
    async chord(...keys) {
      const actions = [...keys.map((k) => ({ type: 'keyDown', value: k })), ...[...keys].reverse().map((k) => ({ type: 'keyUp', value: k }))];
      await driver.run('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    // Keys pressed one after another, with a pause between them, into
    // whatever has the focus (no click first).
    async pressKeys(text, pauseMs = 0) {
      const actions = [...text].flatMap((ch) => [
        { type: 'keyDown', value: ch },
        { type: 'keyUp', value: ch },
        ...(pauseMs > 0 ? [{ type: 'pause', duration: pauseMs }] : []),
      ]);
      await driver.run('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    // Key presses sent to the element that has the focus, without a click first.
    keys(text) {
      return api.pressKeys(text);
    },
    // A picture of the app's X display: WebDriver's own screenshot can hang
    // while an editor is open, the display's picture does not.
    async screenshot(file) {
      await sleep(300);
      await new Promise((resolveShot, reject) => {
        const child = spawn('import', ['-window', 'root', file], { stdio: 'ignore', env: { ...process.env, DISPLAY: x.display } });
        child.on('error', reject);
        child.on('exit', (code) => (code === 0 ? resolveShot() : reject(new Error(`import exited with ${code}`))));
      });
    },
    // Starts the program again on the same display and bus.
    launchSecond,
    nameOwner,
    duringStart,
    // Open descriptors and resident memory (bytes) of the program.
    fdCount: () => readdirSync(`/proc/${app.pid}/fd`).length,
    rss: () => Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${app.pid}/status`, 'utf8'))[1]) * 1024,
    // Top-level windows on this app's display whose title is `title`; without
    // one, every window of the program ("Torvane" or "<document> - Torvane").
    countWindows(title) {
      const wanted = title === undefined ? (t) => t === 'Torvane' || (t ?? '').endsWith(' - Torvane') : (t) => t === title;
      return new Promise((resolveCount) => {
        const child = spawn('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: x.display } });
        let out = '';
        child.stdout.on('data', (c) => (out += c));
        child.on('exit', () => {
          const lines = out.split('\n').filter((l) => wanted(l.trimStart().match(/^0x[0-9a-f]+ "(.*)":/)?.[1]));
          resolveCount(lines.length);
        });
      });
    },
    async close() {
      try {
        await driver.run('DELETE', '', undefined);
      } catch {
        /* the app may be gone already */
      }
      await Promise.race([exited, sleep(2000)]);
      cleanup();
    },
  };
  return api;
}
