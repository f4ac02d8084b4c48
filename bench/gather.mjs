// The texts the benchmarks share: real files of this machine gathered in
// name order up to a size or a line count, the source cases of the minimap
// and outline benchmarks, and generated Markdown of tables and lists, so the
// in-window figures and the pure functions' figures are taken on the same
// kinds of input.
import { readFileSync, statSync } from 'node:fs';
import { walk } from './page-kit.mjs';

/**
 * The texts of the files under `roots` whose names end in one of `exts`, in
 * walk order, skipping files of `maxBytes` and more and those that cannot be
 * read.
 */
export function* readFiles(roots, exts, maxBytes) {
  for (const r of roots) {
    for (const p of walk(r)) {
      if (!exts.some((x) => p.endsWith(x))) continue;
      let s;
      try {
        if (statSync(p).size > maxBytes) continue;
        s = readFileSync(p, 'utf8');
      } catch {
        continue;
      }
      yield s;
    }
  }
}

/**
 * The files under `roots` whose names end in one of `exts`, joined (each
 * ending in a LF) until `size` characters are reached. Files of 8 MiB and
 * more and files holding a NUL are left out; CR LF and lone CR become LF and
 * a leading byte-order mark is dropped, so the text is what an editor holds.
 */
export function gather(roots, exts, size) {
  let text = '';
  for (let s of readFiles(roots, exts, 8 * 1024 * 1024)) {
    if (s.includes('\0')) continue;
    s = s.replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n');
    text += s.endsWith('\n') ? s : `${s}\n`;
    if (text.length >= size) return text;
  }
  return text;
}

/** Markdown of headings, aligned tables with inline markup and lists, `size` characters or a little more. */
export function tablesAndLists(size) {
  const out = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const block = [
      `## Table ${i}`,
      '',
      '| a | b | c |',
      '|:-|:-:|-:|',
      ...Array.from({ length: 20 }, (_, k) => `| ${k} | *x${k}* | [l](a${k}.md) |`),
      '',
      ...Array.from({ length: 20 }, (_, k) => `${k % 3 ? '-' : '1.'} item **${k}** \`c\``),
      '',
    ].join('\n');
    out.push(block);
    length += block.length + 1;
  }
  return out.join('\n');
}

/**
 * `count` lines of the files under `roots` whose names end in one of
 * `exts`, in walk order, lines over 400 characters left out; repeated from
 * the start when the files hold fewer.
 */
export function gatherLines(roots, exts, count) {
  const out = [];
  for (const s of readFiles(roots, exts, 4 * 1024 * 1024)) {
    for (const line of s.split('\n')) {
      if (line.length > 400) continue;
      out.push(line);
      if (out.length >= count) return out;
    }
  }
  while (out.length && out.length < count) out.push(...out.slice(0, count - out.length));
  return out;
}

/**
 * The cases the minimap and outline benchmarks share: real C headers and
 * JavaScript at 5,000, 20,001, 100,000 and 300,000 lines, and a 2 MB line of
 * JavaScript with its statements joined as a minifier would.
 * @returns {Array<[name: string, lang: string, ext: string, text: string]>}
 */
export function sourceCases(nodeModules, counts = [5_000, 20_001, 100_000, 300_000]) {
  const cases = [];
  for (const [lang, ext, roots, exts] of [
    ['c', 'c', ['/usr/include'], ['.h']],
    ['javascript', 'js', [nodeModules], ['.js']],
  ]) {
    const all = gatherLines(roots, exts, Math.max(...counts));
    for (const n of counts) cases.push([`${lang} ${n} lines`, lang, ext, all.slice(0, n).join('\n')]);
  }
  const js = gatherLines([nodeModules], ['.js'], 200_000)
    .map((l) => l.trim())
    .join(';');
  cases.push(['javascript 2 MB one line', 'javascript', 'js', js.slice(0, 2 * 1024 * 1024)]);
  return cases;
}
