// Encodings and line ends: detection, forced encodings, UTF-16,
// the Windows-1252 fallback, round trips, unencodable characters and labels.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  decodeBytes,
  encodeText,
  encodeUtf8,
  unencodableChars,
  encodingDisplayName,
  EolLabel,
  detectEol,
  normalizeEol,
  applyEol,
  singleByteEncoder,
  sniffUtf16,
  encodingTable,
  codePageTable,
  codePageChars,
  encodingTableIndex,
  isKnownEncoding,
} from '../../web/encodings/encoding.js';

const bytes = (...b) => Uint8Array.from(b.flatMap((x) => (typeof x === 'number' ? [x] : [...x])));
const utf8 = (s) => new TextEncoder().encode(s);
const hex = (u) => [...u].map((b) => b.toString(16).padStart(2, '0')).join(' ');

// A deterministic pseudo-random byte source.
function rng(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x;
  };
}

// ---------------------------------------------------------------- tables

test('the encoding table has 29 rows in order with display names', () => {
  assert.equal(encodingTable.length, 29);
  assert.equal(codePageTable.length, 24);
  assert.deepEqual(
    encodingTable.slice(0, 5).map((r) => [r.encoding, r.bom, r.name]),
    [
      ['utf-8', false, 'UTF-8'],
      ['utf-8-bom', true, 'UTF-8 BOM'],
      ['utf-16le', true, 'UTF-16 LE'],
      ['utf-16be', true, 'UTF-16 BE'],
      ['latin1', false, 'Windows-1252 (ANSI, Western)'],
    ],
  );
  assert.deepEqual(encodingTable[5], { encoding: 'cp:windows-1250', bom: false, name: 'Windows-1250 (Central European)' });
  assert.deepEqual(encodingTable[28], { encoding: 'cp:macintosh', bom: false, name: 'Mac Roman' });
  assert.deepEqual(
    codePageTable.map((r) => r.label),
    [
      'windows-1250',
      'windows-1251',
      'windows-1253',
      'windows-1254',
      'windows-1255',
      'windows-1256',
      'windows-1257',
      'windows-1258',
      'windows-874',
      'iso-8859-2',
      'iso-8859-3',
      'iso-8859-4',
      'iso-8859-5',
      'iso-8859-6',
      'iso-8859-7',
      'iso-8859-8',
      'iso-8859-10',
      'iso-8859-13',
      'iso-8859-14',
      'iso-8859-15',
      'koi8-r',
      'koi8-u',
      'ibm866',
      'macintosh',
    ],
  );
  assert.ok(!codePageTable.some((r) => r.label === 'windows-1252'));
  assert.equal(encodingTableIndex('latin1'), 4);
  assert.equal(encodingTableIndex('cp:nope'), -1);
  for (const r of encodingTable) assert.ok(isKnownEncoding(r.encoding), r.encoding);
  assert.equal(isKnownEncoding('cp:nope'), false);
});

test('encodingDisplayName', () => {
  assert.equal(encodingDisplayName('utf-8', true), 'UTF-8 BOM');
  assert.equal(encodingDisplayName('utf-8', false), 'UTF-8');
  assert.equal(encodingDisplayName('utf-8-bom', false), 'UTF-8 BOM');
  assert.equal(encodingDisplayName('utf-16le', true), 'UTF-16 LE');
  assert.equal(encodingDisplayName('utf-16be', false), 'UTF-16 BE');
  assert.equal(encodingDisplayName('latin1', false), 'Windows-1252');
  assert.equal(encodingDisplayName('cp:macintosh'), 'Mac Roman');
  assert.equal(encodingDisplayName('cp:windows-1250'), 'Windows-1250');
  assert.equal(encodingDisplayName('cp:koi8-r'), 'KOI8-R');
  assert.equal(encodingDisplayName('cp:ibm866'), 'DOS 866');
  assert.equal(encodingDisplayName('cp:iso-8859-15'), 'ISO-8859-15');
  assert.equal(encodingDisplayName('cp:x-unknown'), 'x-unknown');
});

