// Closed tabs give their memory back in the real window: with no input at
// all after the tabs close, the web engine collects the closed documents'
// editors (its own collector alone would keep them while the window idles).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, settled } from './page-kit.mjs';

const APP = `const app = document.querySelector('#app').editorApp;`;
const NAMES = Array.from({ length: 12 }, (_, i) => `part_${String(i + 1).padStart(2, '0')}.js`);

describe('memory of closed tabs in the window', { skip: harness ? false : why }, () => {
  test('the editors of closed files are freed without input', async () => {
    const app = await harness.launchApp({
      args: NAMES,
      beforeStart: ({ home }) =>
        NAMES.forEach((n, i) => writeFileSync(join(home, n), `// ${i}\n` + 'const total = items.reduce((a, b) => a + b, 0);\n'.repeat(2000))),
    });
    try {
      assert.equal(await settled(app, `${APP} return app.docs.length`, NAMES.length, 300), NAMES.length);
      // Counted as the collector frees them; a weak reference read would hold its target.
      await app.script(`${APP}
        window.__gone = 0;
        window.__registry = new FinalizationRegistry(() => window.__gone++);
        for (const doc of app.docs) window.__registry.register(doc.editor, 0);
        (async () => { for (const doc of [...app.docs]) await app.closing.closeDoc(doc); })();`);
      assert.equal(await settled(app, `${APP} return app.docs.length`, 0, 300), 0);
      // The engine scans its stack conservatively, so one editor (the last
      // one shown) may stay a while longer; without the collection after
      // closing, none of them is freed at all.
      const gone = await settled(app, `return Math.min(window.__gone, ${NAMES.length - 1})`, NAMES.length - 1, 600);
      assert.equal(gone, NAMES.length - 1, 'closed editors still held');
      const back = await app.script(`${APP} app.closing.reopenClosed(); return app.active?.name`);
      assert.equal(back, NAMES[NAMES.length - 1]);
    } finally {
      await app.close();
    }
  });
});
