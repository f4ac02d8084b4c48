// The outline, breadcrumbs, minimap, snippets, bookmarks and view options in
// the real window: the keys reach the page (not GTK), the panel jumps, the
// minimap scrolls, and what is kept comes back after a restart.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, idle, settled as until } from './page-kit.mjs';

const CTRL = '\uE009';
const SHIFT = '\uE008';
const ALT = '\uE00A';
const F2 = '\uE032';
const TAB = '\uE004';
const ENTER = '\uE007';

const APP = '#app';
const ctl = `document.querySelector('${APP}').editorApp`;

const PY = [
  'import os',
  '',
  'class Shape:',
  '    """A shape."""',
  '',
  '    def area(self):',
  '        return 0',
  '',
  '',
  'def main():',
  '    print(Shape().area())',
  ...Array.from({ length: 60 }, (_, i) => `# filler ${i}`),
  '',
].join('\n');

async function openPy(app) {
  assert.equal(await until(app, `return document.querySelector('${APP}').dataset.boot`, 'native'), 'native');
  assert.equal(await until(app, `return ${ctl}.active?.name ?? null`, 'app.py'), 'app.py');
  await until(app, `return ${ctl}.active.editor.getValue().length > 0`, true);
  await app.script(`${ctl}.active.editor.focus()`);
}

const launch = (options = {}) =>
  harness.launchApp({
    args: ['app.py'],
    beforeStart: ({ home }) => writeFileSync(join(home, 'app.py'), PY),
    ...options,
  });

