// How the editor ends: the quit command and the window's close button. With
// session restore on the session is saved and nothing is asked; with it off,
// or when that save failed, each unsaved document is asked about.

import { translate } from '../i18n/index.js';
import { listenEvent } from '../documents/native-fs.js';
import { invoke, isNative } from './native.js';

export const feature = {
  name: 'quit',
  requires: ['closing', 'session'],
  methods: {
    async quit() {
      if (this.quitting) return;
      this.quitting = true;
      try {
        // A session that could not be saved would lose unsaved text with the
        // window: then every unsaved document is asked about instead.
        const saved = this.session.sessionOn ? await this.session.saveSessionNow() : false;
        if (!saved && !(await this.closing.resolveUnsaved())) return;
        if (!isNative()) {
          this.toast(translate('Close this browser tab or window to exit.'));
          return;
        }
        await invoke('plugin:window|destroy', {});
      } finally {
        this.quitting = false;
      }
    },

    listenCloseRequest() {
      if (!isNative()) return;
      const stop = listenEvent('window-close-requested', () => {
        if (this.session.sessionOn || this.docs.some((d) => d.dirty)) this.quit();
        // The back end holds the close while the page listens: nothing to keep, so it goes now.
        else invoke('plugin:window|destroy', {}).catch(() => {});
      });
      this.addDisposer(stop);
    },
  },

  install(app) {
    app.onStart('listen', () => app.listenCloseRequest());
    app.addCommands({ 'app.quit': () => app.quit() });
  },
};
