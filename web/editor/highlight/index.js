// The highlighter: `tokenizeLine` and `tokenizeDocument` over the
// special tokenizers and the generic tokenizer with its lexical specs.

import { STATE_NONE } from './state.js';
import { tokenizeGeneric, scanGeneric } from './generic.js';
import { lexicalSpecFor, GENERIC_LANGUAGES } from './specs.js';
import { KEYWORDS } from './words.js';
import { tokenizeMarkup, tokenizeMarkdown, tokenizeYaml, tokenizeIni, tokenizeEnv, tokenizeDiff, tokenizeLog, tokenizeNothing } from './special.js';

export { TOKEN_TYPES, EOL_CLASS, STATE_NONE, blockState, stringState, fenceState, statesEqual } from './state.js';
export { lexicalSpecFor, languageWords, GENERIC_LANGUAGES } from './specs.js';
export { KEYWORDS, TYPES, CONSTANTS } from './words.js';
export { tokenizeGeneric } from './generic.js';

/** The ten languages with a tokenizer of their own. */
export const SPECIAL_TOKENIZERS = Object.freeze({
  html: tokenizeMarkup,
  xml: tokenizeMarkup,
  markdown: tokenizeMarkdown,
  yaml: tokenizeYaml,
  ini: tokenizeIni,
  env: tokenizeEnv,
  diff: tokenizeDiff,
  log: tokenizeLog,
  plaintext: tokenizeNothing,
  csv: tokenizeNothing,
});

const GENERIC = new Set(GENERIC_LANGUAGES);

/** A line longer than this is tokenized a piece of about this many characters at a time. */
export const PIECE_CHARS = 65536;

// The lexical rules of a language the generic tokenizer reads, or null.
function genericRulesOf(lang) {
  if (Object.prototype.hasOwnProperty.call(SPECIAL_TOKENIZERS, lang)) return null;
  return GENERIC.has(lang) || Object.prototype.hasOwnProperty.call(KEYWORDS, lang) ? lexicalSpecFor(lang) : null;
}

// Language id -> line function (line, state) -> {tokens, state}; built once per id.
const lineFns = new Map();

function lineFnFor(lang) {
  let fn = lineFns.get(lang);
  if (fn) return fn;
  const special = Object.prototype.hasOwnProperty.call(SPECIAL_TOKENIZERS, lang) ? SPECIAL_TOKENIZERS[lang] : null;
  const rules = special ? null : genericRulesOf(lang);
  if (special) fn = special;
  else if (rules) fn = (line, state) => tokenizeGeneric(line, rules, state);
  else fn = tokenizeNothing;
  lineFns.set(lang, fn);
  return fn;
}

/**
 * Tokenize one line of a language, given the state carried over from the
 * previous line.
 * @param {string} lang language id
 * @param {string} line the line's text (without its line end)
 * @param {import('./state.js').LineState} [state] entry state, none by default
 * @returns {import('./state.js').LineResult}
 */
export function tokenizeLine(lang, line, state = STATE_NONE) {
  return lineFnFor(lang)(line, state || STATE_NONE);
}

/**
 * `tokenizeLine` as steps: a long line of a language the generic tokenizer
 * reads yields after each piece of about `PIECE_CHARS` characters; the
 * generator's return value is the line's result. Other lines take one step.
 * @param {string} lang
 * @param {string} line
 * @param {import('./state.js').LineState} [state]
 * @returns {Generator<number, import('./state.js').LineResult>}
 */
export function* tokenizeLineSteps(lang, line, state = STATE_NONE) {
  const rules = line.length > PIECE_CHARS ? genericRulesOf(lang) : null;
  if (!rules) return tokenizeLine(lang, line, state);
  const part = { tokens: [], pos: 0 };
  for (;;) {
    const done = scanGeneric(line, rules, state || STATE_NONE, part, part.pos + PIECE_CHARS);
    if (done) return done;
    yield part.pos;
  }
}

/**
 * Tokenize a whole text: split at LF, each line with the state it was
 * entered with (the first line with none).
 * @param {string} lang
 * @param {string} text
 * @returns {{lines: import('./state.js').Token[][], states: import('./state.js').LineState[], texts: string[]}}
 *   lines[i] are the tokens of line i, states[i] its entry state and texts[i] its text.
 */
export function tokenizeDocument(lang, text) {
  const fn = lineFnFor(lang);
  const texts = String(text ?? '').split('\n');
  const lines = new Array(texts.length);
  const states = new Array(texts.length);
  let state = STATE_NONE;
  for (let i = 0; i < texts.length; i++) {
    states[i] = state;
    const r = fn(texts[i], state);
    lines[i] = r.tokens;
    state = r.state;
  }
  return { lines, states, texts };
}
