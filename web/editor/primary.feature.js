// The middle button on the desktop, as on every Linux program: a middle
// click in an editor pastes the PRIMARY selection (the text selected last,
// here or in another program) at the pointer. WebKit's own middle-click
// paste would insert the clipboard. A selection made in an editor puts its
// whole text in PRIMARY, also where the editor draws only part of it.

import { invoke, isNative } from '../shell/native.js';
import { listenEvent } from '../documents/native-fs.js';
import { PrimaryHold } from './primary-hold.js';

/** The middle button's paste and the PRIMARY selection the editors hold (on the desktop only). */
class Primary {
  #ctx;
  #hold = null;
  #stopAnswering = null;
  #listeners = [];

  constructor(ctx) {
    this.#ctx = ctx;
    if (!isNative()) return;
    const hold = new PrimaryHold(() => ctx.workbench.docs.map((d) => d.editor));
    this.#hold = hold;
    const note = () => hold.note();
    // The active editor when `target` is its text.
    const editorAt = (target) => {
      const ed = ctx.workbench.active?.editor;
      return ed?.el?.contains?.(target) && target.closest?.('.cm-content, .ed-ta') ? ed : null;
    };
    const onDown = (e) => {
      if (e.button !== 1) return;
      const ed = editorAt(e.target);
      if (!ed) return;
      e.preventDefault();
      e.stopPropagation();
      const at = typeof ed.posAtCoords === 'function' ? ed.posAtCoords(e.clientX, e.clientY) : null;
      const pos = at ?? ed.selectionEnd();
      invoke('plugin:webview|read_primary', {})
        .then((got) => {
          // PRIMARY is the page's own held selection: its text is here.
          const text = got && typeof got === 'object' && got.page ? hold.text() : got;
          if (typeof text !== 'string' || !text || ed.isReadOnly?.()) return;
          ed.replaceRange(pos, pos, text);
          ed.setSelection(pos + text.length, pos + text.length);
          ed.focus();
        })
        .catch(() => {});
    };
    // The release and the click of the middle button are the page's too.
    const onUp = (e) => {
      if (e.button !== 1 || !editorAt(e.target)) return;
      e.preventDefault();
      e.stopPropagation();
    };
    // A new selection: in the page's text, a text field's (whose "select"
    // does not bubble) or the editor's, which the editor tells after it set it.
    this.#listeners = [
      ['mousedown', onDown, true],
      ['mouseup', onUp, true],
      ['auxclick', onUp, true],
      ['selectionchange', note, false],
      ['select', note, true],
    ];
    for (const [type, fn, capture] of this.#listeners) document.addEventListener(type, fn, capture);
    ctx.on('caret-moved', note);
  }

  /** The back end's asks for the held selection are answered from here on. */
  listen() {
    if (!this.#hold) return;
    try {
      this.#stopAnswering = listenEvent('primary-wanted', (payload) => this.#hold.answer(payload?.ask).catch(() => {}));
    } catch (err) {
      console.error('Torvane: PRIMARY holds only what the editor draws', err);
    }
  }

  dispose() {
    this.#stopAnswering?.();
    this.#stopAnswering = null;
    for (const [type, fn, capture] of this.#listeners) document.removeEventListener(type, fn, capture);
    this.#listeners = [];
  }
}

export const feature = {
  name: 'primary',
  requires: ['workbench'],
  create: (ctx) => new Primary(ctx),
  start: (primary) => ({ listen: () => primary.listen() }),
};
