// Byte-level helpers of the huge-file viewer over in-memory fixtures:
// encodings, pages, line starts, the line index, search and signatures.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  PAGE_BYTES,
  detectFileEncoding,
  decodeChunk,
  byteLength,
  alignToChar,
  nextLineStart,
  prevLineStart,
  readPageAt,
  pageStartBefore,
  LineIndex,
  LineScan,
  fnv1a32,
  headSignature,
  refreshAction,
  textOffsetOfByte,
  byteOfTextOffset,
  pagePosOfByte,
  pageByteOfPos,
  parseLineNumber,
  sliderOffset,
  sliderValue,
  encodingLabel,
} from '../../web/viewers/hugefile.js';
import { searchFileForward, searchFileBackward } from '../../web/viewers/hugesearch.js';
import { CancelError } from '../../web/shell/errors.js';

/** A byte source over bytes in memory; counts what was read. */
function source(bytes) {
  const src = {
    size: bytes.length,
    reads: 0,
    maxRead: 0,
    read: async (offset, length) => {
      src.reads++;
      src.maxRead = Math.max(src.maxRead, length);
      return bytes.slice(offset, offset + length);
    },
  };
  return src;
}

const utf8 = (s) => new Uint8Array(Buffer.from(s, 'utf8'));
const utf16le = (s) => new Uint8Array(Buffer.from(s, 'utf16le'));
const utf16be = (s) => new Uint8Array(Buffer.from(s, 'utf16le').swap16());
const concat = (...parts) => new Uint8Array(Buffer.concat(parts.map((p) => Buffer.from(p))));

// Byte offsets of every line start of a text in an encoding.
function lineStarts(text, encode, skip = 0) {
  const starts = [skip];
  let bytes = skip;
  const lines = text.split('\n');
  for (let i = 0; i < lines.length - 1; i++) {
    bytes += encode(lines[i] + '\n').length;
    starts.push(bytes);
  }
  return starts;
}

describe('detectFileEncoding', () => {
  const cases = [
    { name: 'UTF-8 mark', bytes: concat([0xef, 0xbb, 0xbf], utf8('hi')), want: { encoding: 'utf-8', bom: 3 } },
    { name: 'UTF-16 LE mark', bytes: concat([0xff, 0xfe], utf16le('hi')), want: { encoding: 'utf-16le', bom: 2 } },
    { name: 'UTF-16 BE mark', bytes: concat([0xfe, 0xff], utf16be('hi')), want: { encoding: 'utf-16be', bom: 2 } },
    { name: 'UTF-16 LE without a mark', bytes: utf16le('plain text line\n'.repeat(20)), want: { encoding: 'utf-16le', bom: 0 } },
    { name: 'UTF-16 BE without a mark', bytes: utf16be('plain text line\n'.repeat(20)), want: { encoding: 'utf-16be', bom: 0 } },
    { name: 'too short for the zero count', bytes: utf16le('abcdefg'), want: { encoding: 'utf-8', bom: 0 } },
    { name: 'UTF-8 cut inside a character at the end', bytes: utf8('naïve €').slice(0, -1), want: { encoding: 'utf-8', bom: 0 } },
    { name: 'Latin-1 bytes', bytes: new Uint8Array([0x63, 0x61, 0x66, 0xe9, 0x20, 0x21]), want: { encoding: 'windows-1252', bom: 0 } },
    {
      name: 'invalid bytes past the first 4 KiB stay UTF-8',
      bytes: concat(utf8('a'.repeat(5000)), [0xff, 0xfe, 0x80]),
      want: { encoding: 'utf-8', bom: 0 },
    },
  ];
  for (const { name, bytes, want } of cases) test(name, () => assert.deepEqual(detectFileEncoding(bytes), want));

  test('labels', () => {
    assert.equal(encodingLabel('utf-16le', 2), 'UTF-16 LE BOM');
    assert.equal(encodingLabel('windows-1252', 0), 'Windows-1252');
  });
});

