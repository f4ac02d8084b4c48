// The desktop window hands a key to its input method before the page sees
// it, and an input method may claim a chord (GTK's simple one takes
// Ctrl+Shift+U as Unicode entry). The page tells the window which chords it
// binds, whenever the key map changes, so that those reach the page first.

import { invoke, isNative } from './native.js';

/** Every combo the key map binds, once each. */
export function boundChords(keymap) {
  return [...new Set(Object.values(keymap?.all ?? {}).flat())];
}

export function declareChords(keymap) {
  if (!isNative()) return;
  invoke('plugin:webview|set_page_shortcuts', { keys: boundChords(keymap) }).catch(() => {});
}
