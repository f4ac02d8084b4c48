// Typing in the real window beside a bare program, in the same run: each key
// typed through X (xdotool, 100 ms apart in bursts of ten with a 1.1 s pause
// after each, 100 keys) is timed in the page from its keydown event's own
// timestamp to the second animation frame after the DOM change it made in
// the editor. The bare program (bench/typing/bare_editor.c: GTK 3 and WebKitGTK with
// the editor's web view settings) shows a plain CodeMirror 6 page (state,
// view, commands); the editor runs as a new user gets it, with the minimap,
// the outline, the breadcrumbs and the status bar on. Documents: 100, 20,000
// and 1,000,000 lines of C headers and one 2 MB line of minified JavaScript
// (alone, and with a line end after it), the caret in the middle. Prints
// median, p95 and max for both and the ratios; asserts nothing.
// Two realistic minified lines of 2 MB (a snippet of real minified
// JavaScript, and one of CSS, repeated) are typed into at a coloured spot,
// and for them a third program runs too: the bare page colouring the same
// tokens (the program's own tokenizer, run once before the page opens) with
// plain mark decorations mapped through each change, the floor of colouring.
// TYPING_VARIANTS, a JSON list of [label, script], runs the editor again in
// each round once per entry, the script run in the
// page (with `a` the controller) before the caret is placed, to switch one
// thing off at a time: TYPING_VARIANTS='[["outline off", "a.outline.toggleOutline()"]]'.
// The bare page is run once more in a box of the editor's size, font and wrap
// setting, and that ratio printed too.
// Usage: node bench/typing/typing-window.mjs [--rounds N] [case name part...]   (build first: scripts/build.sh)
import { build } from 'esbuild';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp, startBus, startDisplay } from '../../tests/window/harness.mjs';
import { gatherLines, sourceCases } from '../gather.mjs';
import { startTyping } from '../page-kit.mjs';
import { stats as summary } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const argv = process.argv.slice(2);
const roundsAt = argv.indexOf('--rounds');
const ROUNDS = roundsAt >= 0 ? Math.max(1, Number(argv[roundsAt + 1]) || 1) : 1;
const WANTED = roundsAt >= 0 ? argv.filter((a, i) => i !== roundsAt && i !== roundsAt + 1) : argv;
const BURSTS = 10;
const BURST = 'x '.repeat(5);
const KEY_DELAY_MS = 100;
const PAUSE_MS = 1100;

// The timing, the same in both pages: keydown's timestamp, the first change
// under the editor's content element after it, two animation frames.
const MEASURE = `(content) => {
  window.__lat = [];
  let waiting = null;
  document.addEventListener('keydown', (e) => { if (e.key.length === 1) waiting = e.timeStamp; }, true);
  new MutationObserver(() => {
    if (waiting === null) return;
    const t0 = waiting;
    waiting = null;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const ms = performance.now() - t0;
      window.__lat.push(ms);
      window.webkit?.messageHandlers?.bench?.postMessage('key ' + ms);
    }));
  }).observe(content, { childList: true, characterData: true, subtree: true });
}`;

// Real minified code, 73 characters each, repeated to about 2 MB; the caret
// goes just before `function` (a keyword) in the middle copy.
const MINIFIED_JS = 'var u=!1,i=new t(e+n,{eval:!0}).on("error",function(e){return a(e,null)})';
const MINIFIED_CSS = '.btn:hover{color:#fff;background-color:#0b5ed7;border:1px solid #0a58ca}';
const COPIES = 28_000;
const minifiedPlace = (snippet, word) => ({ line: 1, col: (COPIES / 2) * snippet.length + snippet.indexOf(word) + 1 });

function cases() {
  const c = gatherLines(['/usr/include'], ['.h'], 1_000_000);
  const line = sourceCases(join(ROOT, 'node_modules'), []).find(([name]) => name.includes('2 MB'));
  return [
    ['100 lines of C', 'c', c.slice(0, 100).join('\n')],
    ['20,000 lines of C', 'c', c.slice(0, 20_000).join('\n')],
    ['1,000,000 lines of C', 'c', c.join('\n')],
    ['one 2 MB line', 'js', line[3]],
    // As a minified file usually ends: the view then draws the line's part
    // around the caret and the empty last line, two parts far apart.
    ['one 2 MB line and its line end', 'js', line[3] + '\n'],
    ['minified JavaScript, 2 MB', 'js', MINIFIED_JS.repeat(COPIES), { lang: 'javascript', place: minifiedPlace(MINIFIED_JS, 'function') }],
    ['minified CSS, 2 MB', 'css', MINIFIED_CSS.repeat(COPIES), { lang: 'css', place: minifiedPlace(MINIFIED_CSS, 'solid') }],
  ].filter(([name]) => !WANTED.length || WANTED.some((w) => name.includes(w)));
}

