// Reads a skin file the user chose off the page's thread: parsing and
// checking a file of a hundred thousand variables would hold the page.
import { sendCheckedSkin } from './skinfile.js';

self.onmessage = async (event) => {
  const { file, perMessage } = event.data || {};
  let text;
  try {
    text = await file.text();
  } catch (err) {
    self.postMessage({ error: err?.message ?? String(err) });
    return;
  }
  sendCheckedSkin(text, perMessage || 4096, (message) => self.postMessage(message));
};
