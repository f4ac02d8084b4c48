// Compare views and git change marks in headless Chromium over a fake
// desktop bridge (an in-memory drive C) whose `git_info` answers what a
// test puts in `window.__git.answers` (path text -> answer), optionally held
// back until the test releases it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { idle, sleep } from '../wait-kit.mjs';
import { startSite, run } from './harness.mjs';
import { fakeDesktop } from './docs-fakes.mjs';

// Runs before fakeDesktop: wraps the bridge it defines so git_info is ours.
function gitBridge() {
  const git = { answers: new Map(), calls: [], hold: null, release: null, defer: false, pending: [] };
  git.holdNext = () => {
    git.hold = new Promise((resolve) => {
      git.release = () => {
        git.hold = null;
        resolve();
      };
    });
  };
  window.__git = git;
  const define = Object.defineProperty;
  Object.defineProperty = function defineWithGit(obj, key, desc) {
    if (obj !== window || key !== '__TORVANE__') return define.call(Object, obj, key, desc);
    Object.defineProperty = define;
    const inner = desc.value;
    const invoke = (cmd, args, options) => {
      if (cmd !== 'git_info') return inner.invoke(cmd, args, options);
      git.calls.push(JSON.parse(JSON.stringify(args)));
      const answer = () => (git.answers.has(args.path.join('/')) ? git.answers.get(args.path.join('/')) : null);
      // With `defer` set each call waits until the test answers it: git.pending[i](answer).
      if (git.defer) return new Promise((resolve) => git.pending.push(resolve));
      return git.hold ? git.hold.then(answer) : Promise.resolve(answer());
    };
    return define.call(Object, obj, key, { ...desc, value: Object.freeze({ ...inner, invoke }) });
  };
}

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

async function desktop(files = {}, git = {}) {
  const page = await site.boot({ init: `(${gitBridge})(); (${fakeDesktop})();` });
  assert.equal(await page.evaluate(() => document.querySelector('#app').dataset.boot), 'native');
  await page.evaluate(
    ([entries, answers]) => {
      for (const [path, text] of Object.entries(entries)) window.__fake.put(path, text);
      for (const [path, answer] of Object.entries(answers)) window.__git.answers.set(path, answer);
      const app = document.querySelector('#app').editorApp;
      for (const doc of [...app.docs].reverse()) {
        app.workbench.remove(doc);
        doc.editor.dispose();
      }
      app.panes.renderEmpty();
    },
    [files, git],
  );
  return page;
}

const open = (page, path) =>
  run(page, `const p = arg.split('/'); await app.opening.openNativeFile(app.documents.nativeFs('C'), p.slice(0, -1), p[p.length - 1]);`, path);

// What a person sees of the compare: the bar, both sides' coloured lines, the toast.
const view = (page) =>
  page.evaluate(() => {
    const app = document.querySelector('#app').editorApp;
    const marks = (pane) =>
      [...document.querySelectorAll(`.pane-${pane} .cm-line`)]
        .map((el, i) => [i, ['add', 'del', 'mod'].find((k) => el.classList.contains('cm-tv-diff-' + k))])
        .filter(([, k]) => k)
        .map(([i, k]) => `${i}:${k}`)
        .join(' ');
    return {
      bar: !document.querySelector('.cmp-bar').hidden,
      title: document.querySelector('.cmp-title').textContent,
      at: document.querySelector('.cmp-title').dataset.at ?? null,
      left: marks(0),
      right: marks(1),
      toast: document.querySelector('.toast').textContent,
      docs: app.docs.map((d) => d.name),
      panes: app.workbench.panes.map((p) => p.active?.name ?? null),
      active: app.active?.name ?? null,
    };
  });

