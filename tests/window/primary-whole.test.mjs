// PRIMARY as another program pastes it, read with a real X client (xclip):
// a selection made in the editor with real X input puts its whole text
// there, byte for byte, also where the editor draws only the lines in view
// (a select-all of a long file, a drag past the bottom of the window), in
// each form a reader may ask for; the selection stays selected while it is
// read; and a later selection in a text field is PRIMARY's instead.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, ctl, ready, untilEqual, until, sleep } from './page-kit.mjs';
import { realInput, xdotool } from './real-input.mjs';

const skip = harness ? false : why;

// Lines of code about `bytes` long in all, with characters of one, two,
// three and four bytes in UTF-8 and a tab in each.
function fileText(bytes) {
  const lines = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line = `${String(i).padStart(6, '0')}\tconst café = "中文 ${i % 97}"; // 🙂 line ${i}\n`;
    lines.push(line);
    size += Buffer.byteLength(line);
  }
  return lines.join('');
}

// What a reader asking for STRING gets: ISO-8859-1, "?" for any other character.
const latin1 = (text) => Buffer.from([...text].map((c) => (c.codePointAt(0) < 0x100 ? c.codePointAt(0) : 0x3f)));

/** PRIMARY in the form `target` as xclip pastes it (null when it gets nothing). */
function readPrimary(display, target) {
  return new Promise((resolveRead) => {
    const args = ['-o', '-selection', 'primary', ...(target ? ['-t', target] : [])];
    const child = spawn('xclip', args, { env: { ...process.env, DISPLAY: display } });
    const chunks = [];
    child.stdout.on('data', (c) => chunks.push(c));
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolveRead(code === 0 ? Buffer.concat(chunks) : null);
    });
  });
}

// Where two byte strings part first.
function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return i;
  return n;
}

/** Reads PRIMARY until it is `want`; throws, with what it held, past `ms`. */
async function untilPrimary(display, target, want, what, ms = 60000) {
  const end = performance.now() + ms;
  let got;
  for (;;) {
    got = await readPrimary(display, target);
    if (got && got.equals(want)) return;
    if (performance.now() > end) {
      const form = target || 'UTF8_STRING';
      if (!got) throw new Error(`PRIMARY as ${form} gave nothing, not the ${want.length} bytes of ${what}`);
      throw new Error(`PRIMARY as ${form} holds ${got.length} bytes, not the ${want.length} of ${what} (they part at byte ${firstDifference(got, want)})`);
    }
    await sleep(200);
  }
}

const selection = `const ed = app.active.editor; return [ed.selectionStart(), ed.selectionEnd()];`;

