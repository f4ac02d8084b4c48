// The huge-file and hex viewers in Chromium over byte sources held in
// memory: exact byte offsets past invalid UTF-8, a line jump that waits for
// the scan, wrap-around, growth and rewrites on disk, the hex rows, the
// width fit and a refresh of bytes changed in place; printing in the plain
// page and the refusals of viewer tabs.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
let page;
before(async () => {
  site = await startSite();
  page = await site.boot();
  await page.evaluate(async () => {
    window.tv = {
      ...(await import('/src/editor/engines.js')),
      ...(await import('/src/viewers/hugeview.js')),
      ...(await import('/src/viewers/hexview.js')),
    };
    // A byte source over bytes that a test may replace ("the disk").
    window.memSource = (bytes, mtime = 1) => {
      const src = {
        disk: { bytes, mtime },
        size: bytes.length,
        mtime,
        reads: 0,
        read: async (o, l) => {
          src.reads++;
          await new Promise((r) => setTimeout(r, 0));
          return src.disk.bytes.slice(o, o + l);
        },
        refreshSize: async () => {
          src.size = src.disk.bytes.length;
          src.mtime = src.disk.mtime;
          return src.size;
        },
      };
      return src;
    };
    window.host = () => {
      const h = { toasts: [], copies: [], status: 0 };
      h.toast = (text, kind = 'info') => h.toasts.push([text, kind]);
      h.onStatus = () => h.status++;
      h.copy = (text, what) => h.copies.push([text, what]);
      return h;
    };
    window.mount = (el, width = 900) => {
      const box = document.createElement('div');
      box.className = 'viewer-box';
      box.style.cssText = `position:fixed;left:0;top:0;width:${width}px;height:500px;z-index:60`;
      box.append(el);
      document.body.append(box);
      return box;
    };
    window.huge = async (bytes, pageBytes, mtime) => {
      const ed = window.tv.createEditor('cm6', null, {});
      ed.setReadOnly(true);
      const src = window.memSource(bytes, mtime);
      const h = window.host();
      const v = new window.tv.HugeViewer(src, ed, h, pageBytes);
      window.mount(v.el);
      await v.open();
      return { v, src, h };
    };
    window.settle = async (v) => {
      while (v.scanning) await v.scanning;
    };
  });
});
after(async () => {
  await page?.evaluate(() => document.querySelectorAll('.viewer-box').forEach((b) => b.remove()));
  await site?.close();
});

