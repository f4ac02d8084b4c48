// The texts the format and Markdown benchmarks share: real files of this
// machine gathered in name order up to a size, and generated Markdown of
// tables and lists, so the in-window figures and the pure functions' figures
// are taken on the same kinds of input.
import { readFileSync, statSync } from 'node:fs';
import { walk } from './page-kit.mjs';

/**
 * The files under `roots` whose names end in one of `exts`, joined (each
 * ending in a LF) until `size` characters are reached. Files of 8 MiB and
 * more and files holding a NUL are left out; CR LF and lone CR become LF and
 * a leading byte-order mark is dropped, so the text is what an editor holds.
 */
export function gather(roots, exts, size) {
  let text = '';
  for (const r of roots) {
    for (const p of walk(r)) {
      if (!exts.some((x) => p.endsWith(x))) continue;
      let s;
      try {
        if (statSync(p).size > 8 * 1024 * 1024) continue;
        s = readFileSync(p, 'utf8');
      } catch {
        continue;
      }
      if (s.includes('\0')) continue;
      s = s.replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n');
      text += s.endsWith('\n') ? s : `${s}\n`;
      if (text.length >= size) return text;
    }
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