describe('compare two tabs', () => {
  test('marks, the title, stepping, copying both ways with undo, and the end', async () => {
    const page = await desktop({ 'a.txt': 'one\ntwo\nthree\nfour\nfive\nsix', 'b.txt': 'one\nTWO\nthree\nfour\nsix\nseven' });
    await open(page, 'a.txt');
    await open(page, 'b.txt');
    await run(page, `app.workbench.activate(app.docs[0]); window.picking = app.commands.exec('compare.tabs');`);
    await page.waitForSelector('.pick-in');
    assert.equal(await page.textContent('.overlay:last-child .dlg-title-text'), 'Compare "a.txt" with');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.picking);
    let s = await view(page);
    assert.deepEqual(s.panes, ['a.txt', 'b.txt']);
    assert.equal(s.title, 'a.txt ↔ b.txt: 3 changes (+2 −2)');
    assert.equal(s.left, '1:mod 4:del');
    assert.equal(s.right, '1:mod 5:add');
    // The compare starts at the first change.
    assert.deepEqual([s.toast, s.at, s.active], ['Change 1 of 3', '1', 'a.txt']);

    // The bar: five buttons outside the tab order, with tooltips naming their keys.
    const bar = await page.$$eval('.cmp-bar button', (els) => els.map((b) => [b.textContent, b.tabIndex, b.title]));
    assert.deepEqual(bar, [
      ['▲ Previous', -1, 'Previous change (Alt+Shift+F5)'],
      ['Next ▼', -1, 'Next change (Alt+F5)'],
      ['Copy to the right →', -1, 'Copy this change to the right'],
      ['← Copy to the left', -1, 'Copy this change to the left'],
      ['×', -1, 'End compare'],
    ]);
    // Pressing "Next" steps without taking the focus from the editor.
    await page.click('.cmp-bar button[data-cmd="compare.next"]');
    s = await view(page);
    assert.deepEqual([s.toast, s.at], ['Change 2 of 3', '2']);
    assert.equal(await page.evaluate(() => !!document.activeElement.closest('.pane-0 .cm-editor')), true);
    await page.keyboard.press('Alt+F5');
    assert.equal((await view(page)).toast, 'Change 3 of 3');
    await page.keyboard.press('Alt+F5');
    assert.equal((await view(page)).toast, 'Change 1 of 3', 'stepping wraps round');
    await page.keyboard.press('Shift+Alt+F5');
    assert.equal((await view(page)).toast, 'Change 3 of 3');

    // The caret on an unchanged line: nothing to copy.
    await run(page, `app.docs[0].editor.gotoLine(1);`);
    await run(page, `await app.commands.exec('compare.copyRight');`);
    assert.equal((await view(page)).toast, 'Put the caret in a coloured change first (Alt+F5 goes to the next one).');

    // Copy the first change to the right: one change fewer; undo on the right brings it back.
    await run(page, `app.docs[0].editor.gotoLine(2); await app.commands.exec('compare.copyRight');`);
    s = await view(page);
    assert.equal(await run(page, `return app.docs[1].editor.getValue();`), 'one\ntwo\nthree\nfour\nsix\nseven');
    assert.equal(s.title, 'a.txt ↔ b.txt: 2 changes (+1 −1)');
    await run(page, `app.docs[1].editor.undo();`);
    await page.waitForFunction(() => document.querySelector('.cmp-title').textContent.includes('3 changes'));
    // Copy the deletion to the left from the right side: "five" goes from the left.
    await run(page, `app.workbench.activate(app.docs[1]); app.docs[1].editor.gotoLine(5); await app.commands.exec('compare.copyLeft');`);
    assert.equal(await run(page, `return app.docs[0].editor.getValue();`), 'one\ntwo\nthree\nfour\nsix');
    assert.equal((await view(page)).left, '1:mod');
    await run(page, `app.docs[0].editor.undo();`);
    assert.equal(await run(page, `return app.docs[0].editor.getValue();`), 'one\ntwo\nthree\nfour\nfive\nsix');

    // Typing on a side refreshes the compare 250 ms later.
    await run(page, `app.docs[0].editor.replaceAll('one\\nTWO\\nthree\\nfour\\nsix\\nseven');`);
    await page.waitForFunction(() => document.querySelector('.cmp-title').textContent === 'a.txt ↔ b.txt: no differences');
    await page.keyboard.press('Alt+F5');
    assert.equal((await view(page)).toast, 'No differences.');

    // The cross ends it: marks gone, bar hidden, both tabs stay.
    await page.click('.cmp-bar .cmp-x');
    s = await view(page);
    assert.deepEqual([s.bar, s.left, s.right, s.docs], [false, '', '', ['a.txt', 'b.txt']]);
    await page.keyboard.press('Alt+F5');
    assert.equal((await view(page)).toast, 'Nothing is being compared (View > Compare).');
    assert.deepEqual(page.consoleErrors, []);
    await page.context().close();
  });

  test('refusals: one tab only, the classic engine for every compare command', async () => {
    const page = await desktop({ 'a.txt': 'a' });
    await open(page, 'a.txt');
    await run(page, `await app.commands.exec('compare.tabs');`);
    assert.equal((await view(page)).toast, 'Open a second tab to compare with.');
    await run(page, `app.panes.newDoc(); await app.commands.exec('compare.disk');`);
    assert.equal((await view(page)).toast, '"Untitled" is not saved to a file yet.');
    await run(page, `app.editor.toggleEngine();`);
    for (const id of [
      'compare.tabs',
      'compare.disk',
      'compare.version',
      'compare.git',
      'compare.next',
      'compare.prev',
      'compare.copyRight',
      'compare.copyLeft',
      'compare.end',
    ]) {
      await run(page, `document.querySelector('.toast').textContent = ''; await app.commands.exec(arg);`, id);
      assert.equal((await view(page)).toast, 'Compare needs the new editor engine (Settings > Editor).', id);
    }
    await page.context().close();
  });
});

