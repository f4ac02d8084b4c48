// The command table in its fixed order, the shortcut presets and the rule
// that lays a preset over the default combos. Pure data and functions: the
// controller's command feature (commands.js) builds the live table from it.

import { normalizeCombo } from './keymap.js';

/** The ten menus, in the order the menu bar shows them. */
export const MENU_NAMES = Object.freeze(['Files', 'Edit', 'Lines', 'Search', 'View', 'Encoding', 'Language', 'Config', 'Tools', 'Help']);

// [id, English title, menu ('' for none), default combos]. The order matters:
// menus, the palette and the command bar list commands in it, and when two
// commands share a combo the later one gets it.
const ROWS = [
  ['file.new', 'New', 'Files', ['Ctrl+N']],
  ['file.open', 'Open...', 'Files', ['Ctrl+O']],
  ['file.goto', 'Go to anything...', 'Files', ['Ctrl+P', 'F9']],
  ['file.openViewer', 'Open in the huge-file viewer...', 'Files', []],
  ['file.viewHex', 'View as hex...', 'Files', ['Ctrl+H']],
  ['file.recent', 'Recent files', 'Files', []],
  ['file.save', 'Save', 'Files', ['Ctrl+S', 'F2']],
  ['file.history', 'File history...', 'Files', []],
  ['file.saveAll', 'Save all', 'Files', []],
  ['file.saveAs', 'Save as...', 'Files', ['Ctrl+Shift+S']],
  ['file.print', 'Print...', 'Files', ['Ctrl+Alt+P']],
  ['file.exportHtml', 'Export as HTML...', 'Files', []],
  ['file.close', 'Close tab', 'Files', ['Ctrl+W']],
  ['file.closeAll', 'Close all', 'Files', []],
  ['file.closeOthers', 'Close other tabs', 'Files', []],
  ['file.closeLeft', 'Close tabs to the left', 'Files', []],
  ['file.closeRight', 'Close tabs to the right', 'Files', []],
  ['file.closeSaved', 'Close saved tabs', 'Files', []],
  ['file.copyPath', 'Copy full path', 'Files', []],
  ['file.openFolder', 'Open containing folder', 'Files', []],
  ['workspace.open', 'Open folder...', 'Files', ['Ctrl+Shift+O']],
  ['workspace.toggle', 'Workspace sidebar (on/off)', 'View', ['Ctrl+B']],
  ['workspace.refresh', 'Refresh the workspace tree', 'View', []],
  ['view.outline', 'Outline (on/off)', 'View', ['Ctrl+Alt+O']],
  ['view.breadcrumbs', 'Breadcrumbs (on/off)', 'View', []],
  ['workspace.close', 'Close the workspace', 'Files', []],
  ['file.reopen', 'Reopen closed tab', 'Files', ['Ctrl+Shift+T']],
  ['app.quit', 'Quit', 'Files', ['Ctrl+Q', 'Alt+X']],
  ['edit.undo', 'Undo', 'Edit', ['Ctrl+Z']],
  ['edit.redo', 'Redo', 'Edit', ['Ctrl+Y', 'Ctrl+Shift+Z']],
  ['edit.cut', 'Cut', 'Edit', ['Ctrl+X']],
  ['edit.copy', 'Copy', 'Edit', ['Ctrl+C']],
  ['edit.paste', 'Paste', 'Edit', ['Ctrl+V']],
  ['edit.selectAll', 'Select all', 'Edit', ['Ctrl+A']],
  ['edit.duplicateLine', 'Duplicate line', 'Edit', ['Ctrl+D']],
  ['edit.selectLine', 'Select line', 'Edit', []],
  ['edit.selectNext', 'Add the next occurrence to the selection', 'Edit', []],
  ['edit.selectAllMatches', 'Select all occurrences', 'Edit', []],
  ['edit.deleteLine', 'Delete line', 'Edit', ['Ctrl+Shift+K']],
  ['edit.toggleComment', 'Toggle line comment', 'Edit', ['Ctrl+/']],
  ['edit.format', 'Format code', 'Edit', ['Shift+Alt+F', 'F6']],
  ['edit.minify', 'Minify', 'Edit', ['Ctrl+Alt+M']],
  ['edit.unminify', 'Unminify', 'Edit', ['Ctrl+Alt+U']],
  ['edit.toSpaces', 'Convert indentation to spaces', 'Edit', []],
  ['edit.toTabs', 'Convert indentation to tabs', 'Edit', []],
  ['macro.record', 'Start/stop recording a macro', 'Edit', ['Ctrl+Shift+R']],
  ['macro.play', 'Run the macro', 'Edit', ['Ctrl+Shift+M']],
  ['snippet.insert', 'Insert snippet...', 'Edit', []],
  ['snippet.edit', 'Edit snippets...', 'Config', []],
  ['lines.sortAsc', 'Sort lines A to Z', 'Lines', []],
  ['lines.sortDesc', 'Sort lines Z to A', 'Lines', []],
  ['lines.sortAscCI', 'Sort lines A to Z, ignoring case', 'Lines', []],
  ['lines.sortDescCI', 'Sort lines Z to A, ignoring case', 'Lines', []],
  ['lines.sortNumAsc', 'Sort lines by number, smallest first', 'Lines', []],
  ['lines.sortNumDesc', 'Sort lines by number, largest first', 'Lines', []],
  ['lines.sortLenAsc', 'Sort lines by length, shortest first', 'Lines', []],
  ['lines.sortLenDesc', 'Sort lines by length, longest first', 'Lines', []],
  ['lines.reverse', 'Reverse line order', 'Lines', []],
  ['lines.shuffle', 'Shuffle lines', 'Lines', []],
  ['lines.unique', 'Remove duplicate lines', 'Lines', []],
  ['lines.uniqueConsecutive', 'Remove consecutive duplicate lines', 'Lines', []],
  ['lines.removeEmpty', 'Remove empty lines', 'Lines', []],
  ['lines.removeBlank', 'Remove empty lines, including blank ones', 'Lines', []],
  ['lines.trimTrailing', 'Trim trailing spaces', 'Lines', []],
  ['lines.trimLeading', 'Trim leading spaces', 'Lines', []],
  ['lines.trimBoth', 'Trim leading and trailing spaces', 'Lines', []],
  ['lines.join', 'Join lines', 'Lines', ['Ctrl+J']],
  ['lines.moveUp', 'Move line up', 'Lines', ['Ctrl+Shift+Up']],
  ['lines.moveDown', 'Move line down', 'Lines', ['Ctrl+Shift+Down']],
  ['case.upper', 'UPPER CASE', 'Lines', ['Ctrl+Shift+U']],
  ['case.lower', 'lower case', 'Lines', ['Ctrl+U']],
  ['case.title', 'Title Case', 'Lines', []],
  ['case.sentence', 'Sentence case', 'Lines', []],
  ['case.invert', 'iNVERT cASE', 'Lines', []],
  ['search.find', 'Find', 'Search', ['Ctrl+F']],
  ['search.replace', 'Replace', 'Search', ['F4']],
  ['search.next', 'Find next', 'Search', ['F3']],
  ['search.prev', 'Find previous', 'Search', ['Shift+F3']],
  ['search.findInFiles', 'Find in files...', 'Search', ['Ctrl+Shift+F', 'F7']],
  ['search.findInOpenDocs', 'Find in open documents...', 'Search', []],
  ['search.results', 'Find in files results (show / hide)', 'Search', []],
  ['search.nextResult', 'Next find in files result', 'Search', []],
  ['search.prevResult', 'Previous find in files result', 'Search', []],
  ['search.gotoLine', 'Go to line...', 'Search', ['Ctrl+G']],
  ['tab.next', 'Next tab', 'View', ['Ctrl+PageDown']],
  ['tab.prev', 'Previous tab', 'View', ['Ctrl+PageUp']],
  ['tab.mru', 'Previously used tab', 'View', ['Ctrl+Tab']],
  ['tab.mruBack', 'Previously used tab, other direction', 'View', ['Ctrl+Shift+Tab']],
  ['tab.moveLeft', 'Move tab left', 'View', ['Ctrl+Shift+PageUp']],
  ['tab.moveRight', 'Move tab right', 'View', ['Ctrl+Shift+PageDown']],
  ['tab.menu', 'Tab menu', 'View', ['Shift+F10']],
  ['view.moveOther', 'Move to other view', 'View', []],
  ['view.mdPreview', 'Markdown preview (on/off)', 'View', ['Ctrl+Shift+V']],
  ['compare.tabs', 'Compare with another tab...', 'View', []],
  ['compare.disk', 'Compare with the file on disk', 'View', []],
  ['compare.version', 'Compare with a kept version...', 'View', []],
  ['compare.git', 'Compare with the last commit', 'View', []],
  ['git.panel', 'Source control: the open files', 'View', ['Ctrl+Alt+G']],
  ['compare.next', 'Next change', 'View', ['Alt+F5']],
  ['compare.prev', 'Previous change', 'View', ['Shift+Alt+F5']],
  ['compare.copyRight', 'Copy this change to the right', 'View', []],
  ['compare.copyLeft', 'Copy this change to the left', 'View', []],
  ['compare.end', 'End compare', 'View', []],
  ['view.cloneOther', 'Clone to other view', 'View', []],
  ['view.focusOther', 'Switch to other view', 'View', ['F8']],
  ['view.splitStacked', 'Split view: side by side / one above the other', 'View', []],
  ['view.wrap', 'Word wrap', 'View', ['Alt+Z']],
  ['view.lineNumbers', 'Line numbers', 'View', []],
  ['view.minimap', 'Minimap (on/off)', 'View', []],
  ['view.whitespace', 'Show whitespace', 'View', []],
  ['view.stats', 'Document statistics...', 'View', []],
  ['view.table', 'Table view (CSV / TSV)', 'View', ['Ctrl+Alt+V']],
  ['bookmark.toggle', 'Toggle bookmark', 'View', ['Ctrl+F2']],
  ['bookmark.next', 'Next bookmark', 'View', ['Ctrl+Shift+F2']],
  ['bookmark.prev', 'Previous bookmark', 'View', ['Ctrl+Alt+F2']],
  ['bookmark.list', 'Bookmarks...', 'View', []],
  ['bookmark.clear', 'Remove all bookmarks in this file', 'View', []],
  ['view.fold', 'Fold block', 'View', ['Ctrl+Alt+F']],
  ['view.unfold', 'Unfold block', 'View', ['Ctrl+Alt+Shift+F']],
  ['view.foldAll', 'Fold all', 'View', ['Alt+0']],
  ['view.unfoldAll', 'Unfold all', 'View', ['Alt+Shift+0']],
  ['font.in', 'Larger editor font', 'View', ['Ctrl+Alt+=', 'Ctrl+Num+']],
  ['font.out', 'Smaller editor font', 'View', ['Ctrl+Alt+-', 'Ctrl+Num-']],
  ['font.reset', 'Reset editor font', 'View', ['Ctrl+Alt+0']],
  ['zoom.in', 'Zoom in', 'View', ['Ctrl+=', 'Ctrl++', 'Ctrl+Shift++', 'Ctrl+Shift+=']],
  ['zoom.out', 'Zoom out', 'View', ['Ctrl+-', 'Ctrl+Shift+_']],
  ['zoom.reset', 'Reset zoom (100%)', 'View', ['Ctrl+0']],
  ['lang.detect', 'Re-detect language', 'Language', []],
  ['enc.reopen', 'Reopen with encoding...', 'Encoding', []],
  ['enc.convert', 'Convert to encoding...', 'Encoding', []],
  ['enc.toUtf8', 'Convert to UTF-8', 'Encoding', []],
  ['enc.toUtf8Bom', 'Convert to UTF-8 BOM', 'Encoding', []],
  ['enc.toUtf16le', 'Convert to UTF-16 LE', 'Encoding', []],
  ['enc.toUtf16be', 'Convert to UTF-16 BE', 'Encoding', []],
  ['enc.toAnsi', 'Convert to Windows-1252 (ANSI)', 'Encoding', []],
  ['eol.crlf', 'Line endings: Windows (CRLF)', 'Encoding', []],
  ['eol.lf', 'Line endings: Unix (LF)', 'Encoding', []],
  ['eol.cr', 'Line endings: classic Mac (CR)', 'Encoding', []],
  ['lang.pick', 'Choose language...', 'Language', []],
  ['settings.open', 'Settings...', 'Config', ['Ctrl+,']],
  ['skin', 'Choose skin', 'Config', ['F10']],
  ['skin.design', 'Skin designer...', 'Config', []],
  ['skin.duplicate', 'Customise this skin...', 'Config', []],
  ['skin.export', 'Export this skin...', 'Config', []],
  ['skin.gallery', 'Skin gallery (more skins)...', 'Config', []],
  ['lang', 'Interface language', 'Config', []],
  ['theme.toggle', 'Bright / dark colours', 'Config', ['Ctrl+Alt+D']],
  ['tabwidth', 'Tab width...', 'Config', []],
  ['indent.spaces', 'Indent with spaces (on/off)', 'Config', []],
  ['editor.engine', 'Classic editor engine (on/off)', 'Config', []],
  ['session.restore', 'Remember open tabs and unsaved changes (on/off)', 'Config', []],
  ['editorconfig.toggle', 'Use .editorconfig files (on/off)', 'Config', []],
  ['file.autoReload', 'Reload files changed by other programs (on/off)', 'Config', []],
  ['editor.autocomplete', 'Word completion (on/off)', 'Config', []],
  ['editor.spell', 'Spell check in prose files (on/off)', 'Config', ['Ctrl+Alt+K']],
  ['spell.words', 'Words added to the dictionary...', 'Config', []],
  ['skin.import', 'Import skin (.json)', 'Config', []],
  ['skin.importNpp', 'Import theme from Notepad++...', 'Config', []],
  ['keymap.importNpp', 'Import shortcuts from Notepad++...', 'Config', []],
  ['keymap.preset', 'Shortcut preset (Torvane / Notepad++ / VS Code)...', 'Config', []],
  ['keymap.edit', 'Edit keyboard shortcuts', 'Config', []],
  ['assoc', 'File associations...', 'Config', []],
  ['settings.reset', 'Reset all settings', 'Config', []],
  ['tools.text', 'Text tools...', 'Tools', ['Ctrl+Alt+T']],
  ['tools.run', 'Run a command...', 'Tools', ['F5']],
  ['tools.manage', 'Manage tools...', 'Tools', []],
  ['help', 'Help and shortcuts', 'Help', ['F1']],
  ['guide', 'Documentation', 'Help', ['Shift+F1']],
  ['about', 'About Torvane', 'Help', []],
  ['website', 'Visit the web site', 'Help', []],
  ['menu', 'Open menu', '', []],
  ['palette', 'Command palette', '', ['Ctrl+Shift+P']],
  ['command.bar', 'Command bar (on/off)', 'Config', []],
  ['editor.lsp', 'Language server (intellisense) (on/off)', 'Config', []],
  ['lsp.definition', 'Go to definition', 'Search', ['F12']],
  ['lsp.rename', 'Rename symbol...', 'Edit', ['Shift+F6']],
];

