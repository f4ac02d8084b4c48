// The engine's document built from a text given in pieces (each ending
// after a line break but the last), a piece at a time: splitting ten
// megabytes into lines and making their tree at once holds the page. And
// where two such documents differ, found without joining either.

import { Text } from '@codemirror/state';

// The line breaks the engine's state splits a plain string at.
const BREAKS = /\r\n?|\n/;

/**
 * The document of the pieces joined, the same text `EditorState.create`
 * makes of the joined string. Between slices of about `sliceMs` it waits
 * for `pause`, and once more before answering when it waited at all, so
 * what the caller does next starts a task of its own.
 * @param {string[]} pieces
 * @param {{pause?: () => Promise<void>, sliceMs?: number, now?: () => number}} [options]
 * @returns {Promise<Text>}
 */
export async function docOfPieces(pieces, { pause = null, sliceMs = 8, now = () => performance.now() } = {}) {
  let doc = null;
  let paused = false;
  let t0 = now();
  for (let i = 0; i < pieces.length; i++) {
    const piece = pieces[i];
    const part = Text.of(piece.includes('\r') ? piece.split(BREAKS) : piece.split('\n'));
    doc = doc ? doc.append(part) : part;
    if (pause && i + 1 < pieces.length && now() - t0 >= sliceMs) {
      await pause();
      paused = true;
      t0 = now();
    }
  }
  if (pause && (paused || now() - t0 >= sliceMs)) await pause();
  return doc ?? Text.empty;
}

/**
 * Where two documents differ, in whole lines: the old range [from, to) and
 * the length of what replaces it in the new one, or null when they are the
 * same. The lines are compared from the start and from the end.
 * @param {Text} a
 * @param {Text} b
 */
export function smallestLineReplacement(a, b) {
  if (a === b || a.eq(b)) return null;
  // Leading lines that are the same, with their line ends.
  let head = 0;
  let lines = 0;
  const maxLines = Math.min(a.lines, b.lines) - 1;
  for (const ia = a.iterLines(), ib = b.iterLines(); lines < maxLines; lines++) {
    ia.next();
    ib.next();
    if (ia.value !== ib.value) break;
    head += ia.value.length + 1;
  }
  // Trailing lines that are the same, not reaching into the leading ones.
  let tail = 0;
  const room = Math.min(a.lines, b.lines) - lines - 1;
  // Backwards, a text comes as its lines (an empty one gives nothing) and
  // the line breaks between them; a line counts once the break before it matched.
  const ra = a.iter(-1);
  const rb = b.iter(-1);
  for (let seen = 0, matched = 0; matched < room;) {
    ra.next();
    rb.next();
    if (ra.done || rb.done || ra.value !== rb.value) break;
    seen += ra.value.length;
    if (ra.lineBreak) {
      tail = seen;
      matched++;
    }
  }
  return { from: head, to: a.length - tail, length: b.length - tail - head };
}
