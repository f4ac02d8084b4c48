// The page in headless Chromium: start-up in several languages, the
// toolkit's dialogs and picker, the failure path and the plain-page rule
// that no back-end command is sent.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const boot = (options) => site.boot(options);

// Loads the unbundled toolkit into the page (same style sheet, fresh module state).
async function toolkit(page, lang) {
  await page.evaluate(async (code) => {
    const i18n = await import('/src/i18n/index.js');
    await i18n.loadLanguage(code);
    window.tk = {
      ...(await import('/src/shell/dialogs.js')),
      ...(await import('/src/ui/picker.js')),
      ...(await import('/src/shell/progress.js')),
      ...(await import('/src/ui/menus.js')),
      i18n,
    };
  }, lang);
}

describe('start-up', () => {
  const languages = [
    { locale: 'en-US', lang: 'en', rtl: false, quick: 'Quick access', grip: 'Drag to resize the sidebar' },
    { locale: 'fr-FR', lang: 'fr', rtl: false, quick: 'Accès rapide', grip: 'Faites glisser pour redimensionner la barre latérale' },
    { locale: 'ar-SA', lang: 'ar', rtl: true, quick: 'وصول سريع', grip: 'اسحب لتغيير حجم الشريط الجانبي' },
  ];
  for (const { locale, lang, rtl, quick, grip } of languages) {
    test(`boots in the browser's language: ${lang}`, async () => {
      const page = await boot({ locale });
      const state = await page.evaluate(() => ({
        boot: document.querySelector('#app').dataset.boot,
        lang: document.documentElement.lang,
        appLang: document.querySelector('#app').lang,
        rtl: document.documentElement.classList.contains('rtl-text'),
        brand: document.querySelector('.topbar .brand')?.textContent,
        rows: [...document.querySelector('#app').children].map((el) => el.className.split(' ')[0]),
        inEditor: !!document.activeElement?.closest('.editor-host'),
        right: [...document.querySelector('.topbar-right').children].map((el) => el.className),
        zoom: [...document.querySelectorAll('.tb-zoom > *')].map((el) => [el.className, el.textContent]),
        tabbable: [...document.querySelectorAll('.topbar-right button')].filter((b) => b.tabIndex >= 0 || b.type !== 'button').length,
        fkeys: [document.querySelector('#app > .fkeybar')?.getAttribute('role'), document.querySelector('.fkeybar')?.getAttribute('aria-label')],
        grip: [...document.querySelector('.main-row').children].map((el) => [el.className, el.title]),
      }));
      assert.equal(state.boot, 'browser');
      assert.deepEqual(state.right, [
        'skin-label muted',
        'tb-btn fmt-btn',
        'tb-btn undo-btn',
        'tb-zoom',
        'tb-btn lang-btn',
        'tb-btn guide-btn',
        'tb-btn icon',
        'tb-btn icon',
      ]);
      assert.deepEqual(state.zoom, [
        ['zoom-btn', '−'],
        ['zoom-pct', '100%'],
        ['zoom-btn', '+'],
      ]);
      assert.equal(state.tabbable, 0, 'top-bar buttons are plain buttons outside the tab order');
      assert.deepEqual(state.fkeys, ['toolbar', quick]);
      assert.deepEqual(state.grip, [
        ['side', ''],
        ['ws-grip', grip],
        ['panes', ''],
      ]);
      assert.equal(state.lang, lang);
      assert.equal(state.appLang, lang);
      assert.equal(state.rtl, rtl);
      assert.equal(state.brand, 'Torvane');
      assert.deepEqual(state.rows.slice(0, 3), ['topbar', 'main-row', 'cmp-bar']);
      assert.ok(state.rows.includes('statusbar') && state.rows.includes('toast'));
      assert.equal(state.inEditor, true, 'the active editor has the keys from the start');
      assert.deepEqual(page.consoleErrors, []);
      await page.context().close();
    });
  }

  test('a stored language wins over the browser and old settings are carried over', async () => {
    const page = await boot({ locale: 'en-US', storage: { 'quellmark.lang': '"ru"' } });
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ru');
    assert.equal(await page.evaluate(() => localStorage.getItem('torvane.lang')), '"ru"');
    await page.context().close();
  });

  test('Arabic lays out dialog texts right to left and keeps the editor area left to right', async () => {
    const page = await boot({ locale: 'ar' });
    await toolkit(page, 'ar');
    await page.evaluate(() => {
      window.tk.showAlert('عنوان', ['سطر أول', 'سطر ثان']);
    });
    const dirs = await page.evaluate(() => ({
      msg: getComputedStyle(document.querySelector('.dialog .msg')).direction,
      title: getComputedStyle(document.querySelector('.dialog .dlg-title')).direction,
      panes: getComputedStyle(document.querySelector('.panes')).direction,
      ok: document.querySelector('.dialog .btn.primary').textContent,
      paragraphs: document.querySelectorAll('.dialog .msg p').length,
    }));
    assert.deepEqual(dirs, { msg: 'rtl', title: 'rtl', panes: 'ltr', ok: 'موافق', paragraphs: 2 });
    await page.context().close();
  });

  test('a failing start shows the failure text, translated, and logs the error', async () => {
    const init = () => {
      const focus = HTMLElement.prototype.focus;
      // The last step of the start gives the keys to the editor.
      HTMLElement.prototype.focus = function (...args) {
        if (this.closest?.('.editor-host')) throw new Error('focus broken');
        return focus.apply(this, args);
      };
    };
    for (const [locale, text] of [
      ['en-US', 'Torvane failed to start: focus broken'],
      ['fr-FR', 'Échec du démarrage de Torvane : focus broken'],
    ]) {
      const page = await boot({ locale, init });
      assert.equal(await page.evaluate(() => document.querySelector('#app').dataset.boot), 'failed');
      assert.equal(await page.textContent('#app'), text);
      assert.ok(page.consoleErrors.some((e) => e.includes('focus broken')));
      await page.context().close();
    }
  });
});

