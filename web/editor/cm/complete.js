// Word completion: the language server's source when one is set, the words
// of the document and the words of the document's language.

import { autocompletion, completeAnyWord } from '@codemirror/autocomplete';
import { languageWords } from '../highlight/specs.js';

/** Letters, digits, "_" and "$". */
const WORD_BEFORE = /[\p{L}\p{N}_$]+/u;
const WORD_ONLY = /^[\p{L}\p{N}_$]*$/u;

/** Options shown at most. */
export const MAX_OPTIONS = 60;

/** Document words: asked for, or at least two word characters before the caret. */
export function documentWordSource(ctx) {
  if (!ctx.explicit) {
    const w = ctx.matchBefore(WORD_BEFORE);
    if (!w || w.to - w.from < 2) return null;
  }
  return completeAnyWord(ctx);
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
