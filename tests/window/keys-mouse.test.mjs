// The keyboard and the mouse as on every other Linux desktop program, tried
// with real X input: Shift+Tab (which WebKitGTK names "Unidentified") in
// menus, dialogs, the classic engine and a held Ctrl+Tab cycle; keys typed
// the moment the window maps.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { join } from 'node:path';

import { harness, why, ctl, ready, untilEqual, sleep } from './page-kit.mjs';
import { realInput, inActiveEditor, xdotool } from './real-input.mjs';
import { steady } from '../wait-kit.mjs';

const skip = harness ? false : why;

/** A program for one describe block, started before its tests and closed after. Answers {app, x}. */
function program(options = {}) {
  const p = { app: null, x: null };
  before(async () => {
    p.app = await harness.launchApp(options);
    await ready(p.app);
    p.x = realInput(p.app);
  });
  after(async () => {
    await p.app?.close();
  });
  return p;
}

/** A new document holding `text`, clicked into so the keys go there; answers its id. */
async function editorWith(app, x, text, content = '.cm-content') {
  const id = await ctl(app, `app.panes.newDoc(); app.active.editor.setValue(arguments[0]); return app.active.id;`, text);
  await x.click(`.pane-0 ${content}`);
  await x.untilEditorFocused();
  return id;
}

const present = (app, css, want) => untilEqual(app, `return !!document.querySelector(${JSON.stringify(css)});`, want, `${css} ${want ? 'open' : 'closed'}`);

/** Types `marker` at the end of the active editor and waits until it is there. */
async function typeLands(app, x, marker, what) {
  await x.untilFocus(inActiveEditor, `the editor ${what}`);
  const before = await ctl(app, `return app.active.editor.getValue();`);
  await x.key('ctrl+End');
  await x.type(marker);
  await untilEqual(app, `return app.active.editor.getValue();`, before + marker, `"${marker}" typed ${what}`);
}

// Where the focus is, told by the page: a short name of the element.
const FOCUSED = `const el = document.activeElement;
  if (!el) return null;
  const at = el.closest('.dialog');
  const list = at ? [...at.querySelectorAll('button, input, select, textarea, [tabindex]')] : [];
  return { inDialog: !!at, index: list.indexOf(el), tag: el.tagName.toLowerCase() + (el.className ? '.' + String(el.className).split(' ').join('.') : '') };`;

