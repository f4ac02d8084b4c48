// The classic engine in the real window: with the setting "editorEngine" at
// "classic", keys typed into the editor show up as text in its coloured
// layer. Build the program first (the binary embeds build/web).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { sleep, until } from '../wait-kit.mjs';
import { idle } from './page-kit.mjs';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

const waitFor = (app, script, what) => until(() => app.script(script), what, 30000, 100);

describe('classic engine in the window', { skip: harness ? false : why }, () => {
  test('typing shows the text and its highlighting', async () => {
    const app = await harness.launchApp();
    try {
      await waitFor(app, "return document.querySelector('#app')?.dataset.boot === 'native'", 'the start');
      await app.script(
        "window.__beforeReload = true; localStorage.setItem('torvane.editorEngine', JSON.stringify('classic')); location.reload(); return true;",
      );
      for (let i = 0; i < 150 && (await app.script('return window.__beforeReload === true').catch(() => true)); i++) await sleep(100);
      // The start ends by focusing the active editor; type only after that.
      await waitFor(app, "return !!document.querySelector('.ed .ed-ta') && document.activeElement === document.querySelector('.ed-ta')", 'the classic editor');
      const engine = await app.script(`const host = document.querySelector('.ed').parentNode;
        const ed = document.querySelector('#app').editorApp.active.editor;
        ed.setLanguage('c');
        ed.focus();
        return [ed.el.className, ed.ta === document.activeElement, !!document.querySelector('.cm-editor')];`);
      assert.deepEqual(engine, ['ed', true, false]);
      await idle(app);
      await waitFor(app, "return document.activeElement === document.querySelector('.ed-ta')", 'the focus in the editor');
      // A mark left in the page is gone if the page is loaded again.
      const pageAge = () => app.script('return (window.__tvPageMark ??= Math.random())');
      const born = await pageAge();
      const typed = 'int main(void) {\nreturn 42; // done';
      await app.typeKeys('.ed-ta', typed.replace('\n', '\uE007'));
      // The driver answers once the keys are sent; a busy page may still be
      // working through them.
      for (let i = 0; i < 100; i++) {
        if ((await app.script("return document.querySelector('.ed-ta').value")) === typed) break;
        await sleep(100);
      }
      await idle(app);
      const after = await app.script("return [document.activeElement?.className, document.querySelector('.ed-ta')?.value]");
      assert.equal(await pageAge(), born, `the page was not reloaded while typing (focus ${after[0]}, text ${JSON.stringify(after[1])})`);
      const shown = await app.script(`return {
        value: document.querySelector('.ed-ta').value,
        layer: document.querySelector('.ed-hl').textContent,
        spans: [...document.querySelectorAll('.ed-hl span')].map((s) => [s.className, s.textContent, getComputedStyle(s).color]),
        lines: [...document.querySelectorAll('.ed-ln')].map((d) => d.textContent),
        taColor: getComputedStyle(document.querySelector('.ed-ta')).color,
      };`);
      assert.equal(shown.value, 'int main(void) {\nreturn 42; // done');
      assert.equal(shown.layer, shown.value);
      const byText = Object.fromEntries(shown.spans.map(([cls, text, color]) => [text, [cls, color]]));
      assert.equal(byText.int?.[0], 'tok-type');
      assert.equal(byText.return?.[0], 'tok-keyword');
      assert.equal(byText['42']?.[0], 'tok-number');
      assert.equal(byText['// done']?.[0], 'tok-comment');
      assert.notEqual(byText.return[1], byText['42'][1], 'keywords and numbers have their own colours');
      assert.deepEqual(shown.lines, ['1', '2']);
      assert.equal(shown.taColor, 'rgba(0, 0, 0, 0)', "the text area's own text is transparent");
      if (process.env.TORVANE_SHOTS) await app.screenshot(`${process.env.TORVANE_SHOTS}/classic.png`);
    } finally {
      await app.close();
    }
  });
});
