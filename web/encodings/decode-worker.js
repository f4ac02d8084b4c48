// Decodes a large file off the page's thread: the page gets the text in
// pieces and builds its document from them between keys.
import { sendDecoded } from './decode-pieces.js';

self.onmessage = async (event) => {
  const { input, forced, size } = event.data || {};
  try {
    const bytes = input instanceof Blob ? new Uint8Array(await input.arrayBuffer()) : input;
    sendDecoded(bytes, forced ?? undefined, (message, give) => self.postMessage(message, give ?? []), size);
  } catch (err) {
    self.postMessage({ error: err?.message ?? String(err) });
  }
};