describe('decodeChunk and byteLength', () => {
  test('a mark is dropped only at the file start', () => {
    const bytes = concat([0xef, 0xbb, 0xbf], utf8('x'));
    assert.equal(decodeChunk(bytes, 'utf-8'), 'x');
    assert.equal(decodeChunk(bytes, 'utf-8', { fileStart: false }), '\ufeffx');
  });

  test('byteLength agrees with the encoder for every encoding', () => {
    const text = 'aé€😀\n';
    assert.equal(byteLength(text, 'utf-8'), utf8(text).length);
    assert.equal(byteLength(text, 'utf-16le'), utf16le(text).length);
    assert.equal(byteLength('café', 'windows-1252'), 4);
  });
});

describe('bytes and text positions', () => {
  test('every character boundary of random bytes maps like the platform decoder', () => {
    let seed = 7;
    const rand = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) & 0xff;
    const pool = [0x41, 0x0a, 0x0d, 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80, 0xff, 0x80, 0xed, 0xa0];
    const dec = new TextDecoder('utf-8', { ignoreBOM: true });
    for (let round = 0; round < 200; round++) {
      const bytes = new Uint8Array(40).map(() => pool[rand() % pool.length]);
      const whole = dec.decode(bytes);
      assert.equal(textOffsetOfByte(bytes, 'utf-8', 0, bytes.length).units, whole.length);
      for (let i = 0; i <= bytes.length; i++) {
        const head = dec.decode(bytes.subarray(0, i));
        if (head + dec.decode(bytes.subarray(i)) !== whole) continue;
        assert.equal(textOffsetOfByte(bytes, 'utf-8', 0, i).units, head.length, `round ${round} byte ${i}`);
        assert.equal(byteOfTextOffset(bytes, 'utf-8', 0, head.length) <= i, true);
      }
    }
  });

  test('editor positions count CR LF once and come back to the same byte', () => {
    for (const [encoding, encode] of [
      ['utf-8', utf8],
      ['utf-16le', utf16le],
      ['windows-1252', utf8],
    ]) {
      const text = 'ab\r\ncd\r\n\r\nef\rg';
      const page = { start: 100, bytes: encode(text), skip: 0 };
      const unit = encoding === 'utf-16le' ? 2 : 1;
      // "c" is at text index 4 but editor position 3.
      assert.equal(pagePosOfByte(page, encoding, 100 + 4 * unit), 3, encoding);
      assert.equal(pageByteOfPos(page, encoding, 3), 100 + 4 * unit, encoding);
      // The start of the empty third line: after two CR LF pairs.
      assert.equal(pageByteOfPos(page, encoding, 6), 100 + 8 * unit, encoding);
      assert.equal(pageByteOfPos(page, encoding, 7), 100 + 10 * unit, encoding);
    }
  });
});

