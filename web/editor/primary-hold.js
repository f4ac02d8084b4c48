// PRIMARY when the editor holds more selected than it draws. The web view
// fills PRIMARY from the selection it draws, and an editor draws only the
// lines in view, so of a long selection PRIMARY would get those lines alone.
// Such a selection is kept as it was made (its text is made only when a
// paste asks for it), the back end is told, and it answers the pastes of
// PRIMARY with the whole text. Any other selection, in a text field or of a
// few drawn lines, the web view's own answer covers.

import { giveText, invoke, sendsText } from '../shell/native.js';

export class PrimaryHold {
  #engines;
  #held = null; // () => the held selection's text, or null
  #told = false; // what the back end was told last
  #telling = Promise.resolve();

  /** `engines()` answers the engines of the documents. */
  constructor(engines) {
    this.#engines = engines;
  }

  /** True while a selection larger than the page draws is held. */
  get held() {
    return this.#held !== null;
  }

  /** The held selection's whole text, or null. */
  text() {
    return this.#held ? this.#held() : null;
  }

  /**
   * The page's selection may have moved. The web view puts a new selection
   * in PRIMARY, never a bare caret, so only a selection changes what is held.
   */
  note() {
    const field = document.activeElement;
    if (field && (field.tagName === 'INPUT' || field.tagName === 'TEXTAREA')) {
      if (typeof field.selectionStart === 'number' && field.selectionStart !== field.selectionEnd) this.#hold(null);
      return;
    }
    const selection = document.getSelection();
    if (!selection || selection.isCollapsed || !selection.rangeCount) return;
    const node = selection.anchorNode;
    const engine = this.#engines().find((ed) => ed?.el?.contains?.(node));
    this.#hold(typeof engine?.undrawnSelection === 'function' ? engine.undrawnSelection() : null);
  }

  #hold(text) {
    this.#held = text;
    const held = text !== null;
    if (held === this.#told) return;
    this.#told = held;
    // One after another, so the back end hears them in the order they happened.
    this.#telling = this.#telling.then(() => invoke('plugin:webview|hold_primary', { held }).catch(() => {}));
  }

  /** Answers the back end's ask number `ask` with the held text (null: nothing held). */
  async answer(ask) {
    let text = null;
    try {
      text = this.text();
      if (text !== null && sendsText()) {
        const body = await giveText([text], false, '\n');
        await invoke('plugin:webview|give_primary', null, { body, headers: { 'torvane-primary-ask': String(ask) } });
        return;
      }
    } catch {
      // Sent the other way below.
    }
    await invoke('plugin:webview|give_primary', { ask, text });
  }
}
