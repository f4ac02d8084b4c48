// A build plugin for esbuild, used by the page build and the benches that
// bundle the engine.
import { readFile } from 'node:fs/promises';

// CodeMirror's word motions make an ICU word breaker while their module is
// evaluated, before the first frame: the first one loads the break rules and
// dictionaries, tens of milliseconds on a cold start. It is made when a word
// motion first needs it instead (only over CJK text).
const WORD_BREAKER_MADE = `const segmenter = typeof Intl != "undefined" && Intl.Segmenter ?
    /*@__PURE__*/new (Intl.Segmenter)(undefined, { granularity: "word" }) : null;`;
export const lateWordBreaker = {
  name: 'late-word-breaker',
  setup(b) {
    b.onLoad({ filter: /@codemirror[\\/]commands[\\/]dist[\\/]index\.js$/ }, async ({ path }) => {
      const text = await readFile(path, 'utf8');
      const uses = text.split('segmenter').length - 1;
      if (!text.includes(WORD_BREAKER_MADE) || uses !== 3) {
        throw new Error('@codemirror/commands no longer makes its word breaker as the page build expects: see lateWordBreaker');
      }
      const contents = text
        .replace(
          WORD_BREAKER_MADE,
          `let wordBreaker;
const segmenterOf = () => wordBreaker !== undefined ? wordBreaker
  : (wordBreaker = typeof Intl != "undefined" && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: "word" }) : null);`,
        )
        .replace('if (segmenter && cat', 'if (segmenterOf() && cat')
        .replace('Array.from(segmenter.segment(', 'Array.from(segmenterOf().segment(');
      return { contents, loader: 'js' };
    });
  },
};