describe('controller fields', () => {
  test('stored values are read and clamped at construction; nothing is attached or sent', async () => {
    const init = () => {
      window.__calls = [];
      window.__TORVANE__ = Object.freeze({
        invoke: (cmd) => (window.__calls.push(cmd), Promise.reject('Unknown command')),
        channel: () => 1,
        dropChannel() {},
        listen: () => () => {},
      });
    };
    const storage = {
      'torvane.splitRatio': '0.95',
      'torvane.wsWidth': '100',
      'torvane.minimapWidth': '40',
      'torvane.tabWidth': '0',
      'torvane.editorEngine': '"classic"',
      'torvane.fifHistory': '["a", 3, null, "b"]',
      'torvane.sessionRestore': 'false',
      'torvane.fontSize': 'garbage',
    };
    const page = await boot({ init, storage });
    const fields = await page.evaluate(async () => {
      const { EditorApp } = await import('/src/shell/app.js');
      window.__calls.length = 0;
      const root = document.createElement('div');
      const app = new EditorApp(root);
      const out = {
        splitRatio: app.panes.splitRatio,
        wsWidth: app.workspace.wsWidth,
        minimapWidth: app.minimap.minimapWidth,
        tabWidth: app['view-options'].tabWidth,
        engine: app.editor.engine,
        fifHistory: app['find-in-files'].fifHistory,
        sessionOn: app.session.sessionOn,
        fontSize: app.zoom.fontSize,
        firstId: app.workbench.newDocument().id,
        attached: root.childNodes.length + (app.toastEl.isConnected ? 1 : 0),
        calls: window.__calls.length,
      };
      document.body.append(app.toastEl);
      app.toast('Broken', 'error');
      out.toast = [app.toastEl.className, app.toastEl.textContent];
      return out;
    });
    assert.deepEqual(fields, {
      splitRatio: 0.85,
      wsWidth: 160,
      minimapWidth: 60,
      tabWidth: 1,
      engine: 'classic',
      fifHistory: ['a', 'b'],
      sessionOn: false,
      fontSize: 15,
      firstId: 1,
      attached: 0,
      calls: 0,
      toast: ['toast show error', 'Broken'],
    });
    await page.context().close();
  });
});

