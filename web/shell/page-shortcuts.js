// The desktop window hands a key to its input method before the page sees
// it, and an input method may claim a chord (GTK's simple one takes
// Ctrl+Shift+U as Unicode entry). The page tells the window which chords it
// binds, whenever the key map changes, so that those reach the page first.

import { invoke, isNative } from './native.js';

/** Every combo the key map binds, once each; with `keep`, only those of the command ids it keeps. */
export function boundChords(keymap, keep = null) {
  const entries = Object.entries(keymap?.all ?? {}).filter(([id]) => !keep || keep(id));
  return [...new Set(entries.map(([, combos]) => combos).flat())];
}

/** Tells the window the chords to hand the page first (those of the commands `keep` keeps, or all). */
export function declareChords(keymap, keep = null) {
  if (!isNative()) return;
  invoke('plugin:webview|set_page_shortcuts', { keys: boundChords(keymap, keep) }).catch(() => {});
}

/**
 * Tells the window the page takes keys now: the keys a person typed while
 * the page was still starting are handed over, in order, to whatever has
 * the focus (the editor, once it is there).
 */
export function takeKeys() {
  if (!isNative()) return;
  invoke('plugin:webview|page_takes_keys', {}).catch(() => {});
}
