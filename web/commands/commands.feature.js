// The command table, the key map and the command runner. Every entry point
// (keys, menus, bars, palette, command bar, macros, help) runs commands by id
// through `exec`. Features contribute only the `run` of their commands (and
// when they can run) with `addCommands`; the titles, menus and default
// combos come from the fixed table (command-table.js) alone.

import { translate } from '../i18n/index.js';
import { getSetting, setSetting } from '../shell/settings.js';
import { Keymap, comboFromEvent } from '../shell/keymap.js';
import { isMenuOpen } from '../ui/menus.js';
import { errorText } from '../shell/errors.js';
import { showDialog } from '../shell/dialogs.js';
import { pickFromList } from '../ui/picker.js';
import { makeElement } from '../ui/dom.js';
import { PRESETS, presetFor, mergePresetKeys, mergeCommandRows } from '../shell/command-table.js';
import { declareChords } from '../shell/page-shortcuts.js';
import { actsOnDocument, inTextField } from './field-keys.js';

const CLIPBOARD_COMMANDS = new Set(['edit.cut', 'edit.copy', 'edit.paste']);
const FIELD_COMMANDS = new Set(['edit.undo', 'edit.redo', 'edit.selectAll']);

/** True for a text area, an input field or anything editable, the editor's text included. */
export function isEditableTarget(target) {
  if (!target || typeof target !== 'object') return false;
  const tag = String(target.tagName || '').toLowerCase();
  if (tag === 'textarea' || tag === 'input' || tag === 'select') return true;
  return !!target.isContentEditable;
}

/** The user's overrides as stored: a plain object of command id -> list of combo texts. */
function storedOverrides() {
  const value = getSetting('keymap');
  return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
}

/**
 * The overrides to store from the key-map editor's text: only entries whose
 * list differs from the merged defaults. Throws with the user's sentence on
 * the first bad entry; nothing is stored then.
 */
export function overridesFromText(text, known, baseKeymap) {
  const parsed = JSON.parse(text);
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new Error(translate('Shortcuts must be a JSON object of command ids.'));
  }
  const kept = [];
  for (const [id, value] of Object.entries(parsed)) {
    if (!known.has(id)) throw new Error(translate('Unknown command "{id}"', { id }));
    if (!Array.isArray(value)) throw new Error(translate('"{id}" must be a list', { id }));
    if (JSON.stringify(value) !== JSON.stringify(baseKeymap.keysFor(id))) kept.push([id, value.map((v) => String(v))]);
  }
  return Object.fromEntries(kept);
}

/** The command table, the key map in force and the page's key handler. */
class Commands {
  #ctx;
  #commands = [];
  #cmdById = new Map();
  #keymap = null;
  #keymapPreset = presetFor(getSetting('keymapPreset')).id;
  #keyHandler = (e) => this.onKey(e);
  // True once the page runs: the window learns the bound chords from then on.
  #running = false;
  // True while the focus is in a text field.
  #inField = false;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** Every command of the table, with the user's own after them. */
  get commands() {
    return this.#commands;
  }

  /** The commands by id. */
  get cmdById() {
    return this.#cmdById;
  }

  /** The key map in force, or null before the first build. */
  get keymap() {
    return this.#keymap;
  }

  /** The id of the shortcut preset in force. */
  get keymapPreset() {
    return this.#keymapPreset;
  }

