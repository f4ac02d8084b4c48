// Text statistics behind the word count and the statistics dialog.

import { inFrameTurn } from '../shell/frame-turn.js';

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
export function countWordsInSlices(
  lines,
  done,
  now = () => performance.now(),
  schedule = (fn) => inFrameTurn(fn, 'a slice of the word count'),
  pieceChars = WORD_PIECE,
) {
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

/** How far from an edit a white space character is looked for on either side. */
export const WORD_REACH = 1_024;
/** The longest edited span whose words are counted again instead of the whole text. */
export const WORD_EDIT_SPAN = 65_536;

// The white space at or before `to - 1`, at most WORD_REACH back: its offset,
// 0 at the text's start, -1 when none is that near.
function spaceBefore(text, to) {
  const from = Math.max(0, to - WORD_REACH);
  const part = text.sliceString(from, to);
  for (let i = part.length - 1; i >= 0; i--) if (/\s/.test(part[i])) return from + i;
  return from === 0 ? 0 : -1;
}

// The white space at or after `from`, at most WORD_REACH on: its offset, the
// text's length at its end, -1 when none is that near.
function spaceAfter(text, from) {
  const to = Math.min(text.length, from + WORD_REACH);
  const part = text.sliceString(from, to);
  for (let i = 0; i < part.length; i++) if (/\s/.test(part[i])) return from + i;
  return to === text.length ? to : -1;
}

/**
 * The word count of `after` from that of `before` (`words`) and the edit
 * between them, counting again only the stretch between the white space
 * either side of the edit: no word crosses white space, so the words outside
 * it are the same ones. The texts are the engine's snapshots (`length`,
 * `sliceString`), `changes` its change set (`iterChangedRanges`). Answers
 * null when the edit is too long or no white space is near it: then the
 * whole text must be counted.
 */
export function wordsAfterEdit(before, after, changes, words, count = countWords) {
  let fromB = Infinity;
  let toB = -1;
  changes.iterChangedRanges((fA, tA, fB, tB) => {
    if (fB < fromB) fromB = fB;
    if (tB > toB) toB = tB;
  });
  if (toB < 0) return words;
  if (toB - fromB > WORD_EDIT_SPAN) return null;
  const start = spaceBefore(after, fromB);
  const end = spaceAfter(after, toB);
  if (start < 0 || end < 0) return null;
  // Offsets before the first change are the same in both texts, those after the last move by the length difference.
  const endBefore = end - (after.length - before.length);
  return words - count(before.sliceString(start, endBefore)) + count(after.sliceString(start, end));
}
