// Compare views and git information in the real window: two tabs compared,
// stepped and copied across; a file compared with its saved version on disk;
// in a temporary git repository the branch, the change marks, the
// source-control list and the compare with the last commit.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, settled as until } from './page-kit.mjs';
let gitMissing = '';
try {
  execFileSync('git', ['--version'], { stdio: 'ignore' });
} catch {
  gitMissing = 'git is not installed';
}

const CTRL = '\uE009';
const ALT = '\uE00A';
const SHIFT = '\uE008';
const F5 = '\uE035';
const ENTER = '\uE007';

const APP = `const app = document.querySelector('#app').editorApp;`;
// What a person sees of a compare: the panes' tabs, both sides' coloured lines, the bar and the toast.
const VIEW = `${APP}
  const marks = (pane) => [...document.querySelectorAll('.pane-' + pane + ' .cm-line')]
    .map((el, i) => [i, ['add', 'del', 'mod'].find((k) => el.classList.contains('cm-tv-diff-' + k))])
    .filter(([, k]) => k).map(([i, k]) => i + ':' + k).join(' ');
  return { panes: app.workbench.panes.map((p) => p.active ? p.active.name : null), title: document.querySelector('.cmp-title').textContent,
    bar: !document.querySelector('.cmp-bar').hidden, left: marks(0), right: marks(1), toast: document.querySelector('.toast').textContent };`;

describe('compare views in the window', { skip: harness ? false : why }, () => {
  test('two tabs: marks, the next change by key, a change copied across with the bar, the end', async () => {
    const app = await harness.launchApp({
      args: ['w/a.txt', 'w/b.txt'],
      beforeStart: ({ home }) => {
        mkdirSync(join(home, 'w'));
        writeFileSync(join(home, 'w', 'a.txt'), 'one\ntwo\nthree\nfour\nfive\n');
        writeFileSync(join(home, 'w', 'b.txt'), 'one\nTWO\nthree\nfour\nfive\nsix\n');
      },
    });
    try {
      assert.equal(await until(app, `return document.querySelectorAll('.tab').length`, 2), 2);
      await app.script(`${APP} app.workbench.activate(app.docs[0]); app.commands.exec('compare.tabs');`);
      await until(app, `return !!document.querySelector('.pick-in')`, true);
      await app.keys(ENTER);
      let v = await until(app, `return document.querySelector('.cmp-title').textContent`, 'a.txt ↔ b.txt: 2 changes (+2 −1)');
      assert.equal(v, 'a.txt ↔ b.txt: 2 changes (+2 −1)');
      v = await app.script(VIEW);
      assert.deepEqual([v.panes, v.left, v.right, v.toast], [['a.txt', 'b.txt'], '1:mod', '1:mod 5:add', 'Change 1 of 2']);
      // Alt+F5 from the keyboard goes to the next change.
      await app.chord(ALT, F5);
      assert.equal(await until(app, `return document.querySelector('.toast').textContent`, 'Change 2 of 2'), 'Change 2 of 2');
      await app.chord(SHIFT, ALT, F5);
      assert.equal(await until(app, `return document.querySelector('.toast').textContent`, 'Change 1 of 2'), 'Change 1 of 2');
      // "Copy to the left" on the bar takes the right side's line 2 into the left.
      await app.script(`document.querySelector('.cmp-bar button[data-cmd="compare.copyLeft"]').click()`);
      assert.equal(await until(app, `${APP} return app.docs[0].editor.getValue()`, 'one\nTWO\nthree\nfour\nfive\n'), 'one\nTWO\nthree\nfour\nfive\n');
      v = await app.script(VIEW);
      assert.deepEqual([v.title, v.left, v.right], ['a.txt ↔ b.txt: 1 change (+1 −0)', '', '5:add']);
      // The cross ends the compare: no bar, no marks, both tabs open.
      await app.script(`document.querySelector('.cmp-bar .cmp-x').click()`);
      v = await app.script(VIEW);
      assert.deepEqual([v.bar, v.left, v.right, v.panes], [false, '', '', ['a.txt', 'b.txt']]);
      await app.screenshot('/tmp/torvane-compare-tabs.png').catch(() => {});
    } finally {
      await app.close();
    }
  });

  test('a file opened as Latin-1 and edited elsewhere compares with disk on the edited line only', async () => {
    let file = '';
    const app = await harness.launchApp({
      args: ['/A', 'l1.txt'],
      beforeStart: ({ home }) => {
        file = join(home, 'l1.txt');
        writeFileSync(file, Buffer.from([0xc3, 0xa9, 0x0a, 0x61, 0x0a, 0x62, 0x0a]));
      },
    });
    try {
      assert.equal(await until(app, `${APP} return app.active && app.active.encoding`, 'latin1'), 'latin1');
      writeFileSync(file, Buffer.from([0xc3, 0xa9, 0x0a, 0x41, 0x0a, 0x62, 0x0a]));
      await app.script(`${APP} app.commands.exec('compare.disk')`);
      const title = await until(app, `return document.querySelector('.cmp-title').textContent`, 'l1.txt ↔ l1.txt (on disk): 1 change (+1 −1)');
      assert.equal(title, 'l1.txt ↔ l1.txt (on disk): 1 change (+1 −1)');
      const v = await app.script(VIEW);
      assert.deepEqual([v.panes, v.left, v.right], [['l1.txt', 'l1.txt (on disk)'], '1:mod', '1:mod']);
      assert.equal(await app.script(`${APP} return app.docs[1].editor.getValue()`), 'Ã©\nA\nb\n');
    } finally {
      await app.close();
    }
  });
});

