// Handing work to the desktop: web addresses open in the default browser. In
// a plain browser the page's own equivalent is used.

import { invoke, isNative } from '../shell/native.js';

/** Opens what the page hands to the desktop. */
class Openers {
  /** Opens a web address: the desktop's browser in the app, a new tab without an opener otherwise. */
  async openUrl(url) {
    if (isNative()) {
      await invoke('sys_open_url', { url: String(url) });
      return;
    }
    globalThis.open(String(url), '_blank', 'noopener,noreferrer');
  }
}

export const feature = {
  name: 'openers',
  requires: [],
  create: () => new Openers(),
};
