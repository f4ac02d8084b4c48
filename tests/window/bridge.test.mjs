// The real binary in a real window: the page from the asset table under its
// policy, and the command bridge with its refusals.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { launchApp, BINARY } from './harness.mjs';

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

function scriptHashes(dir) {
  const out = [];
  const walk = (d) => {
    for (const name of readdirSync(d).sort()) {
      const full = join(d, name);
      if (statSync(full).isDirectory()) walk(full);
      else if (name.endsWith('.js')) out.push(`'sha256-${createHash('sha256').update(readFileSync(full)).digest('base64')}'`);
    }
  };
  walk(dir);
  return out;
}

test('the page comes from the asset table under the exact policy', async () => {
  const csp = await app.asyncScript(`const done = arguments[0];
    fetch("/index.html").then((r) => done(r.headers.get("content-security-policy")), (e) => done("failed: " + e));`);
  const pageDir = join(dirname(BINARY), 'web');
  assert.ok(existsSync(pageDir), 'the built page beside the binary');
  const hashes = scriptHashes(pageDir);
  assert.ok(hashes.length > 0);
  const expected =
    "default-src 'self'; script-src 'self' " +
    hashes.join(' ') +
    "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; " +
    "connect-src 'self' ipc: https://torvane.app; object-src 'none'; base-uri 'self'; " +
    "form-action 'none'; frame-ancestors 'none'";
  // The hash list is in the embed order (sorted paths); compare as sets too.
  assert.deepEqual(new Set(csp.split('; ')[1].split(' ').slice(2)), new Set(hashes));
  // Nothing listens on the loopback host any more: no http address is allowed.
  const normal = (p) => p.replace(/script-src [^;]*/, 'script-src X');
  assert.equal(normal(csp), normal(expected));
  // Once started, the start's untitled document names the page.
  for (let i = 0; i < 100 && (await app.script("return document.querySelector('#app').dataset.boot")) !== 'native'; i++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(await app.script('return document.title'), 'Untitled - Torvane');
  assert.equal(await app.script('return location.origin + location.pathname'), 'torvane://localhost/index.html');
});

test('page files carry their content types and the style sheet applies', async () => {
  const got = await app.asyncScript(`const done = arguments[0];
    Promise.all(["/index.html", "/assets/index.js", "/assets/index.css", "/icon.svg", "/manifest.webmanifest"].map((p) =>
      fetch(p).then((r) => r.headers.get("content-type")))).then((types) => done({
        types,
        rules: [...document.styleSheets].filter((s) => s.href).map((s) => s.cssRules.length),
      }));`);
  assert.deepEqual(got.types, ['text/html', 'text/javascript', 'text/css', 'image/svg+xml', 'application/manifest+json']);
  assert.ok(got.rules.length >= 1 && got.rules.every((n) => n > 0), JSON.stringify(got.rules));
});

test('an inline script is refused and a missing file is not found', async () => {
  const ran = await app.asyncScript(`const done = arguments[0];
    let violated = false;
    document.addEventListener("securitypolicyviolation", () => { violated = true; });
    const s = document.createElement("script");
    s.textContent = "document.documentElement.dataset.inlineRan = 'yes'";
    document.head.appendChild(s);
    setTimeout(() => done({ ran: document.documentElement.dataset.inlineRan === "yes", violated }), 200);`);
  assert.deepEqual(ran, { ran: false, violated: true });
  const status = await app.asyncScript(`const done = arguments[0];
    fetch("/no/such/file.js").then((r) => done(r.status), (e) => done(String(e)));`);
  assert.equal(status, 404);
});

test('fs_info answers the exact record', async () => {
  const info = await app.invoke('fs_info');
  assert.deepEqual(Object.keys(info), ['platform', 'drives', 'home', 'user', 'sep', 'version', 'portable']);
  assert.equal(info.platform, 'linux');
  assert.deepEqual(info.drives[0], { id: 'C', root: '/', label: '', kind: 'root' });
  for (const d of info.drives) assert.deepEqual(Object.keys(d), ['id', 'root', 'label', 'kind']);
  assert.deepEqual(info.home, { drive: 'C', path: app.home.split('/').filter(Boolean) });
  assert.equal(info.user, process.env.USER || 'root');
  assert.equal(info.sep, '/');
  assert.equal(info.version, '1.17.1');
  assert.equal(info.portable, false);
});

test('refusals: unknown command, argument errors, window operations', async () => {
  const cases = [
    ['FS_INFO', {}, 'Command FS_INFO not found'],
    ['no_such', {}, 'Command no_such not found'],
    ['fs_cancel', {}, 'invalid args `op` for command `fs_cancel`: command fs_cancel missing required key op'],
    ['fs_cancel', { op: -1 }, 'invalid args `op` for command `fs_cancel`: invalid value: integer `-1`, expected u32'],
    ['fs_cancel', { op: 4294967296 }, 'invalid args `op` for command `fs_cancel`: invalid value: integer `4294967296`, expected u32'],
    ['plugin:window|set_size', { size: { width: 10, height: 10 } }, /not allowed/],
    ['plugin:window|set_decorations', { value: false }, /not allowed/],
    ['plugin:event|listen', { event: 'bad name!' }, /Event name must include only alphanumeric characters/],
  ];
  for (const [cmd, args, sentence] of cases) {
    await assert.rejects(app.invoke(cmd, args), (e) => (typeof sentence === 'string' ? e.message === sentence : sentence.test(e.message)), `${cmd}`);
  }
  const size = await app.invoke('plugin:window|inner_size');
  assert.ok(size.width >= 640 && size.height >= 400, JSON.stringify(size));
});

test('raw bytes cross both ways intact, small and large', async () => {
  const got = await app.asyncScript(`const done = arguments[0];
    (async () => {
      const out = [];
      for (const n of [0, 5, 300000, 5 * 1024 * 1024]) {
        const bytes = new Uint8Array(n);
        for (let i = 0; i < n; i++) bytes[i] = (i * 7 + 3) & 255;
        const len = await window.__TORVANE__.invoke("test_sink", bytes);
        const back = new Uint8Array(await window.__TORVANE__.invoke("test_bytes", { n }));
        out.push([n, len, back.length, back.every((b) => b === 0x5a)]);
      }
      return out;
    })().then(done, (e) => done(String(e)));`);
  for (const [n, len, back, same] of got) {
    assert.equal(len, n);
    assert.equal(back, n);
    assert.ok(same);
  }
});

test('a request without the key, or with another key, is refused', async () => {
  const results = await app.asyncScript(`const done = arguments[0];
    const tries = [
      fetch("ipc://localhost/fs_info", { method: "POST", body: "{}", headers: { "Content-Type": "application/json" } }),
      fetch("ipc://localhost/fs_info", { method: "POST", body: "{}", headers: { "Content-Type": "application/json", "Torvane-Invoke-Key": "00000000000000000000" } }),
    ];
    Promise.all(tries.map((p) => p.then(async (r) => [r.status, await r.text()], (e) => ["failed", String(e)]))).then(done);`);
  for (const [status, body] of results) {
    assert.equal(status, 403);
    assert.equal(body, '"Request refused"');
  }
});

test('fs_cancel and fs_op_done answer null; a failing body answers and the next call works', async () => {
  assert.equal(await app.invoke('fs_cancel', { op: 9 }), null);
  assert.equal(await app.invoke('fs_op_done', { op: 9 }), null);
  await assert.rejects(app.invoke('test_throw'), /deliberate failure/);
  await assert.rejects(app.invoke('test_throw'), /deliberate failure/);
  assert.equal((await app.invoke('fs_info')).platform, 'linux');
});

test('two slow commands run at the same time', async () => {
  const both = await app.asyncScript(`const done = arguments[0];
    const call = () => window.__TORVANE__.invoke("test_rendezvous", { name: "pair", count: 2 });
    Promise.all([call(), call()]).then(done, (e) => done(String(e)));`);
  assert.deepEqual(both, [true, true]);
});

test('channel messages arrive numbered and end with their count', async () => {
  const got = await app.asyncScript(`const done = arguments[0];
    const seen = []; let end = null;
    const id = window.__TORVANE__.channel((i, m) => seen.push([i, m]), (n) => { end = n; });
    window.__TORVANE__.invoke("test_channel", { count: 50, progress: { __channel: id } })
      .then(() => new Promise((r) => setTimeout(r, 200)))
      .then(() => done({ seen: seen.length, ordered: seen.every(([i, m], k) => i === k && m === k), end }));`);
  assert.deepEqual(got, { seen: 50, ordered: true, end: 50 });
});

test('a second launch hands over, exits 0 and opens no second window', async () => {
  assert.equal(await app.countWindows(), 1);
  await app.script(`window.__tvArgs = []; window.__TORVANE__.listen("torvane-cli-args", (a) => window.__tvArgs.push(a));`);
  await new Promise((r) => setTimeout(r, 200));
  const second = await app.launchSecond(['notes.txt'], { cwd: '/tmp' });
  assert.equal(second.code, 0, second.stderr);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await app.countWindows(), 1);
  const got = await app.script('return window.__tvArgs');
  assert.equal(got.length, 1);
  assert.ok(
    got[0].some((a) => a.endsWith('notes.txt')),
    JSON.stringify(got),
  );
});