describe('huge-file viewer', () => {
  test('byte offsets come from the bytes: a page past invalid UTF-8 selects and labels exactly', async () => {
    const r = await page.evaluate(async () => {
      // 5 MB of lines with stray invalid bytes, then a marked word.
      const enc = new TextEncoder();
      const parts = [];
      for (let i = 0; i < 5000; i++) parts.push(enc.encode(`line ${i} é ` + 'x'.repeat(1000) + '\n'));
      const head = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of parts) {
        head.set(p, at);
        at += p.length;
      }
      const bad = new Uint8Array([0xff, 0xc3, 0x28, 0xe2, 0x82, 0x0a]);
      const tail = enc.encode('before MARK after\n');
      const all = new Uint8Array(head.length + bad.length + tail.length);
      all.set(head, 0);
      all.set(bad, head.length);
      all.set(tail, head.length + bad.length);
      const mark = head.length + bad.length + 'before '.length;
      const { v } = await window.huge(all, 1 << 20);
      await v.jumpTo(mark);
      await v.show(mark, mark + 4);
      const a = v.editor.selectionStart();
      const b = v.editor.selectionEnd();
      // Before the scan reaches the page, the status shows the caret's byte.
      v.base = 0;
      const label = v.lineLabel(v.editor.status());
      const out = { text: v.editor.getValue().slice(a, b), from: v.byteOf(a), to: v.byteOf(b), mark, label };
      v.close();
      return out;
    });
    assert.equal(r.text, 'MARK');
    assert.equal(r.from, r.mark);
    assert.equal(r.to, r.mark + 4);
    assert.match(r.label, new RegExp(`^Byte ${(r.mark + 4).toLocaleString('en-US')}, Col \\d+$`));
  });

  test('go to line waits for the scan with the counting message; past the end gives the count', async () => {
    const r = await page.evaluate(async () => {
      let text = '';
      for (let i = 1; i <= 30000; i++) text += `row ${i}\n`;
      const { v, h } = await window.huge(new TextEncoder().encode(text), 4096);
      // A slow scan: one small piece per tick, so the jump has to wait.
      await v.lineScan.stop();
      v.index.reset();
      v.lineScan.chunk = 2048;
      const seen = new Set();
      const watch = setInterval(() => seen.add(v.info.textContent), 1);
      await v.gotoLine(25000);
      clearInterval(watch);
      const ed = v.editor;
      const at = ed.selectionStart();
      const line = ed.getValue().slice(at, ed.getValue().indexOf('\n', at));
      await window.settle(v);
      await v.gotoLine(30002);
      const out = {
        counting: [...seen].some((t) => t.startsWith('Counting lines up to 25,000') || t.startsWith('Counting lines up to 25000')),
        line,
        toasts: h.toasts,
      };
      v.close();
      return out;
    });
    assert.equal(r.counting, true);
    assert.equal(r.line, 'row 25000');
    assert.equal(r.toasts.length, 1);
    assert.match(r.toasts[0][0], /^The file has 30.?001 lines\.$/);
    assert.equal(r.toasts[0][1], 'error');
  });

  test('find wraps with its toast, and reports a text that is nowhere', async () => {
    const r = await page.evaluate(async () => {
      let text = 'needle at the start\n';
      for (let i = 0; i < 3000; i++) text += `filler ${i}\n`;
      const { v, h } = await window.huge(new TextEncoder().encode(text), 4096);
      await v.last();
      v.findBox.value = 'needle';
      await v.find(1);
      const a = v.editor.selectionStart();
      const got = [v.page.start, v.editor.getValue().slice(a, v.editor.selectionEnd())];
      v.findBox.value = 'nowhere';
      await v.find(1);
      v.close();
      return { got, toasts: h.toasts };
    });
    assert.deepEqual(r.got, [0, 'needle']);
    assert.deepEqual(r.toasts, [
      ['Search went on from the start of the file.', 'info'],
      ['"nowhere" was not found.', 'info'],
    ]);
  });

  test('a file that grows keeps the page and the caret at the end; a rewrite with the same head reloads; a deleted one stays', async () => {
    const r = await page.evaluate(async () => {
      const enc = new TextEncoder();
      const base = 'a\n'.repeat(40000);
      const { v, src } = await window.huge(enc.encode(base), 1 << 20, 1);
      await window.settle(v);
      const len = v.editor.getValue().length;
      v.editor.setSelection(len, len);
      src.disk = { bytes: enc.encode(base + 'b\n'.repeat(10)), mtime: 2 };
      await v.refresh();
      await window.settle(v);
      const grown = { lines: v.index.lines, caretAtEnd: v.editor.selectionEnd() === v.editor.getValue().length, tail: v.editor.getValue().slice(-4) };
      // Same size, same first 64 KiB, a newer time: the bytes changed in place.
      const same = enc.encode(base + 'b\n'.repeat(10));
      same[same.length - 2] = 0x63;
      src.disk = { bytes: same, mtime: 3 };
      await v.refresh();
      await window.settle(v);
      const rewritten = { tail: v.editor.getValue().slice(-4), lines: v.index.lines };
      // A deleted file: the page and the size stay.
      src.refreshSize = async () => {
        src.gone = true;
        src.size = 0;
        return 0;
      };
      await v.refresh();
      const gone = { size: v.src.size, tail: v.editor.getValue().slice(-4) };
      v.close();
      return { grown, rewritten, gone };
    });
    assert.deepEqual(r.grown, { lines: 40011, caretAtEnd: true, tail: 'b\nb\n' });
    assert.deepEqual(r.rewritten, { tail: 'b\nc\n', lines: 40011 });
    assert.deepEqual(r.gone, { size: 80020, tail: 'b\nc\n' });
  });

  test('a count made where the bytes are starts before the first page and gives the index the page itself counts', async () => {
    const r = await page.evaluate(async () => {
      const { LineIndex } = await import('/src/viewers/hugefile.js');
      let text = '';
      for (let i = 0; text.length < 3_000_000; i++) text += `row ${i} ${'x'.repeat(i % 61)}\n`;
      const bytes = new TextEncoder().encode(text);
      const expected = new LineIndex('utf-8');
      await expected.extend(window.memSource(bytes));
      const out = {};
      // The source's count answers at once, after a task, or only once the
      // first page is shown; every way ends with the same index.
      for (const when of ['at once', 'after a task', 'after the page']) {
        const ed = window.tv.createEditor('cm6', null, {});
        ed.setReadOnly(true);
        const src = window.memSource(bytes);
        const events = [];
        let release = null;
        const late = new Promise((resolve) => {
          release = resolve;
        });
        src.scanLines = async (job) => {
          events.push('count');
          const index = new LineIndex(job.encoding, job.every);
          await index.extend(window.memSource(bytes.subarray(0)));
          if (when === 'after a task') await new Promise((done) => setTimeout(done, 0));
          if (when === 'after the page') await late;
          return { scanned: index.scanned, breaks: index.breaks, marks: index.marks.slice(1) };
        };
        const v = new window.tv.HugeViewer(src, ed, window.host(), 1 << 20);
        window.mount(v.el);
        await v.open();
        events.push('opened');
        const shown = ed.getValue();
        release();
        await window.settle(v);
        out[when] = {
          order: events.join(' '),
          page: shown === new TextDecoder().decode(bytes.subarray(0, v.page.end)) && v.page.start === 0,
          lines: v.index.lines,
          marks: JSON.stringify(v.index.marks) === JSON.stringify(expected.marks),
          done: v.index.done(src.size),
          base: v.base,
        };
        v.close();
        ed.dispose();
      }
      return { out, lines: expected.lines };
    });
    for (const [when, got] of Object.entries(r.out)) {
      assert.deepEqual(got, { order: 'count opened', page: true, lines: r.lines, marks: true, done: true, base: 1 }, when);
    }
  });

  test('UTF-16 LE without a mark: detected, paged on even offsets, labelled', async () => {
    const r = await page.evaluate(async () => {
      let text = '';
      for (let i = 0; i < 2000; i++) text += `ligne ${i} — été\n`;
      const bytes = new Uint8Array(text.length * 2);
      for (let i = 0; i < text.length; i++) {
        bytes[2 * i] = text.charCodeAt(i) & 0xff;
        bytes[2 * i + 1] = text.charCodeAt(i) >> 8;
      }
      const { v } = await window.huge(bytes, 8192);
      await v.next();
      const out = { label: v.encodingLabel, even: v.page.start % 2 === 0, first: v.editor.getValue().split('\n')[0] };
      v.close();
      return out;
    });
    assert.equal(r.label, 'UTF-16 LE');
    assert.equal(r.even, true);
    assert.match(r.first, /^ligne \d+ — été$/);
  });
});