describe('line starts and character alignment', () => {
  const text = 'one\ntwo€\n\nfour';
  const fixtures = [
    ['utf-8', utf8, 0],
    ['utf-16le', utf16le, 0],
    ['utf-16be', utf16be, 0],
  ];
  for (const [encoding, encode] of fixtures) {
    test(`${encoding}: next and previous line starts at every offset`, async () => {
      const bytes = encode(text);
      const src = source(bytes);
      const starts = lineStarts(text, encode);
      for (let off = 0; off <= bytes.length; off++) {
        const next = starts.find((s) => s >= off) ?? bytes.length;
        const even = encoding === 'utf-8' ? off : off & ~1;
        const prev = [...starts].reverse().find((s) => s <= even);
        assert.equal(await nextLineStart(src, encoding, off), next, `next ${off}`);
        assert.equal(await prevLineStart(src, encoding, off), prev, `prev ${off}`);
      }
    });
  }

  test('alignToChar skips continuation bytes and odd UTF-16 offsets', async () => {
    const src8 = source(utf8('a€b'));
    assert.deepEqual(await Promise.all([0, 1, 2, 3, 4, 9].map((o) => alignToChar(src8, 'utf-8', o))), [0, 1, 4, 4, 4, 5]);
    const src16 = source(utf16le('abc'));
    assert.deepEqual(await Promise.all([-1, 1, 2, 5, 6].map((o) => alignToChar(src16, 'utf-16le', o))), [0, 2, 2, 6, 6]);
  });

  test('no break within 1 MiB: the aligned offset, or 0 near the start', async () => {
    const bytes = utf8('é'.repeat(1_600_000));
    const src = source(bytes);
    assert.equal(await prevLineStart(src, 'utf-8', 1000), 0);
    assert.equal(await prevLineStart(src, 'utf-8', 1_500_001), 1_500_002);
    assert.equal(await nextLineStart(src, 'utf-8', 101), 102);
    assert.equal(await nextLineStart(src, 'utf-8', 3_200_000 - 11), 3_200_000);
  });
});

describe('pages', () => {
  test('a page ends right after its last line break', async () => {
    const text = 'alpha\nbeta\ngamma\n';
    const src = source(utf8(text));
    const page = await readPageAt(src, 'utf-8', 0, 14);
    assert.deepEqual([page.start, page.end, page.text], [0, 11, 'alpha\nbeta\n']);
    const tail = await readPageAt(src, 'utf-8', 11, 100);
    assert.deepEqual([tail.end, tail.text], [17, 'gamma\n']);
    assert.equal(await pageStartBefore(src, 'utf-8', 17, 8), 11);
    assert.equal(await pageStartBefore(src, 'utf-8', 11, 100), 0);
  });

  for (const [encoding, encode, mark] of [
    ['utf-8', utf8, [0xef, 0xbb, 0xbf]],
    ['utf-16le', utf16le, []],
    ['utf-16be', utf16be, [0xfe, 0xff]],
  ]) {
    test(`${encoding}: a line longer than 2 MiB is paged without cutting a character`, async () => {
      // The lead shifts the page cuts through every byte of the characters,
      // so one of them falls inside a surrogate pair.
      for (const lead of ['', 'b', 'bb', 'bbb', 'bbbb']) await pageThrough(lead);
    });
    async function pageThrough(lead) {
      const line = lead + 'aé€😀'.repeat(500_000) + '\nend';
      const bytes = concat(mark, encode(line));
      assert.ok(bytes.length > 2 * PAGE_BYTES);
      const src = source(bytes);
      const { bom } = detectFileEncoding(bytes.subarray(0, 65536));
      assert.equal(bom, mark.length);
      let text = '';
      let at = 0;
      let pages = 0;
      while (at < src.size) {
        const page = await readPageAt(src, encoding, at);
        assert.ok(page.end > page.start && page.end - page.start <= PAGE_BYTES);
        assert.ok(!page.text.includes('\ufffd'), `page ${pages} holds no broken character`);
        if (encoding !== 'utf-8') assert.equal(page.end % 2, 0);
        text += page.text;
        at = page.end;
        pages++;
      }
      assert.equal(text, line);
      assert.ok(pages >= 3);
      // Going back from the end finds page starts on character starts.
      const back = await readPageAt(src, encoding, await pageStartBefore(src, encoding, src.size - 4, PAGE_BYTES));
      assert.ok(!back.text.includes('\ufffd'));
    }
  }
});

// A text of many lines of different lengths, with a marker per line.
function manyLines(n) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(`line ${i} ` + 'é'.repeat(i % 37));
  return out.join('\n') + '\n';
}