  /** Builds the fixed table with the contributed runs, then the tool commands. */
  buildCommands() {
    const { commands, unknown } = mergeRows(this.#ctx);
    if (unknown.length) console.warn('Torvane: commands outside the table:', unknown.join(', '));
    this.#commands = commands;
    this.#cmdById = new Map(commands.map((c) => [c.id, c]));
  }

  /** Every command's default combos with the preset in force laid over them. */
  baseKeys() {
    const defaults = Object.fromEntries(this.#commands.map((c) => [c.id, c.keys]));
    return mergePresetKeys(defaults, presetFor(this.#keymapPreset).keys);
  }

  rebuildKeymap() {
    this.#keymap = new Keymap(this.baseKeys(), storedOverrides());
    this.#ctx.emit('keymap-changed', { keymap: this.#keymap, commandOf: (id) => this.#cmdById.get(id) ?? null });
  }

  setKeymapPreset(id) {
    const preset = presetFor(id);
    this.#keymapPreset = preset.id;
    setSetting('keymapPreset', preset.id);
    this.rebuildKeymap();
    let text = translate('Shortcuts: {name}', { name: preset.name });
    if (Object.keys(storedOverrides()).length > 0) text += ' — ' + translate('your own changes are kept on top');
    this.#ctx.toast(text);
  }

  async presetPicker() {
    const start = Math.max(
      0,
      PRESETS.findIndex((p) => p.id === this.#keymapPreset),
    );
    const items = PRESETS.map((p) => ({ label: p.name, hint: p.id === this.#keymapPreset ? translate('current') : '', value: p.id }));
    const chosen = await pickFromList(translate('Shortcut preset'), items, {
      noFilter: true,
      start,
      help: translate('Use the shortcuts you know. Your own changes (Edit keyboard shortcuts) stay on top.'),
    });
    if (chosen) this.setKeymapPreset(chosen);
  }

  /** The first combos of a command in the key map, joined for menus and the palette. */
  keysText(id, count = 2) {
    return this.#keymap ? this.#keymap.keysFor(id).slice(0, count).join(' / ') : '';
  }

  /** The page's key handler (document keydown, capture phase). */
  onKey(e) {
    const ctx = this.#ctx;
    if (isMenuOpen() || document.querySelector('.overlay')) return;
    const combo = comboFromEvent(e);
    if (!combo) return;
    const id = this.#keymap?.commandFor(combo);
    // A text field's own keys and its input method come before the document's commands.
    if (id && inTextField(e.target) && actsOnDocument(this.#cmdById.get(id))) return;
    if (id && CLIPBOARD_COMMANDS.has(id) && isEditableTarget(e.target)) return;
    // Undo, redo and select all in a field of a panel or bar are the field's own.
    if (id && FIELD_COMMANDS.has(id) && isEditableTarget(e.target) && !ctx.workbench.active?.editor?.el?.contains?.(e.target)) return;
    // Until a command's feature lands, its key stays with the editor, which
    // may handle it itself (undo, select all, the comment key).
    if (id && this.#cmdById.get(id)?.placeholder && isEditableTarget(e.target)) return;
    if (ctx.snippets.handleSnippetKey(e)) return;
    if (!id) {
      ctx.emit('key-unbound', e);
      return;
    }
    e.preventDefault();
    e.stopPropagation();
    this.exec(id);
  }

  /** Runs one command by id; unknown ids do nothing. */
  async exec(id) {
    const ctx = this.#ctx;
    const command = typeof id === 'string' ? this.#cmdById.get(id) : undefined;
    if (!command) return;
    const doc = ctx.workbench.active;
    if (doc?.viewer && ctx.viewers.viewerCommand(id, doc.viewer)) return;
    if (doc?.hex && ctx.viewers.hexCommand(id, doc.hex)) return;
    ctx.emit('command-run', id);
    try {
      if (!command.when || command.when()) await command.run();
    } catch (err) {
      if (err?.name !== 'CancelError') ctx.toast(errorText(err), 'error');
    }
  }

  async keymapEditor() {
    const ctx = this.#ctx;
    const area = makeElement('textarea', {
      cls: 'ed-ta keymap-ta',
      attrs: { rows: '20', spellcheck: 'false', 'aria-label': translate('Edit keyboard shortcuts') },
    });
    area.value = JSON.stringify(this.#keymap.all, null, 2);
    const body = makeElement(
      'div',
      { cls: 'form' },
      makeElement('p', {
        cls: 'muted',
        text: translate('Each command id maps to a list of key combos, e.g. "file.save": ["Ctrl+S"]. Remove a command to restore its default.'),
      }),
      area,
    );
    const choice = await showDialog(translate('Edit keyboard shortcuts'), body, {
      cls: 'wide',
      focus: () => area,
      buttons: [
        { label: translate('Save'), value: 'save', primary: true },
        { label: translate('Reset to defaults'), value: 'reset', danger: true },
        { label: translate('Cancel'), value: null },
      ],
    });
    if (choice === 'reset') {
      setSetting('keymap', {});
      this.rebuildKeymap();
      ctx.toast(translate('Shortcuts reset to the {name} preset.', { name: presetFor(this.#keymapPreset).name }));
    } else if (choice === 'save') {
      try {
        const kept = overridesFromText(area.value, this.#cmdById, new Keymap(this.baseKeys()));
        setSetting('keymap', kept);
        this.rebuildKeymap();
        ctx.toast(translate('Shortcuts saved.'));
      } catch (err) {
        ctx.toast(translate('Could not save shortcuts: {err}', { err: errorText(err) }), 'error');
      }
    }
  }

  // Every feature has contributed its runs once the constructor is done.
  rebuild() {
    this.buildCommands();
    this.rebuildKeymap();
  }

  // The window learns the bound chords once the page runs, then at every
  // change; a controller only constructed sends nothing.
  // Inside a text field the chords of the document's commands go to the
  // input method first, so the list changes as the focus moves in and out.
  #declare() {
    declareChords(this.#keymap, this.#inField ? (id) => !actsOnDocument(this.#cmdById.get(id)) : null);
  }

  keymapChanged() {
    if (this.#running) this.#declare();
  }

  // On the way out the focus's next holder is the event's related target.
  #onFocus = (e) => {
    const now = inTextField(e.type === 'focusout' ? e.relatedTarget : e.target);
    if (now === this.#inField) return;
    this.#inField = now;
    if (this.#running) this.#declare();
  };

  /** Takes the page's keys: the document's key handler and the focus watch. */
  listenKeys() {
    this.#running = true;
    this.#inField = inTextField(document.activeElement);
    this.#declare();
    document.addEventListener('keydown', this.#keyHandler, true);
    document.addEventListener('focusin', this.#onFocus, true);
    document.addEventListener('focusout', this.#onFocus, true);
  }

  dispose() {
    document.removeEventListener('keydown', this.#keyHandler, true);
    document.removeEventListener('focusin', this.#onFocus, true);
    document.removeEventListener('focusout', this.#onFocus, true);
  }
}

export const feature = {
  name: 'commands',
  requires: ['snippets', 'viewers', 'workbench'],
  create: (ctx) => new Commands(ctx),
  settings: (commands) => ({ keymapPreset: { get: () => commands.keymapPreset, set: (id) => commands.setKeymapPreset(id) } }),
  commands: (commands) => ({
    'keymap.preset': () => commands.presetPicker(),
    'keymap.edit': () => commands.keymapEditor(),
  }),
  listeners: (commands) => ({
    'run-command': (id) => commands.exec(id),
    constructed: () => commands.rebuild(),
    'tools-changed': () => commands.rebuild(),
    'keymap-changed': () => commands.keymapChanged(),
  }),
  start: (commands) => ({ keys: () => commands.listenKeys() }),
};

function mergeRows(ctx) {
  const missing = (command) => ctx.toast(translate('{title} is not available yet', { title: command.title }));
  return mergeCommandRows(ctx.commandRuns(), ctx.userCommandRows(), (text) => translate(text), missing);
}