describe('Shift+Tab, which the web view names "Unidentified"', { skip }, () => {
  const p = program({ windowManager: true });

  test('in the menu bar it opens the menu to the left, and Escape still closes the menus', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'menu\n');
    await x.click('.topmenu .mb');
    await present(app, '.menu-overlay', true);
    const names = await app.script(`return [...document.querySelectorAll('.menu-name')].map((n) => n.textContent);`);
    await untilEqual(app, `return document.querySelector('.menu-name.on')?.textContent;`, names[0], 'the first menu shown');
    await x.key('shift+Tab');
    await untilEqual(app, `return document.querySelector('.menu-name.on')?.textContent;`, names[names.length - 1], 'the last menu after Shift+Tab');
    await x.key('shift+Tab');
    await untilEqual(app, `return document.querySelector('.menu-name.on')?.textContent;`, names[names.length - 2], 'one more to the left');
    assert.equal(await app.script(`return !!document.activeElement?.closest('.menu-overlay');`), true, 'the keys stay with the menu');
    await x.key('Escape');
    await present(app, '.menu-overlay', false);
    await typeLands(app, x, 'm', 'after the menu bar');
  });

  test('in a context menu it closes the menu as Tab does, and the keys go back to the editor', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'context\n');
    await x.click('.pane-0 .cm-content', { button: 3 });
    await present(app, '.ctx-menu', true);
    await x.key('shift+Tab');
    await present(app, '.ctx-menu', false);
    await typeLands(app, x, 'c', 'after the context menu');
  });

  test('in a dialog it walks the fields and buttons backwards, wrapping, and never leaves the dialog', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'one\ntwo\nthree\n');
    await x.key('ctrl+g');
    await present(app, '.overlay .dialog', true);
    const start = await x.untilFocus((t) => t.typing, 'the Go to line field');
    assert.ok(start);
    const count = await app.script(`const d = document.querySelector('.overlay .dialog');
      return [...d.querySelectorAll('button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])')]
        .filter((e) => !e.disabled && e.getClientRects().length).length;`);
    assert.ok(count >= 3, `the dialog has ${count} places for the focus`);
    const first = await app.script(FOCUSED);
    const seen = [];
    for (let i = 0; i < count; i++) {
      const before = await app.script(FOCUSED);
      await x.key('shift+Tab');
      const now = await untilEqual(
        app,
        `const f = (() => { ${FOCUSED} })(); return f && f.index !== ${before.index} ? f : null;`,
        undefined,
        `Shift+Tab ${i + 1} moves the focus`,
      );
      assert.equal(now.inDialog, true, `Shift+Tab ${i + 1} keeps the focus in the dialog: ${JSON.stringify(now)}`);
      seen.push(now.index);
    }
    assert.equal(seen[seen.length - 1], first.index, `after ${count} presses the focus is back where it began: ${JSON.stringify(seen)}`);
    assert.equal(new Set(seen).size, count, `each place once: ${JSON.stringify(seen)}`);
    await x.key('Escape');
    await present(app, '.overlay', false);
    await typeLands(app, x, 'd', 'after the dialog');
  });

  test('a held Ctrl+Tab cycle steps back on Shift+Tab and ends where the person let go', async () => {
    const { app, x } = p;
    const ids = [];
    for (const t of ['a', 'b', 'c', 'd']) ids.push(await editorWith(app, x, t));
    // The most recent first: d, c, b, a. Ctrl held: Tab to c, Tab to b, Shift+Tab back to c.
    await x.holding('ctrl', () => x.keyHeld('Tab', 'Tab', 'shift+Tab'));
    await untilEqual(app, `return app.active.id;`, ids[2], 'the tab one back in the cycle');
    await untilEqual(app, `return app.tabs.cycling === null;`, true, 'the cycle over once Ctrl is up');
    // The tab the cycle ended on is the most recent now: one Ctrl+Tab goes back to d.
    await x.key('ctrl+Tab');
    await untilEqual(app, `return app.active.id;`, ids[3], 'Ctrl+Tab back to the tab before');
    await typeLands(app, x, 'z', 'after the cycle');
  });
});

describe('Shift+Tab in the classic engine', { skip }, () => {
  const p = program({ windowManager: true });

  test('outdents the line and keeps the keys in the text', async () => {
    const { app, x } = p;
    await ctl(app, `if (app.editor.engine !== 'classic') app.editor.toggleEngine();`);
    await editorWith(app, x, '    indented', '.ed-ta');
    await ctl(app, `app.active.editor.setSelection(12, 12);`);
    await x.key('shift+Tab');
    await untilEqual(app, `return app.active.editor.getValue();`, 'indented', 'the line outdented');
    // The outdented line is selected; the keys are still the text's.
    await x.key('End');
    await x.type('!');
    await untilEqual(app, `return app.active.editor.getValue();`, 'indented!', 'typing goes on in the text');
  });
});

describe('keys typed the moment the window appears', { skip }, () => {
  for (const windowManager of [false, true]) {
    test(`are all in the editor, in order (${windowManager ? 'openbox' : 'no window manager'})`, async () => {
      const text = 'early keys, typed at once';
      const app = await harness.launchApp({
        windowManager,
        // As soon as the window maps, before the page has started: a person
        // who starts the editor from a terminal and types straight away.
        duringStart: async ({ display, pid }) => {
          const end = performance.now() + 60000;
          let id = '';
          while (!id) {
            id = (await xdotool(display, ['search', '--onlyvisible', '--pid', String(pid)]).catch(() => '')).trim().split('\n').pop();
            if (performance.now() > end) throw new Error('the window never mapped');
            if (!id) await sleep(20);
          }
          if (!windowManager) {
            // The X focus follows the pointer.
            const geometry = await xdotool(display, ['getwindowgeometry', '--shell', id]);
            const field = (name) => Number(new RegExp(`${name}=(\\d+)`).exec(geometry)[1]);
            await xdotool(display, ['mousemove', String(field('X') + 100), String(field('Y') + 100)]);
          }
          await xdotool(display, ['type', '--delay', '30', '--', text]);
        },
      });
      try {
        await app.duringStart;
        await ready(app);
        const booted = await ctl(app, `return app.docs.length;`);
        assert.equal(booted, 1, 'one document at start');
        await untilEqual(app, `return app.active.editor.getValue();`, text, 'every early key in the editor', 30000);
        // And the keys after them go on where they went.
        const x = realInput(app);
        await x.untilEditorFocused();
        await x.type('!');
        await untilEqual(app, `return app.active.editor.getValue();`, text + '!', 'the next key after them');
      } finally {
        await app.close();
      }
    });
  }
});

