// Word completion: the language server's source when one is set, the words
// of the document and the words of the document's language.

import { autocompletion, completeAnyWord } from '@codemirror/autocomplete';
import { languageWords } from '../highlight/specs.js';

/** Letters, digits, "_" and "$". */
const WORD_BEFORE = /[\p{L}\p{N}_$]+/u;
const WORD_ONLY = /^[\p{L}\p{N}_$]*$/u;

/** Options shown at most. */
export const MAX_OPTIONS = 60;

/** Documents longer than this offer only the words near the caret. */
export const NEAR_WORDS_ABOVE = 1_000_000;
/** How far before and after the caret those words are looked for. */
export const NEAR_WORDS_RANGE = 50_000;
/** Words offered at most from one look. */
export const MAX_WORDS = 2000;

/**
 * The distinct words of `text`, first seen first, at most `max`: the word
 * that starts at `skipAt` (the one being typed) is left out, and so are the
 * words cut by the text's ends when `cutStart`/`cutEnd` say it was cut from
 * a longer one.
 */
export function nearWords(text, skipAt, { cutStart = false, cutEnd = false, max = MAX_WORDS } = {}) {
  const seen = new Set();
  const out = [];
  for (const m of String(text).matchAll(/[\p{L}\p{N}_$]+/gu)) {
    const end = m.index + m[0].length;
    if (m.index === skipAt || (cutStart && m.index === 0) || (cutEnd && end === text.length)) continue;
    if (seen.has(m[0])) continue;
    seen.add(m[0]);
    out.push({ type: 'text', label: m[0] });
    if (out.length >= max) break;
  }
  return out;
}

/**
 * Document words: asked for, or at least two word characters before the
 * caret. A long document is not read whole at every word typed (that held
 * the page for most of a second in a 4 MB file): only the words within
 * 50,000 characters of the caret are offered.
 */
export function documentWordSource(ctx) {
  const w = ctx.matchBefore(WORD_BEFORE);
  if (!ctx.explicit && (!w || w.to - w.from < 2)) return null;
  const doc = ctx.state.doc;
  if (doc.length <= NEAR_WORDS_ABOVE) return completeAnyWord(ctx);
  const from = w ? w.from : ctx.pos;
  const start = Math.max(0, ctx.pos - NEAR_WORDS_RANGE);
  const end = Math.min(doc.length, ctx.pos + NEAR_WORDS_RANGE);
  const options = nearWords(ctx.state.sliceDoc(start, end), from - start, { cutStart: start > 0, cutEnd: end < doc.length });
  return { from, options, validFor: WORD_ONLY };
}

/**
 * The keywords, types and constants of the engine's language.
 * @param {{language: string}} engine
 */
export function languageWordSource(engine) {
  return (ctx) => {
    const w = ctx.matchBefore(WORD_BEFORE);
    if (!w) return null;
    if (!ctx.explicit && w.to - w.from < 2) return null;
    const words = languageWords(engine.language);
    if (!words.length) return null;
    return {
      from: w.from,
      options: words.map((label) => ({ label, type: 'keyword' })),
      validFor: WORD_ONLY,
    };
  };
}

/**
 * The autocomplete compartment's content: nothing while completion is off.
 * @param {{autocomplete: boolean, lspSource: Function|null, language: string}} engine
 */
export function completionConfig(engine) {
  if (!engine.autocomplete) return [];
  const sources = [];
  if (engine.lspSource) sources.push(engine.lspSource);
  sources.push(documentWordSource, languageWordSource(engine));
  return autocompletion({
    override: sources,
    activateOnTyping: true,
    maxRenderedOptions: MAX_OPTIONS,
    icons: false,
  });
}