// The middle line, and the middle of it: {line, col}, both from 1.
function middle(text) {
  const lines = text.split('\n');
  const n = Math.ceil(lines.length / 2);
  return { line: n, col: Math.floor(lines[n - 1].length / 2) + 1 };
}

function xdo(display, ...args) {
  execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
}

// Keys at a person's pace through X, whatever the page does meanwhile.
async function typeBursts(display) {
  for (let b = 0; b < BURSTS; b++) {
    xdo(display, 'type', '--delay', String(KEY_DELAY_MS), BURST);
    await sleep(PAUSE_MS);
  }
}

const stats = (list) => {
  const { median, p95, max, n } = summary(list);
  return { median, p95, max, keys: n };
};

// ---- the bare program ----

// With `marks` (a language id), the page colours the text's tokens, made
// once by the program's tokenizer before the editor opens, with plain mark
// decorations over the visible ranges only (a line's parts out of view need
// none): the tokens keep their places in the first text, and the changes
// since, composed, carry a visible range back to them and them forward.
const MARKS_FIELD = (lang) => `
  import { ChangeSet, RangeSetBuilder } from '@codemirror/state';
  import { Decoration, ViewPlugin } from '@codemirror/view';
  import { tokenizeDocument } from './web/editor/highlight/index.js';
  const markOf = new Map();
  const mark = (type) => markOf.get(type) || (markOf.set(type, Decoration.mark({ class: 'tok-' + type })), markOf.get(type));
  const colours = ViewPlugin.fromClass(class {
    constructor(view) {
      const doc = view.state.doc;
      this.starts = [];
      this.ends = [];
      this.types = [];
      tokenizeDocument(${JSON.stringify(lang)}, doc.toString()).lines.forEach((tokens, i) => {
        const from = doc.line(i + 1).from;
        for (const t of tokens) if (t.end > t.start) this.starts.push(from + t.start), this.ends.push(from + t.end), this.types.push(t.type);
      });
      this.first = doc;
      this.since = ChangeSet.empty(doc.length);
      this.decorations = this.build(view);
    }
    update(u) {
      if (u.docChanged) this.since = this.since.compose(u.changes);
      if (u.docChanged || u.viewportChanged) this.decorations = this.build(u.view);
    }
    build(view) {
      const b = new RangeSetBuilder();
      const back = this.since.invert(this.first);
      let last = -1;
      for (const { from, to } of view.visibleRanges) {
        const a = back.mapPos(from, -1);
        const z = back.mapPos(to, 1);
        let lo = 0, hi = this.ends.length;
        while (lo < hi) { const m = (lo + hi) >> 1; if (this.ends[m] <= a) lo = m + 1; else hi = m; }
        for (let k = lo; k < this.starts.length && this.starts[k] < z; k++) {
          const s = this.since.mapPos(this.starts[k], 1);
          const e = this.since.mapPos(this.ends[k], -1);
          if (e > s && s >= last) b.add(s, e, mark(this.types[k])), (last = s);
        }
      }
      return b.finish();
    }
  }, { decorations: (p) => p.decorations });`;
const MARK_STYLE =
  '.tok-keyword{color:#c678dd}.tok-string{color:#98c379}.tok-number{color:#d19a66}.tok-function{color:#61afef}' +
  '.tok-property{color:#e06c75}.tok-operator{color:#56b6c2}.tok-punctuation{color:#abb2bf}.tok-constant{color:#d19a66}' +
  '.tok-variable{color:#e5c07b}.tok-type{color:#e5c07b}.tok-comment{color:#7f848e}.tok-tag{color:#e06c75}.tok-attr{color:#d19a66}';