describe('LineIndex', () => {
  for (const [encoding, encode] of [
    ['utf-8', utf8],
    ['utf-16le', utf16le],
    ['utf-16be', utf16be],
  ]) {
    test(`${encoding}: counts, marks, lineStart and lineOf agree with the fixture`, async () => {
      const text = manyLines(12_345);
      const bytes = encode(text);
      const src = source(bytes);
      const starts = lineStarts(text, encode);
      const index = new LineIndex(encoding);
      const progress = [];
      await index.extend(src, { chunk: 65_537, onProgress: (p) => progress.push(p) });
      assert.equal(index.breaks, text.split('\n').length - 1);
      assert.equal(index.lines, starts.length);
      assert.deepEqual(
        index.marks,
        [0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000].map((l) => starts[l]),
      );
      assert.equal(progress.at(-1), 1);
      for (const line of [0, 1, 999, 1000, 1001, 5555, 12_000, 12_344, 12_345, 99_999]) {
        const want = starts[Math.min(line, starts.length - 1)];
        assert.equal(await index.lineStart(src, line), want, `lineStart ${line}`);
      }
      for (const line of [0, 7, 1000, 4321, 12_344]) {
        assert.equal(await index.lineOf(src, starts[line]), line, `lineOf start of ${line}`);
        assert.equal(await index.lineOf(src, starts[line + 1] - 2), line, `lineOf end of ${line}`);
      }
      assert.ok(src.maxRead <= 262_144);
    });
  }

  test('reads at any memory alignment count the same breaks and marks', async () => {
    const text = manyLines(3456) + 'no end';
    const bytes = utf8(text);
    const starts = lineStarts(text, utf8);
    for (const shift of [0, 1, 2, 3]) {
      const src = {
        size: bytes.length,
        read: async (o, l) => {
          const part = bytes.subarray(o, o + l);
          const room = new Uint8Array(part.length + shift);
          room.set(part, shift);
          return room.subarray(shift);
        },
      };
      const index = new LineIndex('utf-8');
      await index.extend(src, { chunk: 10_007 });
      assert.equal(index.breaks, 3456, `shift ${shift}`);
      assert.deepEqual(
        index.marks,
        [0, 1000, 2000, 3000].map((l) => starts[l]),
      );
      assert.equal(await index.lineOf(src, starts[2999]), 2999);
    }
  });

  test('an empty file has one line; cancel ends with CancelError; until stops early', async () => {
    const empty = new LineIndex('utf-8');
    let last = null;
    await empty.extend(source(new Uint8Array(0)), { onProgress: (p) => (last = p) });
    assert.deepEqual([empty.lines, last], [1, 1]);
    const src = source(utf8(manyLines(5000)));
    const index = new LineIndex('utf-8');
    await index.extend(src, { chunk: 4096, until: (ix) => ix.breaks >= 2000 });
    assert.ok(index.breaks >= 2000 && index.scanned < src.size);
    await assert.rejects(index.extend(src, { cancelled: () => true }), CancelError);
  });

  test('a stale scan stops at its next piece and never counts into the new index', async () => {
    const bytes = utf8(manyLines(30_000));
    let release;
    const gate = new Promise((r) => (release = r));
    const src = {
      size: bytes.length,
      read: async (o, l) => {
        await gate;
        return bytes.slice(o, o + l);
      },
    };
    const index = new LineIndex('utf-8');
    const scan = new LineScan(index, { chunk: 8192 });
    const first = scan.start(src);
    const stopped = scan.stop();
    index.reset();
    release();
    await stopped;
    await first;
    assert.equal(index.scanned, 0);
    await scan.start(src);
    assert.equal(index.breaks, 30_000);
    assert.ok(await scan.waitForLine(src, 29_999));
    assert.equal(await scan.waitForLine(src, 30_001), false);
  });

  test('the scan asks for the next piece before it counts the current one, and reads each piece once', async () => {
    const bytes = utf8(manyLines(40_000));
    const index = new LineIndex('utf-8');
    const reads = [];
    const src = {
      size: bytes.length,
      read: async (o, l) => {
        // Where the count stood when this piece was asked for.
        reads.push([o, index.scanned]);
        await new Promise((r) => setTimeout(r, 1));
        return bytes.slice(o, o + l);
      },
    };
    await index.extend(src, { chunk: 16_384 });
    assert.equal(index.breaks, 40_000);
    assert.equal(reads.length, Math.ceil(bytes.length / 16_384));
    reads.forEach(([o, counted], k) => {
      assert.equal(o, k * 16_384);
      assert.equal(counted, Math.max(0, o - 16_384));
    });
  });

  test('waiting for a line starts the scan and wakes on its progress', async () => {
    const src = source(utf8(manyLines(20_000)));
    const scan = new LineScan(new LineIndex('utf-8'), { chunk: 16_384 });
    let waits = 0;
    assert.ok(await scan.waitForLine(src, 15_000, { onWait: () => waits++ }));
    assert.ok(waits > 1 && scan.index.breaks >= 15_000);
    scan.close();
    await assert.rejects(new LineScan(new LineIndex('utf-8')).waitForLine(src, 5, { cancelled: () => true }), CancelError);
  });
});

