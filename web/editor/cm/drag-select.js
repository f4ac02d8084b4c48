// A press inside the selection starts either a drag of that selection or,
// once the pointer has moved on before the toolkit starts the drag, a new
// selection from the press point. The engine makes the new selection first
// and the toolkit's drag, arriving after it, would then carry the new span:
// text nobody selected. Here a drag that starts after the selection changed
// under the pressed button is refused, so the new selection goes on as the
// pointer moves, as in gedit.

import { EditorView } from '@codemirror/view';

// Each view's main selection when the primary button went down.
const pressed = new WeakMap();

export const dragSelect = EditorView.domEventHandlers({
  mousedown(event, view) {
    if (event.button === 0) pressed.set(view, view.state.selection.main);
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
    if (!was || (was.from === now.from && was.to === now.to)) return false;
    event.preventDefault();
    return true;
  },
});