describe('compare with the file on disk', () => {
  test('a read-only right side; copying into it refused; closing it ends the compare', async () => {
    const page = await desktop({ 'w/n.txt': 'alpha\nbeta\ngamma' });
    await open(page, 'w/n.txt');
    await page.evaluate(() => window.__fake.put('w/n.txt', 'alpha\nBETA\ngamma'));
    await run(page, `await app.commands.exec('compare.disk');`);
    let s = await view(page);
    assert.deepEqual(s.panes, ['n.txt', 'n.txt (on disk)']);
    assert.equal(s.title, 'n.txt ↔ n.txt (on disk): 1 change (+1 −1)');
    assert.deepEqual([s.left, s.right], ['1:mod', '1:mod']);
    const temp = await run(page, `const t = app.docs[1]; return { temp: t.temp, ro: t.editor.isReadOnly(), dirty: t.dirty, lang: t.manualLanguage };`);
    assert.deepEqual(temp, { temp: true, ro: true, dirty: false, lang: true });
    await run(page, `app.docs[0].editor.gotoLine(2); await app.commands.exec('compare.copyRight');`);
    assert.equal((await view(page)).toast, 'That side is a read-only copy; copy the change the other way.');
    // Copying from the disk version into the document works.
    await run(page, `await app.commands.exec('compare.copyLeft');`);
    assert.equal(await run(page, `return app.docs[0].editor.getValue();`), 'alpha\nBETA\ngamma');
    // Closing the temporary tab ends the compare and clears the other side's marks.
    await run(page, `await app.closing.closeDoc(app.docs[1]);`);
    s = await view(page);
    assert.deepEqual([s.bar, s.left, s.docs, s.panes], [false, '', ['n.txt'], ['n.txt', null]]);
    // A new compare with the disk ends and replaces the old one (and its temporary side).
    await run(page, `await app.commands.exec('compare.disk'); await app.commands.exec('compare.disk');`);
    s = await view(page);
    assert.deepEqual(s.docs, ['n.txt', 'n.txt (on disk)']);
    assert.equal(s.title, 'n.txt ↔ n.txt (on disk): no differences');
    // Closing the left side also ends it and takes the temporary side along.
    await run(page, `app.docs[0].dirty = false; await app.closing.closeDoc(app.docs[0]);`);
    s = await view(page);
    assert.deepEqual([s.bar, s.docs], [false, []]);
    await page.context().close();
  });

  test('a file grown past 256 MiB on disk is not read to compare; a failed read is an error toast', async () => {
    const page = await desktop({ 'h.txt': 'small' });
    await open(page, 'h.txt');
    await run(
      page,
      `
      window.reads = 0;
      const fs = app.docs[0].vfs;
      fs.stat = async () => ({ name: 'h.txt', isDir: false, size: 256 * 1024 * 1024 + 1, mtime: 1 });
      fs.readBytes = async () => { window.reads++; return new Uint8Array(0); };
      await app.commands.exec('compare.disk');`,
    );
    let s = await view(page);
    assert.equal(s.toast, '"h.txt" on disk is larger than 256 MiB: too big to compare.');
    assert.deepEqual([s.bar, s.docs, await page.evaluate(() => window.reads)], [false, ['h.txt'], 0]);
    await page.evaluate(() => window.__fake.files.delete('h.txt'));
    await run(page, `delete app.docs[0].vfs.stat; delete app.docs[0].vfs.readBytes; await app.commands.exec('compare.disk');`);
    s = await view(page);
    assert.deepEqual([s.toast, s.bar, s.docs], ['Not found', false, ['h.txt']]);
    assert.equal(await page.evaluate(() => document.querySelector('.toast').classList.contains('error')), true);
    await page.context().close();
  });

  test('scrolling the left side past a deleted block keeps the right side aligned', async () => {
    const left = Array.from({ length: 300 }, (_, i) => `line ${i}`);
    const right = left.filter((_, i) => i < 20 || i >= 30);
    const page = await desktop({ 'l.txt': left.join('\n'), 'r.txt': right.join('\n') });
    await open(page, 'l.txt');
    await open(page, 'r.txt');
    await run(page, `app.compare.startCompare(app.docs[0], app.docs[1]);`);
    await idle(page);
    await run(page, `app.docs[0].editor.scrollToLine(150);`);
    await page.waitForFunction(() => document.querySelector('#app').editorApp.docs[1].editor.topLine() === 140, null, { timeout: 20000 });
    const tops = await run(page, `return [app.docs[0].editor.topLine(), app.docs[1].editor.topLine()];`);
    assert.deepEqual(tops, [150, 140]);
    await page.context().close();
  });
});