/** The fixed rows as records {id, title, menu, keys}. */
export const COMMAND_TABLE = Object.freeze(ROWS.map(([id, title, menu, keys]) => Object.freeze({ id, title, menu, keys: Object.freeze([...keys]) })));

/** User tools' commands follow this row. */
export const TOOLS_AFTER = 'tools.manage';

/** The shortcut presets; an entry's list replaces a command's default combos. */
export const PRESETS = Object.freeze([
  Object.freeze({ id: 'torvane', name: 'Torvane', keys: Object.freeze({}) }),
  Object.freeze({
    id: 'notepadpp',
    name: 'Notepad++',
    keys: Object.freeze({
      'edit.toggleComment': ['Ctrl+Q', 'Ctrl+/'],
      'edit.deleteLine': ['Ctrl+Shift+L'],
      'file.saveAs': ['Ctrl+Alt+S'],
      'file.saveAll': ['Ctrl+Shift+S'],
      'file.closeAll': ['Ctrl+Shift+W'],
      'app.quit': ['Alt+F4'],
      'font.reset': ['Ctrl+Alt+0', 'Ctrl+Num/'],
    }),
  }),
  Object.freeze({
    id: 'vscode',
    name: 'VS Code',
    keys: Object.freeze({
      'edit.selectNext': ['Ctrl+D'],
      'edit.selectAllMatches': ['Ctrl+Shift+L'],
      'edit.selectLine': ['Ctrl+L'],
      'edit.duplicateLine': ['Shift+Alt+Down'],
      'lines.moveUp': ['Alt+Up'],
      'lines.moveDown': ['Alt+Down'],
      'lines.join': [],
      'case.upper': [],
      'case.lower': [],
      'view.wrap': ['Alt+Z'],
      'view.moveOther': ['Ctrl+Alt+Right'],
      palette: ['Ctrl+Shift+P', 'F1'],
      help: [],
    }),
  }),
]);

