// Keys as a person presses them, through the X server: shortcuts that an
// input method would claim, text an input method composes, macros that
// replay caret moves, and a long seeded run of tab switches and typing.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { harness, why, ctl, ready, seededRandom as generator, untilEqual } from './page-kit.mjs';
import { realInput } from './real-input.mjs';
import { until } from '../wait-kit.mjs';

const skip = harness ? false : why;

/**
 * A program for the tests of one describe block, started before them and
 * closed after; `prepare` runs once it is up. Answers {app, x} (x the real input).
 */
function program(env = {}, prepare = null) {
  const p = { app: null, x: null };
  before(async () => {
    p.app = await harness.launchApp({ env });
    await ready(p.app);
    p.x = realInput(p.app);
    if (prepare) await prepare(p.app);
  });
  after(async () => {
    await p.app?.close();
  });
  return p;
}

/** A new document holding `text`, with a real click in its editor so the keys go there. */
async function editorWith(app, x, text) {
  await ctl(app, `app.panes.newDoc(); app.active.editor.setValue(arguments[0]);`, text);
  await x.click('.pane-0 .cm-content');
  await x.untilEditorFocused();
}

const editorText = (app) => ctl(app, `return app.active.editor.getValue();`);

describe('input method and shortcuts', { skip }, () => {
  // GTK's simple input method: Unicode entry, dead keys, compose.
  const p = program({ GTK_IM_MODULE: 'gtk-im-context-simple' });

  test('Ctrl+Shift+U on a selection runs UPPER CASE, not Unicode entry', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'make this loud\n');
    await ctl(app, `app.active.editor.setSelection(5, 9);`);
    await x.key('ctrl+shift+u');
    await untilEqual(app, `return app.active.editor.getValue();`, 'make THIS loud\n', 'the selection upper-cased');
    // Nothing of an input method's entry is left behind: the next letter types plainly.
    await x.key('End');
    await x.type('!');
    await untilEqual(app, `return app.active.editor.getValue();`, 'make THIS loud\n!', 'a plain letter after it');
  });

  test('dead keys and compose sequences still make their characters', async () => {
    const { app, x } = p;
    // Each case: the keys pressed, the text they add.
    const cases = [
      { keys: ['dead_acute', 'e'], text: 'é' },
      { keys: ['dead_diaeresis', 'u'], text: 'ü' },
      { keys: ['dead_circumflex', 'shift+a'], text: 'Â' },
      { keys: ['Multi_key', 'o', 'c'], text: '©' },
    ];
    await editorWith(app, x, '');
    let want = '';
    for (const c of cases) {
      await x.key(...c.keys);
      want += c.text;
      await untilEqual(app, `return app.active.editor.getValue();`, want, `${c.keys.join(' ')} gives ${c.text}`);
    }
    // A shortcut right after a composed character still reaches the key map.
    await ctl(app, `app.active.editor.setSelection(0, app.active.editor.getValue().length);`);
    await x.key('ctrl+shift+u');
    await untilEqual(app, `return app.active.editor.getValue();`, want.toUpperCase(), 'the composed text upper-cased');
  });

  test('a chord the key map no longer binds goes to the input method again', async () => {
    const { app, x } = p;
    await editorWith(app, x, 'abc');
    await ctl(app, `app.active.editor.setSelection(3, 3);`);
    // The VS Code preset gives UPPER CASE no key.
    await ctl(app, `app.commands.setKeymapPreset('vscode');`);
    try {
      // Unicode entry: Ctrl+Shift+U, the code, then space ends it.
      await x.key('ctrl+shift+u', '4', '1', 'space');
      await untilEqual(app, `return app.active.editor.getValue();`, 'abcA', 'U+0041 entered through the input method');
    } finally {
      await ctl(app, `app.commands.setKeymapPreset('torvane');`);
    }
    assert.equal(await editorText(app), 'abcA');
  });
});

describe('macros replay the keys that move the caret', { skip }, () => {
  const p = program();

  // Each case: the text, where the caret starts, the keys recorded (typed
  // text or key combos), how often the macro runs after, and the text then.
  const cases = [
    {
      name: 'word moves and a line step',
      text: 'one\ntwo\nthree',
      keys: [{ type: '<' }, { key: 'ctrl+Right' }, { type: '>' }, { key: 'Right' }],
      runs: 2,
      want: '<one>\n<two>\n<three>',
    },
    {
      name: 'a Shift selection typed over',
      text: 'a1 b2 c3',
      keys: [{ key: 'shift+Right' }, { type: 'X' }, { key: 'ctrl+Right' }, { key: 'Right' }],
      runs: 2,
      want: 'X1 X2 X3',
    },
    {
      name: 'Shift+End, Down and Shift+Home on lines',
      text: 'k1 aaa\nk2 bbb\nk3 ccc',
      keys: [{ key: 'Right' }, { key: 'Right' }, { key: 'shift+End' }, { type: ';' }, { key: 'Down' }, { key: 'shift+Home' }, { key: 'Left' }],
      runs: 2,
      want: 'k1;\nk2;\nk3;',
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { app, x } = p;
      await ctl(app, `app.panes.newDoc(); app.active.editor.setValue(arguments[0]);`, c.text);
      await x.click('.pane-0 .cm-content');
      await x.untilEditorFocused();
      await ctl(app, `app.active.editor.setSelection(0, 0);`);
      await x.key('ctrl+shift+r');
      await untilEqual(app, `return Array.isArray(app.macros.recording);`, true, 'recording');
      for (const k of c.keys) {
        if (k.type) await x.type(k.type);
        else await x.key(k.key);
      }
      await x.key('ctrl+shift+r');
      await untilEqual(app, `return app.macros.recording === null && app.macros.lastMacro.length;`, c.keys.length, 'the macro stored, a step a key');
      for (let i = 0; i < c.runs; i++) {
        const before = await editorText(app);
        await x.key('ctrl+shift+m');
        await untilEqual(app, `return app.active.editor.getValue() !== ${JSON.stringify(before)};`, true, `run ${i + 1}`);
      }
      await untilEqual(app, `return app.active.editor.getValue();`, c.want, 'the text after the runs');
    });
  }
});

