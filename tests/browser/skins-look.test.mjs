// Screenshots of a few skins, dark and bright, over a page laid out with the real
// style sheet's classes. The pictures go to /tmp/torvane-skins for a person to
// look at; the test itself only checks that each shot was taken under its skin.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';

import { startSite } from './harness.mjs';

const OUT = process.env.TORVANE_SKIN_SHOTS || '/tmp/torvane-skins';
// TORVANE_SKIN_SHOTS_ALL=1 photographs all built-in skins instead of this selection.
const PICKED = ['pellory', 'pellory-light', 'rockies', 'win95', 'dracula', 'macos-sonoma', 'mario', '8bit', 'classic', 'pattaya'];

let site;
before(async () => {
  mkdirSync(OUT, { recursive: true });
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// A page of the editor built from the style sheet's classes: top bar, two tabs,
// the editor with highlighted code and a minimap strip, status bar and F-keys.
function buildMock() {
  const mk = (tag, cls, text, ...kids) => {
    const el = document.createElement(tag);
    if (cls) el.className = cls;
    if (text) el.textContent = text;
    el.append(...kids);
    return el;
  };
  const app = document.querySelector('#app');
  app.replaceChildren();
  const brand = mk('div', 'brand', null, mk('span', 'brand-mark'), mk('span', 'brand-name', 'Torvane'));
  const menu = mk('div', 'topmenu', null, ...['File', 'Edit', 'Search', 'View', 'Config', 'Help'].map((t) => mk('button', 'mb', t)));
  const right = mk(
    'div',
    'topbar-right',
    null,
    mk('span', 'skin-label', document.documentElement.dataset.skin),
    mk('button', 'tb-btn fmt-btn', 'Format'),
    mk('div', 'tb-zoom', null, mk('button', 'zoom-btn', '−'), mk('span', 'zoom-pct', '100%'), mk('button', 'zoom-btn', '+')),
    mk('button', 'tb-btn lang-btn', 'English'),
    mk('button', 'tb-btn guide-btn', 'Guide'),
    mk('button', 'tb-btn icon', '☼'),
  );
  const topbar = mk('div', 'topbar', null, brand, menu, right);
  const tabs = mk(
    'div',
    'tabs',
    null,
    mk('div', 'tab on', null, mk('span', 'tab-name', 'main.rs'), mk('button', 'tab-x', '×')),
    mk('div', 'tab', null, mk('span', 'tab-name', 'README.md'), mk('button', 'tab-x', '×')),
    mk('div', 'tab', null, mk('span', 'tab-name', 'config.toml'), mk('button', 'tab-x', '×')),
  );
  const crumbs = mk('div', 'crumbs', null, mk('button', 'crumb', 'src'), mk('span', 'crumb-sep', '›'), mk('span', 'crumb file', 'main.rs'));
  const code = [
    [['tok-comment', '// Torvane: a tiny sample']],
    [
      ['tok-keyword', 'use'],
      [null, ' std::'],
      ['tok-type', 'fmt'],
      ['tok-punctuation', ';'],
    ],
    [],
    [
      ['tok-keyword', 'fn'],
      [null, ' '],
      ['tok-function', 'main'],
      ['tok-punctuation', '() {'],
    ],
    [
      [null, '    '],
      ['tok-keyword', 'let'],
      [null, ' count = '],
      ['tok-number', '42'],
      ['tok-punctuation', ';'],
    ],
    [
      [null, '    '],
      ['tok-keyword', 'let'],
      [null, ' name = '],
      ['tok-string', '"world"'],
      ['tok-punctuation', ';'],
    ],
    [
      [null, '    '],
      ['tok-function', 'println!'],
      ['tok-punctuation', '('],
      ['tok-string', '"hello {} {}"'],
      ['tok-punctuation', ', name, count);'],
    ],
    [['tok-punctuation', '}']],
  ];
  const gutter = mk('div', 'ed-gutter', null, mk('div', 'ed-gutter-inner', null, ...code.map((_, i) => mk('div', 'ed-ln', String(i + 1)))));
  const hl = mk('div', 'ed-hl', null, ...code.map((line) => mk('div', null, null, ...line.map(([c, t]) => mk('span', c, t)), '\n')));
  hl.style.whiteSpace = 'pre';
  const body = mk('div', 'ed-body', null, mk('div', 'ed-curline'), hl);
  body.firstChild.style.cssText = 'top:98px;height:23px';
  const ed = mk('div', 'ed', null, gutter, body);
  const host = mk('div', 'editor-host has-minimap', null, ed, mk('div', 'minimap'), mk('div', 'minimap-grip'));
  const pane = mk('div', 'pane active', null, tabs, crumbs, host);
  const panes = mk('div', 'panes', null, pane);
  const main = mk('div', 'main-row', null, panes);
  const status = mk(
    'div',
    'statusbar',
    null,
    mk('span', null, 'Ln 5, Col 18'),
    mk('span', 'muted', '214 chars'),
    mk('span', 'grow'),
    mk('button', 'st-lang', 'Rust'),
    mk('button', 'st-lang', 'UTF-8'),
    mk('button', 'st-lang', 'LF'),
  );
  const fkeys = mk(
    'div',
    'fkeybar',
    null,
    ...['Help', 'Save', 'Find', 'Replace', 'Go to', 'Split', 'New', 'Close', 'Menu', 'Skin'].map((t, i) =>
      mk('button', 'fkey', null, mk('span', 'fkey-n', String(i + 1)), mk('span', 'fkey-t', t)),
    ),
  );
  app.append(topbar, main, status, fkeys);
}

test('screenshots of dark and bright skins', async () => {
  const page = await site.boot();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate(async () => {
    window.skins = await import('/src/skins/engine.js');
    window.picker = await import('/src/skins/picker.js');
  });
  const ids = process.env.TORVANE_SKIN_SHOTS_ALL ? await page.evaluate(() => window.skins.BUILTIN_SKINS.map((s) => s.id)) : PICKED;
  for (const id of ids) {
    await page.evaluate(async (skinId) => {
      document.querySelectorAll('.overlay').forEach((o) => o.remove());
      window.skins.selectSkin(skinId);
    }, id);
    await page.evaluate(buildMock);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: `${OUT}/${id}.png` });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), id);
  }
  // The picker with its preview card, over the default skin.
  await page.evaluate(() => {
    window.skins.selectSkin('pellory');
    window.picker.skinPicker({ setSkin: (x) => window.skins.selectSkin(x), refreshSkinLabel() {}, refreshThemeButton() {} });
  });
  await page.waitForSelector('.skin-swatch');
  await page.keyboard.press('ArrowDown');
  await page.screenshot({ path: `${OUT}/picker.png` });
  await page.close();
});

