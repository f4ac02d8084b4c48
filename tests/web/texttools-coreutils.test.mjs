// The text tools on a 5 MB input give what the standard tools give for the
// same bytes: base64, sha1sum, sha256sum, sha512sum, tr, nl and sed, and
// Python's zlib and urllib where coreutils has no such tool.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { textToolById } from '../../web/tools/texttools.js';

// Lines of words with capitals, markup characters, accents and a wide character.
function input(size) {
  const parts = [];
  let n = 0;
  for (let i = 0; n < size; i++) {
    const line = `${i} The quick <b>brown</b> fox & "jumps" over the lazy dog's back — été 日本 ${i % 97}\n`;
    parts.push(line);
    n += line.length;
  }
  return parts.join('');
}

const TEXT = input(5 * 1024 * 1024);
const dir = mkdtempSync(join(tmpdir(), 'tv-texttools-'));
const file = join(dir, 'in.txt');
writeFileSync(file, TEXT);
const sh = (script, stdin) => execFileSync('sh', ['-c', script, 'sh', file], { input: stdin, maxBuffer: 1 << 30 }).toString('utf8');
const py = (code) => execFileSync('python3', ['-c', code, file], { maxBuffer: 1 << 30 }).toString('utf8');
const runTool = (id, text = TEXT) => textToolById(id).run(text);

test.after(() => rmSync(dir, { recursive: true, force: true }));

const CASES = [
  ['b64e', () => sh('base64 -w0 "$1"')],
  ['sha1', () => sh('sha1sum "$1"').split(' ')[0]],
  ['sha256', () => sh('sha256sum "$1"').split(' ')[0]],
  ['sha512', () => sh('sha512sum "$1"').split(' ')[0]],
  ['rot13', () => sh("tr 'A-Za-z' 'N-ZA-Mn-za-m' < \"$1\"")],
  ['number', () => sh(`nl -b a -n rn -w ${String(TEXT.split('\n').length - 1).length} -s '. ' "$1"`)],
  ['htmle', () => sh(`sed -e 's/&/\\&amp;/g' -e 's/</\\&lt;/g' -e 's/>/\\&gt;/g' -e 's/"/\\&quot;/g' -e "s/'/\\&#39;/g" "$1"`)],
  ['crc32', () => py('import sys, zlib; print(format(zlib.crc32(open(sys.argv[1], "rb").read()), "08x"), end="")')],
  ['urle', () => py(`import sys, urllib.parse; sys.stdout.write(urllib.parse.quote_plus(open(sys.argv[1], encoding="utf-8").read(), safe="-_.!~*'()"))`)],
];

test('each tool on 5 MB equals the standard tool', async () => {
  for (const [id, reference] of CASES) {
    const got = await runTool(id);
    const want = reference();
    assert.ok(got === want, `${id}: ${got.length} characters against ${want.length}, first difference at ${[...got].findIndex((c, i) => c !== want[i])}`);
  }
});

test('decoding gives the 5 MB back: Base64 as base64 -d reads it, URL as urllib writes it, numbers off as sed takes them', async () => {
  const b64 = sh('base64 -w0 "$1"');
  assert.ok((await runTool('b64d', b64)) === TEXT, 'Base64 decode');
  // Wrapped at 76 columns and URL-safe with the padding dropped, as other tools write it.
  const wrapped = sh('base64 "$1"')
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+\n?$/, '');
  assert.ok((await runTool('b64d', wrapped)) === TEXT, 'wrapped, URL-safe, unpadded');
  const url = await runTool('urle');
  assert.ok((await runTool('urld', url)) === TEXT, 'URL decode');
  const numbered = sh('nl -b a -n rn -w 7 -s ". " "$1"');
  assert.ok(
    (await runTool('unnumber', numbered)) ===
      sh(`nl -b a -n rn -w 7 -s ". " "$1" | sed -E -e 's/^[[:blank:]]*[0-9]{1,9}[].):][[:space:]]*//' -e 's/^[[:blank:]]*[0-9]{1,9} {2,}//'`),
    'unnumber',
  );
  assert.ok((await runTool('unnumber', numbered)) === TEXT, 'unnumber gives the text back');
});

test('reversing 5 MB twice gives it back, pairs of surrogates kept whole', async () => {
  const text = TEXT.slice(0, 1 << 20) + '\u{1F600}x\u{1F4A9}';
  const once = await runTool('reverse', text);
  assert.equal(once.slice(0, 5), '\u{1F4A9}x\u{1F600}');
  assert.ok((await runTool('reverse', once)) === text);
  assert.ok(once === Array.from(text).reverse().join(''));
});
