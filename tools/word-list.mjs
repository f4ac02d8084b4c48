// The spell checker's word list, made from Debian's wamerican-large: every
// line lower-cased the way the page lower-cases what it looks up, one word a
// line, LF, gzip-compressed; its licence is the package's copyright file.
import { existsSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

export const WORD_LIST_PACKAGE = 'wamerican-large';
export const WORD_LIST_SOURCE = '/usr/share/dict/american-english-large';
export const WORD_LIST_LICENCE = '/usr/share/doc/wamerican-large/copyright';

/** {gz, licence, figures} of the word list, or an error naming the package. */
export function buildWordList({ source = WORD_LIST_SOURCE, licence = WORD_LIST_LICENCE } = {}) {
  for (const file of [source, licence]) {
    if (!existsSync(file)) {
      throw new Error(`${file} is missing: install the Debian package ${WORD_LIST_PACKAGE} (scripts/setup.sh does)`);
    }
  }
  const words = readFileSync(source, 'utf8')
    .split('\n')
    .map((line) => line.trim().toLowerCase())
    .filter(Boolean);
  const text = words.join('\n') + '\n';
  const distinct = new Set(words);
  const figures = {
    entries: words.length,
    distinct: distinct.size,
    possessives: [...distinct].filter((w) => w.endsWith("'s")).length,
    longest: [...distinct].reduce((most, w) => Math.max(most, [...w].length), 0),
  };
  return { gz: gzipSync(Buffer.from(text, 'utf8'), { level: 9 }), licence: readFileSync(licence), figures };
}