describe('compare with a kept version', () => {
  test('no versions, then the picker of versions newest first and its temporary side', async () => {
    const page = await desktop({ 'v/k.txt': 'now\nsame' });
    await open(page, 'v/k.txt');
    await run(page, `app.history.store = { list: async () => [], get: async () => null }; await app.commands.exec('compare.version');`);
    assert.equal((await view(page)).toast, 'No earlier version of "k.txt" yet. Torvane keeps the version on disk each time it saves over it.');
    await run(
      page,
      `
      const records = [
        { id: 1, file: 'C:/v/k.txt', time: Date.UTC(2026, 0, 2, 9, 30), size: 8, lines: 2, reason: 'save' },
        { id: 2, file: 'C:/v/k.txt', time: Date.UTC(2026, 0, 3, 9, 30), size: 12, lines: 3, reason: 'save' },
      ];
      const texts = { 1: 'first\\nsame', 2: 'second\\nsame\\nmore' };
      window.asked = [];
      app.history.store = { list: async (key) => (window.asked.push(key), records), get: async (id) => ({ ...records[id - 1], text: texts[id] }) };
      window.picking = app.commands.exec('compare.version');`,
    );
    await page.waitForSelector('.pick-row');
    assert.equal(await page.textContent('.overlay:last-child .dlg-title-text'), 'Compare with a kept version');
    const hints = await page.$$eval('.pick-row .pick-hint', (els) => els.map((e) => e.textContent));
    assert.deepEqual(hints, ['3 lines', '2 lines'], 'newest first');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.picking);
    const s = await view(page);
    assert.match(s.panes[1], /^k\.txt \(version of .+\)$/);
    // the kept version is the base: the counts are the current text's changes
    assert.match(s.title, /: 2 changes \(\+1 −2\)$/);
    // The key the local history keeps the file's versions under, letter case and all.
    assert.deepEqual(await page.evaluate(() => window.asked), ['C:/v/k.txt']);
    // The temporary side cannot be compared with git.
    await run(page, `app.workbench.activate(app.docs[1]); await app.commands.exec('compare.git');`);
    assert.equal((await view(page)).toast, 'That side is a read-only copy.');
    await page.context().close();
  });
});

