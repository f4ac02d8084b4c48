// The floor under the editor's start-up: a page holding nothing but a plain
// CodeMirror editor (state, view, the default key map and history), for
// bench/startup/bare_window.c. It posts when its script runs, when the editor's
// first frame is drawn and when the first key typed into it is drawn.
import { EditorState } from '@codemirror/state';
import { EditorView, drawSelection, highlightActiveLine, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';

const now = () => performance.timeOrigin + performance.now();
const post = (name) => globalThis.webkit?.messageHandlers?.[name]?.postMessage(now());

post('started');
const view = new EditorView({
  parent: document.body,
  state: EditorState.create({
    doc: '',
    extensions: [lineNumbers(), history(), drawSelection(), highlightActiveLine(), keymap.of([...defaultKeymap, ...historyKeymap])],
  }),
});
view.dom.style.height = '100vh';
view.focus();
requestAnimationFrame(() => setTimeout(() => post('painted'), 0));
const onKey = (event) => {
  if (!view.dom.contains(event.target)) return;
  window.removeEventListener('keydown', onKey, true);
  requestAnimationFrame(() => requestAnimationFrame(() => post('key')));
};
window.addEventListener('keydown', onKey, true);
