// The settings the dialog shows, described as data over the controller's own
// methods, the interface-language picker, the restart a language change or a
// reset needs, and the reset of every setting.

import { LANGUAGE_FLAGS, UI_LANGUAGES, currentLanguage, switchLanguage, translate } from '../i18n/index.js';
import { allSkins, currentSkinId } from '../skins/engine.js';
import { encodingTable } from '../encodings/encoding.js';
import { PRESETS } from './command-table.js';
import { showConfirm } from './dialogs.js';
import { pickFromList } from './picker.js';
import { clearAllSettings, getSetting, setSetting } from './settings.js';
import { ZOOM_STEPS, currentZoom, setWindowZoom, zoomLabel } from './zoom.js';

export const EDITORCONFIG_SITE = 'https://editorconfig.org';

const EOLS = Object.freeze([
  ['crlf', '\r\n', 'Windows (CRLF)'],
  ['lf', '\n', 'Unix (LF)'],
  ['cr', '\r', 'classic Mac (CR)'],
]);

const check = (label, get, set, hint) => ({ kind: 'check', label, hint, get, set });
// A check that changes only through a toggle method, and only when the value differs.
const toggle = (app, label, field, method, hint) => check(label, () => !!app[field], (on) => on !== !!app[field] && app[method](), hint);
const number = (label, min, max, get, set, hint) => ({ kind: 'number', label, hint, min, max, get, set });
const select = (label, options, get, set, hint) => ({ kind: 'select', label, hint, options, get, set });
const button = (label, run, hint) => ({ kind: 'button', label, hint, run });

function editorSection(app) {
  const t = (field, method, label, hint) => toggle(app, label, field, method, hint);
  return {
    id: 'editor',
    title: translate('Editor'),
    items: [
      number(translate('Font size'), 8, 48, () => app.fontSize, (n) => app.setFont(n)),
      number(translate('Tab width'), 1, 100, () => app.tabWidth, (n) => app.setTabWidth(n)),
      t('insertSpaces', 'toggleInsertSpaces', translate('Tab inserts spaces')),
      t('wordWrap', 'toggleWrap', translate('Word wrap')),
      t('lineNumbers', 'toggleLineNumbers', translate('Line numbers')),
      t('minimapOn', 'toggleMinimap', translate('Minimap'), translate('A scaled-down view of the whole document on the right; click it to jump.')),
      t('outlineOn', 'toggleOutline', translate('Outline'), translate('The functions, types and headings of the file, in the sidebar; click one to jump to it.')),
      t('breadcrumbsOn', 'toggleBreadcrumbs', translate('Breadcrumbs'), translate('The file and the symbol under the caret, above the text.')),
      t('commandBarOn', 'toggleCommandBar', translate('Command bar'), translate('A command line in the status bar: type a command name and press Enter.')),
      t('lspOn', 'toggleLsp', translate('Language server'), translate('Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.')),
      t('showWhitespace', 'toggleWhitespace', translate('Show whitespace')),
      t('autocomplete', 'toggleAutocomplete', translate('Word completion'), translate('Words of the document and the language after 2 letters; Ctrl+Space any time.')),
      t(
        'spellOn',
        'toggleSpell',
        translate('Spell check in prose files'),
        translate('Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.'),
      ),
      button(translate('Words added to the dictionary...'), () => app.spellWordsDialog()),
      select(
        translate('Editor engine'),
        [
          { value: 'cm6', label: translate('New (recommended)') },
          { value: 'classic', label: translate('Classic (1.2)') },
        ],
        () => app.engine,
        (value) => value !== app.engine && app.toggleEngine(),
        translate('The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.'),
      ),
    ],
    reset() {
      app.setFont(15);
      app.setTabWidth(4);
      const want = { insertSpaces: false, wordWrap: false, lineNumbers: true, minimapOn: true, showWhitespace: false, autocomplete: true, outlineOn: false, spellOn: false, breadcrumbsOn: true };
      const methods = {
        insertSpaces: 'toggleInsertSpaces', wordWrap: 'toggleWrap', lineNumbers: 'toggleLineNumbers', minimapOn: 'toggleMinimap',
        showWhitespace: 'toggleWhitespace', autocomplete: 'toggleAutocomplete', outlineOn: 'toggleOutline', spellOn: 'toggleSpell',
        breadcrumbsOn: 'toggleBreadcrumbs',
      };
      for (const [field, on] of Object.entries(want)) if (!!app[field] !== on) app[methods[field]]();
      if (app.engine !== 'cm6') app.toggleEngine();
    },
  };
}