test('screenshots of a dialog under skins with extra rules', async () => {
  const page = await site.boot();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate(async () => {
    window.skins = await import('/src/skins/engine.js');
    window.dialogs = await import('/src/shell/dialogs.js');
  });
  for (const id of ['cartoon', '8bit', 'win95', 'tcblack', 'classic', 'channel', 'france', 'metallic']) {
    await page.evaluate((skinId) => {
      document.querySelectorAll('.overlay').forEach((o) => o.remove());
      window.skins.selectSkin(skinId);
    }, id);
    await page.evaluate(buildMock);
    await page.evaluate(() => {
      const mk = (tag, cls, text) => {
        const e = document.createElement(tag);
        e.className = cls;
        if (text) e.textContent = text;
        return e;
      };
      const form = mk('div', 'form');
      const row = mk('div', 'frow');
      const input = mk('input', 'input');
      input.value = 'notes.txt';
      row.append(mk('label', 'lbl', 'File name'), input);
      const bar = mk('div', 'bar');
      const fill = mk('div', 'bar-fill');
      fill.style.width = '62%';
      bar.append(fill);
      const msg = mk('div', 'msg');
      msg.append(mk('p', '', 'Save the changes to "notes.txt" before closing?'));
      form.append(msg, row, bar);
      window.dialogs.showDialog('Save changes', form, {
        buttons: [
          { label: 'Save', value: 1, primary: true },
          { label: "Don't save", value: 2, danger: true },
          { label: 'Cancel', value: null },
        ],
      });
    });
    await page.waitForTimeout(250);
    await page.screenshot({ path: `${OUT}/dialog-${id}.png` });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), id);
  }
  await page.close();
});