test('EolLabel, detectEol, normalizeEol, applyEol', () => {
  assert.equal(EolLabel('\r\n'), 'CRLF');
  assert.equal(EolLabel('\r'), 'CR');
  assert.equal(EolLabel('\n'), 'LF');
  assert.equal(EolLabel(undefined), 'LF');
  assert.equal(detectEol(''), '\n');
  assert.equal(detectEol('abc'), '\n');
  assert.equal(detectEol('a\r\nb\r\nc\n'), '\r\n');
  assert.equal(detectEol('a\rb\nc'), '\n');
  assert.equal(detectEol('a\r\nb\n'), '\n'); // equal pairs and lone LF
  assert.equal(detectEol('a\r\nb\r\nc\rd\re'), '\r'); // two pairs, two lone CR
  assert.equal(detectEol('a\rb\rc'), '\r');
  assert.equal(detectEol('a\r\nb\r\nc\r\nd\re\nf'), '\r\n');
  assert.equal(normalizeEol('a\r\nb\rc\n\r\r\n'), 'a\nb\nc\n\n\n');
  assert.equal(applyEol('a\nb\n', '\r\n'), 'a\r\nb\r\n');
  assert.equal(applyEol('a\nb', '\r'), 'a\rb');
  assert.equal(applyEol('a\r\nb', '\n'), 'a\r\nb');
  assert.equal(applyEol('a\rb\n', '\r\n'), 'a\rb\r\n'); // a CR already there stays
});

// ------------------------------------------------------------- detection

test('an empty input is UTF-8 without a mark, LF, empty text', () => {
  assert.deepEqual(decodeBytes(new Uint8Array(0)), { text: '', encoding: 'utf-8', bom: false, eol: '\n' });
  assert.deepEqual(decodeBytes(new ArrayBuffer(0)), { text: '', encoding: 'utf-8', bom: false, eol: '\n' });
});

test('UTF-8 byte-order mark', () => {
  assert.deepEqual(decodeBytes(bytes(0xef, 0xbb, 0xbf, utf8('h\u00e9'))), { text: 'h\u00e9', encoding: 'utf-8-bom', bom: true, eol: '\n' });
  // Followed by invalid UTF-8: the whole input as Windows-1252.
  const r = decodeBytes(bytes(0xef, 0xbb, 0xbf, 0xff));
  assert.equal(r.encoding, 'latin1');
  assert.equal(r.bom, false);
  assert.equal(r.text, '\u00ef\u00bb\u00bf\u00ff');
  assert.equal(hex(encodeText(r.text, r.encoding, r.bom, r.eol)), 'ef bb bf ff');
  // A second mark after the first is text (U+FEFF), not dropped.
  const two = decodeBytes(bytes(0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, 0x61));
  assert.equal(two.text, '\uFEFFa');
  assert.equal(hex(encodeText(two.text, two.encoding, two.bom, two.eol)), 'ef bb bf ef bb bf 61');
});

test('UTF-16 marks', () => {
  assert.deepEqual(decodeBytes(bytes(0xff, 0xfe, 0x61, 0x00, 0x0d, 0x00, 0x0a, 0x00)), { text: 'a\n', encoding: 'utf-16le', bom: true, eol: '\r\n' });
  assert.deepEqual(decodeBytes(bytes(0xfe, 0xff, 0x00, 0x61, 0x00, 0x62)), { text: 'ab', encoding: 'utf-16be', bom: true, eol: '\n' });
  // Only the mark: empty text.
  assert.deepEqual(decodeBytes(bytes(0xff, 0xfe)), { text: '', encoding: 'utf-16le', bom: true, eol: '\n' });
});

