// The read-only viewers, printing and HTML export in the real window: a
// 3 GiB file (text, a sparse run of zero bytes, text) opens at once in the
// huge-file viewer, goes to its end, to a line past the hole once counted,
// finds forward and backward and stops a search on Escape; closing its tab
// stops the scan. A small binary file in the hex viewer: rows, a Shift
// selection, Copy hex, the offset box. Export as HTML writes the page to
// disk and asks before replacing it; `/p` prints the file after opening it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, ftruncateSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { harness, why, sleep, ctl, idle, ready, untilEqual as until } from './page-kit.mjs';
const toast = `return document.querySelector('.toast')?.textContent ?? ''`;

// Lines of the big file: a head of text, a hole of zero bytes, a tail of text.
const HEAD = 100000;
const TAIL = 100000;
const SIZE = 3 * 1024 ** 3;
const headLine = (i) => `L${String(i).padStart(7, '0')} the quick brown fox\n`;
const tailLine = (k) => `T${String(k).padStart(7, '0')} jumps over the dog\n`;

function makeBigFile(file) {
  let head = '';
  for (let i = 1; i <= HEAD; i++) head += headLine(i);
  let tail = '\n';
  for (let k = 1; k <= TAIL; k++) tail += tailLine(k);
  const fd = openSync(file, 'w');
  try {
    writeSync(fd, Buffer.from(head), 0, head.length, 0);
    ftruncateSync(fd, SIZE);
    writeSync(fd, Buffer.from(tail), 0, tail.length, SIZE - tail.length);
  } finally {
    closeSync(fd);
  }
  return { headBytes: head.length, tailStart: SIZE - tail.length };
}

