// Commands in headless Chromium: the menu bar by mouse and keyboard, keys
// through the key map and presets, the F-key bar, the command bar's ranking,
// the palette, macros that survive a reload, paste, the tab and editor menus
// and the status bar, over a small stand-in document (a text area engine).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { COMMAND_TABLE } from '../../web/shell/command-table.js';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const FIXTURE =
  '<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/assets/index.css"></head><body><div id="app"></div></body></html>';

// A controller of the unbundled modules on a page of the site's origin, with
// one stand-in document whose engine is a text area. `window.t` holds it.
async function fixture(options = {}) {
  const page = await site.newPage(options);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  await page.route('**/fixture.html', (route) => route.fulfill({ contentType: 'text/html', body: FIXTURE }));
  await page.goto(site.url + '/fixture.html');
  await setUp(page);
  return page;
}

async function setUp(page) {
  await page.evaluate(async () => {
    const { EditorApp } = await import('/src/shell/app.js');
    const { sleep } = await import('/src/ui/dom.js');
    const area = document.createElement('textarea');
    area.className = 'ed-ta';
    area.setAttribute('spellcheck', 'false');
    const ed = {
      el: area,
      getValue: () => area.value,
      selectionStart: () => Math.min(area.selectionStart, area.selectionEnd),
      selectionEnd: () => Math.max(area.selectionStart, area.selectionEnd),
      edit(from, to, text, target = 'end') {
        area.setRangeText(text, from, to, 'end');
        if (Array.isArray(target)) area.setSelectionRange(target[0], target[1]);
      },
      replaceSelection(text) {
        this.edit(this.selectionStart(), this.selectionEnd(), text);
      },
      focus: () => area.focus(),
      getTabWidth: () => 4,
      lineColOf(offset) {
        const before = area.value.slice(0, offset).split('\n');
        return { line: before.length - 1, col: before[before.length - 1].length };
      },
      outdentSelection() {},
      status() {
        const lc = this.lineColOf(this.selectionEnd());
        return { line: lc.line + 1, col: lc.col + 1, totalLines: area.value.split('\n').length, length: area.value.length, large: false };
      },
    };
    const doc = { id: 1, name: 'Untitled', encoding: 'utf-8', bom: false, eol: '\n', language: 'plaintext', dirty: false, editor: ed, mtime: 0 };
    const app = new EditorApp(document.querySelector('#app'));
    await app.start();
    // A duplicate-line command that takes a while, like a command that works in the background.
    const duplicate = app.commands.cmdById.get('edit.duplicateLine');
    duplicate.placeholder = false;
    duplicate.run = async () => {
      await sleep(80);
      const text = area.value;
      const end = ed.selectionEnd();
      const start = text.lastIndexOf('\n', end - 1) + 1;
      const stop = text.indexOf('\n', end) < 0 ? text.length : text.indexOf('\n', end);
      ed.edit(stop, stop, '\n' + text.slice(start, stop));
    };
    // The stand-in replaces the untitled document of the start.
    app.root.prepend(area);
    for (const other of app.docs) app.workbench.remove(other);
    app.workbench.add(doc);
    app.workbench.showActive(doc);
    app.workbench.panes[0].active = doc;
    window.t = { app, doc, area };
  });
}

const toastText = (page) => page.evaluate(() => document.querySelector('.toast').textContent);
async function waitToast(page, text) {
  await page.waitForFunction((want) => document.querySelector('.toast')?.textContent === want, text, { timeout: 20000 });
}

describe('the command table', () => {
  test('once every feature has installed, each table row has a run and each contributed run a row', async () => {
    const page = await site.boot();
    const out = await run(
      page,
      `return {
      ids: app.commands.commands.map((c) => c.id),
      withoutRun: app.commands.commands.filter((c) => c.placeholder).map((c) => c.id),
      runs: [...app.commandRuns().keys()],
      tools: app.tools.tools.map((t) => 'tool.' + t.id),
    };`,
    );
    const table = COMMAND_TABLE.map((c) => c.id);
    assert.deepEqual(out.withoutRun, []);
    assert.deepEqual(
      out.runs.filter((id) => !table.includes(id)),
      [],
      'runs for ids outside the table',
    );
    assert.deepEqual([...out.runs].sort(), [...table].sort());
    const at = table.indexOf('tools.manage') + 1;
    assert.deepEqual(out.ids, [...table.slice(0, at), ...out.tools, ...table.slice(at)], 'the table order, the tools after tools.manage');
    assert.ok(out.tools.length > 0, 'the built-in tools are listed');
    await page.close();
  });

  test('an engine command without an active document does nothing and shows nothing', async () => {
    const page = await site.boot();
    const out = await run(
      page,
      `
      app.toastEl.textContent = '';
      const doc = app.active;
      app.workbench.showActive(null);
      await app.commands.exec('edit.duplicateLine');
      await app.commands.exec('edit.toggleComment');
      app.workbench.showActive(doc);
      await app.commands.exec('edit.duplicateLine');
      return { toast: app.toastEl.textContent, text: doc.editor.getValue() };`,
    );
    assert.deepEqual(out, { toast: '', text: '\n' }, 'held back without a document, run with one');
    await page.close();
  });
});

