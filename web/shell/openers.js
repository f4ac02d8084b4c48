// Handing work to the desktop: web addresses open in the default browser and
// the page prints through the window's print dialog. In a plain browser the
// page's own equivalents are used.

import { invoke, isNative } from './native.js';

/** Sends the page to the print dialog: the window's in the desktop app, the browser's otherwise. */
export function printPage() {
  if (isNative()) return invoke('print_page');
  globalThis.print();
  return Promise.resolve(null);
}

export const feature = {
  name: 'openers',
  requires: [],
  methods: {
    /** Opens a web address: the desktop's browser in the app, a new tab without an opener otherwise. */
    async openUrl(url) {
      if (isNative()) {
        await invoke('sys_open_url', { url: String(url) });
        return;
      }
      globalThis.open(String(url), '_blank', 'noopener,noreferrer');
    },
  },
  install() {},
};
