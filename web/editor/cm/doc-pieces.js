// The engine's document built from a text given in pieces (each ending
// after a line break but the last), a piece at a time: splitting ten
// megabytes into lines and making their tree at once holds the page.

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
