// Lexical specs of the generic tokenizer and the language words
// used by completion.

import { KEYWORDS, TYPES, CONSTANTS } from './words.js';

/**
 * The generic tokenizer's description of a language.
 * @typedef {object} LexicalSpec
 * @property {ReadonlySet<string>} keywords
 * @property {ReadonlySet<string>} types
 * @property {ReadonlySet<string>} constants
 * @property {string[]} lineComments  markers
 * @property {[string, string]|null} blockComment  [open, close] or none
 * @property {string[]} strings       quote characters
 * @property {string[]} tripleStrings three-character delimiters
 * @property {boolean} numbers
 * @property {boolean} dollarVars
 * @property {boolean} caseInsensitive
 * @property {boolean} preprocessor  "#include <x.h>" lines: the directive a keyword, the header a string
 */

/** The 31 languages served by the generic tokenizer. */
export const GENERIC_LANGUAGES = Object.freeze([
  'rust',
  'javascript',
  'typescript',
  'jsx',
  'tsx',
  'json',
  'jsonc',
  'css',
  'scss',
  'less',
  'python',
  'c',
  'cpp',
  'csharp',
  'java',
  'kotlin',
  'go',
  'php',
  'ruby',
  'swift',
  'sql',
  'shell',
  'powershell',
  'lua',
  'dart',
  'toml',
  'batch',
  'dockerfile',
  'makefile',
  'r',
  'perl',
]);

const EMPTY = Object.freeze(new Set());
const DQ = '"';
const SQ = "'";
const BT = '`';
const C_BLOCK = Object.freeze(['/*', '*/']);

// Per-language rows of the lexical-spec table; every language not listed
// takes DEFAULT_ROW.
const DEFAULT_ROW = { lineComments: ['//'], blockComment: C_BLOCK, strings: [DQ, SQ, BT], numbers: true };
const ROWS = {
  python: { lineComments: ['#'], blockComment: null, strings: [DQ, SQ], tripleStrings: ['"""', "'''"], numbers: true },
  sql: { lineComments: ['--'], blockComment: C_BLOCK, strings: [SQ], numbers: true, caseInsensitive: true },
  shell: { lineComments: ['#'], blockComment: null, strings: [DQ, SQ], numbers: false, dollarVars: true },
  powershell: { lineComments: ['#'], blockComment: null, strings: [DQ, SQ], numbers: true, dollarVars: true },
  batch: { lineComments: ['rem', '::'], blockComment: null, strings: [], numbers: false, dollarVars: true, caseInsensitive: true },
  makefile: { lineComments: ['#'], blockComment: null, strings: [DQ, SQ], numbers: false, dollarVars: true },
  dockerfile: { lineComments: ['#'], blockComment: null, strings: [DQ, SQ], numbers: false, dollarVars: true, caseInsensitive: true },
  lua: { lineComments: ['--'], blockComment: ['--[[', ']]'], strings: [DQ, SQ], numbers: true },
  ruby: { lineComments: ['#'], blockComment: ['=begin', '=end'], strings: [DQ, SQ], numbers: true },
  json: { lineComments: [], blockComment: null, strings: [DQ], numbers: true, constants: ['true', 'false', 'null'] },
  jsonc: { lineComments: ['//'], blockComment: C_BLOCK, strings: [DQ], numbers: true, constants: ['true', 'false', 'null'] },
  toml: { lineComments: ['#'], blockComment: null, strings: [DQ, SQ], numbers: true, constants: ['true', 'false'] },
  php: { lineComments: ['//', '#'], blockComment: C_BLOCK, strings: [DQ, SQ], numbers: true, dollarVars: true },
  perl: { lineComments: ['#'], blockComment: C_BLOCK, strings: [DQ, SQ, BT], numbers: true },
  r: { lineComments: ['#'], blockComment: C_BLOCK, strings: [DQ, SQ, BT], numbers: true },
  c: { lineComments: ['//'], blockComment: C_BLOCK, strings: [DQ, SQ], numbers: true, preprocessor: true },
  cpp: { lineComments: ['//'], blockComment: C_BLOCK, strings: [DQ, SQ], numbers: true, preprocessor: true },
};

const UPPER_CASED = new Set(['sql', 'batch', 'dockerfile']);

const upper = (set) => Object.freeze(new Set([...set].map((w) => w.toUpperCase())));

const specCache = new Map();

/**
 * The generic tokenizer's description of a language (kept once built).
 * @param {string} lang
 * @returns {LexicalSpec}
 */
export function lexicalSpecFor(lang) {
  let spec = specCache.get(lang);
  if (spec) return spec;
  const row = ROWS[lang] || DEFAULT_ROW;
  let keywords = KEYWORDS[lang] || EMPTY;
  let types = TYPES[lang] || EMPTY;
  let constants = row.constants ? Object.freeze(new Set(row.constants)) : CONSTANTS[lang] || EMPTY;
  if (UPPER_CASED.has(lang)) {
    keywords = upper(keywords);
    types = upper(types);
    constants = upper(constants);
  }
  spec = Object.freeze({
    keywords,
    types,
    constants,
    lineComments: Object.freeze([...row.lineComments]),
    blockComment: row.blockComment ? Object.freeze([...row.blockComment]) : null,
    strings: Object.freeze([...row.strings]),
    tripleStrings: Object.freeze([...(row.tripleStrings || [])]),
    numbers: !!row.numbers,
    dollarVars: !!row.dollarVars,
    caseInsensitive: !!row.caseInsensitive,
    preprocessor: !!row.preprocessor,
  });
  specCache.set(lang, spec);
  return spec;
}

const wordsCache = new Map();

/**
 * The sorted union of the language's keyword, type and constant sets,
 * computed once per language and kept.
 * @param {string} lang
 * @returns {readonly string[]}
 */
export function languageWords(lang) {
  let list = wordsCache.get(lang);
  if (list) return list;
  const all = new Set();
  for (const table of [KEYWORDS, TYPES, CONSTANTS]) {
    const set = table[lang];
    if (set) for (const w of set) all.add(w);
  }
  list = Object.freeze([...all].sort());
  wordsCache.set(lang, list);
  return list;
}
