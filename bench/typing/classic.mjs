// Keystroke cost of the classic engine in headless Chromium.
//
//   node bench/typing/classic.mjs [keys per size, default 60] [--window]
//
// With --window it runs in the real program's window (WebKitGTK under its
// own Xvfb; build the program first) instead of headless Chromium, on the
// classic engine the setting "editorEngine" chooses.
//
// For C texts of 10,000, 100,000 and 200,000 lines (the engine's line limit;
// short lines keep the 200,000-line text under its 4,000,000-character
// limit, so it is still highlighted), it types characters in the middle of
// the view through the editing command a key press runs and times each one
// until the second animation frame after it, that is until the frame with
// the new text is painted. Beside it, the same keys in a plain text area
// holding the same text (the control the engine stands on, with nothing
// drawn over it), and one whole-text redraw: every line tokenized and the
// whole layer rebuilt, as a renderer without a line window would do on each
// keystroke. Prints medians and 99th percentiles in milliseconds and the
// ratio to the plain text area. A benchmark: it asserts nothing.
import { sleep, until } from '../../tests/wait-kit.mjs';
import { median, percentile } from '../kit.mjs';

const args = process.argv.slice(2);
const inWindow = args.includes('--window');
const keys = Number(args.find((a) => /^\d+$/.test(a)) || 60);
const SIZES = [10000, 100000, 200000];

// Runs in the page. `mods` holds the engine class and, in Chromium, the
// tokenizer and line pieces for the whole-text redraw.
async function measure({ sizes, keys }, mods) {
  const { ClassicEditor, tokenizeDocument, lineSegments } = mods;
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const shapes = ['int a%;', '  b% = f(%);', '/* c% */', 'x% += 2;', '}', 'if (y%) {', '  // z%', 'return %;'];
  const makeText = (n) => Array.from({ length: n }, (_, i) => shapes[i % shapes.length].replaceAll('%', String(i % 997))).join('\n');
  const host = document.createElement('div');
  host.className = 'editor-host';
  host.style.cssText = 'position:fixed;left:0;top:0;width:1000px;height:700px;z-index:50';
  document.body.append(host);

  // Types `keys` characters at the caret and times each to its painted frame.
  async function typeKeys(ta) {
    const times = [];
    for (let i = 0; i < keys; i++) {
      const t0 = performance.now();
      document.execCommand('insertText', false, 'q');
      await frame();
      times.push(performance.now() - t0);
    }
    return times;
  }

  const out = [];
  for (const n of sizes) {
    const text = makeText(n);
    const mid = text.indexOf('\n', Math.floor(text.length / 2)) + 1;

    // The plain text area.
    const plain = document.createElement('textarea');
    plain.className = 'ed-ta';
    plain.setAttribute('wrap', 'off');
    plain.style.cssText = 'position:absolute;inset:0;width:100%;height:100%;white-space:pre';
    host.replaceChildren(plain);
    plain.value = text;
    plain.focus();
    plain.setSelectionRange(mid, mid);
    plain.scrollTop = (text.slice(0, mid).split('\n').length - 10) * 23;
    await frame();
    const plainTimes = await typeKeys(plain);

    // The classic engine.
    host.replaceChildren();
    const ed = new ClassicEditor(host, {});
    host.append(ed.el);
    ed.setLanguage('c');
    let t0 = performance.now();
    ed.setValue(text);
    await frame();
    const setValueMs = performance.now() - t0;
    const line = text.slice(0, mid).split('\n').length;
    ed.gotoLine(line, 3);
    await frame();
    const edTimes = await typeKeys(ed.ta);

    // One whole-text redraw of the layer.
    if (!tokenizeDocument) {
      ed.dispose();
      out.push({
        lines: n,
        chars: text.length,
        setValueMs,
        engine: edTimes,
        plain: plainTimes,
        wholeMs: NaN,
      });
      continue;
    }
    t0 = performance.now();
    const doc = tokenizeDocument('c', ed.getValue());
    const frag = document.createDocumentFragment();
    doc.texts.forEach((lineText, i) => {
      if (i) frag.append('\n');
      for (const [cls, s] of lineSegments(lineText, doc.lines[i], 4, false)) {
        if (!cls) frag.append(s);
        else {
          const span = document.createElement('span');
          span.className = cls;
          span.textContent = s;
          frag.append(span);
        }
      }
    });
    const pre = document.createElement('pre');
    pre.className = 'ed-hl';
    pre.append(frag);
    host.append(pre);
    void pre.offsetHeight;
    await frame();
    const wholeMs = performance.now() - t0;
    pre.remove();
    ed.dispose();

    out.push({
      lines: n,
      chars: text.length,
      setValueMs,
      engine: edTimes,
      plain: plainTimes,
      wholeMs,
    });
  }
  return out;
}

