// A save writes back the bytes the user did not change: files that mix line
// ends, binary files, bytes no encoding gives back, and the binary test.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';

import { decodeFile, decodeBytes, encodeText, looksBinary, lineEndsOf, Utf8Text } from '../../web/encodings/encoding.js';
import { carryLineEnds, diskForm, saveBytes, unsavableChars } from '../../web/documents/disk-form.js';

const bytes = (...b) => Uint8Array.from(b.flatMap((x) => (typeof x === 'number' ? [x] : [...x])));
const ascii = (s) => Uint8Array.from([...s].map((c) => c.charCodeAt(0)));
const show = (u) => JSON.stringify(String.fromCharCode(...u));
const utf8Of = (s) => new TextEncoder().encode(s);

// The baseline record that opening a file leaves (what markSaved stores).
function opened(input, forced) {
  const decoded = decodeFile(input, forced);
  const form = diskForm(decoded);
  return { decoded, baseline: form ? { text: decoded.text, length: decoded.text.length, form } : decoded.text };
}

// Open, change the text (or not) and the encoding state, save: the bytes written.
function resave(input, { forced, edit = (t) => t, state = {}, oneEol = false } = {}) {
  const { decoded, baseline } = opened(input, forced);
  const doc = { encoding: decoded.encoding, bom: decoded.bom, eol: decoded.eol, ...state };
  return saveBytes(edit(decoded.text), doc, baseline, oneEol).bytes;
}

// 62 lines ending in CR LF and 40 in LF, interleaved.
function mixedFile() {
  let s = '';
  for (let i = 0; i < 102; i++) s += `line ${i}${i % 5 < 2 && i < 100 ? '\n' : '\r\n'}`;
  return ascii(s);
}

// Something shaped like a program: a header with zero bytes, every byte
// value, CR, LF, CR LF and CR CR LF scattered among pseudo-random bytes.
function binaryFile() {
  const out = [0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x01, 0x00, 0, 0, 0, 0];
  for (let b = 0; b < 256; b++) out.push(b);
  let x = 12345;
  for (let i = 0; i < 20000; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    const r = x >>> 24;
    if (r < 8) out.push(13);
    else if (r < 16) out.push(10);
    else if (r < 20) out.push(13, 10);
    else if (r < 22) out.push(13, 13, 10);
    else out.push(r);
  }
  return Uint8Array.from(out);
}

const realProgram = existsSync('/usr/bin/ls') ? new Uint8Array(readFileSync('/usr/bin/ls')) : null;

test('a save without an edit writes the bytes that were read', async (t) => {
  const cases = [
    ['62 CR LF and 40 LF lines', mixedFile()],
    ['a binary file with CR, LF, CR LF and zero bytes', binaryFile()],
    ['a lone CR among LF, no final line end', ascii('a\nb\rc\nd')],
    ['CR CR LF', ascii('a\r\r\nb\r\n')],
    ['UTF-8 with a mark and mixed ends', bytes(0xef, 0xbb, 0xbf, new TextEncoder().encode('é\r\nü\nx\r'))],
    ['UTF-16 LE with a mark and mixed ends', bytes(0xff, 0xfe, 0x61, 0, 0x0d, 0, 0x0a, 0, 0x62, 0, 0x0a, 0, 0x63, 0, 0x0d, 0)],
    ['UTF-16 with an odd last byte', bytes(0xff, 0xfe, 0x61, 0, 0x0a, 0, 0x62)],
    ['a mark and bytes that are not UTF-8', bytes(0xef, 0xbb, 0xbf, 0xff, 0x0d, 0x0a, 0x41, 0x0a)],
    ['invalid UTF-8 read as UTF-8', bytes(0x61, 0xff, 0xfe, 0x0d, 0x0a, 0x62, 0xc3, 0x0a), 'utf-8'],
    ['an unassigned byte of Windows-1253', bytes(0x41, 0xaa, 0x0d, 0x0a, 0x42, 0x0a), 'cp:windows-1253'],
    ['a binary file forced to Windows-1252', binaryFile(), 'latin1'],
    ['an empty file', new Uint8Array(0)],
  ];
  if (realProgram) cases.push(['/usr/bin/ls', realProgram]);
  for (const [name, input, forced] of cases) {
    await t.test(name, () => {
      const out = resave(input, { forced });
      assert.ok(Buffer.from(out).equals(Buffer.from(input)), `${name}: ${out.length} bytes written for ${input.length}`);
    });
  }
});

