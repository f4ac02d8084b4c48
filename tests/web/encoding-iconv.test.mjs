// Every single-byte code page checked against a real peer: glibc's iconv on
// this machine. All 256 byte values are decoded by both, and every character
// is encoded by both. The program's tables are the WHATWG Encoding Standard's
// (what the web view's TextDecoder implements); where the standard and glibc
// disagree, the difference is listed below and checked to be exactly that.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { codePageTable, codePageChars, encodeText, decodeBytes, unencodableChars, singleByteEncoder } from '../../web/encodings/encoding.js';

// Encoding id -> iconv's name.
const PEERS = [
  ['latin1', 'CP1252'],
  ['cp:windows-1250', 'CP1250'],
  ['cp:windows-1251', 'CP1251'],
  ['cp:windows-1253', 'CP1253'],
  ['cp:windows-1254', 'CP1254'],
  ['cp:windows-1255', 'CP1255'],
  ['cp:windows-1256', 'CP1256'],
  ['cp:windows-1257', 'CP1257'],
  ['cp:windows-1258', 'CP1258'],
  ['cp:windows-874', 'CP874'],
  ['cp:iso-8859-2', 'ISO-8859-2'],
  ['cp:iso-8859-3', 'ISO-8859-3'],
  ['cp:iso-8859-4', 'ISO-8859-4'],
  ['cp:iso-8859-5', 'ISO-8859-5'],
  ['cp:iso-8859-6', 'ISO-8859-6'],
  ['cp:iso-8859-7', 'ISO-8859-7'],
  ['cp:iso-8859-8', 'ISO-8859-8'],
  ['cp:iso-8859-10', 'ISO-8859-10'],
  ['cp:iso-8859-13', 'ISO-8859-13'],
  ['cp:iso-8859-14', 'ISO-8859-14'],
  ['cp:iso-8859-15', 'ISO-8859-15'],
  ['cp:koi8-r', 'KOI8-R'],
  ['cp:koi8-u', 'KOI8-U'],
  ['cp:ibm866', 'IBM866'],
  ['cp:macintosh', 'MACINTOSH'],
];

// Where WHATWG and glibc differ: byte -> [WHATWG's character, glibc's character or null].
const KNOWN = {
  'cp:windows-1255': { 0xca: [0x05ba, null] }, // HEBREW POINT HOLAM HASER FOR VAV
  'cp:koi8-u': { 0xae: [0x045e, 0x255d], 0xbe: [0x040e, 0x256c] }, // WHATWG's KOI8-U is KOI8-RU here
  'cp:macintosh': { 0xc6: [0x2206, 0x0394], 0xf0: [0xf8ff, 0xe01e] }, // INCREMENT vs DELTA; Apple logo
};
// Besides: a byte 0x80-0x9F that glibc leaves unassigned in a windows-* code
// page is the C1 control of the same value in WHATWG (so it still round-trips).
const C1_PASSTHROUGH = /^(latin1|cp:windows-)/;

const labelOf = (enc) => (enc === 'latin1' ? 'windows-1252' : enc.slice(3));

function iconv(from, to, input) {
  const r = spawnSync('iconv', ['-c', '-f', from, '-t', to], { input });
  assert.notEqual(r.error?.code, 'ENOENT', 'iconv is not installed');
  return r.stdout;
}

const hasIconv = spawnSync('iconv', ['--version']).status === 0;

test('the table of peers covers Windows-1252 and the 24 code pages', () => {
  assert.deepEqual(
    PEERS.slice(1).map((p) => p[0]),
    codePageTable.map((r) => `cp:${r.label}`),
  );
});