describe('tool list', () => {
  test('is loaded at construction and again once the back end has named the platform', async () => {
    const init = () => {
      window.__TORVANE__ = Object.freeze({
        invoke: (cmd) => (cmd === 'fs_info' ? Promise.resolve({ platform: 'windows', portable: false, drives: [] }) : Promise.reject('Unknown command')),
        channel: () => 1,
        dropChannel() {},
        listen: () => () => {},
      });
    };
    const page = await boot({ init });
    const seen = await page.evaluate(async () => {
      // The unbundled modules have their own bridge, which has not read fs_info yet.
      const { EditorApp } = await import('/src/shell/app.js');
      const { platformFromText } = await import('/src/shell/platform.js');
      const { defaultTools } = await import('/src/tools/tools.js');
      const root = document.createElement('div');
      document.body.append(root);
      const app = new EditorApp(root);
      const before = JSON.stringify(app.tools.tools);
      const stored = [];
      const setTools = app.tools.setTools.bind(app.tools);
      app.tools.setTools = (list, store = true) => {
        stored.push(store);
        setTools(list, store);
      };
      await app.start();
      app.stop();
      const guess = platformFromText(navigator.platform || navigator.userAgent);
      const same = (platform, list) => JSON.stringify(defaultTools(platform)) === list;
      return { guessed: same(guess, before) && guess !== 'windows', after: same('windows', JSON.stringify(app.tools.tools)), stored };
    });
    assert.deepEqual(seen, { guessed: true, after: true, stored: [false] });
    await page.context().close();
  });
});

describe('plain page and desktop bridge', () => {
  test('in a plain page nothing but the page files is fetched and the portable badge is empty', async () => {
    const before = site.requests.length;
    const seen = [];
    const page = await site.newPage();
    page.on('request', (r) => seen.push(r.url()));
    await page.goto(site.url + '/index.html');
    await page.waitForFunction(() => document.querySelector('#app')?.dataset.boot === 'browser');
    await page.waitForTimeout(400); // let late start-up work show itself
    const foreign = seen.filter((u) => !u.startsWith(site.url + '/'));
    assert.deepEqual(foreign, []);
    const served = site.requests.slice(before);
    assert.ok(
      served.every((r) => r.method === 'GET' && r.status === 200),
      JSON.stringify(served),
    );
    assert.equal(await page.evaluate(() => '__TORVANE__' in window), false);
    assert.equal(await page.textContent('.st-portable'), '');
    await page.context().close();
  });

  test('inside the desktop shell fs_info is read once and the portable badge shows', async () => {
    const init = () => {
      const calls = [];
      window.__calls = calls;
      window.__TORVANE__ = Object.freeze({
        invoke(cmd, args) {
          calls.push(cmd);
          if (cmd === 'fs_info') return Promise.resolve({ platform: 'linux', portable: true, home: '/home/u', drives: [] });
          return Promise.reject('Unknown command');
        },
        channel: () => 1,
        dropChannel() {},
        listen: () => () => {},
      });
    };
    const page = await boot({ init });
    const state = await page.evaluate(() => ({
      boot: document.querySelector('#app').dataset.boot,
      calls: window.__calls.filter((c) => c === 'fs_info').length,
      badge: document.querySelector('.st-portable').textContent,
      tip: document.querySelector('.st-portable').title,
    }));
    assert.deepEqual(state, {
      boot: 'native',
      calls: 1,
      badge: 'Portable',
      tip: 'Portable mode: settings, session and history are kept in a data folder next to the program.',
    });
    await page.context().close();
  });
});

