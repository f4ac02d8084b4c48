// The tab strip in the real window: with more tabs than fit, the hidden side
// fades and the active tab stays in view.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, settled } from './page-kit.mjs';

const APP = `const app = document.querySelector('#app').editorApp;`;
const NAMES = Array.from({ length: 24 }, (_, i) => `simple_compression_${String(i + 1).padStart(2, '0')}.c`);

describe('tab strip in the window', { skip: harness ? false : why }, () => {
  test('24 tabs: the strip says more are hidden and shows the active one', async () => {
    const app = await harness.launchApp({
      args: NAMES,
      beforeStart: ({ home }) => NAMES.forEach((n) => writeFileSync(join(home, n), `/* ${n} */\n`)),
    });
    try {
      assert.equal(await settled(app, `${APP} return app.docs.length`, 24, 200), 24);
      const strip = `const bar = document.querySelector('.pane-0 .tabs'); const on = bar.querySelector('.tab.on');
        const a = on.getBoundingClientRect(); const b = bar.getBoundingClientRect();
        return { more: bar.dataset.more ?? '', shown: a.left >= b.left - 1 && a.right <= b.right + 1, name: on.querySelector('.tab-name').textContent };`;
      const last = await settled(app, strip, { more: 'left', shown: true, name: NAMES[23] });
      assert.deepEqual(last, { more: 'left', shown: true, name: NAMES[23] });
      await app.screenshot('/tmp/torvane-tab-strip.png').catch(() => {});
      await app.script(`${APP} app.workbench.activate(app.docs[0]);`);
      const first = await settled(app, strip, { more: 'right', shown: true, name: NAMES[0] });
      assert.deepEqual(first, { more: 'right', shown: true, name: NAMES[0] });
    } finally {
      await app.close();
    }
  });
});
