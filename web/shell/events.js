// The controller's events: every name a feature may emit or listen to, with
// what its listeners receive. `app.on` and `app.emit` refuse any other name,
// so a misspelt event fails where it is written instead of never arriving.

export const EVENTS = Object.freeze({
  // The controller's own life.
  constructed: 'every feature is installed; no payload',

  // Documents and their text.
  'doc-opened': '(doc) a file was read into a new document',
  'doc-changed':
    "({ doc, changes, before }) an edit of the text; the unsaved mark is already up to date, changes is the engine's change set and before its snapshot of the text the changes apply to, or null",
  'dirty-changed': '(doc) the unsaved mark of a document turned on or off by an edit',
  'caret-moved': '(status) the caret or the selection of the active editor moved',
  'language-applied': "(doc) a document's language was pushed into its engine",
  baseline: '(doc) the saved text of a document was recorded',
  saved: '(doc) a document was written to its file',
  'file-target': '(doc, hadFile) a document took a new file name',
  'encoding-changed': '(doc) the encoding the next save writes changed',
  'before-close': '(doc) a document is about to close',
  'doc-closed': '(doc) a document closed and left the list',
  'closed-all': 'every document closed at once; no payload',
  'files-removed': '(docs) the files of these documents were removed from the workspace',

  // Panes and tabs.
  'before-activate': '(doc) another document is about to become the active one',
  activated: '(doc) a document became the active one',
  'status-changed': "(status) what the status bar shows of the active document changed; status is its engine's status when the teller has it",
  'status-drawn': '(doc) the status bar was drawn for the active document',
  'focus-taken': '(doc) a document became the active one, before it is shown and the tabs are drawn',
  'show-in-pane': '(index, doc) show a document in a pane',
  'draw-tabs': 'draw the tab strips again from the list of documents; no payload',
  'draw-title': 'write the window title again; no payload',
  'tab-pressed': '(event, doc) the main button went down on the tab of a document, which may be dragged now',
  'pane-shown': '(index, doc|null) a pane shows another document',
  'tabs-changed': 'the tab strip was drawn again; no payload',
  empty: 'no document is open any more; no payload',
  'session-changed': 'something the session stores changed; no payload',

  // Menus.
  'tab-menu': '(doc, x, y) the context menu of a tab',
  'editor-menu': '(event) the context menu of the editor',

  // Asks one feature hands to another.
  'open-viewer': '(fs, folder, name, forced) open a file in the large-file viewer',
  'open-hex': '(fs, folder, name) open a file in the hex viewer',
  'open-folder': '({ drive, path, name }) open a folder in the workspace',
  'close-doc': '(doc) close a document, asking first when it has unsaved changes',
  'end-preview': 'end the Markdown preview, if one is open; no payload',
  'compare-text': '(doc, name, text) compare a document with a text, shown read-only under that name',
  'copy-text': '(text, what) put a text on the clipboard, telling the user "Copied: what"',
  'apply-prefs': "(doc) put the editor preferences in force, with the document's own options, on its engine",
  'run-command': '(id) run a command of the table by its id',
  'theme-state': "({ icon, title }) show the skin's icon and tip on the theme button",
  'status-cleared': 'the views show no document: empty the status fields that describe one; no payload',
  'skin-work': '(what) design ("design") or export ("export") the skin in force, asked from the skin picker',
  'layout-side': 'lay out the side column again: the outline in it came or went; no payload',
  'print-active': '(doc) print the active document',

  // Looks, commands and keys.
  'skin-applied': '(skin) a skin (or a preview of one) was put on the page',
  'tools-changed': 'the user tools changed, so do the commands; no payload',
  'keymap-changed': '({ keymap, commandOf }) the key map was built again: the keymap itself, and commandOf(id) the command of an id or null',
  'command-run': '(id) a command is about to run',
  'key-unbound': '(event) a key went down for the document that no command is bound to',
  'engine-switching': 'every document is about to move to the other editor engine; no payload',
  'drop-clones': 'close every clone without asking, its twin staying open; no payload',
  'engine-options': '(options) an engine is being made: its listeners put the preferences it starts with into options',
  'toggle-bookmark': '(line) toggle the bookmark on a line of the active document',
  'engine-switched': 'every document has moved to the other editor engine; no payload',
});

/** Throws unless `name` is a declared controller event. */
export function checkEvent(name) {
  if (!Object.hasOwn(EVENTS, name)) {
    throw new Error(`"${name}" is not a controller event; declare it in web/shell/events.js first`);
  }
}
