// The update check: once per run the back end asks the product web site for
// its manifest; when a newer version exists the user hears of it once, in a
// small dialog that waits for any open dialog to close (at most 20 tries).

import { translate } from '../i18n/index.js';
import { invoke } from '../shell/native.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';

export const UPDATE_RETRY_MS = 15000;
export const UPDATE_MAX_TRIES = 20;
export const UPDATE_NOTE_LINES = 12;

/** At most twelve trimmed, non-empty lines of the notes (a list or one text). */
export function noteLines(notes) {
  const lines = Array.isArray(notes) ? notes : typeof notes === 'string' ? notes.split('\n') : [];
  return lines
    .map((l) => String(l).trim())
    .filter((l) => l)
    .slice(0, UPDATE_NOTE_LINES);
}

// The back end always names an address; this is only for a record without one.
const DOWNLOAD_PAGE = 'https://torvane.app/index.html#download';

/** The once-a-run check for a newer version, and the dialog that tells of one. */
class Update {
  #ctx;
  #asked = false;
  /** The back end's answer: {newer, current, latest, url, notes}. */
  #info = null;
  #warned = false;
  #timer = 0;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** Asks once the page runs; a failure says nothing. */
  start() {
    Promise.resolve()
      .then(() => this.checkForUpdates())
      .catch(() => {});
  }

  dispose() {
    clearTimeout(this.#timer);
  }

  async checkForUpdates(attempt = 0) {
    if (this.#warned) return;
    if (!this.#asked) {
      this.#asked = true;
      try {
        this.#info = await invoke('app_check_update');
      } catch {
        return; // no back end, or no answer: nothing to say
      }
    }
    const info = this.#info;
    if (!info || info.newer !== true) return;
    if (document.querySelector('.overlay') && attempt < UPDATE_MAX_TRIES) {
      clearTimeout(this.#timer);
      this.#timer = setTimeout(() => this.checkForUpdates(attempt + 1), UPDATE_RETRY_MS);
      return;
    }
    this.#warned = true;
    await this.showUpdatePopup(info);
  }

  async showUpdatePopup(info) {
    const address = info.url || DOWNLOAD_PAGE;
    const open = () =>
      Promise.resolve()
        .then(() => this.#ctx.openers.openUrl(address))
        .catch((err) => this.#ctx.toast(errorText(err), 'error'));
    const link = makeElement('a', {
      cls: 'upd-url',
      text: address,
      attrs: { href: address, title: translate('Download') },
    });
    // The link never navigates the page, not even with the middle button.
    const stop = (e) => {
      e.preventDefault();
      if (e.type === 'click' || e.button === 1) open();
    };
    link.addEventListener('click', stop);
    link.addEventListener('auxclick', stop);
    const lines = noteLines(info.notes);
    const body = makeElement(
      'div',
      { cls: 'update' },
      makeElement('div', { cls: 'upd-title', text: translate('Torvane {v} is available', { v: info.latest }) }),
      makeElement('div', { cls: 'muted', text: translate('You have {c}. The download page has the new version.', { c: info.current }) }),
      lines.length ? makeElement('ul', { cls: 'upd-notes' }, ...lines.map((l) => makeElement('li', { text: l }))) : null,
      makeElement('div', { cls: 'upd-link' }, makeElement('span', { cls: 'muted', text: translate('Download') + ':' }), ' ', link),
    );
    const choice = await showDialog(translate('Update available'), body, {
      cls: 'upd-dlg',
      buttons: [
        { label: translate('Download the new version'), value: 'download', primary: true },
        { label: translate('Cancel'), value: 'cancel' },
      ],
    });
    if (choice === 'download') await open();
  }
}

export const feature = {
  name: 'update',
  requires: ['openers'],
  create: (ctx) => new Update(ctx),
  start: (update) => ({ running: () => update.start() }),
};