describe('toolkit dialogs', () => {
  test('focus stays trapped in the dialog; Escape closes and gives the focus back', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    await page.evaluate(() => {
      const outside = document.createElement('button');
      outside.id = 'outside';
      outside.textContent = 'outside';
      document.body.append(outside);
      outside.focus();
      window.answer = window.tk.showConfirm('Delete?', 'Really delete "a.txt"?', 'Delete', true);
      window.answer.then((v) => (window.result = v));
    });
    const focusedLabel = () => page.evaluate(() => document.activeElement.textContent);
    assert.equal(await focusedLabel(), 'Delete', 'the primary button has the first focus');
    assert.ok(await page.evaluate(() => document.querySelector('.btn.primary').classList.contains('danger')));

    await page.evaluate(() => document.querySelector('#outside').focus());
    assert.ok(await page.evaluate(() => document.querySelector('.dialog').contains(document.activeElement)), 'trap pulls the focus back');

    const order = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.textContent));
    }
    assert.ok(
      order.every((t) => ['Close', 'Delete', 'Cancel'].includes(t)),
      order.join(),
    );
    assert.ok(await page.evaluate(() => document.querySelector('.dialog').contains(document.activeElement)));

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => 'result' in window);
    assert.equal(await page.evaluate(() => window.result), false);
    assert.equal(await page.evaluate(() => document.querySelectorAll('.overlay').length), 0);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'outside');
    await page.context().close();
  });

  test('access letters and arrow keys choose buttons; dragging keeps the title row inside the window', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    await page.evaluate(() => {
      const buttons = [
        { label: 'Save', value: 'save', primary: true, key: 's' },
        { label: "Don't save", value: 'discard', key: 'n' },
        { label: 'Cancel', value: null },
      ];
      window.tk.showChoice('Unsaved changes', 'Save "a.txt"?', buttons).then((v) => (window.result = v));
    });
    assert.equal(await page.$$eval('.dlg-btns .btn u', (els) => els.map((e) => e.textContent).join()), 'S,n');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "Don't save");
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancel', 'wraps around');

    const row = await page.$('.dlg-title');
    const start = await row.boundingBox();
    await page.mouse.move(start.x + 40, start.y + 10);
    await page.mouse.down();
    await page.mouse.move(start.x + 40 + 5000, start.y + 10 + 5000, { steps: 4 });
    await page.mouse.up();
    const moved = await page.evaluate(() => {
      const d = document.querySelector('.dialog').getBoundingClientRect();
      const r = document.querySelector('.dlg-title').getBoundingClientRect();
      return { left: d.left, rowBottom: r.bottom, w: innerWidth, h: innerHeight };
    });
    assert.ok(Math.abs(moved.left - (moved.w - 80)) < 1.5, JSON.stringify(moved));
    assert.ok(Math.abs(moved.rowBottom - moved.h) < 1.5, JSON.stringify(moved));
    await page.dblclick('.dlg-title-text');
    const back = await (await page.$('.dlg-title')).boundingBox();
    assert.ok(Math.abs(back.x - start.x) < 1 && Math.abs(back.y - start.y) < 1);

    await page.keyboard.press('n');
    await page.waitForFunction(() => 'result' in window);
    assert.equal(await page.evaluate(() => window.result), 'discard');
    await page.context().close();
  });

  test('promptText gives the typed text on Enter and pre-selects the base name', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    await page.evaluate(() => {
      window.tk.promptText('Rename', 'New name', 'notes.old.txt', { select: 'base' }).then((v) => (window.result = v));
    });
    const sel = await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd]);
    assert.deepEqual(sel, [0, 9]);
    await page.keyboard.type('draft');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => 'result' in window);
    assert.equal(await page.evaluate(() => window.result), 'draft.txt');
    await page.context().close();
  });

  test('an empty picker shows "Nothing matches."; Enter does nothing, Escape gives null', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    await page.evaluate(() => {
      window.tk.pickFromList('Pick', []).then((v) => (window.result = v));
    });
    assert.equal(await page.textContent('.pick-list .pick-empty'), 'Nothing matches.');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => 'result' in window || document.querySelectorAll('.overlay').length !== 1), false);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => 'result' in window);
    assert.equal(await page.evaluate(() => window.result), null);
    await page.context().close();
  });

  test('the picker filters as the user types and Enter chooses the selected row', async () => {
    const page = await boot({ locale: 'fr-FR' });
    await toolkit(page, 'fr');
    await page.evaluate(() => {
      const items = ['alpha.txt', 'beta.md', 'gamma.txt', '<b>x</b>.txt'].map((label) => ({ label, value: label }));
      window.tk.pickFromList('Fichier', items).then((v) => (window.result = v));
    });
    assert.equal(await page.getAttribute('.pick-in', 'placeholder'), 'Tapez pour filtrer...');
    await page.keyboard.type('txt');
    assert.deepEqual(await page.$$eval('.pick-row .pick-label', (els) => els.map((e) => e.textContent)), ['alpha.txt', 'gamma.txt', '<b>x</b>.txt']);
    assert.equal(await page.$$eval('.pick-row b', (els) => els.length), 0, 'labels are text, never markup');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => 'result' in window);
    assert.equal(await page.evaluate(() => window.result), 'gamma.txt');
    await page.keyboard.type('zzz');
    await page.context().close();
  });
});