test(
  'every single-byte code page decodes and encodes all 256 bytes like iconv (known WHATWG differences aside)',
  { skip: !hasIconv && 'iconv missing' },
  () => {
    const report = [];
    for (const [enc, peer] of PEERS) {
      const label = labelOf(enc);
      const ours = codePageChars(label);
      assert.equal(ours.length, 256, enc);
      // The program's decoder over all 256 bytes in one file agrees with its table.
      const all = Uint8Array.from({ length: 256 }, (_, i) => i);
      const dec = decodeBytes(all, enc);
      assert.equal(dec.encoding, enc);
      assert.equal(dec.text, ours.replace('\r', '\n'), `${enc}: decodeBytes over all bytes`);

      // iconv decodes each byte (LF separators keep glibc's composing decoders
      // for CP1255 and CP1258 from joining characters; LF itself is ASCII).
      const bytesIn = [];
      const order = [];
      for (let b = 0; b < 256; b++) {
        if (b === 0x0a) continue;
        bytesIn.push(b, 0x0a);
        order.push(b);
      }
      const peerDecoded = iconv(peer, 'UTF-8', Buffer.from(bytesIn)).toString('utf8').split('\n');
      assert.equal(peerDecoded.length, order.length + 1, `${enc}: iconv gave one line per byte`);

      // iconv encodes each of our characters.
      const charsIn = [];
      const charOrder = [];
      for (let b = 0; b < 256; b++) {
        const ch = ours[b];
        if (b === 0x0a || ch === '\uFFFD') continue;
        charsIn.push(ch);
        charOrder.push(b);
      }
      const peerEncodedRaw = iconv('UTF-8', peer, Buffer.from(`${charsIn.join('\n')}\n`, 'utf8'));
      const peerEncoded = [];
      let cur = [];
      for (const x of peerEncodedRaw) {
        if (x === 0x0a) {
          peerEncoded.push(cur);
          cur = [];
        } else cur.push(x);
      }
      assert.equal(peerEncoded.length, charOrder.length, `${enc}: iconv gave one line per character`);

      const known = KNOWN[enc] || {};
      let c1 = 0;
      for (let k = 0; k < order.length; k++) {
        const b = order[k];
        const mine = ours.charCodeAt(b) === 0xfffd ? null : ours.charCodeAt(b);
        const p = peerDecoded[k] === '' ? null : peerDecoded[k];
        assert.ok(p === null || [...p].length === 1, `${enc} 0x${b.toString(16)}: iconv gave ${JSON.stringify(p)}`);
        const theirs = p === null ? null : p.codePointAt(0);
        if (mine === theirs) continue;
        if (known[b]) {
          assert.deepEqual([mine, theirs], known[b], `${enc} byte 0x${b.toString(16)}`);
          continue;
        }
        if (C1_PASSTHROUGH.test(enc) && b >= 0x80 && b <= 0x9f && mine === b && theirs === null) {
          c1++;
          continue;
        }
        assert.fail(`${enc} byte 0x${b.toString(16)}: ours U+${mine?.toString(16)} iconv U+${theirs?.toString(16)}`);
      }
      // Every listed difference was seen.
      for (const b of Object.keys(known)) {
        const [w] = known[b];
        assert.equal(ours.charCodeAt(Number(b)), w, `${enc}: known difference at 0x${Number(b).toString(16)}`);
      }

      // Encoding: each of our characters gives its byte with both encoders.
      const map = singleByteEncoder(label);
      for (let k = 0; k < charOrder.length; k++) {
        const b = charOrder[k];
        const ch = charsIn[k];
        const mineBytes = [...encodeText(ch, enc, false, '\n')];
        assert.deepEqual(mineBytes, [b], `${enc}: our encoder for U+${ch.charCodeAt(0).toString(16)}`);
        assert.equal(map.get(ch.charCodeAt(0)), b);
        const theirs = peerEncoded[k];
        if (theirs.length === 1 && theirs[0] === b) continue;
        const isKnown = known[b] && known[b][0] === ch.charCodeAt(0);
        const isC1 = C1_PASSTHROUGH.test(enc) && b >= 0x80 && b <= 0x9f && ch.charCodeAt(0) === b;
        assert.ok((isKnown || isC1) && theirs.length === 0, `${enc}: iconv encodes U+${ch.charCodeAt(0).toString(16)} as [${theirs}] not 0x${b.toString(16)}`);
      }
      // glibc's characters at the differing bytes cannot be stored by ours.
      for (const [, theirs] of Object.values(known)) {
        if (theirs === null) continue;
        assert.equal(unencodableChars(String.fromCharCode(theirs), enc).count, 1);
        assert.deepEqual([...encodeText(String.fromCharCode(theirs), enc)], [0x3f]);
      }
      report.push(`${enc}: ${Object.keys(known).length} listed + ${c1} C1 differences`);
    }
    // The five unassigned bytes of Windows-1252 are the C1 pass-through ones.
    assert.ok(report[0].startsWith('latin1: 0 listed + 5 C1'), report[0]);
  },
);
