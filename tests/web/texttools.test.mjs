// The text tools: the list, each converter on the cases that matter, the
// digests against node's own on both paths, and the runner's sequence.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';

import { TEXT_TOOLS, createTextToolRunner, formatDateTime, formatFileDate, randomUuid, textToolById } from '../../web/tools/texttools.js';
import { crc32Hex, digestHex } from '../../web/tools/digest.js';

const run = (id, text) => textToolById(id).run(text);

test('twenty tools in order, with their labels and hints', () => {
  assert.deepEqual(
    TEXT_TOOLS.map((t) => t.id),
    [
      'b64e',
      'b64d',
      'urle',
      'urld',
      'htmle',
      'htmld',
      'jsone',
      'jsond',
      'sha1',
      'sha256',
      'sha512',
      'crc32',
      'uuid',
      'date',
      'datefile',
      'rot13',
      'reverse',
      'number',
      'unnumber',
      'dedupe',
    ],
  );
  assert.equal(textToolById('htmle').hint, '& < > " \' become entities');
  assert.equal(textToolById('unnumber').hint, 'Take a leading "12. " or "12  " off each line');
  assert.deepEqual(
    TEXT_TOOLS.filter((t) => t.noInput).map((t) => t.id),
    ['uuid', 'date', 'datefile'],
  );
  assert.ok(TEXT_TOOLS.every((t) => Object.keys(t).join() === 'id,label,hint,run,noInput'));
});

