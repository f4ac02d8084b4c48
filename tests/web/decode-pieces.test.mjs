// A large file is decoded in a worker and its text sent in pieces, from
// which the editor builds its document a piece at a time: the fields, the
// text and the document must be what decoding in place and setting the
// whole string give, at every piece size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeWorkers } from './fake-worker.mjs';
import { EditorState, Text } from '@codemirror/state';

import { decodeFile } from '../../web/encodings/encoding.js';
import { decodeFileOffPage, decodePiecesHere, sendDecoded, textPieces } from '../../web/encodings/decode-pieces.js';
import { docOfPieces, smallestLineReplacement } from '../../web/editor/cm/doc-pieces.js';

const utf8 = (s) => new TextEncoder().encode(s);
const utf16le = (s, mark = true) => {
  const out = new Uint8Array((s.length + (mark ? 1 : 0)) * 2);
  const v = new DataView(out.buffer);
  let p = 0;
  if (mark) {
    v.setUint16(0, 0xfeff, true);
    p = 2;
  }
  for (let i = 0; i < s.length; i++, p += 2) v.setUint16(p, s.charCodeAt(i), true);
  return out;
};
const utf16be = (s) => {
  const out = new Uint8Array((s.length + 1) * 2);
  const v = new DataView(out.buffer);
  v.setUint16(0, 0xfeff, false);
  for (let i = 0; i < s.length; i++) v.setUint16(2 + 2 * i, s.charCodeAt(i), false);
  return out;
};

// [name, bytes, forced encoding]
const CASES = [
  ['empty', new Uint8Array(0)],
  ['one line, no break', utf8('just one line')],
  ['LF', utf8('a\nbb\nccc\n')],
  ['CR', utf8('a\rbb\rccc\r')],
  ['CRLF', utf8('a\r\nbb\r\nccc\r\n')],
  ['mixed ends', utf8('a\r\nb\nc\rd\r\n\r\ne\n\rf')],
  ['only breaks', utf8('\n\n\r\n\r\r\n')],
  ['UTF-8 mark', Uint8Array.of(0xef, 0xbb, 0xbf, ...utf8('é\r\n😀x\r\nend'))],
  ['multi-byte at every edge', utf8('é😀\r\nü€😀\n\n語語語\r\n😀😀😀😀\r\n')],
  ['UTF-16 LE with mark', utf16le('lé\r\n😀\nz')],
  ['UTF-16 LE sniffed', utf16le('plain ascii\r\nlines here\nmore', false)],
  ['UTF-16 BE with mark', utf16be('b\r\ne😀\r\n')],
  ['UTF-16 LE odd last byte', Uint8Array.of(...utf16le('ab\ncd'), 0x41)],
  ['not UTF-8: Windows-1252', Uint8Array.of(0x61, 0xe9, 0x0d, 0x0a, 0x80, 0x0a, 0xff)],
  ['forced UTF-8 over invalid bytes', Uint8Array.of(0x61, 0xc3, 0x0a, 0xe2, 0x82, 0x0d, 0x0a, 0x62), 'utf-8'],
  ['forced code page', Uint8Array.of(0xc0, 0xc1, 0x0d, 0x0a, 0xff), 'cp:windows-1251'],
  ['a zero byte (binary)', Uint8Array.of(0x61, 0x00, 0x0a, 0x62)],
];
const SIZES = [1, 2, 3, 5, 7, 64, 1 << 20];

const fieldsOf = ({ text, ...fields }) => fields;
const withoutText = (d) => ({ encoding: d.encoding, bom: d.bom, eol: d.eol, ends: d.ends, binary: d.binary, raw: d.raw });

function checkPieces(pieces, text, label) {
  assert.equal(pieces.join(''), text, `${label}: the pieces are the text`);
  assert.ok(pieces.length >= 1, `${label}: at least one piece`);
  pieces.slice(0, -1).forEach((p, i) => assert.ok(p.endsWith('\n'), `${label}: piece ${i} ends after a line break`));
}

// The decoding worker's script over a page-like worker; `broken` cannot run it.
const fakeDecoder = (options) =>
  fakeWorkers(async ({ input, forced, size }, post) => {
    const bytes = input instanceof Blob ? new Uint8Array(await input.arrayBuffer()) : input;
    sendDecoded(bytes, forced ?? undefined, post, size);
  }, options);

test('text pieces end after a line break and give the text back', () => {
  for (const text of ['', 'a', 'abc', 'a\n', '\n\n\n', 'aaaa\nb', 'x\r\ny\rz\n', 'no break at all here']) {
    for (const size of SIZES) checkPieces(textPieces(text, size), text, `${JSON.stringify(text)} / ${size}`);
  }
  assert.deepEqual(textPieces('ab\ncd\nef\n', 2), ['ab\n', 'cd\n', 'ef\n']);
  assert.deepEqual(textPieces('abcdef\ng', 2), ['abcdef\n', 'g']);
  assert.deepEqual(textPieces('', 4), ['']);
});

