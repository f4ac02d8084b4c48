// The caret rests after a while without input (the web view stops drawing
// frames for it) and real X keys typed then land at the caret.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { until as untilTrue } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const until = (app, script, what, ms = 60000) => untilTrue(() => app.script(script), what, ms, 100);

test('a resting caret takes the next keys where it stands', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-rest-'));
  const file = join(dir, 'a.c');
  const text = Array.from({ length: 50 }, (_, i) => `int value_${i} = ${i};`).join('\n') + '\n';
  writeFileSync(file, text);
  const at = text.indexOf('value_7') + 'value_'.length;
  const app = await launchApp({ args: [file] });
  const ctl = "const app = document.querySelector('#app').editorApp;";
  try {
    await until(app, `${ctl} return app?.active?.name === 'a.c' && app.active.editor.docLength() === ${text.length}`, 'the file');
    const box = await app.script(`${ctl} const r = app.active.editor.view.scrollDOM.getBoundingClientRect();
      return { x: Math.round(window.screenX + r.left + r.width / 2), y: Math.round(window.screenY + r.top + r.height / 2) };`);
    const x = { ...process.env, DISPLAY: app.display };
    await app.script(`window.__tvClicked = false; document.addEventListener('mouseup', () => { window.__tvClicked = true; }, { once: true, capture: true });`);
    execFileSync('xdotool', ['mousemove', String(box.x), String(box.y), 'click', '1'], { env: x });
    await until(app, `return window.__tvClicked`, 'the click');
    await app.script(`${ctl} app.active.editor.setSelection(${at});`);
    const rested = await until(
      app,
      `${ctl} const v = app.active.editor.view; const mark = v.dom.querySelector('.cm-restingCaret');
       if (!mark || document.getSelection().rangeCount !== 0) return null;
       const c = v.coordsAtPos(${at}); const m = mark.getBoundingClientRect();
       return { dx: Math.round(m.left - c.left), dy: Math.round(m.top - c.top), shown: m.height > 5 && getComputedStyle(mark).display !== 'none' };`,
      'the caret to rest',
    );
    assert.deepEqual(rested, { dx: 0, dy: 0, shown: true });
    execFileSync('xdotool', ['type', '--delay', '40', 'ab'], { env: x });
    const typed = await until(
      app,
      `${ctl} const ed = app.active.editor;
       return ed.docLength() === ${text.length + 2} ? { line: ed.lineText(7), at: ed.selectionStart(),
         marks: ed.view.dom.querySelectorAll('.cm-restingCaret').length, ranges: document.getSelection().rangeCount } : null;`,
      'the keys',
    );
    assert.deepEqual(typed, { line: 'int value_ab7 = 7;', at: at + 2, marks: 0, ranges: 1 });
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
