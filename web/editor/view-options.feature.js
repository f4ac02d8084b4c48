// Bookmarks and the editor's view and preference commands: line numbers,
// wrap, whitespace, tab width, indentation with spaces, word completion,
// folding, several cursors, undo of large texts and the document language.

import { translate, translatePlural } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier, settingOf } from '../shell/setting-table.js';
import { promptText } from '../shell/dialogs.js';
import { pickFromList } from '../ui/picker.js';
import { showProgress } from '../shell/progress.js';
import { sleep } from '../ui/dom.js';
import { detectLanguage, languageById, languageMenu } from './languages.js';

export const TAB_MIN = settingOf('tabWidth').min;
export const TAB_MAX = settingOf('tabWidth').max;
export const UNDO_PROGRESS_CHARS = 200_000;
export const PREVIEW_MAX = 70;

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

/** Each non-negative integer once, ascending; anything else dropped. */
export function normalizeBookmarks(list) {
  if (!Array.isArray(list)) return [];
  return [...new Set(list.filter((n) => Number.isInteger(n) && n >= 0))].sort((a, b) => a - b);
}

/** The list with the line added when missing, removed when present. */
export function toggleBookmark(list, line) {
  const marks = normalizeBookmarks(list);
  if (!Number.isInteger(line) || line < 0) return marks;
  const at = marks.indexOf(line);
  if (at >= 0) marks.splice(at, 1);
  else {
    marks.push(line);
    marks.sort((a, b) => a - b);
  }
  return marks;
}

/** The bookmark to go to from a line, wrapping at either end; null for none. */
export function stepBookmark(list, line, direction) {
  const marks = normalizeBookmarks(list);
  if (!marks.length) return null;
  if (direction < 0) {
    for (let i = marks.length - 1; i >= 0; i--) if (marks[i] < line) return marks[i];
    return marks[marks.length - 1];
  }
  for (const m of marks) if (m > line) return m;
  return marks[0];
}

/** The 1-based place of a line among the bookmarks (0 when it is none of them). */
export function bookmarkPosition(list, line) {
  return normalizeBookmarks(list).indexOf(line) + 1;
}

/** A line's text for a list: white space folded, at most 70 characters with "…". */
export function linePreview(text, max = PREVIEW_MAX) {
  const flat = String(text ?? '')
    .replace(/\s+/g, ' ')
    .trim();
  if (flat.length <= max) return flat;
  return flat.slice(0, max - 1).trimEnd() + '…';
}

/** The tab width a typed value gives, or null when it is refused. */
export function parseTabWidth(value) {
  const text = String(value ?? '').trim();
  if (!text) return null;
  const n = Number(text);
  if (!Number.isFinite(n) || n < TAB_MIN || n > TAB_MAX) return null;
  return n;
}

/** A tab width rounded and clamped to 1..100. */
export function clampTabWidth(n) {
  const r = Math.round(Number(n));
  return Math.min(TAB_MAX, Math.max(TAB_MIN, Number.isFinite(r) ? r : 4));
}

const needNewEngine = () => translate('Bookmarks need the new editor engine (Config menu)');

// The preferences each new engine starts with, by field and settings key alike.
const PREFS = Object.freeze(['tabWidth', 'insertSpaces', 'wordWrap', 'lineNumbers', 'showWhitespace', 'autocomplete']);

/** Bookmarks, the editor's view and tab preferences, and the document language. */
class ViewOptions {
  #ctx;
  // The preferences in force; the toggles below change them.
  #prefs = Object.fromEntries(PREFS.map((key) => [key, readSetting(key)]));

  constructor(ctx) {
    this.#ctx = ctx;
  }

  get tabWidth() {
    return this.#prefs.tabWidth;
  }

  get insertSpaces() {
    return this.#prefs.insertSpaces;
  }

  get wordWrap() {
    return this.#prefs.wordWrap;
  }

  get lineNumbers() {
    return this.#prefs.lineNumbers;
  }

  get showWhitespace() {
    return this.#prefs.showWhitespace;
  }

  get autocomplete() {
    return this.#prefs.autocomplete;
  }

