// A command whose code the first screen does not load is read on its first
// use: that first use works, whether it comes from the command's key or
// from the palette, typed through X as a person would.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { harness, why, ready, ctl, untilEqual } from './page-kit.mjs';
import { realInput } from './real-input.mjs';

const MESSY = 'if (a) {\nb();\n}';
const FORMATTED = 'if (a) {\n    b();\n}\n';

// Each script file the page evaluates marks its start ("torvane-eval"), so
// their count tells whether a chunk was read.
const scriptsRead = (app) => ctl(app, `return performance.getEntriesByName('torvane-eval').length;`);

const firstUses = [
  { how: 'its key', run: (x) => x.key('shift+alt+f') },
  {
    how: 'the palette',
    run: async (x) => {
      await x.key('ctrl+shift+p');
      await x.untilFocus((t) => t.element === 'input.input.pick-in', 'the palette field');
      await x.type('Format code');
      await x.key('Return');
    },
  },
];

for (const use of firstUses) {
  test(`Format code works on its first use from ${use.how}, reading its code then`, { skip: harness ? false : why }, async () => {
    const app = await harness.launchApp();
    try {
      await ready(app);
      const x = realInput(app);
      await x.click('.cm-content');
      await x.untilEditorFocused();
      await ctl(
        app,
        `app.active.editor.setValue(${JSON.stringify(MESSY)});
         app.active.language = 'javascript';
         app.editor.applyDocLanguage(app.active);`,
      );
      const before = await scriptsRead(app);
      await use.run(x);
      const after = await untilEqual(
        app,
        `const t = app.active.editor.getValue();
         return t !== ${JSON.stringify(MESSY)} ? { text: t, toast: document.querySelector('.toast')?.textContent ?? '' } : null;`,
        undefined,
        `the document formatted from ${use.how}`,
      );
      assert.deepEqual(after, { text: FORMATTED, toast: 'Code formatted. Press Undo to revert.' });
      assert.ok((await scriptsRead(app)) > before, 'the formatter was read on this first use, not at the start');
    } finally {
      await app.close();
    }
  });
}