test('the text alone is kept when it gives the bytes back; the bytes are kept when it does not', () => {
  const rows = [
    [ascii('plain\r\nCRLF\r\n'), undefined, false, false],
    [mixedFile(), undefined, true, false],
    [binaryFile(), undefined, true, false],
    [bytes(0x61, 0xff, 0x0a), 'utf-8', false, true],
    [bytes(0xff, 0xfe, 0x61, 0, 0x62), undefined, false, true],
    [bytes(0x41, 0xaa), 'cp:windows-1253', false, true],
    [bytes(0x41, 0xe9), 'cp:windows-1250', false, false],
  ];
  for (const [input, forced, mixed, raw] of rows) {
    const d = decodeFile(input, forced);
    assert.equal(!!d.ends, mixed, `${show(input)} ends`);
    assert.equal(!!d.raw, raw, `${show(input)} raw`);
  }
});

test('an edit keeps the line end of every line the user did not change', () => {
  // a CRLF, b LF, c CRLF, d CRLF, e: the file's line end is CR LF.
  const base = ascii('a\r\nb\nc\r\nd\r\ne');
  const cases = [
    ['one line changed', (t) => t.replace('b', 'B'), 'a\r\nB\nc\r\nd\r\ne'],
    ['the first and the last line changed', (t) => `A${t.slice(1, -1)}E`, 'A\r\nb\nc\r\nd\r\nE'],
    ['a line added after the first', (t) => t.replace('a\n', 'a\nx\n'), 'a\r\nx\r\nb\nc\r\nd\r\ne'],
    ['a line removed', (t) => t.replace('b\n', ''), 'a\r\nc\r\nd\r\ne'],
    ['a line added at the end', (t) => `${t}\nf`, 'a\r\nb\nc\r\nd\r\ne\r\nf'],
    ['two lines replaced by three', (t) => t.replace('b\nc', 'B\nC\nD'), 'a\r\nB\r\nC\nD\r\nd\r\ne'],
    ['a line end typed in the middle of a line', (t) => t.replace('b', 'b1\nb2'), 'a\r\nb1\r\nb2\nc\r\nd\r\ne'],
    ['two lines joined', (t) => t.replace('a\nb', 'ab'), 'ab\nc\r\nd\r\ne'],
    ['Enter at the end of a line', (t) => t.replace('b\n', 'b\n\n'), 'a\r\nb\n\r\nc\r\nd\r\ne'],
    ['every line changed', (t) => t.toUpperCase(), 'A\r\nB\nC\r\nD\r\nE'],
    ['everything deleted', () => '', ''],
  ];
  for (const [name, edit, want] of cases) {
    assert.equal(String.fromCharCode(...resave(base, { edit })), want, name);
  }
});

test('one line end for all lines when the user chose one', () => {
  const base = ascii('a\r\nb\nc\r\n');
  const cases = [
    ['converted to LF', { state: { eol: '\n' } }, 'a\nb\nc\n'],
    ['converted to CR', { state: { eol: '\r' } }, 'a\rb\rc\r'],
    ["EditorConfig asks for the file's own line end", { oneEol: true }, 'a\r\nb\r\nc\r\n'],
  ];
  for (const [name, options, want] of cases) {
    assert.equal(String.fromCharCode(...resave(base, options)), want, name);
  }
});

test('a binary file edited in one place changes only those bytes', () => {
  const input = binaryFile();
  const d = decodeFile(input);
  assert.equal(d.encoding, 'latin1');
  // The first "A" after the header becomes "B".
  const at = d.text.indexOf('A', 300);
  const out = resave(input, { edit: (t) => `${t.slice(0, at)}B${t.slice(at + 1)}` });
  assert.equal(out.length, input.length);
  const differ = [];
  for (let i = 0; i < input.length; i++) if (out[i] !== input[i]) differ.push(i);
  assert.equal(differ.length, 1);
  assert.equal(out[differ[0]], 0x42);
});