let results;
let close;
if (inWindow) {
  const { launchApp } = await import('../../tests/window/harness.mjs');
  const app = await launchApp();
  close = () => app.close();
  const ready = (script) => until(() => app.script(script), `\`${script}\``, 60000, 100);
  await ready("return document.querySelector('#app')?.dataset.boot === 'native'");
  await app.script("localStorage.setItem('torvane.editorEngine', JSON.stringify('classic')); location.reload(); return true;");
  await sleep(500);
  await ready("return !!document.querySelector('.ed .ed-ta') && document.activeElement?.id === 'app'");
  // The run outlasts one driver call: start it, then ask for the result.
  await app.script(`window.__bench = null;
    const ClassicEditor = document.querySelector('#app').editorApp.active.editor.constructor;
    (${measure.toString()})(${JSON.stringify({ sizes: SIZES, keys })}, { ClassicEditor })
      .then((r) => { window.__bench = r; }, (e) => { window.__bench = { error: String(e) }; });
    return true;`);
  // A long key can hold the page for longer than one driver call waits.
  const poll = () => app.script('return window.__bench').catch(() => null);
  while (!(results = await poll())) await sleep(2000);
  if (results.error) throw new Error(results.error);
} else {
  const { startSite } = await import('../../tests/browser/harness.mjs');
  const site = await startSite();
  close = () => site.close();
  const page = await site.newPage();
  await page.goto(site.url + '/index.html');
  await page.waitForFunction(() => ['browser', 'native', 'failed'].includes(document.querySelector('#app')?.dataset.boot));
  // An expression evaluated by the driver, so the page's script policy does not apply.
  results = await page.evaluate(`(async () => {
    const mods = {
      ...(await import('/src/editor/classic.js')),
      ...(await import('/src/editor/highlight/index.js')),
      ...(await import('/src/editor/classic-lines.js')),
    };
    return (${measure.toString()})(${JSON.stringify({ sizes: SIZES, keys })}, mods);
  })()`);
}

// The page answers each key's time; the figures are the kit's.
const figures = (times) => ({ median: median(times), p99: percentile(times, 99) });
for (const r of results) Object.assign(r, { engine: figures(r.engine), plain: figures(r.plain) });
const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-').padStart(8);
const where = inWindow ? 'the real window (WebKitGTK)' : 'headless Chromium';
console.log(`classic engine, ${keys} keys per size, ${where}; ms from the key's edit to its painted frame`);
console.log('    lines      chars  engine med  engine p99  textarea med  textarea p99  ratio med  whole redraw  setValue');
for (const r of results) {
  console.log(
    `${String(r.lines).padStart(9)} ${String(r.chars).padStart(10)}    ${f(r.engine.median)}    ${f(r.engine.p99)}      ${f(r.plain.median)}      ${f(r.plain.p99)}   ${(r.engine.median / r.plain.median).toFixed(2).padStart(8)}      ${f(r.wholeMs)}  ${f(r.setValueMs)}`,
  );
}
await close();