describe('hex viewer', () => {
  test('a 10-byte file: one row, blank cells after the last byte, ten characters', async () => {
    const r = await page.evaluate(async () => {
      const v = new window.tv.HexViewer(window.memSource(new TextEncoder().encode('0123456789')), window.host());
      window.mount(v.el, 1400);
      await v.open();
      v.fitWidth();
      const rows = v.el.querySelectorAll('.hex-row');
      const out = {
        rows: rows.length,
        bytes: rows[0].querySelectorAll('.hex-byte:not(.hex-gap)').length,
        gaps: rows[0].querySelectorAll('.hex-gap').length,
        per: v.perRow,
        ascii: rows[0].querySelector('.hex-ascii').textContent,
      };
      v.close();
      return out;
    });
    assert.equal(r.rows, 1);
    assert.equal(r.bytes, 10);
    assert.equal(r.gaps, r.per - 10);
    assert.equal(r.ascii, '0123456789');
  });

  test('narrowing the view shrinks the rows in steps of 4 without a horizontal scroll bar', async () => {
    const r = await page.evaluate(async () => {
      const bytes = new Uint8Array(5000).map((_, i) => i & 0xff);
      const v = new window.tv.HexViewer(window.memSource(bytes), window.host());
      const box = window.mount(v.el, 1200);
      await v.open();
      const seen = [];
      for (const w of [1200, 900, 640, 420, 300, 200, 120]) {
        box.style.width = w + 'px';
        v.fitWidth();
        const dump = v.el.querySelector('.hex-dump');
        seen.push({ per: v.perRow, overflow: dump.scrollWidth - dump.clientWidth });
      }
      v.close();
      return seen;
    });
    for (const { per, overflow } of r) {
      assert.ok(per >= 1, JSON.stringify(r));
      if (per >= 4) assert.equal(per % 4, 0, JSON.stringify(r));
      // A single byte per row is as narrow as a row gets.
      if (per > 1) assert.ok(overflow <= 1, JSON.stringify(r));
    }
    assert.ok(r[0].per > r.at(-1).per, JSON.stringify(r));
  });

  test('the last page ends at the end; a refresh of the same size shows the changed bytes', async () => {
    const r = await page.evaluate(async () => {
      const bytes = new Uint8Array(70000).fill(0x41);
      const src = window.memSource(bytes);
      const v = new window.tv.HexViewer(src, window.host());
      window.mount(v.el, 1000);
      await v.open();
      await v.last();
      const last = { start: v.page.start, end: v.page.end };
      const changed = bytes.slice();
      changed[69999] = 0x42;
      src.disk = { bytes: changed, mtime: 2 };
      await v.refresh();
      // Only the rows in view are drawn: the view goes to the page's end first.
      const dump = v.el.querySelector('.hex-dump');
      dump.scrollTop = dump.scrollHeight;
      v.renderView();
      const tail = v.el.querySelectorAll('.hex-ascii');
      const out = { last, after: tail[tail.length - 1].textContent.slice(-1) };
      v.close();
      return out;
    });
    assert.deepEqual(r.last, { start: 70000 - 65536 - ((70000 - 65536) % 16), end: 70000 });
    assert.equal(r.after, 'B');
  });
});