describe('git in the window', { skip: harness ? gitMissing || false : why }, () => {
  test('branch, marks, the source-control list, compare with the last commit, a commit and a detached HEAD', async () => {
    let repo = '';
    let gitEnv = {};
    const git = (...args) => execFileSync('git', ['-C', repo, ...args], { env: gitEnv, encoding: 'utf8' }).trim();
    const app = await harness.launchApp({
      args: ['repo/u.txt', 'repo/f.txt'],
      beforeStart: ({ home }) => {
        repo = join(home, 'repo');
        mkdirSync(repo);
        gitEnv = { PATH: process.env.PATH, HOME: home, GIT_CONFIG_NOSYSTEM: '1' };
        execFileSync('git', ['init', '-q', '-b', 'main', repo], { env: gitEnv });
        writeFileSync(join(repo, 'f.txt'), 'l1\nl2\nl3\nl4\nl5\n');
        git('add', 'f.txt');
        git('-c', 'user.name=T', '-c', 'user.email=t@example.com', 'commit', '-q', '-m', 'first');
        writeFileSync(join(repo, 'u.txt'), 'untracked\n');
      },
      env: { GIT_CONFIG_NOSYSTEM: '1' },
    });
    try {
      assert.equal(await until(app, `${APP} return app.active && app.active.name`, 'f.txt'), 'f.txt');
      assert.equal(await until(app, `return document.querySelector('.st-git').textContent`, 'main'), 'main');
      const gutter = `return [...document.querySelectorAll('.pane-0 .tv-chg')].map((e) => e.className.replace('tv-chg tv-chg-', '')).join(' ')`;
      // Change line 3 by typing: a "modified" mark there.
      await app.script(`${APP} app.active.editor.gotoLine(3, 3)`);
      await app.keys('X');
      assert.equal(await until(app, gutter, 'modified'), 'modified');
      const at = await app.script(`const g = document.querySelector('.pane-0 .tv-chg-modified'); const r = g.getBoundingClientRect();
        const line = [...document.querySelectorAll('.pane-0 .cm-line')].find((l) => { const b = l.getBoundingClientRect(); return b.top <= r.top + 2 && b.bottom >= r.top + 2; });
        return line && line.textContent`);
      assert.equal(at, 'l3X');
      // Delete line 1 from the keyboard: a mark above line 1.
      await app.script(`${APP} app.active.editor.gotoLine(1)`);
      await app.chord(CTRL, SHIFT, 'k');
      assert.equal(await until(app, gutter, 'deleted-top modified'), 'deleted-top modified');

      // Ctrl+Alt+G lists the open files with their state.
      await app.chord(CTRL, ALT, 'g');
      await until(app, `return document.querySelectorAll('.pick-row').length`, 2);
      const rows = await app.script(
        `return [...document.querySelectorAll('.pick-row')].map((r) => r.querySelector('.pick-label').textContent + ' | ' + r.querySelector('.pick-hint').textContent)`,
      );
      assert.deepEqual(rows, ['u.txt | ⎇ main · new', '* f.txt | ⎇ main · +1 −2']);
      await app.keys('f.txt');
      await until(app, `return [...document.querySelectorAll('.pick-row .pick-label')].map((e) => e.textContent)`, ['* f.txt']);
      await app.keys(ENTER);
      const title = await until(app, `return document.querySelector('.cmp-title').textContent`, 'f.txt ↔ f.txt (last commit): 2 changes (+1 −2)');
      assert.equal(title, 'f.txt ↔ f.txt (last commit): 2 changes (+1 −2)');
      let v = await app.script(VIEW);
      assert.deepEqual(v.panes, ['f.txt', 'f.txt (last commit)']);
      assert.equal(await app.script(`${APP} return app.docs.find((d) => d.temp).editor.isReadOnly()`), true);
      // The first change is the deleted line: copy it back to the left, then undo with Ctrl+Z.
      await app.script(`document.querySelector('.cmp-bar button[data-cmd="compare.copyLeft"]').click()`);
      assert.equal(
        await until(app, `${APP} return app.docs.find((d) => d.name === 'f.txt').editor.getValue()`, 'l1\nl2\nl3X\nl4\nl5\n'),
        'l1\nl2\nl3X\nl4\nl5\n',
      );
      await app.chord(CTRL, 'z');
      assert.equal(await until(app, `${APP} return app.docs.find((d) => d.name === 'f.txt').editor.getValue()`, 'l2\nl3X\nl4\nl5\n'), 'l2\nl3X\nl4\nl5\n');
      await app.screenshot('/tmp/torvane-compare-git.png').catch(() => {});

      // Save, commit from a shell, focus the window: the marks go.
      await app.script(`${APP} app.compare.endCompare(); app.workbench.activate(app.docs.find((d) => d.name === 'f.txt'))`);
      await app.chord(CTRL, 's');
      assert.equal(await until(app, `${APP} return app.active.dirty`, false), false);
      assert.equal(await app.script(gutter), 'deleted-top modified', 'saved but not committed: the marks stay');
      git('-c', 'user.name=T', '-c', 'user.email=t@example.com', 'commit', '-q', '-am', 'second');
      await app.script(`window.dispatchEvent(new Event('focus'))`);
      assert.equal(await until(app, gutter, ''), '');
      // A detached HEAD shows the short commit id.
      git('checkout', '-q', '--detach');
      const short = git('rev-parse', '--short', 'HEAD');
      await app.script(`window.dispatchEvent(new Event('focus'))`);
      assert.equal(await until(app, `return document.querySelector('.st-git').textContent`, short), short);
    } finally {
      await app.close();
    }
  });

  // A tab that differs from the last commit by +7 −3, restored at the next
  // start, shows its branch, its change marks and its source-control state
  // without being opened again.
  test('a tab restored at start gets the branch, the marks and the counts', async () => {
    let repo = '';
    let gitEnv = {};
    const git = (...args) => execFileSync('git', ['-C', repo, ...args], { env: gitEnv, encoding: 'utf8' }).trim();
    const committed = Array.from({ length: 20 }, (_, i) => `line ${i + 1}`);
    const first = await harness.launchApp({
      args: ['repo/f.txt'],
      keepHome: true,
      beforeStart: ({ home }) => {
        repo = join(home, 'repo');
        mkdirSync(repo);
        gitEnv = { PATH: process.env.PATH, HOME: home, GIT_CONFIG_NOSYSTEM: '1' };
        execFileSync('git', ['init', '-q', '-b', 'main', repo], { env: gitEnv });
        writeFileSync(join(repo, 'f.txt'), committed.join('\n') + '\n');
        git('add', 'f.txt');
        git('-c', 'user.name=T', '-c', 'user.email=t@example.com', 'commit', '-q', '-m', 'first');
        // On disk: three lines gone, seven added.
        const now = [...committed.slice(3), ...Array.from({ length: 7 }, (_, i) => `new ${i}`)];
        writeFileSync(join(repo, 'f.txt'), now.join('\n') + '\n');
      },
      env: { GIT_CONFIG_NOSYSTEM: '1' },
    });
    const home = first.home;
    try {
      assert.equal(await until(first, `${APP} return app.active && app.active.name`, 'f.txt'), 'f.txt');
      assert.equal(await until(first, `return document.querySelector('.st-git').textContent`, 'main'), 'main');
      assert.equal(
        await first.asyncScript(
          `${APP} const done = arguments[arguments.length - 1]; app.session.saveSessionNow().then(() => done(true), (e) => done(String(e)));`,
        ),
        true,
      );
      await first.close();
      const second = await harness.launchApp({ home, keepHome: true, env: { GIT_CONFIG_NOSYSTEM: '1' } });
      try {
        assert.equal(await until(second, `${APP} return app.active && app.active.name`, 'f.txt'), 'f.txt');
        assert.equal(await until(second, `return document.querySelector('.st-git').textContent`, 'main'), 'main');
        const gutter = `return [...document.querySelectorAll('.pane-0 .tv-chg')].map((e) => e.className.replace('tv-chg tv-chg-', '')).join(' ')`;
        assert.equal(
          await until(second, gutter, 'deleted-top added added added added added added added'),
          'deleted-top added added added added added added added',
        );
        const state = await until(second, `${APP} const info = app.git.infoOf(app.active); return info ? info.branch : null`, 'main');
        assert.equal(state, 'main');
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