test('ASCII as UTF-16 LE without a mark is sniffed; one more byte is not', () => {
  const le = encodeText('plain ASCII text\nsecond line\n', 'utf-16le', false, '\n');
  assert.equal(le[1], 0);
  assert.deepEqual(decodeBytes(le), { text: 'plain ASCII text\nsecond line\n', encoding: 'utf-16le', bom: false, eol: '\n' });
  const be = encodeText('plain ASCII text', 'utf-16be', false);
  assert.equal(decodeBytes(be).encoding, 'utf-16be');
  assert.equal(decodeBytes(be).text, 'plain ASCII text');
  const odd = bytes([...le], 0x41);
  const r = decodeBytes(odd);
  assert.equal(r.encoding, 'utf-8'); // zero bytes are valid UTF-8
  assert.ok(r.text.startsWith('p\u0000l\u0000'));
  const oddInvalid = bytes([...le], 0xff);
  assert.equal(decodeBytes(oddInvalid).encoding, 'latin1');
  assert.equal(sniffUtf16(odd), null);
  assert.equal(sniffUtf16(bytes(0x61, 0x00)), null); // shorter than 4
});

test('files whose zero bytes stay under 40 % are not UTF-16', () => {
  // 30 % of the odd bytes zero.
  const b = new Uint8Array(1000);
  for (let i = 0; i < b.length; i++) b[i] = i % 2 === 1 && i % 20 < 6 ? 0 : 0x41 + (i % 26);
  assert.equal(sniffUtf16(b), null);
  assert.equal(decodeBytes(b).encoding, 'utf-8');
  b[10] = 0xff;
  assert.equal(decodeBytes(b).encoding, 'latin1');
  // Zero bytes at both positions: not UTF-16 either.
  const z = new Uint8Array(100);
  assert.equal(sniffUtf16(z), null);
  // The sniff looks at the first 8,192 bytes only.
  const late = new Uint8Array(20000).fill(0x41);
  for (let i = 9001; i < late.length; i += 2) late[i] = 0;
  assert.equal(decodeBytes(late).encoding, 'utf-8');
});

test('the UTF-16 sniff thresholds', () => {
  // n = 100 pairs; 41 zero odd bytes and 4 zero even bytes -> LE.
  const b = new Uint8Array(200).fill(0x41);
  for (let i = 0; i < 41; i++) b[2 * i + 1] = 0;
  for (let i = 0; i < 4; i++) b[2 * (90 + i)] = 0;
  assert.equal(sniffUtf16(b), 'utf-16le');
  b[2 * 94] = 0; // 5 zero even bytes: not < 0.05 n
  assert.equal(sniffUtf16(b), null);
  const c = new Uint8Array(200).fill(0x41);
  for (let i = 0; i < 40; i++) c[2 * i] = 0; // exactly 0.4 n: not above it
  assert.equal(sniffUtf16(c), null);
  c[80] = 0;
  assert.equal(sniffUtf16(c), 'utf-16be');
});

test('strict UTF-8, else Windows-1252', () => {
  assert.deepEqual(decodeBytes(utf8('gr\u00fc\u00df \u20ac \u{1F600}')), { text: 'gr\u00fc\u00df \u20ac \u{1F600}', encoding: 'utf-8', bom: false, eol: '\n' });
  // Overlong, surrogate and truncated sequences are not strict UTF-8.
  for (const bad of [[0xc0, 0xaf], [0xed, 0xa0, 0x80], [0xe2, 0x82], [0x80], [0xf5, 0x80, 0x80, 0x80]]) {
    const r = decodeBytes(bytes(0x61, bad));
    assert.equal(r.encoding, 'latin1', hex(bad));
  }
  const w = decodeBytes(bytes(0x80, 0x81, 0x8d, 0x8f, 0x90, 0x9d, 0x9f, 0xa0, 0xff));
  assert.equal(w.text, '\u20ac\u0081\u008d\u008f\u0090\u009d\u0178\u00a0\u00ff');
});

test('the line ends of the file are recorded and the text holds LF', () => {
  const r = decodeBytes(utf8('a\r\nb\r\nc\n'));
  assert.equal(r.eol, '\r\n');
  assert.equal(r.text, 'a\nb\nc\n');
  const m = decodeBytes(utf8('a\rb\nc'));
  assert.equal(m.eol, '\n');
  assert.equal(m.text, 'a\nb\nc');
  assert.equal(decodeBytes(utf8('x\ry\r')).eol, '\r');
});