// A source that counts its own lines, as the desktop back end does: the
// answers come from the page's count of the same bytes, the progress
// messages are delivered as `deliver` says (all, none, or each twice with
// the last ones after the answer).
function countingSource(bytes, deliver, gate = null) {
  const src = source(bytes);
  src.jobs = [];
  src.scanLines = async (job, { cancelled, onProgress }) => {
    src.jobs.push(job);
    const inner = new LineIndex(job.encoding, job.every);
    inner.marks = [];
    inner.scanned = job.from;
    inner.breaks = job.breaks;
    const messages = [];
    let sent = 0;
    const upto = { size: Math.min(job.to, bytes.length), read: src.read };
    await inner.extend(upto, {
      chunk: 4096,
      onProgress: () => {
        messages.push({ scanned: inner.scanned, breaks: inner.breaks, marks: inner.marks.slice(sent) });
        sent = inner.marks.length;
      },
    });
    if (gate) await gate;
    const late = [];
    if (deliver === 'all') messages.forEach((m) => onProgress(m));
    if (deliver === 'twice-late') {
      const half = messages.length >> 1;
      messages.slice(0, half).forEach((m) => {
        onProgress(m);
        onProgress(m);
      });
      late.push(...messages.slice(half));
    }
    src.settled = new Promise((resolve) =>
      setTimeout(() => {
        late.forEach((m) => onProgress(m));
        resolve();
      }, 0),
    );
    if (cancelled && cancelled()) throw new CancelError();
    return { scanned: inner.scanned, breaks: inner.breaks, marks: inner.marks };
  };
  return src;
}