describe('git marks and the branch', () => {
  const head = 'l1\nl2\nl3\nl4\nl5';

  test('the branch shows; marks come 400 ms after the last edit; a save refreshes', async () => {
    const page = await desktop({ 'r/f.txt': head }, { 'r/f.txt': { branch: 'main', head } });
    await open(page, 'r/f.txt');
    await page.waitForFunction(() => document.querySelector('.st-git').textContent === 'main');
    assert.equal(await page.getAttribute('.st-git', 'title'), 'Git branch: main');
    assert.deepEqual(await page.evaluate(() => window.__git.calls), [{ drive: 'C', path: ['r', 'f.txt'] }]);
    const marks = () => page.$$eval('.tv-chg', (els) => els.map((e) => e.className.replace('tv-chg tv-chg-', '')).join(' '));
    assert.equal(await marks(), '');
    await run(page, `app.docs[0].editor.gotoLine(3, 3);`);
    // The page's own clock times each key and the first mark, so a busy
    // machine that delays the keys cannot make marks look early.
    await page.evaluate(() => {
      const seen = (window.__seen = { keys: [], mark: 0 });
      document.addEventListener('keydown', () => seen.keys.push(performance.now()), true);
      new MutationObserver(() => {
        if (!seen.mark && document.querySelector('.tv-chg')) seen.mark = performance.now();
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
    });
    await page.keyboard.type('x');
    await sleep(200);
    await page.keyboard.type('y');
    await page.waitForFunction(() => document.querySelectorAll('.tv-chg-modified').length === 1, null, { timeout: 30_000 });
    const seen = await page.evaluate(() => window.__seen);
    const keyBefore = Math.max(...seen.keys.filter((t) => t <= seen.mark));
    assert.equal(seen.keys.length, 2);
    assert.ok(seen.mark - keyBefore >= 400, `no marks while typing goes on: a mark ${Math.round(seen.mark - keyBefore)} ms after a key`);
    // Deleting the first line shows a mark above line 1.
    await run(page, `app.docs[0].editor.replaceAll('l2\\nl3xy\\nl4\\nl5');`);
    await page.waitForFunction(() => document.querySelectorAll('.tv-chg-deleted-top').length === 1, null, { timeout: 20000 });
    // After a save the committed text is asked again.
    await page.evaluate(() => window.__git.answers.set('r/f.txt', { branch: 'main', head: 'l2\nl3xy\nl4\nl5' }));
    await run(page, `await app.saving.saveDoc(app.docs[0]);`);
    await page.waitForFunction(() => document.querySelectorAll('.tv-chg').length === 0, null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.__git.calls.length), 2);
    // A file in no repository: no branch.
    await page.evaluate(() => window.__git.answers.delete('r/f.txt'));
    await run(page, `await app.git.refreshGit(app.docs[0]);`);
    assert.equal(await page.textContent('.st-git'), '');
    await page.context().close();
  });

  test('no marks above 2,000,000 characters', async () => {
    const big = 'x'.repeat(100) + '\n';
    const text = big.repeat(19_000); // 1,919,000 characters
    const page = await desktop({ 'big.txt': text }, { 'big.txt': { branch: 'main', head: text } });
    await open(page, 'big.txt');
    await page.waitForFunction(() => document.querySelector('.st-git').textContent === 'main');
    await run(page, `app.docs[0].editor.gotoLine(1); app.docs[0].editor.insertText('y'.repeat(10));`);
    await page.waitForFunction(() => document.querySelectorAll('.tv-chg-modified').length === 1, null, { timeout: 30_000 });
    // Past the limit the marks go and stay away.
    await run(page, `app.docs[0].editor.gotoLine(2); app.docs[0].editor.insertText('z'.repeat(100_000));`);
    await sleep(700);
    assert.equal(await run(page, `return app.docs[0].editor.docLength() > 2_000_000;`), true);
    assert.equal(await page.$$eval('.tv-chg', (els) => els.length), 0);
    await page.context().close();
  });

  test('a late answer for a closed or renamed document is dropped', async () => {
    const info = { branch: 'main', head: 'a' };
    const page = await desktop({ 'g/a.txt': 'a', 'g/b.txt': 'b' }, { 'g/a.txt': info, 'g/b.txt': info });
    await page.evaluate(() => window.__git.holdNext());
    await open(page, 'g/a.txt');
    await run(page, `app.docs[0].dirty = false; await app.closing.closeDoc(app.docs[0]);`);
    await open(page, 'g/b.txt');
    // b's question is held too: rename it before the answer.
    await run(page, `app.docs[0].name = 'c.txt';`);
    await page.evaluate(() => window.__git.release());
    await idle(page);
    const s = await run(page, `return { states: app.git.keptIds(), git: document.querySelector('.st-git').textContent };`);
    assert.deepEqual(s, { states: [], git: '' });
    await page.context().close();
  });

  test('two questions in flight: the answer to the later one is kept, whichever arrives first', async () => {
    const page = await desktop({ 'q/a.txt': 'a' }, { 'q/a.txt': { branch: 'main', head: 'a' } });
    await open(page, 'q/a.txt');
    await page.waitForFunction(() => document.querySelector('.st-git').textContent === 'main');
    await run(page, `window.__git.defer = true; app.git.refreshGit(app.docs[0]); app.git.refreshGit(app.docs[0]);`);
    await page.waitForFunction(() => window.__git.pending.length === 2);
    await run(
      page,
      `window.__git.pending[1]({ branch: 'newer', head: 'a' }); await new Promise((r) => setTimeout(r, 20));
      window.__git.pending[0]({ branch: 'older', head: 'a' }); await new Promise((r) => setTimeout(r, 20));`,
    );
    assert.equal(await page.textContent('.st-git'), 'newer');
    await page.context().close();
  });

  test('the source-control list: states, choosing one compares it with the last commit', async () => {
    const page = await desktop(
      { 'r/a.txt': 'a1\na2\na3', 'r/new.txt': 'n', 'out/x.txt': 'x' },
      { 'r/a.txt': { branch: 'dev', head: 'a0\na1\na2' }, 'r/new.txt': { branch: 'dev', head: null } },
    );
    await run(page, `await app.commands.exec('git.panel');`);
    assert.equal((await view(page)).toast, 'No file of a git repository is open.');
    await open(page, 'out/x.txt');
    await run(page, `await app.commands.exec('git.panel');`);
    assert.equal((await view(page)).toast, 'None of the open files is in a git repository.');
    await open(page, 'r/a.txt');
    await open(page, 'r/new.txt');
    await run(page, `window.picking = app.commands.exec('git.panel');`);
    await page.waitForSelector('.pick-in');
    assert.equal(await page.textContent('.overlay:last-child .dlg-title-text'), 'Source control');
    assert.equal(await page.getAttribute('.pick-in', 'placeholder'), 'Filter...');
    const rows = await page.$$eval('.overlay:last-child .pick-row', (els) => els.map((e) => e.textContent));
    assert.deepEqual(rows, ['a.txt⎇ dev · +1 −1', 'new.txt⎇ dev · new']);
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.picking);
    const s = await view(page);
    assert.deepEqual(s.panes, ['a.txt', 'a.txt (last commit)']);
    assert.equal(s.title, 'a.txt ↔ a.txt (last commit): 2 changes (+1 −1)');
    // Compare with the last commit refuses a file that is not committed.
    await run(page, `app.workbench.activate(app.docs.find((d) => d.name === 'new.txt')); await app.commands.exec('compare.git');`);
    assert.equal((await view(page)).toast, '"new.txt" is not committed yet: there is no earlier version in git.');
    await run(page, `app.workbench.activate(app.docs.find((d) => d.name === 'x.txt')); await app.commands.exec('compare.git');`);
    assert.equal((await view(page)).toast, '"x.txt" is not in a git repository.');
    await page.context().close();
  });
});