describe('conversions', () => {
  const cases = [
    ['b64e', 'héllo ✓', 'aMOpbGxvIOKckw=='],
    ['b64d', 'aMOpbGxvIOKckw', 'héllo ✓'],
    ['b64d', ' aMOp bGxv\nIOKckw== ', 'héllo ✓'],
    ['b64d', '-_8', '\ufffd\ufffd'],
    ['b64d', '77u/YQ==', '\ufeffa'],
    ['urle', 'a b&c', 'a+b%26c'],
    ['urle', "-_.!~*'()é", "-_.!~*'()%C3%A9"],
    ['urld', 'a+b%26c', 'a b&c'],
    ['htmle', `<a href="x">'&'</a>`, '&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;'],
    ['htmld', '&#x41;&amp;&bogus;', 'A&&bogus;'],
    ['htmld', '&#65;&#X1F600;&NBSP;&Quot;&apos;&lt;&GT;&#0;&#xD800;&#1114112;&#00065;', 'A😀\u00a0"\'<>&#0;&#xD800;&#1114112;A'],
    ['jsone', 'a"b\\\n\u0001', 'a\\"b\\\\\\n\\u0001'],
    ['jsond', 'a"b', 'a"b'],
    ['jsond', 'a\\nb', 'a\nb'],
    ['jsond', 'a\\"b\\\\"c', 'a"b\\"c'],
    ['crc32', '', '00000000'],
    ['crc32', '123456789', 'cbf43926'],
    ['rot13', 'Hello, World! é', 'Uryyb, Jbeyq! é'],
    ['reverse', 'ab😀c', 'c😀ba'],
    ['reverse', 'a\ud800b\udc00\ud83d\ude00', '\ud83d\ude00\udc00b\ud800a'],
    ['number', 'a\nb\n', '1. a\n2. b\n'],
    ['number', 'a\r\n\r\nb', '1. a\r\n2. \r\n3. b'],
    ['number', '', ''],
    ['number', '1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n', ' 1. 1\n 2. 2\n 3. 3\n 4. 4\n 5. 5\n 6. 6\n 7. 7\n 8. 8\n 9. 9\n10. 10\n'],
    ['unnumber', '12. item\n7  item\r\n 3) x\n\t4:\ty\n5 z\n[6] w', 'item\nitem\r\nx\ny\n5 z\n[6] w'],
    // Both forms on one line, white space that is not a blank, ten digits, a lone carriage return, no break at the end.
    ['unnumber', '1. 2  x\n3.\u00a0\u2028y\n1234567890. z\n123456789. z\n4.\r5  w\r\n6.\r\n7  \n 8 ', 'x\ny\n1234567890. z\nz\nw\r\n\r\n\n 8 '],
    ['unnumber', '\n\n9)\t\t\n', '\n\n\n'],
    ['unnumber', 'no numbers\nhere 1. x\n', 'no numbers\nhere 1. x\n'],
    ['rot13', 'Nz \ud83d\ude00 a\ud800z \udc00', 'Am \ud83d\ude00 n\ud800m \udc00'],
    ['dedupe', 'the The the cat cat', 'the cat'],
    ['dedupe', '  a\n\n\n b a b\tc  ', 'a\nb c'],
    ['dedupe', 'a\r\nb\r\n\r\na\r\nc\r\n', 'a\r\nb\r\nc'],
  ];
  for (const [id, input, want] of cases) {
    test(`${id} ${JSON.stringify(input)}`, async () => assert.equal(await run(id, input), want));
  }

  const failures = [
    ['b64d', 'a'],
    ['b64d', 'ab*c'],
    ['urld', '%E0%A4%A'],
    ['jsond', 'a\\x'],
    ['jsond', 'a\u0001b'],
    ['jsond', 'a\\'],
  ];
  for (const [id, input] of failures) {
    test(`${id} fails on ${JSON.stringify(input)}`, async () => assert.rejects(async () => run(id, input)));
  }

  test('UUIDs, dates and file dates have their shapes', () => {
    for (let i = 0; i < 50; i++) assert.match(run('uuid', ''), /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.equal(
      randomUuid((b) => b.fill(0xff)),
      'ffffffff-ffff-4fff-bfff-ffffffffffff',
    );
    const d = new Date(2026, 2, 5, 9, 7);
    assert.equal(formatDateTime(d), '2026-03-05 09:07');
    assert.equal(formatFileDate(d), '2026-03-05_0907');
  });
});

describe('digests', () => {
  const inputs = [0, 55, 56, 64, 111, 112, 128, 1000].map((n) => new Uint8Array(n).map((_, i) => (i * 31 + 7) & 0xff));
  inputs.push(new TextEncoder().encode('héllo wörld ✓ 😀 日本'));
  for (const [algorithm, node] of [
    ['SHA-1', 'sha1'],
    ['SHA-256', 'sha256'],
    ['SHA-512', 'sha512'],
  ]) {
    test(`${algorithm} through WebCrypto and through the own code`, async () => {
      for (const bytes of inputs) {
        const want = createHash(node).update(bytes).digest('hex');
        assert.equal(await digestHex(algorithm, bytes), want, `${bytes.length} bytes`);
        assert.equal(await digestHex(algorithm, bytes, null), want, `${bytes.length} bytes, own code`);
      }
    });
  }

  test('the tools hash the UTF-8 bytes', async () => {
    assert.equal(await run('sha256', 'é'), createHash('sha256').update('é').digest('hex'));
    assert.equal(crc32Hex(new TextEncoder().encode('The quick brown fox jumps over the lazy dog')), '414fa339');
  });
});

test('only the newest run is shown; failures give the sentence and no actions', async () => {
  const shown = [];
  const runner = createTextToolRunner((s) => shown.push(s));
  let release;
  const slow = {
    run: () =>
      new Promise((r) => {
        release = r;
      }),
    noInput: false,
  };
  const first = runner(slow, 'x');
  const second = runner(textToolById('rot13'), 'abc');
  release('stale');
  assert.equal(await first, null);
  assert.deepEqual(await second, { result: 'nop', error: '', canAct: true });
  await runner(textToolById('urld'), '%E0%A4%A');
  await runner(textToolById('reverse'), '');
  const noInput = { run: (t) => `[${t}]`, noInput: true };
  await runner(noInput, 'ignored');
  assert.deepEqual(shown, [
    { result: 'nop', error: '', canAct: true },
    { result: '', error: 'This text cannot be converted: URI malformed', canAct: false },
    { result: '', error: '', canAct: false },
    { result: '[]', error: '', canAct: true },
  ]);
});

test('the runs of one runner, long and short, ASCII or not, each give what the tool gives alone', async () => {
  // One runner's runs share a buffer: a short run after a long one must not
  // keep the long one's bytes, nor an ASCII run after another text.
  const lines = (n, make) => Array.from({ length: n }, (_, i) => make(i)).join('');
  const long = lines(3000, (i) => `${i}. Quick ${i % 7}  fox\r\n`);
  const wide = lines(500, (i) => `${i}) été 日本 😀 ${i}\n`);
  const runs = [
    ['number', long],
    ['rot13', 'Ab'],
    ['number', 'one\ntwo'],
    ['unnumber', long],
    ['unnumber', '7. x'],
    ['b64e', wide],
    ['b64e', 'hi'],
    ['number', wide],
    ['unnumber', '1. a\ud800\n22  b'],
    ['rot13', long],
    ['sha256', 'abc'],
    ['urle', 'a b'],
    ['crc32', long.slice(0, 9)],
  ];
  const runner = createTextToolRunner(() => {});
  for (const [id, text] of runs) {
    const state = await runner(textToolById(id), text);
    assert.ok(state.result === (await run(id, text)), `${id} of ${text.length} characters`);
  }
});

test('every label, hint and variable description has an entry in every table', async () => {
  const { TOOL_VARIABLES } = await import('../../web/tools/tools.js');
  const texts = new Set([...TEXT_TOOLS.flatMap((t) => [t.label, t.hint]), ...TOOL_VARIABLES.map((v) => v.description)]);
  const missing = [];
  for (const code of ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th']) {
    const table = (await import(`../../web/i18n/${code}/index.js`)).default;
    for (const text of texts) if (!table[text]) missing.push(`${code}: ${text}`);
  }
  assert.deepEqual(missing, []);
});