describe('LineIndex over a source that counts its own lines', () => {
  const cases = [
    ['utf-8', utf8(manyLines(4321) + 'no end')],
    ['utf-8', utf8(manyLines(3000).replaceAll('\n', '\r\n'))],
    ['utf-16le', concat([0xff, 0xfe], utf16le(manyLines(2500)))],
    ['utf-16be', utf16be(manyLines(2001))],
  ];
  for (const deliver of ['all', 'none', 'twice-late']) {
    test(`progress delivered ${deliver}: the same marks and counts as reading the bytes`, async () => {
      for (const [encoding, bytes] of cases) {
        const want = new LineIndex(encoding);
        await want.extend(source(bytes), { chunk: 10_001 });
        const src = countingSource(bytes, deliver);
        const got = new LineIndex(encoding);
        const shares = [];
        await got.extend(src, { onProgress: (p) => shares.push(p) });
        await src.settled;
        assert.deepEqual([got.marks, got.breaks, got.scanned], [want.marks, want.breaks, want.scanned], `${encoding} ${deliver}`);
        assert.equal(src.jobs.length, 1);
        assert.equal(shares.at(-1), 1);
        assert.ok(shares.every((p, i) => i === 0 || p >= shares[i - 1]));
      }
    });
  }

  test('a grown file is counted on from where the scan stopped', async () => {
    const bytes = utf8(manyLines(2600));
    const src = countingSource(bytes, 'all');
    src.size = 30_001;
    const index = new LineIndex('utf-8');
    await index.extend(src);
    const before = index.breaks;
    src.size = bytes.length;
    await index.extend(src);
    const want = new LineIndex('utf-8');
    await want.extend(source(bytes));
    assert.deepEqual([index.marks, index.breaks, index.scanned], [want.marks, want.breaks, want.scanned]);
    assert.deepEqual(
      src.jobs.map((j) => [j.from, j.to]),
      [
        [0, 30_001],
        [30_001, bytes.length],
      ],
    );
    assert.equal(src.jobs[1].breaks, before);
  });

  test('a stale scan never counts into the index that a reload reset', async () => {
    const bytes = utf8(manyLines(5000));
    let release;
    const gate = new Promise((r) => (release = r));
    const index = new LineIndex('utf-8');
    const scan = new LineScan(index);
    const src = countingSource(bytes, 'twice-late', gate);
    const first = scan.start(src);
    const stopped = scan.stop();
    index.reset();
    release();
    await stopped;
    await first;
    await src.settled;
    assert.deepEqual([index.scanned, index.breaks, index.marks], [0, 0, [0]]);
    await assert.rejects(index.extend(src, { cancelled: () => true }), CancelError);
    await scan.start(countingSource(bytes, 'all'));
    assert.equal(index.breaks, 5000);
  });
});

