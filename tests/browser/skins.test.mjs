// Skins in headless Chromium: the real style sheet under real skins, the art scenes,
// the stored choice across reloads, and the picker's live preview.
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

async function boot(options = {}) {
  const page = await site.boot(options);
  await page.evaluate(async () => {
    window.skins = await import('/src/skins/engine.js');
  });
  return page;
}

// Elements the style sheet colours, in a layer of their own so the test does not
// depend on how far the rest of the page is built.
async function addProbes(page) {
  await page.evaluate(() => {
    const layer = document.createElement('div');
    layer.id = 'skin-probes';
    layer.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:300px;z-index:-1';
    const mk = (tag, cls, parent) => {
      const el = document.createElement(tag);
      el.className = cls;
      parent.append(el);
      return el;
    };
    const tabs = mk('div', 'tabs', layer);
    mk('div', 'tab on', tabs).textContent = 'a.txt';
    mk('div', 'tab', tabs).textContent = 'b.txt';
    const host = mk('div', 'editor-host', layer);
    host.style.height = '120px';
    mk('div', 'ed', host);
    mk('div', 'statusbar', layer).textContent = 'Ln 1, Col 1';
    mk('div', 'fkeybar', layer);
    document.body.append(layer);
  });
}

function readColours(page) {
  return page.evaluate(() => {
    const cs = (sel) => getComputedStyle(document.querySelector('#skin-probes ' + sel));
    return {
      ed: cs('.ed').backgroundColor,
      edText: cs('.ed').color,
      tabOn: cs('.tab.on').backgroundColor,
      tabText: cs('.tab:not(.on)').color,
      tabs: cs('.tabs').backgroundColor,
      status: cs('.statusbar').backgroundColor,
      fkeys: cs('.fkeybar').backgroundColor,
      body: getComputedStyle(document.body).backgroundColor,
    };
  });
}

const rgb = (hex) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
};

