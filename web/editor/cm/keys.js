// The engine's own keys, above CodeMirror's: Tab and Shift+Tab, Enter with
// the line's indentation, Home and End to the document's ends (with Shift to
// the line's), and the line-comment key.

import { EditorSelection } from '@codemirror/state';
import { tabText, enterIndentation } from '../linetools.js';

// Shift+Home and Shift+End: each selection keeps its anchor; its head goes to its line's start or end.
function lineBoundary(view, toEnd) {
  const state = view.state;
  const ranges = state.selection.ranges.map((r) => {
    const line = state.doc.lineAt(r.head);
    return EditorSelection.range(r.anchor, toEnd ? line.to : line.from);
  });
  view.dispatch({
    selection: EditorSelection.create(ranges, state.selection.mainIndex),
    scrollIntoView: true,
    userEvent: 'select',
  });
  return true;
}

// Home and End: the caret goes to the document's start or end.
function docBoundary(view, toEnd) {
  view.dispatch({
    selection: EditorSelection.cursor(toEnd ? view.state.doc.length : 0),
    scrollIntoView: true,
    userEvent: 'select',
  });
  return true;
}

/**
 * The key bindings of one engine.
 * @param {import('./editor.js').CmEditor} engine
 */
export function torvaneKeyBindings(engine) {
  return [
    {
      key: 'Tab',
      run: (view) => {
        const sel = view.state.selection;
        if (sel.ranges.length > 1 || !sel.main.empty) {
          engine.indentSelection();
          return true;
        }
        const head = sel.main.head;
        const line = view.state.doc.lineAt(head);
        const insert = tabText(line.text, head - line.from, engine.insertSpaces, engine.tabWidth);
        view.dispatch(view.state.replaceSelection(insert), { scrollIntoView: true, userEvent: 'input.type' });
        return true;
      },
      shift: () => {
        engine.outdentSelection();
        return true;
      },
    },
    {
      key: 'Enter',
      run: (view) => {
        const sel = view.state.selection;
        if (sel.ranges.length > 1 || !sel.main.empty) return false;
        const head = sel.main.head;
        const line = view.state.doc.lineAt(head);
        const insert = '\n' + enterIndentation(line.text, head - line.from);
        view.dispatch({
          changes: { from: head, insert },
          selection: EditorSelection.cursor(head + insert.length),
          scrollIntoView: true,
          userEvent: 'input.type',
        });
        return true;
      },
    },
    { key: 'Home', run: (view) => docBoundary(view, false), shift: (view) => lineBoundary(view, false) },
    { key: 'End', run: (view) => docBoundary(view, true), shift: (view) => lineBoundary(view, true) },
    {
      key: 'Mod-/',
      run: () => {
        if (!engine.lineCommentMarker) return false;
        engine.toggleLineComment(engine.lineCommentMarker);
        return true;
      },
    },
  ];
}