// ------------------------------------------------------------ forced

test('forced encodings', () => {
  // latin1: all bytes, never a mark.
  const l = decodeBytes(bytes(0xef, 0xbb, 0xbf, 0x61), 'latin1');
  assert.deepEqual(l, { text: '\u00ef\u00bb\u00bfa', encoding: 'latin1', bom: false, eol: '\n' });
  // UTF-16: the own mark is dropped, the other one is not recognised.
  assert.deepEqual(decodeBytes(bytes(0xff, 0xfe, 0x61, 0x00), 'utf-16le'), { text: 'a', encoding: 'utf-16le', bom: true, eol: '\n' });
  assert.deepEqual(decodeBytes(bytes(0x61, 0x00), 'utf-16le'), { text: 'a', encoding: 'utf-16le', bom: false, eol: '\n' });
  assert.deepEqual(decodeBytes(bytes(0xfe, 0xff, 0x61, 0x00), 'utf-16le'), { text: '\uFFFEa', encoding: 'utf-16le', bom: false, eol: '\n' });
  assert.deepEqual(decodeBytes(bytes(0xfe, 0xff, 0x00, 0x61), 'utf-16be'), { text: 'a', encoding: 'utf-16be', bom: true, eol: '\n' });
  // Forcing UTF-16 on plain UTF-8.
  assert.equal(decodeBytes(utf8('abcd'), 'utf-16be').text, '\u6162\u6364');
  // UTF-8 with replacement.
  assert.deepEqual(decodeBytes(bytes(0x61, 0xff, 0x62), 'utf-8'), { text: 'a\uFFFDb', encoding: 'utf-8', bom: false, eol: '\n' });
  assert.deepEqual(decodeBytes(bytes(0xef, 0xbb, 0xbf, 0x61), 'utf-8'), { text: 'a', encoding: 'utf-8-bom', bom: true, eol: '\n' });
  // Forcing "utf-8-bom" on a file without the mark gives "utf-8" without mark.
  assert.deepEqual(decodeBytes(utf8('abc'), 'utf-8-bom'), { text: 'abc', encoding: 'utf-8', bom: false, eol: '\n' });
  // A code page: all bytes through its decoder, the forced id kept.
  assert.deepEqual(decodeBytes(bytes(0xc0, 0xe0, 0x0d, 0x0a), 'cp:windows-1251'), {
    text: '\u0410\u0430\n',
    encoding: 'cp:windows-1251',
    bom: false,
    eol: '\r\n',
  });
  assert.deepEqual(decodeBytes(bytes(0xef, 0xbb, 0xbf), 'cp:koi8-r').bom, false);
  // An id that is not listed: detection.
  assert.deepEqual(decodeBytes(utf8('x'), 'cp:no-such-label'), { text: 'x', encoding: 'utf-8', bom: false, eol: '\n' });
  assert.deepEqual(decodeBytes(utf8('x'), 'ebcdic'), { text: 'x', encoding: 'utf-8', bom: false, eol: '\n' });
});

// ---------------------------------------------------------------- UTF-16