describe('menus', () => {
  test('every menu opens by mouse and by keyboard and lists its commands', async () => {
    const page = await fixture();
    // Tools: its three commands and the five example tools.
    const want = [24, 21, 25, 11, 47, 10, 2, 27, 8, 4];
    const names = await page.evaluate(() => [...document.querySelectorAll('.topmenu .mb')].map((e) => e.textContent));
    assert.deepEqual(names, ['Files', 'Edit', 'Lines', 'Search', 'View', 'Encoding', 'Language', 'Config', 'Tools', 'Help']);
    const shown = () =>
      page.evaluate(() => ({
        on: document.querySelector('.menu-name.on')?.textContent,
        items: document.querySelectorAll('.menu-drop .menu-item').length,
      }));
    for (let i = 0; i < 10; i++) {
      await page.locator('.topmenu .mb').nth(i).dispatchEvent('mousedown');
      assert.deepEqual(await shown(), { on: names[i], items: want[i] }, `mouse ${names[i]}`);
      await page.keyboard.press('Escape');
      assert.equal(await page.locator('.menu-overlay').count(), 0);
    }
    // By keyboard: the palette opens the menu bar, then Right walks the menus.
    await page.keyboard.press('Control+Shift+P');
    await page.keyboard.type('Open menu');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.menu-overlay');
    for (let i = 0; i < 10; i++) {
      assert.deepEqual(await shown(), { on: names[i], items: want[i] }, `keys ${names[i]}`);
      await page.keyboard.press('ArrowRight');
    }
    assert.equal((await shown()).on, 'Files', 'Right wraps around');
    const files = await page.evaluate(() => [...document.querySelectorAll('.menu-drop .menu-item')].slice(0, 3).map((r) => r.textContent));
    assert.deepEqual(files, ['NewCtrl+N', 'Open...Ctrl+O', 'Go to anything...Ctrl+P / F9']);
    // Left wraps to Help; Enter runs its first item, the help.
    await page.keyboard.press('ArrowLeft');
    assert.equal((await shown()).on, 'Help');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.help .keys');
    assert.deepEqual(page.consoleErrors, []);
    await page.context().close();
  });

  test('a menu taller than the window fits it and scrolls inside itself', async () => {
    const page = await fixture();
    for (const [width, height] of [
      [1280, 840],
      [900, 480],
      [640, 400],
    ]) {
      await page.setViewportSize({ width, height });
      await page.locator('.topmenu .mb').nth(4).dispatchEvent('mousedown');
      const box = await page.evaluate(() => {
        const drop = document.querySelector('.menu-drop');
        const last = drop.lastElementChild;
        last.scrollIntoView({ block: 'nearest' });
        const r = drop.getBoundingClientRect();
        const l = last.getBoundingClientRect();
        return {
          bottom: Math.round(r.bottom),
          inner: innerHeight,
          lastShown: l.bottom <= r.bottom + 1 && l.bottom <= innerHeight,
          scrolls: drop.scrollHeight > drop.clientHeight,
        };
      });
      assert.ok(box.bottom <= box.inner, `${width}x${height}: the View menu ends at ${box.bottom} px of ${box.inner}`);
      assert.ok(box.lastShown, `${width}x${height}: the last entry cannot be reached`);
      if (height < 800) assert.ok(box.scrolls, `${width}x${height}: the menu does not scroll`);
      await page.keyboard.press('Escape');
    }
    await page.context().close();
  });
});