test('decoding into pieces, in place or in a worker, gives what decodeFile gives', async () => {
  for (const [name, bytes, forced] of CASES) {
    const want = decodeFile(bytes, forced);
    for (const size of SIZES) {
      const label = `${name} / pieces of ${size}`;
      const here = decodePiecesHere(bytes, forced, size);
      assert.deepEqual(fieldsOf({ ...here, text: '' }), { ...fieldsOf(want), pieces: here.pieces, head: here.pieces[0] }, label);
      checkPieces(here.pieces, want.text, label);
      assert.equal(here.text, want.text, `${label}: text`);

      for (const broken of [false, true]) {
        const decoder = fakeDecoder({ broken });
        const options = { createWorker: decoder.create, offPageBytes: 0, size };
        const fromBytes = await decodeFileOffPage(bytes, forced, options);
        const fromBlob = await decodeFileOffPage(new Blob([bytes]), forced, options);
        for (const [how, got] of [
          ['bytes', fromBytes],
          ['a file', fromBlob],
        ]) {
          const where = `${label}, from ${how}${broken ? ', the worker failing' : ''}`;
          assert.deepEqual(withoutText(got), withoutText({ ...want, raw: want.raw ? got.raw : undefined }), where);
          if (want.raw) assert.deepEqual([...got.raw], [...bytes], `${where}: the raw bytes`);
          if (want.raw && how === 'bytes') assert.equal(got.raw, bytes, `${where}: the page's own bytes are the raw form`);
          checkPieces(got.pieces, want.text, where);
          assert.equal(got.text, want.text, `${where}: text`);
          assert.equal(got.head, got.pieces[0], `${where}: head`);
        }
        assert.ok(decoder.made.length === 2 && decoder.made.every((w) => w.ended), `${label}: every worker is ended`);
      }
    }
  }
  // Small inputs, and pages without workers, are decoded in place.
  const decoder = fakeDecoder();
  const small = await decodeFileOffPage(utf8('a\r\nb'), undefined, { createWorker: decoder.create });
  assert.equal(decoder.made.length, 0);
  assert.equal(small.text, 'a\nb');
  const none = await decodeFileOffPage(utf8('a\r\nb'), undefined, {
    offPageBytes: 0,
    createWorker: () => {
      throw new Error('no workers');
    },
  });
  assert.deepEqual(withoutText(none), withoutText(decodeFile(utf8('a\r\nb'))));
});

test('the document built from pieces is the one the whole string makes, with pauses between slices', async () => {
  const texts = CASES.map(([, bytes, forced]) => decodeFile(bytes, forced).text);
  // Before normalisation too: the engine splits at CR, CR LF and LF alike.
  texts.push('a\r\nb\rc\nd', '\r\n\r\n', 'x\r', 'long '.repeat(50) + '\n' + 'line\n'.repeat(40));
  for (const text of texts) {
    const want = EditorState.create({ doc: text }).doc;
    for (const size of SIZES) {
      let pauses = 0;
      let clock = 0;
      const doc = await docOfPieces(textPieces(text, size), {
        pause: async () => {
          pauses++;
        },
        sliceMs: 1,
        now: () => (clock += 1),
      });
      const label = `${JSON.stringify(text.slice(0, 20))} / ${size}`;
      assert.ok(doc.eq(want), label);
      assert.equal(doc.toString(), want.toString(), label);
      assert.equal(doc.lines, want.lines, `${label}: lines`);
      assert.deepEqual(doc.toJSON(), want.toJSON(), `${label}: line by line`);
      if (textPieces(text, size).length > 1) assert.ok(pauses > 0, `${label}: it paused`);
      // A state made of it is a state of that text.
      assert.ok(EditorState.create({ doc }).doc.eq(want), `${label}: as a state's document`);
    }
  }
});

test('the lines two documents differ in, replaced, give the new document; the same lines around them are kept', () => {
  const big = Array.from({ length: 3000 }, (_, i) => `row ${i}`);
  const cases = [
    // [old, new, the old text the replacement leaves out (null: no change)]
    ['a\nb\nc', 'a\nX\nc', 'b'],
    ['a\nb\nc', 'a\nb\nc', null],
    ['abc', 'abd', 'abc'],
    ['', 'x', ''],
    ['x', '', 'x'],
    ['a\nb', 'a\nb\n', 'b'],
    ['a\nb\n', 'a\nb', 'b\n'],
    ['\n\n\n', '\n\nx\n', ''],
    ['a\n\nb\n\nc', 'a\n\nb\nq\n\nc', ''],
    ['same\nsame\nsame', 'same\nsame\nsame\nsame', 'same'],
    ['x\ny', 'z\nx\ny', 'x'],
    [big.join('\n'), ['changed on disk', ...big].join('\n'), 'row 0'],
    [big.join('\n'), [...big, 'and at the end'].join('\n'), 'row 2999'],
    [big.join('\n'), big.map((l, i) => (i === 1500 ? 'middle' : l)).join('\n'), 'row 1500'],
  ];
  for (const [a, b, cut] of cases) {
    const label = `${JSON.stringify(a.slice(0, 20))} -> ${JSON.stringify(b.slice(0, 20))}`;
    // Built from pieces, as a read file is, so the trees differ in shape.
    const oldDoc = Text.of(a.split('\n'));
    const newDoc = EditorState.create({ doc: b }).doc;
    const r = smallestLineReplacement(oldDoc, newDoc);
    if (cut === null) {
      assert.equal(r, null, label);
      continue;
    }
    assert.ok(r.from <= r.to && r.length >= 0, label);
    const made = oldDoc.replace(r.from, r.to, newDoc.slice(r.from, r.from + r.length));
    assert.equal(made.toString(), b, `${label}: replaced`);
    assert.equal(a.slice(r.from, r.to), cut, `${label}: the part replaced`);
    // Whole lines: the replaced part starts a line and ends one.
    assert.ok(r.from === 0 || a[r.from - 1] === '\n', `${label}: starts a line`);
    assert.ok(r.to === a.length || a[r.to] === '\n', `${label}: ends a line`);
  }
});
