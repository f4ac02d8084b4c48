// Throughput of decodeBytes and encodeText on 100 MB (or the size asked),
// beside the platform's TextDecoder/TextEncoder on the same bytes in the same run.
//
//   node bench/files/encoding.mjs [megabytes, default 100]
//
// A benchmark: it prints figures and asserts nothing.
import { decodeBytes, encodeText, unencodableChars } from '../../web/encodings/encoding.js';

const MB = Number(process.argv[2] || 100);
const SIZE = MB * 1024 * 1024;

// Source-like text: mostly ASCII lines with some accented letters, Cyrillic and CJK.
function sampleText(chars, alphabet) {
  const words = alphabet;
  const parts = [];
  let n = 0;
  let seed = 7;
  while (n < chars) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    const w = words[seed % words.length];
    parts.push(w);
    n += w.length;
    if (seed % 11 === 0) {
      parts.push('\n');
      n++;
    } else {
      parts.push(' ');
      n++;
    }
  }
  return parts.join('').slice(0, chars);
}

const UNICODE_WORDS = [
  'const',
  'value',
  '=',
  'function',
  'return',
  '{',
  '}',
  'café',
  'naïve',
  'Привет',
  'мир',
  '中文',
  '字符',
  '(x)',
  '//',
  'résumé',
  '€10',
  'plain',
  'text',
  'ok',
];
const CYRILLIC_WORDS = ['const', 'value', '=', 'Привет', 'мир', 'строка', 'текст', 'код', '(x)', '//', 'plain', '№1', 'ok'];

function time(fn, rounds = 3) {
  let best = Infinity;
  let out;
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    out = fn();
    best = Math.min(best, performance.now() - t0);
  }
  return { ms: best, out };
}

const rate = (bytes, ms) => `${(bytes / (1024 * 1024) / (ms / 1000)).toFixed(0).padStart(6)} MB/s`;
const row = (label, bytes, ms) => console.log(`  ${label.padEnd(44)} ${ms.toFixed(0).padStart(6)} ms ${rate(bytes, ms)}`);

console.log(`encodings on ${MB} MB, node ${process.version} (best of 3)`);

// UTF-8
{
  const text = sampleText(Math.floor(SIZE / 1.15), UNICODE_WORDS);
  const bytes = new TextEncoder().encode(text);
  console.log(`\nUTF-8: ${bytes.length} bytes`);
  const fatal = new TextDecoder('utf-8', { fatal: true });
  row('TextDecoder utf-8 (fatal)', bytes.length, time(() => fatal.decode(bytes)).ms);
  const d = time(() => decodeBytes(bytes));
  row(`decodeBytes (detected ${d.out.encoding})`, bytes.length, d.ms);
  row('decodeBytes forced utf-8', bytes.length, time(() => decodeBytes(bytes, 'utf-8')).ms);
  const enc = new TextEncoder();
  row('TextEncoder', bytes.length, time(() => enc.encode(text)).ms);
  row('encodeText utf-8 LF', bytes.length, time(() => encodeText(text, 'utf-8', false, '\n')).ms);
  row('encodeText utf-8-bom CR LF', bytes.length, time(() => encodeText(text, 'utf-8-bom', true, '\r\n')).ms);
}

// UTF-16
{
  const text = sampleText(Math.floor(SIZE / 2), UNICODE_WORDS);
  for (const [enc, label] of [
    ['utf-16le', 'utf-16le'],
    ['utf-16be', 'utf-16be'],
  ]) {
    const bytes = encodeText(text, enc, true, '\n');
    console.log(`\n${enc.toUpperCase()}: ${bytes.length} bytes`);
    const platform = new TextDecoder(label);
    row(`TextDecoder ${label}`, bytes.length, time(() => platform.decode(bytes)).ms);
    const d = time(() => decodeBytes(bytes));
    row(`decodeBytes (detected ${d.out.encoding}, mark ${d.out.bom})`, bytes.length, d.ms);
    row(`encodeText ${enc}`, bytes.length, time(() => encodeText(text, enc, true, '\n')).ms);
  }
}

// A code page and the Windows-1252 fallback
{
  const text = sampleText(SIZE, CYRILLIC_WORDS);
  const bytes = encodeText(text, 'cp:windows-1251', false, '\n');
  console.log(`\nWindows-1251: ${bytes.length} bytes`);
  const platform = new TextDecoder('windows-1251');
  row('TextDecoder windows-1251', bytes.length, time(() => platform.decode(bytes)).ms);
  row('decodeBytes forced cp:windows-1251', bytes.length, time(() => decodeBytes(bytes, 'cp:windows-1251')).ms);
  const d = time(() => decodeBytes(bytes));
  row(`decodeBytes detected (${d.out.encoding}: strict UTF-8 fails first)`, bytes.length, d.ms);
  row('encodeText cp:windows-1251', bytes.length, time(() => encodeText(text, 'cp:windows-1251', false, '\n')).ms);
  row('unencodableChars cp:windows-1251', bytes.length, time(() => unencodableChars(text, 'cp:windows-1251')).ms);
  const latin = time(() => decodeBytes(bytes, 'latin1'));
  row('decodeBytes forced latin1', bytes.length, latin.ms);
  row('encodeText latin1', bytes.length, time(() => encodeText(latin.out.text, 'latin1', false, '\n')).ms);
  const w1252 = new TextDecoder('windows-1252');
  row('TextDecoder windows-1252 (node: ISO-8859-1)', bytes.length, time(() => w1252.decode(bytes)).ms);
}