test('UTF-16 LE/BE with and without marks, odd last byte, lone surrogates', () => {
  const text = 'A\u00e9\u20ac\u{1F600}z';
  for (const [enc, little] of [
    ['utf-16le', true],
    ['utf-16be', false],
  ]) {
    for (const bom of [true, false]) {
      const b = encodeText(text, enc, bom, '\n');
      assert.equal(b.length, (bom ? 2 : 0) + text.length * 2);
      if (bom) assert.deepEqual([b[0], b[1]], little ? [0xff, 0xfe] : [0xfe, 0xff]);
      const r = decodeBytes(b, enc);
      assert.deepEqual(r, { text, encoding: enc, bom, eol: '\n' });
      if (bom) assert.deepEqual(decodeBytes(b), r); // detected by the mark
      // An odd last byte adds one U+FFFD.
      const odd = bytes([...b], 0x41);
      assert.equal(decodeBytes(odd, enc).text, `${text}\uFFFD`);
      // Unaligned input (an odd byte offset into a buffer) decodes the same.
      const buf = new Uint8Array(b.length + 1);
      buf.set(b, 1);
      assert.deepEqual(decodeBytes(buf.subarray(1), enc), r);
    }
  }
  // Big-endian with a mark and CR LF line ends.
  assert.equal(hex(encodeText('a\nb', 'utf-16be', true, '\r\n')), 'fe ff 00 61 00 0d 00 0a 00 62');
  assert.equal(hex(encodeText('a\nb', 'utf-16le', false, '\r')), '61 00 0d 00 62 00');
  // Lone surrogates are taken as they are, and written back as they are.
  const lone = bytes(0xff, 0xfe, 0x00, 0xd8, 0x41, 0x00, 0x00, 0xdc);
  const r = decodeBytes(lone);
  assert.equal(r.text, '\ud800A\udc00');
  assert.equal(hex(encodeText(r.text, r.encoding, r.bom, r.eol)), hex(lone));
  const be = bytes(0xde, 0x00, 0x00, 0x42);
  assert.equal(decodeBytes(be, 'utf-16be').text, '\ude00B');
  // In UTF-8 an unpaired surrogate is written as U+FFFD.
  assert.equal(hex(encodeText('a\ud800b', 'utf-8')), '61 ef bf bd 62');
  assert.equal(hex(encodeText('\udc00', 'utf-8-bom')), 'ef bb bf ef bf bd');
});

test('large UTF-16 inputs decode in blocks', () => {
  const text = 'x\u4e2d'.repeat(100000); // 200,000 code units
  for (const enc of ['utf-16le', 'utf-16be']) {
    const b = encodeText(text, enc, true);
    assert.equal(decodeBytes(b).text, text);
  }
  const latin = new Uint8Array(100003).fill(0xe9);
  assert.equal(decodeBytes(latin).text, '\u00e9'.repeat(100003));
  // Past a million code units: a pair across the converter's chunk edge, a
  // U+FEFF right after it, and lone surrogates far into the text.
  const CH = 1 << 20;
  const big = `${'a'.repeat(CH - 1)}\u{1F600}\uFEFF${'b'.repeat(1000)}\ud800${'c'.repeat(CH)}\udfff\uFEFFz`;
  for (const enc of ['utf-16le', 'utf-16be']) {
    for (const bom of [true, false]) {
      const b = encodeText(big, enc, bom);
      const r = decodeBytes(b, enc);
      assert.equal(r.text.length, big.length, enc);
      assert.ok(r.text === big, `${enc} bom=${bom}`);
      assert.equal(hex(encodeText(r.text, enc, bom).subarray(0, 8)), hex(b.subarray(0, 8)));
    }
  }
  // Single-byte decoding past a chunk, and a text starting with U+FEFF in Windows-1252 bytes.
  const sb = new Uint8Array(CH * 2 + 5);
  for (let i = 0; i < sb.length; i++) sb[i] = 0x80 + (i % 128);
  const chars = codePageChars('windows-1251');
  const dec = decodeBytes(sb, 'cp:windows-1251').text;
  assert.equal(dec.length, sb.length);
  for (const i of [0, 1, CH - 1, CH, CH + 1, sb.length - 1]) assert.equal(dec[i], chars[sb[i]]);
  assert.equal(hex(encodeText(dec, 'cp:windows-1251').subarray(CH - 2, CH + 2)), hex(sb.subarray(CH - 2, CH + 2)));
});

// ----------------------------------------------- the Windows-1252 fallback