describe('keys and bars', () => {
  test('F8 runs "Switch to other view"; with the vscode preset F1 opens the palette while the F1 button runs the help', async () => {
    const page = await fixture();
    await page.evaluate(() => {
      window.ran = [];
      window.t.app.commands.cmdById.get('view.focusOther').run = () => window.ran.push('view.focusOther');
    });
    await page.keyboard.press('F8');
    assert.deepEqual(await page.evaluate(() => window.ran), ['view.focusOther']);
    await page.evaluate(() => window.t.app.commands.setKeymapPreset('vscode'));
    assert.equal(await toastText(page), 'Shortcuts: VS Code');
    await page.keyboard.press('F1');
    await page.waitForSelector('.picker-dlg');
    assert.equal(await page.locator('.picker-dlg .dlg-title-text').textContent(), 'Command palette');
    await page.keyboard.press('Escape');
    await page.locator('.fkey', { hasText: 'Help' }).click();
    await page.waitForSelector('.help .keys');
    await page.keyboard.press('Escape');
    const fkeys = await page.evaluate(() => [...document.querySelectorAll('.fkey')].map((b) => b.title));
    assert.equal(fkeys.length, 10);
    assert.equal(fkeys[7], '2nd view (F8)');
    // Stored preset and an unknown stored preset on the next controller.
    assert.equal(await page.evaluate(() => localStorage.getItem('torvane.keymapPreset')), '"vscode"');
    await page.context().close();
  });

  test('Ctrl+C in the editor text is left to the browser; outside any editable element it copies the selection', async () => {
    const page = await fixture();
    await page.evaluate(() => {
      window.t.area.value = 'hello world';
      window.t.area.focus();
      window.t.area.setSelectionRange(0, 5);
      window.copied = [];
      const api = navigator.clipboard;
      api.writeText = async (text) => window.copied.push(text);
    });
    await page.keyboard.press('Control+C');
    assert.deepEqual(await page.evaluate(() => window.copied), []);
    // A focusable element that takes no text, such as a list.
    await page.evaluate(() => {
      const list = document.createElement('div');
      list.tabIndex = -1;
      list.textContent = 'a list';
      document.body.append(list);
      list.focus();
    });
    await page.keyboard.press('Control+C');
    await page.waitForFunction(() => window.copied.length === 1);
    assert.deepEqual(await page.evaluate(() => window.copied), ['hello']);
    await page.context().close();
  });

  test('paste turns CR LF and lone CR into LF', async () => {
    const page = await fixture();
    await page.evaluate(async () => {
      await navigator.clipboard.writeText('a\r\nb\rc\n');
      window.t.area.value = '[]';
      window.t.area.setSelectionRange(1, 1);
      await window.t.app.commands.exec('edit.paste');
    });
    assert.equal(await page.evaluate(() => window.t.area.value), '[a\nb\nc\n]');
    assert.equal(await page.evaluate(() => window.t.area.selectionStart), 7);
    await page.context().close();
  });

  test('status bar: position, selection, and the word count 400 ms after the last change', async () => {
    const page = await fixture();
    const status = await page.evaluate(async () => {
      const { app, area } = window.t;
      area.value = 'one two\nthree';
      area.setSelectionRange(4, 7);
      app.bars.updateStatus();
      const before = [document.querySelector('.st-lncol').textContent, document.querySelector('.st-len').textContent];
      await new Promise((r) => setTimeout(r, 600));
      return {
        before,
        after: document.querySelector('.st-len').textContent,
        lang: document.querySelector('.st-lang.tb-btn:not(.st-ws)').textContent,
        enc: document.querySelector('.st-enc').textContent,
        eol: document.querySelector('.st-eol').textContent,
      };
    });
    assert.deepEqual(status, {
      before: ['Ln 1, Col 8 · 3 selected', '2 lines · 13 chars'],
      after: '2 lines · 13 chars · 3 words',
      lang: 'Plain text',
      enc: 'UTF-8',
      eol: 'LF',
    });
    await page.evaluate(() => {
      window.t.app.commands.exec('view.stats'); // resolves when the dialog closes
    });
    await page.waitForSelector('.dialog .msg');
    const lines = await page.evaluate(() => [...document.querySelectorAll('.dialog .msg p')].map((p) => p.textContent));
    assert.deepEqual(lines, [
      'Words: 3',
      'Characters: 13',
      'Characters without spaces: 11',
      'Lines: 2',
      'Paragraphs: 1',
      'Reading time: about 1 min',
      'Selected: 3 characters, 1 words, 1 lines',
    ]);
    await page.context().close();
  });
});