async function barePage(dir, text, place, box, marks = null) {
  const bundle = await build({
    stdin: {
      contents: `${marks ? MARKS_FIELD(marks) : ''}
        import { EditorState, EditorSelection } from '@codemirror/state';
        import { EditorView, keymap } from '@codemirror/view';
        import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
        const view = new EditorView({
          state: EditorState.create({ doc: window.TEXT, extensions: [history(), keymap.of([...defaultKeymap, ...historyKeymap])${box?.wrap ? ', EditorView.lineWrapping' : ''}${marks ? ', colours' : ''}] }),
          parent: document.body,
        });
        const post = (m) => window.webkit.messageHandlers.bench.postMessage(m);
        document.addEventListener('mouseup', () => setTimeout(() => {
          const line = view.state.doc.line(${place.line});
          const pos = line.from + ${place.col - 1};
          view.dispatch({ selection: EditorSelection.cursor(pos), effects: EditorView.scrollIntoView(pos, { y: 'center', x: 'center' }) });
          view.focus();
          (${MEASURE})(view.contentDOM);
          post('ready');
        }, 0), { once: true });
        post('loaded');`,
      resolveDir: ROOT,
    },
    bundle: true,
    format: 'iife',
    write: false,
  });
  writeFileSync(join(dir, 'cm.js'), bundle.outputFiles[0].text);
  writeFileSync(join(dir, 'text.js'), `window.TEXT = ${JSON.stringify(text)};`);
  writeFileSync(
    join(dir, 'page.html'),
    '<!doctype html><meta charset="utf-8"><title>bare</title><style>html,body{margin:0;height:100%}.cm-editor{height:100%}' +
      (marks ? MARK_STYLE : '') +
      (box ? `.cm-editor{margin-left:${box.left}px;width:${box.width}px}` : '') +
      (box?.font ? `.cm-scroller{font-family:${box.font.family};font-size:${box.font.size};line-height:${box.font.lineHeight}}` : '') +
      '</style>' +
      (box?.font ? `<link rel="stylesheet" href="file://${join(ROOT, 'node_modules/@fontsource/jetbrains-mono/index.css')}">` : '') +
      '<body><script src="text.js"></script><script src="cm.js"></script></body>',
  );
  return `file://${join(dir, 'page.html')}`;
}

