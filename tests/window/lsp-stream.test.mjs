// A language server's output reaches the page whole and in order, however
// it is cut into deliveries: a scripted server writes many small messages
// with characters of two, three and four UTF-8 bytes, a 32 MiB one among
// them, messages of ASCII only (which the page takes one byte a
// character), a large one holding a byte that is not UTF-8, and exits. The page's channel must see every text exactly, each at
// its own index in turn, then the exit notice, then the end marker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from './harness.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const EXIT = '{"jsonrpc":"2.0","method":"$/exit"}';

// A message body of about `size` bytes whose padding mixes ASCII with
// multi-byte characters, so that byte and character lengths differ.
function body(id, size) {
  const head = `{"jsonrpc":"2.0","method":"x/note","params":{"id":${id},"pad":"`;
  const tail = '"}}';
  const unit = 'ab\u00e9\u20ac\u{1F600}'; // 1 + 1 + 2 + 3 + 4 bytes
  const units = Math.max(0, Math.floor((size - head.length - tail.length) / 11));
  return head + unit.repeat(units) + String(id % 7) + tail;
}

// A message body of `size` bytes of ASCII only, tabs, control bytes and DEL
// among them: the bytes the page may take as one byte a character.
function asciiBody(id, size) {
  let s = `{"id":${id},"pad":"`;
  while (s.length < size) s += 'abc\t\u0001\u007f~ z';
  return s.slice(0, size - 2) + '"}';
}
const smallAscii = (from) => Array.from({ length: 1500 }, (_, i) => asciiBody(from + i, 200 + ((i * 53) % 700)));

// The 32-bit FNV-1a of the texts' UTF-16 code units; the page computes the same.
function fnv(texts) {
  let h = 0x811c9dc5;
  for (const t of texts) {
    for (let i = 0; i < t.length; i++) {
      h ^= t.charCodeAt(i);
      h = Math.imul(h, 0x01000193) >>> 0;
    }
    h ^= 0x2c;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h;
}

const CASES = [
  {
    name: '10,000 small messages, one of 32 MiB in their middle',
    sizes: [...Array(5000).fill(1024), 32 * 1024 * 1024, ...Array(5000).fill(1024)],
  },
  { name: 'small messages only, some just above and below a few hundred bytes', sizes: Array.from({ length: 3000 }, (_, i) => 60 + ((i * 37) % 900)) },
  { name: 'one message of 32 MiB alone', sizes: [32 * 1024 * 1024] },
  {
    name: 'ASCII only: 3,000 small messages and one of 3 MiB among them',
    want: [...smallAscii(0), asciiBody(-1, 3 * 1024 * 1024), ...smallAscii(1500)],
  },
  { name: 'a 2 MiB message of ASCII but for its last character', want: [asciiBody(-2, 2 * 1024 * 1024) + '\u00e9'] },
  // A byte that is no UTF-8 arrives as U+FFFD, in a message large enough
  // to be read into a memory file and beside one that is not.
  {
    name: 'a 2 MiB message with an invalid byte in its middle, then a small one',
    raw: [Buffer.concat([Buffer.from('"' + 'a'.repeat(1 << 20)), Buffer.from([0xff]), Buffer.from('b'.repeat(1 << 20) + '"')]), Buffer.from('"x"')],
    want: ['"' + 'a'.repeat(1 << 20) + '\ufffd' + 'b'.repeat(1 << 20) + '"', '"x"'],
  },
];

test('a server stream reaches the page whole and in order', { timeout: 300000 }, async () => {
  const work = mkdtempSync(join(tmpdir(), 'tv-lsp-stream-'));
  mkdirSync(join(work, 'bin'));
  copyFileSync(join(ROOT, 'tests/cpp/fixtures/fake_lsp.py'), join(work, 'bin', 'pylsp'));
  chmodSync(join(work, 'bin', 'pylsp'), 0o755);
  const app = await launchApp({ env: { PATH: `${join(work, 'bin')}:/usr/bin:/bin` } });
  try {
    for (const [n, c] of CASES.entries()) {
      const dir = join(work, `case${n}`);
      mkdirSync(dir);
      const texts = c.want ? [...c.want] : c.sizes.map((size, id) => body(id, size));
      const raw = c.raw || texts.map((t) => Buffer.from(t));
      texts.push(EXIT);
      writeFileSync(join(dir, 'emit.bin'), Buffer.concat(raw.map((b) => Buffer.concat([Buffer.from(`Content-Length: ${b.length}\r\n\r\n`), b]))));
      writeFileSync(join(dir, 'fake.json'), JSON.stringify({ then: 'exit' }));
      const got = await app.asyncScript(
        `const done = arguments[arguments.length - 1];
        const t = window.__TORVANE__;
        let n = 0, outOfTurn = -1, h = 0x811c9dc5, last = '';
        const lengths = [];
        const id = t.channel((index, m) => {
          if (index !== n && outOfTurn < 0) outOfTurn = n;
          n += 1;
          lengths.push(m.length);
          for (let i = 0; i < m.length; i++) { h ^= m.charCodeAt(i); h = Math.imul(h, 0x01000193) >>> 0; }
          h ^= 0x2c; h = Math.imul(h, 0x01000193) >>> 0;
          last = m.length < 100 ? m : '';
        }, (count) => done({ n, count, outOfTurn, hash: h, last, lengths }));
        t.invoke("lsp_start", { id: arguments[1], cmd: ["pylsp"], cwd: arguments[0], out: { __channel: id } })
          .catch((e) => done({ error: String(e) }));`,
        dir,
        900 + n,
      );
      assert.equal(got.error, undefined, c.name);
      assert.equal(got.outOfTurn, -1, `${c.name}: a message came out of turn`);
      assert.equal(got.n, texts.length, `${c.name}: messages received`);
      assert.equal(got.count, texts.length, `${c.name}: the end marker's count`);
      assert.deepEqual(
        got.lengths,
        texts.map((t) => t.length),
        `${c.name}: message lengths`,
      );
      assert.equal(got.last, EXIT, `${c.name}: the exit notice comes last`);
      assert.equal(got.hash, fnv(texts), `${c.name}: the texts themselves`);
    }
  } finally {
    await app.close();
    rmSync(work, { recursive: true, force: true });
  }
});
