// The real binary: quick calls never queue behind long work, and argument
// bodies nested far too deep are refused instead of taking the process down.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp } from './harness.mjs';

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

test('quick calls answer while every long-work thread is held', async () => {
  const got = await app.asyncScript(`const done = arguments[0];
    (async () => {
      const T = window.__TORVANE__;
      let held = 0;
      // More holds than the pool has threads in all: with one queue the
      // quick calls below could only run once the holds were released.
      const holds = Array.from({ length: 24 }, () => T.invoke("test_hold", { name: "lanes" }).then((r) => { held++; return r; }));
      await new Promise((r) => setTimeout(r, 300));
      const quick = await Promise.all([T.invoke("fs_stat", { drive: "C", path: ["tmp"] }), T.invoke("fs_list", { drive: "C", path: [] })]);
      const beforeRelease = held;
      await T.invoke("test_release", { name: "lanes" });
      const released = await Promise.all(holds);
      return { beforeRelease, isDir: quick[0] && quick[0].isDir, listed: quick[1].length > 0, released };
    })().then(done, (e) => done(String(e)));`);
  assert.equal(got.beforeRelease, 0, JSON.stringify(got));
  assert.equal(got.isDir, true);
  assert.equal(got.listed, true);
  assert.ok(
    got.released.every((r) => r === true),
    JSON.stringify(got.released),
  );
});

test('deeply nested argument bodies are refused and the process lives', async () => {
  const deep = (n) => '['.repeat(n) + ']'.repeat(n);
  const cases = [
    // far deeper than allowed (the page's own JSON.stringify gives up long
    // before 100,000 levels; the unit tests send those), for a command and an event
    ['fs_cancel', `{"op":1,"x":${deep(5000)}}`, /^invalid args for command `fs_cancel`: the arguments are nested more than 256 levels deep$/],
    [
      'plugin:event|emit',
      `{"event":"tv-deep","payload":${deep(5000)}}`,
      /^invalid args for command `emit`: the arguments are nested more than 256 levels deep$/,
    ],
    // a few hundred levels are still fine
    ['fs_cancel', `{"op":1,"x":${deep(200)}}`, null],
  ];
  for (const [cmd, body, sentence] of cases) {
    const got = await app.asyncScript(
      `const done = arguments[2];
      // the body as text, exactly as sent, through the page's own transport
      window.__TORVANE__.invoke(arguments[0], JSON.parse(arguments[1])).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e.message ?? e) }));`,
      cmd,
      body,
    );
    if (sentence) {
      assert.equal(got.ok, false, cmd);
      assert.match(got.e, sentence);
    } else {
      assert.deepEqual(got, { ok: true, v: null });
    }
  }
  assert.equal((await app.invoke('fs_info')).platform, 'linux');
});
