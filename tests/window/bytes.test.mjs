// Raw bytes through the byte extension in the real window: round trips of
// every size byte for byte, the one-time tokens, the checks on a body's
// memory file, cancellation and descriptors after many calls.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp } from './harness.mjs';
import { pattern, PAGE_PATTERN } from './byte-pattern.mjs';

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

const segs = (abs) => abs.split('/').filter(Boolean);
const sha256 = (buf) => createHash('sha256').update(buf).digest('hex');
const MiB = 1024 * 1024;

const PAGE_HELPERS = `${PAGE_PATTERN}
const inv = window.__TORVANE__.invoke;
const BYTES = window.__TORVANE__ && window.__TORVANE_BYTES__;
const header = (over) => ({ headers: { "x-qm": encodeURIComponent(JSON.stringify(over)) } });
const take = (token) => new Promise((res) => BYTES.take(token, (e, a, n) => res(e ? { error: String(e) } : { length: n })));
const give = (view) => new Promise((res) => BYTES.give(view, (e, t) => res(e ? { error: String(e) } : { token: t })));
const broken = (view, how) => new Promise((res) => BYTES.giveBroken(view, how, (e, t) => res(e ? { error: String(e) } : { token: t })));
const settle = (p) => p.then((v) => ({ ok: v instanceof ArrayBuffer ? { bytes: v.byteLength } : v }), (e) => ({ error: String(e) }));`;

async function page(body, ...args) {
  const r = await app.asyncScript(
    `${PAGE_HELPERS}
    const done = arguments[arguments.length - 1];
    (async () => { ${body} })().then(done, (e) => done({ thrown: String(e) }));`,
    ...args,
  );
  assert.equal(r?.thrown, undefined);
  return r;
}

test('fs_read, fs_read_range and fs_write carry 0 bytes, 1 byte, 8 MiB and 100 MiB byte for byte', async () => {
  for (const size of [0, 1, 8 * MiB, 100 * MiB]) {
    const file = join(app.home, `read-${size}.bin`);
    const bytes = pattern(size, size + 1);
    writeFileSync(file, bytes);
    const got = await page(
      `
      const path = arguments[0];
      const whole = await inv("fs_read", { drive: "C", path, limit: null });
      const wholeHash = await hex(whole);
      const wholeLength = whole.byteLength;
      const joined = new Uint8Array(wholeLength);
      let at = 0;
      for (;;) {
        const piece = await inv("fs_read_range", { drive: "C", path, offset: at, len: 4194304 });
        if (piece.byteLength === 0) break;
        joined.set(new Uint8Array(piece), at);
        at += piece.byteLength;
      }
      return { isBuffer: whole instanceof ArrayBuffer, wholeLength, wholeHash, rangeLength: at, rangeHash: await hex(joined.subarray(0, at)) };`,
      segs(file),
    );
    assert.equal(got.isBuffer, true, `${size}`);
    assert.equal(got.wholeLength, size);
    assert.equal(got.wholeHash, sha256(bytes), `fs_read of ${size}`);
    assert.equal(got.rangeLength, size);
    assert.equal(got.rangeHash, sha256(bytes), `fs_read_range of ${size}`);

    const target = join(app.home, `write-${size}.bin`);
    const wrote = await page(
      `
      const [path, size] = [arguments[0], arguments[1]];
      const bytes = pattern(size, size + 1);
      const tag = "t" + size.toString(36);
      let offset = 0, chunks = 0;
      do {
        const end = Math.min(size, offset + 8388608);
        // Views into the middle of a larger buffer, as the page's slices are.
        const answer = await inv("fs_write", bytes.subarray(offset, end),
          header({ drive: "C", path, tag, append: offset > 0, last: end >= size, mtime: 0 }));
        // Only the chunk that commits answers: with the new file's entry.
        if (end < size ? answer !== null : answer?.size !== size) return { error: JSON.stringify(answer) };
        offset = end; chunks++;
      } while (offset < size);
      return { chunks };`,
      segs(target),
      size,
    );
    assert.equal(wrote.error, undefined);
    assert.equal(wrote.chunks, Math.max(1, Math.ceil(size / (8 * MiB))));
    const onDisk = readFileSync(target);
    assert.equal(onDisk.length, size);
    assert.ok(onDisk.equals(bytes), `fs_write of ${size} byte for byte`);
  }
  assert.deepEqual(
    readdirSync(app.home).filter((n) => n.includes('.qm-part-')),
    [],
  );
});