describe('applying skins', () => {
  test('switching skins re-colours the editor area, tabs and bars', async () => {
    const page = await boot();
    await addProbes(page);
    const cases = [
      // id, panel (editor and active tab), fg, fg-dim (inactive tab), bg
      ['pellory', '#08142F', '#EAF4FF', '#8FA9CC', '#04091C'],
      ['pellory-light', '#FFFFFF', '#081733', '#3F5A80', '#EEF5FF'],
      ['harbor', '#112430', '#DCD5C4', '#7F949F', '#0B151C'],
      ['win95', '#C0C0C0', '#000000', '#3F3F3F', '#008080'],
      ['8bit', '#000000', '#FCFCFC', '#A4A4C8', '#1D1D3A'],
    ];
    const seen = new Set();
    for (const [id, panel, fg, dim, bg] of cases) {
      await page.evaluate((skinId) => window.skins.selectSkin(skinId), id);
      const c = await readColours(page);
      assert.equal(c.ed, rgb(panel), `${id} editor`);
      assert.equal(c.edText, rgb(fg), `${id} editor text`);
      assert.equal(c.tabOn, rgb(panel), `${id} active tab`);
      assert.equal(c.tabText, rgb(dim), `${id} inactive tab`);
      assert.equal(c.body, rgb(bg), `${id} page`);
      seen.add(JSON.stringify([c.tabs, c.status, c.fkeys]));
    }
    assert.equal(seen.size, cases.length, 'every skin gives its own strip colours');
    const root = await page.evaluate(() => ({
      skin: document.documentElement.dataset.skin,
      dark: document.documentElement.dataset.dark,
      scheme: document.documentElement.style.colorScheme,
      meta: document.querySelector('meta[name="theme-color"]').content,
    }));
    assert.deepEqual(root, { skin: '8bit', dark: '1', scheme: 'dark', meta: '#000000' });
    await page.close();
  });

  test('extra rules come and go with their skin', async () => {
    const page = await boot();
    const css = (id) =>
      page.evaluate((skinId) => {
        window.skins.selectSkin(skinId);
        return document.getElementById('skin-css').textContent;
      }, id);
    assert.match(await css('halloween'), /Creepster/);
    assert.equal(await css('nord'), '');
    assert.match(await css('win95'), /#808080/);
    assert.equal(await css('pellory'), '');
    assert.equal(await page.evaluate(() => document.querySelectorAll('#skin-css').length), 1);
    await page.close();
  });

  // The variables go onto the page as declaration lists: a value that would
  // run on into the next declaration must not take its neighbours with it,
  // and each must land as setting it alone does. A skin of many variables
  // puts those past the root's share into a sheet of rules; they must win
  // over the style sheet's defaults the same way, and go with the skin.
  test('every variable lands as it would alone, in a small skin and a large one', async () => {
    const page = await boot();
    const odd = { quote: '"open', paren: 'rgb(1, 2', stop: 'red; color: blue', nested: 'calc(1px + (2px * 3))', comment: 'a /* b', plain: '#123456' };
    const got = await page.evaluate((oddVars) => {
      const alone = (name, value) => {
        const el = document.createElement('div');
        el.style.setProperty(name, value);
        return el.style.getPropertyValue(name);
      };
      const read = (name) => getComputedStyle(document.documentElement).getPropertyValue(name);
      const apply = (extra) => {
        const vars = { ...extra };
        for (const [k, v] of Object.entries(oddVars)) vars['odd-' + k] = v;
        vars['tok-comment'] = '#abcdef';
        window.skins.applySkin({ id: 'odd', name: 'Odd', dark: true, vars });
        const out = {};
        for (const [k, v] of Object.entries(oddVars)) out[k] = read('--odd-' + k) === alone('--odd-' + k, v);
        out.tokComment = read('--tok-comment');
        return out;
      };
      const small = apply({});
      const many = {};
      for (let i = 0; i < 5000; i++) many['m' + i] = '#' + String(i % 1000).padStart(3, '0');
      const large = { ...apply(many), last: read('--m4999') };
      window.skins.selectSkin('pellory');
      const rules = [...document.adoptedStyleSheets].reduce((n, sheet) => n + sheet.cssRules.length, 0);
      const after = { last: read('--m4999'), rules };
      return { small, large, after };
    }, odd);
    const same = { quote: true, paren: true, stop: true, nested: true, comment: true, plain: true, tokComment: '#abcdef' };
    assert.deepEqual(got, { small: same, large: { ...same, last: '#999' }, after: { last: '', rules: 0 } });
    await page.close();
  });

  test('a skin with art shows its scene behind the page', async () => {
    const page = await boot();
    await page.evaluate(() => window.skins.selectSkin('rockies'));
    const scene = await page.evaluate(async () => {
      const image = getComputedStyle(document.body).backgroundImage;
      const m = /url\("(data:image\/svg\+xml,[^"]+)"\)/.exec(image);
      if (!m) return { image };
      const img = new Image();
      img.src = m[1];
      await img.decode();
      return { image: image.slice(0, 40), width: img.naturalWidth, height: img.naturalHeight };
    });
    assert.ok(scene.width, `no scene in ${scene.image}`);
    assert.deepEqual([scene.width, scene.height], [1200, 800]);
    // A skin without art shows its plain colour.
    await page.evaluate(() => window.skins.selectSkin('harbor'));
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundImage), 'none');
    await page.close();
  });

  test('every scene decodes in the browser', async () => {
    const page = await boot();
    const sizes = await page.evaluate(async () => {
      const { SKIN_ART } = await import('/src/skins/art.js');
      const out = {};
      for (const [id, url] of Object.entries(SKIN_ART)) {
        const img = new Image();
        img.src = /^url\("(.*)"\)$/.exec(url)[1];
        try {
          await img.decode();
          out[id] = img.naturalWidth;
        } catch (e) {
          out[id] = String(e);
        }
      }
      return out;
    });
    for (const [id, width] of Object.entries(sizes)) assert.equal(width, 1200, id);
    assert.equal(Object.keys(sizes).length, 16);
    await page.close();
  });
});

