// Start-up and shut-down of the real program: the window-state store,
// portable mode, the navigation lock and the second-launch hand-over.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync, readlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep } from '../wait-kit.mjs';
import { launchApp, copyProgram } from './harness.mjs';

// A copy of the program in a folder of its own, with `place(dir)` putting
// files beside it (portable.dat and the like).
function programCopy(place) {
  const dir = mkdtempSync(join(tmpdir(), 'tv-portable-'));
  const exe = copyProgram(dir);
  place(dir);
  return { dir, exe };
}

test('the window keeps its geometry in .window-state.json across runs', async () => {
  const saved = { main: { width: 900, height: 600, x: 30, y: 40, maximized: false, visible: true, decorations: true, fullscreen: false } };
  const app = await launchApp({
    beforeStart: ({ dataDir }) => writeFileSync(join(dataDir, '.window-state.json'), JSON.stringify(saved)),
  });
  try {
    assert.deepEqual(await app.invoke('plugin:window|inner_size'), { width: 900, height: 600 });
    const file = join(app.dataDir, '.window-state.json');
    app.invoke('plugin:window|destroy').catch(() => {});
    await app.exited;
    const state = JSON.parse(readFileSync(file, 'utf8')).main;
    assert.deepEqual(
      Object.keys(state)
        .filter((k) => k !== 'background')
        .sort(),
      ['decorations', 'fullscreen', 'height', 'maximized', 'visible', 'width', 'x', 'y'],
    );
    assert.equal(state.width, 900);
    assert.equal(state.height, 600);
    // Closing hides the window on its way out; that must not be kept, or the
    // next start would open an invisible window.
    assert.equal(state.visible, true);
  } finally {
    await app.close();
  }
});

test("the page's background colour is kept for the next start, and a bad one is ignored", async () => {
  const saved = { main: { width: 900, height: 600, background: 'red; } * { color: blue' } };
  const app = await launchApp({
    beforeStart: ({ dataDir }) => writeFileSync(join(dataDir, '.window-state.json'), JSON.stringify(saved)),
  });
  try {
    const colour = await app.asyncScript(`const done = arguments[0];
      (function wait() {
        if (document.querySelector("#app")?.dataset.boot === "native") requestAnimationFrame(() => setTimeout(() => done(getComputedStyle(document.body).backgroundColor), 200));
        else setTimeout(wait, 50);
      })();`);
    assert.match(colour, /^rgba?\(/);
    app.invoke('plugin:window|destroy').catch(() => {});
    await app.exited;
    const state = JSON.parse(readFileSync(join(app.dataDir, '.window-state.json'), 'utf8')).main;
    assert.equal(state.background, colour);
  } finally {
    await app.close();
  }
});

test('a saved state that says hidden still opens a visible window', async () => {
  const saved = { main: { width: 800, height: 500, visible: false } };
  const app = await launchApp({
    beforeStart: ({ dataDir }) => writeFileSync(join(dataDir, '.window-state.json'), JSON.stringify(saved)),
  });
  try {
    assert.equal(await app.invoke('plugin:window|is_visible'), true);
    assert.deepEqual(await app.invoke('plugin:window|inner_size'), { width: 800, height: 500 });
  } finally {
    await app.close();
  }
});

test('the page cannot navigate away from the asset origin', async () => {
  const app = await launchApp();
  try {
    await app.script(`location.href = "https://example.com/"; return null;`);
    await sleep(500);
    assert.equal(await app.script('return location.origin'), 'torvane://localhost');
    await app.script(`window.open("torvane://localhost/index.html"); return null;`);
    await sleep(300);
    assert.equal(await app.countWindows(), 1);
  } finally {
    await app.close();
  }
});

test('start-up registers the program on the PATH of the throw-away home', async () => {
  const app = await launchApp();
  try {
    const link = join(app.home, '.local/bin/torvane');
    assert.ok(existsSync(link) || readlinkSync(link));
  } finally {
    await app.close();
  }
});

test('portable mode: portable.dat beside the executable moves the data folder', async () => {
  const { dir, exe } = programCopy((d) => writeFileSync(join(d, 'portable.dat'), ''));
  const app = await launchApp({ exe, env: { TORVANE_DATA_DIR: '/nonexistent/user/choice' } });
  try {
    const info = await app.invoke('fs_info');
    assert.equal(info.portable, true);
    assert.ok(existsSync(join(dir, 'data')), 'the data folder beside the executable');
    // The copy loads its byte extension from beside itself.
    writeFileSync(join(dir, 'bytes.bin'), Buffer.from([1, 2, 3, 0, 255]));
    const read = await app.invoke('fs_read', { drive: 'C', path: join(dir, 'bytes.bin').split('/').filter(Boolean) });
    assert.deepEqual(read.bytes, [1, 2, 3, 0, 255]);
    assert.doesNotMatch(app.stderr, /byte extension/);
    app.invoke('plugin:window|destroy').catch(() => {});
    await app.exited;
    assert.ok(existsSync(join(dir, 'data', '.window-state.json')), 'the window state lands in the portable folder');
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('portable mode whose data folder cannot be made says so once and starts', async () => {
  const { dir, exe } = programCopy((d) => {
    writeFileSync(join(d, 'portable.dat'), '');
    writeFileSync(join(d, 'data'), 'a file where the folder should be');
  });
  const app = await launchApp({ exe });
  try {
    assert.equal((await app.invoke('fs_info')).portable, true);
    const lines = app.stderr.split('\n').filter((l) => l.startsWith('Torvane: could not create the portable data folder'));
    assert.equal(lines.length, 1, app.stderr);
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a folder named portable.dat is not portable', async () => {
  const { dir, exe } = programCopy((d) => mkdirSync(join(d, 'portable.dat')));
  const app = await launchApp({ exe });
  try {
    assert.equal((await app.invoke('fs_info')).portable, false);
    assert.ok(!existsSync(join(dir, 'data')));
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('second launches: paths made absolute against their own folder; no arguments still raise the window', async () => {
  const app = await launchApp();
  try {
    await app.script(`window.__tvArgs = []; window.__TORVANE__.listen("torvane-cli-args", (a) => window.__tvArgs.push(a)); return null;`);
    await sleep(200);
    const work = mkdtempSync(join(tmpdir(), 'tv-cwd-'));
    for (const args of [['notes.txt', '-n12', '/a'], []]) {
      const second = await app.launchSecond(args, { cwd: work });
      assert.equal(second.code, 0, second.stderr);
    }
    for (let i = 0; i < 100 && !(await app.script('return window.__tvArgs.length')); i++) await sleep(100);
    // The launch without arguments must add nothing: give its message the time the first one took.
    await sleep(300);
    const got = await app.script('return window.__tvArgs');
    assert.deepEqual(got, [[join(work, 'notes.txt'), '-n12', '/a']]);
    assert.equal(await app.countWindows(), 1);
    rmSync(work, { recursive: true, force: true });
  } finally {
    await app.close();
  }
});
