// How the bytes of a file that a tab already shows are read back: in the
// encoding the tab records, so that a file touched or rewritten by another
// program in the same encoding reads as the same text. A byte-order mark
// that names another encoding, and UTF-8 that is not valid any more, are
// read by detection.

import { decodeFile } from '../encodings/encoding.js';
import { decodeFileOffPage } from '../encodings/decode-pieces.js';

function markOf(bytes) {
  if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return 'utf-8';
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  return null;
}

function family(encoding) {
  return encoding === 'utf-8-bom' ? 'utf-8' : encoding;
}

/**
 * The encoding that `decodeFile` is to be given for the bytes of a file
 * whose tab records `encoding`: undefined where detection decides.
 */
export function diskEncoding(bytes, encoding) {
  if (typeof encoding !== 'string' || !encoding) return undefined;
  const mark = markOf(bytes);
  if (mark && mark !== family(encoding)) return undefined;
  // Valid UTF-8 reads the same either way; bytes that are not UTF-8 any
  // more are a real change of encoding, which detection names.
  if (family(encoding) === 'utf-8') return undefined;
  return encoding;
}

/** The decoded text of a file whose tab records `encoding` (detection when it records none). */
export function decodeAs(input, encoding) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  return decodeFile(bytes, diskEncoding(bytes, encoding));
}

/** `decodeAs` in a worker when the file is large, its text as pieces (see decode-pieces.js). */
export function decodeAsOffPage(input, encoding, options) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  return decodeFileOffPage(bytes, diskEncoding(bytes, encoding), options);
}
