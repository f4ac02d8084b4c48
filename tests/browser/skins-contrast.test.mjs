// Legibility of every built-in skin: the real page with a C file, its menus, find
// marks, selection and a dialog, walked skin by skin. Each role is a text the style
// sheet draws and the background it lands on; the background is found by walking
// up the element's ancestors and laying their colours over one another (a
// gradient counts by its worst stop; the skin's own background pictures count by
// the plain colour they fall back to). Text must reach 4.5:1, everything else 3:1.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';

// Pairs where both colours are the skin's own fixed values (its core palette, its
// complete variable set, the style sheet's token defaults or its own extra rules),
// so the program does not choose them. Each entry: skin id, role, why.
const SKIN_OWN = [
  // A bright skin on a dark wallpaper: fields show the skin's own text on its own page colour.
  ...['amiga', 'win95', 'macos-sierra', 'osx-yosemite', 'osx-mavericks', 'osx-leopard', 'ubuntu-bionic', 'ubuntu-dapper'].map((id) => [
    id,
    'dialog field',
    "fg on bg, both the skin's core colours",
  ]),
  // Extra rules of the skin that fix both colours.
  ['tcblack', 'primary button', "white on the skin's own #3E7BD6 button"],
  ['8bit', 'primary button', "#FCFCFC on the skin's own #F83800 button"],
  ['pizza', 'top menu', "#FFF6E5 on the skin's own crust-brown top bar"],
  ['win95', 'dialog title', "white on the skin's own #000080 to #1084D0 title bar"],
  // The bright token defaults on Windows 95's grey panel and its current-line band;
  // a find mark under them cannot help what the bare band already loses.
  ['win95', 'token comment', 'tok-comment #6a7b8c on panel #C0C0C0, 2.4:1'],
  ['win95', 'token number', 'tok-number #9a6700 on panel #C0C0C0, 2.7:1'],
  ['win95', 'token operator', 'tok-operator #56789a on cursor-off over #C0C0C0, 2.2:1'],
  ['win95', 'token punctuation', 'tok-punctuation #56789a on cursor-off over #C0C0C0, 2.2:1'],
  ['win95', 'token function', 'tok-function #0f7a4d on cursor-off over #C0C0C0, 2.5:1'],
  ['win95', 'find mark', 'tok-function #0f7a4d on the current line, as above'],
  // Solarized's text reaches only 5.6:1 on its panel: the accent tint of a selection is
  // thinned to 10 %, and on the current line that still leaves 4.2:1.
  ['solarized', 'selected text', 'fg #93a1a1 on panel #002b36 under the accent tint'],
];