describe('chords inside a text field that is not the editor', { skip }, () => {
  // GTK's simple input method, whose Ctrl+Shift+U starts Unicode entry.
  const p = program({ windowManager: true, env: { GTK_IM_MODULE: 'gtk-im-context-simple' } });
  const DOC = 'keep this lower\nsecond line\n';

  // Each case: how the field opens (keys, or a click after a command), the
  // field, and how it closes again.
  const fields = [
    { name: 'the find bar', open: { keys: ['ctrl+f'] }, field: 'input.search-in', close: ['Escape'] },
    { name: 'the palette', open: { keys: ['ctrl+shift+p'] }, field: '.overlay input', close: ['Escape'] },
    { name: 'a dialog', open: { keys: ['ctrl+g'] }, field: '.overlay .dialog input', close: ['Escape'] },
    {
      name: 'the command bar',
      open: { script: 'if (!app.palette.commandBarOn) app.palette.toggleCommandBar();', click: '.cmdb-input' },
      field: '.cmdb-input',
      close: [],
    },
  ];
  for (const f of fields) {
    test(`in ${f.name}: Ctrl+Shift+U is Unicode entry and Ctrl+D, Ctrl+U leave the document alone`, async () => {
      const { app, x } = p;
      const id = await editorWith(app, x, DOC);
      await ctl(app, `app.active.editor.setSelection(0, 0);`);
      if (f.open.keys) await x.key(...f.open.keys);
      if (f.open.script) await ctl(app, f.open.script);
      if (f.open.click) await x.click(f.open.click);
      const focused = `return document.activeElement === document.querySelector(${JSON.stringify(f.field)});`;
      await untilEqual(app, focused, true, `the focus in ${f.name}`);
      await ctl(app, `const el = document.activeElement; el.value = ''; el.dispatchEvent(new Event('input'));`);
      await x.key('ctrl+shift+u', 'e', '9', 'space');
      await x.type('t');
      await x.key('ctrl+d', 'ctrl+u', 'ctrl+shift+k');
      await x.type('e');
      await untilEqual(app, `return document.activeElement.value;`, 'éte', `the field holds what was typed, é entered by its code`);
      assert.equal(await ctl(app, `return app.docs.find((d) => d.id === arguments[0]).editor.getValue();`, id), DOC, 'the document untouched');
      assert.equal(await app.script(focused), true, `the focus still in ${f.name}`);
      if (f.close.length) await x.key(...f.close);
      await x.click('.pane-0 .cm-content');
      await x.untilEditorFocused();
    });
  }

  test('in the editor the same chords still act on the document', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'loud\n');
    await ctl(app, `app.active.editor.setSelection(0, 4);`);
    await x.key('ctrl+shift+u');
    await untilEqual(app, `return app.active.editor.getValue();`, 'LOUD\n', 'UPPER CASE in the editor');
    // And once a field had the focus and lost it again.
    await x.key('ctrl+f');
    await x.untilFocus((t) => t.element === 'input.input.search-in', 'the find field');
    await x.key('Escape');
    await x.untilEditorFocused();
    await ctl(app, `app.active.editor.setSelection(0, 4);`);
    await x.key('ctrl+u');
    await untilEqual(app, `return app.active.editor.getValue();`, 'loud\n', 'lower case in the editor after the find bar');
  });
});

