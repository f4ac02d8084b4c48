// Backups when the backup folder cannot be written (a full disk, a
// read-only mount): the text goes to the web view's storage, the status bar
// says so, and after a kill -9 the next start brings back that newer text,
// not the older file in the folder, and keeps it through its own saves.
// Also: a start removes the part file a killed save left beside a file of
// the session. The folder cases mount a tmpfs and skip where that fails.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';

function mountsHere() {
  const probe = mkdtempSync(join(tmpdir(), 'tv-mount-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=128k', 'tmpfs', probe], { stdio: 'pipe' });
    execFileSync('umount', [probe], { stdio: 'pipe' });
    return '';
  } catch (err) {
    return `this test mounts a small tmpfs over the backup folder, and mount failed here: ${String(err.stderr || err.message).trim()}`;
  } finally {
    rmSync(probe, { recursive: true, force: true });
  }
}
const noMount = harness ? mountsHere() : why;

const backupFiles = (dir) =>
  existsSync(dir)
    ? readdirSync(dir)
        .filter((n) => n.startsWith('vb-') && n.endsWith('.txt'))
        .sort()
    : [];

async function killHard(app) {
  app.process.kill('SIGKILL');
  await app.exited;
  await app.close();
}

// Every dirty tab's current text is in a store and no save is pending.
const BACKED_UP = `return !app.session.sessionSaving && !app.session.sessionTimer &&
  app.docs.every((d) => !d.dirty || app.session.written.get(app.session.run + '-' + d.id) === (d.changeCount || 0));`;

// The untitled tab's text once restored, or null.
const restoredText = (app) => ctl(app, `const d = app.docs.find((x) => x.dirty); return d ? d.editor.getValue() : null;`);

describe('backups when the backup folder cannot be written', { skip: noMount || false }, () => {
  // How each case stops the folder taking the pasted text.
  const cases = [
    ['a full disk', (dir) => dir, 'No space left on device'],
    ['a read-only mount', (dir) => execFileSync('mount', ['-o', 'remount,ro', dir]), 'Read-only file system'],
  ];
  for (const [what, block, sentence] of cases) {
    test(`${what}: the newer text comes back after kill -9, the status bar said it once, and the next runs keep it`, async () => {
      let folder;
      const first = await harness.launchApp({
        keepHome: true,
        beforeStart: ({ dataDir }) => {
          folder = join(dataDir, 'backups');
          mkdirSync(folder, { recursive: true });
          execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=128k,mode=0700', 'tmpfs', folder]);
        },
      });
      const home = first.home;
      try {
        await ready(first);
        await ctl(first, `app.active.editor.focus();`);
        await first.keys('typed first');
        await until(first, `return app.active.editor.getValue() === 'typed first'`, 'the typed text');
        await until(first, BACKED_UP, 'the first backup');
        const files = backupFiles(folder);
        assert.equal(files.length, 1, `${files}`);
        const [oldFile] = files;
        assert.equal(readFileSync(join(folder, oldFile), 'utf8'), 'typed first');
        block(folder);

        const pasted = 'pasted line of text, long enough to fill the folder\n'.repeat(6000);
        await ctl(first, `const ed = app.active.editor; ed.setSelection(ed.getValue().length); ed.replaceSelection(arguments[0]);`, pasted);
        const [text, title] = await until(
          first,
          `const el = document.querySelector('.statusbar .st-backup'); return el?.textContent ? [el.textContent, el.title] : null;`,
          'the status-bar note',
        );
        assert.equal(text, 'Backups in web storage');
        assert.match(
          title,
          new RegExp(
            `^The backup folder cannot be written \\(${sentence} \\(os error \\d+\\)\\); unsaved text is kept in the web view's storage until it can\\.$`,
          ),
        );
        // Typing on while the folder stays blocked adds no second note or toast.
        await first.keys(' and more');
        await until(first, `return app.active.editor.getValue().endsWith(' and more')`, 'the typed text');
        await until(first, BACKED_UP, 'the later backup');
        assert.equal(await ctl(first, `return document.querySelectorAll('.statusbar .st-backup').length;`), 1);
        assert.equal(await ctl(first, `return document.querySelector('.toast')?.textContent ?? '';`).then((t) => t.includes('session backup')), false);
        assert.equal(readFileSync(join(folder, oldFile), 'utf8'), 'typed first', 'the older copy in the folder is untouched');
        const want = 'typed first' + pasted + ' and more';
        assert.equal(await ctl(first, `return app.active.editor.getValue();`), want);
        await killHard(first);

        // Two more starts over the same home: each restores the newest text
        // and saves the session once before it is killed again.
        for (const round of [2, 3]) {
          const next = await harness.launchApp({ home, keepHome: true });
          try {
            await ready(next);
            await until(next, `return app.session.sessionReady && app.docs.some((d) => d.dirty)`, `the restored tab (start ${round})`);
            const got = await restoredText(next);
            assert.equal(got.length, want.length, `start ${round}: ${want.length - got.length} characters lost`);
            assert.equal(got, want);
            assert.equal(await ctl(next, `return await app.session.saveSessionNow();`), true);
          } finally {
            await killHard(next);
          }
        }
      } finally {
        try {
          execFileSync('umount', [folder]);
        } catch {
          // not mounted
        }
        rmSync(home, { recursive: true, force: true });
      }
    });
  }
});

describe('part files left by a killed save', { skip: harness ? false : why }, () => {
  test('a start removes the stale part file of a session file and keeps the complete copy of an in-place save', async () => {
    let file;
    const first = await harness.launchApp({
      keepHome: true,
      beforeStart: ({ home }) => {
        file = join(home, 'notes.txt');
        writeFileSync(file, 'on disk\n');
      },
    });
    const home = first.home;
    try {
      await ready(first);
      await ctl(first, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await ctl(first, `await app.session.saveSessionNow();`);
      await killHard(first);
      // What a kill during a save leaves: a part file of the chunks so far;
      // and the complete new text an in-place save keeps until its copy is done.
      writeFileSync(`${file}.qm-part-killed1`, Buffer.alloc(1 << 20, 'N'));
      writeFileSync(`${file}.qm-keep-inplace1`, 'complete new text\n');
      writeFileSync(join(home, 'other.txt.qm-part-killed2'), 'not a session file');

      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        await until(second, `return app.docs.some((d) => d.name === 'notes.txt')`, 'the restored tab');
        const deadline = performance.now() + 20000;
        while (existsSync(`${file}.qm-part-killed1`)) {
          assert.ok(performance.now() < deadline, 'the stale part file went');
          await new Promise((r) => setTimeout(r, 100));
        }
        assert.equal(readFileSync(`${file}.qm-keep-inplace1`, 'utf8'), 'complete new text\n');
        assert.ok(statSync(join(home, 'other.txt.qm-part-killed2')).isFile(), 'a file the session does not name is left alone');
        assert.equal(readFileSync(file, 'utf8'), 'on disk\n');
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
