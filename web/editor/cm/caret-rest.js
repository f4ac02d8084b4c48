// The caret rests after a while without input, as GTK's own carets stop
// blinking: while the page shows a caret of its own, the web view draws a
// frame after frame for it (several percent of a core on an idle machine,
// blinking or not), so a window left alone would never sleep. After
// CARET_REST_MS the page's selection is let go of and a still caret is drawn
// where it was; the first key, click, scroll or focus puts the selection
// back before the key does anything, so nothing typed goes astray.

import { ViewPlugin } from '@codemirror/view';

/** How long the caret waits without input before it rests. */
export const CARET_REST_MS = 10000;

const WAKE_EVENTS = ['keydown', 'mousedown', 'pointerdown', 'wheel', 'focusin', 'compositionstart'];

export const caretRest = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.view = view;
      this.timer = 0;
      this.mark = null;
      this.wake = () => this.restart();
      // While resting the page holds no selection on purpose. The editor must
      // not read that (or a caret the browser makes up for the focused text)
      // as a caret moved to the start, so it does not hear of it.
      this.hush = (e) => {
        if (this.mark) e.stopImmediatePropagation();
      };
      // Capture: the selection is back before the editor or the browser acts on the event.
      for (const name of WAKE_EVENTS) view.dom.addEventListener(name, this.wake, true);
      view.dom.ownerDocument.defaultView?.addEventListener('selectionchange', this.hush, true);
      this.arm();
    }

    update(u) {
      if (!(u.docChanged || u.selectionSet || u.focusChanged || u.geometryChanged)) return;
      // No transaction may start inside an update: the selection goes back just after it.
      if (this.mark) queueMicrotask(() => this.restart());
      else this.arm();
    }

    arm() {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.rest(), CARET_REST_MS);
    }

    restart() {
      if (this.mark) this.wakeUp();
      this.arm();
    }

    /** Lets go of the page's caret and draws a still one in its place. */
    rest() {
      this.timer = 0;
      const { view } = this;
      const sel = view.state.selection;
      if (!view.hasFocus || sel.ranges.length > 1 || !sel.main.empty) return;
      const at = view.coordsAtPos(sel.main.head);
      if (!at) return;
      const box = view.scrollDOM.getBoundingClientRect();
      const mark = document.createElement('div');
      mark.className = 'cm-restingCaret';
      mark.setAttribute('aria-hidden', 'true');
      const style = getComputedStyle(view.contentDOM);
      Object.assign(mark.style, {
        position: 'absolute',
        left: `${at.left - box.left + view.scrollDOM.scrollLeft}px`,
        top: `${at.top - box.top + view.scrollDOM.scrollTop}px`,
        height: `${at.bottom - at.top}px`,
        width: '0',
        borderLeft: `1px solid ${style.caretColor || style.color}`,
        pointerEvents: 'none',
        zIndex: '1',
      });
      view.scrollDOM.appendChild(mark);
      this.mark = mark;
      const dom = view.root.getSelection?.() ?? document.getSelection();
      dom?.removeAllRanges();
    }

    /** The page's caret back where the editor holds it. */
    wakeUp() {
      this.mark.remove();
      this.mark = null;
      const { view } = this;
      if (view.root.activeElement !== view.contentDOM) return;
      // Put back by hand: the editor still believes the page's selection is
      // where it was at rest, so it would not write it again itself.
      const { anchor, head } = view.state.selection.main;
      const from = view.domAtPos(anchor);
      const to = view.domAtPos(head);
      const dom = view.root.getSelection?.() ?? document.getSelection();
      dom?.setBaseAndExtent(from.node, from.offset, to.node, to.offset);
      view.dispatch({ selection: view.state.selection });
    }

    get resting() {
      return this.mark !== null;
    }

    destroy() {
      clearTimeout(this.timer);
      for (const name of WAKE_EVENTS) this.view.dom.removeEventListener(name, this.wake, true);
      this.view.dom.ownerDocument.defaultView?.removeEventListener('selectionchange', this.hush, true);
      this.mark?.remove();
    }
  },
);