describe('search over the whole file', () => {
  const find = (text, extra = {}) => ({ text, matchCase: true, regex: false, ...extra });

  test('a match across a piece cut is found forward and backward', async () => {
    // One long line, so pieces are cut inside it; the needle straddles cuts.
    const chunk = 4096;
    for (const at of [4090, 4094, 8190, 12_285]) {
      const filler = 'x'.repeat(20_000).split('');
      'NEEDLE'.split('').forEach((c, i) => (filler[at + i] = c));
      const src = source(utf8(filler.join('')));
      assert.deepEqual(await searchFileForward(src, 'utf-8', 0, 0, find('NEEDLE'), { chunk }), { start: at, end: at + 6 }, `forward ${at}`);
      assert.deepEqual(await searchFileBackward(src, 'utf-8', 0, src.size, find('NEEDLE'), { chunk }), { start: at, end: at + 6 }, `backward ${at}`);
    }
  });

  test('a pattern across a line break and a piece cut is found', async () => {
    const text = 'a'.repeat(4093) + 'end\nstart' + 'b'.repeat(9000);
    const src = source(utf8(text));
    const q = find('end\\nst', { regex: true });
    assert.deepEqual(await searchFileForward(src, 'utf-8', 0, 0, q, { chunk: 4096 }), { start: 4093, end: 4099 });
    assert.deepEqual(await searchFileBackward(src, 'utf-8', 0, src.size, q, { chunk: 4096 }), { start: 4093, end: 4099 });
  });

  test('^ at a piece start only matches a real line start', async () => {
    const text = 'zz' + 'q'.repeat(4094) + 'foo\nfoo';
    const src = source(utf8(text));
    const hit = await searchFileForward(src, 'utf-8', 0, 0, find('^foo', { regex: true }), { chunk: 4096 });
    assert.deepEqual(hit, { start: 4100, end: 4103 });
  });

  test('forward from an offset, backward before it, case and no match', async () => {
    const text = 'Alpha beta\nalpha BETA\nalpha\n';
    const src = source(utf8(text));
    const alpha = find('alpha', { matchCase: false });
    assert.deepEqual(await searchFileForward(src, 'utf-8', 0, 1, alpha), { start: 11, end: 16 });
    assert.deepEqual(await searchFileBackward(src, 'utf-8', 0, 22, alpha), { start: 11, end: 16 });
    assert.deepEqual(await searchFileBackward(src, 'utf-8', 0, 11, alpha), { start: 0, end: 5 });
    assert.equal(await searchFileForward(src, 'utf-8', 0, 0, find('ALPHA')), null);
    assert.equal(await searchFileBackward(src, 'utf-8', 0, 0, alpha), null);
    assert.deepEqual(await searchFileForward(src, 'utf-8', 0, 0, find('a*', { regex: true })), { start: 4, end: 5 });
  });

  test('a plain query in either case finds what the same query as a pattern finds', async () => {
    // Letters that fold to ASCII ones under other rules (ſ, K, İ, ı), bytes
    // that are no valid UTF-8, and every case of the words, across cuts.
    const line = 'xx sTop \u017ftop \u212aelvin kELVIN \u0130d id \u0131d ÅNGSTRÖM 42-Ab ';
    const text = line.repeat(300);
    const bad = new Uint8Array([0xff, 0xc3, 0x28, 0x41, 0x62]);
    const files = [
      { encoding: 'utf-8', bytes: concat(utf8(text), bad, utf8(text)) },
      { encoding: 'windows-1252', bytes: concat(new Uint8Array(Buffer.from(text.replace(/[^\x00-\xff]/g, '?'), 'latin1')), bad) },
    ];
    const escaped = (t) => t.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    for (const { encoding, bytes } of files) {
      const src = source(bytes);
      for (const text of ['STOP', 'kelvin', 'ID', 'i', '42-aB', 'ab', 'x s', 'Ångström'.normalize('NFC')]) {
        const plain = find(text, { matchCase: false });
        const pattern = find(escaped(text), { matchCase: false, regex: true });
        for (const from of [0, 1000, 9000]) {
          const what = `${encoding} "${text}" from ${from}`;
          const forward = await searchFileForward(src, encoding, 0, from, pattern, { chunk: 4096 });
          assert.deepEqual(await searchFileForward(src, encoding, 0, from, plain, { chunk: 4096 }), forward, `forward ${what}`);
          const backward = await searchFileBackward(src, encoding, 0, from, pattern, { chunk: 4096 });
          assert.deepEqual(await searchFileBackward(src, encoding, 0, from, plain, { chunk: 4096 }), backward, `backward ${what}`);
        }
      }
    }
  });

  test('UTF-16 with a mark: offsets are bytes from the file start', async () => {
    const bytes = concat([0xff, 0xfe], utf16le('héllo\nwörld\n'.repeat(3000)));
    const src = source(bytes);
    for (const matchCase of [true, false]) {
      const hit = await searchFileForward(src, 'utf-16le', 2, 0, find('wörld', { matchCase }), { chunk: 4096 });
      assert.deepEqual(hit, { start: 2 + 12, end: 2 + 22 });
      const back = await searchFileBackward(src, 'utf-16le', 2, src.size, find('héllo', { matchCase }), { chunk: 4096 });
      assert.deepEqual(back, { start: src.size - 24, end: src.size - 14 });
    }
    // The bytes of "l" at an odd offset (inside the units U+6C41 U+4200) are no match.
    const odd = source(new Uint8Array([0x41, 0x6c, 0x00, 0x42]));
    assert.equal(await searchFileForward(odd, 'utf-16le', 0, 0, find('l')), null);
    assert.equal(await searchFileBackward(odd, 'utf-16le', 0, 4, find('l')), null);
  });

  test('cancel before a piece fails with CancelError; progress reaches the end', async () => {
    const src = source(utf8('abc\n'.repeat(10_000)));
    await assert.rejects(searchFileForward(src, 'utf-8', 0, 0, find('zz'), { cancelled: () => true }), CancelError);
    const seen = [];
    assert.equal(await searchFileForward(src, 'utf-8', 0, 0, find('zz'), { chunk: 8192, onProgress: (p) => seen.push(p) }), null);
    assert.equal(seen.at(-1), 1);
    assert.ok(seen.length > 3);
  });

  test('invalid bytes at 5 MB: search, pages and positions give the exact byte', async () => {
    const head = utf8('fine text\n'.repeat(500_000));
    const bad = new Uint8Array([0xff, 0xc3, 0x28, 0xe2, 0x82, 0x80, 0x80, 0xed, 0xa0, 0x80]);
    const bytes = concat(head, bad, utf8(' target é line\n'), utf8('tail\n'.repeat(1000)));
    const src = source(bytes);
    const expected = Buffer.from(bytes).indexOf('target');
    assert.ok(expected > 5_000_000);
    const { encoding, bom } = detectFileEncoding(bytes.subarray(0, 65536));
    assert.equal(encoding, 'utf-8');
    const hit = await searchFileForward(src, encoding, bom, 4_000_000, find('target'));
    assert.deepEqual(hit, { start: expected, end: expected + 6 });
    const back = await searchFileBackward(src, encoding, bom, src.size, find('target'));
    assert.deepEqual(back, hit);
    // Case-insensitive and pattern queries go through the decoded text.
    for (const q of [find('TARGET', { matchCase: false }), find('t[a]rget é', { regex: true })]) {
      const len = q.regex ? 9 : 6;
      assert.deepEqual(await searchFileForward(src, encoding, bom, 4_000_000, q), { start: expected, end: expected + len });
      assert.deepEqual(await searchFileBackward(src, encoding, bom, src.size, q), { start: expected, end: expected + len });
    }
    // The page holding it: the editor position of the byte and back again.
    const page = await readPageAt(src, encoding, await prevLineStart(src, encoding, expected));
    const pos = pagePosOfByte(page, encoding, expected);
    assert.equal(page.text.slice(pos, pos + 6), 'target');
    assert.equal(pageByteOfPos(page, encoding, pos), expected);
    // What counting the replacement characters' own bytes would have given.
    assert.notEqual(page.start + byteLength(page.text.slice(0, pos), encoding), expected);
  });
});

