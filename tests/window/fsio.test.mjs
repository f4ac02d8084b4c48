// Reading and writing through the real bridge: raw bytes both ways, equal
// to what is on disk, and a large save in chunks with the "x-qm" header.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp } from './harness.mjs';
import { pattern, PAGE_PATTERN as PATTERN_JS } from './byte-pattern.mjs';

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

const segs = (abs) => abs.split('/').filter(Boolean);
const sha256 = (buf) => createHash('sha256').update(buf).digest('hex');

test('fs_read and fs_read_range answer exactly the bytes of the file', async () => {
  const small = join(app.home, 'small.bin');
  const smallBytes = Buffer.from([0, 1, 2, 255, 254, 10, 13, 0, 0x80, 0xc3]);
  writeFileSync(small, smallBytes);
  const whole = await app.invoke('fs_read', { drive: 'C', path: segs(small), limit: null });
  assert.deepEqual(Buffer.from(whole.bytes), smallBytes);
  const limited = await app.invoke('fs_read', { drive: 'C', path: segs(small), limit: 4 });
  assert.deepEqual(Buffer.from(limited.bytes), smallBytes.subarray(0, 4));
  const range = await app.invoke('fs_read_range', { drive: 'C', path: segs(small), offset: 5, len: 100 });
  assert.deepEqual(Buffer.from(range.bytes), smallBytes.subarray(5));

  // A larger file, read whole and in 4 MiB pieces as the page does.
  const big = join(app.home, 'big.bin');
  const bigBytes = pattern(10 * 1024 * 1024 + 333, 7);
  writeFileSync(big, bigBytes);
  const got = await app.asyncScript(
    `${PATTERN_JS}
    const done = arguments[arguments.length - 1];
    (async () => {
      const inv = window.__TORVANE__.invoke;
      const path = arguments[0];
      const whole = await inv("fs_read", { drive: "C", path, limit: null });
      const parts = [];
      for (let offset = 0; ; offset += 4194304) {
        const piece = await inv("fs_read_range", { drive: "C", path, offset, len: 4194304 });
        if (piece.byteLength === 0) break;
        parts.push(new Uint8Array(piece));
      }
      const joined = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of parts) { joined.set(p, at); at += p.length; }
      return { whole: whole instanceof ArrayBuffer, wholeLen: whole.byteLength, wholeHash: await hex(whole),
               pieces: parts.length, rangeLen: joined.length, rangeHash: await hex(joined) };
    })().then(done, (e) => done({ error: String(e) }));`,
    segs(big),
  );
  assert.equal(got.error, undefined);
  assert.equal(got.whole, true);
  assert.equal(got.wholeLen, bigBytes.length);
  assert.equal(got.wholeHash, sha256(bigBytes));
  assert.equal(got.pieces, 3);
  assert.equal(got.rangeLen, bigBytes.length);
  assert.equal(got.rangeHash, sha256(bigBytes));

  await assert.rejects(app.invoke('fs_read', { drive: 'C', path: segs(app.home), limit: null }), /Is a folder/);
  await assert.rejects(app.invoke('fs_read', { drive: 'C', path: segs(join(app.home, 'nope')) }), /Not found/);
});