describe('palette and command bar', () => {
  test('the command bar ranks "save": Save, Save all, Save as...', async () => {
    const page = await fixture();
    await page.locator('.cmdb-input').click();
    await page.keyboard.type('save');
    const rows = await page.evaluate(() => [...document.querySelectorAll('.cmdb-row')].map((r) => [r.dataset.id, r.className]));
    assert.deepEqual(rows.slice(0, 3), [
      ['file.save', 'cmdb-row cmdb-sel'],
      ['file.saveAll', 'cmdb-row'],
      ['file.saveAs', 'cmdb-row'],
    ]);
    assert.ok(rows.length <= 12);
    await page.evaluate(() => {
      window.ran = [];
      window.t.app.commands.exec = async (id) => window.ran.push(id);
    });
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.evaluate(() => window.ran), ['file.saveAll']);
    assert.equal(await page.locator('.cmdb-input').inputValue(), '');
    await page.locator('.cmdb-input').click();
    await page.keyboard.type('xyz');
    assert.equal(await page.locator('.cmdb-list').isHidden(), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.cmdb-input').inputValue(), '');
    await page.context().close();
  });

  test('in the palette, typing F3 finds "Find next" through its hint', async () => {
    const page = await fixture();
    await page.keyboard.press('Control+Shift+P');
    await page.keyboard.type('F3');
    const labels = await page.evaluate(() => [...document.querySelectorAll('.pick-row .pick-label')].map((e) => e.textContent));
    assert.ok(labels.includes('Find next'), labels.join(', '));
    await page.context().close();
  });
});

describe('macros', () => {
  test('record typing and a slow command, then replay after a reload: each step waits for the one before', async () => {
    const page = await fixture();
    await page.locator('textarea.ed-ta').focus();
    await page.keyboard.press('Control+Shift+R');
    assert.equal(await page.locator('.st-rec').textContent(), '● REC');
    await page.keyboard.type('ab');
    await page.keyboard.press('Control+D');
    await page.waitForFunction(() => window.t.area.value === 'ab\nab');
    await page.evaluate(() => window.t.area.setSelectionRange(5, 5));
    await page.keyboard.type('c');
    await page.keyboard.press('Control+C'); // not recorded
    await page.keyboard.press('Control+Shift+R');
    await waitToast(page, 'Macro recorded: 4 steps.');
    assert.equal(await page.locator('.st-rec').textContent(), '');
    assert.equal(await page.evaluate(() => window.t.area.value), 'ab\nabc');
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('torvane.macro')));
    assert.deepEqual(stored, [
      { k: 'type', t: 'a' },
      { k: 'type', t: 'b' },
      { k: 'cmd', id: 'edit.duplicateLine' },
      { k: 'type', t: 'c' },
    ]);

    await page.reload();
    await setUp(page);
    await page.evaluate(() => window.t.area.focus());
    await page.keyboard.press('Control+Shift+M');
    await waitToast(page, 'Macro run: 4 steps.');
    // The duplicate finished before "c" was typed, so "c" lands on the copy.
    assert.equal(await page.evaluate(() => window.t.area.value), 'ab\nabc');
    await page.context().close();
  });

  test('no macro: an error toast', async () => {
    const page = await fixture();
    await page.evaluate(() => window.t.app.commands.exec('macro.play'));
    assert.equal(await toastText(page), 'No macro recorded.');
    await page.context().close();
  });
});