const C_FILE = [
  '/* simple_compression.c: run-length coding of a byte buffer */',
  '#include <stdio.h>',
  '#include <string.h>',
  '',
  'static int encode(const char *src, size_t len, char *out) {',
  '    int n = 0;',
  '    for (size_t i = 0; i < len; i++) {',
  '        int run = 1;',
  '        while (i + 1 < len && src[i] == src[i + 1] && run < 255) { run++; i++; }',
  '        out[n++] = (char)run;',
  '        out[n++] = src[i];',
  '    }',
  '    return n; // bytes written',
  '}',
  '',
  'int main(void) {',
  '    char out[64];',
  '    printf("%d\\n", encode("aaabcc", 6, out));',
  '    return 0;',
  '}',
].join('\n');

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// In the page: contrast of every role under the skin in force.
function measure() {
  // Computed colours come as rgb()/rgba(), or as color(srgb ...) where color-mix made them.
  const COLOUR = /rgba?\([^)]+\)|color\(srgb [^)]+\)/g;
  const parse = (text) => {
    const m = /(rgba?|color)\(([^)]+)\)/.exec(text || '');
    if (!m) return null;
    const srgb = m[1] === 'color';
    const p = m[2]
      .replace(/^srgb/, '')
      .split(/[\s,/]+/)
      .filter(Boolean)
      .map(Number);
    const k = srgb ? 255 : 1;
    return { r: p[0] * k, g: p[1] * k, b: p[2] * k, a: p.length > 3 ? p[3] : 1 };
  };
  const over = (top, under) => {
    const a = top.a;
    return { r: top.r * a + under.r * (1 - a), g: top.g * a + under.g * (1 - a), b: top.b * a + under.b * (1 - a), a: 1 };
  };
  const lum = (c) => {
    const l = (v) => {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * l(c.r) + 0.7152 * l(c.g) + 0.0722 * l(c.b);
  };
  const ratio = (x, y) => {
    const [a, b] = [lum(x), lum(y)].sort((p, q) => q - p);
    return (a + 0.05) / (b + 0.05);
  };
  const hex = (c) => '#' + [c.r, c.g, c.b].map((v) => Math.round(v).toString(16).padStart(2, '0')).join('');

  // The skin's background pictures and the plain colour each falls back to.
  const probe = (css) => {
    const el = document.createElement('div');
    el.style.cssText = css;
    document.body.append(el);
    const s = getComputedStyle(el);
    const out = { image: s.backgroundImage, color: parse(s.backgroundColor), text: s.color };
    el.remove();
    return out;
  };
  const pictures = [
    ['app-bg', 'bg'],
    ['panel-bg', 'panel'],
    ['dialog-bg', 'dialog'],
  ]
    .map(([pic, plain]) => ({ image: probe(`background: var(--${pic}, none)`).image, color: probe(`background-color: var(--${plain})`).color }))
    .filter((p) => p.image && p.image !== 'none');

  // The colours an element may show behind its text: the layers from the root down.
  const backgrounds = (el) => {
    const chain = [];
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) chain.unshift(e);
    let under = [{ r: 255, g: 255, b: 255, a: 1 }];
    for (const e of chain) {
      const s = getComputedStyle(e);
      const own = parse(s.backgroundColor);
      const image = s.backgroundImage;
      let layers = null;
      if (image && image !== 'none') {
        const pic = pictures.find((p) => p.image === image);
        if (pic) layers = [pic.color];
        else if (!/url\(/.test(image)) layers = (image.match(COLOUR) || []).map(parse);
      }
      if (own && own.a > 0) under = under.map((u) => over(own, u));
      if (layers && layers.length) under = layers.flatMap((l) => under.map((u) => over(l, u)));
    }
    return under;
  };
  const opacity = (el) => {
    let o = 1;
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
    return o;
  };
  const pair = (el, fgColour, extra) => {
    let bgs = backgrounds(el);
    if (extra) bgs = bgs.map((b) => over(extra, b));
    const fg0 = fgColour || parse(getComputedStyle(el).color);
    const fg = { ...fg0, a: fg0.a * opacity(el) };
    let worst = null;
    for (const b of bgs) {
      const f = over(fg, b);
      const r = ratio(f, b);
      if (!worst || r < worst.ratio) worst = { ratio: Math.round(r * 100) / 100, fg: hex(f), bg: hex(b) };
    }
    return worst;
  };

  const roles = [];
  const add = (role, sel, min = 3, pick = (els) => els) => {
    const els = pick([...document.querySelectorAll(sel)].filter((e) => e.getClientRects().length && (e.textContent || e.value || '').trim()));
    if (!els.length) {
      roles.push({ role, missing: sel });
      return;
    }
    let worst = null;
    for (const el of els) {
      const p = pair(el);
      if (!worst || p.ratio < worst.ratio) worst = p;
    }
    roles.push({ role, min, ...worst });
  };
  add('editor text', '.pane-0 .cm-line:not(.cm-activeLine)', 4.5);
  add('current line text', '.pane-0 .cm-activeLine', 4.5);
  for (const t of ['comment', 'keyword', 'string', 'type', 'number', 'operator', 'punctuation', 'function'])
    add('token ' + t, `.pane-0 .cm-line .tok-${t}:not(.cm-tv-search *)`, 3);
  add('gutter number', '.pane-0 .cm-lineNumbers .cm-gutterElement:not(.cm-activeLineGutter)');
  add('gutter current number', '.pane-0 .cm-lineNumbers .cm-activeLineGutter');
  add('tab name', '.pane-0 .tab:not(.on) .tab-name', 4.5);
  add('tab close', '.pane-0 .tab:not(.on) .tab-x');
  add('active tab name', '.pane-0 .tab.on .tab-name', 4.5);
  add('active tab close', '.pane-0 .tab.on .tab-x');
  add('status text', '.statusbar > span:not(.muted):not(:empty)', 4.5);
  add('status muted text', '.statusbar > .muted', 4.5);
  add('status button', '.statusbar .st-lang');
  add('top menu', '.topmenu .mb', 4.5);
  add('top button', '.topbar .tb-btn:not(.icon)');
  add('skin label', '.topbar .skin-label');
  add('F-key name', '.fkeybar .fkey-t');
  add('F-key number', '.fkeybar .fkey-n');
  add('find count', '.searchbar .search-count');
  add('find option', '.searchbar .search-opt:not(.on)');
  add('find option on', '.searchbar .search-opt.on');
  // The menu bar with its first drop-down open and its second row highlighted.
  add('menu name', '.menu-bar .menu-name:not(.on)', 4.5);
  add('menu name open', '.menu-bar .menu-name.on', 4.5);
  add('menu item', '.menu-drop .menu-item:not(.on):not(.disabled) .mi-title', 4.5);
  add('menu item keys', '.menu-drop .menu-item:not(.on):not(.disabled) .mi-keys');
  add('menu highlight', '.menu-drop .menu-item.on .mi-title', 4.5);
  // A dialog with a message, a labelled field and the three kinds of button.
  add('dialog title', '.dialog .dlg-title-text', 4.5);
  add('dialog text', '.dialog .msg p', 4.5);
  add('dialog label', '.dialog .lbl');
  add('dialog field', '.dialog .input', 4.5);
  add('button', '.dialog .btn:not(.primary):not(.danger)', 4.5);
  add('primary button', '.dialog .btn.primary', 4.5);
  add('danger button', '.dialog .btn.danger:not(.primary)');
  // Marks: the text inside them on the mark laid over the editor.
  add('find mark', '.pane-0 .cm-tv-search:not(.cm-tv-search-cur), .pane-0 .cm-tv-search:not(.cm-tv-search-cur) *', 3);
  add('current find match', '.pane-0 .cm-tv-search-cur, .pane-0 .cm-tv-search-cur *', 3);
  // The selection sits in a layer under the text: lay its colour over the line's background.
  const sel = document.querySelector('.pane-0 .cm-selectionBackground');
  const line = document.querySelector('.pane-0 .cm-activeLine') || document.querySelector('.pane-0 .cm-line');
  if (sel && line) {
    const s = parse(getComputedStyle(sel).backgroundColor);
    roles.push({ role: 'selected text', min: 4.5, ...pair(line, null, s) });
  } else roles.push({ role: 'selected text', missing: '.cm-selectionBackground' });
  // The minimap's bars (drawn at 90 %) on the minimap's own background.
  const map = document.querySelector('#app').editorApp.workbench.panes[0]?.minimap;
  if (map && map.cols && map.el.isConnected) {
    const back = backgrounds(map.el)[0];
    let low = null;
    for (const type of ['plain', 'comment', 'string', 'keyword', 'number', 'type']) {
      const tone = map.cols[type] && parse(probe(`color: ${map.cols[type]}`).text);
      if (!tone) continue;
      const r = ratio(over({ ...tone, a: 0.9 }, back), back);
      if (!low || r < low.ratio) low = { ratio: Math.round(r * 100) / 100, fg: hex(tone) + ' ' + type, bg: hex(back) };
    }
    roles.push({ role: 'minimap bar', min: 3, ...low });
  } else roles.push({ role: 'minimap bar', missing: '.minimap' });
  return roles;
}

