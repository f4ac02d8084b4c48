// Format code on 10 MB in the real window: Shift+Alt+F to the formatted text
// being in the document and painted (the "Formatting code" dialog and its
// slices included), beside `formatCode` of the same text in node in the same
// run, with the ratio. The inputs are real JavaScript of the page's packages
// and real C headers of this machine. The page's result is checked against
// node's. Prints figures; asserts nothing.
// Usage: node bench/views/format-window.mjs [megabytes, default 10]   (build first: scripts/build.sh)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { formatCode } from '../../web/format/formatter.js';
import { launchApp } from '../../tests/window/harness.mjs';
import { gather } from '../gather.mjs';
import { sleep, until } from '../../tests/wait-kit.mjs';
import { median } from '../kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const MB = 1024 * 1024;
const size = Number(process.argv[2] || 10) * MB;
const CTL = `const a = document.querySelector('#app').editorApp;`;

// FNV-1a over the UTF-16 code units; the page runs the same function.
const HASH = `(s) => { let h = 0x811c9dc5; for (let i = 0; i < s.length; i++) { h ^= s.charCodeAt(i); h = Math.imul(h, 0x01000193); } return h >>> 0; }`;
const hash = eval(HASH);

const poll = (app, script, what, ms = 900000, ...args) => until(() => app.script(script, ...args), what, ms, 100);

function nodeFormat(text, lang) {
  const times = [];
  let out = '';
  for (let i = 0; i < 3; i++) {
    const t0 = performance.now();
    out = formatCode(text, lang, 4);
    times.push(performance.now() - t0);
  }
  return { ms: median(times), out };
}

async function run(name, fileName, lang, text) {
  const work = mkdtempSync(join(tmpdir(), 'tv-format-bench-'));
  const file = join(work, fileName);
  writeFileSync(file, text);
  const node = nodeFormat(text, lang);
  const app = await launchApp({ args: [file] });
  try {
    await poll(app, `${CTL} return a.active?.name === arguments[0] && a.active.language === arguments[1]`, 'the document', 120000, fileName, lang);
    const before = await app.script(`${CTL} return (${HASH})(a.active.editor.getValue())`);
    await app.script(`${CTL}
      const now = () => performance.now();
      const doc = a.active;
      const w = window.__fm = { done: null, dialog: null };
      document.addEventListener('keydown', (e) => {
        if (!(e.shiftKey && e.altKey && e.key.toLowerCase() === 'f')) return;
        const t = now();
        const t0 = e.timeStamp > 0 && e.timeStamp <= t && t - e.timeStamp < 60000 ? e.timeStamp : t;
        const start = doc.changeCount || 0;
        const check = () => {
          if (w.dialog === null && document.querySelector('.prog-file')) w.dialog = now() - t0;
          if ((doc.changeCount || 0) === start) return requestAnimationFrame(check);
          const inDoc = now() - t0;
          setTimeout(() => (w.done = { inDoc, painted: now() - t0 }), 0);
        };
        requestAnimationFrame(check);
      }, true);
      doc.editor.focus();`);
    await sleep(1000);
    await app.chord('\uE008', '\uE00A', 'f');
    const got = await poll(app, `return window.__fm.done`, 'the formatted text');
    const dialog = await app.script(`return window.__fm.dialog`);
    const after = await app.script(`${CTL} return (${HASH})(a.active.editor.getValue())`);
    const toast = await app.script(`return [...document.querySelectorAll('.toast')].map((t) => t.textContent).join(' | ')`);
    return {
      name,
      mb: Buffer.byteLength(text) / MB,
      lines: text.split('\n').length - 1,
      node: node.ms,
      ...got,
      dialog,
      sameInput: before === hash(text),
      same: after === hash(node.out),
      toast,
    };
  } finally {
    await app.close();
    rmSync(work, { recursive: true, force: true });
  }
}

const inputs = [
  ['JavaScript of node_modules', 'big.js', 'javascript', gather([join(ROOT, 'node_modules')], ['.js'], size)],
  ['C headers of /usr/include', 'big.c', 'c', gather(['/usr/include'], ['.h'], size)],
];
for (const [name, fileName, lang, text] of inputs) {
  let r;
  try {
    r = await run(name, fileName, lang, text);
  } catch (err) {
    console.log(`${name}: no answer from the window (${err.message})`);
    continue;
  }
  console.log(
    `Format ${r.name}, ${r.mb.toFixed(2)} MB, ${r.lines} lines: Shift+Alt+F to the text in the document ${(r.inDoc / 1000).toFixed(2)} s, painted ${(r.painted / 1000).toFixed(2)} s` +
      ` (dialog shown after ${r.dialog == null ? 'n/a' : `${r.dialog.toFixed(0)} ms`});` +
      ` formatCode in node ${(r.node / 1000).toFixed(2)} s; ratio window/node ${(r.painted / r.node).toFixed(2)}x;` +
      ` result ${r.same ? 'equals' : 'DIFFERS FROM'} node's${r.sameInput ? '' : ' (the document held another text than the file)'}; toast "${r.toast}"`,
  );
}
