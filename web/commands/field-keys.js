// Keys inside a text field that is not the editor (the find bar, a dialog's
// field, the palette, the command bar, a rename in the tree): as in every
// other program's text field, a chord that acts on the document (its edits,
// its lines, its case) is not run from there; the field's own editing keys
// and the input method get it (GTK's Ctrl+Shift+U Unicode entry, say).
// Chords of the rest (saving, tabs, panels, finding the next match) still run.

/** The menus whose commands change the document's text or selection. */
const DOCUMENT_MENUS = new Set(['Edit', 'Lines']);

/** True when `target` is a text field of the page, not the editor's text. */
export function inTextField(target) {
  if (!target || typeof target !== 'object' || typeof target.closest !== 'function') return false;
  const tag = String(target.tagName || '').toLowerCase();
  const editable = tag === 'textarea' || tag === 'input' || !!target.isContentEditable;
  if (!editable) return false;
  return !target.closest('.cm-editor, .ed-ta:not(.keymap-ta)');
}

/** True for a command (a record with its `menu`) that acts on the document. */
export function actsOnDocument(command) {
  return !!command && DOCUMENT_MENUS.has(command.menu);
}