test('fs_list_many and fs_read_many answer what fs_list and fs_read do, one by one, in the order asked', async () => {
  const dir = join(app.home, 'many');
  mkdirSync(join(dir, 'sub'), { recursive: true });
  const texts = { 'a.txt': 'alpha\r\n', 'b.bin': 'b\0b', 'empty.txt': '', 'sub/c.txt': 'ç'.repeat(5000) };
  for (const [name, text] of Object.entries(texts)) writeFileSync(join(dir, name), text);
  const folders = [segs(dir), segs(join(dir, 'missing')), segs(join(dir, 'a.txt')), segs(join(dir, 'sub'))];
  const files = ['a.txt', 'missing.txt', 'b.bin', 'sub', 'empty.txt', 'sub/c.txt'].map((n) => segs(join(dir, n)));
  const got = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const [folders, files] = arguments;
     (async () => {
       const fs = document.querySelector('#app').editorApp.documents.nativeFs('C');
       const one = await Promise.all(folders.map((f) => fs.list(f).catch(() => null)));
       const many = await fs.listMany(folders);
       const read = await fs.readMany(files);
       const single = await Promise.all(files.map((f) => fs.readBytes(f).then((b) => Array.from(b), () => null)));
       let at = 0;
       const batched = read.sizes.map((n) => (n < 0 ? null : Array.from(read.bytes.subarray(at, (at += n)))));
       return { lists: JSON.stringify(many) === JSON.stringify(one), listed: many.map((l) => l && l.map((e) => e.name).sort()), sizes: read.sizes, reads: JSON.stringify(batched) === JSON.stringify(single) };
     })().then(done, (e) => done({ error: String(e) }));`,
    folders,
    files,
  );
  assert.deepEqual(got, {
    lists: true,
    listed: [['a.txt', 'b.bin', 'empty.txt', 'sub'], null, null, ['c.txt']],
    sizes: [7, -1, 3, -1, 0, 10000],
    reads: true,
  });
});

test('a 20 MB save in three chunks arrives whole, through the x-qm header', async () => {
  const target = join(app.home, 'deep', 'saved file.bin');
  const size = 20 * 1000 * 1000;
  const result = await app.asyncScript(
    `${PATTERN_JS}
    const done = arguments[arguments.length - 1];
    (async () => {
      const inv = window.__TORVANE__.invoke;
      const [path, size] = [arguments[0], arguments[1]];
      const bytes = pattern(size, 99);
      const chunk = 8388608, tag = "win" + Date.now().toString(36);
      let offset = 0, chunks = 0, committed = null;
      do {
        const end = Math.min(size, offset + chunk);
        const hdr = { drive: "C", path, tag, append: offset > 0, last: end >= size, mtime: 1700000000123 };
        const answer = await inv("fs_write", bytes.slice(offset, end), { headers: { "x-qm": encodeURIComponent(JSON.stringify(hdr)) } });
        // Only the chunk that commits answers: with the new file's entry.
        if (end < size ? answer !== null : !answer) return { error: "answer " + JSON.stringify(answer) };
        offset = end; chunks++;
        committed = answer;
      } while (offset < size);
      const stat = await inv("fs_stat", { drive: "C", path });
      return { chunks, stat: JSON.stringify(stat), committed: JSON.stringify(committed) };
    })().then(done, (e) => done({ error: String(e) }));`,
    segs(target),
    size,
  );
  assert.equal(result.error, undefined);
  assert.equal(result.chunks, 3);
  const stat = JSON.parse(result.stat);
  assert.equal(stat.size, size);
  assert.equal(stat.mtime, 1700000000123);
  assert.deepEqual(Object.keys(stat), ['name', 'isDir', 'size', 'mtime', 'hidden', 'dev', 'ino', 'mtimeNs', 'ctimeNs']);
  // The time the header asked for, to the nanosecond the write set.
  assert.equal(stat.mtimeNs, '1700000000123000000');
  assert.equal(stat.ino, String(statSync(target, { bigint: true }).ino));
  assert.equal(result.committed, result.stat, 'the commit answers what a stat of the file gives');
  const onDisk = readFileSync(target);
  assert.equal(onDisk.length, size);
  assert.ok(onDisk.equals(pattern(size, 99)), 'the saved bytes equal the sent ones');
  assert.equal(statSync(target).mtimeMs, 1700000000123);
  const leftovers = readdirSync(join(app.home, 'deep')).filter((n) => n.includes('.qm-part-'));
  assert.deepEqual(leftovers, []);
});

test('fs_write refusals reach the page as sentences', async () => {
  const path = segs(join(app.home, 'r.txt'));
  const hdr = (over) => encodeURIComponent(JSON.stringify({ drive: 'C', path, tag: 't1', append: false, last: true, mtime: 0, ...over }));
  await assert.rejects(app.invoke('fs_write', { drive: 'C' }), /Expected raw bytes/);
  const raw = `const done = arguments[arguments.length - 1];
    window.__TORVANE__.invoke("fs_write", new Uint8Array([104, 105]), { headers: arguments[0] })
      .then((v) => done({ ok: v }), (e) => done({ error: String(e) }));`;
  assert.match((await app.asyncScript(raw, {})).error, /Missing x-qm header/);
  assert.match((await app.asyncScript(raw, { 'x-qm': hdr({ tag: 'a-b' }) })).error, /Bad write tag/);
  assert.match((await app.asyncScript(raw, { 'x-qm': hdr({ path: segs(app.home) }) })).error, /A folder with this name exists/);
  assert.match((await app.asyncScript(raw, { 'x-qm': '%7B%22drive%22' })).error, /EOF while parsing an object at line 1 column 8/);
  const written = await app.asyncScript(raw, { 'x-qm': hdr({}) });
  assert.deepEqual([written.ok?.name, written.ok?.size], ['r.txt', 2], JSON.stringify(written));
  assert.equal(readFileSync(join(app.home, 'r.txt'), 'utf8'), 'hi');
});

test('a watched file saved on disk reaches the page as fs-changed', async () => {
  const file = join(app.home, 'watched.txt');
  writeFileSync(file, 'one');
  await app.script(`window.__fsioEvents = [];
    window.__TORVANE__.listen("fs-changed", (p) => window.__fsioEvents.push(JSON.stringify(p)));`);
  await app.invoke('watch_set', { files: [{ drive: 'c', path: segs(file) }] });
  writeFileSync(join(app.home, '.watched.tmp'), 'two');
  const { renameSync } = await import('node:fs');
  renameSync(join(app.home, '.watched.tmp'), file);
  const events = await app.asyncScript(`const done = arguments[arguments.length - 1];
    const t0 = Date.now();
    (function poll() {
      if (window.__fsioEvents.length || Date.now() - t0 > 20000) done(window.__fsioEvents);
      else setTimeout(poll, 50);
    })();`);
  assert.deepEqual(events, [JSON.stringify({ drive: 'c', path: segs(file) })]);
});