describe('viewers, printing and export in the window', { skip: harness ? false : why }, () => {
  let dir;
  before(() => {
    dir = mkdtempSync(join(tmpdir(), 'torvane-viewers-'));
  });
  after(() => {
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test('a 3 GiB file in the huge-file viewer: first page, end, go to line, find, stop, close', async () => {
    const file = join(dir, 'big.log');
    const { tailStart } = makeBigFile(file);
    const app = await harness.launchApp({ args: [] });
    try {
      await ready(app);
      // The size question offers only the viewer above 256 MiB.
      ctl(app, `app.opening.openAbsolutePath(arguments[0]);`, file);
      await until(
        app,
        `return [...document.querySelectorAll('.overlay button')].some((b) => b.textContent === 'Open in the viewer')`,
        true,
        'the size question',
      );
      await ctl(app, `[...document.querySelectorAll('.overlay button')].find((b) => b.textContent === 'Open in the viewer').click();`);
      const first = await until(
        app,
        `const d = app.active; if (!d || !d.viewer || !d.viewer.page) return null;
         const ed = d.editor; return { name: d.name, readOnly: ed.isReadOnly(), line1: ed.getValue().split('\\n')[0], start: d.viewer.page.start,
           base: d.viewer.base, shown: !!document.querySelector('.huge-wrap .hv-bar'), kind: d.viewer.encodingLabel,
           gutter: document.querySelector('.huge-wrap .cm-lineNumbers .cm-gutterElement:nth-child(2)')?.textContent ?? '' };`,
        undefined,
        'the first page',
      );
      assert.deepEqual(first, { name: 'big.log', readOnly: true, line1: headLine(1).trimEnd(), start: 0, base: 1, shown: true, kind: 'UTF-8', gutter: '1' });
      assert.match(await app.script(`return document.querySelector('.hv-size').textContent`), /^3\.00 GB · UTF-8$/);
      assert.match(await app.script(`return document.querySelector('.status, #app').textContent`), /read-only viewer/);

      // "End of the file": the last page, the caret at its end.
      await ctl(app, `document.querySelector('.hv-bar button[title="End of the file"]').click();`);
      const end = await until(
        app,
        `const v = app.active.viewer; if (v.page.end !== ${SIZE}) return null; const ed = v.editor; const text = ed.getValue();
         return { lastLine: text.split('\\n').at(-2), caretAtEnd: ed.selectionStart() === text.length && ed.selectionEnd() === text.length };`,
        undefined,
        'the last page',
      );
      assert.deepEqual(end, { lastLine: tailLine(TAIL).trimEnd(), caretAtEnd: true });

      // The scan counts the whole file; the page's line numbers follow.
      const lines = HEAD + TAIL + 2;
      await until(app, `const v = app.active.viewer; return v.index.done(v.src.size) && v.base > 0 && !v.scanning`, true, 'the line count', 180000);
      const info = await ctl(app, `return document.querySelector('.hv-info').textContent`);
      const grouped = (n) => ctl(app, `return Number(args[0]).toLocaleString()`, n);
      assert.ok(info.startsWith(`${await grouped(lines)} lines · bytes`), info);

      // Go to a line past the hole: the line box, Enter.
      const target = HEAD + 1 + 50000;
      await app.typeKeys('.hv-line', `${target}\uE007`);
      const went = await until(
        app,
        `const v = app.active.viewer; const ed = v.editor; const at = ed.selectionStart(); const text = ed.getValue();
         const line = text.slice(at, text.indexOf('\\n', at)); return line.startsWith('T0050000') ? { line, status: v.lineLabel(ed.status()) } : null;`,
        undefined,
        'the line after the hole',
      );
      assert.equal(went.line, tailLine(50000).trimEnd());
      assert.equal(went.status, `Ln ${await grouped(target)}, Col 1`);

      // Find forward, then backward over the hole to the head.
      await ctl(app, `document.querySelector('.hv-bar button[title="Start of the file"]').click();`);
      await until(app, `return app.active.viewer.page.start`, 0, 'the first page again');
      await app.typeKeys('.hv-find', 'T0099990\uE007');
      const found = await until(
        app,
        `const v = app.active.viewer; const ed = v.editor; const a = ed.selectionStart(), b = ed.selectionEnd();
         return b > a ? { text: ed.getValue().slice(a, b), byte: v.byteOf(a) } : null;`,
        undefined,
        'the match near the end',
        180000, // a scan of 3 GiB, on a machine that may be busy
      );
      assert.deepEqual(found, { text: 'T0099990', byte: tailStart + 1 + 99989 * tailLine(1).length });
      await ctl(app, `const box = document.querySelector('.hv-find'); box.value = 'L0000042';`);
      await ctl(app, `document.querySelector('.hv-bar button[title="Find previous (Shift+F3)"]').click();`);
      const back = await until(
        app,
        `const v = app.active.viewer; const ed = v.editor; const a = ed.selectionStart(), b = ed.selectionEnd();
         const t = ed.getValue().slice(a, b); return t === 'L0000042' ? { byte: v.byteOf(a), start: v.page.start } : null;`,
        undefined,
        'the match in the head',
        180000, // back over the whole 3 GiB, on a machine that may be busy
      );
      assert.deepEqual(back, { byte: 41 * headLine(1).length, start: 0 });

      // A search for a text that is nowhere, stopped with Escape.
      await ctl(app, `document.querySelector('.hv-find').value = '';`);
      await app.typeKeys('.hv-find', 'not-in-this-file\uE007');
      await until(app, `return !document.querySelector('.hv-stop').hidden`, true, 'the stop button');
      await app.keys('\uE00C');
      assert.equal(await until(app, toast, 'Search stopped.', 'the stop toast'), 'Search stopped.');
      assert.equal(await ctl(app, `return document.querySelector('.hv-stop').hidden`), true);

      // Closing the tab of a viewer whose scan runs stops the scan.
      await ctl(app, `app.closing.closeDoc(app.active);`);
      await ctl(app, `app.opening.openAbsolutePath(arguments[0]);`, file);
      await until(
        app,
        `return [...document.querySelectorAll('.overlay button')].some((b) => b.textContent === 'Open in the viewer')`,
        true,
        'the size question again',
      );
      await ctl(app, `[...document.querySelectorAll('.overlay button')].find((b) => b.textContent === 'Open in the viewer').click();`);
      await until(app, `const v = app.active?.viewer; return !!(v && v.scanning && v.index.scanned > 0);`, true, 'a running scan');
      const stopped = await ctl(
        app,
        `const v = app.active.viewer; window.__closedViewer = v; await app.closing.closeDoc(app.active);
         await new Promise((r) => setTimeout(r, 1500)); const a = v.index.scanned;
         await new Promise((r) => setTimeout(r, 1000));
         return { closed: v.closed, running: v.scanning !== null, moved: v.index.scanned !== a, viewers: app.docs.filter((d) => d.viewer).length, at: a };`,
      );
      // Where the scan stood is only told: on an idle machine with the file
      // in memory it may reach the end of the 3 GiB during the close itself.
      const { at, ...state } = stopped;
      assert.deepEqual(state, { closed: true, running: false, moved: false, viewers: 0 }, `the scan stood at ${at} of ${SIZE}`);
    } finally {
      await app.close();
      rmSync(file, { force: true });
    }
  });

  test('the back end counts the lines of a table of files exactly as the page counts their bytes', async () => {
    const lines = (n, end = '\n') => Array.from({ length: n }, (_, i) => `line ${i} ${'é'.repeat(i % 5)}`).join(end) + end;
    const le = (text) => Buffer.from(text, 'utf16le');
    const be = (text) => Buffer.from(text, 'utf16le').swap16();
    // CR LF pairs cut by the page's 8 MiB piece and by the back end's 1 MiB read.
    const edges = Buffer.alloc(9 * 1024 * 1024 + 5, 'x');
    for (let i = 40; i < edges.length; i += 97) edges[i] = 0x0a;
    for (const at of [1024 * 1024, 8 * 1024 * 1024]) {
      edges[at - 1] = 0x0d;
      edges[at] = 0x0a;
    }
    const files = {
      'empty.txt': Buffer.alloc(0),
      'lf.txt': Buffer.from(lines(2500)),
      'cr.txt': Buffer.from(lines(2500, '\r')),
      'crlf.txt': Buffer.from(lines(2500, '\r\n')),
      'mixed.txt': Buffer.from(lines(1200, '\r\n') + lines(1200, '\r') + lines(1200)),
      'no-final-end.txt': Buffer.from(lines(2001).slice(0, -1)),
      'exactly-1000.txt': Buffer.from(lines(1000)),
      'exactly-1001.txt': Buffer.from(lines(1001)),
      'invalid.txt': Buffer.concat(Array.from({ length: 2200 }, (_, i) => Buffer.from([0xff, 0xc3, 0x28, 0x80 + (i % 60), 0x0a]))),
      'utf16le-mark.txt': Buffer.concat([Buffer.from([0xff, 0xfe]), le(lines(2300, '\r\n') + 'ੁĊ\n'.repeat(1500))]),
      'utf16be-mark.txt': Buffer.concat([Buffer.from([0xfe, 0xff]), be(lines(2300) + 'ੁĊ\n'.repeat(1500))]),
      'utf16le-no-mark.txt': le(lines(3100)),
      'piece-edges.txt': edges,
    };
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
    const app = await harness.launchApp({ args: [] });
    try {
      await ready(app);
      const results = await ctl(
        app,
        `const out = {};
         for (const name of args[1]) {
           const [found] = await window.__TORVANE__.invoke('fs_locate', { paths: [args[0] + '/' + name] });
           const fs = app.documents.nativeFs(found.drive);
           const doc = await app.viewers.openViewer(fs, found.path.slice(0, -1), name);
           const v = doc.viewer;
           while (v.scanning) await v.scanning;
           const pick = (ix) => ({ marks: ix.marks, breaks: ix.breaks, scanned: ix.scanned });
           // The page's own count over the same bytes, without the back end.
           const old = new v.index.constructor(v.encoding);
           await old.extend({ size: v.src.size, read: v.src.read });
           out[name] = { native: typeof v.src.scanLines === 'function', encoding: v.encoding, viewer: pick(v.index), page: pick(old) };
           await app.closing.closeDoc(doc);
         }
         return out;`,
        dir,
        Object.keys(files),
      );
      for (const [name, r] of Object.entries(results)) {
        assert.equal(r.native, true, name);
        assert.deepEqual(r.viewer, r.page, `${name} (${r.encoding})`);
        assert.equal(r.viewer.scanned, files[name].length, name);
      }
      assert.equal(results['utf16le-no-mark.txt'].encoding, 'utf-16le');
      assert.equal(results['cr.txt'].viewer.breaks, 0);
      assert.deepEqual(results['exactly-1000.txt'].viewer.marks.length, 2);
    } finally {
      await app.close();
    }
  });

  test('a small binary file in the hex viewer: rows, Shift selection, Copy hex, the offset box', async () => {
    const file = join(dir, 'data.bin');
    const bytes = Buffer.alloc(40);
    for (let i = 0; i < 40; i++) bytes[i] = i;
    bytes[16] = 0x48;
    bytes[17] = 0x49;
    writeFileSync(file, bytes);
    const app = await harness.launchApp({ args: [file] });
    try {
      // It holds zero bytes: the start waits on the binary-file question; read-only text it is.
      await until(app, `return document.querySelector('.dlg-title-text')?.textContent ?? null`, 'Binary file', 'the binary-file question');
      await ctl(app, `[...document.querySelectorAll('.dlg-btns .btn')].find((b) => b.textContent === 'Open read-only').click();`);
      await ready(app);
      await until(app, `return app.active?.name ?? null`, 'data.bin', 'the file in the editor');
      // Ctrl+H opens the active document's file as hex.
      await ctl(app, `app.commands.exec('file.viewHex');`);
      const dump = await until(
        app,
        `const d = app.active; if (!d?.hex?.page) return null; const rows = [...document.querySelectorAll('.hex-wrap .hex-row')];
         return { per: d.hex.perRow, rows: rows.length, first: rows[0].querySelector('.hex-off').textContent,
           cells: document.querySelectorAll('.hex-byte:not(.hex-gap)').length, ascii: rows.map((r) => r.querySelector('.hex-ascii').textContent).join(''),
           overflow: document.querySelector('.hex-dump').scrollWidth - document.querySelector('.hex-dump').clientWidth, status: document.querySelector('.st-lncol').textContent };`,
        undefined,
        'the dump',
      );
      assert.equal(dump.cells, 40);
      assert.equal(dump.first, '00000000');
      assert.equal(dump.rows, Math.ceil(40 / dump.per));
      assert.ok(dump.per >= 4 && dump.per % 4 === 0, `bytes per row ${dump.per}`);
      assert.ok(dump.overflow <= 1, `overflow ${dump.overflow}`);
      assert.equal(dump.ascii.slice(16, 18), 'HI');
      assert.equal(dump.status, '0x00000000');

      // A press on byte 16, Shift and a press on byte 17, Copy hex.
      await ctl(
        app,
        `const cell = (i) => document.querySelector('.hex-byte[data-i="' + i + '"]');
         cell(16).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
         window.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
         cell(17).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, shiftKey: true }));
         window.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));`,
      );
      const sel = await ctl(
        app,
        `return { info: document.querySelector('.hex-wrap .hv-info').textContent, marked: [...document.querySelectorAll('.hex-sel')].map((c) => c.dataset.i),
           copy: [...document.querySelectorAll('.hex-wrap button')].filter((b) => b.textContent.startsWith('Copy ') && !b.disabled).length };`,
      );
      assert.deepEqual(sel, { info: 'Selected: 2 bytes · 0x00000010–0x00000011', marked: ['16', '17'], copy: 2 });
      const copied = await ctl(
        app,
        `const out = []; const v = app.active.hex; const keep = v.host.copy; v.host.copy = (text, what) => { out.push([text, what]); return keep(text, what); };
         [...document.querySelectorAll('.hex-wrap button')].find((b) => b.textContent === 'Copy hex').click();
         [...document.querySelectorAll('.hex-wrap button')].find((b) => b.textContent === 'Copy ASCII').click();
         v.host.copy = keep; return out;`,
      );
      assert.deepEqual(copied, [
        ['48 49', 'hex'],
        ['HI', 'ASCII'],
      ]);
      assert.match(await until(app, toast, undefined, 'the copy toast'), /^Copied: ASCII$|could not|clipboard/i);

      // The offset box: hexadecimal, a mistake, the size.
      await app.typeKeys('.hex-offbox', '0x1F\uE007');
      assert.equal(
        await until(app, `return document.querySelector('.hex-wrap .hv-info').textContent`, 'Selected: 1 byte · 0x0000001f–0x0000001f', 'byte 31'),
        'Selected: 1 byte · 0x0000001f–0x0000001f',
      );
      await ctl(app, `document.querySelector('.hex-offbox').value = '';`);
      await app.typeKeys('.hex-offbox', 'abc\uE007');
      assert.equal(await until(app, toast, 'Type a byte offset.', 'the offset complaint'), 'Type a byte offset.');
      await ctl(app, `document.querySelector('.hex-offbox').value = '';`);
      await app.typeKeys('.hex-offbox', '40\uE007');
      assert.equal(await until(app, toast, 'The file has 40 bytes.', 'the size message'), 'The file has 40 bytes.');
      // A command that would change the text is refused with the viewer's sentence.
      await ctl(app, `app.commands.exec('lines.sortAsc');`);
      assert.equal(
        await until(app, toast, 'This tab is the read-only hex viewer: open the file in the editor to change it.', 'the refusal'),
        'This tab is the read-only hex viewer: open the file in the editor to change it.',
      );
    } finally {
      await app.close();
    }
  });

  test('Export as HTML writes the page beside the file and asks before replacing it', async () => {
    const file = join(dir, 'notes.js');
    writeFileSync(file, 'const a = "<b>&amp;</b>";\n// done\n');
    const app = await harness.launchApp({ args: [file] });
    const out = join(dir, 'notes.html');
    try {
      await ready(app);
      await until(app, `return app.active?.name ?? null`, 'notes.js', 'the file');
      const exportOnce = async (answer) => {
        await ctl(app, `app.commands.exec('file.exportHtml');`);
        await until(app, `return document.querySelector('.fb-dlg .fb-name input')?.value ?? null`, 'notes.html', 'the proposed name');
        await ctl(app, `document.querySelector('.fb-dlg .fb-btns .btn.primary').click();`);
        if (answer) {
          await until(app, `return [...document.querySelectorAll('.overlay button')].some((b) => b.textContent === 'Replace')`, true, 'the replace question');
          await ctl(app, `[...document.querySelectorAll('.overlay button')].find((b) => b.textContent === arguments[0]).click();`, answer);
        }
      };
      await exportOnce(null);
      assert.equal(await until(app, toast, 'Exported to notes.html.', 'the export toast'), 'Exported to notes.html.');
      const html = readFileSync(out, 'utf8');
      assert.match(html, /^<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n<title>notes\.js<\/title>/);
      assert.ok(html.includes('&quot;&lt;b&gt;&amp;amp;&lt;/b&gt;&quot;'), 'the text is escaped');
      assert.ok(!html.includes('<b>'), 'no markup from the text');
      assert.match(html, /<span class="t-keyword">const<\/span>/);

      writeFileSync(out, 'keep me');
      await exportOnce('Cancel');
      await idle(app);
      assert.equal(readFileSync(out, 'utf8'), 'keep me');
      await ctl(app, `document.querySelector('.toast').textContent = '';`);
      await exportOnce('Replace');
      assert.equal(await until(app, toast, 'Exported to notes.html.', 'the second export'), 'Exported to notes.html.');
      assert.equal(readFileSync(out, 'utf8'), html);
    } finally {
      await app.close();
    }
  });

  test('torvane /p file.c prints the file after opening it', async () => {
    const file = join(dir, 'main.c');
    writeFileSync(file, 'int main(void) { return 0; }\n');
    const app = await harness.launchApp({ args: ['/p', file] });
    try {
      await ready(app);
      await until(app, `return app.active?.name ?? null`, 'main.c', 'the file');
      let windows = 0;
      for (let i = 0; i < 100 && windows === 0; i++) {
        await sleep(200);
        windows = await app.countWindows('Print');
      }
      assert.equal(windows, 1, 'the print dialog');
      const printed = await ctl(
        app,
        `const box = document.getElementById('tv-print'); return box ? { count: document.querySelectorAll('#tv-print').length,
           code: box.querySelector('pre.tv-code').textContent, numbered: box.querySelectorAll('.ln').length } : null;`,
      );
      assert.deepEqual(printed, { count: 1, code: '1int main(void) { return 0; }\n2\n', numbered: 2 });
      // Printing twice never leaves two containers; the page's "afterprint" takes it away.
      await ctl(app, `await app.printing.printActive();`);
      assert.equal(await ctl(app, `return document.querySelectorAll('#tv-print').length`), 1);
      await ctl(app, `window.dispatchEvent(new Event('afterprint'));`);
      assert.equal(await ctl(app, `return document.querySelectorAll('#tv-print').length`), 0);
    } finally {
      await app.close();
    }
  });
});
