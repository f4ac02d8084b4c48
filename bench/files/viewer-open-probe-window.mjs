// Where a first open of the huge-file viewer spends its time, in the real
// window: one fresh program per round opens a 100 MB file in the viewer,
// then another in the same program, and the page stamps, from the open's
// start, the back end's calls (the line count's, with its response and its
// body), the slices of the first page's document, the editor's and the
// controller's steps (the tab shown, the tab strip drawn and its scroll
// into view, which lays the page out), the animation frames and the web
// fonts that load.
//   --parts         the style and then the layout forced right after the tab
//                   is shown, the bar, the gutters and the text one at a time
//   --gaps          stretches of more than 4 ms in which a posted message
//                   waited for the page
//   --defer-scroll  the tab strip's scroll into view put off to the next frame
// JSC_logGC=1 prints the collector's cycles of each open. Prints the
// stamps and the load; asserts nothing. A diagnosis, not a benchmark.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/viewer-open-probe-window.mjs [rounds (2)] [--parts] [--gaps] [--defer-scroll]
import { closeSync, mkdtempSync, openSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';
import { loads as load } from '../kit.mjs';

const ROUNDS = Number(process.argv.find((a) => /^\d+$/.test(a)) || 2);
const SPLIT = process.argv.includes('--parts');

function makeFile(file, size) {
  let s = '';
  for (let i = 0; s.length < 1 << 20; i++) s += `line ${i} the quick brown fox jumps over the lazy dog ${i % 97}\n`;
  const block = Buffer.from(s);
  const fd = openSync(file, 'w');
  try {
    for (let written = 0; written < size; written += block.length) writeSync(fd, block, 0, Math.min(block.length, size - written));
  } finally {
    closeSync(fd);
  }
}

const PROBE = `
  const split = arguments[1];
  const deferScroll = arguments[3];
  const found = await app.sys.locate(arguments[0]);
  const fs = app.documents.nativeFs(found.drive);
  const stamps = [];
  const t0 = performance.now();
  const mark = (what) => stamps.push([what, +(performance.now() - t0).toFixed(1)]);
  const fetchBefore = window.fetch;
  window.fetch = function (url, init) {
    const p = fetchBefore.apply(this, arguments);
    const cmd = decodeURIComponent(String(url).split('/').pop());
    if (/scan_lines|read_range|stat/.test(cmd)) {
      mark('fetch ' + cmd);
      p.then((r) => {
        mark('response ' + cmd);
        const text = r.text;
        r.text = function () { return text.call(this).then((x) => { mark('body ' + cmd); return x; }); };
      }, () => {});
    }
    return p;
  };
  const wrap = (name, after, owner = app) => {
    const fn = owner[name];
    owner[name] = function (...args) {
      const label = name === 'emit' ? 'emit ' + args[0] : name;
      mark(label + ' start');
      try { return fn.apply(this, args); } finally { mark(label + ' end'); if (after) after(); }
    };
    return () => { owner[name] = fn; };
  };
  const undo = [
    wrap('showInPane', () => {
      const el = split && document.querySelector('.huge-wrap');
      if (!el) return;
      // A rectangle lays the whole page out; offsetHeight may not.
      const flush = (what) => { document.body.getBoundingClientRect(); document.querySelector('.tab.on')?.getBoundingClientRect(); mark(what); };
      getComputedStyle(el).color;
      mark('style of the viewer forced');
      const parts = [['bar', el.querySelector('.hv-bar')], ['gutters', el.querySelector('.cm-gutters')], ['text', el.querySelector('.cm-content')], ['editor', el.querySelector('.hv-ed')]];
      for (const [, p] of parts) if (p) p.style.display = 'none';
      flush('layout without the viewer');
      for (const [name, p] of parts.reverse()) {
        if (!p) continue;
        p.style.display = '';
        flush('layout with its ' + name);
      }
    }, app.panes),
    wrap('emit'),  // the controller's events, each by its name
    wrap('layoutPanes', undefined, app.panes),
    (() => {
      const siv = Element.prototype.scrollIntoView;
      Element.prototype.scrollIntoView = function (...args) {
        if (deferScroll) {
          requestAnimationFrame(() => { mark('deferred scrollIntoView start'); siv.apply(this, args); mark('deferred scrollIntoView end'); });
          return undefined;
        }
        mark('scrollIntoView start');
        try { return siv.apply(this, args); } finally { mark('scrollIntoView end'); }
      };
      return () => { Element.prototype.scrollIntoView = siv; };
    })(),
  ];
  const wrapOn = (obj, name, label) => {
    const fn = obj[name];
    obj[name] = function (...args) {
      mark(label + ' start');
      let r;
      try { r = fn.apply(this, args); } finally { mark(label + ' end'); }
      if (r && typeof r.then === 'function') r.then(() => mark(label + ' settled'), () => {});
      return r;
    };
    return () => { obj[name] = fn; };
  };
  undo.push(wrapOn(app.workbench, 'renderTabs', 'renderTabs'));
  undo.push(wrapOn(app.workbench, 'activate', 'activate'));
  undo.push(wrapOn(app.editor, 'applyDocLanguage', 'applyDocLanguage'));
  undo.push(wrapOn(app.documents, 'markSaved', 'markSaved'));
  const makeEditor = app.editor.makeEditor;
  app.editor.makeEditor = function (...args) {
    const ed = makeEditor.apply(this, args);
    for (const m of ['setValue', 'setLineNumberBase', 'setSelection']) wrapOn(ed, m, 'editor.' + m);
    const prepare = ed.prepareValue;
    ed.prepareValue = function (pieces, pause) {
      return prepare.call(this, pieces, async () => { mark('slice'); await pause(); });
    };
    return ed;
  };
  undo.push(() => { app.editor.makeEditor = makeEditor; });
  const fontsBefore = new Set([...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family + ' ' + f.weight + ' ' + f.unicodeRange.slice(0, 24)));
  if (arguments[2]) {
    const ch = new MessageChannel();
    let last = performance.now();
    ch.port1.onmessage = () => {
      const now = performance.now();
      if (now - last > 4) stamps.push(['busy from ' + (last - t0).toFixed(1), +(now - t0).toFixed(1)]);
      last = now;
      if (now - t0 < 400) ch.port2.postMessage(0);
    };
    ch.port2.postMessage(0);
  }
  let frames = 0;
  const tick = () => { mark('frame'); if (++frames < 4) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  const doc = await app.viewers.openViewer(fs, found.path.slice(0, -1), found.path.at(-1));
  mark('opened');
  while (doc.viewer.scanning) await doc.viewer.scanning;
  mark('counted');
  await new Promise((r) => setTimeout(r, 300));
  window.fetch = fetchBefore;
  for (const u of undo) u();
  const fonts = [...document.fonts].filter((f) => f.status !== 'unloaded' && !fontsBefore.has(f.family + ' ' + f.weight + ' ' + f.unicodeRange.slice(0, 24))).map((f) => f.family + ' ' + f.weight + ' ' + f.status);
  await app.closing.closeDoc(doc);
  return { stamps: stamps.sort((a, b) => a[1] - b[1]), fonts };
`;

const dir = mkdtempSync(join(tmpdir(), 'torvane-probe-viewer-'));
try {
  const files = [join(dir, 'a.log'), join(dir, 'b.log')];
  for (const f of files) makeFile(f, 100 * 1000 * 1000);
  for (let round = 0; round < ROUNDS; round++) {
    const app = await launchApp({ args: [], env: process.env.JSC_logGC ? { JSC_logGC: '1' } : {} });
    try {
      for (let i = 0; i < 200; i++) {
        if ((await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`)) === 'native') break;
        await new Promise((r) => setTimeout(r, 100));
      }
      for (const [k, f] of files.entries()) {
        const seen = app.stderr.length;
        const r = await page(app, PROBE, f, SPLIT, process.argv.includes('--gaps'), process.argv.includes('--defer-scroll'));
        if (process.env.JSC_logGC)
          console.log(
            app.stderr
              .slice(seen)
              .split('\n')
              .filter((l) => /GC/.test(l))
              .join('\n'),
          );
        console.log(`\nround ${round + 1}, ${k ? 'second' : 'first'} open (load ${load()})`);
        console.log('  ' + r.stamps.map(([w, t]) => `${t} ${w}`).join('\n  '));
        if (r.fonts.length) console.log('  fonts loaded: ' + r.fonts.join(', '));
      }
    } finally {
      await app.close();
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
