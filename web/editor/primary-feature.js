// The middle button on the desktop, as on every Linux program: a middle
// click in an editor pastes the PRIMARY selection (the text selected last,
// here or in another program) at the pointer. WebKit's own middle-click
// paste would insert the clipboard. A selection made in an editor puts its
// whole text in PRIMARY, also where the editor draws only part of it.

import { invoke, isNative } from '../shell/native.js';
import { listenEvent } from '../documents/native-fs.js';
import { PrimaryHold } from './primary-hold.js';

export const feature = {
  name: 'primary',
  requires: [],
  install(app) {
    if (!isNative()) return;
    const hold = new PrimaryHold(() => app.docs.map((d) => d.editor));
    const note = () => hold.note();
    // The active editor when `target` is its text.
    const editorAt = (target) => {
      const ed = app.active?.editor;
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
    document.addEventListener('mousedown', onDown, true);
    document.addEventListener('mouseup', onUp, true);
    document.addEventListener('auxclick', onUp, true);
    // A new selection: in the page's text, a text field's (whose "select"
    // does not bubble) or the editor's, which the editor tells after it set it.
    document.addEventListener('selectionchange', note);
    document.addEventListener('select', note, true);
    app.on('caret-moved', note);
    app.onStart('listen', () => {
      try {
        app.addDisposer(listenEvent('primary-wanted', (payload) => hold.answer(payload?.ask).catch(() => {})));
      } catch (err) {
        console.error('Torvane: PRIMARY holds only what the editor draws', err);
      }
    });
    app.addDisposer(() => {
      document.removeEventListener('mousedown', onDown, true);
      document.removeEventListener('mouseup', onUp, true);
      document.removeEventListener('auxclick', onUp, true);
      document.removeEventListener('selectionchange', note);
      document.removeEventListener('select', note, true);
    });
  },
};
