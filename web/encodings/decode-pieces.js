// Decoding a large file off the page's thread. A worker decodes the bytes
// exactly as `decodeFile` does and sends the text back in pieces that end
// after a line break, each in a message of its own, so that no single task
// of the page copies the whole text in; an engine can build its document
// from the pieces a slice at a time. Small inputs, and pages that cannot
// make a worker, are decoded in place.

import { decodeFile } from './encoding.js';

/** A piece of text holds about this many characters (the line under way finished). */
export const PIECE_CHARS = 1 << 20;
/** Inputs of at least this many bytes are decoded in a worker. */
export const OFF_PAGE_BYTES = 1 << 20;

/**
 * A decoded file given as pieces of its text: the fields of `DecodedFile`,
 * with `pieces` (joined, they are the text) and `head` (the first
 * piece, which holds the first line whole); `text` joins the pieces
 * when it is read, by concatenation, which script engines keep as a rope
 * until its characters are read (a baseline that has a snapshot reads only
 * its length).
 * @typedef {Omit<import('./encoding.js').DecodedFile, 'text'> & {pieces: string[], head: string, readonly text: string}} DecodedPieces
 */

/**
 * The text cut after the first line break at or past every `size`
 * characters; the pieces joined give the text, and only the last one may
 * end without a line break. An empty text is one empty piece.
 * @param {string} text
 * @param {number} [size]
 * @returns {string[]}
 */
export function textPieces(text, size = PIECE_CHARS) {
  const step = Math.max(1, Math.floor(size));
  const pieces = [];
  let from = 0;
  while (text.length - from > step) {
    const lf = text.indexOf('\n', from + step - 1);
    if (lf < 0) break;
    pieces.push(text.slice(from, lf + 1));
    from = lf + 1;
  }
  if (from < text.length || !pieces.length) pieces.push(from ? text.slice(from) : text);
  return pieces;
}

/**
 * A `DecodedPieces` of the fields of a decoded file and its pieces.
 * @param {object} fields the fields of a `DecodedFile` other than `text`
 * @param {string[]} pieces
 * @returns {DecodedPieces}
 */
export function decodedOfPieces(fields, pieces) {
  let text = pieces.length === 1 ? pieces[0] : null;
  const out = { ...fields, pieces, head: pieces[0] ?? '' };
  Object.defineProperty(out, 'text', {
    enumerable: false,
    get: () => (text ??= pieces.reduce((a, b) => a + b)),
  });
  return out;
}

/** `decodeFile` in place, its text given as pieces. */
export function decodePiecesHere(input, forced, size = PIECE_CHARS) {
  const { text, ...fields } = decodeFile(input, forced);
  return decodedOfPieces(fields, textPieces(text, size));
}

/**
 * The work of the decoding worker: `decodeFile` of the bytes, sent to
 * `post` as one message per piece ({piece}) and then the other fields
 * ({done}), with `raw` true when the text cannot give the bytes back (the
 * page has them). The second argument of `post` lists what the message
 * hands over.
 * @param {Uint8Array} bytes
 * @param {string|undefined} forced
 * @param {(message: object, transfer?: Transferable[]) => void} post
 * @param {number} [size]
 */
export function sendDecoded(bytes, forced, post, size = PIECE_CHARS) {
  const { text, ...fields } = decodeFile(bytes, forced);
  for (const piece of textPieces(text, size)) post({ piece });
  if (fields.raw) fields.raw = true;
  post({ done: fields }, fields.ends ? [fields.ends.buffer] : []);
}

function defaultDecoder() {
  return new Worker(new URL('./decode-worker.js', import.meta.url), { type: 'module' });
}

const sizeOf = (input) => (typeof Blob === 'function' && input instanceof Blob ? input.size : (input.byteLength ?? input.length ?? 0));

async function bytesOf(input) {
  if (typeof Blob === 'function' && input instanceof Blob) return new Uint8Array(await input.arrayBuffer());
  return input;
}

/**
 * `decodeFile` of bytes or of a Blob, in a worker when the input is
 * large: the same fields, the text as pieces. Where no worker can be made
 * or it fails, the input is decoded in place.
 * @param {Uint8Array|Blob} input
 * @param {string} [forced]
 * @param {{createWorker?: () => Worker, offPageBytes?: number, size?: number}} [options]
 * @returns {Promise<DecodedPieces>}
 */
export async function decodeFileOffPage(input, forced, { createWorker, offPageBytes = OFF_PAGE_BYTES, size = PIECE_CHARS } = {}) {
  const make = createWorker ?? (typeof Worker === 'function' ? defaultDecoder : null);
  let worker = null;
  if (make && sizeOf(input) >= offPageBytes) {
    try {
      worker = make();
    } catch {
      worker = null;
    }
  }
  if (!worker) return decodePiecesHere(await bytesOf(input), forced, size);
  const answer = await new Promise((resolve) => {
    const pieces = [];
    worker.onmessage = (event) => {
      const m = event.data || {};
      if (typeof m.piece === 'string') pieces.push(m.piece);
      else if (m.done) resolve({ fields: m.done, pieces });
      else resolve(null);
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      resolve(null);
    };
    // The bytes are copied, not handed over: the page keeps them for the
    // raw form of the document and for decoding in place if the worker fails.
    worker.postMessage({ input, forced: forced ?? null, size });
  }).finally(() => worker.terminate());
  if (!answer) return decodePiecesHere(await bytesOf(input), forced, size);
  const { fields, pieces } = answer;
  if (fields.raw === true) fields.raw = await bytesOf(input);
  if (!pieces.length) pieces.push('');
  return decodedOfPieces(fields, pieces);
}
