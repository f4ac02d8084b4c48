// When the web view's own storage cannot be written (a full disk, a
// read-only remount) while the backup folder is fine: the status bar says
// so once, no backup an older stored record still names is deleted, and
// after kill -9 the next start brings back the earlier safe text and offers
// the newer one, whose backup the stored record never named. The cases
// mount a small tmpfs over the web storage folder and skip where that fails.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';
import { realInput } from './real-input.mjs';

function mountsHere() {
  const probe = mkdtempSync(join(tmpdir(), 'tv-mount-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', probe], { stdio: 'pipe' });
    execFileSync('umount', [probe], { stdio: 'pipe' });
    return '';
  } catch (err) {
    return `this test mounts a tmpfs over the web view's storage folder, and mount failed here: ${String(err.stderr || err.message).trim()}`;
  } finally {
    rmSync(probe, { recursive: true, force: true });
  }
}
const noMount = harness ? mountsHere() : why;

// Unmounts `dir`, waiting while the web engine of a killed run still has
// files open there; lazily at last, so the folder can go either way.
async function unmount(dir) {
  const end = performance.now() + 20000;
  for (;;) {
    try {
      execFileSync('umount', [dir], { stdio: 'pipe' });
      return;
    } catch (err) {
      if (/not mounted/.test(String(err.stderr))) return;
      if (performance.now() > end) break;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  try {
    execFileSync('umount', ['-l', dir], { stdio: 'pipe' });
  } catch {
    // not mounted
  }
}

async function killHard(app) {
  app.process.kill('SIGKILL');
  await app.exited;
  await app.close();
}

// Every dirty tab's current text is in a store and no save is pending.
const BACKED_UP = `return !app.session.sessionSaving && !app.session.sessionTimer &&
  app.docs.every((d) => !d.dirty || app.session.written.get(app.session.run + '-' + d.id) === (d.changeCount || 0));`;

// Fills the tmpfs at `dir` to its last byte.
function fill(dir) {
  try {
    execFileSync('dd', ['if=/dev/zero', `of=${join(dir, 'filler')}`, 'bs=64k'], { stdio: 'pipe' });
  } catch {
    // dd stops with "No space left on device": the point
  }
}

describe('the web storage refuses writes', { skip: noMount || false }, () => {
  {
    const [what, block, unblock] = ['a full disk', (dir) => fill(dir), (dir) => rmSync(join(dir, 'filler'), { force: true })];
    test(`${what}: told once, the earlier text kept, and the newer one offered after kill -9`, async () => {
      let web;
      const first = await harness.launchApp({
        keepHome: true,
        beforeStart: ({ home }) => {
          web = join(home, '.local/share/torvane');
          mkdirSync(web, { recursive: true });
          execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=4m,mode=0700', 'tmpfs', web]);
        },
      });
      const home = first.home;
      try {
        // An earlier run: an untitled tab, its text safely stored.
        await ready(first);
        await ctl(
          first,
          `app.active.editor.setValue('earlier safe text'); app.active.changeCount = 1; app.documents.computeDirty(app.active); await app.session.saveSessionNow();`,
        );
        await until(first, BACKED_UP, 'the first backup');
        await killHard(first);

        const second = await harness.launchApp({ home, keepHome: true });
        try {
          await ready(second);
          await until(
            second,
            `return app.session.sessionReady && app.docs.some((d) => d.dirty && d.editor.getValue() === 'earlier safe text')`,
            'the restored tab',
          );
          // The disk fills now: a save of this run may or may not have
          // stored its record first (the node tests hold the order fixed).
          block(web);
          await ctl(
            second,
            `const d = app.docs.find((x) => x.dirty); app.workbench.activate(d); d.editor.setValue('earlier safe text and newer typing'); d.changeCount = 2; app.documents.computeDirty(d); app.session.scheduleSession();`,
          );
          const [text, title] = await until(
            second,
            `const el = document.querySelector('.statusbar .st-backup'); return el?.textContent ? [el.textContent, el.title] : null;`,
            'the status-bar note',
          );
          assert.equal(text, 'Settings not kept');
          assert.match(
            title,
            /^The web view's storage cannot be written \(.+\); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile\.$/,
          );
          await until(second, BACKED_UP, 'the newer backup in the folder');
          // Saving on while the storage stays blocked adds no second note or toast.
          assert.equal(await ctl(second, `return app.session.saveSessionNow();`), false);
          assert.equal(await ctl(second, `return document.querySelectorAll('.statusbar .st-backup').length;`), 1);
          assert.equal(await ctl(second, `return [...document.querySelectorAll('.toast')].map((t) => t.textContent).join('|');`), '');
        } finally {
          await killHard(second);
        }

        // Whichever record reached the disk, the newest text comes back:
        // restored by it, or offered beside the earlier text it names.
        unblock(web);
        const third = await harness.launchApp({ home, keepHome: true });
        try {
          await ready(third);
          const newest = `d.dirty && d.editor.getValue() === 'earlier safe text and newer typing'`;
          const how = await until(
            third,
            `if (!app.session.sessionReady) return null;
             if (app.docs.some((d) => ${newest})) return 'restored';
             return document.querySelector('.dialog .dlg-body')?.textContent ?? null;`,
            'the newest text or the offer',
          );
          if (how !== 'restored') {
            assert.equal(how, 'A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?');
            assert.ok(
              await ctl(third, `return app.docs.some((d) => d.dirty && d.editor.getValue() === 'earlier safe text');`),
              'the earlier text its record names is back',
            );
            await realInput(third).click('.dialog .dlg-btns .btn.primary');
            await until(third, `return app.docs.some((d) => d.name === 'Recovered text' && ${newest})`, 'the newer text in a new tab');
          }
        } finally {
          await killHard(third);
        }
      } finally {
        await unmount(web);
        rmSync(home, { recursive: true, force: true });
      }
    });
  }

  // A read-only folder can only be remounted so while nothing has its
  // files open: between two runs. The run in between keeps its storage in
  // memory, says so, and offers the earlier backup whose record it cannot read.
  test('a read-only remount between runs: told, nothing deleted, and each text offered or restored', async () => {
    let web;
    const first = await harness.launchApp({
      keepHome: true,
      beforeStart: ({ home }) => {
        web = join(home, '.local/share/torvane');
        mkdirSync(web, { recursive: true });
        execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=4m,mode=0700', 'tmpfs', web]);
      },
    });
    const home = first.home;
    const remount = async (how) => {
      const end = performance.now() + 30000;
      for (;;) {
        try {
          execFileSync('mount', ['-o', `remount,${how}`, web], { stdio: 'pipe' });
          return;
        } catch (err) {
          // the web engine of the killed run may still be closing its files
          if (performance.now() > end) throw err;
          await new Promise((r) => setTimeout(r, 200));
        }
      }
    };
    try {
      await ready(first);
      await ctl(
        first,
        `app.active.editor.setValue('earlier safe text'); app.active.changeCount = 1; app.documents.computeDirty(app.active); await app.session.saveSessionNow();`,
      );
      await until(first, BACKED_UP, 'the first backup');
      await killHard(first);
      await remount('ro');

      const second = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(second);
        const message = await until(second, `return document.querySelector('.dialog .dlg-body')?.textContent ?? null`, 'the offer');
        assert.equal(message, 'A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?');
        await realInput(second).click('.dialog .dlg-btns .btn.primary');
        await until(
          second,
          `return app.docs.some((d) => d.name === 'Recovered text' && d.editor.getValue() === 'earlier safe text')`,
          'the earlier text in a new tab',
        );
        await ctl(
          second,
          `const d = app.docs.find((x) => x.name === 'Recovered text'); d.editor.setValue('earlier safe text, then more'); d.changeCount = 5; app.documents.computeDirty(d); app.session.scheduleSession();`,
        );
        const [text, title] = await until(
          second,
          `const el = document.querySelector('.statusbar .st-backup'); return el?.textContent ? [el.textContent, el.title] : null;`,
          'the status-bar note',
        );
        assert.equal(text, 'Settings not kept');
        assert.match(title, /^The web view's storage cannot be written \(Read-only file system\);/);
        await until(second, BACKED_UP, 'the newer backup in the folder');
        const backups = execFileSync('ls', [join(home, '.local/share/Torvane/backups')])
          .toString()
          .trim()
          .split('\n');
        assert.equal(backups.length, 2, `the earlier backup stays beside the newer: ${backups}`);
      } finally {
        await killHard(second);
      }

      await remount('rw');
      const third = await harness.launchApp({ home, keepHome: true });
      try {
        await ready(third);
        await until(
          third,
          `return app.session.sessionReady && app.docs.some((d) => d.dirty && d.editor.getValue() === 'earlier safe text')`,
          'the earlier text, restored from its record',
        );
        await until(third, `return document.querySelector('.dialog .dlg-body')?.textContent ?? null`, 'the offer');
        await realInput(third).click('.dialog .dlg-btns .btn.primary');
        await until(
          third,
          `return app.docs.some((d) => d.name === 'Recovered text' && d.editor.getValue() === 'earlier safe text, then more')`,
          'the newer text in a new tab',
        );
      } finally {
        await killHard(third);
      }
    } finally {
      await unmount(web);
      rmSync(home, { recursive: true, force: true });
    }
  });
});
