// Text statistics behind the word count and the statistics dialog.

// Runs of letters, digits and underscores; one apostrophe or hyphen inside
// a word joins its two halves.
const WORD_RUN = /[\p{L}\p{N}_]+(?:['’-][\p{L}\p{N}_]+)*/gu;

let segmenter;
function wordSegmenter() {
  if (segmenter === undefined) {
    try {
      segmenter = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'word' }) : null;
    } catch {
      segmenter = null;
    }
  }
  return segmenter;
}

/** Words of a text: the platform's word segments, or letter runs without one. */
export function countWords(text, useSegmenter = true) {
  if (!text) return 0;
  const seg = useSegmenter ? wordSegmenter() : null;
  if (seg) {
    let n = 0;
    for (const part of seg.segment(text)) if (part.isWordLike) n++;
    return n;
  }
  return (text.match(WORD_RUN) || []).length;
}

/** Lines: LF count plus one, less one for a final LF; 1 for the empty text. */
export function countLines(text) {
  if (!text) return 1;
  let n = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  if (text.endsWith('\n')) n--;
  return n;
}

/** Every statistic of a text: words, chars, charsNoSpace, lines, paragraphs, readingMinutes. */
export function textStats(text, useSegmenter = true) {
  const t = String(text ?? '');
  const words = countWords(t, useSegmenter);
  return {
    words,
    chars: t.length,
    charsNoSpace: t.replace(/\s+/g, '').length,
    lines: countLines(t),
    paragraphs: t.split(/\n[ \t\r]*\n/).filter((p) => p.trim() !== '').length,
    readingMinutes: words === 0 ? 0 : Math.max(1, Math.round(words / 200)),
  };
}
