// The settings dialog's sections: rows of described settings (setting-table.js)
// applied by the features that own them, and buttons; the interface-language
// picker, the restart a language change or a reset needs, and the reset of
// every setting.

import { LANGUAGE_FLAGS, UI_LANGUAGES, currentLanguage, switchLanguage, translate } from '../i18n/index.js';
import { allSkins } from '../skins/engine.js';
import { encodingTable } from '../encodings/encoding.js';
import { PRESETS } from '../shell/command-table.js';
import { showConfirm } from '../shell/dialogs.js';
import { pickFromList } from '../ui/picker.js';
import { clearAllSettings, getSetting, setSetting } from '../shell/settings.js';
import { settingOf } from '../shell/setting-table.js';
import { ZOOM_STEPS, zoomLabel } from '../desktop/zoom.js';

export const EDITORCONFIG_SITE = 'https://editorconfig.org';

const button = (label, run, hint) => ({ kind: 'button', label, hint, run });

// The value a list option stands for, and the text it carries in the list.
const optionText = (option) => option.id ?? String(option.value);

/**
 * The dialog's row for a described setting: the kind and range come from its
 * description, the value in force and the change from the feature that
 * applies it. `options` ({value, label, id?}) list what a choice offers.
 */
function settingItem(ctx, key, label, { hint, options } = {}) {
  const row = settingOf(key);
  const applier = ctx.settingApplier(key);
  if (!row || !applier) throw new Error(`Setting ${key} has no description or nothing that applies it`);
  if (options) {
    const shown = () => {
      const value = applier.get();
      const option = options.find((o) => o.value === value) ?? (row.kind === 'choice' ? options.find((o) => o.value === row.default) : null);
      return option ? optionText(option) : String(value);
    };
    const set = (text) => applier.set(options.find((o) => optionText(o) === text)?.value ?? row.default);
    return { kind: 'select', key, label, hint, options: options.map((o) => ({ value: optionText(o), label: o.label })), get: shown, set };
  }
  if (row.kind === 'flag') return { kind: 'check', key, label, hint, get: () => !!applier.get(), set: (on) => applier.set(on) };
  if (row.kind === 'number') return { kind: 'number', key, label, hint, min: row.min, max: row.max, get: () => applier.get(), set: (n) => applier.set(n) };
  throw new Error(`Setting ${key} of kind ${row.kind} needs options`);
}

/** Puts the described defaults back, in the order given, through the features that apply them. */
async function resetSettingsOf(ctx, keys) {
  const pending = keys.map((key) => ctx.settingApplier(key).set(settingOf(key).default));
  await Promise.all(pending);
}

function editorSection(ctx) {
  const item = (key, label, hint) => settingItem(ctx, key, label, { hint });
  return {
    id: 'editor',
    title: translate('Editor'),
    items: [
      item('fontSize', translate('Font size')),
      item('tabWidth', translate('Tab width')),
      item('insertSpaces', translate('Tab inserts spaces')),
      item('wordWrap', translate('Word wrap')),
      item('lineNumbers', translate('Line numbers')),
      item('minimap', translate('Minimap'), translate('A scaled-down view of the whole document on the right; click it to jump.')),
      item('outline', translate('Outline'), translate('The functions, types and headings of the file, in the sidebar; click one to jump to it.')),
      item('breadcrumbs', translate('Breadcrumbs'), translate('The file and the symbol under the caret, above the text.')),
      item('commandBar', translate('Command bar'), translate('A command line in the status bar: type a command name and press Enter.')),
      item(
        'lspOn',
        translate('Language server'),
        translate('Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.'),
      ),
      item('showWhitespace', translate('Show whitespace')),
      item('autocomplete', translate('Word completion'), translate('Words of the document and the language after 2 letters; Ctrl+Space any time.')),
      item(
        'spellOn',
        translate('Spell check in prose files'),
        translate(
          'Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.',
        ),
      ),
      button(translate('Words added to the dictionary...'), () => ctx.spelling.spellWordsDialog()),
      settingItem(ctx, 'editorEngine', translate('Editor engine'), {
        options: [
          { value: 'cm6', label: translate('New (recommended)') },
          { value: 'classic', label: translate('Classic (1.2)') },
        ],
        hint: translate('The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.'),
      }),
    ],
    // The command bar and the language server are left as they are.
    reset: () =>
      resetSettingsOf(ctx, [
        'fontSize',
        'tabWidth',
        'insertSpaces',
        'wordWrap',
        'lineNumbers',
        'minimap',
        'showWhitespace',
        'autocomplete',
        'outline',
        'spellOn',
        'breadcrumbs',
        'editorEngine',
      ]),
  };
}