test('the byte object is only in the main frame, frozen; iframes get neither it nor the bridge', async () => {
  const got = await page(`
    const frames = [];
    // A page of the asset origin itself, an empty frame and inline content.
    for (const make of [(f) => { f.src = "/icon.svg"; }, (f) => { f.src = "about:blank"; }, (f) => { f.srcdoc = "<p>x</p>"; }]) {
      const f = document.createElement("iframe");
      // Bounded only so that a frame that never loads fails the check below.
      const loaded = new Promise((r) => { f.addEventListener("load", r, { once: true }); setTimeout(r, 60000); });
      make(f);
      document.body.append(f);
      await loaded;
      const w = f.contentWindow;
      frames.push({ href: w.location.href, bytes: typeof w.__TORVANE_BYTES__, bridge: typeof w.__TORVANE__ });
      f.remove();
    }
    const original = window.__TORVANE_BYTES__;
    try { window.__TORVANE_BYTES__ = {}; } catch (_) {}
    try { original.take = () => {}; } catch (_) {}
    let redefined = false;
    try { Object.defineProperty(window, "__TORVANE_BYTES__", { value: {} }); redefined = true; } catch (_) {}
    return { frames, frozen: Object.isFrozen(original), same: window.__TORVANE_BYTES__ === original && typeof original.take === "function" && original.take.name === "take", redefined };`);
  assert.equal(got.frames[0].href, 'torvane://localhost/icon.svg');
  for (const frame of got.frames) assert.deepEqual([frame.bytes, frame.bridge], ['undefined', 'undefined'], frame.href);
  assert.equal(got.frozen, true);
  assert.equal(got.same, true);
  assert.equal(got.redefined, false);
});

test('tokens are one-time and issued by the back end: reused or foreign ones are refused', async () => {
  const file = join(app.home, 'tokens.bin');
  writeFileSync(file, 'abcdef');
  const target = join(app.home, 'token-target.txt');
  const got = await page(
    `
    const [path, target] = [arguments[0], arguments[1]];
    // Catch the token of a real answer on its way to the page.
    const realFetch = window.fetch;
    let seen = null;
    window.fetch = async (...a) => { const r = await realFetch(...a); if ((r.headers.get("Content-Type") || "").startsWith("application/x-torvane-bytes")) seen = await r.clone().text(); return r; };
    const first = await settle(inv("fs_read", { drive: "C", path }));
    window.fetch = realFetch;
    const reusedAnswer = await take(seen);
    const foreignAnswer = await take("not-a-token-of-this-run");
    const hdr = (tag) => ({ drive: "C", path: target, tag, append: false, last: true, mtime: 0 });
    const foreignBody = await settle(inv("fs_write", {}, { headers: { "torvane-body": "not-a-token", "x-qm": encodeURIComponent(JSON.stringify(hdr("f1"))) } }));
    const given = await give(new Uint8Array([104, 105]));
    const opts = (tag) => ({ headers: { "torvane-body": given.token, "x-qm": encodeURIComponent(JSON.stringify(hdr(tag))) } });
    const firstBody = await settle(inv("fs_write", {}, opts("b1")));
    const reusedBody = await settle(inv("fs_write", {}, opts("b2")));
    return { first, seen: typeof seen, reusedAnswer, foreignAnswer, foreignBody, firstBody, reusedBody };`,
    segs(file),
    segs(target),
  );
  assert.deepEqual(got.first, { ok: { bytes: 6 } });
  assert.equal(got.seen, 'string');
  assert.deepEqual(got.reusedAnswer, { error: 'Request refused' });
  assert.deepEqual(got.foreignAnswer, { error: 'Request refused' });
  assert.deepEqual(got.foreignBody, { error: 'Request refused' });
  assert.equal(got.firstBody.ok?.size, 2, JSON.stringify(got.firstBody));
  assert.deepEqual(got.reusedBody, { error: 'Request refused' });
  assert.equal(readFileSync(target, 'utf8'), 'hi');
});

test('a body that is not sealed, shorter than declared or oversized is refused, writes nothing and is never buffered', async () => {
  const before = app.rss();
  const cases = ['unsealed', 'shrink-only', 'shorter', 'huge'];
  const got = await page(
    `
    const out = {};
    for (const how of arguments[0]) out[how] = await broken(new Uint8Array(1000).fill(65), how);
    return out;`,
    cases,
  );
  for (const how of cases) assert.deepEqual(got[how], { error: 'Request refused' }, how);
  // The 2 GiB body was refused before any of it was mapped or read.
  assert.ok(app.rss() - before < 64 * MiB, `resident memory grew by ${app.rss() - before}`);
  assert.deepEqual(
    readdirSync(app.home).filter((n) => n.includes('.qm-part-') || n.startsWith('broken')),
    [],
  );
});

