// Opening text files of 10, 100 and 250 MB into the editor of the running
// app (to the first painted lines, and to an editor that takes a keystroke)
// beside cat of the same file; saving 1 MB and 100 MB (when those sizes are
// asked for) beside cp + sync, and the keystroke latency while that save
// runs. Prints figures; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/files/documents.mjs [sizes in MB...]
import { execFileSync } from 'node:child_process';
import { openSync, writeSync, closeSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';
import { median } from '../kit.mjs';

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const MB = 1000 * 1000;
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const fmt = (s) => `${s.toFixed(3)} s`.padStart(9);

// A text file of numbered lines of about 60 characters.
function writeText(file, bytes) {
  const fd = openSync(file, 'w');
  let line = 0;
  let written = 0;
  while (written < bytes) {
    let block = '';
    while (block.length < 1 << 20) block += `line ${++line} the quick brown fox jumps over the lazy dog ${line % 97}\n`;
    const buf = Buffer.from(block.slice(0, Math.min(block.length, bytes - written)));
    writeSync(fd, buf);
    written += buf.length;
  }
  closeSync(fd);
}

function timeShell(script, ...args) {
  const t0 = process.hrtime.bigint();
  execFileSync('sh', ['-c', script, 'sh', ...args]);
  return seconds(t0);
}

// Runs a body in the page without holding the driver's script time limit:
// it is started, then its result is polled.

// In the page: opens a file, answers the large-file question with "Open in
// the editor", and times the first painted lines and the first keystroke.
const OPEN = `
  const where = await app.sys.locate(arguments[0]);
  const name = where.path[where.path.length - 1];
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const answer = new MutationObserver(() => {
    const b = [...document.querySelectorAll('.overlay .dlg-btns button')].find((x) => x.textContent === 'Open in the editor');
    if (b) b.click();
  });
  answer.observe(document.body, { childList: true, subtree: true });
  const t0 = performance.now();
  let painted = 0;
  const watch = (async () => {
    for (;;) {
      await frame();
      const doc = app.active;
      if (doc && doc.name === name && document.querySelector('.pane-0 .cm-line')?.textContent.startsWith('line 1 ')) {
        painted = performance.now() - t0;
        return;
      }
    }
  })();
  await app.opening.openNativeFile(app.documents.nativeFs(where.drive), where.path.slice(0, -1), name);
  await watch;
  const ed = app.active.editor;
  ed.setSelection(0);
  ed.insertText('x');
  await frame();
  const editable = performance.now() - t0;
  ed.undo();
  answer.disconnect();
  return { painted: painted / 1000, editable: editable / 1000, length: ed.getValue().length };
`;

// In the page: one edit, then a save while a keystroke goes in every 20 ms,
// each timed from the insert to the next painted frame. arguments[0] is the
// way: "lines" (the web process makes the bytes from the engine's lines;
// "backup" the same with a session backup of the text begun 50 ms before),
// "text" (the text joined into one string, its bytes made in the web
// process) or "page" (the page encodes it, as where the web process cannot).
const SAVE = `
  const doc = app.active;
  const way = arguments[0];
  const pageEncodes = way === 'page';
  if (way !== 'lines' && way !== 'backup') Object.defineProperty(doc.vfs, 'writesLines', { value: false, configurable: true });
  if (pageEncodes) Object.defineProperty(doc.vfs, 'writesText', { value: false, configurable: true });
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  doc.editor.setSelection(0);
  doc.editor.insertText('y');
  await frame();
  const lat = [];
  let saving = true;
  const keys = (async () => {
    while (saving) {
      const t = performance.now();
      doc.editor.insertText('k');
      await frame();
      lat.push(performance.now() - t);
      await new Promise((r) => setTimeout(r, 20));
    }
  })();
  // Where the save's time goes: the text read, the file layer's calls, and
  // the rest. The disk check runs while the text is read and encoded, so
  // its time holds theirs.
  const spent = { text: 0, stat: 0, write: 0, read: 0, stats: 0, reads: 0 };
  const timed = (obj, name, key, count) => {
    const own = obj[name];
    obj[name] = function (...args) {
      const t = performance.now();
      if (count) spent[count] += 1;
      const out = own.apply(this, args);
      if (!out || typeof out.then !== 'function') {
        spent[key] += performance.now() - t;
        return out;
      }
      return out.finally(() => (spent[key] += performance.now() - t));
    };
    return () => delete obj[name];
  };
  const undo = [
    timed(doc.editor, 'getValue', 'text'),
    timed(doc.vfs, 'stat', 'stat', 'stats'),
    timed(doc.vfs, 'write', 'write'),
    timed(doc.vfs, 'readBytes', 'read', 'reads'),
  ];
  // "backup": a session backup of the same text is under way when the key comes.
  let backup = null;
  if (way === 'backup') {
    backup = app.session.saveSessionNow();
    await new Promise((r) => setTimeout(r, 50));
  }
  const t0 = performance.now();
  const ok = await app.saving.saveDoc(doc);
  const save = (performance.now() - t0) / 1000;
  undo.forEach((f) => f());
  await backup;
  delete doc.vfs.writesLines;
  if (pageEncodes) delete doc.vfs.writesText;
  saving = false;
  await keys;
  lat.sort((a, b) => a - b);
  const idle = [];
  for (let i = 0; i < 20; i++) {
    const t = performance.now();
    doc.editor.insertText('k');
    await frame();
    idle.push(performance.now() - t);
  }
  idle.sort((a, b) => a - b);
  return { ok, save, spent, lat, idle };
`;

const app = await launchApp();
try {
  for (let i = 0; i < 200; i++) {
    if ((await app.script(`return document.querySelector('#app')?.dataset.boot`)) === 'native') break;
    await new Promise((r) => setTimeout(r, 100));
  }
  console.log('open into the editor          painted     editable   cat        editable/cat');
  for (const mb of sizes.length ? sizes : [10, 100, 250]) {
    const file = join(app.home, `text-${mb}.txt`);
    writeText(file, mb * MB);
    timeShell(`cat "$1" > /dev/null`, file); // warm the page cache
    const cat = timeShell(`cat "$1" > /dev/null`, file);
    const r = await page(app, OPEN, file);
    console.log(
      `${String(mb).padStart(4)} MB${' '.repeat(21)}${fmt(r.painted)}  ${fmt(r.editable)}  ${fmt(cat)}  ${(r.editable / cat).toFixed(0).padStart(8)}x`,
    );
    if (mb === 100 || mb === 1) {
      // Rounds of cp + sync and a save each way, side by side, in turns.
      const copy = join(app.home, 'by-cp.txt');
      const rounds = Number(process.env.SAVE_ROUNDS || 3);
      const ways = [
        ['lines', 'web process, lines'],
        ['backup', 'lines, backup running'],
        ['text', 'web process, joined'],
        ['page', 'page encodes'],
      ];
      const runs = { cp: [], lines: [], backup: [], text: [], page: [] };
      const ms = (x) => `${Math.round(x)} ms`;
      for (let round = 0; round < rounds; round++) {
        const cp = timeShell(`cp "$1" "$2" && sync "$2"`, file, copy);
        rmSync(copy);
        runs.cp.push(cp);
        const order = ways.map((_, i) => ways[(i + round) % ways.length]);
        for (const [way, what] of order) {
          const raw = await page(app, SAVE, way);
          // The page answers each key's time; the figures are the kit's.
          const s = { ...raw, keys: raw.lat.length, median: median(raw.lat) || 0, max: raw.lat.length ? Math.max(...raw.lat) : 0, idle: median(raw.idle) };
          const p = s.spent;
          runs[way].push(s.save);
          console.log(
            `  round ${round + 1} ${what.padEnd(20)} ${fmt(s.save)} (written: ${s.ok}) = ${(s.save / cp).toFixed(2)}x cp + sync ${fmt(cp)}; ` +
              `text joined ${ms(p.text)}, stat ${ms(p.stat)} (runs beside the encoding), write ${ms(p.write)}` +
              `${way === 'page' ? '' : ' (with the encoding)'}; keys ${s.keys}, median ${s.median.toFixed(1)} ms, worst ${s.max.toFixed(1)} ms`,
          );
        }
      }
      const cp = median(runs.cp);
      const of = (way) => `${fmt(median(runs[way]))} (${(median(runs[way]) / cp).toFixed(2)}x)`;
      console.log(
        `save ${mb} MB, medians of ${rounds}: web process from lines ${of('lines')}, the same with a backup running ${of('backup')}, joined ${of('text')}, ` +
          `page encodes ${of('page')}, cp + sync ${fmt(cp)} (goal 3x)`,
      );
    }
    await page(app, `app.active.dirty = false; await app.closing.closeDoc(app.active); return null;`);
    rmSync(file);
  }
} finally {
  await app.close();
}
