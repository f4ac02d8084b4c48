// Control and invisible characters drawn as placeholders (a red bullet or
// the character's control picture, its name as the tooltip), in the parts
// of the document in view. After a change inside a line of ordinary length
// only that line is searched again; after a change inside a long line the
// parts in view are, since searching such a line from the change onwards
// for its next special character reads up to megabytes at every key.

import { Decoration, MatchDecorator, ViewPlugin, WidgetType } from '@codemirror/view';
import { LONG_LINE } from './shown-marks.js';

// C0 and C1 controls but the tab and the line feed, the soft hyphen, the
// Arabic letter mark, zero-width and direction controls, the byte order
// mark and the interlinear annotation and object replacement characters.
const SPECIAL = /[\u0000-\u0008\u000a-\u001f\u007f-\u009f\u00ad\u061c\u200b\u200e\u200f\u2028\u2029\u202d\u202e\u2066\u2067\u2069\ufeff\ufff9-\ufffc]/g;

const NAMES = {
  0x00: 'null',
  0x07: 'bell',
  0x08: 'backspace',
  0x0a: 'newline',
  0x0b: 'vertical tab',
  0x0d: 'carriage return',
  0x1b: 'escape',
  0x200b: 'zero width space',
  0x200e: 'left-to-right mark',
  0x200f: 'right-to-left mark',
  0x2028: 'line separator',
  0x2029: 'paragraph separator',
  0x202d: 'left-to-right override',
  0x202e: 'right-to-left override',
  0x2066: 'left-to-right isolate',
  0x2067: 'right-to-left isolate',
  0x2069: 'pop directional isolate',
  0xfeff: 'zero width no-break space',
  0xfffc: 'object replacement',
};

/** What stands for a special character: a control's picture, or a bullet. */
export function placeholderOf(code) {
  return code < 32 ? String.fromCharCode(0x2400 + code) : '\u2022';
}

class SpecialCharWidget extends WidgetType {
  constructor(code) {
    super();
    this.code = code;
  }

  eq(other) {
    return other.code === this.code;
  }

  toDOM(view) {
    const desc = `${view.state.phrase('Control character')} ${NAMES[this.code] || '0x' + this.code.toString(16)}`;
    const span = document.createElement('span');
    span.textContent = placeholderOf(this.code);
    span.title = desc;
    span.setAttribute('aria-label', desc);
    span.className = 'cm-specialChar';
    return span;
  }

  ignoreEvent() {
    return false;
  }
}

const decorationOf = new Map();
function decoration(code) {
  let d = decorationOf.get(code);
  if (!d) decorationOf.set(code, (d = Decoration.replace({ widget: new SpecialCharWidget(code) })));
  return d;
}

/** Whether a change of the update lies inside a line longer than LONG_LINE of the new text. */
export function changesLongLine(update) {
  let long = false;
  update.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    if (long) return;
    const doc = update.state.doc;
    const first = doc.lineAt(fromB);
    const last = toB > first.to ? doc.lineAt(toB) : first;
    long = first.length > LONG_LINE || last.length > LONG_LINE;
  });
  return long;
}

/** The placeholders of the special characters in view. */
export const specialChars = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorator = new MatchDecorator({
        regexp: SPECIAL,
        decoration: (m) => decoration(m[0].charCodeAt(0)),
        // Every character ends a match's context: a change is searched from where it starts.
        boundary: /[^]/,
      });
      this.decorations = this.decorator.createDeco(view);
    }

    update(update) {
      if (update.docChanged && changesLongLine(update)) this.decorations = this.decorator.createDeco(update.view);
      else this.decorations = this.decorator.updateDeco(update, this.decorations);
    }
  },
  { decorations: (p) => p.decorations },
);