/** The preset with that id, or the first preset for an id no preset has. */
export function presetFor(id) {
  return PRESETS.find((p) => p.id === id) ?? PRESETS[0];
}

const own = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);

/**
 * Lays a preset over the defaults (both: command id -> combos). A command the
 * preset names takes the preset's list; every other command keeps its
 * defaults minus the combos the preset uses. Entries for unknown commands
 * are ignored.
 */
export function mergePresetKeys(defaults, presetKeys) {
  const used = new Set();
  for (const id of Object.keys(presetKeys || {})) {
    if (!own(defaults, id)) continue;
    for (const combo of presetKeys[id]) used.add(normalizeCombo(combo));
  }
  const out = {};
  for (const id of Object.keys(defaults)) {
    out[id] = presetKeys && own(presetKeys, id) ? [...presetKeys[id]] : defaults[id].filter((combo) => !used.has(normalizeCombo(combo)));
  }
  return out;
}

/**
 * The live table: the fixed rows in their order with the `run` (and `when`)
 * a feature contributed for each id (`runs`: id -> {run, when?}), then the
 * user's own commands (`userRows`: {id, title, keys, run}, ids "tool." and
 * the tool's id) after `tools.manage`. An id nobody contributes runs
 * `missing(row)`. Titles pass through `tr`, except the user's own names.
 * Runs for ids outside the table are left out and named in `unknown`.
 */
export function mergeCommandRows(runs, userRows, tr, missing) {
  const known = new Set(COMMAND_TABLE.map((r) => r.id));
  const unknown = [...(runs?.keys() ?? [])].filter((id) => !known.has(id));
  const tools = [];
  for (const row of userRows || []) {
    if (!row || typeof row.id !== 'string' || !row.id.startsWith('tool.') || typeof row.run !== 'function') continue;
    if (!tools.some((t) => t.id === row.id)) tools.push(row);
  }
  const commands = [];
  for (const row of COMMAND_TABLE) {
    const given = runs?.get(row.id);
    const command = { id: row.id, title: tr(row.title), menu: row.menu, keys: [...row.keys], run: null, when: given?.when ?? null, placeholder: !given };
    command.run = given?.run ?? (() => missing(command));
    commands.push(command);
    if (row.id === TOOLS_AFTER) {
      for (const tool of tools) {
        const keys = Array.isArray(tool.keys) ? tool.keys.filter((k) => typeof k === 'string' && k) : [];
        commands.push({ id: tool.id, title: String(tool.title ?? ''), menu: 'Tools', keys, run: tool.run, when: null, placeholder: false });
      }
    }
  }
  return { commands, unknown };
}
