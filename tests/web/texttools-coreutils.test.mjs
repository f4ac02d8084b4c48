// The text tools on a 5 MB input give what the standard tools give for the
// same bytes: base64, sha1sum, sha256sum, sha512sum, tr, nl, sed and awk,
// and Python's zlib and urllib where coreutils has no such tool.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { textToolById } from '../../web/tools/texttools.js';
import { DEDUPE_WORDS, HTML_ESCAPE, UNNUMBER, lineCount, numberCommand } from './fixtures/text-tool-commands.mjs';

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

// Lines of another kind: tabs, CRLF breaks on some lines, blank and
// white-space-only lines, leading and trailing blanks, words repeated in
// other capitals, characters outside the BMP, and a lone surrogate.
function roughInput(size) {
  const parts = [];
  let n = 0;
  for (let i = 0; n < size; i++) {
    let line = `${i}\tThe quick <b>brown</b> fox & "jumps" over\tthe LAZY dog's back — été 日本 😀 ${i % 97}`;
    if (i % 7 === 3) line = ` \t ${line} THE Quick  FOX `;
    if (i % 13 === 5) line += ` odd\ud800x ${i % 5}\ud800`;
    if (i % 11 === 0) line = i % 22 ? '' : ' \t ';
    line += i % 3 ? '\n' : '\r\n';
    parts.push(line);
    n += line.length;
  }
  return parts.join('');
}

// Lines of ASCII alone, which most tools write through a buffer of their own.
function asciiInput(size) {
  const parts = [];
  let n = 0;
  for (let i = 0; n < size; i++) {
    const line = i % 5 ? `${i} The quick <b>brown</b> fox jumps over the lazy dog ${i % 97}\n` : `  ${i}.\t${i % 9}  QUICK fox\r\n`;
    parts.push(line);
    n += line.length;
  }
  return parts.join('');
}

const TEXT = input(5 * 1024 * 1024);
const ROUGH = roughInput(5 * 1024 * 1024);
const ASCII = asciiInput(5 * 1024 * 1024);
const dir = mkdtempSync(join(tmpdir(), 'tv-texttools-'));
const file = join(dir, 'in.txt');
writeFileSync(file, TEXT);
// The lone surrogates are written as U+FFFD, as any UTF-8 writer writes them.
const roughFile = join(dir, 'rough.txt');
writeFileSync(roughFile, ROUGH);
const asciiFile = join(dir, 'ascii.txt');
writeFileSync(asciiFile, ASCII);
const sh = (script, stdin) => execFileSync('sh', ['-c', script, 'sh', file], { input: stdin, maxBuffer: 1 << 30 }).toString('utf8');
// The bytes a command writes for the rough input, read byte by byte (LC_ALL=C).
const shBytes = (script, path = roughFile) => execFileSync('sh', ['-c', script, 'sh', path], { env: { ...process.env, LC_ALL: 'C' }, maxBuffer: 1 << 30 });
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

const LONE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

test('5 MB with tabs, CRLF and lone surrogates, and 5 MB of ASCII, give what base64, tr, nl, sed and awk give', async () => {
  const lone = ROUGH.match(LONE).length;
  assert.ok(lone > 1000 && ROUGH.includes('\r\n') && ROUGH.includes('\t') && ASCII.includes('\r\n'));
  const inputs = [
    ['rough', ROUGH, roughFile],
    ['ascii', ASCII, asciiFile],
  ];
  for (const [name, text, path] of inputs) {
    const number = numberCommand(lineCount(text));
    const cases = [
      ['number', text, number],
      ['unnumber', await runTool('number', text), `${number} | ${UNNUMBER}`],
      ['htmle', text, HTML_ESCAPE],
      ['dedupe', text, DEDUPE_WORDS],
      ['b64e', text, 'base64 -w0 "$1"'],
      ['rot13', text, `tr 'A-Za-z' 'N-ZA-Mn-za-m' < "$1"`],
    ];
    for (const [id, given, script] of cases) {
      const got = await runTool(id, given);
      const want = shBytes(script, path);
      const bytes = Buffer.from(got, 'utf8');
      const what = `${id} of ${name}`;
      assert.ok(bytes.equals(want), `${what}: ${bytes.length} bytes against ${want.length}, first difference at ${bytes.findIndex((b, i) => b !== want[i])}`);
      // Where the command wrote U+FFFD (the file holds no other) the tool kept the lone surrogate.
      const kept = got.match(LONE)?.length ?? 0;
      assert.equal(kept, want.toString('utf8').split('\ufffd').length - 1, `${what}: lone surrogates kept`);
    }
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