describe('hex viewer on a large file', () => {
  test('200 MB: only the rows in view are drawn, offsets follow the scroll, a drag selects across rows, copy and jump', async () => {
    const r = await page.evaluate(async () => {
      const size = 200 * 1024 * 1024;
      // Byte n of the file is n & 0xff; only the ranges read are made.
      const src = {
        size,
        reads: [],
        read: async (o, l) => {
          src.reads.push([o, l]);
          const out = new Uint8Array(Math.max(0, Math.min(l, size - o)));
          for (let i = 0; i < out.length; i++) out[i] = (o + i) & 0xff;
          return out;
        },
        refreshSize: async () => size,
      };
      const h = window.host();
      const v = new window.tv.HexViewer(src, h);
      const box = window.mount(v.el, 900);
      await v.open();
      v.fitWidth();
      const dump = v.el.querySelector('.hex-dump');
      const per = v.perRow;
      const rowsOf = () => [...v.el.querySelectorAll('.hex-row')];
      const top = { rows: rowsOf().length, first: rowsOf()[0].querySelector('.hex-off').textContent, height: dump.scrollHeight };
      // The middle of the page: the rows drawn are those around it, with their offsets.
      dump.scrollTop = dump.scrollHeight / 2;
      v.renderView();
      const mid = rowsOf();
      const midOffsets = mid.map((row) => parseInt(row.querySelector('.hex-off').textContent, 16));
      const dumpBox = dump.getBoundingClientRect();
      const shown = mid.filter((row) => {
        const b = row.getBoundingClientRect();
        return b.bottom > dumpBox.top && b.top < dumpBox.bottom;
      });
      const firstShown = parseInt(shown[0].querySelector('.hex-off').textContent, 16);
      // A drag from the first byte of a shown row to the third byte of the next row.
      const cell = (i) => v.el.querySelector(`.hex-byte[data-i="${i}"]`);
      const a = firstShown - v.page.start;
      cell(a).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
      cell(a + per + 2).dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
      window.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
      const marked = [...v.el.querySelectorAll('.hex-sel')].map((c) => Number(c.dataset.i));
      v.copyHex();
      v.copyAscii();
      const info = v.el.querySelector('.hv-info').textContent;
      // Scrolled away and back, the selection is drawn again on the new rows.
      const backTo = dump.scrollTop;
      dump.scrollTop = 0;
      v.renderView();
      const awaySel = v.el.querySelectorAll('.hex-sel').length;
      dump.scrollTop = backTo;
      v.renderView();
      const backSel = v.el.querySelectorAll('.hex-sel').length;
      // A jump near the end of the file: its page, the byte selected and in view.
      const target = size - 12345;
      await v.jumpTo(target);
      const jumped = v.el.querySelector('.hex-sel');
      const jb = jumped.getBoundingClientRect();
      const db = dump.getBoundingClientRect();
      const out = {
        per,
        top,
        midRows: mid.length,
        rowsInPage: Math.ceil(65536 / per),
        contiguous: midOffsets.every((o, i) => i === 0 || o - midOffsets[i - 1] === per),
        firstShown,
        marked,
        a,
        copies: h.copies,
        info,
        awaySel,
        backSel,
        jump: {
          start: v.page.start,
          sel: v.sel,
          cell: Number(jumped.dataset.i) + v.page.start,
          inView: jb.top >= db.top && jb.bottom <= db.bottom,
          status: v.hexStatus(),
        },
        reads: src.reads.length,
        cells: v.el.querySelectorAll('.hex-byte').length,
      };
      v.close();
      box.remove();
      return out;
    });
    assert.ok(r.per >= 4 && r.per % 4 === 0, `bytes a row ${r.per}`);
    assert.equal(r.top.first, '00000000');
    // Every row of the page has its height, but only a screenful and a margin are drawn.
    assert.ok(r.top.height > r.rowsInPage * 10, `height ${r.top.height} for ${r.rowsInPage} rows`);
    assert.ok(r.top.rows < 100, `${r.top.rows} rows drawn at the top`);
    assert.ok(r.midRows < 100 && r.midRows > 5, `${r.midRows} rows drawn in the middle`);
    assert.ok(r.cells < 100 * r.per, `${r.cells} cells drawn`);
    assert.ok(r.contiguous);
    assert.ok(r.firstShown > 65536 / 4 && r.firstShown < (65536 * 3) / 4, `first row shown at ${r.firstShown}`);
    const want = Array.from({ length: r.per + 3 }, (_, i) => r.a + i);
    assert.deepEqual(r.marked, want);
    const bytes = want.map((i) => (r.firstShown - r.a + i) & 0xff);
    assert.deepEqual(r.copies, [
      [bytes.map((b) => b.toString(16).padStart(2, '0')).join(' '), 'hex'],
      [bytes.map((b) => (b >= 32 && b <= 126 ? String.fromCharCode(b) : '.')).join(''), 'ASCII'],
    ]);
    const hex8 = (n) => n.toString(16).padStart(8, '0');
    assert.equal(r.info, `Selected: ${r.per + 3} bytes · 0x${hex8(r.firstShown)}–0x${hex8(r.firstShown + r.per + 2)}`);
    assert.equal(r.awaySel, 0);
    assert.equal(r.backSel, r.per + 3);
    const target = 200 * 1024 * 1024 - 12345;
    assert.deepEqual(r.jump.sel, { a: target, b: target + 1 });
    assert.equal(r.jump.cell, target);
    assert.equal(r.jump.start, Math.floor(target / 16) * 16);
    assert.ok(r.jump.inView, 'the byte jumped to is in view');
    assert.equal(r.jump.status, '0x' + hex8(target));
    assert.equal(r.reads, 2);
  });
});