test('bytes that are not UTF-8 round-trip byte for byte through the Windows-1252 fallback', () => {
  // All 256 values (CR aside: a lone CR would become LF) in many orders.
  const values = [];
  for (let b = 0; b < 256; b++) if (b !== 0x0d) values.push(b);
  const next = rng(1234);
  for (let round = 0; round < 200; round++) {
    const n = 1 + (next() % 3000);
    const b = new Uint8Array(n);
    for (let i = 0; i < n; i++) b[i] = values[next() % values.length];
    if (round % 2 === 0) b[next() % n] = 0xff; // surely not UTF-8
    const r = decodeBytes(b);
    if (r.encoding !== 'latin1') {
      // Valid UTF-8 by chance, a UTF-16 look or a byte-order mark: not this test's case.
      continue;
    }
    assert.equal(r.bom, false);
    const back = encodeText(r.text, r.encoding, r.bom, r.eol);
    assert.equal(hex(back), hex(b), `round ${round}`);
    assert.equal(unencodableChars(r.text, r.encoding).count, 0);
  }
  // One file holding every byte value once, with consistent CR LF line ends.
  const every = [];
  for (let b = 0; b < 256; b++) {
    if (b === 0x0a || b === 0x0d) continue;
    every.push(b);
    if (b % 16 === 15) every.push(0x0d, 0x0a);
  }
  const f = Uint8Array.from(every);
  const r = decodeBytes(f);
  assert.equal(r.encoding, 'latin1');
  assert.equal(r.eol, '\r\n');
  assert.equal(hex(encodeText(r.text, r.encoding, r.bom, r.eol)), hex(f));
  // The five bytes that Windows-1252 leaves unassigned survive as C1 controls.
  const five = bytes(0x81, 0x8d, 0x8f, 0x90, 0x9d);
  const d = decodeBytes(five);
  assert.equal(d.text, '\u0081\u008d\u008f\u0090\u009d');
  assert.equal(hex(encodeText(d.text, 'latin1')), '81 8d 8f 90 9d');
});

// ------------------------------------------------------------ round trips

// A text every encoding of the table can store, per encoding.
function storableText(encoding) {
  if (!encoding.startsWith('cp:') && encoding !== 'latin1') {
    return 'ASCII, caf\u00e9, \u0416\u0436, \u4e2d\u6587, \u{1F600}, \u{10FFFF}\tend\nsecond\n\nlast';
  }
  const chars = codePageChars(encoding === 'latin1' ? 'windows-1252' : encoding.slice(3));
  let s = '';
  for (let b = 0; b < 256; b++) {
    const ch = chars[b];
    if (ch === '\uFFFD' || ch === '\r' || ch === '\n') continue;
    s += ch;
    if (b % 32 === 31) s += '\n';
  }
  return s;
}

test('every encoding round-trips text it can store, with the mark and line end as recorded', () => {
  for (const row of encodingTable) {
    for (const eol of ['\n', '\r\n', '\r']) {
      const boms = row.encoding.startsWith('utf-16') ? [true, false] : [row.bom];
      for (const bom of boms) {
        const text = storableText(row.encoding);
        assert.equal(unencodableChars(text, row.encoding).count, 0, row.encoding);
        const b = encodeText(text, row.encoding, bom, eol);
        const r = decodeBytes(b, row.encoding);
        assert.deepEqual(r, { text, encoding: row.encoding, bom, eol }, `${row.encoding} bom=${bom} eol=${JSON.stringify(eol)}`);
        // Encoding the decoded text gives the same bytes again.
        assert.equal(hex(encodeText(r.text, r.encoding, r.bom, r.eol)), hex(b));
        // Detection finds the Unicode encodings by themselves.
        if (row.encoding === 'utf-8' || row.encoding === 'utf-8-bom' || (row.encoding.startsWith('utf-16') && bom)) {
          assert.deepEqual(decodeBytes(b), r, `detect ${row.encoding}`);
        }
      }
    }
  }
});

test('"utf-8" with a true mark flag writes the mark', () => {
  assert.equal(hex(encodeText('a', 'utf-8', true)), 'ef bb bf 61');
  assert.equal(hex(encodeText('a', 'utf-8', false)), '61');
  assert.equal(hex(encodeText('a', 'utf-8-bom', false)), 'ef bb bf 61');
  // Never a mark for latin1 or a code page.
  assert.equal(hex(encodeText('a', 'latin1', true)), '61');
  assert.equal(hex(encodeText('a', 'cp:koi8-r', true)), '61');
  assert.equal(hex(encodeText('', 'utf-16le', true)), 'ff fe');
  assert.equal(encodeText('', 'utf-8', false).length, 0);
});

