// A press inside the selection, as in other Linux editors: dragging moves
// the selected text to where the button comes up (one undo step; with Ctrl
// held at the release it is copied), and a press and release without
// movement puts the caret at the press.
//
// The page follows such a drag itself, from the mouse events, which reach it
// in order whatever the load. The toolkit's drag and drop did not: the web
// view answers each drag position only after a round trip to the web
// process, the toolkit drops the motions that come while it waits, and a
// release before the answer is cancelled (or dropped where the pointer was a
// few motions earlier). Meanwhile the web view stretched its own selection
// with the late motions and then refused drops on it. A quick drag so ended
// with neither a move nor a new selection. A plain press inside the
// selection therefore no longer drags text out to other programs.
//
// Presses it leaves to the editor (Ctrl, Shift or Alt held, a double click)
// can still start the web view's drag. There the editor makes a new
// selection from the press point before the toolkit starts the drag, which
// would then carry that span: the selection the press landed in is put back
// first.

import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/** How far (px, either way) the pointer moves before a press becomes a drag: GTK's default. */
export const DRAG_THRESHOLD = 8;

/**
 * The transaction that ends a drag of `range` released over `drop` in
 * `state`: the text moved there (copied with `copy`) and selected. Released
 * over the dragged text itself, its ends included, nothing moves and the
 * caret goes to the release point. A read-only text only gets a new
 * selection, from `press` to the release point.
 */
export function dropSpec(state, range, press, drop, copy) {
  if (state.readOnly) return { selection: EditorSelection.range(press, drop), userEvent: 'select.pointer' };
  if (drop >= range.from && drop <= range.to) return { selection: EditorSelection.cursor(drop), userEvent: 'select.pointer' };
  const text = state.sliceDoc(range.from, range.to);
  const insert = { from: drop, insert: text };
  const changes = state.changes(copy ? insert : [{ from: range.from, to: range.to }, insert]);
  return {
    changes,
    selection: EditorSelection.range(changes.mapPos(drop, -1), changes.mapPos(drop, 1)),
    userEvent: copy ? 'input.drop' : 'move.drop',
    scrollIntoView: true,
  };
}

// Scrolling while the pointer is past the text's edge, as the engine's own drag selection does.
const SCROLL_MARGIN = 6;
const scrollSpeed = (distance) => Math.max(0, distance) * 0.7 + 8;

/** One press inside the selection, from the button going down until it comes up. */
class PressInSelection {
  constructor(view, event, range) {
    this.view = view;
    this.range = range;
    this.startX = event.clientX;
    this.startY = event.clientY;
    this.press = view.posAtCoords({ x: event.clientX, y: event.clientY }, false);
    this.last = event;
    this.dragging = false;
    this.mark = null;
    this.scroller = 0;
    const doc = view.dom.ownerDocument;
    this.move = this.move.bind(this);
    this.up = this.up.bind(this);
    this.key = this.key.bind(this);
    doc.addEventListener('mousemove', this.move, true);
    doc.addEventListener('mouseup', this.up, true);
    doc.addEventListener('keydown', this.key, true);
  }

  move(event) {
    if (event.buttons === 0) return this.end(event);
    this.last = event;
    if (!this.dragging) {
      if (Math.abs(event.clientX - this.startX) <= DRAG_THRESHOLD && Math.abs(event.clientY - this.startY) <= DRAG_THRESHOLD) return;
      this.dragging = true;
    }
    event.preventDefault();
    this.showDrop();
    this.scrollAt(event);
  }

  up(event) {
    if (event.button !== 0) return;
    event.preventDefault();
    this.end(event);
  }

  /** Escape gives the drag up: the selection stays as it was. */
  key(event) {
    if (event.key !== 'Escape' || !this.dragging) return;
    event.preventDefault();
    event.stopPropagation();
    this.destroy();
  }

  end(event) {
    const { view } = this;
    const at = view.posAtCoords({ x: event.clientX, y: event.clientY }, false);
    const dragged = this.dragging;
    this.destroy();
    if (dragged) view.dispatch(dropSpec(view.state, this.range, this.press, at, event.ctrlKey));
    else view.dispatch({ selection: EditorSelection.cursor(this.press), userEvent: 'select.pointer' });
  }

  /** The drop caret where the pointer is. */
  showDrop() {
    const { view } = this;
    const pos = view.posAtCoords({ x: this.last.clientX, y: this.last.clientY }, false);
    const at = view.coordsAtPos(pos);
    if (!this.mark) {
      this.mark = view.scrollDOM.appendChild(document.createElement('div'));
      this.mark.className = 'cm-dropCursor';
    }
    if (!at) {
      this.mark.style.left = '-100000px';
      return;
    }
    const box = view.scrollDOM.getBoundingClientRect();
    Object.assign(this.mark.style, {
      left: `${(at.left - box.left) / view.scaleX + view.scrollDOM.scrollLeft}px`,
      top: `${(at.top - box.top) / view.scaleY + view.scrollDOM.scrollTop}px`,
      height: `${(at.bottom - at.top) / view.scaleY}px`,
    });
  }

  scrollAt(event) {
    const box = this.view.scrollDOM.getBoundingClientRect();
    let dx = 0;
    let dy = 0;
    if (event.clientX <= box.left + SCROLL_MARGIN) dx = -scrollSpeed(box.left - event.clientX);
    else if (event.clientX >= box.right - SCROLL_MARGIN) dx = scrollSpeed(event.clientX - box.right);
    if (event.clientY <= box.top + SCROLL_MARGIN) dy = -scrollSpeed(box.top - event.clientY);
    else if (event.clientY >= box.bottom - SCROLL_MARGIN) dy = scrollSpeed(event.clientY - box.bottom);
    clearInterval(this.scroller);
    this.scroller = 0;
    if (!dx && !dy) return;
    this.scroller = setInterval(() => {
      this.view.scrollDOM.scrollLeft += dx;
      this.view.scrollDOM.scrollTop += dy;
      this.showDrop();
    }, 50);
  }

  destroy() {
    clearInterval(this.scroller);
    this.mark?.remove();
    this.mark = null;
    const doc = this.view.dom.ownerDocument;
    doc.removeEventListener('mousemove', this.move, true);
    doc.removeEventListener('mouseup', this.up, true);
    doc.removeEventListener('keydown', this.key, true);
    if (presses.get(this.view) === this) presses.delete(this.view);
  }
}

// Each view's press inside the selection while its button is down.
const presses = new WeakMap();
// Each view's main selection when a press the engine handles went down inside it.
const pressed = new WeakMap();

/** The main selection range when `event` is a press on its text, else null. */
function pressedRange(view, event) {
  const main = view.state.selection.main;
  if (event.button !== 0 || main.empty) return null;
  const at = view.posAtCoords({ x: event.clientX, y: event.clientY });
  if (at === null || at < main.from || at > main.to) return null;
  // At either end the press must be on the selected text, not beside it.
  if (at === main.from || at === main.to) {
    const edge = view.coordsAtPos(at, 1);
    if (!edge || (at === main.from ? event.clientX < edge.left : event.clientX > edge.left)) return null;
  }
  return main;
}

export const dragSelect = EditorView.domEventHandlers({
  mousedown(event, view) {
    presses.get(view)?.destroy();
    pressed.delete(view);
    const range = pressedRange(view, event);
    if (!range) return false;
    if (event.detail > 1 || event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) {
      pressed.set(view, range);
      return false;
    }
    // Handled here: neither the engine's selection nor the web view's drag starts.
    presses.set(view, new PressInSelection(view, event, range));
    if (!view.hasFocus) view.focus();
    return true;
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