function filesSection(ctx) {
  const item = (key, label, hint) => settingItem(ctx, key, label, { hint });
  return {
    id: 'files',
    title: translate('Files'),
    items: [
      item(
        'sessionRestore',
        translate('Remember open tabs and unsaved changes'),
        translate('Closing Torvane asks nothing; the next start brings everything back.'),
      ),
      item('autoReload', translate('Reload files changed by other programs')),
      item(
        'workspaceReopen',
        translate('Open the same folder again at start'),
        translate('The workspace folder, its open folders and the sidebar come back with the tabs.'),
      ),
      item(
        'autosaveMinutes',
        translate('Autosave every N minutes'),
        translate('0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.'),
      ),
      item('autosaveOnBlur', translate('Autosave when the window loses the focus')),
      item(
        'historyOn',
        translate('Keep the versions Torvane saves over (local history)'),
        translate('Files > File history shows them and restores one. Kept in Torvane, not next to your files.'),
      ),
      item('historyPerFile', translate('Versions kept per file')),
      button(translate('Delete all local history...'), () => ctx.history.clearHistory()),
      item(
        'editorConfig',
        translate('Use .editorconfig files'),
        translate("Indentation, line endings and clean-ups on save from the project's .editorconfig") + ` (${EDITORCONFIG_SITE}).`,
      ),
      settingItem(ctx, 'newEncoding', translate('Encoding of new files'), {
        options: encodingTable.map((row) => ({ value: row.encoding, label: translate(row.name) })),
      }),
      settingItem(ctx, 'newEol', translate('Line endings of new files'), {
        options: [
          { id: 'crlf', value: '\r\n', label: translate('Windows (CRLF)') },
          { id: 'lf', value: '\n', label: translate('Unix (LF)') },
          { id: 'cr', value: '\r', label: translate('classic Mac (CR)') },
        ],
      }),
    ],
    // Reopening the folder is left as it is.
    reset: () =>
      resetSettingsOf(ctx, [
        'sessionRestore',
        'autoReload',
        'autosaveMinutes',
        'autosaveOnBlur',
        'editorConfig',
        'historyOn',
        'historyPerFile',
        'newEncoding',
        'newEol',
      ]),
  };
}

function appearanceSection(ctx, settings) {
  return {
    id: 'appearance',
    title: translate('Appearance'),
    items: [
      settingItem(ctx, 'skin', translate('Skin'), { options: allSkins().map((s) => ({ value: s.id, label: s.name })) }),
      button(translate('Bright / dark colours'), () => ctx.skins.toggleTheme()),
      settingItem(ctx, 'zoom', translate('Window zoom'), {
        options: ZOOM_STEPS.map((step) => ({ value: step, label: zoomLabel(step) })),
        hint: translate('Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).'),
      }),
      button(
        translate('Interface language...'),
        () => settings.interfaceLanguagePicker(),
        translate('Torvane restarts in that language; your tabs come back.'),
      ),
    ],
    reset: () => resetSettingsOf(ctx, ['skin', 'zoom']),
  };
}

function keysSection(ctx, settings) {
  return {
    id: 'keys',
    title: translate('Keys and system'),
    items: [
      settingItem(ctx, 'keymapPreset', translate('Shortcut preset'), {
        options: PRESETS.map((p) => ({ value: p.id, label: p.name })),
        hint: translate(
          'Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.',
        ),
      }),
      button(translate('Edit keyboard shortcuts...'), () => ctx.commands.keymapEditor()),
      button(
        translate('Manage tools...'),
        () => ctx.tools.manageTools(),
        translate('Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.'),
      ),
      button(
        translate('File associations...'),
        () => ctx.associations.associationsOpen(),
        translate('Open file types with Torvane from Explorer (desktop app).'),
      ),
      button(
        translate('Reset all settings...'),
        () => settings.resetSettings(),
        translate('Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.'),
      ),
    ],
  };
}

/** The settings dialog, the interface language and the reset of every setting. */
class Settings {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  settingsSections() {
    const ctx = this.#ctx;
    return [editorSection(ctx), filesSection(ctx), appearanceSection(ctx, this), keysSection(ctx, this)];
  }

  async openSettings(index = 0) {
    const { settingsDialog } = await import('./settings-dialog.js');
    return settingsDialog(this.settingsSections(), index);
  }

  async interfaceLanguagePicker() {
    const now = currentLanguage();
    const items = UI_LANGUAGES.map((lang) => ({
      label: lang.native,
      hint: lang.code === 'en' ? '' : lang.name,
      icon: LANGUAGE_FLAGS[lang.code] || '',
      value: lang.code,
    }));
    const code = await pickFromList(translate('Language'), items, {
      noFilter: true,
      start: Math.max(
        0,
        UI_LANGUAGES.findIndex((l) => l.code === now),
      ),
      help: translate('Enter selects; Torvane restarts in that language.'),
      stayOpen: { ok: translate('OK'), cancel: translate('Cancel') },
    });
    if (typeof code !== 'string' || code === now) return false;
    return this.#restart(() => switchLanguage(code));
  }

  /** Keeps the session (or asks about unsaved text), then runs the action that ends the page. */
  async #restart(action) {
    const ctx = this.#ctx;
    if (ctx.session.sessionOn) await ctx.session.saveSessionNow();
    else if (!(await ctx.closing.resolveUnsaved())) return false;
    await action();
    return true;
  }

  async resetSettings() {
    const ok = await showConfirm(
      translate('Reset settings'),
      translate('Reset skin, shortcuts, font size and remembered files? Your documents are not touched.'),
      translate('Reset'),
      true,
    );
    if (!ok) return false;
    return this.#restart(() => {
      const session = getSetting('session', null);
      const keep = this.#ctx.session.sessionOn && session;
      clearAllSettings();
      if (keep) setSetting('session', session);
      globalThis.location.reload();
    });
  }
}

export const feature = {
  name: 'settings',
  requires: ['associations', 'closing', 'commands', 'history', 'session', 'skins', 'spelling', 'tools'],
  create: (ctx) => new Settings(ctx),
  commands: (settings) => ({
    'settings.open': () => settings.openSettings(0),
    lang: () => settings.interfaceLanguagePicker(),
    'settings.reset': () => settings.resetSettings(),
  }),
};