describe('stored choice', () => {
  test('the chosen skin survives a reload', async () => {
    const page = await boot();
    await page.evaluate(() => window.skins.selectSkin('dracula'));
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.skin);
    const after = await page.evaluate(() => ({
      skin: document.documentElement.dataset.skin,
      stored: localStorage.getItem('torvane.skin'),
      bg: document.documentElement.style.getPropertyValue('--bg'),
    }));
    assert.deepEqual(after, { skin: 'dracula', stored: '"dracula"', bg: '#1e1f29' });
    await page.close();
  });

  test('a stored id that no skin has falls back to the default', async () => {
    const page = await boot({ storage: { 'torvane.skin': '"gone"' } });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.skin), 'pellory');
    await page.close();
  });

  test('custom skins: stored, completed, removed', async () => {
    const page = await boot();
    const r = await page.evaluate(() => {
      const s = window.skins;
      s.addCustomSkin({ id: 'mine', name: 'Mine', dark: false, vars: { bg: '#F0F0F0', '--fg': '#101010' } });
      s.selectSkin('mine');
      const style = document.documentElement.style;
      const applied = { bg: style.getPropertyValue('--bg'), fg: style.getPropertyValue('--fg'), appBg: style.getPropertyValue('--app-bg') };
      const stored = JSON.parse(localStorage.getItem('torvane.customSkins')).map((x) => x.id);
      s.removeCustomSkin('mine');
      return { applied, stored, after: document.documentElement.dataset.skin, storedId: localStorage.getItem('torvane.skin') };
    });
    assert.deepEqual(r, {
      applied: { bg: '#F0F0F0', fg: '#101010', appBg: '' },
      stored: ['mine'],
      after: 'pellory',
      storedId: '"pellory"',
    });
    await page.close();
  });
});

describe('picker and preview card', () => {
  test('highlighting previews without storing; Escape restores, Enter keeps', async () => {
    const page = await boot();
    await page.evaluate(async () => {
      const { skinPicker } = await import('/src/skins/picker.js');
      window.skins.selectSkin('nord');
      window.fakeApp = {
        chosen: [],
        setSkin(id) {
          this.chosen.push(id);
          window.skins.selectSkin(id);
        },
        refreshSkinLabel() {},
        refreshThemeButton() {},
      };
      window.openPicker = () => {
        window.pickerDone = skinPicker(window.fakeApp);
      };
      window.openPicker();
    });
    await page.waitForSelector('.skin-swatch .skin-swatch-win .skin-swatch-ed');
    const state = () =>
      page.evaluate(() => ({
        shown: document.documentElement.dataset.skin,
        stored: localStorage.getItem('torvane.skin'),
        row: document.querySelector('.pick-row.on .pick-label')?.textContent,
        swatch: document.querySelector('.skin-swatch-name')?.textContent,
      }));
    assert.deepEqual(await state(), { shown: 'nord', stored: '"nord"', row: 'Nord', swatch: 'Nord' });
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await state(), { shown: 'dracula', stored: '"nord"', row: 'Dracula', swatch: 'Dracula' });
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.pickerDone);
    assert.equal((await state()).shown, 'nord');

    await page.evaluate(() => window.openPicker());
    await page.waitForSelector('.skin-swatch');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.pickerDone);
    const s = await state();
    assert.deepEqual([s.shown, s.stored], ['daylight', '"daylight"']);
    assert.deepEqual(await page.evaluate(() => window.fakeApp.chosen), ['daylight']);
    await page.close();
  });

  test('the preview card shows outside values as text and style only', async () => {
    const page = await boot();
    const r = await page.evaluate(async () => {
      const { skinSwatch } = await import('/src/skins/swatch.js');
      const card = skinSwatch({
        id: 'x',
        name: '<b>bold</b>',
        dark: true,
        vars: { fg: '<img src=x onerror="window.hit=1">', accent: 'red', bg: 12 },
      });
      document.body.append(card);
      await new Promise((res) => setTimeout(res, 50));
      return {
        elements: card.querySelectorAll('img, b').length,
        name: card.querySelector('.skin-swatch-name').textContent,
        chip: getComputedStyle(card.querySelector('.skin-swatch-chip')).backgroundColor,
        win: card.querySelector('.skin-swatch-win').style.background.includes('rgb(11, 21, 28)'),
        hit: window.hit ?? null,
        empty: skinSwatch('no-such-skin').childElementCount,
      };
    });
    assert.deepEqual(r, { elements: 0, name: '<b>bold</b>', chip: 'rgb(255, 0, 0)', win: true, hit: null, empty: 0 });
    await page.close();
  });

  test('light/dark toggle lands on the default skins and refreshes the top bar', async () => {
    const page = await boot();
    const r = await page.evaluate(async () => {
      const c = await import('/src/skins/controller.js');
      const themed = [];
      const app = {
        skinLabel: document.createElement('span'),
        themeBtn: document.createElement('button'),
        workbench: { panes: [{ minimap: { themeChanged: () => themed.push(0) } }, { minimap: null }] },
      };
      const steps = [];
      for (const start of ['dracula', 'macos-sonoma', 'pellory', 'pellory-light']) {
        window.skins.selectSkin(start);
        c.toggleTheme(app);
        steps.push([start, document.documentElement.dataset.skin, app.skinLabel.textContent, app.themeBtn.title]);
      }
      return { steps, themed: themed.length };
    });
    assert.deepEqual(r.steps, [
      ['dracula', 'pellory-light', 'Pellory Bright', 'Dark blue (default) (Ctrl+Alt+D)'],
      ['macos-sonoma', 'pellory', 'Pellory Blue (default)', 'Bright colours (Ctrl+Alt+D)'],
      ['pellory', 'pellory-light', 'Pellory Bright', 'Dark blue (default) (Ctrl+Alt+D)'],
      ['pellory-light', 'pellory', 'Pellory Blue (default)', 'Bright colours (Ctrl+Alt+D)'],
    ]);
    assert.equal(r.themed, 4);
    await page.close();
  });
});

