// A press inside the selection starts a drag of that selection. When the
// pointer moves on quickly, the engine makes a new selection from the press
// point before the toolkit starts the drag, and the drag would then carry
// that span: text nobody selected. The selection the press landed in is
// put back before the drag takes it, so a drag moves exactly the selection.

import { EditorView } from '@codemirror/view';

// Each view's main selection when the primary button went down inside it.
const pressed = new WeakMap();

export const dragSelect = EditorView.domEventHandlers({
  mousedown(event, view) {
    const main = view.state.selection.main;
    const at = event.button === 0 && !main.empty ? view.posAtCoords({ x: event.clientX, y: event.clientY }) : null;
    if (at !== null && at >= main.from && at <= main.to) pressed.set(view, main);
    else pressed.delete(view);
    return false;
  },
  mouseup(event, view) {
    pressed.delete(view);
    return false;
  },
  dragstart(event, view) {
    const was = pressed.get(view);
    pressed.delete(view);
    const now = view.state.selection.main;
    if (was && (was.from !== now.from || was.to !== now.to)) {
      view.dispatch({ selection: { anchor: was.anchor, head: was.head }, userEvent: 'select.pointer' });
    }
    return false;
  },
});
