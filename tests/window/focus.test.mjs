// Where the keys go, tried with real X input as a person types and clicks:
// at start-up, after the window comes back, after tab changes, after menus,
// dialogs and panels close, and around the editor's context menu.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { harness, why, ready, ctl, until, untilEqual, seededRandom } from './page-kit.mjs';
import { steady } from '../wait-kit.mjs';
import { realInput, xdotool, inActiveEditor } from './real-input.mjs';

const docIds = (app) => ctl(app, `return app.docs.map((d) => d.id);`);
const textOf = (app, id) => ctl(app, `return app.docs.find((d) => d.id === ${Number(id)})?.editor.getValue() ?? null;`);

/** Types `marker` with real keys and waits until the active editor holds it; answers that document's id. */
async function typeLands(app, x, marker, what) {
  const where = await x.focusTarget();
  assert.ok(inActiveEditor(where), `${what}: the next key goes to ${JSON.stringify(where)}, not the active editor`);
  await x.type(marker);
  return untilEqual(
    app,
    `const t = app.active?.editor.getValue() ?? ''; return t.includes(${JSON.stringify(marker)}) ? app.active.id : null;`,
    undefined,
    `${what}: "${marker}" typed into the active editor`,
  );
}

/**
 * Runs `body` (app, kit) on a fresh program whose editor has been clicked
 * into, as a person starts typing; closes the program after.
 */
async function clickedIn(options, body) {
  const app = await harness.launchApp(options);
  try {
    await ready(app);
    const x = realInput(app);
    await x.click('.cm-content');
    await x.untilEditorFocused();
    await body(app, x);
  } finally {
    await app.close();
  }
}

/** Waits until an element matching `css` is on the page (`want` true) or gone (false). */
const present = (app, css, want) => untilEqual(app, `return !!document.querySelector(${JSON.stringify(css)});`, want, `${css} ${want ? 'open' : 'closed'}`);

/** Visible top-level windows of the program (its main window, and any menu the toolkit pops up). */
async function visibleWindows(app) {
  const out = await xdotool(app.display, ['search', '--onlyvisible', '--pid', String(app.process.pid)]).catch(() => '');
  return out.split('\n').filter(Boolean).length;
}