describe('the help list (F1) by keys', { skip }, () => {
  const p = program({ windowManager: true });

  test('PageDown, the arrows, End and Home scroll it', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'help\n');
    await x.key('F1');
    await present(app, '.overlay .help', true);
    const scroller = `const el = document.querySelector('.overlay .help').closest('.dlg-body');`;
    const room = await app.script(`${scroller} return el.scrollHeight - el.clientHeight;`);
    assert.ok(room > 200, `the list is longer than its box (${room} px more)`);
    const top = () => app.script(`${scroller} return el.scrollTop;`);
    // Where the list rests once a smooth scroll is over.
    const resting = () => steady(top, 'the list at rest', 20000, 150);
    const moved = async (keys, check, what) => {
      const before = await resting();
      await x.key(...keys);
      await untilEqual(app, `${scroller} const t = el.scrollTop; return (${check})(t, ${before}, el.scrollHeight - el.clientHeight);`, true, what);
    };
    await moved(['Next'], '(t, b) => t > b + 50', 'PageDown scrolls down');
    await moved(['Down', 'Down'], '(t, b) => t > b', 'Down scrolls down');
    await moved(['Up'], '(t, b) => t < b', 'Up scrolls up');
    await moved(['End'], '(t, b, most) => Math.abs(t - most) <= 1', 'End scrolls to the bottom');
    await moved(['Prior'], '(t, b) => t < b - 50', 'PageUp scrolls up');
    await moved(['Home'], '(t) => t === 0', 'Home scrolls to the top');
    await x.key('Escape');
    await present(app, '.overlay', false);
    await typeLands(app, x, 'h', 'after the help list');
  });
});

describe('the file dialog by keys', { skip }, () => {
  const p = program({
    windowManager: true,
    beforeStart: ({ home }) => {
      mkdirSync(join(home, 'inc', 'sys'), { recursive: true });
      writeFileSync(join(home, 'inc', 'errno.h'), 'errno text\n');
      writeFileSync(join(home, 'inc', 'Makefile'), 'all:\n');
      writeFileSync(join(home, 'inc', 'bare.h'), 'bare text\n');
      writeFileSync(join(home, 'inc', 'sys', 'types.h'), 'types text\n');
    },
  });

  /** Opens the file dialog with Ctrl+O and puts `text` into its path box by keys, then Enter. */
  async function typedPath(app, x, text) {
    await x.key('ctrl+o');
    await untilEqual(app, `return document.querySelectorAll('.dialog .fb-row[role=option]').length > 0;`, true, 'the file dialog');
    await x.click('.dialog .fb-path');
    await x.untilFocus((t) => t.element === 'input.input.fb-path', 'the path field');
    await x.key('ctrl+a');
    await x.type(text);
    await untilEqual(app, `return document.querySelector('.dialog .fb-path').value;`, text, 'the typed path');
    await x.key('Return');
  }

  // Each case: what is typed (a function of the home folder), and the text
  // of the file it opens; `first` is a folder typed before it, so a bare
  // name is taken from the folder shown.
  const cases = [
    { name: 'a full path to a file opens it', path: (home) => `${home}/inc/errno.h`, text: 'errno text\n' },
    { name: 'a full path to a file without an extension opens it', path: (home) => `${home}/inc/Makefile`, text: 'all:\n' },
    { name: 'a bare name is taken from the folder shown', first: (home) => `${home}/inc`, path: () => 'bare.h', text: 'bare text\n' },
    { name: 'a relative path is taken from the folder shown', first: (home) => `${home}/inc`, path: () => 'sys/types.h', text: 'types text\n' },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { app, x } = p;
      const before = await ctl(app, `return app.docs.length;`);
      if (c.first) {
        await typedPath(app, x, c.first(app.home));
        await untilEqual(
          app,
          `return document.querySelector('.dialog .fb-path')?.value.replace(/\\\\/g, '/').endsWith('/inc') ?? false;`,
          true,
          'the folder shown',
        );
        await untilEqual(app, `return [...document.querySelectorAll('.dialog .fb-nm')].some((n) => n.textContent === 'errno.h');`, true, 'its files listed');
        await x.click('.dialog .fb-path');
        await x.key('ctrl+a');
        await x.type(c.path(app.home));
        await x.key('Return');
      } else {
        await typedPath(app, x, c.path(app.home));
      }
      await present(app, '.overlay', false);
      await untilEqual(app, `return app.docs.length;`, before + 1, 'one more tab');
      await untilEqual(app, `return app.active.editor.getValue();`, c.text, 'the file opened');
      await x.untilEditorFocused();
    });
  }

  test('a typed folder is only shown', async () => {
    const { app, x } = p;
    const before = await ctl(app, `return app.docs.length;`);
    await typedPath(app, x, `${app.home}/inc/sys`);
    await untilEqual(app, `return [...document.querySelectorAll('.dialog .fb-nm')].map((n) => n.textContent);`, ['..', 'types.h'], 'the folder listed');
    assert.equal(await ctl(app, `return app.docs.length;`), before);
    await x.key('Escape');
    await present(app, '.overlay', false);
  });
});