describe('context menus', () => {
  test('the tab menu of the only, untitled document: 17 items, 2 separators, the right ones disabled', async () => {
    const page = await fixture();
    await page.evaluate(() => {
      if (window.t.app.closing.canReopenClosed()) throw new Error('a closed tab is listed already');
      window.t.app['context-menus'].activeTabMenu();
    });
    const menu = await page.evaluate(() => ({
      items: [...document.querySelectorAll('.ctx-menu .menu-item')].map((r) => [r.querySelector('.mi-title').textContent, r.classList.contains('disabled')]),
      seps: document.querySelectorAll('.ctx-menu .ctx-sep').length,
    }));
    assert.equal(menu.items.length, 17);
    assert.equal(menu.seps, 2);
    const disabled = Object.fromEntries(menu.items);
    for (const title of [
      'Close other tabs',
      'Close tabs to the left',
      'Close tabs to the right',
      'Move to other view',
      'Copy full path',
      'Copy folder path',
      'Open containing folder',
      'Open in hex editor',
      'File history...',
      'Reopen closed tab',
    ]) {
      assert.equal(disabled[title], true, title);
    }
    for (const title of ['Close', 'Copy file name', 'Pin the tab', 'Clone to other view']) assert.equal(disabled[title], false, title);
    await page.keyboard.press('Escape');
    // "Copy full path" of an untitled document refuses with a toast.
    await page.evaluate(() => window.t.app.commands.exec('file.copyPath'));
    assert.equal(await toastText(page), '"Untitled" is not saved to a file yet.');
    await page.context().close();
  });

  test('the editor menu: clipboard items follow the selection; the minimap item shows while the minimap is off', async () => {
    const page = await fixture();
    const items = await page.evaluate(() => {
      const { app, area } = window.t;
      area.value = 'abc';
      area.setSelectionRange(0, 0);
      app.minimap.minimapOn = false;
      app['context-menus'].editorMenu(0, 10, 10);
      return [...document.querySelectorAll('.ctx-menu .menu-item')].map((r) => [
        r.querySelector('.mi-title').textContent,
        r.querySelector('.mi-keys').textContent,
        r.classList.contains('disabled'),
      ]);
    });
    assert.deepEqual(items, [
      ['Cut', 'Ctrl+X', true],
      ['Copy', 'Ctrl+C', true],
      ['Paste', 'Ctrl+V', false],
      ['Select all', 'Ctrl+A', false],
      ['Toggle bookmark', 'Ctrl+F2', false],
      ['Bookmarks...', '', false],
      ['Open in hex editor', 'Ctrl+H', true],
      ['Open preview', '', false],
    ]);
    await page.context().close();
  });
});

describe('paths and openers', () => {
  // A file document on the root drive, reached through a stand-in file layer
  // that sends the same commands as the page's file layer.
  async function withFile(page) {
    await page.evaluate(() => {
      const { app, doc } = window.t;
      const invoke = (cmd, args) => window.__TORVANE__.invoke(cmd, args);
      Object.assign(doc, {
        name: 'b.txt',
        drive: 'C',
        path: ['home', 'a'],
        vfs: { absPath: (path) => invoke('fs_abs', { drive: 'C', path }), open: (path) => invoke('sys_open', { drive: 'C', path }) },
      });
      window.copied = [];
      navigator.clipboard.writeText = async (text) => window.copied.push(text);
    });
  }

  // The desktop bridge, faked: it answers fs_abs as the back end does on Linux and records every call.
  const fakeBridge = () => {
    window.calls = [];
    window.__TORVANE__ = {
      invoke(cmd, args) {
        window.calls.push([cmd, args]);
        if (cmd === 'fs_abs') return Promise.resolve('/' + args.path.join('/'));
        return Promise.resolve(null);
      },
    };
  };

  test('on the desktop "Copy full path" and "Copy folder path" copy the absolute path the system uses', async () => {
    const page = await fixture({ init: fakeBridge });
    await withFile(page);
    await page.evaluate(() => window.t.app.commands.exec('file.copyPath'));
    await page.evaluate(() => window.t.app['context-menus'].copyPath('folder'));
    await page.evaluate(() => window.t.app['context-menus'].copyPath('name'));
    assert.deepEqual(await page.evaluate(() => window.copied), ['/home/a/b.txt', '/home/a', 'b.txt']);
    assert.equal(await toastText(page), 'Copied: b.txt');
    await page.evaluate(() => window.t.app.commands.exec('file.openFolder'));
    await page.evaluate(() => window.t.app.openers.openUrl('https://example.org/x'));
    const calls = await page.evaluate(() => window.calls.filter(([cmd]) => cmd !== 'fs_info'));
    assert.deepEqual(calls.slice(-2), [
      ['sys_open', { drive: 'C', path: ['home', 'a'] }],
      ['sys_open_url', { url: 'https://example.org/x' }],
    ]);
    await page.context().close();
  });

  test('in the plain page the drive-letter form is copied, and a failing opener is an error toast', async () => {
    const page = await fixture();
    await withFile(page);
    await page.evaluate(() => window.t.app['context-menus'].copyPath('full'));
    await page.evaluate(() => window.t.app['context-menus'].copyPath('folder'));
    assert.deepEqual(await page.evaluate(() => window.copied), ['C:\\home\\a\\b.txt', 'C:\\home\\a']);
    await page.evaluate(() => {
      window.t.doc.vfs.open = () => Promise.reject(new Error('Cannot open /home/a: no launcher'));
      return window.t.app['context-menus'].openFolder();
    });
    assert.equal(await toastText(page), 'Cannot open /home/a: no launcher');
    await page.context().close();
  });
});
