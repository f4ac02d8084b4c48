// What the program keeps about the user's files is the user's alone: after
// saves of a private file with the local history on and a backup of
// unsaved text, every folder under the data folders is 0700 and every file
// 0600, the web engine's own (local storage, IndexedDB and its journals,
// caches) included. Also: the part file a killed Save As left beside its
// new name goes at the next start, and a save over a named pipe is refused
// and leaves the pipe.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';

// Every entry under `dir` (itself included) whose mode lets anyone but the owner in.
function openEntries(dir) {
  const out = [];
  const walk = (path) => {
    const st = lstatSync(path);
    if (st.isSymbolicLink() || st.isSocket()) return;
    const bits = st.mode & 0o777;
    const want = st.isDirectory() ? 0o700 : 0o600;
    if (bits !== want) out.push(`${bits.toString(8)} ${path}`);
    if (st.isDirectory()) for (const name of readdirSync(path)) walk(join(path, name));
  };
  if (existsSync(dir)) walk(dir);
  return out;
}

// Files under `dir` whose bytes hold `text`.
function filesHolding(dir, text) {
  const out = [];
  const walk = (path) => {
    const st = lstatSync(path);
    if (st.isDirectory()) for (const name of readdirSync(path)) walk(join(path, name));
    else if (st.isFile() && readFileSync(path).includes(text)) out.push(path);
  };
  if (existsSync(dir)) walk(dir);
  return out;
}

async function killHard(app) {
  app.process.kill('SIGKILL');
  await app.exited;
  await app.close();
}

describe('private storage', { skip: harness ? false : why }, () => {
  test('after saves of a 0600 file with history on, everything under the data folders is owner-only', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'secret.env');
        writeFileSync(file, 'password=hunter1\n');
        chmodSync(file, 0o600);
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await until(app, `return app.active?.name === 'secret.env'`, 'the file');
      for (const word of ['hunter2', 'hunter3']) {
        const saved = await ctl(app, `app.active.editor.setValue('password=' + arguments[0] + '\\n'); return app.saving.saveDoc(app.active);`, word);
        assert.equal(saved, true);
        assert.equal(readFileSync(file, 'utf8'), `password=${word}\n`);
      }
      assert.equal(statSync(file).mode & 0o777, 0o600, 'the file keeps its mode');
      // A kept version of the file, and a backup of unsaved text.
      await until(app, `return (await app.history.keptVersions(app.active)).length >= 2;`, 'the kept versions');
      await ctl(
        app,
        `app.panes.newDoc(); app.active.editor.setValue('password=hunter4 typed, not saved'); app.active.changeCount = 1; app.documents.computeDirty(app.active); return app.session.saveSessionNow();`,
      );
      await until(app, `return !app.session.sessionSaving && [...app.session.written.keys()].length > 0;`, 'the backup');

      const folders = [join(app.home, '.local/share/Torvane'), join(app.home, '.local/share/torvane'), join(app.home, '.cache/torvane')];
      for (const dir of folders.slice(0, 2)) assert.ok(existsSync(dir), `${dir} exists`);
      const holding = folders.flatMap((dir) => filesHolding(dir, 'hunter'));
      assert.ok(holding.length > 0, 'the texts are stored somewhere under the data folders');
      assert.deepEqual(folders.flatMap(openEntries), [], 'every folder 0700 and every file 0600');
    } finally {
      await app.close();
    }
  });

  test('an earlier run left the web storage readable: the next start closes it up', async () => {
    const first = await harness.launchApp({ keepHome: true });
    const home = first.home;
    try {
      await ready(first);
      await ctl(first, `localStorage.setItem('torvane.probe', '"x"'); return true;`);
      await first.close();
      // What an earlier version left: folders 0755, files 0644.
      const web = join(home, '.local/share/torvane');
      execFileSync('chmod', ['-R', 'go+rX', web, join(home, '.local/share/Torvane')]);
      assert.notDeepEqual(openEntries(web), []);
      const next = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(next);
        assert.deepEqual([web, join(home, '.local/share/Torvane')].flatMap(openEntries), []);
      } finally {
        await next.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  test('the part file of a Save As killed half way goes at the next start, the complete copy of an in-place save stays', async () => {
    const first = await harness.launchApp({ keepHome: true });
    const home = first.home;
    const target = join(home, 'out', 'saved as.bin');
    mkdirSync(join(home, 'out'));
    try {
      await ready(first);
      // The first of two chunks of a save to a name no tab or session holds, then kill -9.
      await ctl(
        first,
        `const header = { drive: 'C', path: arguments[0], tag: 'killedsaveas1', append: false, last: false, mtime: 0 };
         await window.__TORVANE__.invoke('fs_write', new Uint8Array(1 << 20), { headers: { 'x-qm': encodeURIComponent(JSON.stringify(header)) } });`,
        target.split('/').filter(Boolean),
      );
      assert.ok(existsSync(`${target}.qm-part-killedsaveas1`), 'the chunk is in the part file');
      await killHard(first);
      writeFileSync(`${target}.qm-keep-inplace1`, 'complete new text\n');

      const next = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(next);
        const end = performance.now() + 20000;
        while (existsSync(`${target}.qm-part-killedsaveas1`)) {
          assert.ok(performance.now() < end, 'the stale part file went');
          await new Promise((r) => setTimeout(r, 100));
        }
        assert.equal(readFileSync(`${target}.qm-keep-inplace1`, 'utf8'), 'complete new text\n');
        assert.equal(existsSync(target), false);
        assert.deepEqual(readdirSync(join(home, '.local/share/Torvane/unfinished-saves')), []);
      } finally {
        await next.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  test('a save over a named pipe is refused and the pipe stays', async () => {
    let pipe;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        pipe = join(home, 'pipe');
        execFileSync('mkfifo', [pipe]);
      },
    });
    try {
      await ready(app);
      const answer = await ctl(
        app,
        `const header = { drive: 'C', path: arguments[0], tag: 'pipe1', append: false, last: true, mtime: 0 };
         try { await window.__TORVANE__.invoke('fs_write', new Uint8Array([65]), { headers: { 'x-qm': encodeURIComponent(JSON.stringify(header)) } }); return 'written'; }
         catch (e) { return String(e.message || e); }`,
        pipe.split('/').filter(Boolean),
      );
      assert.equal(answer, 'Not a regular file');
      assert.ok(lstatSync(pipe).isFIFO(), 'still a pipe');
    } finally {
      await app.close();
    }
  });
});