test('the 62 CR LF / 40 LF file keeps 101 line ends when line 10 is edited', () => {
  const input = mixedFile();
  const out = resave(input, { edit: (t) => t.replace('line 10\n', 'line ten\n') });
  const want = ascii(String.fromCharCode(...input).replace('line 10', 'line ten'));
  assert.ok(Buffer.from(out).equals(Buffer.from(want)), String.fromCharCode(...out.slice(0, 120)));
});

test('a baseline without a disk form writes the text as encodeText does', () => {
  assert.deepEqual(saveBytes('a\nb', { encoding: 'utf-8', bom: false, eol: '\r\n' }, 'a\nb'), {
    bytes: encodeText('a\nb', 'utf-8', false, '\r\n'),
    ends: null,
    raw: false,
  });
});

test('carryLineEnds on texts too different to match keeps ends line by line', () => {
  const lines = 9000;
  const baseText = Array.from({ length: lines }, (_, i) => `${i}`).join('\n');
  const ends = Uint8Array.from({ length: lines - 1 }, (_, i) => (i % 2 ? 1 : 0));
  // Every line changed: the diff gives up, each line keeps the end of the line at its place.
  const text = Array.from({ length: lines }, (_, i) => `x${i}`).join('\n');
  assert.deepEqual(carryLineEnds(baseText, ends, text, '\n'), ends);
});

test('the binary test: a zero byte in the first 8,192 bytes and no UTF-16 mark', () => {
  const zeroAt = (n, len = n + 10) => {
    const b = new Uint8Array(len).fill(0x61);
    b[n] = 0;
    return b;
  };
  const rows = [
    ['one zero byte', bytes(0), true],
    ['text', ascii('plain text\n'), false],
    ['a program header', bytes(0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x01, 0x00), true],
    ['zero byte at 8,191', zeroAt(8191), true],
    ['zero byte at 8,192', zeroAt(8192), false],
    ['UTF-16 LE mark', bytes(0xff, 0xfe, 0x61, 0x00), false],
    ['UTF-16 BE mark', bytes(0xfe, 0xff, 0x00, 0x61), false],
    // A UTF-32 mark is no UTF-16 one: such a file is not text read here.
    ['UTF-32 LE mark', bytes(0xff, 0xfe, 0, 0, 0x61, 0, 0, 0, 0x0a, 0, 0, 0), true],
    ['UTF-32 BE mark', bytes(0, 0, 0xfe, 0xff, 0, 0, 0, 0x61, 0, 0, 0, 0x0a), true],
  ];
  for (const [name, input, want] of rows) {
    assert.equal(looksBinary(input), want, name);
    assert.equal(decodeFile(input).binary, want, `${name} decoded`);
  }
  // Text the UTF-16 sniff reads is no binary file, and neither is text forced to UTF-16.
  const le = Uint8Array.from([...'plain ASCII\n'].flatMap((c) => [c.charCodeAt(0), 0]));
  assert.equal(decodeFile(le).encoding, 'utf-16le');
  assert.equal(decodeFile(le).binary, false);
  assert.equal(decodeFile(bytes(0x61, 0, 0x62, 0), 'utf-16le').binary, false);
  assert.equal(decodeFile(bytes(0x7f, 0x45, 0x4c, 0x46, 0), 'latin1').binary, true);
  if (realProgram) assert.equal(decodeFile(realProgram).binary, true);
});

test('decodeBytes gives the text, encoding, mark and line end alone', () => {
  assert.deepEqual(Object.keys(decodeBytes(mixedFile())), ['text', 'encoding', 'bom', 'eol']);
  assert.deepEqual(lineEndsOf('a\r\nb\nc\rd'), Uint8Array.of(1, 0, 2));
  assert.equal(lineEndsOf('a\r\nb\r\n'), null);
});

