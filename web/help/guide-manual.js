// The user manual shown by the guide, in English. Its level-2 sections carry
// fixed anchors, so links into it keep working when a title is reworded. The
// table of default shortcuts is written from the command table itself.

import { COMMAND_TABLE } from '../shell/command-table.js';
import { FKEYS } from '../commands/bars.feature.js';

const INTRO = `# Torvane {#top}

Torvane is a fast text and code editor. Everything it does is in the menus, in the command bar of the status bar and in the palette (Ctrl+Shift+P), and almost everything has a key.`;

const SECTIONS = [
  `## The window {#screen}

- **Top bar**: the menus, the skin's name, the buttons for formatting, undo and zoom, the interface language, help and information.
- **Tabs**: one per open document; a "*" before the name marks unsaved changes.
- **Editor**: the text of the active tab, with line numbers, folding and the minimap on the right.
- **Status bar**: line and column, selection, length, the command bar, language, encoding, line ends, the git branch and more. Click a field to change it.
- **F-key bar**: the ten function keys and what they do (see [Keys](#keys)).`,

  `## Files {#files}

- **New** (Ctrl+N) opens an untitled tab; **Open** (Ctrl+O) opens files with the file dialog, which also takes a typed path.
- **Save** (Ctrl+S or F2) writes the file through a temporary file, so a crash never leaves half a file; **Save as** asks for a name.
- **Recent files** lists what you opened lately.
- **Autosave** can save changed files every few minutes or when the window loses the focus (Config menu).
- **Print** (Ctrl+Alt+P) prints the document with its colours; **Export as HTML** writes a web page of it.
- Network folders mounted in the system open like any other folder.
- On the command line, \`torvane a.txt b.txt\` opens files; a running window receives them.
- **Close** (Ctrl+W) closes a tab; **Reopen closed tab** (Ctrl+Shift+T) brings it back.`,

  `## Workspace {#workspace}

Open a folder as workspace (Ctrl+Shift+O) to see its files in the sidebar. Ctrl+B shows or hides it; drag its edge to resize it. Arrow keys move in the tree, Enter opens, and the context menu creates, renames and deletes files. Go to anything (Ctrl+P) searches the workspace's files by name. Folders such as \`.git\` and \`node_modules\` are not indexed.`,

  `## Spell checking {#spell}

Spell checking (Ctrl+Alt+K) marks words an English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar prose files. Right-click a marked word for suggestions, to add it to your dictionary or to ignore it in this file. Code, addresses, paths and file names are skipped. **Words added to the dictionary...** (Config menu) lists your words.`,

  `## Outline and breadcrumbs {#outline}

The outline panel (Ctrl+Alt+O) lists the functions, classes and headings of the document; click one to go there. The breadcrumbs above the editor show where the caret is.`,

  `## Tabs {#tabs}

Right-click a tab for its menu: close, close others, copy the path, pin and more. A middle click closes a tab. Drag tabs to reorder them or to move them to the other view. Ctrl+Tab switches in the order you last used the tabs. Pinned tabs stay at the front and are not closed by "close others".`,

  `## Two views {#split}

The View menu splits the editor into two views, side by side or stacked. Move a tab to the other view, or clone it to see one document twice. Drag the divider to resize the views; a double click sets it back to the middle. F8 moves the focus to the other view.`,

  `## Editing {#editing}

| Keys | Action |
|---|---|
| Ctrl+Z / Ctrl+Y | Undo / redo |
| Ctrl+D | Duplicate the line |
| Ctrl+Shift+K | Delete the line |
| Ctrl+/ | Comment or uncomment lines |
| Ctrl+Shift+Up / Ctrl+Shift+Down | Move lines |
| Tab / Shift+Tab | Indent / outdent |
| Shift+Alt+F or F6 | Format the document |

The formatter indents JSON, JavaScript, CSS, HTML and XML; minify and unminify are in the Edit menu.`,

  `## Bookmarks {#bookmarks}

Toggle a bookmark on the caret's line with Ctrl+F2 or a click in the gutter; Ctrl+Shift+F2 and Ctrl+Alt+F2 go to the next and previous one. **Bookmarks...** lists them.`,

  `## Minimap {#minimap}

The minimap on the right shows the whole document in small; click or drag in it to scroll. Turn it off from the View menu or its context menu.`,

  `## Languages {#languages}

The language is chosen from the file's name and first line; the status bar shows it. Click it, or use the Language menu, to choose another one for this tab.`,

  `## Lines {#lines}

The Lines menu sorts lines (by text, number or length, with or without case), reverses, shuffles, removes duplicates and blank lines, trims spaces and joins lines. It works on the selected lines, or on the whole document when nothing is selected.`,

  `## Find and replace {#search}

Ctrl+F opens the find bar, F4 the replace bar. Choose case, whole words or regular expressions; F3 and Shift+F3 go to the next and previous match. In a replacement, \`$1\` and \`$<name>\` insert groups and \`\\n\` a line break.`,

  `## Go to anything {#goto}

Ctrl+P (or F9) opens one box for everything: type part of a file name for tabs, workspace and recent files, \`@\` and a name for a symbol, \`:\` and a number for a line. Ctrl+G goes to a line directly.`,

  `## Macros {#macros}

Ctrl+Shift+R starts recording a macro: type and run commands, press it again to stop, then play it back with Ctrl+Shift+M as often as you like. The last macro is kept.`,

  `## Snippets {#snippets}

Type a snippet's name and press Tab to expand it; Tab and Shift+Tab move between its fields. **Insert snippet...** lists the snippets of the language, and you can add your own.`,

  `## Command bar {#command-bar}

The box in the status bar (after ">") runs any command by name: type a few letters and press Enter. The palette (Ctrl+Shift+P) does the same in a dialog.`,

  `## Language servers {#lsp}

With language servers on (Config menu), Torvane starts the server of the document's language when it is installed, and shows its errors, completions, hover information and definitions.`,

  `## Session {#session}

Torvane keeps your open tabs and their unsaved changes, titled or not, and brings them back at the next start, even after a crash. Unsaved text is written to a backup every moment you pause typing.`,

  `## Files changed by other programs {#reload}

When another program changes an open file, a tab without changes is reloaded (undo brings the old text back); a tab with changes asks whether to keep yours or reload from disk.`,

  `## Git {#git}

In a git repository the gutter marks lines changed since the last commit and the status bar shows the branch. The source-control list (Ctrl+Alt+G) shows the changed open files.`,

  `## Editor engines {#engine}

Torvane has two engines: the standard one with highlighting, folding, completion and all the features, and a classic one for very simple editing. Switch in the Config menu. Fold a block with the arrow in the gutter; completion offers words of the document.`,

  `## Find in files {#findinfiles}

Find in files (Ctrl+Shift+F or F7) searches a folder, honouring \`.gitignore\`; the results panel lists every match, and a click opens it. Replace in files changes the files on disk after a preview; files changed meanwhile are left alone.`,

  `## Encodings and line ends {#encoding}

The encoding of a file is detected when it opens; the status bar shows it and the Encoding menu reopens the file in another encoding or saves it in one. Line ends (LF, CR LF, CR) are kept and can be converted.`,

  `## EditorConfig {#editorconfig}

When a folder holds \`.editorconfig\` files, their indent, line end, charset and trimming rules apply to the files under it. The status bar shows when they are in force.`,

  `## File history {#history}

Each time you save, the version on disk is kept in the local history. **File history** (tab menu) shows the versions, compares them and restores one.`,

  `## Compare {#compare}

Compare two tabs, a tab with its file on disk, with the last commit or with a kept version (Alt+F5 goes to the next change). Copy changes from one side to the other, then end the compare.`,

  `## Markdown preview {#mdpreview}

Ctrl+Shift+V shows a Markdown document rendered beside its text; it follows your edits and your scrolling.`,

  `## Huge files {#hugefile}

Files too large to edit open in the huge-file viewer, which reads only the part on screen: jump to the end, go to a line and search at once, even in files of many gigabytes.`,

  `## Hex view {#hex}

**View as hex** (Ctrl+H) shows a file's bytes as hexadecimal and text. Select bytes to copy them as hex or as text.`,

  `## Table view {#table}

Ctrl+Alt+V shows a CSV or TSV document as a table: sort by a column, filter the rows, and copy them.`,

  `## Text tools {#text-tools}

Ctrl+Alt+T converts the selection: Base64, URL and HTML encoding, JSON strings, SHA and CRC32 digests, UUIDs, the date, ROT13, line numbers and more. The result can replace the selection or be copied.`,

  `## Tools {#tools}

The Tools menu runs programs with the current file: run it with Python or Node.js, open a terminal in its folder, or run any command (F5). **Manage tools...** adds your own, with variables such as \`$(FULL_CURRENT_PATH)\` and a shortcut. File names are passed so that the shell reads them literally.`,

  `## Settings {#settings}

Config > Settings holds the preferences of the editor, files, session and appearance. Most take effect at once.`,

  `## Skin designer {#skin-designer}

The skin designer changes the colours, fonts and shapes of a skin while you watch, and saves it as your own skin.`,

  `## Skin gallery {#skin-gallery}

The skin gallery shows skins shared on the product web site; install one with a click.`,

  `## Skins {#skins}

F10 and the skin button switch between the built-in skins, light and dark. A skin file can be imported and exported.`,

  `## Font and zoom {#zoom}

Ctrl+Alt+= and Ctrl+Alt+- change the editor's font size, Ctrl+Alt+0 sets it back. Ctrl+= and Ctrl+- (or Ctrl and the mouse wheel) zoom the whole window; Ctrl+0 resets the zoom.`,

  `## Interface language {#interface-language}

The interface speaks eleven languages; choose one in the Config menu. This manual is in English.`,

  `## Shortcut presets {#presets}

Choose a shortcut preset in the Config menu to use keys you know from other editors, and change single shortcuts with **Edit keyboard shortcuts**.`,

  `## Coming from Notepad++ {#npp-import}

**Import from Notepad++** reads its settings and its theme, so the colours and several preferences come along.`,

  `## Files and updates {#associations}

On the desktop, Torvane can be made the program that opens chosen file types (Config menu), and it tells you once when a new version is available.`,

  `## Portable mode {#portable}

When the program's folder holds a data folder, Torvane runs in portable mode: settings, session and history are kept there, so you can carry it on a USB stick.`,

  `## Getting help {#help}

F1 lists every command with its shortcut; Shift+F1 opens this manual. The product web site has news and answers.`,

  `## Legal notices {#legal}

Torvane is used under its [terms of use](https://torvane.app/terms) and its [privacy policy](https://torvane.app/privacy).`,
];

function keysSection() {
  const rows = COMMAND_TABLE.filter((c) => c.keys.length).map((c) => `| ${c.keys.join(' / ')} | ${c.title.replace(/\|/g, '\\|')} |`);
  const fkeys = FKEYS.map(([key, , label]) => `| ${key} | ${label} |`);
  return ['## Keys {#keys}', '', '| Keys | Command |', '|---|---|', ...rows, '', 'The F-key bar:', '', '| Key | Button |', '|---|---|', ...fkeys].join('\n');
}

function englishManual() {
  const keysAt = SECTIONS.findIndex((s) => s.startsWith('## Files and updates'));
  const sections = [...SECTIONS.slice(0, keysAt), keysSection(), ...SECTIONS.slice(keysAt)];
  return [INTRO, ...sections].join('\n\n') + '\n';
}

/** The manuals by language code; only English exists. */
export const MANUALS = Object.freeze({ en: englishManual() });