describe('the keyboard in the real window', { skip: harness ? false : why }, () => {
  for (const windowManager of [false, true]) {
    test(`keys reach the editor from the start, before any click (${windowManager ? 'openbox' : 'no window manager'})`, async () => {
      const app = await harness.launchApp({ windowManager });
      try {
        await ready(app);
        const x = realInput(app);
        // Without a window manager the X focus follows the pointer; with one, the new window has it.
        if (!windowManager) await x.hover();
        await x.untilEditorFocused();
        await x.type('abc');
        await x.key('ctrl+End', 'Return');
        await x.type('def');
        const [first] = await docIds(app);
        await untilEqual(app, `return app.docs[0].editor.getValue();`, 'abc\ndef', 'the typed lines');
        await x.key('ctrl+n');
        await untilEqual(app, `return app.docs.length;`, 2, 'Ctrl+N to open a second document');
        const second = await typeLands(app, x, 'new', 'after Ctrl+N');
        assert.notEqual(second, first);
      } finally {
        await app.close();
      }
    });
  }

  test('the editor has the keys again when the window comes back from another program', async () => {
    const app = await harness.launchApp({ windowManager: true });
    let other = null;
    try {
      await ready(app);
      const x = realInput(app);
      const mine = await x.windowId();
      // Another program's window takes the focus, then the person comes back.
      other = spawn('xterm', ['-geometry', '40x10+100+100'], { stdio: 'ignore', env: { ...process.env, DISPLAY: app.display } });
      const end = performance.now() + 15000;
      while ((await x.xFocus().catch(() => mine)) === mine) {
        if (performance.now() > end) throw new Error('the other window never took the focus');
        await new Promise((r) => setTimeout(r, 100));
      }
      await x.untilFocus((t) => !t.window, 'another program');
      await xdotool(app.display, ['windowactivate', '--sync', mine]);
      await x.untilEditorFocused();
      await typeLands(app, x, 'back', 'after the window came back');
      // Once more, now that the editor had the keys before the window lost them.
      await xdotool(app.display, ['windowactivate', '--sync', (await xdotool(app.display, ['search', '--pid', String(other.pid)])).trim().split('\n').pop()]);
      await x.untilFocus((t) => !t.window, 'another program');
      await xdotool(app.display, ['windowactivate', '--sync', mine]);
      await x.untilEditorFocused();
      await typeLands(app, x, 'again', 'after the second return');
      assert.equal(await textOf(app, (await docIds(app))[0]), 'backagain');
    } finally {
      other?.kill('SIGKILL');
      await app.close();
    }
  });

  test('tab clicks, Ctrl+Tab, closing, moving and cloning tabs and opening files leave the keys in the editor that shows', async () => {
    const notes = ({ home }) => writeFileSync(join(home, 'notes.txt'), 'notes\n');
    await clickedIn({ beforeStart: notes }, async (app, x) => {
      await x.key('ctrl+n', 'ctrl+n');
      await untilEqual(app, `return app.docs.length;`, 3, 'three documents');
      const [a, b, c] = await docIds(app);
      const clickTab = (id) => x.click(`.pane-0 .tab[data-doc="${id}"] .tab-name`);
      const steps = [
        { what: 'a click on the first tab', act: () => clickTab(a), lands: a },
        { what: 'a click on the tab that is already active', act: () => clickTab(a), lands: a },
        { what: 'Ctrl+Tab', act: () => x.key('ctrl+Tab'), lands: c },
        { what: 'a click on the middle tab', act: () => clickTab(b), lands: b },
        {
          what: "closing the active tab with Ctrl+W and its question with Don't save",
          act: async () => {
            await x.key('ctrl+w');
            await untilEqual(app, `return !!document.querySelector('.overlay .dialog');`, true, 'the question about the changes');
            await x.key('d');
            await untilEqual(app, `return app.docs.length;`, 2, 'the tab closed');
          },
        },
        {
          what: 'moving a tab to the other view from its menu',
          act: async () => {
            await x.click(`.tab[data-doc="${a}"] .tab-name`, { button: 3 });
            await x.click('.ctx-menu .menu-item:nth-last-child(2)');
            await untilEqual(app, `return app.docs.find((d) => d.id === ${a}).pane ?? 0;`, 1, 'the tab in the second view');
          },
          lands: a,
        },
        {
          what: 'a click on the tab of the main view',
          act: () => x.click('.pane-0 .tab .tab-name'),
        },
        {
          what: 'cloning a tab to the other view from its menu',
          act: async () => {
            await x.click('.pane-0 .tab.on .tab-name', { button: 3 });
            await x.click('.ctx-menu .menu-item:last-child');
            await untilEqual(app, `return app.docs.some((d) => d.isClone);`, true, 'the clone');
          },
        },
        {
          what: 'opening a file from the file dialog',
          act: async () => {
            await x.key('ctrl+o');
            await untilEqual(app, `return document.querySelectorAll('.dialog .fb-row[role=option]').length > 0;`, true, 'the file dialog');
            // To the home folder through the path field, as typed.
            await x.click('.dialog .fb-path');
            await x.untilFocus((t) => t.element === 'input.input.fb-path', 'the path field');
            await x.key('ctrl+a');
            await x.type(app.home);
            await untilEqual(app, `return document.querySelector('.dialog .fb-path').value;`, app.home, 'the typed path');
            await x.key('Return');
            // The row of notes.txt, marked so that the pointer can find it.
            await untilEqual(
              app,
              `const row = [...document.querySelectorAll('.dialog .fb-row')].find((r) => r.querySelector('.fb-nm')?.textContent === 'notes.txt');
               if (row) row.dataset.pick = '1';
               return !!row;`,
              true,
              'notes.txt in the file dialog',
            );
            await x.click('.fb-row[data-pick] .fb-nm', { count: 2 });
            await untilEqual(app, `return app.active?.name;`, 'notes.txt', 'notes.txt opened');
          },
        },
      ];
      for (const step of steps) {
        await step.act();
        const where = await x.untilFocus(inActiveEditor, `the editor after ${step.what}`);
        if (step.lands) assert.equal(where.active, step.lands, step.what);
        const marker = `<${steps.indexOf(step)}>`;
        const landed = await typeLands(app, x, marker, step.what);
        assert.equal(landed, where.active, `${step.what}: typed into the document that shows`);
      }
    });
  });

  test('closing a menu, a dialog, the palette, the command bar or the find bar gives the keys back to where they were', async () => {
    await clickedIn({}, async (app, x) => {
      const gone = (css) => present(app, css, false);
      const shown = (css) => present(app, css, true);
      const overlays = [
        { what: 'the menu bar, by Escape', open: () => x.click('.topmenu .mb'), css: '.menu-overlay', close: () => x.key('Escape') },
        { what: 'the menu bar, by a click beside it', open: () => x.click('.topmenu .mb'), css: '.menu-overlay', close: () => x.clickAt(640, 600) },
        { what: 'the Go to line dialog, by Escape', open: () => x.key('ctrl+g'), css: '.overlay .dialog', close: () => x.key('Escape') },
        { what: 'the palette, by Escape', open: () => x.key('ctrl+shift+p'), css: '.overlay .picker', close: () => x.key('Escape') },
        { what: 'the command bar, by Escape', open: () => x.click('.cmdb-input'), css: '.cmdb-input:focus', close: () => x.key('Escape') },
        { what: "the editor's context menu, by Escape", open: () => x.click('.cm-content', { button: 3 }), css: '.ctx-menu', close: () => x.key('Escape') },
      ];
      for (const [i, o] of overlays.entries()) {
        await o.open();
        await shown(o.css);
        await o.close();
        await gone(o.css);
        await x.untilFocus(inActiveEditor, `the editor after ${o.what}`);
        await typeLands(app, x, `(${i})`, o.what);
      }

      // A layer over a field that had the focus returns there, not to the editor.
      await x.key('ctrl+f');
      await untilEqual(app, `return document.activeElement?.closest('.searchbar') ? true : false;`, true, 'the find field');
      const field = (await x.focusTarget()).element;
      await x.key('ctrl+shift+p');
      await shown('.overlay .picker');
      await x.key('Escape');
      await gone('.overlay .picker');
      const back = await x.untilFocus((t) => t.element === field, 'the find field again');
      assert.equal(back.typing, true);
      await x.key('Escape');
      await x.untilFocus(inActiveEditor, 'the editor after the find bar closed');
    });
  });

  test('the results panel gives the keys back to the editor when Escape closes it', async () => {
    await clickedIn({}, async (app, x) => {
      await typeLands(app, x, 'alpha beta alpha', 'the text to search');
      // Through the palette and the dialog, as typed.
      await x.key('ctrl+shift+p');
      await x.untilFocus((t) => t.element === 'input.input.pick-in', 'the palette field');
      await x.type('Find in open documents');
      await x.key('Return');
      await untilEqual(app, `return !!document.querySelector('.dialog .frow input') && !document.querySelector('.picker');`, true, 'the find dialog');
      await x.untilFocus((t) => t.typing && t.overlay !== null, 'the query field');
      await x.type('alpha');
      await x.key('Return');
      await x.untilFocus((t) => t.element === 'div.fif-list' && !t.overlay, 'the results list');
      await x.key('Escape');
      await untilEqual(app, `return document.querySelector('.fif-panel').hidden;`, true, 'the panel closed');
      await x.untilFocus(inActiveEditor, 'the editor after the panel closed');
      await typeLands(app, x, '!', 'after the results panel closed');
    });
  });

  test("the editor's context menu closes with one Escape and the next click places the caret", async () => {
    await clickedIn({}, async (app, x) => {
      await typeLands(app, x, 'first line', 'the first line');
      await x.key('Return');
      await typeLands(app, x, 'second line', 'the second line');
      await x.click('.cm-line', { button: 3 });
      await present(app, '.ctx-menu', true);
      await x.key('Escape');
      // One Escape: no other menu over the page takes it first.
      await present(app, '.ctx-menu', false);
      // A click at the start of the first line puts the caret there at once.
      await x.click('.cm-line', { at: { x: 1, y: 4 } });
      await untilEqual(app, `return app.active.editor.selectionStart();`, 0, 'the caret at the click');
      await x.type('>');
      await untilEqual(app, `return app.active.editor.getValue();`, '>first line\nsecond line', 'the key at the clicked place');
      assert.equal(await visibleWindows(app), 1, 'no other menu over the page');
    });
  });

  test("a right click where the page has no menu opens no menu of the web view's, and the next key still reaches the editor", async () => {
    await clickedIn({}, async (app, x) => {
      await app.script(`window.__rightClicks = 0; document.addEventListener('contextmenu', () => window.__rightClicks++, true);`);
      for (const [i, css] of ['.brand-name', '.st-len'].entries()) {
        await x.click(css, { button: 3 });
        await untilEqual(app, `return window.__rightClicks;`, i + 1, `the right click on ${css}`);
        // A menu of the web view's would hold the keyboard: the key would never arrive.
        await x.untilFocus(inActiveEditor, `the editor after a right click on ${css}`);
        await typeLands(app, x, String(i), `a right click on ${css}`);
        assert.equal(await visibleWindows(app), 1, `no web view menu after a right click on ${css}`);
      }
    });
  });
});

