// How the editor ends: the quit command and the window's close button. With
// session restore on the session is saved and nothing is asked; with it off,
// or when that save failed, each unsaved document is asked about.

import { translate } from '../i18n/index.js';
import { listenEvent } from '../documents/native-fs.js';
import { invoke, isNative } from '../shell/native.js';

/** The end of the editor: the quit command and the window's close button. */
class Quit {
  #ctx;
  #quitting = false;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** True while a quit is under way. */
  get quitting() {
    return this.#quitting;
  }

  async quit() {
    const ctx = this.#ctx;
    if (this.#quitting) return;
    this.#quitting = true;
    try {
      // A session that could not be saved would lose unsaved text with the
      // window: then every unsaved document is asked about instead.
      const saved = ctx.session.sessionOn ? await ctx.session.saveSessionNow() : false;
      if (!saved && !(await ctx.closing.resolveUnsaved())) return;
      if (!isNative()) {
        ctx.toast(translate('Close this browser tab or window to exit.'));
        return;
      }
      await invoke('plugin:window|destroy', {});
    } finally {
      this.#quitting = false;
    }
  }

  listenCloseRequest() {
    const ctx = this.#ctx;
    if (!isNative()) return;
    const stop = listenEvent('window-close-requested', () => {
      if (ctx.session.sessionOn || ctx.workbench.docs.some((d) => d.dirty)) this.quit();
      // The back end holds the close while the page listens: nothing to keep, so it goes now.
      else invoke('plugin:window|destroy', {}).catch(() => {});
    });
    ctx.addDisposer(stop);
  }
}

export const feature = {
  name: 'quit',
  requires: ['closing', 'session', 'workbench'],
  create: (ctx) => new Quit(ctx),
  start: (quit) => ({ listen: () => quit.listenCloseRequest() }),
  commands: (quit) => ({ 'app.quit': () => quit.quit() }),
};