describe('style sheet layout', () => {
  // Gaps between neighbouring elements, measured through the whole cascade (the
  // toolkit's base rules load first and must not add to these).
  test('spacing between neighbouring elements', async () => {
    const page = await boot();
    const gaps = await page.evaluate(() => {
      const mk = (tag, cls, parent, text) => {
        const el = document.createElement(tag);
        el.className = cls;
        if (text) el.textContent = text;
        parent.append(el);
        return el;
      };
      const layer = mk('div', '', document.body);
      layer.style.cssText = 'position:fixed;left:0;top:0;width:600px';
      const gap = (a, b) => Math.round(b.getBoundingClientRect().top - a.getBoundingClientRect().bottom);
      const form = mk('div', 'form', layer);
      const rows = [mk('div', 'frow', form, 'a'), mk('div', 'frow', form, 'b'), mk('label', 'row-chk', form, 'c')];
      const loose = mk('div', '', layer);
      const free = [mk('div', 'frow', loose, 'd'), mk('div', 'frow', loose, 'e')];
      const btns = mk('div', 'dlg-btns', layer);
      const b = [mk('button', 'btn', btns, 'x'), mk('button', 'btn', btns, 'y')];
      const horizontal = Math.round(b[1].getBoundingClientRect().left - b[0].getBoundingClientRect().right);
      return {
        'form rows': gap(rows[0], rows[1]),
        'form row to check row': gap(rows[1], rows[2]),
        'rows outside a form': gap(free[0], free[1]),
        'dialog buttons': horizontal,
      };
    });
    const expected = { 'form rows': 11, 'form row to check row': 11, 'rows outside a form': 11, 'dialog buttons': 8 };
    for (const [what, px] of Object.entries(expected)) assert.equal(gaps[what], px, what);
    await page.close();
  });
});

describe('right-to-left interface', () => {
  test('Arabic turns messages, forms and dialog titles right-to-left', async () => {
    const page = await boot({ locale: 'ar-EG' });
    const r = await page.evaluate(async () => {
      const { showDialog } = await import('/src/shell/dialogs.js');
      const body = document.createElement('div');
      body.className = 'msg';
      body.append(Object.assign(document.createElement('p'), { textContent: 'x' }));
      showDialog('t', body, { buttons: [{ label: 'OK', value: 1, primary: true }] });
      const dir = (sel) => getComputedStyle(document.querySelector(sel)).direction;
      return {
        rtl: document.documentElement.classList.contains('rtl-text'),
        msg: dir('.dialog .msg'),
        title: dir('.dialog .dlg-title'),
        editor: dir('#app'),
      };
    });
    assert.deepEqual(r, { rtl: true, msg: 'rtl', title: 'rtl', editor: 'ltr' });
    await page.close();
  });
});