// With a box, the editor stands where the program's does, as wide, in the
// same font, size and line height (the program's default font is the one the
// page bundles, read here from its package), and wraps its lines when the
// program's does: so the same lines run past the right edge in both.
async function runBare(exe, text, box = null, place = middle(text), marks = null) {
  const dir = mkdtempSync(join(tmpdir(), 'tv-typing-bare-'));
  const uri = await barePage(dir, text, place, box, marks);
  const x = await startDisplay();
  const bus = await startBus();
  const env = {
    PATH: process.env.PATH,
    HOME: dir,
    USER: process.env.USER || 'root',
    LANG: 'C.UTF-8',
    DISPLAY: x.display,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    XDG_RUNTIME_DIR: dir,
    NO_AT_BRIDGE: '1',
  };
  const child = spawn(exe, [uri], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let buffered = '';
  child.stdout.on('data', (c) => {
    buffered += c;
    const parts = buffered.split('\n');
    buffered = parts.pop();
    lines.push(...parts);
  });
  const until = async (test, ms) => {
    const end = performance.now() + ms;
    while (!test()) {
      if (performance.now() > end) throw new Error('the bare program did not answer');
      await sleep(50);
    }
  };
  try {
    await until(() => lines.includes('loaded'), 120_000);
    xdo(x.display, 'mousemove', String(box ? box.left + 40 : 640), '400', 'click', '1');
    await until(() => lines.includes('ready'), 30_000);
    await sleep(2500);
    await typeBursts(x.display);
    const keys = () => lines.filter((l) => l.startsWith('key ')).length;
    await until(() => keys() >= BURSTS * BURST.length, 20_000).catch(() => {});
    return stats(lines.filter((l) => l.startsWith('key ')).map((l) => Number(l.slice(4))));
  } finally {
    for (const p of [child, bus.child, x.child]) p.kill('SIGKILL');
    rmSync(dir, { recursive: true, force: true });
  }
}

// ---- the editor ----

async function runEditor(name, ext, text, variant = '', place = middle(text)) {
  const work = mkdtempSync(join(tmpdir(), 'tv-typing-'));
  const file = join(work, `typing.${ext}`);
  writeFileSync(file, text);
  const app = await launchApp({ args: [file] });
  const ctl = `const a = document.querySelector('#app').editorApp;`;
  try {
    await startTyping(app, `typing.${ext}`);
    await app.script(
      `${ctl}
      ${variant}
      a.active.editor.gotoLine(arguments[0], arguments[1]);
      (${MEASURE})(a.active.editor.view.contentDOM);`,
      place.line,
      place.col,
    );
    await sleep(2500);
    await typeBursts(app.display);
    const want = BURSTS * BURST.length;
    for (let i = 0; i < 100 && (await app.script('return window.__lat.length')) < want; i++) await sleep(200);
    const geometry = await app.script(`${ctl} const v = a.active.editor.view; const s = v.dom.getBoundingClientRect();
      const f = getComputedStyle(v.scrollDOM);
      return { left: Math.round(s.left), width: Math.round(s.width), wrap: !!a['view-options'].wordWrap,
        font: { family: f.fontFamily, size: f.fontSize, lineHeight: f.lineHeight } };`);
    return { ...stats(await app.script('return window.__lat')), box: geometry };
  } finally {
    await app.close();
    rmSync(work, { recursive: true, force: true });
  }
}

const out = join(ROOT, 'build/bench-typing');
mkdirSync(out, { recursive: true });
const cflags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
const bareExe = join(out, 'bare_editor');
execFileSync('cc', ['-O2', '-o', bareExe, join(ROOT, 'bench/typing/bare_editor.c'), ...cflags]);

const f = (n) => `${n.toFixed(0)} ms`;
console.log(
  `Keystroke to the second frame after its DOM change, ${BURSTS * BURST.length} X keys a round, ${ROUNDS} round(s); load ${execFileSync('cat', ['/proc/loadavg'], { encoding: 'utf8' }).split(' ').slice(0, 3).join(' ')}`,
);
for (const [name, ext, text, minified] of cases()) {
  const place = minified?.place ?? middle(text);
  for (let round = 1; round <= ROUNDS; round++) {
    let bare;
    let editor;
    let marked = null;
    try {
      bare = await runBare(bareExe, text, null, place);
      if (minified) marked = await runBare(bareExe, text, null, place, minified.lang);
      editor = await runEditor(name, ext, text, '', place);
    } catch (err) {
      console.log(`${name}: no figures (${err.message})`);
      continue;
    }
    for (const [label, script] of JSON.parse(process.env.TYPING_VARIANTS || '[]')) {
      const v = await runEditor(name, ext, text, script, place);
      console.log(`  ${label}: median ${f(v.median)}, p95 ${f(v.p95)}, max ${f(v.max)} (${v.keys} keys); ratio ${(v.median / bare.median).toFixed(2)}x`);
    }
    console.log(
      `${name}${ROUNDS > 1 ? ` (round ${round})` : ''}: bare CodeMirror median ${f(bare.median)}, p95 ${f(bare.p95)}, max ${f(bare.max)} (${bare.keys} keys); ` +
        `Torvane median ${f(editor.median)}, p95 ${f(editor.p95)}, max ${f(editor.max)} (${editor.keys} keys); ` +
        `ratio ${(editor.median / bare.median).toFixed(2)}x (p95 ${(editor.p95 / bare.p95).toFixed(2)}x)`,
    );
    if (marked) {
      console.log(
        `  bare CodeMirror colouring the same tokens with plain marks: median ${f(marked.median)}, p95 ${f(marked.p95)}, max ${f(marked.max)} (${marked.keys} keys); ` +
          `Torvane ratio ${(editor.median / marked.median).toFixed(2)}x (p95 ${(editor.p95 / marked.p95).toFixed(2)}x)`,
      );
    }
    // The program's editor is narrower than the bare page (the side column
    // takes a part) and its font is larger, so its long lines may overflow
    // where the bare page's do not: the same engine in a box of the editor's
    // size, font and wrap setting is the floor for that.
    const boxed = await runBare(bareExe, text, editor.box, place).catch((err) =>
      console.log(`  bare CodeMirror in the editor's box: no figures (${err.message})`),
    );
    if (boxed) {
      console.log(
        `  bare CodeMirror in the editor's box (${editor.box.width} px, ${editor.box.font.size} ${editor.box.font.family.split(',')[0]}, wrap ${editor.box.wrap ? 'on' : 'off'}): median ${f(boxed.median)}, p95 ${f(boxed.p95)}, max ${f(boxed.max)}; ` +
          `Torvane ratio ${(editor.median / boxed.median).toFixed(2)}x`,
      );
    }
  }
}