function filesSection(app) {
  const field = (name, key) => (value) => {
    app[name] = value;
    setSetting(key, value);
  };
  return {
    id: 'files',
    title: translate('Files'),
    items: [
      toggle(app, translate('Remember open tabs and unsaved changes'), 'sessionOn', 'toggleSession', translate('Closing Torvane asks nothing; the next start brings everything back.')),
      toggle(app, translate('Reload files changed by other programs'), 'autoReload', 'toggleAutoReload'),
      check(
        translate('Open the same folder again at start'),
        () => getSetting('workspaceReopen') !== false,
        (on) => setSetting('workspaceReopen', on),
        translate('The workspace folder, its open folders and the sidebar come back with the tabs.'),
      ),
      number(
        translate('Autosave every N minutes'),
        0,
        120,
        () => app.autosaveMinutes,
        (n) => app.setAutosaveMinutes(n),
        translate('0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.'),
      ),
      check(translate('Autosave when the window loses the focus'), () => !!app.autosaveOnBlur, field('autosaveOnBlur', 'autosaveOnBlur')),
      check(
        translate('Keep the versions Torvane saves over (local history)'),
        () => !!app.historyOn,
        field('historyOn', 'historyOn'),
        translate('Files > File history shows them and restores one. Kept in Torvane, not next to your files.'),
      ),
      number(translate('Versions kept per file'), 1, 200, () => app.historyPerFile, field('historyPerFile', 'historyPerFile')),
      button(translate('Delete all local history...'), () => app.clearHistory()),
      toggle(
        app,
        translate('Use .editorconfig files'),
        'ecOn',
        'toggleEditorConfig',
        translate("Indentation, line endings and clean-ups on save from the project's .editorconfig") + ` (${EDITORCONFIG_SITE}).`,
      ),
      select(
        translate('Encoding of new files'),
        encodingTable.map((row) => ({ value: row.encoding, label: translate(row.name) })),
        () => app.newEncoding,
        field('newEncoding', 'newEncoding'),
      ),
      select(
        translate('Line endings of new files'),
        EOLS.map(([value, , label]) => ({ value, label: translate(label) })),
        () => EOLS.find(([, eol]) => eol === app.newEol)?.[0] ?? 'lf',
        (value) => {
          const eol = EOLS.find(([v]) => v === value)?.[1] ?? '\n';
          app.newEol = eol;
          setSetting('newEol', eol);
        },
      ),
    ],
    reset() {
      if (!app.sessionOn) app.toggleSession();
      if (!app.autoReload) app.toggleAutoReload();
      app.setAutosaveMinutes(0);
      field('autosaveOnBlur', 'autosaveOnBlur')(false);
      if (!app.ecOn) app.toggleEditorConfig();
      field('historyOn', 'historyOn')(true);
      field('historyPerFile', 'historyPerFile')(20);
      field('newEncoding', 'newEncoding')('utf-8');
      app.newEol = '\n';
      setSetting('newEol', '\n');
    },
  };
}

function appearanceSection(app) {
  const setSkin = (id) => app.setSkin(id);
  return {
    id: 'appearance',
    title: translate('Appearance'),
    items: [
      select(translate('Skin'), allSkins().map((s) => ({ value: s.id, label: s.name })), () => currentSkinId(), setSkin),
      button(translate('Bright / dark colours'), () => app.toggleTheme()),
      select(
        translate('Window zoom'),
        ZOOM_STEPS.map((step) => ({ value: String(step), label: zoomLabel(step) })),
        () => String(currentZoom()),
        (value) => setWindowZoom(Number(value)),
        translate('Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).'),
      ),
      button(translate('Interface language...'), () => app.interfaceLanguagePicker(), translate('Torvane restarts in that language; your tabs come back.')),
    ],
    async reset() {
      setSkin('pellory');
      await setWindowZoom(1);
    },
  };
}

function keysSection(app) {
  return {
    id: 'keys',
    title: translate('Keys and system'),
    items: [
      select(
        translate('Shortcut preset'),
        PRESETS.map((p) => ({ value: p.id, label: p.name })),
        () => app.keymapPreset,
        (id) => app.setKeymapPreset(id),
        translate('Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.'),
      ),
      button(translate('Edit keyboard shortcuts...'), () => app.keymapEditor()),
      button(translate('Manage tools...'), () => app.manageTools(), translate('Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.')),
      button(translate('File associations...'), () => app.associationsOpen(), translate('Open file types with Torvane from Explorer (desktop app).')),
      button(translate('Reset all settings...'), () => app.resetSettings(), translate('Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.')),
    ],
  };
}

export const feature = {
  name: 'settings',
  methods: {
    settingsSections() {
      return [editorSection(this), filesSection(this), appearanceSection(this), keysSection(this)];
    },

    async openSettings(index = 0) {
      const { settingsDialog } = await import('./settings-dialog.js');
      return settingsDialog(this.settingsSections(), index);
    },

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
        start: Math.max(0, UI_LANGUAGES.findIndex((l) => l.code === now)),
        help: translate('Enter selects; Torvane restarts in that language.'),
        stayOpen: { ok: translate('OK'), cancel: translate('Cancel') },
      });
      if (typeof code !== 'string' || code === now) return false;
      return this.restart(() => switchLanguage(code));
    },

    /** Keeps the session (or asks about unsaved text), then runs the action that ends the page. */
    async restart(action) {
      if (this.sessionOn) await this.saveSessionNow();
      else if (!(await this.resolveUnsaved())) return false;
      await action();
      return true;
    },

    async resetSettings() {
      const ok = await showConfirm(
        translate('Reset settings'),
        translate('Reset skin, shortcuts, font size and remembered files? Your documents are not touched.'),
        translate('Reset'),
        true,
      );
      if (!ok) return false;
      return this.restart(() => {
        const session = getSetting('session', null);
        const keep = this.sessionOn && session;
        clearAllSettings();
        if (keep) setSetting('session', session);
        globalThis.location.reload();
      });
    },
  },
  install(app) {
    app.addCommands((a) => [
      { id: 'settings.open', run: () => a.openSettings(0) },
      { id: 'lang', run: () => a.interfaceLanguagePicker() },
      { id: 'settings.reset', run: () => a.resetSettings() },
    ]);
  },
};