describe('a press inside the selection', { skip }, () => {
  const p = program({ windowManager: true });
  const TEXT = 'alpha one\nbravo two\ncharlie three\ndelta four\necho five\nfoxtrot six\n';
  // Three lines selected; the press lands in the middle one.
  const FROM = 0;
  const TO = TEXT.indexOf('three') + 'three'.length;
  const PRESS = TEXT.indexOf('two');
  const FIVE = TEXT.indexOf('five');
  const MOVED = TEXT.slice(TO, FIVE) + TEXT.slice(FROM, TO) + TEXT.slice(FIVE);

  // The screen point of a document offset in the active editor (the middle of its line's height).
  // Read until two reads agree, so a layout still settling after the
  // selection was set does not move the point.
  async function pointAt(app, x, offset) {
    const c = await steady(
      () => ctl(app, `const v = app.active.editor.view; const r = v.coordsAtPos(arguments[0]); return { x: r.left, y: (r.top + r.bottom) / 2 };`, offset),
      'the point of the offset to settle',
    );
    const o = await x.origin();
    return { x: Math.round(o.x + c.x + 2), y: Math.round(o.y + c.y) };
  }

  const STATE = `const v = app.active.editor.view; const m = v.state.selection.main;
    return [v.state.doc.toString(), m.from, m.to];`;
  // As the page answers it: the text, then the selection's two ends.
  const state = (text, from, to) => [text, from, to];

  // Each case: where the button comes up (an offset), the pause between the
  // five motions that lead there (null: as fast as X sends them; no motions
  // when it comes up where it went down), the keys pressed with the button
  // still down, and the text and selection it leaves. A drag past the
  // threshold moves the text, whatever its pace.
  const cases = [
    ...[1, 2, 3].map((run) => ({
      name: `a drag begun within 150 ms moves exactly the selection (run ${run})`,
      to: FIVE,
      gap: 0.03,
      want: state(MOVED, FIVE - TO, FIVE),
    })),
    { name: 'a drag as quick as the X server sends it moves the selection', to: FIVE, gap: null, want: state(MOVED, FIVE - TO, FIVE) },
    { name: 'a press and release without motion puts the caret there', to: PRESS, gap: null, want: state(TEXT, PRESS, PRESS) },
    { name: 'a drop onto the selection itself moves nothing and puts the caret there', to: TEXT.indexOf('one'), gap: 0.03, want: state(TEXT, 6, 6) },
    { name: 'Escape with the button down gives the drag up', to: FIVE, gap: 0.03, keys: ['Escape'], want: state(TEXT, FROM, TO) },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { app, x } = p;
      await editorWith(app, x, TEXT);
      await ctl(app, `app.active.editor.setSelection(${FROM}, ${TO});`);
      const press = await pointAt(app, x, PRESS);
      const release = await pointAt(app, x, c.to);
      const motions =
        c.to === PRESS
          ? []
          : [1, 2, 3, 4, 5].flatMap((k) => [
              ...(c.gap ? ['sleep', String(c.gap)] : []),
              'mousemove',
              String(Math.round(press.x + ((release.x - press.x) * k) / 5)),
              String(Math.round(press.y + ((release.y - press.y) * k) / 5)),
            ]);
      const keys = c.keys ? ['key', ...c.keys] : [];
      await xdotool(app.display, ['mousemove', String(press.x), String(press.y), 'mousedown', '1', ...motions, ...keys, 'sleep', '0.1', 'mouseup', '1']);
      await untilEqual(app, STATE, c.want, 'the text and the selection after the release');
      if (c.want[0] !== TEXT) {
        // The move is one step to undo.
        await x.key('ctrl+z');
        await untilEqual(app, `return app.active.editor.getValue();`, TEXT, 'the text after one undo');
      }
      await x.untilEditorFocused();
    });
  }

  test('while the button is down a drop caret is drawn where the text will go', async () => {
    const { app, x } = p;
    await editorWith(app, x, TEXT);
    await ctl(app, `app.active.editor.setSelection(${FROM}, ${TO});`);
    const press = await pointAt(app, x, PRESS);
    const release = await pointAt(app, x, FIVE);
    await xdotool(app.display, [
      'mousemove',
      String(press.x),
      String(press.y),
      'mousedown',
      '1',
      'mousemove',
      String(press.x),
      String(release.y),
      'mousemove',
      String(release.x),
      String(release.y),
    ]);
    try {
      // The caret's box and its drawn line (a solid, visible left border), at the offset under the pointer.
      await untilEqual(
        app,
        `const v = app.active.editor.view; const el = v.dom.querySelector('.cm-dropCursor');
         if (!el) return 'none';
         const r = el.getBoundingClientRect(); const at = v.coordsAtPos(${FIVE}); const css = getComputedStyle(el);
         const line = parseFloat(css.borderLeftWidth);
         if (!(line > 0) || css.borderLeftStyle !== 'solid' || /rgba\\(.*, 0\\)$|transparent/.test(css.borderLeftColor)) return 'not drawn';
         return Math.abs(r.left + line / 2 - at.left) <= 1 && Math.abs(r.top - at.top) <= 1 && Math.abs(r.bottom - at.bottom) <= 1 ? 'at the offset' : 'elsewhere';`,
        'at the offset',
        'the drop caret',
      );
    } finally {
      await xdotool(app.display, ['mouseup', '1']);
    }
    await untilEqual(app, STATE, state(MOVED, FIVE - TO, FIVE), 'the text moved after the release');
    await untilEqual(app, `return !!app.active.editor.view.dom.querySelector('.cm-dropCursor');`, false, 'the drop caret gone');
  });
});

