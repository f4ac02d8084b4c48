// Text statistics behind the word count and the statistics dialog.

import { inFrameTurn } from './frame-turn.js';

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

/**
 * Characters counted between two looks at the clock: the word segmenter's
 * cost grows faster than the length of what it is given, so pieces stay small.
 */
const WORD_PIECE = 4_096;
const WORD_SLICE_MS = 8;

/**
 * Counts the words of a long text in slices of about 8 ms, one after each
 * frame (see frame-turn.js); `done` gets the count. `lines` reads the text
 * a line at a time ({count, next}, see web/editor/line-reader.js). Pieces
 * end at line ends, or inside a very long line at white space, so no word
 * is cut in two. Answers a function that cancels the count.
 */
export function countWordsInSlices(lines, done, now = () => performance.now(), schedule = (fn) => inFrameTurn(fn, 'a slice of the word count'), pieceChars = WORD_PIECE) {
  let read = 0;
  let carry = '';
  let words = 0;
  let cancelled = false;
  // The next piece: whole lines up to `pieceChars` characters, or a cut of a longer line.
  const piece = () => {
    let text = carry;
    carry = '';
    while (text.length < pieceChars && read < lines.count) {
      text += (text ? '\n' : '') + lines.next();
      read++;
    }
    if (text.length > pieceChars) {
      let cut = pieceChars;
      while (cut < text.length && !/\s/.test(text[cut])) cut++;
      carry = text.slice(cut);
      text = text.slice(0, cut);
    }
    return text;
  };
  const step = () => {
    if (cancelled) return;
    const t0 = now();
    do words += countWords(piece());
    while ((read < lines.count || carry) && now() - t0 < WORD_SLICE_MS);
    if (read < lines.count || carry) schedule(step);
    else done(words);
  };
  schedule(step);
  return () => {
    cancelled = true;
  };
}
