// What a person sees, checked on what is drawn: the boxes of the shell's
// buttons and marks, texts that are never a value's name, and a selection
// drawn over the text it selects (boxes and screenshot pixels).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';
import { fakeDesktop } from './docs-fakes.mjs';
import { drawnInPage, readPng, pixelKit } from '../drawn-kit.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

async function desktop(files = {}) {
  const page = await site.boot({ init: fakeDesktop });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate((entries) => {
    for (const [path, text] of Object.entries(entries)) window.__fake.put(path, text);
  }, files);
  return page;
}

describe('the shell as drawn', () => {
  test('the workspace panel: every button and the shape it holds at its size', async () => {
    const page = await desktop({ 'w/a.txt': 'a', 'w/src/b.js': 'b' });
    await run(page, `await app.workspace.setWorkspace({ drive: 'C', path: ['w'], name: 'w' });`);
    await page.waitForSelector('.ws-row');
    const kit = drawnInPage(page);
    assert.deepEqual(await kit.boxProblems({ root: '.ws-head' }), []);
    // Each drawn shape of the head is square and as tall as the text beside it.
    const shapes = await page.$$eval('.ws-head svg', (els) => els.map((e) => [e.getBoundingClientRect().width, e.getBoundingClientRect().height]));
    assert.equal(shapes.length, 3);
    for (const [w, h] of shapes) assert.ok(w >= 12 && Math.abs(w - h) < 1, `a shape drawn ${w}x${h}`);
    await page.close();
  });

  test('every settings section shows sentences only, never a value name, in boxes that hold them', async () => {
    const page = await desktop();
    const kit = drawnInPage(page);
    const sections = await run(page, `return app.settings.settingsSections().length`);
    for (let i = 0; i < sections; i++) {
      await run(page, `app.settings.openSettings(arg); return null`, i);
      await page.waitForSelector('.settings-dlg .set-tab.on');
      assert.deepEqual(await kit.strayWords('.settings-dlg'), [], `section ${i}`);
      assert.deepEqual(await kit.boxProblems({ root: '.settings-dlg' }), [], `section ${i}`);
      await page.keyboard.press('Escape');
      await page.waitForSelector('.settings-dlg', { state: 'detached' });
    }
    await page.close();
  });
});

describe('a find in files result drawn where it is', () => {
  test('a file whose EditorConfig sets tabs of 8: the selection and the caret sit over the match, not over the tabs', async () => {
    const lines = Array.from({ length: 80 }, (_, i) => (i === 56 ? '\t\t/* Mutex held */' : `\tline ${i + 1}`));
    const page = await desktop({ 'p/.editorconfig': '[*]\nindent_style = tab\nindent_size = 8\n', 'p/a.c': lines.join('\n') });
    await run(
      page,
      `app['find-in-files'].fifFs = app.documents.nativeFs('C'); await app['find-in-files'].openResult({ path: ['p'], name: 'a.c' }, { line: 57, col: 5, len: 5 });`,
    );
    await page.waitForFunction(() => document.querySelector('#app').editorApp.active?.editor?.getTabWidth() === 8);
    await run(page, `await app.idle(); await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    const at = await run(
      page,
      `const v = app.active.editor.view; const sel = v.state.selection.main;
       const start = v.coordsAtPos(sel.from, 1), end = v.coordsAtPos(sel.to, -1);
       const box = document.querySelector('.cm-selectionBackground')?.getBoundingClientRect();
       const caret = document.querySelector('.cm-cursor-primary')?.getBoundingClientRect();
       return { text: v.state.sliceDoc(sel.from, sel.to), start: { x: start.left, y: start.top, h: start.bottom - start.top }, end: end.right,
         box: box && { x: box.left, w: box.width }, caret: caret && caret.left,
         };`,
    );
    assert.equal(at.text, 'Mutex');
    assert.ok(at.box, 'a selection box is drawn');
    assert.ok(Math.abs(at.box.x - at.start.x) < 2, `the selection box starts at ${at.box.x}, its first character at ${at.start.x}`);
    assert.ok(Math.abs(at.caret - at.end) < 3, `the caret at ${at.caret}, the match ends at ${at.end}`);
    // On the screenshot: the first pixel of the selection's colour on the
    // match's row is at the match's first character, not over the tabs.
    // The selection's colour as drawn is the commonest one inside its box;
    // the row is read just under the line's top, above the glyphs.
    const png = pixelKit(readPng(await page.screenshot()));
    const drawnColour = png.commonest({ x: at.box.x, y: at.start.y, w: at.box.w, h: at.start.h });
    const first = png.firstNear(at.start.y + 2, 0, 1280, drawnColour, 6);
    assert.ok(Math.abs(first - at.start.x) < 3, `the selection is drawn from x ${first}, the match starts at ${at.start.x}`);
    await page.close();
  });
});

describe('the breadcrumbs row', () => {
  test('keeps its height as the caret leaves every symbol, and never names a word of a comment', async () => {
    const page = await desktop();
    const text = [
      '/* This library is free software; either version 2.1 of the',
      '   License, or (at your option) any later version. */',
      '',
      'int main(void) {',
      '  return 0;',
      '}',
      '',
    ].join('\n');
    await run(
      page,
      `const doc = app.active; doc.editor.setValue(arg); doc.language = 'c'; app.editor.applyDocLanguage(doc);
       if (!app.outline.breadcrumbsOn) app.outline.toggleBreadcrumbs(); doc.editor.focus();`,
      text,
    );
    const kit = drawnInPage(page);
    const at = async (line) => {
      await run(page, `app.active.editor.gotoLine(arg); app.outline.refreshOutlineNow(); await app.idle();`, line);
      const bar = await kit.rect('.pane-0 .crumbs');
      const names = await page.$$eval('.pane-0 .crumbs .crumb', (els) => els.map((e) => (e.lastElementChild || e).textContent));
      const editor = await kit.rect('.pane-0 .cm-content');
      return { h: bar ? bar.h : 0, names, top: editor.y };
    };
    const inside = await at(5);
    assert.deepEqual(inside.names.slice(1), ['main']);
    assert.ok(inside.h >= 16, `the row is ${inside.h} px tall`);
    for (const line of [1, 2, 3, 7]) {
      const outside = await at(line);
      assert.equal(outside.h, inside.h, `line ${line}: the row's height`);
      assert.equal(outside.top, inside.top, `line ${line}: the text does not move`);
      assert.ok(!outside.names.includes('or'), `line ${line}: ${outside.names}`);
    }
    await page.close();
  });
});

