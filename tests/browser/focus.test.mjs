// The page's one owner of the focus, in headless Chromium: layers that
// open and close in any order give the focus back to where it was, or to
// the active editor when that place is gone; the focus never rests on
// nothing while the window has it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
let page;
before(async () => {
  site = await startSite();
  page = await site.newPage();
  // A page of the site's origin without the program on it: only the fixture below.
  await page.goto(site.url + '/no-program-here');
  await page.evaluate(() => {
    const root = document.createElement('div');
    root.id = 'app';
    document.body.append(root);
  });
});
after(async () => {
  await site?.close();
});

// A small stand-in page: two editors in an editor area (one of them active),
// a field and two layers, over the real focus module (fresh module state).
async function fixture() {
  await page.evaluate(async () => {
    window.fx?.unwatch();
    const focus = await import(`/src/ui/focus.js?fresh=${Math.random()}`);
    document.querySelector('#fx')?.remove();
    const fx = document.createElement('div');
    fx.id = 'fx';
    fx.innerHTML = `<div class="area"><textarea id="ed1"></textarea><textarea id="ed2"></textarea></div>
      <p id="plain">plain text</p><input id="field">
      <div id="layer1" tabindex="-1"><input id="in1"><p>a label</p><input id="in1b"></div><div id="layer2" tabindex="-1"><button id="in2">b</button></div>`;
    document.body.append(fx);
    const area = fx.querySelector('.area');
    window.fx = { focus, active: 'ed1', layers: {} };
    focus.setFocusHome({
      focus: () => document.getElementById(window.fx.active).focus(),
      owns: (el) => area.contains(el),
    });
    window.fx.unwatch = focus.watchFocus(window);
    window.fx.open = (name) => {
      const handle = focus.openLayer(document.getElementById(name));
      document.getElementById(name === 'layer1' ? 'in1' : 'in2').focus();
      window.fx.layers[name] = handle;
    };
  });
}

const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
const run = (body) => page.evaluate(body);

describe('the focus module', () => {
  const cases = [
    {
      what: 'a layer opened from a field gives the focus back to the field',
      steps: () =>
        run(() => {
          document.getElementById('field').focus();
          fx.open('layer1');
          fx.layers.layer1.close();
        }),
      want: 'field',
    },
    {
      what: 'a layer opened from an editor gives it to the editor that is active when it closes',
      steps: () =>
        run(() => {
          document.getElementById('ed1').focus();
          fx.open('layer1');
          fx.active = 'ed2';
          fx.layers.layer1.close();
        }),
      want: 'ed2',
    },
    {
      what: 'another document activated under a layer opened from a field: its editor gets the focus at the close',
      steps: () =>
        run(() => {
          document.getElementById('field').focus();
          fx.open('layer1');
          fx.active = 'ed2';
          fx.focus.goHome();
          fx.layers.layer1.close();
        }),
      want: 'ed2',
    },
    {
      what: 'the field the layer opened from went away: the active editor',
      steps: () =>
        run(() => {
          document.getElementById('field').focus();
          fx.open('layer1');
          document.getElementById('field').remove();
          fx.layers.layer1.close();
        }),
      want: 'ed1',
    },
    {
      what: 'a layer under another closes first: the top one keeps the focus',
      steps: () =>
        run(() => {
          document.getElementById('field').focus();
          fx.open('layer1');
          fx.open('layer2');
          fx.layers.layer1.close();
        }),
      want: 'in2',
    },
    {
      what: 'then the top one closes: back to where the lower one opened from, not into the closed layer',
      steps: () =>
        run(() => {
          document.getElementById('field').focus();
          fx.open('layer1');
          fx.open('layer2');
          fx.layers.layer1.close();
          fx.layers.layer2.close();
        }),
      want: 'field',
    },
    {
      what: 'layers closed in order: each gives back to the one below',
      steps: () =>
        run(() => {
          document.getElementById('ed1').focus();
          fx.open('layer1');
          fx.open('layer2');
          fx.layers.layer2.close();
        }),
      want: 'in1',
    },
    {
      what: 'a dropped layer leaves the focus where the user put it',
      steps: () =>
        run(() => {
          document.getElementById('ed1').focus();
          fx.open('layer1');
          document.getElementById('field').focus();
          fx.layers.layer1.drop();
          fx.layers.layer1.close();
        }),
      want: 'field',
    },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      await fixture();
      await c.steps();
      assert.equal(await focused(), c.want);
    });
  }

  test('focus that falls to nothing goes to the top layer, or to the active editor without one', async () => {
    await fixture();
    await run(() => {
      document.getElementById('field').focus();
      document.getElementById('field').blur();
    });
    await page.waitForFunction(() => document.activeElement?.id === 'ed1');
    // Inside a layer, the field the keys were in keeps them, not the layer's first one.
    await run(() => {
      fx.open('layer1');
      document.getElementById('in1b').focus();
      document.getElementById('in1b').blur();
    });
    await page.waitForFunction(() => document.activeElement?.id === 'in1b');
    await run(() => fx.layers.layer1.close());
    assert.equal(await focused(), 'ed1');
    // Focusing the page's root (a press on plain text inside it) counts as nothing too.
    await run(() => {
      const app = document.querySelector('#app');
      app.setAttribute('tabindex', '-1');
      app.focus();
    });
    await page.waitForFunction(() => document.activeElement?.id === 'ed1');
    await run(() => fx.unwatch());
  });
});