describe('PRIMARY holds the whole of a selection made in the editor', { skip }, () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-primary-'));
  const texts = { 'small.txt': fileText(31 * 1024), 'large.txt': fileText(5 * 1024 * 1024) };
  for (const [name, text] of Object.entries(texts)) writeFileSync(join(dir, name), text);
  let app;
  let x;
  before(async () => {
    app = await harness.launchApp({ windowManager: true, args: Object.keys(texts).map((n) => join(dir, n)) });
    await ready(app);
    x = realInput(app);
    for (const [name, text] of Object.entries(texts)) {
      await until(app, `return app.docs.find((d) => d.name === ${JSON.stringify(name)})?.editor?.getValue().length === ${text.length};`, `${name} open`, 90000);
    }
  });
  after(async () => {
    await app?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  /** Makes `name` the active document and clicks into its text. */
  async function into(name) {
    await ctl(app, `app.workbench.activate(app.docs.find((d) => d.name === arguments[0]));`, name);
    await x.click('.pane-0 .cm-content');
    await x.untilEditorFocused();
  }

  // Presses at the first character and drags below the window: the editor
  // scrolls on while the button is held, and the button comes up once the
  // selection reaches line `line`, far below the lines drawn at the start.
  async function dragFromTop(line) {
    await x.key('ctrl+Home');
    await untilEqual(app, `return app.active.editor.view.scrollDOM.scrollTop;`, 0, 'the top in view');
    const start = await ctl(app, `const r = app.active.editor.view.coordsAtPos(0); return { x: r.left + 1, y: (r.top + r.bottom) / 2 };`);
    const o = await x.origin();
    const at = { x: Math.round(o.x + start.x), y: Math.round(o.y + start.y) };
    await xdotool(app.display, ['mousemove', String(at.x), String(at.y)]);
    await xdotool(app.display, ['mousedown', '1']);
    try {
      await xdotool(app.display, ['mousemove', String(at.x + 40), String(at.y + 40)]);
      await xdotool(app.display, ['mousemove', String(at.x + 40), '839']);
      await until(
        app,
        `const v = app.active.editor.view; return v.state.selection.main.head >= v.state.doc.line(${line}).from;`,
        `the drag at line ${line}`,
        90000,
      );
    } finally {
      await xdotool(app.display, ['mouseup', '1']);
    }
  }

  const CASES = [
    {
      what: 'Ctrl+A in a 31 kB file',
      name: 'small.txt',
      select: () => x.key('ctrl+a'),
      all: true,
      // Each form a reader may ask for.
      targets: [undefined, 'text/plain;charset=utf-8', 'STRING'],
    },
    { what: 'Ctrl+A in a 5 MB file, which goes in increments', name: 'large.txt', select: () => x.key('ctrl+a'), all: true, targets: [undefined] },
    { what: 'a drag from the first line past the bottom of the window', name: 'small.txt', select: () => dragFromTop(300), targets: [undefined] },
  ];

  for (const c of CASES) {
    test(`${c.what}: another program pastes the whole selection`, async () => {
      const text = texts[c.name];
      await into(c.name);
      await c.select();
      // Settled once two looks agree.
      let range = await ctl(app, selection);
      for (;;) {
        await sleep(100);
        const again = await ctl(app, selection);
        if (JSON.stringify(again) === JSON.stringify(range)) break;
        range = again;
      }
      const [from, to] = range;
      if (c.all) assert.deepEqual(range, [0, text.length], 'everything selected');
      const drawn = await ctl(app, `const v = app.active.editor.view; return v.visibleRanges.some((r) => r.from <= ${from} && ${to} <= r.to);`);
      assert.equal(drawn, false, 'the editor draws only part of the selection');
      const selected = text.slice(from, to);
      for (const target of c.targets) {
        const want = target === 'STRING' ? latin1(selected) : Buffer.from(selected, 'utf8');
        await untilPrimary(app.display, target, want, c.what);
      }
      assert.deepEqual(await ctl(app, selection), range, 'the selection stays selected while it is pasted');
      if (c.targets.length > 1) {
        const offered = (await readPrimary(app.display, 'TARGETS')).toString().split('\n');
        for (const target of ['UTF8_STRING', 'STRING', 'TEXT', 'text/plain;charset=utf-8'])
          assert.ok(offered.includes(target), `${target} offered: ${offered}`);
      }
    });
  }

  test('a middle click in another document pastes the whole selection too', async () => {
    const text = texts['small.txt'];
    await into('small.txt');
    await x.key('ctrl+a');
    await untilEqual(app, selection, [0, text.length], 'everything selected');
    await untilPrimary(app.display, undefined, Buffer.from(text), 'the file');
    await ctl(app, `app.panes.newDoc();`);
    await x.click('.pane-0 .cm-content');
    await x.untilEditorFocused();
    await x.click('.pane-0 .cm-content', { button: 2 });
    await untilEqual(app, `return app.active.editor.getValue().length;`, text.length, 'the whole selection pasted');
    assert.equal(await ctl(app, `return app.active.editor.getValue();`), text);
  });

  // The back end can hear of a held selection after the page has let it go
  // (a word selected just after a select-all): the page then answers that
  // it holds nothing, and the web view's own answer is the one pasted.
  test("a paste the page answers with nothing of its own gets the web view's answer", async () => {
    await ctl(app, `app.panes.newDoc(); app.active.editor.setValue('word and more\\n');`);
    await x.click('.pane-0 .cm-line', { at: { x: 8, y: 8 }, count: 2 });
    await untilEqual(app, selection, [0, 4], 'the word selected');
    await untilPrimary(app.display, undefined, Buffer.from('word'), 'the word');
    await ctl(app, `await window.__TORVANE__.invoke('plugin:webview|hold_primary', { held: true });`);
    try {
      await untilPrimary(app.display, undefined, Buffer.from('word'), 'the word, from the web view', 20000);
      await untilPrimary(app.display, 'STRING', Buffer.from('word'), 'the word as STRING, from the web view', 20000);
      assert.deepEqual(await ctl(app, selection), [0, 4], 'the word stays selected');
    } finally {
      await ctl(app, `await window.__TORVANE__.invoke('plugin:webview|hold_primary', { held: false });`);
    }
  });

  test('a selection in a text field after one in the editor is what PRIMARY holds', async () => {
    const text = texts['small.txt'];
    await into('small.txt');
    await x.key('ctrl+a');
    await untilEqual(app, selection, [0, text.length], 'everything selected');
    await untilPrimary(app.display, undefined, Buffer.from(text), 'the file');
    await x.key('ctrl+f');
    await until(app, `return document.activeElement?.tagName === 'INPUT';`, 'the find field');
    await x.key('ctrl+a');
    await x.type('needle');
    await x.key('shift+Home');
    await untilEqual(app, `const f = document.activeElement; return f.value.slice(f.selectionStart, f.selectionEnd);`, 'needle', 'the word selected');
    await untilPrimary(app.display, undefined, Buffer.from('needle'), 'the field');
    await x.key('Escape');
  });
});
