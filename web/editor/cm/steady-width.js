// Keeps the content's width from being worked out from its lines at every key.
//
// Without line wrapping the engine's content box is as wide as its widest
// line, so WebKit measures the intrinsic width of every drawn line again on
// each change, and a key in a document whose lines run past the right edge
// costs about a frame more than one where they fit. Here the box is sized
// from the outside instead: its inline size is contained (so no change inside
// can ask for the lines' widths), the engine's own width hint is overruled,
// and its minimum width is set to the overflow the last layout found. The width grows in the same frame a line outgrows it;
// it shrinks back to fit once the typing has paused after text was deleted,
// so a removed long line does not leave the scroll range wide for good.

import { EditorView, ViewPlugin } from '@codemirror/view';

/** How long after a deletion the width is fitted to the lines again. */
export const SHRINK_AFTER_MS = 700;

class SteadyWidth {
  constructor(view) {
    this.view = view;
    this.width = 0;
    this.shrinkTimer = 0;
    this.fitting = false;
    this.applyMode();
    this.measure = { key: this, read: () => this.read(), write: (w) => this.write(w) };
    view.requestMeasure(this.measure);
  }

  applyMode() {
    const wrap = this.view.lineWrapping;
    if (wrap === this.wrap) return;
    this.wrap = wrap;
    this.view.contentDOM.style.minWidth = '';
    this.width = 0;
  }

  update(u) {
    this.applyMode();
    if (this.wrap) return;
    if (u.docChanged || u.geometryChanged || u.viewportChanged) this.view.requestMeasure(this.measure);
    if ((u.docChanged && removesText(u.changes)) || u.geometryChanged) this.scheduleShrink();
  }

  scheduleShrink() {
    clearTimeout(this.shrinkTimer);
    this.shrinkTimer = setTimeout(() => {
      this.fitting = true;
      this.view.requestMeasure(this.measure);
    }, SHRINK_AFTER_MS);
  }

  // The content's own overflow, plus the lines' right padding that overflowing
  // text does not carry with it; null while the lines fit.
  read() {
    if (this.wrap) return null;
    const content = this.view.contentDOM;
    if (this.fitting) {
      // Only after a pause: dropping the minimum lays the lines out once more.
      this.fitting = false;
      content.style.minWidth = '';
      this.width = 0;
    }
    const overflow = content.scrollWidth;
    if (overflow <= Math.max(this.width, content.clientWidth)) return null;
    const line = content.querySelector('.cm-line');
    const pad = line ? parseFloat(getComputedStyle(line).paddingRight) || 0 : 0;
    return Math.ceil(overflow + pad);
  }

  write(width) {
    if (width == null || this.wrap) return;
    this.width = width;
    this.view.contentDOM.style.minWidth = `${width}px`;
  }

  destroy() {
    clearTimeout(this.shrinkTimer);
    this.view.contentDOM.style.minWidth = '';
  }
}

function removesText(changes) {
  let removed = false;
  changes.iterChangedRanges((fromA, toA) => {
    if (toA > fromA) removed = true;
  });
  return removed;
}

export const steadyWidth = [
  ViewPlugin.fromClass(SteadyWidth),
  // The engine sets a flex basis from the widest line it saw, which would keep
  // the box wide after that line is gone; the minimum above does that work.
  EditorView.baseTheme({
    '.cm-content:not(.cm-lineWrapping)': { contain: 'inline-size', flexBasis: 'auto !important' },
  }),
];