describe('the find bar', () => {
  test('the current match is scrolled to the middle of the view, never under the bar, also after the bar reopens', async () => {
    const page = await desktop();
    const lines = Array.from({ length: 400 }, (_, i) => (i === 150 || i === 300 ? `needle on line ${i + 1}` : `line ${i + 1}`));
    await run(page, `app.active.editor.setValue(arg); app.active.editor.setSelection(0); app.active.editor.focus();`, lines.join('\n'));
    const kit = drawnInPage(page);
    const countIs = (re) => page.waitForFunction((src) => new RegExp(src).test(document.querySelector('.search-count')?.textContent ?? ''), re.source);
    const placed = async (what) => {
      await run(page, `await app.idle(); await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
      const match = await kit.rect('.cm-tv-search-cur');
      const view = await kit.rect('.pane-0 .cm-scroller');
      const bar = await kit.rect('.searchbar');
      assert.ok(match, `${what}: the current match is drawn`);
      const mid = match.y + match.h / 2;
      assert.ok(Math.abs(mid - (view.y + view.h / 2)) < view.h / 4, `${what}: the match at ${mid}, the view from ${view.y} to ${view.y + view.h}`);
      assert.ok(
        match.y + match.h <= bar.y || match.y >= bar.y + bar.h,
        `${what}: the match at ${match.y}..${match.y + match.h} is under the bar at ${bar.y}..${bar.y + bar.h}`,
      );
    };
    await page.keyboard.press('Control+f');
    await page.keyboard.type('needle');
    await countIs(/^1 \/ 2$/);
    await placed('the first match');
    await page.keyboard.press('Enter');
    await countIs(/^2 \/ 2$/);
    await placed('the next match');
    await page.keyboard.press('Escape');
    await run(page, `app.active.editor.setSelection(0); app.active.editor.focus();`);
    await page.keyboard.press('Control+f');
    await page.keyboard.press('Enter');
    await countIs(/^\d \/ 2$/);
    await placed('after the bar reopens');
    await page.close();
  });
});

describe('a right-to-left language', () => {
  test('Arabic: the settings dialog has its section list on the right and each check box right of its label', async () => {
    const page = await site.boot({ storage: { 'torvane.lang': JSON.stringify('ar') } });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.evaluate(() => void document.querySelector('#app').editorApp.settings.openSettings(0));
    await page.waitForSelector('.settings-dlg .set-tab.on');
    const at = await page.evaluate(() => {
      const box = (el) => el.getBoundingClientRect();
      const nav = box(document.querySelector('.settings-dlg .set-nav'));
      const panel = box(document.querySelector('.settings-dlg .set-panel'));
      const row = document.querySelector('.settings-dlg .row-chk');
      return { nav: nav.left, panel: panel.left, check: box(row.querySelector('input')).left, label: box(row.querySelector('span')).left };
    });
    assert.ok(at.nav > at.panel, `the section list at ${at.nav}, the section at ${at.panel}`);
    assert.ok(at.check > at.label, `a check box at ${at.check}, its label at ${at.label}`);
    assert.deepEqual(await drawnInPage(page).boxProblems({ root: '.settings-dlg' }), []);
    await page.close();
  });
});

describe('the local history list', () => {
  test('the selected row reads in every skin: each of its texts at 4.5:1 on the selection', async () => {
    const page = await desktop({ 'h/f.txt': 'one\n' });
    await run(
      page,
      `await app.opening.openNativeFile(app.documents.nativeFs('C'), ['h'], 'f.txt'); app.active.editor.setValue('two\\n'); await app.saving.saveActive(); app.history.openHistory();`,
    );
    await page.waitForSelector('.history-dlg .hist-row.on .hist-what');
    const low = await page.evaluate(async () => {
      const { contrast } = await import('/src/skins/legible.js');
      const app = document.querySelector('#app').editorApp;
      const out = [];
      const hex = (css) => {
        const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?/.exec(css);
        return m ? { rgb: [m[1], m[2], m[3]].map(Number), a: m[4] === undefined ? 1 : Number(m[4]) } : null;
      };
      const toHex = (rgb) => '#' + rgb.map((v) => Math.round(v).toString(16).padStart(2, '0')).join('');
      for (const skin of (await import('/src/skins/engine.js')).allSkins().map((s) => s.id)) {
        await app.skins.setSkin(skin);
        const row = document.querySelector('.history-dlg .hist-row.on');
        const back = hex(getComputedStyle(row).backgroundColor);
        if (!back || back.a < 1) continue;
        for (const el of row.querySelectorAll('.hist-when, .hist-what')) {
          const s = getComputedStyle(el);
          const fg = hex(s.color);
          const a = fg.a * Number(s.opacity);
          const drawn = fg.rgb.map((v, i) => v * a + back.rgb[i] * (1 - a));
          const ratio = contrast(toHex(drawn), toHex(back.rgb));
          if (ratio < 4.5) out.push(`${skin} ${el.className}: ${ratio.toFixed(2)}:1`);
        }
      }
      return out;
    });
    assert.deepEqual(low, []);
    await page.close();
  });
});

describe('the compare bar', () => {
  test('its summary is shown whole while the bar has room beside it', async () => {
    const page = await desktop({
      'left-side-file-name.txt': 'one\ntwo\nthree\nfour\nfive\nsix',
      'right-side-file-name.txt': 'one\nTWO\nthree\nfour\nsix\nseven',
    });
    for (const name of ['left-side-file-name.txt', 'right-side-file-name.txt']) {
      await run(page, `await app.opening.openNativeFile(app.documents.nativeFs('C'), [], arg);`, name);
    }
    await run(page, `app.workbench.activate(app.docs.find((d) => d.name === 'left-side-file-name.txt')); window.picking = app.commands.exec('compare.tabs');`);
    await page.waitForSelector('.pick-in');
    await page.keyboard.type('right-side');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.picking);
    await page.waitForSelector('.cmp-bar:not([hidden]) .cmp-title');
    const bar = await page.evaluate(() => {
      const title = document.querySelector('.cmp-title');
      const grow = document.querySelector('.cmp-bar .grow');
      return { text: title.textContent, cut: title.scrollWidth - title.clientWidth, room: grow.getBoundingClientRect().width };
    });
    assert.match(bar.text, /3 changes \(\+2 −2\)$/);
    assert.ok(bar.room > 0, 'the bar has room left');
    assert.ok(bar.cut <= 0, `the summary "${bar.text}" is cut by ${bar.cut} px with ${bar.room} px free beside it`);
    assert.deepEqual(await drawnInPage(page).boxProblems({ root: '.cmp-bar' }), []);
    await page.close();
  });
});