  /** What a new engine starts with: the preferences in force. */
  engineOptions(options) {
    Object.assign(options, { ...this.#prefs });
  }

  bookmarksOf(doc) {
    const ed = doc && doc.editor;
    return ed && typeof ed.bookmarks === 'function' ? ed.bookmarks() : null;
  }

  // The active editor document and its bookmarks, or null after the refusal's toast.
  bookmarkTarget() {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return null;
    const marks = this.bookmarksOf(doc);
    if (!marks) {
      this.#ctx.toast(needNewEngine());
      return null;
    }
    return { doc, marks };
  }

  toggleBookmarkAtLine(line) {
    const got = this.bookmarkTarget();
    if (!got) return;
    const { doc, marks } = got;
    const at = Number.isInteger(line) ? line : doc.editor.status().line - 1;
    const had = marks.includes(at);
    doc.editor.setBookmarks(toggleBookmark(marks, at));
    this.#ctx.emit('session-changed');
    this.#ctx.toast(had ? translate('Bookmark removed: line {n}', { n: at + 1 }) : translate('Bookmark added: line {n}', { n: at + 1 }));
  }

  stepBookmark(direction) {
    const got = this.bookmarkTarget();
    if (!got) return;
    const { doc, marks } = got;
    if (!marks.length) {
      this.#ctx.toast(translate('No bookmarks in this file.'));
      return;
    }
    const target = stepBookmark(marks, doc.editor.status().line - 1, direction);
    doc.editor.gotoLine(target + 1);
    doc.editor.focus();
    this.#ctx.toast(translate('Bookmark {n} of {total}', { n: bookmarkPosition(marks, target), total: marks.length }));
  }

  async bookmarkPicker() {
    const got = this.bookmarkTarget();
    if (!got) return;
    const { doc, marks } = got;
    if (!marks.length) {
      this.#ctx.toast(translate('No bookmarks in this file.'));
      return;
    }
    const text = doc.editor.getValue().split('\n');
    const items = marks.map((m) => ({ label: translate('Line {n}', { n: m + 1 }), hint: linePreview(text[m] ?? ''), value: m }));
    const chosen = await pickFromList(translate('Bookmarks'), items, { placeholder: translate('Filter...') });
    if (chosen === null || chosen === undefined || !this.#ctx.workbench.docs.includes(doc)) return;
    doc.editor.gotoLine(chosen + 1);
    doc.editor.focus();
  }

  clearBookmarks() {
    const got = this.bookmarkTarget();
    if (!got) return;
    const { doc, marks } = got;
    if (!marks.length) {
      this.#ctx.toast(translate('No bookmarks in this file.'));
      return;
    }
    doc.editor.setBookmarks([]);
    this.#ctx.emit('session-changed');
    this.#ctx.toast(translatePlural('{n} bookmark removed.', '{n} bookmarks removed.', marks.length));
  }

  // Flips one preference, stores it and hands it to every engine.
  flipPreference(key, apply) {
    const on = !this.#prefs[key];
    this.#prefs[key] = on;
    setSetting(key, on);
    for (const doc of this.#ctx.workbench.docs) if (doc.editor && !isViewer(doc)) apply(doc.editor, on);
    return on;
  }

  toggleLineNumbers() {
    this.flipPreference('lineNumbers', (ed, v) => ed.setLineNumbers(v));
  }

  toggleWhitespace() {
    this.flipPreference('showWhitespace', (ed, v) => ed.setShowWhitespace(v));
  }

  toggleWrap() {
    const on = this.flipPreference('wordWrap', (ed, v) => ed.setWordWrap(v));
    this.#ctx.toast(on ? translate('Word wrap on') : translate('Word wrap off'));
  }

  toggleAutocomplete() {
    const on = this.flipPreference('autocomplete', (ed, v) => ed.setAutocomplete(v));
    this.#ctx.toast(on ? translate('Word completion on') : translate('Word completion off'));
  }

  toggleInsertSpaces() {
    this.#prefs.insertSpaces = !this.#prefs.insertSpaces;
    setSetting('insertSpaces', this.#prefs.insertSpaces);
    for (const doc of this.#ctx.workbench.docs) this.applyEditorPrefs(doc);
    this.#ctx.toast(this.#prefs.insertSpaces ? translate('Tab inserts spaces') : translate('Tab inserts a tab character'));
  }

  async tabWidthPicker() {
    const value = await promptText(translate('Tab width'), translate('Spaces per tab:'), String(this.#prefs.tabWidth), { ok: translate('OK') });
    if (value === null || value === undefined) return;
    const n = parseTabWidth(value);
    if (n === null) {
      this.#ctx.toast(translate('Tab width must be a number between {min} and {max}.', { min: TAB_MIN, max: TAB_MAX }), 'error');
      return;
    }
    this.setTabWidth(n);
  }

  setTabWidth(n) {
    this.#prefs.tabWidth = clampTabWidth(n);
    setSetting('tabWidth', this.#prefs.tabWidth);
    for (const doc of this.#ctx.workbench.docs) this.applyEditorPrefs(doc);
  }

  /**
   * The document's tab preferences: its EditorConfig result (`doc.ec`, set
   * by the EditorConfig feature) wins where it sets them.
   */
  applyEditorPrefs(doc) {
    const ed = doc && doc.editor;
    if (!ed || isViewer(doc)) return;
    const ec = doc.ec || {};
    ed.setTabWidth(Number.isInteger(ec.tabWidth) ? ec.tabWidth : this.#prefs.tabWidth);
    ed.setInsertSpaces(typeof ec.insertSpaces === 'boolean' ? ec.insertSpaces : this.#prefs.insertSpaces);
  }

  fold(kind) {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return;
    if (!doc.editor.fold(kind)) this.#ctx.toast(translate('Folding needs the new editor engine (Config menu)'));
    doc.editor.focus();
  }

  multiCursor(mode) {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return;
    const ok = mode === 'all' ? doc.editor.selectAllOccurrences() : doc.editor.selectNextOccurrence();
    if (ok === false) this.#ctx.toast(translate('Several cursors need the new editor engine (Settings > Editor).'));
  }

  async undoActive() {
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return;
    const ed = doc.editor;
    const len = typeof ed.docLength === 'function' ? ed.docLength() : ed.getValue().length;
    if (len < UNDO_PROGRESS_CHARS) {
      ed.undo();
      return;
    }
    const progress = showProgress(translate('Undoing'), false);
    try {
      await sleep(30);
      ed.undo();
    } finally {
      progress.close();
    }
  }

  redoActive() {
    const doc = this.#ctx.workbench.active;
    if (doc && !isViewer(doc) && doc.editor) doc.editor.redo();
  }

  selectAllActive() {
    const doc = this.#ctx.workbench.active;
    if (doc && !isViewer(doc) && doc.editor) doc.editor.selectAll();
  }

  // A language change redraws what depends on it at once.
  languageChanged(doc) {
    const ctx = this.#ctx;
    ctx.editor.applyDocLanguage(doc);
    ctx.outline.outlineCache.delete(doc.id);
    const pane = ctx.workbench.panes[doc.pane === 1 ? 1 : 0];
    if (pane?.minimap && pane.active === doc) pane.minimap.refresh();
    if (doc === ctx.workbench.active) {
      ctx.outline.refreshOutlineNow();
      ctx.emit('status-changed');
    }
  }

  redetectLanguage() {
    const ctx = this.#ctx;
    const doc = ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return;
    const lang = detectLanguage(doc.name, doc.editor.getValue());
    doc.manualLanguage = false;
    doc.language = lang.id;
    this.languageChanged(doc);
    ctx.panes.syncTwin(doc);
    ctx.toast(translate('Language: {name}', { name: lang.name }));
  }

  async languagePicker() {
    const ctx = this.#ctx;
    const doc = ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return;
    const list = languageMenu();
    const items = list.map((l) => ({ label: l.name, value: l.id }));
    const start = Math.max(
      0,
      list.findIndex((l) => l.id === doc.language),
    );
    const chosen = await pickFromList(translate('Document language'), items, {
      noFilter: true,
      start,
      help: translate('Syntax highlighting follows the document language; it never changes the interface language.'),
    });
    if (!chosen || !ctx.workbench.docs.includes(doc)) return;
    doc.language = languageById(chosen).id;
    doc.manualLanguage = true;
    this.languageChanged(doc);
    ctx.panes.syncTwin(doc);
  }
}

export const feature = {
  name: 'view-options',
  requires: ['editor', 'outline', 'panes', 'workbench'],
  create: (ctx) => new ViewOptions(ctx),
  listeners: (view) => ({
    // A new engine starts with the preferences in force.
    'engine-options': (options) => view.engineOptions(options),
    'apply-prefs': (doc) => view.applyEditorPrefs(doc),
    'toggle-bookmark': (line) => view.toggleBookmarkAtLine(line),
  }),
  settings: (view) => ({
    tabWidth: { get: () => view.tabWidth, set: (n) => view.setTabWidth(n) },
    insertSpaces: flagApplier(
      () => view.insertSpaces,
      () => view.toggleInsertSpaces(),
    ),
    wordWrap: flagApplier(
      () => view.wordWrap,
      () => view.toggleWrap(),
    ),
    lineNumbers: flagApplier(
      () => view.lineNumbers,
      () => view.toggleLineNumbers(),
    ),
    showWhitespace: flagApplier(
      () => view.showWhitespace,
      () => view.toggleWhitespace(),
    ),
    autocomplete: flagApplier(
      () => view.autocomplete,
      () => view.toggleAutocomplete(),
    ),
  }),
  commands: (view) => ({
    'bookmark.toggle': () => view.toggleBookmarkAtLine(),
    'bookmark.next': () => view.stepBookmark(1),
    'bookmark.prev': () => view.stepBookmark(-1),
    'bookmark.list': () => view.bookmarkPicker(),
    'bookmark.clear': () => view.clearBookmarks(),
    'view.wrap': () => view.toggleWrap(),
    'view.lineNumbers': () => view.toggleLineNumbers(),
    'view.whitespace': () => view.toggleWhitespace(),
    'view.fold': () => view.fold('fold'),
    'view.unfold': () => view.fold('unfold'),
    'view.foldAll': () => view.fold('foldAll'),
    'view.unfoldAll': () => view.fold('unfoldAll'),
    'edit.undo': () => view.undoActive(),
    'edit.redo': () => view.redoActive(),
    'edit.selectAll': () => view.selectAllActive(),
    'edit.selectNext': () => view.multiCursor('next'),
    'edit.selectAllMatches': () => view.multiCursor('all'),
    'lang.detect': () => view.redetectLanguage(),
    'lang.pick': () => view.languagePicker(),
    tabwidth: () => view.tabWidthPicker(),
    'indent.spaces': () => view.toggleInsertSpaces(),
    'editor.autocomplete': () => view.toggleAutocomplete(),
  }),
};