describe('printing and export in the plain page', () => {
  test('printing leaves no "#tv-print" and never two; viewer tabs are refused', async () => {
    const r = await page.evaluate(async () => {
      const app = document.querySelector('#app').editorApp;
      app.panes.newDoc();
      app.active.editor.setValue('const x = 1;\n');
      let during = -1;
      window.print = () => {
        during = document.querySelectorAll('#tv-print').length;
        window.dispatchEvent(new Event('afterprint'));
      };
      await app.printing.printActive();
      await app.printing.printActive();
      const after = document.querySelectorAll('#tv-print').length;
      const toasts = [];
      const keep = app.toast;
      app.toast = (text, kind) => toasts.push([text, kind]);
      const doc = app.active;
      doc.viewer = { close() {} };
      await app.printing.printActive();
      await app.printing.exportHtml();
      delete doc.viewer;
      app.toast = keep;
      return { during, after, toasts };
    });
    assert.equal(r.during, 1);
    assert.equal(r.after, 0);
    assert.deepEqual(r.toasts, [
      ['This view cannot be printed: open the file in the editor.', 'error'],
      ['This view cannot be exported: open the file in the editor.', 'error'],
    ]);
  });

  test('an export of a dark skin is readable on screen and on paper', async () => {
    const html = await page.evaluate(async () => {
      const pe = await import('/src/viewers/printexport-core.js');
      const doc = { name: 'a.c', language: 'c' };
      return pe.toHtml(
        'int main(void) { /* note */ return 0; }\n',
        pe.htmlOptions(doc, false, { lineNumbers: true }, () => pe.colorsFromCss()),
      );
    });
    const out = await site.newPage();
    try {
      await out.setContent(html);
      const contrast = () =>
        out.evaluate(() => {
          const rgb = (c) =>
            c
              .match(/[\d.]+/g)
              .slice(0, 3)
              .map(Number);
          const lum = (c) => {
            const [r, g, b] = rgb(c).map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
          };
          const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
          const body = getComputedStyle(document.body);
          // a background the printer drops is white paper
          const paper = matchMedia('print').matches ? 'rgb(255, 255, 255)' : body.backgroundColor;
          const worst = Math.min(...[...document.querySelectorAll('.tv-code, .tv-code span')].map((el) => ratio(getComputedStyle(el).color, paper)));
          return { text: ratio(body.color, paper), worst };
        });
      const screen = await contrast();
      assert.ok(screen.text >= 4.5, `on screen the text is ${screen.text.toFixed(2)}:1`);
      await out.emulateMedia({ media: 'print' });
      const paper = await contrast();
      assert.ok(paper.text >= 4.5, `on paper the text is ${paper.text.toFixed(2)}:1`);
      assert.ok(paper.worst >= 3, `on paper a token is ${paper.worst.toFixed(2)}:1`);
    } finally {
      await out.context().close();
    }
  });

  test('the viewers need the desktop app', async () => {
    const r = await page.evaluate(async () => {
      const app = document.querySelector('#app').editorApp;
      const toasts = [];
      const keep = app.toast;
      app.toast = (text, kind) => toasts.push([text, kind]);
      app.panes.newDoc();
      await app.viewers.openViewerDialog();
      await app.viewers.viewHexDialog();
      app.toast = keep;
      return toasts;
    });
    assert.deepEqual(r, [
      ['The huge-file viewer needs the desktop app.', 'error'],
      ['The hex viewer needs the desktop app.', 'error'],
    ]);
  });
});