describe('outline, minimap, snippets and bookmarks in the window', { skip: harness ? false : why }, () => {
  test('Ctrl+Alt+O lists the symbols, a click jumps, the crumbs read class › method', async () => {
    const app = await launch();
    try {
      await openPy(app);
      await app.chord(CTRL, ALT, 'o');
      assert.equal(await until(app, `return ${ctl}.outline.outlineOn`, true), true, 'Ctrl+Alt+O reaches the page');
      const rows = await until(app, `return [...document.querySelectorAll('.out-row')].map((r) => r.textContent)`, ['Shape', 'ƒarea', 'ƒmain']);
      assert.deepEqual(rows, ['Shape', 'ƒarea', 'ƒmain']);
      await app.script(`document.querySelectorAll('.out-row')[1].click()`);
      assert.equal(await app.script(`return ${ctl}.active.editor.status().line`), 6);
      const crumbs = await until(
        app,
        `return [...document.querySelectorAll('.pane-0 .crumbs > *')].map((e) => e.textContent).join(' ')`,
        'app.py › Shape › ƒarea',
      );
      assert.equal(crumbs, 'app.py › Shape › ƒarea');
      await app.screenshot(join(app.home, 'outline.png'));

      // A snippet: "def" and Tab selects its first stop.
      await app.script(`const e = ${ctl}.active.editor; e.focus(); e.setSelection(e.getValue().length);`);
      await app.pressKeys('def');
      await app.chord(TAB);
      const got = await until(app, `const e = ${ctl}.active.editor; return e.getValue().slice(e.selectionStart(), e.selectionEnd())`, 'name');
      const body = await app.script(`return ${ctl}.active.editor.getValue().split('\\n').slice(-3).join('\\n')`);
      assert.equal(got, 'name', body);
    } finally {
      await app.close();
    }
  });

  test('a press and drag on the minimap scrolls the editor', async () => {
    const app = await launch();
    try {
      await openPy(app);
      assert.equal(await until(app, `return !!${ctl}.workbench.panes[0].minimap?.built`, true), true);
      const top = await app.script(`
        const map = ${ctl}.workbench.panes[0].minimap; const r = map.el.getBoundingClientRect();
        const at = (type, y) => map.el.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 7, button: 0, buttons: 1, clientX: r.x + 20, clientY: r.y + y }));
        at('pointerdown', 2);
        at('pointermove', r.height - 1);
        at('pointerup', r.height - 1);
        return new Promise((done) => setTimeout(() => done(${ctl}.active.editor.topLine()), 400));`);
      assert.ok(top > 10, `the editor scrolled: top line ${top}`);
    } finally {
      await app.close();
    }
  });

  test('in a 100,000-line file the outline, crumbs and minimap keep up with typing', async () => {
    const lines = Array.from({ length: 100_000 }, (_, i) => (i % 4 === 0 ? `function f${i}(a, b) {` : i % 4 === 3 ? '}' : `  return a + b * ${i};`));
    const app = await harness.launchApp({
      args: ['big.js'],
      beforeStart: ({ home }) => writeFileSync(join(home, 'big.js'), lines.join('\n') + '\n'),
    });
    try {
      assert.equal(await until(app, `return ${ctl}.active?.name ?? null`, 'big.js', 300), 'big.js');
      await app.script(`${ctl}.active.editor.focus()`);
      await app.chord(CTRL, ALT, 'o');
      const title = `return document.querySelector('.out-panel .ws-title')?.textContent ?? null`;
      assert.equal(await until(app, title, 'big.js (25000)', 300), 'big.js (25000)');
      assert.ok((await app.script(`return document.querySelectorAll('.out-row').length`)) < 300, 'only the rows in view are drawn');

      // A new function typed in the middle: the text is in, then the outline and crumbs follow.
      await app.script(`const e = ${ctl}.active.editor; e.gotoLine(50001); e.focus();`);
      await app.pressKeys('function added');
      await app.chord(ENTER);
      assert.equal(await until(app, `return ${ctl}.active.editor.lineText(50000)`, 'function added', 300), 'function added');
      assert.equal(await until(app, title, 'big.js (25001)', 300), 'big.js (25001)');
      await app.script(`${ctl}.active.editor.gotoLine(50002)`);
      assert.equal(
        await until(app, `return [...document.querySelectorAll('.pane-0 .crumbs button.crumb')].map((e) => e.textContent).join(' ')`, 'ƒf50000', 300),
        'ƒf50000',
      );
      assert.equal(await until(app, `return ${ctl}.workbench.panes[0].minimap.built && ${ctl}.workbench.panes[0].minimap.lines`, 100_002, 300), 100_002);
    } finally {
      await app.close();
    }
  });

  test('bookmarks, wrap and the minimap choice come back after a restart', async () => {
    let app = await launch({ keepHome: true });
    const home = app.home;
    try {
      await openPy(app);
      await app.script(`${ctl}.active.editor.gotoLine(5)`);
      await app.chord(CTRL, F2);
      await app.script(`${ctl}.active.editor.gotoLine(20)`);
      await app.chord(CTRL, F2);
      assert.deepEqual(await until(app, `return ${ctl}['view-options'].bookmarksOf(${ctl}.active)`, [4, 19]), [4, 19], 'Ctrl+F2 reaches the page');
      await app.chord(ALT, 'z');
      assert.equal(await until(app, `return ${ctl}['view-options'].wordWrap`, true), true, 'Alt+Z reaches the page');
      // The minimap's own menu turns it off.
      await app.script(`const el = ${ctl}.workbench.panes[0].minimap.el; const r = el.getBoundingClientRect();
        el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.x + 10, clientY: r.y + 10 }));`);
      await until(app, `return !!document.querySelector('.ctx-menu, .menu')`, true, 30);
      const clicked =
        await app.script(`const item = [...document.querySelectorAll('button, [role=menuitem], .mi')].find((e) => e.textContent.includes('Remove preview'));
        if (item) item.click(); return !!item;`);
      assert.equal(clicked, true);
      assert.equal(await until(app, `return ${ctl}.minimap.minimapOn`, false), false);
      // Alt+0 folds in the new engine.
      await app.chord(ALT, '0');
      await idle(app);
      await app.script(`return ${ctl}.session.saveSessionNow()`);
    } finally {
      await app.close();
    }
    app = await launch({ home });
    try {
      await openPy(app);
      assert.equal(await app.script(`return ${ctl}['view-options'].wordWrap && ${ctl}.active.editor.getWordWrap()`), true);
      assert.equal(
        await app.script(`return [${ctl}.minimap.minimapOn, ${ctl}.workbench.panes[0].host.classList.contains('has-minimap')].join()`),
        'false,false',
      );
      // Bookmarks come back through the kept session.
      assert.deepEqual(await until(app, `return ${ctl}['view-options'].bookmarksOf(${ctl}.active)`, [4, 19]), [4, 19]);
      await app.script(`${ctl}.active.editor.gotoLine(1)`);
      const walk = [];
      for (const want of [5, 20, 5]) {
        await app.chord(CTRL, SHIFT, F2);
        walk.push(await until(app, `return ${ctl}.active.editor.status().line`, want));
      }
      assert.deepEqual(walk, [5, 20, 5]);
      await app.chord(CTRL, ALT, F2);
      assert.equal(await until(app, `return ${ctl}.active.editor.status().line`, 20), 20);
    } finally {
      await app.close();
    }
  });
});