describe('toolkit progress and menus', () => {
  test('progress: a cancellable dialog offers "Cancel (Esc)"; any close counts as cancelled', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    const first = await page.evaluate(() => {
      window.prog = window.tk.showProgress('Copying', true);
      window.prog.update({ file: 'a.bin', done: 1, total: 4, bytesDone: 1536, bytesTotal: 4096 });
      return {
        button: document.querySelector('.dialog .btn.primary')?.textContent,
        cross: !!document.querySelector('.dialog .dlg-x'),
        file: document.querySelector('.prog-file').textContent,
        width: document.querySelector('.bar:not(.slim) .bar-fill').style.width,
        info: document.querySelector('.prog-info').textContent,
        cancelled: window.prog.cancelled(),
      };
    });
    assert.deepEqual(first, {
      button: 'Cancel (Esc)',
      cross: true,
      file: 'a.bin',
      width: '37.5%',
      info: '1 / 4 items  -  1 536 / 4 096 bytes',
      cancelled: false,
    });
    await page.click('.dialog .btn.primary');
    assert.equal(await page.evaluate(() => window.prog.cancelled()), true);

    const plain = await page.evaluate(() => {
      window.prog2 = window.tk.showProgress('Reading', false);
      return {
        buttons: document.querySelectorAll('.dialog button').length,
        file: document.querySelector('.prog-file').textContent,
      };
    });
    assert.deepEqual(plain, { buttons: 0, file: 'Preparing...' });
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.prog2.cancelled() && document.querySelectorAll('.overlay').length), 0);
    await page.context().close();
  });

  test('a context menu at the lower right stays inside; keys skip disabled items and run the choice', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    await page.evaluate(() => {
      window.ran = [];
      const item = (title, extra = {}) => ({ title, run: () => window.ran.push(title), ...extra });
      window.menuDone = window.tk.showContextMenu(
        [item('Cut', { keys: 'Ctrl+X' }), item('Copy', { disabled: true }), item('Paste', { sep: true })],
        5000,
        5000,
      );
      window.menuDone.then(() => (window.closedAt = window.ran.length));
    });
    const box = await page.evaluate(() => {
      const r = document.querySelector('.ctx-menu').getBoundingClientRect();
      return {
        right: innerWidth - r.right,
        bottom: innerHeight - r.bottom,
        sep: document.querySelectorAll('.ctx-sep').length,
        open: window.tk.isMenuOpen(),
        disabled: document.querySelector('.menu-item.disabled').getAttribute('aria-disabled'),
      };
    });
    assert.ok(Math.abs(box.right - 4) < 1 && Math.abs(box.bottom - 4) < 1, JSON.stringify(box));
    assert.equal(box.sep, 1);
    assert.equal(box.open, true);
    assert.equal(box.disabled, 'true');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => 'closedAt' in window);
    assert.deepEqual(await page.evaluate(() => [window.ran, window.tk.isMenuOpen(), document.querySelectorAll('.ctx-overlay').length]), [['Paste'], false, 0]);
    await page.context().close();
  });

  test('the menu bar moves between menus with the arrows and resolves with the chosen item', async () => {
    const page = await boot();
    await toolkit(page, 'en');
    await page.evaluate(() => {
      const menus = [
        { name: 'File', items: [{ title: 'New' }, { title: 'Open' }] },
        { name: 'Edit', items: [{ title: 'Undo' }, { title: 'Redo', keys: ['Ctrl+Y'] }] },
      ];
      window.before = document.activeElement;
      window.tk.openMenuBar(menus).then((item) => (window.result = item && item.title));
    });
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.topmenu')).visibility), 'hidden');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.textContent('.menu-name.on'), 'Edit');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.textContent('.menu-item.on .mi-title'), 'Redo');
    assert.equal(await page.textContent('.menu-item.on .mi-keys'), 'Ctrl+Y');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => 'result' in window);
    const after = await page.evaluate(() => ({
      result: window.result,
      visible: getComputedStyle(document.querySelector('.topmenu')).visibility,
      focusBack: document.activeElement === window.before,
      open: window.tk.isMenuOpen(),
    }));
    assert.deepEqual(after, { result: 'Redo', visible: 'visible', focusBack: true, open: false });
    await page.context().close();
  });
});