const DOCS_TEXT = `return Object.fromEntries(app.docs.map((d) => [d.id, d.editor.getValue()]));`;

/**
 * Polls a body until it answers `want` (deep-equal), for as long as keys
 * keep landing in the page: throws once none has landed for `quiet` ms.
 * The web view hands the page one key at a time, the next once the page
 * has handled the last, so on a machine whose every core is busy the keys
 * typed at a person's pace queue up, a minute deep, while each still lands
 * in order. A lost key stops them; a slow page does not.
 * The page counts the keys in `window.__keysLanded`.
 */
async function untilLanded(app, body, want, what, quiet = 20000) {
  const text = JSON.stringify(want);
  let keys = null;
  let last;
  for (;;) {
    const got = await until(
      async () => {
        const r = await ctl(app, `return { keys: window.__keysLanded, value: await (async () => { ${body} })() };`);
        last = r.value;
        if (JSON.stringify(last) === text) return 'there';
        const moved = keys !== null && r.keys !== keys;
        keys = r.keys;
        return moved && 'moving';
      },
      () => `${what} to be ${text} (it is ${JSON.stringify(last)}, and no key landed for ${quiet} ms)`,
      quiet,
      100,
    );
    if (got === 'there') return last;
  }
}

// Both editing engines: the classic one is a text area, the other CodeMirror.
for (const engine of [
  { name: 'the editor', classic: false, content: '.cm-content' },
  { name: 'the classic editor', classic: true, content: '.ed-ta' },
]) {
  describe(`a long seeded run of tab switches and typing in ${engine.name}`, { skip }, () => {
    const p = program({}, async (app) => {
      if (engine.classic) await ctl(app, `if (app.editor.engine !== 'classic') app.editor.toggleEngine();`);
    });

    test('every tab holds what was typed into it, in the order it was typed', async () => {
      const { app, x } = p;
      const seed = Number(process.env.TORVANE_SEED || 20261216);
      const random = generator(seed);
      const ids = await ctl(app, `for (let i = 0; i < 4; i++) app.panes.newDoc(); return app.docs.map((d) => d.id);`);
      const want = Object.fromEntries(ids.map((id) => [id, '']));
      // The recent order the program keeps, most recent first, and the active tab.
      let active = ids[ids.length - 1];
      let recent = [...ids].reverse();
      const activate = (id) => {
        active = id;
        recent = [id, ...recent.filter((r) => r !== id)];
      };
      await x.click(`.pane-0 ${engine.content}`);
      await x.untilEditorFocused();
      // The page counts the switch keys it has seen, so the test knows when
      // every key sent so far has landed, and every key (a repeat aside), so
      // the waits know that keys are still landing.
      await app.script(`window.__switchKeys = 0;
        window.__keysLanded = 0;
        const landed = (e) => { if (!e.repeat) window.__keysLanded++; };
        document.addEventListener('keydown', (e) => { landed(e); if (e.ctrlKey && /^(PageUp|PageDown|Tab)$/.test(e.code)) window.__switchKeys++; }, true);
        document.addEventListener('keyup', landed, true);`);
      let switchKeys = 0;

      // Typing at a person's pace, switching by every tab key and by clicks
      // on the tabs, never waiting in between: a caret that moves on a
      // switch puts a block out of order.
      const actions = 300;
      for (let i = 0; i < actions; i++) {
        const r = random();
        const at = ids.indexOf(active);
        if (r < 0.5) {
          const block = `<${i}>`;
          await x.type(block, { delay: 15 });
          want[active] += block;
        } else if (r < 0.65) {
          await x.key('ctrl+Next');
          switchKeys++;
          activate(ids[(at + 1) % ids.length]);
        } else if (r < 0.8) {
          await x.key('ctrl+Prior');
          switchKeys++;
          activate(ids[(at + ids.length - 1) % ids.length]);
        } else if (r < 0.85) {
          await x.key('ctrl+Tab');
          switchKeys++;
          activate(recent[1]);
        } else if (r < 0.9) {
          await x.key('ctrl+shift+Tab');
          switchKeys++;
          activate(recent[recent.length - 1]);
        } else {
          // WebKit queues pointer and key events apart, so a click can
          // overtake keys still on their way and a key pressed right after it
          // can overtake the click. The hand goes to the mouse once the
          // typing and the last switch show, and the typing goes on once the
          // tab shows.
          const id = ids[Math.floor(random() * ids.length)];
          await untilLanded(app, `return window.__switchKeys;`, switchKeys, `the switch keys before the click of action ${i} (seed ${seed})`);
          await untilLanded(app, DOCS_TEXT, want, `the texts before the click of action ${i} (seed ${seed})`);
          await x.click(`.pane-0 .tab[data-doc="${id}"] .tab-name`);
          activate(id);
          await x.untilFocus((t) => t.active === id && t.editor === id, `the editor of tab ${id}`);
        }
        if (i % 50 === 49) {
          // The keys may still be on their way; the texts must come out as typed.
          await untilLanded(app, `return app.active.id;`, active, `tab ${active} active after action ${i} (seed ${seed})`);
          await untilLanded(app, DOCS_TEXT, want, `the texts after action ${i} (seed ${seed})`);
        }
      }
      await untilLanded(app, DOCS_TEXT, want, `the texts (seed ${seed})`);
    });
  });
}