test('cancellation still reaches a running command', async () => {
  const file = join(app.home, 'sparse.bin');
  writeFileSync(file, '');
  truncateSync(file, 4 * 1024 * MiB);
  const got = await page(
    `
    const path = arguments[0];
    const op = 424242;
    const hashing = settle(inv("fs_hash", { drive: "C", path, op }));
    await new Promise((r) => setTimeout(r, 150));
    await inv("fs_cancel", { op });
    return await hashing;`,
    segs(file),
  );
  assert.deepEqual(got, { error: 'Cancelled' });
});

test('many short calls, refused ones too, leave no descriptor behind', async () => {
  const file = join(app.home, 'many.bin');
  writeFileSync(file, pattern(3000, 5));
  const target = join(app.home, 'many-out.bin');
  const run = () =>
    page(
      `
    const [path, target] = [arguments[0], arguments[1]];
    let ok = 0;
    for (let i = 0; i < 100; i++) {
      const [a, b, c] = await Promise.all([
        inv("fs_read", { drive: "C", path }),
        inv("fs_read_range", { drive: "C", path, offset: i, len: 10 }),
        inv("fs_write", new Uint8Array(i + 1), header({ drive: "C", path: target, tag: "m" + i, append: false, last: true, mtime: 0 })),
      ]);
      if (a.byteLength === 3000 && b.byteLength === 10 && c?.size === i + 1) ok++;
      await broken(new Uint8Array(10), "unsealed");
      await settle(inv("fs_read", { drive: "C", path: [...path, "missing"] }));
    }
    return { ok };`,
      segs(file),
      segs(target),
    );
  assert.deepEqual(await run(), { ok: 100 }); // the first round opens what stays open anyway
  const fds = app.fdCount();
  assert.deepEqual(await run(), { ok: 100 });
  assert.ok(app.fdCount() <= fds + 2, `descriptors: ${fds} before, ${app.fdCount()} after`);
  assert.equal(readFileSync(target).length, 100);
});

test('a raw body may be an ArrayBuffer or any view of one; only its own bytes travel', async () => {
  const target = join(app.home, 'views.bin');
  const got = await page(
    `
    const buffer = new Uint8Array(64).map((_, i) => i).buffer;
    const out = [];
    for (const body of [buffer, new DataView(buffer, 3, 10), new Float32Array(buffer, 8, 4), new Uint8Array(buffer, 60)]) {
      out.push(await inv("test_sink", body));
    }
    const write = await settle(inv("fs_write", new DataView(buffer, 5, 3),
      header({ drive: "C", path: arguments[0], tag: "v1", append: false, last: true, mtime: 0 })));
    const notBytes = await give("text").catch((e) => ({ error: String(e) }));
    return { out, write, notBytes };`,
    segs(target),
  );
  assert.deepEqual(got.out, [64, 10, 16, 4]);
  assert.equal(got.write.ok?.size, 3, JSON.stringify(got.write));
  assert.deepEqual([...readFileSync(target)], [5, 6, 7]);
  assert.deepEqual(got.notBytes, { error: 'Expected raw bytes' });
});

test('the promise jobs an answer of the extension queues run before its next answer', async () => {
  // Answers arrive outside the page's own tasks; what one of them queues
  // must not wait until some task of the page happens to run.
  const got = await page(`
    const orders = {};
    const calls = {
      give: (done) => BYTES.give(new Uint8Array([1, 2, 3]), done),
      giveText: (done) => BYTES.giveText(["abc"], false, "\\n", done),
      take: (done) => BYTES.take("no such token", done),
    };
    for (const [name, call] of Object.entries(calls)) {
      orders[name] = await new Promise((resolve) => {
        const order = [];
        const settled = () => { if (order.length === 3) resolve(order); };
        call(() => {
          order.push("first");
          Promise.resolve().then(() => { order.push("job"); settled(); });
        });
        call(() => { order.push("second"); settled(); });
      });
    }
    return orders;`);
  const inTurn = ['first', 'job', 'second'];
  assert.deepEqual(got, { give: inTurn, giveText: inTurn, take: inTurn });
});