// Another program (xclip) owning PRIMARY with `text`, as a person's selection in a terminal.
let primaryOwner = null;
async function primaryHolds(app, text) {
  primaryOwner?.kill('SIGKILL');
  const env = { ...process.env, DISPLAY: app.display };
  primaryOwner = spawn('xclip', ['-quiet', '-selection', 'primary', '-i'], { env, stdio: ['pipe', 'ignore', 'ignore'] });
  primaryOwner.stdin.end(text);
  const end = performance.now() + 10000;
  for (;;) {
    const got = await new Promise((r) => {
      const child = spawn('xclip', ['-o', '-selection', 'primary'], { env });
      let out = '';
      child.stdout.on('data', (c) => (out += c));
      child.on('exit', (code) => r(code === 0 ? out : null));
    });
    if (got === text) return;
    if (performance.now() > end) throw new Error(`xclip never owned PRIMARY: ${JSON.stringify(got)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe('a seeded session of real input', { skip: harness ? false : why }, () => {
  const seed = Number(process.env.TORVANE_FOCUS_SEED) || 30031;
  const count = Number(process.env.TORVANE_FOCUS_ACTIONS) || 300;
  test(`${count} random actions (seed ${seed}): after each the next key goes where it should; every tab holds what was typed into it, in order`, async () => {
    const app = await harness.launchApp({ windowManager: true });
    const random = seededRandom(seed);
    const pick = (list) => list[Math.floor(random() * list.length)];
    const typed = new Map();
    const log = [];
    try {
      await ready(app);
      const x = realInput(app);
      await x.untilEditorFocused();
      await x.key('ctrl+n', 'ctrl+n');
      await untilEqual(app, `return app.docs.length;`, 3, 'three documents');
      for (const id of await docIds(app)) typed.set(id, '');
      const tabs = () => ctl(app, `return app.docs.filter((d) => !d.isClone).map((d) => ({ id: d.id, pane: d.pane === 1 ? 1 : 0 }));`);
      const closedAll = (css) => present(app, css, false);
      const openNow = (css) => present(app, css, true);
      let word = 0;
      // The Tab presses sent and those the page has seen, so a step that
      // reads the page's state knows the keys before it have all landed.
      let tabsSent = 0;
      await app.script(`window.__tabKeys = 0;
        document.addEventListener('keydown', (e) => { if (e.code === 'Tab') window.__tabKeys++; }, true);`);
      const tabsLanded = async (what) => {
        await untilEqual(app, `return window.__tabKeys;`, tabsSent, `the Tab keys before ${what}`);
        await untilEqual(app, `return app.tabs.cycling === null;`, true, `no Ctrl+Tab cycle before ${what}`);
      };
      const actions = {
        async type() {
          const where = await x.untilFocus(inActiveEditor, 'the editor before typing');
          const text = `w${word++} `;
          await x.key('ctrl+End');
          await x.type(text);
          typed.set(where.active, typed.get(where.active) + text);
          await untilEqual(app, `return app.active.editor.getValue();`, typed.get(where.active), `the text of ${where.active}`);
        },
        async tabClick() {
          const tab = pick(await tabs());
          await x.click(`.pane-${tab.pane} .tab[data-doc="${tab.id}"] .tab-name`);
          await untilEqual(app, `return app.active.id;`, tab.id, `tab ${tab.id} active`);
        },
        async ctrlTab() {
          await x.key('ctrl+Tab');
          tabsSent++;
        },
        // Ctrl held: Tab, Tab, then Shift+Tab one back; the cycle ends where Ctrl is let go.
        async heldCycle() {
          await tabsLanded('a held cycle');
          const recent = await ctl(app, `return app.tabs.mruDocs().map((d) => d.id);`);
          await x.holding('ctrl', () => x.keyHeld('Tab', 'Tab', 'shift+Tab'));
          tabsSent += 3;
          await tabsLanded('the end of the held cycle');
          if (recent.length > 1) await untilEqual(app, `return app.active.id;`, recent[1], 'the tab one back in the held cycle');
        },
        async menuShiftTab() {
          await x.click('.topmenu .mb');
          await openNow('.menu-overlay');
          const names = await app.script(`return [...document.querySelectorAll('.menu-name')].map((n) => n.textContent);`);
          const steps = 1 + Math.floor(random() * 3);
          for (let k = 0; k < steps; k++) await x.key('shift+Tab');
          tabsSent += steps;
          await untilEqual(app, `return document.querySelector('.menu-name.on')?.textContent;`, names[names.length - steps], 'the menu Shift+Tab went to');
          await x.key('Escape');
          await closedAll('.menu-overlay');
        },
        async dialogShiftTab() {
          await x.key('ctrl+g');
          await openNow('.overlay .dialog');
          const steps = 1 + Math.floor(random() * 4);
          for (let k = 0; k < steps; k++) await x.key('shift+Tab');
          tabsSent += steps;
          await untilEqual(app, `return !!document.activeElement?.closest('.overlay .dialog');`, true, 'the focus in the dialog after Shift+Tab');
          await x.key('Escape');
          await closedAll('.overlay');
        },
        // Another program's selection pasted with the middle button at the end of the text.
        async middlePaste() {
          const where = await x.untilFocus(inActiveEditor, 'the editor before a middle click');
          const token = `m${word++} `;
          await primaryHolds(app, token);
          await x.key('ctrl+End');
          await until(app, `const v = app.active.editor.view; return v.state.selection.main.head === v.state.doc.length;`, 'the caret at the end');
          // The point once the view has scrolled to the end (two reads alike),
          // over the text itself (not the minimap or a scroll bar beside it),
          // and where that is short of the end, on a boundary between two
          // characters: a pixel of rounding on the way to the screen is then
          // the same place.
          const at = await steady(() =>
            ctl(
              app,
              `const v = app.active.editor.view; const end = v.state.doc.length; const r = v.coordsAtPos(end);
               const y = Math.round((r.top + r.bottom) / 2);
               let x = Math.round(r.right + 10);
               while (x > r.left - 400 && !v.contentDOM.contains(document.elementFromPoint(x - 4, y))) x -= 4;
               x -= 8;
               const pos = v.posAtCoords({ x, y });
               if (pos < end) x = Math.round(v.coordsAtPos(pos).left);
               return { x, y, pos, left: v.scrollDOM.scrollLeft, top: v.scrollDOM.scrollTop };`,
            ),
          );
          // Where the editor is under the pointer when the press arrives: on a
          // busy machine the view can still shift by a character after the
          // reads above agreed.
          await ctl(
            app,
            `window.__tvMiddleAt = null;
             const note = (e) => {
               if (e.button !== 1) return;
               document.removeEventListener('mousedown', note, true);
               window.__tvMiddleAt = app.active.editor.view.posAtCoords({ x: e.clientX, y: e.clientY });
             };
             document.addEventListener('mousedown', note, true);`,
          );
          await x.clickAt(at.x, at.y, { button: 2 });
          const { pos } = await until(app, `return window.__tvMiddleAt === null ? null : { pos: window.__tvMiddleAt };`, 'the middle press');
          // At the end, or where the pointer is when the end is at the view's edge.
          const text = typed.get(where.active);
          typed.set(where.active, text.slice(0, pos) + token + text.slice(pos));
          await untilEqual(app, `return app.active.editor.getValue();`, typed.get(where.active), `the middle click's text in ${where.active}`);
        },
        async contextShiftTab() {
          await x.click('.pane-' + (await ctl(app, `return app.focusPane;`)) + ' .cm-content', { button: 3 });
          await openNow('.ctx-menu');
          await x.key('shift+Tab');
          tabsSent++;
          await closedAll('.ctx-menu');
        },
        async menuBar() {
          await x.click('.topmenu .mb');
          await openNow('.menu-overlay');
          await x.key(pick(['Escape', 'F10']));
          await closedAll('.menu-overlay');
        },
        async dialog() {
          await x.key('ctrl+g');
          await openNow('.overlay .dialog');
          await x.key('Escape');
          await closedAll('.overlay');
        },
        async palette() {
          await x.key('ctrl+shift+p');
          await openNow('.overlay .picker');
          await x.type('zz');
          await x.key('Escape');
          await closedAll('.overlay');
        },
        async findBar() {
          await x.key('ctrl+f');
          await x.untilFocus((t) => t.element === 'input.input.search-in', 'the find field');
          await x.type('w1');
          await x.key('Escape');
          await untilEqual(app, `return app.search.searchBar.isOpen();`, false, 'the find bar closed');
        },
        async contextMenu() {
          await x.click('.pane-' + (await ctl(app, `return app.focusPane;`)) + ' .cm-content', { button: 3 });
          await openNow('.ctx-menu');
          await x.key('Escape');
          await closedAll('.ctx-menu');
        },
        async split() {
          const tab = pick(await tabs());
          await x.click(`.pane-${tab.pane} .tab[data-doc="${tab.id}"] .tab-name`, { button: 3 });
          await openNow('.ctx-menu');
          const item = '.ctx-menu .menu-item:nth-last-child(2)';
          if (await app.script(`return document.querySelector(${JSON.stringify(item)}).getAttribute('aria-disabled') === 'true';`)) {
            await x.key('Escape');
          } else {
            await x.click(item);
          }
          await closedAll('.ctx-menu');
        },
        async escape() {
          await x.key('Escape');
        },
      };
      const weights = [
        ['type', 6],
        ['tabClick', 3],
        ['ctrlTab', 2],
        ['heldCycle', 1],
        ['menuShiftTab', 1],
        ['dialogShiftTab', 1],
        ['contextShiftTab', 1],
        ['middlePaste', 1],
        ['menuBar', 1],
        ['dialog', 1],
        ['palette', 1],
        ['findBar', 1],
        ['contextMenu', 1],
        ['split', 1],
        ['escape', 1],
      ];
      const bag = weights.flatMap(([name, n]) => Array(n).fill(name));
      for (let i = 0; i < count; i++) {
        const name = pick(bag);
        log.push(name);
        await actions[name]();
        await x.untilFocus(inActiveEditor, `the active editor after action ${i} (${name})`);
      }
      for (const [id, text] of typed) assert.equal(await textOf(app, id), text, `the text of document ${id}`);
    } catch (err) {
      const shot = join(tmpdir(), `focus-session-${seed}.png`);
      await app.screenshot(shot).catch(() => {});
      const texts = await ctl(app, `return app.docs.map((d) => [d.id, d.pane, d.editor.getValue()]);`).catch(() => null);
      err.message += `\nseed ${seed}, action ${log.length - 1}, the last ones: ${log.slice(-12).join(', ')}; the screen: ${shot}`;
      err.message += `\nthe documents: ${JSON.stringify(texts)}; the model: ${JSON.stringify([...typed])}`;
      throw err;
    } finally {
      primaryOwner?.kill('SIGKILL');
      await app.close();
    }
  });
});