describe('PRIMARY and the middle button', { skip }, () => {
  const p = program({ windowManager: true });
  const owners = [];

  /** Another program (xclip) owns `selection` with `text` until the test ends. */
  async function otherOwns(app, selection, text) {
    const child = spawn('xclip', ['-quiet', '-selection', selection, '-i'], {
      env: { ...process.env, DISPLAY: app.display },
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    owners.push(child);
    child.stdin.end(text);
    // Owned once another reader gets the text back.
    const end = performance.now() + 10000;
    while ((await readSelection(app, selection)) !== text) {
      if (performance.now() > end) throw new Error(`xclip never owned ${selection}`);
      await sleep(50);
    }
  }
  after(() => {
    for (const c of owners) c.kill('SIGKILL');
  });

  /** What `selection` holds, as another program pastes it (null when nothing). */
  function readSelection(app, selection) {
    return new Promise((resolveRead) => {
      const child = spawn('xclip', ['-o', '-selection', selection], { env: { ...process.env, DISPLAY: app.display } });
      let out = '';
      child.stdout.setEncoding('utf8');
      child.stdout.on('data', (c) => (out += c));
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      child.on('exit', (code) => {
        clearTimeout(timer);
        resolveRead(code === 0 ? out : null);
      });
    });
  }

  test('a middle click pastes what another program selected, not the clipboard', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'one two\n');
    await otherOwns(app, 'clipboard', 'CLIP');
    await otherOwns(app, 'primary', 'SEL');
    // At the pointer: between "one" and " two".
    const at = await ctl(app, `const v = app.active.editor.view; const r = v.coordsAtPos(3); return { x: r.left, y: (r.top + r.bottom) / 2 };`);
    for (const want of ['oneSEL two\n', 'oneSELSEL two\n']) {
      await x.clickAt(at.x + 1, at.y, { button: 2 });
      await untilEqual(app, `return app.active.editor.getValue();`, want, 'the PRIMARY text pasted at the pointer');
    }
  });

  test('a middle click pastes what was selected in the editor itself', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'word and more\n');
    // Selected with the pointer, as a person selects: a double click on "word".
    await x.click('.pane-0 .cm-line', { at: { x: 8, y: 8 }, count: 2 });
    await untilEqual(app, `const ed = app.active.editor; return [ed.selectionStart(), ed.selectionEnd()];`, [0, 4], 'the word selected');
    const end = performance.now() + 15000;
    let got;
    while ((got = await readSelection(app, 'primary')) !== 'word') {
      if (performance.now() > end) throw new Error(`PRIMARY holds ${JSON.stringify(got)}, not "word"`);
      await sleep(100);
    }
    const at = await ctl(app, `const v = app.active.editor.view; const r = v.coordsAtPos(13); return { x: r.left, y: (r.top + r.bottom) / 2 };`);
    await x.clickAt(at.x + 1, at.y, { button: 2 });
    await untilEqual(app, `return app.active.editor.getValue();`, 'word and moreword\n', 'the selection pasted at the pointer');
  });
});