// A save through a file layer that makes UTF-8 bytes where they travel is
// handed the text instead of bytes; whatever makes them, they must be the
// bytes the page itself would write, line ends of every line included.
test('a UTF-8 save handed over as text gives the bytes the page would write', () => {
  const files = [
    ['plain LF', utf8Of('one\ntwo\n'), null],
    ['CRLF', utf8Of('one\r\ntwo\r\n'), null],
    ['CR', utf8Of('one\rtwo'), null],
    ['mixed ends', utf8Of('a\r\nb\nc\r\nd'), null],
    ['with a mark', Uint8Array.of(0xef, 0xbb, 0xbf, ...utf8Of('x\r\ny')), null],
    ['multi-byte', utf8Of('caf\u00e9 \u20ac \u{1F600}\n'), null],
    ['empty', new Uint8Array(0), null],
    ['forced UTF-8 mark', utf8Of('z\n'), 'utf-8-bom'],
  ];
  const edits = [(t) => t, (t) => 'new ' + t, (t) => t + '\ud800 lone \udc00', (t) => t.replace(/\n/g, '\n\n')];
  for (const [name, input, forced] of files) {
    const { decoded, baseline } = opened(input, forced);
    const doc = { encoding: decoded.encoding, bom: decoded.bom, eol: decoded.eol };
    for (const edit of edits) {
      const text = edit(decoded.text);
      for (const oneEol of [false, true]) {
        const want = saveBytes(text, doc, baseline, oneEol);
        const got = saveBytes(text, doc, baseline, oneEol, true);
        assert.deepEqual(got.ends, want.ends, name);
        assert.equal(got.raw, want.raw, name);
        const bytesOf = got.bytes instanceof Uint8Array ? got.bytes : got.bytes.bytes();
        assert.equal(show(bytesOf), show(want.bytes), `${name}: ${JSON.stringify(text)}`);
        if (!got.raw) assert.ok(got.bytes instanceof Utf8Text, `${name} goes as text`);
      }
    }
  }
});

test('only the UTF-8 encodings are handed over as text', () => {
  const text = 'caf\u00e9\n';
  for (const encoding of ['utf-16le', 'utf-16be', 'latin1', 'cp:windows-1251']) {
    const got = saveBytes(text, { encoding, bom: true, eol: '\r\n' }, text, false, true);
    assert.ok(got.bytes instanceof Uint8Array, encoding);
    assert.equal(show(got.bytes), show(encodeText(text, encoding, true, '\r\n')), encoding);
  }
  const lone = new Utf8Text(['a\ud800', 'b'], false, '\n');
  assert.equal(show(lone.bytes()), show(new TextEncoder().encode('a\ud800b')), 'a lone surrogate is U+FFFD');
});

test('a code page with unassigned bytes: untouched bytes go back as read, typed characters alone are unsavable', () => {
  // Every byte but the control codes, over three lines; windows-1253 leaves 0xAA, 0xD2 and 0xFF unassigned.
  const body = Array.from({ length: 0x100 - 0x20 }, (_, i) => 0x20 + i);
  const file = bytes(body.slice(0, 100), 0x0d, 0x0a, body.slice(100, 180), 0x0a, body.slice(180), 0x0a);
  const forced = 'cp:windows-1253';
  const { decoded, baseline } = opened(file, forced);
  const doc = { encoding: decoded.encoding, bom: false, eol: decoded.eol };
  const text = decoded.text;
  assert.ok(text.includes('\uFFFD'));
  const lines = text.split('\n');
  const rows = [
    ['no edit', text, file, 0],
    ['a line added at the start', 'new\n' + text, bytes(ascii('new'), 0x0a, file), 0],
    [
      'a character typed beside an unassigned byte',
      text.replace('\uFFFD', '\uFFFDα'),
      bytes(file.subarray(0, 0xaa - 0x20 + 2 + 1), 0xe1, file.subarray(0xaa - 0x20 + 2 + 1)),
      0,
    ],
    // Line 2 edited in its middle, the lines around it kept byte for byte.
    [
      'a line edited in its middle',
      [lines[0], lines[1].slice(0, 10) + 'é' + lines[1].slice(10), lines[2], ''].join('\n'),
      bytes(file.subarray(0, 102 + 10), 0x3f, file.subarray(102 + 10)),
      1,
    ],
    ['the same text in UTF-8', text, null, 0],
  ];
  for (const [name, edited, want, typed] of rows) {
    const state = want ? doc : { ...doc, encoding: 'utf-8' };
    const got = saveBytes(edited, state, baseline);
    if (want) assert.equal(show(got.bytes), show(want), name);
    else assert.equal(new TextDecoder().decode(got.bytes), text.replace(/\n/, '\r\n'), name);
    assert.equal(unsavableChars(edited, state, baseline).count, typed, `${name}: typed characters the encoding lacks`);
  }
  // Without the file's bytes every U+FFFD counts.
  assert.equal(unsavableChars(text, doc, text).count, 3);
});
