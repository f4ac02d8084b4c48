// Every settings key described once: its default, its kind, its range or
// choices, and the feature that reads and applies it. Pure data: the store
// (settings.js) takes its defaults and its checked reads from here, the
// settings dialog its fields' kinds and ranges, and each feature registers
// how its own keys are read back and changed (`app.addSettings`).
//
// Kinds: "flag" (true or false), "number" (with `min` and `max`; `whole`
// rounds it; `clampOnRead` limits a stored value to the range when it is
// read, otherwise only the setter limits it), "choice" (one of `choices`),
// "text", "list", "object" and "record" (any JSON value the owner checks
// itself, null included).

const flag = (key, def, owner) => ({ key, default: def, kind: 'flag', owner });
const number = (key, def, owner, range = {}) => ({ key, default: def, kind: 'number', owner, min: -Infinity, max: Infinity, ...range });
const choice = (key, def, owner, choices) => ({ key, default: def, kind: 'choice', owner, choices: Object.freeze(choices) });
const text = (key, def, owner) => ({ key, default: def, kind: 'text', owner });
const list = (key, owner) => ({ key, default: [], kind: 'list', owner });
const object = (key, owner) => ({ key, default: {}, kind: 'object', owner });
const record = (key, owner) => ({ key, default: null, kind: 'record', owner });

const ROWS = [
  text('lang', '', 'i18n'),
  text('skin', 'pellory', 'skins'),
  list('customSkins', 'skins'),
  number('zoom', 1, 'zoom', { min: 0.25, max: 3 }),
  number('fontSize', 15, 'zoom', { min: 8, max: 48, whole: true }),
  choice('keymapPreset', 'torvane', 'commands', ['torvane', 'notepadpp', 'vscode']),
  object('keymap', 'commands'),
  list('macro', 'macros'),
  flag('commandBar', true, 'palette'),
  number('splitRatio', 0.5, 'panes', { min: 0.15, max: 0.85, clampOnRead: true }),
  flag('splitStacked', false, 'panes'),
  choice('editorEngine', 'cm6', 'editor', ['cm6', 'classic']),
  flag('autocomplete', true, 'view-options'),
  number('tabWidth', 4, 'view-options', { min: 1, max: 100, whole: true, clampOnRead: true }),
  flag('insertSpaces', false, 'view-options'),
  flag('wordWrap', false, 'view-options'),
  flag('lineNumbers', true, 'view-options'),
  flag('showWhitespace', false, 'view-options'),
  flag('minimap', true, 'minimap'),
  number('minimapWidth', 112, 'minimap', { min: 60, clampOnRead: true }),
  flag('outline', false, 'outline'),
  flag('breadcrumbs', true, 'outline'),
  object('snippets', 'snippets'),
  text('newEncoding', 'utf-8', 'documents'),
  choice('newEol', '\n', 'documents', ['\r\n', '\n', '\r']),
  list('recent', 'opening'),
  flag('autoReload', true, 'disk-watch'),
  number('autosaveMinutes', 0, 'autosave', { min: 0, max: 120, whole: true, clampOnRead: true }),
  flag('autosaveOnBlur', false, 'autosave'),
  flag('sessionRestore', true, 'session'),
  record('session', 'session'),
  flag('historyOn', true, 'history'),
  number('historyPerFile', 20, 'history', { min: 1, max: 200, whole: true, clampOnRead: true }),
  flag('editorConfig', true, 'editorconfig'),
  record('workspace', 'workspace'),
  flag('workspaceReopen', true, 'workspace'),
  flag('workspacePane', true, 'workspace'),
  number('wsWidth', 260, 'workspace', { min: 160, max: 600, clampOnRead: true }),
  object('fif', 'find-in-files'),
  object('fifOpenDocs', 'find-in-files'),
  list('fifHistory', 'find-in-files'),
  number('fifHeight', 220, 'find-in-files'),
  flag('spellOn', false, 'spelling'),
  list('spellWords', 'spelling'),
  flag('lspOn', false, 'lsp'),
  record('tools', 'tools'),
  object('tools.last', 'tools'),
];

/** The descriptions in the store's order, each frozen. */
export const SETTINGS = Object.freeze(ROWS.map((row) => Object.freeze(row)));

const byKey = new Map(SETTINGS.map((row) => [row.key, row]));

/** The description of a settings key, or null for a key nobody described. */
export function settingOf(key) {
  return byKey.get(key) ?? null;
}

/** Limits a number to the description's range, rounded when it is whole. */
export function limitTo(row, value) {
  const n = row.whole ? Math.round(value) : value;
  return Math.min(row.max, Math.max(row.min, n));
}

/**
 * The value a described key holds once checked: a stored value of the wrong
 * kind, or a choice outside the list, gives the default; a number is limited
 * to its range when the description says so on read.
 */
export function checkedValue(row, value) {
  switch (row.kind) {
    case 'flag':
      return typeof value === 'boolean' ? value : row.default;
    case 'number':
      if (typeof value !== 'number' || !Number.isFinite(value)) return row.default;
      return row.clampOnRead ? limitTo(row, value) : value;
    case 'choice':
      return row.choices.includes(value) ? value : row.default;
    case 'text':
      return typeof value === 'string' ? value : row.default;
    case 'list':
      return Array.isArray(value) ? value : row.default;
    case 'object':
      return value && typeof value === 'object' && !Array.isArray(value) ? value : row.default;
    default:
      return value;
  }
}

/**
 * How a feature reads back and changes an on/off setting that only its
 * toggle method changes: the toggle runs only when the value differs.
 */
export function flagApplier(get, toggle) {
  return { get: () => !!get(), set: (on) => (on !== !!get() ? toggle() : undefined) };
}

/**
 * How a feature reads back and changes a setting that a field of the same
 * name mirrors (on the controller or on the feature's object) and nothing
 * else has to follow: the field and the stored value change together.
 */
export function fieldApplier(owner, name, store) {
  return {
    get: () => owner[name],
    set: (value) => {
      owner[name] = value;
      store(name, value);
    },
  };
}