// A page with a C file in the editor, text selected, the find bar with matches.
async function preparedPage() {
  const page = await site.boot();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate(async () => {
    window.skins = await import('/src/skins/engine.js');
  });
  await run(
    page,
    `
    app.panes.newDoc('simple_compression.c');
    const doc = app.active;
    doc.editor.setValue(arg);
    doc.language = 'c';
    doc.editor.setLanguage('c');
    app.workbench.renderTabs();
    app.bars.updateStatus(doc.editor.status());
  `,
    C_FILE,
  );
  return page;
}

test('every built-in skin keeps the texts it draws legible', { timeout: 600_000 }, async () => {
  const page = await preparedPage();
  const ids = await page.evaluate(() => window.skins.BUILTIN_SKINS.map((s) => s.id));
  assert.equal(ids.length, 89);
  // The find bar with the matches of "int" (a type, and inside names), the first one current.
  await run(page, `app.search.openSearch(false); `);
  await page.fill('.search-in', 'int');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('.pane-0 .cm-tv-search-cur').length > 0);
  await page.click('.searchbar .search-opt');
  await page.waitForSelector('.searchbar .search-opt.on');
  await run(page, `app.active.editor.setSelection(70, 110);`);
  await page.waitForFunction(() => document.querySelector('.pane-0 .cm-selectionBackground'));

  await page.evaluate(async () => {
    const { showDialog } = await import('/src/shell/dialogs.js');
    const mk = (tag, cls, text) => {
      const e = document.createElement(tag);
      e.className = cls;
      if (text) e.textContent = text;
      return e;
    };
    const form = mk('div', 'form');
    const msg = mk('div', 'msg');
    msg.append(mk('p', '', 'Save the changes to "simple_compression.c" before closing?'));
    const row = mk('div', 'frow');
    const input = mk('input', 'input');
    input.value = 'simple_compression.c';
    row.append(mk('label', 'lbl', 'File name'), input);
    form.append(msg, row);
    showDialog('Save changes', form, {
      buttons: [
        { label: 'Save', value: 1, primary: true },
        { label: "Don't save", value: 2, danger: true },
        { label: 'Cancel', value: null },
      ],
    });
    const app = document.querySelector('#app').editorApp;
    app.bars.openMenu(0);
  });
  await page.waitForSelector('.menu-drop .menu-item');
  await page.keyboard.press('ArrowDown');
  await page.waitForSelector('.menu-drop .menu-item.on');
  const allowed = new Set(SKIN_OWN.map(([id, role]) => `${id} ${role}`));
  const failures = [];
  const missing = new Set();
  for (const id of ids) {
    await run(page, `app.skins.setSkin(arg);`, id);
    const roles = await page.evaluate(measure);
    for (const r of roles) {
      if (r.missing) missing.add(`${r.role}: ${r.missing}`);
      else if (r.ratio < r.min && !allowed.has(`${id} ${r.role}`)) failures.push(`${id} ${r.role}: ${r.fg} on ${r.bg} ${r.ratio}:1`);
    }
  }
  if (process.env.TORVANE_CONTRAST_OUT) (await import('node:fs')).writeFileSync(process.env.TORVANE_CONTRAST_OUT, failures.join('\n') + '\n');
  assert.deepEqual([...missing], [], 'every role is on the page');
  assert.deepEqual(failures, []);
  await page.close();
});