describe('signatures and refresh', () => {
  test('fnv1a32 vectors', () => {
    assert.deepEqual(
      ['', 'a', 'foobar'].map((s) => fnv1a32(utf8(s))),
      ['811c9dc5', 'e40c292c', 'bf9cf968'],
    );
  });

  const head = utf8('same head');
  const before = headSignature(head, 1000, 5);
  const cases = [
    { name: 'nothing changed', after: headSignature(head, 1000, 5), want: 'same' },
    { name: 'rewritten with the same head and size', after: headSignature(head, 1000, 9), want: 'reload' },
    { name: 'grew with the same head', after: headSignature(head, 1500, 9), want: 'grow' },
    { name: 'shrank', after: headSignature(head, 900, 9), want: 'reload' },
    { name: 'other head', after: headSignature(utf8('new head'), 1500, 9), want: 'reload' },
  ];
  for (const { name, after, want } of cases) test(name, () => assert.equal(refreshAction(before, after), want));
  test('smaller than the part already scanned reloads', () => {
    assert.equal(refreshAction({ ...before, size: 500 }, { ...before, size: 800 }, 900), 'reload');
  });
});

describe('inputs', () => {
  const lines = [
    ['1,000', 1000],
    [' 12 ', 12],
    ["1'234_5", 12345],
    ['1.5', 15],
    ['0', null],
    ['-3', null],
    ['x', null],
    ['', null],
  ];
  for (const [text, want] of lines) test(`line box "${text}"`, () => assert.equal(parseLineNumber(text), want));
  test('slider', () => {
    assert.equal(sliderOffset(500, 3), 2);
    assert.equal(sliderOffset(1000, 123_456_789), 123_456_789);
    assert.equal(sliderValue(0, 0), 0);
    assert.equal(sliderValue(50, 100), 500);
  });
});