// --------------------------------------------------------- unencodable

test('encodeText writes "?" for what a single-byte encoding cannot store', () => {
  assert.equal(hex(encodeText('\u20ac', 'latin1')), '80');
  assert.equal(hex(encodeText('\u0100', 'latin1')), '3f');
  assert.equal(hex(encodeText('\u{1F600}', 'latin1')), '3f 3f');
  assert.equal(hex(encodeText('\u0080', 'latin1')), '3f'); // a C1 control outside the index
  assert.equal(hex(encodeText('\u0081', 'latin1')), '81');
  assert.equal(hex(encodeText('\u0416\u20ac', 'cp:koi8-r')), 'f6 3f');
  assert.equal(hex(encodeText('\u0416', 'windows-1251')), 'c6'); // a bare label works too
});

test('unencodableChars', () => {
  assert.deepEqual(unencodableChars('\u0100\u0100\u0101\u0100', 'latin1'), { count: 4, chars: ['\u0100', '\u0101'] });
  assert.deepEqual(unencodableChars('\u0100\u0100\u0101\u0100', 'utf-8'), { count: 0, chars: [] });
  assert.deepEqual(unencodableChars('\u0100', 'utf-16le'), { count: 0, chars: [] });
  assert.deepEqual(unencodableChars('a\u{1F600}b\u{1F600}', 'cp:iso-8859-5'), { count: 2, chars: ['\u{1F600}'] });
  assert.deepEqual(unencodableChars('\ud800x', 'latin1'), { count: 1, chars: ['\ud800'] });
  const many = 'ĀāĂăĄąĆćĈĉ';
  assert.deepEqual(unencodableChars(many, 'latin1'), { count: 10, chars: [...many.slice(0, 8)] });
  assert.deepEqual(unencodableChars(many, 'latin1', 3), { count: 10, chars: [...many.slice(0, 3)] });
  assert.deepEqual(unencodableChars('plain', 'cp:windows-1250'), { count: 0, chars: [] });
  assert.deepEqual(unencodableChars('\u0151', 'cp:windows-1250'), { count: 0, chars: [] });
});

test('singleByteEncoder', () => {
  const m = singleByteEncoder('windows-1252');
  assert.equal(m.get(0x20ac), 0x80);
  assert.equal(m.get(0x41), 0x41);
  assert.equal(m.get(0x81), 0x81);
  assert.equal(m.has(0x80), false);
  assert.equal(m.size, 256);
  assert.equal(singleByteEncoder('windows-1252'), m); // cached
  assert.equal(singleByteEncoder('iso-8859-8').size, 256 - 36);
  assert.throws(() => singleByteEncoder('shift_jis'), /shift_jis is not a single-byte encoding/);
  assert.throws(() => singleByteEncoder('utf-8'), /utf-8 is not a single-byte encoding/);
});

test("UTF-8 encoded in place gives TextEncoder's bytes, past the first array and after a mark", () => {
  const enc = new TextEncoder();
  const texts = [
    '',
    'plain ascii\n',
    'é',
    // Two-, three- and four-byte characters after ASCII: the rest goes on into a larger array.
    'abc\u00e9\u20ac\u{1F600}z',
    '\u{1F600}'.repeat(50),
    // Lone halves of a pair become U+FFFD, as TextEncoder writes them.
    '\ud800x',
    'x\udc00',
    'tail \ud83d',
    'a'.repeat(1000) + '\u20ac',
  ];
  for (const text of texts) {
    for (const prefix of [null, Uint8Array.of(0xef, 0xbb, 0xbf)]) {
      const want = [...(prefix || []), ...enc.encode(text)];
      assert.deepEqual([...encodeUtf8(text, prefix)], want, JSON.stringify(text));
    }
  }
  assert.deepEqual([...encodeText('a\u20ac\n', 'utf-8-bom', false, '\r\n')], [0xef, 0xbb, 0xbf, 0x61, 0xe2, 0x82, 0xac, 13, 10]);
});
