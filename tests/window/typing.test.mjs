// Typing into a minified line of megabytes in the real window, with real X
// keys: the keys land at the caret, the tab and the status bar follow, and
// the words typed get their colours once the typing stops.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually, until as untilTrue } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const until = (app, script, what, ms = 30000) => untilTrue(() => app.script(script), what, ms, 100);
// The first non-null answer deep-equal to `want`, or past `ms` the last one, for the test's own assertion.
const untilEqualOrLast = async (app, script, want, ms = 30000) => {
  let last = null;
  await eventually(
    async () => {
      last = (await app.script(script)) ?? last;
      return JSON.stringify(last) === JSON.stringify(want);
    },
    ms,
    100,
  );
  return last;
};

test('keys typed into the middle of a 2 MB line', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-typing-'));
  const file = join(dir, 'min.js');
  const line = Array.from({ length: 200_000 }, (_, i) => `v${i}=f(${i});`).join('');
  writeFileSync(file, line);
  const middle = line.indexOf(';', 1_000_000) + 1;
  const app = await launchApp({ args: [file] });
  const ctl = "const app = document.querySelector('#app').editorApp;";
  try {
    await until(app, `${ctl} return app?.active?.name === 'min.js' && app.active.editor.docLength() === ${line.length}`, 'the file');
    const box = await app.script(`${ctl} const r = app.active.editor.view.scrollDOM.getBoundingClientRect();
      return { x: Math.round(window.screenX + r.left + r.width / 3), y: Math.round(window.screenY + r.top + r.height / 2) };`);
    const x = { ...process.env, DISPLAY: app.display };
    // The caret goes to the middle only once the click has been handled: on
    // a busy machine the click can reach the page after a script.
    await app.script(`window.__tvClicked = false; document.addEventListener('mouseup', () => { window.__tvClicked = true; }, { once: true, capture: true });`);
    execFileSync('xdotool', ['mousemove', String(box.x), String(box.y), 'click', '1'], { env: x });
    await until(app, `return window.__tvClicked`, 'the click');
    await app.script(`${ctl} app.active.editor.gotoLine(1, ${middle + 1});`);
    await until(app, `${ctl} return app.active.editor.selectionStart() === ${middle} && app.active.editor.hasFocus()`, 'the caret in the middle');
    execFileSync('xdotool', ['type', '--delay', '40', 'return x;'], { env: x });

    const typed = await until(
      app,
      `${ctl} const ed = app.active.editor;
       return ed.docLength() === ${line.length + 9} ? { text: ed.lineText(0).slice(${middle - 3}, ${middle + 12}), at: ed.selectionStart(),
         tab: document.querySelector('.tab.on .tab-name').textContent } : null;`,
      'the keys',
    );
    assert.deepEqual(typed, {
      text: line.slice(middle - 3, middle) + 'return x;' + line.slice(middle, middle + 3),
      at: middle + 9,
      tab: '* min.js',
    });
    await until(app, `${ctl} return document.querySelector('.st-lncol').textContent === 'Ln 1, Col ${middle + 10}'`, 'the status bar');
    // The word typed is coloured once the line is tokenized again after the typing.
    await until(
      app,
      `return [...document.querySelectorAll('.cm-content .tok-keyword')].some((s) => s.textContent === 'return');`,
      'the colour of the word typed',
    );
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// Without wrapping, the editor's content box is sized from outside; the
// longest line must still lie inside it (so the current line's colour and a
// click reach its end) as real keys make it longer.
test('a line typed past the right edge stays inside the content, its colour to the end', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-typing-'));
  const file = join(dir, 'wide.c');
  const lines = Array.from({ length: 40 }, (_, i) => `int v${i} = ${i};`);
  lines[20] = '/* ' + 'wide '.repeat(60) + '*/';
  writeFileSync(file, lines.join('\n') + '\n');
  const app = await launchApp({ args: [file] });
  const ctl = "const app = document.querySelector('#app').editorApp;";
  try {
    await until(app, `${ctl} return app?.active?.name === 'wide.c' && !!app.active.editor.view`, 'the file');
    const box = await app.script(`${ctl} const r = app.active.editor.view.scrollDOM.getBoundingClientRect();
      return { x: Math.round(window.screenX + r.left + r.width / 3), y: Math.round(window.screenY + r.top + 40) };`);
    const x = { ...process.env, DISPLAY: app.display };
    await app.script(`window.__tvClicked = false; document.addEventListener('mouseup', () => { window.__tvClicked = true; }, { once: true, capture: true });`);
    execFileSync('xdotool', ['mousemove', String(box.x), String(box.y), 'click', '1'], { env: x });
    await until(app, `return window.__tvClicked`, 'the click');
    const end = lines[20].length + 1;
    await app.script(`${ctl} app.active.editor.gotoLine(21, ${end});`);
    await until(
      app,
      `${ctl} return app.active.editor.hasFocus() && document.querySelector('.st-lncol').textContent === 'Ln 21, Col ${end}'`,
      "the caret at the line's end",
    );
    execFileSync('xdotool', ['type', '--delay', '30', ' more words typed at the end'], { env: x });
    // The content's width follows the line in the editor's next measure, a
    // frame or two after the key: the answer once it has, or the last one.
    const want = { contain: 'inline-size', overflows: true, inside: true };
    const got = await untilEqualOrLast(
      app,
      `${ctl} const v = app.active.editor.view;
       if (!v.state.doc.line(21).text.endsWith('typed at the end')) return null;
       const line = v.contentDOM.querySelector('.cm-activeLine');
       if (!line) return null;
       const range = document.createRange();
       range.selectNodeContents(line);
       const textRight = Math.max(...[...range.getClientRects()].map((r) => r.right));
       return { contain: getComputedStyle(v.contentDOM).contain, overflows: v.scrollDOM.scrollWidth > v.scrollDOM.clientWidth,
         inside: line.getBoundingClientRect().right >= textRight };`,
      want,
    );
    await app.screenshot(join(process.env.TORVANE_SHOTS || dir, 'long-line.png'));
    assert.deepEqual(got, want);
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