test('the active tab shows a 20-letter file name whole under every skin', { timeout: 300_000 }, async () => {
  const page = await preparedPage();
  const ids = await page.evaluate(() => window.skins.BUILTIN_SKINS.map((s) => s.id));
  const cut = [];
  for (const id of ids) {
    const got = await run(
      page,
      `app.skins.setSkin(arg); await document.fonts.ready;
      const name = document.querySelector('.pane-0 .tab.on .tab-name');
      return { text: name.textContent, cut: name.scrollWidth > name.clientWidth + 1 };`,
      id,
    );
    assert.equal(got.text, 'simple_compression.c');
    if (got.cut) cut.push(id);
  }
  assert.deepEqual(cut, []);
  await page.close();
});

// The colour of the minimap's first bar (a comment line) as painted on the canvas,
// below the view frame's top edge; null while nothing is painted there.
function installBarReader() {
  window.firstBar = () => {
    const map = document.querySelector('#app').editorApp.workbench.panes[0].minimap;
    const dpr = globalThis.devicePixelRatio || 1;
    const px = map.ctx.getImageData(Math.round(map.el.width / 2), Math.round(4 * dpr), 1, 1).data;
    return px[3] ? [px[0], px[1], px[2]].join(',') : null;
  };
}

test('the minimap repaints in the colours of a skin put on the page without being chosen', async () => {
  const page = await preparedPage();
  await page.evaluate(installBarReader);
  const barIs = (want) => page.waitForFunction((w) => window.firstBar() === w, want, { timeout: 20000 });
  await run(page, `app.skins.setSkin('pellory');`);
  await page.waitForFunction(() => window.firstBar());
  const dark = await page.evaluate(() => window.firstBar());
  // What the bars look like once the bright skin is chosen for good.
  await run(page, `app.skins.setSkin('pellory-light');`);
  await page.waitForFunction((before) => window.firstBar() && window.firstBar() !== before, dark);
  const bright = await page.evaluate(() => window.firstBar());
  await run(page, `app.skins.setSkin('pellory');`);
  await barIs(dark);
  // The picker's live preview (the designer and the gallery preview the same way)
  // puts the bright skin on the page without choosing it; the minimap follows.
  await run(page, `app.skins.chooseSkin();`);
  await page.waitForSelector('.skin-swatch');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.documentElement.dataset.skin === 'pellory-light');
  await barIs(bright);
  // Cancelling the picker puts the skin in force back, and the minimap with it.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.documentElement.dataset.skin === 'pellory');
  await barIs(dark);
  await page.close();
});
