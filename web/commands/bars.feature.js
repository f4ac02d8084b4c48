// The frame around the editor: the menu bar, the top-bar buttons, the status
// fields with the word count, the F-key bar and the statistics dialog. Every
// button runs a command by id through `exec`.

import { translate, currentLanguage, languageInfo, LANGUAGE_FLAGS } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { cancelLater, later } from '../shell/pending.js';
import { openMenuBar } from '../ui/menus.js';
import { showAlert } from '../shell/dialogs.js';
import { MENU_NAMES } from '../shell/command-table.js';
import { textStats, countWords, countWordsInSlices, wordsAfterEdit } from './text-stats.js';
import { documentLines } from '../editor/line-reader.js';
import { languageById } from '../editor/languages.js';
import { encodingDisplayName, eolLabel } from '../encodings/encoding.js';

/** Above this length the word count is not made while typing. */
export const WORD_COUNT_LIMIT = 4_000_000;
export const STATS_DELAY_MS = 400;
/** Texts up to this length are counted at once, longer ones in slices between frames. */
export const WORD_COUNT_AT_ONCE = 16_384;

// Line drawings on a 24 by 24 grid, drawn in the text colour at 18 by 18 px.
const ICON_PATHS = {
  info: '<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/><circle cx="12" cy="7.5" r="0.6" fill="currentColor"/>',
  sun: '<circle cx="12" cy="12" r="4"/><path d="M12 2v2.5M12 19.5V22M2 12h2.5M19.5 12H22M4.9 4.9l1.8 1.8M17.3 17.3l1.8 1.8M4.9 19.1l1.8-1.8M17.3 6.7l1.8-1.8"/>',
  moon: '<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"/>',
  globe: '<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c2.5 2.7 3.8 5.7 3.8 9s-1.3 6.3-3.8 9c-2.5-2.7-3.8-5.7-3.8-9S9.5 5.7 12 3z"/>',
  book: '<path d="M4 5.5A2.5 2.5 0 0 1 6.5 3H20v15H6.5A2.5 2.5 0 0 0 4 20.5z"/><path d="M4 20.5A2.5 2.5 0 0 0 6.5 23H20v-5"/>',
};

// A status field is written only when its text changes: each write lays the bar out again.
const put = (el, text) => {
  if (el.textContent !== text) el.textContent = text;
};
const putTitle = (el, text) => {
  if (el.title !== text) el.title = text;
};

/** Edits made to a document's text so far: a count belongs to one of them. */
const versionOf = (doc) => doc.changeCount || 0;

/** One of the five fixed icons as markup of the program's own. */
export function iconSvg(name) {
  const body = ICON_PATHS[name] || '';
  return `<svg class="icon-svg" viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${body}</svg>`;
}

/** The F-key bar: key, command and label, whatever the key map says. */
export const FKEYS = Object.freeze([
  ['F1', 'help', 'Help'],
  ['F2', 'file.save', 'Save'],
  ['F3', 'search.next', 'Find next'],
  ['F4', 'search.replace', 'Replace'],
  ['F5', 'tools.run', 'Run'],
  ['F6', 'edit.format', 'Format'],
  ['F7', 'search.findInFiles', 'In files'],
  ['F8', 'view.focusOther', '2nd view'],
  ['F9', 'file.goto', 'Goto'],
  ['F10', 'skin', 'Skin'],
]);

// The F-key labels, written out so the translation check finds them.
const FKEY_LABELS = {
  Help: () => translate('Help'),
  Save: () => translate('Save'),
  'Find next': () => translate('Find next'),
  Replace: () => translate('Replace'),
  Run: () => translate('Run'),
  Format: () => translate('Format'),
  'In files': () => translate('In files'),
  '2nd view': () => translate('2nd view'),
  Goto: () => translate('Goto'),
  Skin: () => translate('Skin'),
};

const MENU_LABELS = {
  Files: () => translate('Files'),
  Edit: () => translate('Edit'),
  Lines: () => translate('Lines'),
  Search: () => translate('Search'),
  View: () => translate('View'),
  Encoding: () => translate('Encoding'),
  Language: () => translate('Language'),
  Config: () => translate('Config'),
  Tools: () => translate('Tools'),
  Help: () => translate('Help'),
};

/** A menu name in the interface language. */
export function menuLabel(name) {
  return MENU_LABELS[name] ? MENU_LABELS[name]() : name;
}

const grouping = (n) => Number(n).toLocaleString();

/** The length label: lines and characters, with the words when they were counted for this length. */
export function lengthLabel(status, count) {
  const base = { n: status.totalLines, len: status.length };
  if (count && count.len === status.length && count.words !== -1) {
    return translate('{n} lines · {len} chars · {w} words', { ...base, w: grouping(count.words) });
  }
  return translate('{n} lines · {len} chars', base);
}

/** The lines of the statistics dialog. */
export function statsLines(stats, selected) {
  const lines = [
    translate('Words: {n}', { n: grouping(stats.words) }),
    translate('Characters: {n}', { n: grouping(stats.chars) }),
    translate('Characters without spaces: {n}', { n: grouping(stats.charsNoSpace) }),
    translate('Lines: {n}', { n: grouping(stats.lines) }),
    translate('Paragraphs: {n}', { n: grouping(stats.paragraphs) }),
    stats.words > 0 ? translate('Reading time: about {n} min', { n: grouping(stats.readingMinutes) }) : translate('Reading time: a moment'),
  ];
  if (selected) {
    lines.push(
      translate('Selected: {chars} characters, {words} words, {lines} lines', {
        chars: grouping(selected.chars),
        words: grouping(selected.words),
        lines: grouping(selected.lines),
      }),
    );
  }
  return lines;
}

const isEditorDoc = (doc) => !!doc && !doc.viewer && !doc.hex && !!doc.editor;

/**
 * The elements of the bars, none on the page yet: the menu bar, the
 * top-bar buttons, the status fields and the F-key bar.
 */
function barElements() {
  // Top-bar buttons stay out of the tab order so Tab never leaves the editor.
  const barButton = (cls) => makeElement('button', { cls, attrs: { type: 'button', tabindex: '-1' } });
  return {
    menuBarEl: makeElement('div', { cls: 'topmenu', attrs: { role: 'menubar' } }),
    formatBtn: barButton('tb-btn fmt-btn'),
    undoBtn: barButton('tb-btn undo-btn'),
    langBtn: barButton('tb-btn lang-btn'),
    guideBtn: barButton('tb-btn guide-btn'),
    infoBtn: barButton('tb-btn icon'),
    themeBtn: barButton('tb-btn icon'),
    fkeyBar: makeElement('div', { cls: 'fkeybar', attrs: { role: 'toolbar', 'aria-label': translate('Quick access') } }),
    statusLine: makeElement('span', { cls: 'st-lncol' }),
    statusLen: makeElement('span', { cls: 'st-len muted' }),
    statusLarge: makeElement('span', { cls: 'st-large' }),
    statusEc: makeElement('span', { cls: 'st-ec muted' }),
    statusLang: makeElement('button', { cls: 'st-lang tb-btn', attrs: { type: 'button' } }),
    statusEnc: makeElement('button', { cls: 'st-lang st-enc', attrs: { type: 'button' } }),
    statusEol: makeElement('button', { cls: 'st-lang st-eol', attrs: { type: 'button' } }),
  };
}

function pressKeepsFocus(el) {
  el.addEventListener('mousedown', (e) => e.preventDefault());
}

/** The menu bar, the top-bar buttons, the status fields, the F-key bar and the statistics. */
class Bars {
  #ctx;
  /** Per document id, its word count: {len, words, version, snapshot}. */
  #wordCounts = new Map();
  #statusFrame = 0;
  #statsTimer = 0;
  #statsJob = null;
  #elements = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  // The bars' own elements, made on first use.
  get #el() {
    return (this.#elements ??= barElements());
  }

  /** Where the bars' elements go on the page. */
  parts() {
    const el = this.#el;
    return [
      { place: 'menu', order: 10, el: el.menuBarEl },
      { place: 'top-right', order: 20, el: el.formatBtn },
      { place: 'top-right', order: 30, el: el.undoBtn },
      { place: 'top-right', order: 50, el: el.langBtn },
      { place: 'top-right', order: 60, el: el.guideBtn },
      { place: 'top-right', order: 70, el: el.infoBtn },
      { place: 'top-right', order: 80, el: el.themeBtn },
      { place: 'status-left', order: 10, el: el.statusLine },
      { place: 'status-left', order: 20, el: el.statusLen },
      { place: 'status-right', order: 10, el: el.statusLarge },
      { place: 'status-right', order: 40, el: el.statusEc },
      { place: 'status-right', order: 80, el: el.statusLang },
      { place: 'status-right', order: 90, el: el.statusEnc },
      { place: 'status-right', order: 100, el: el.statusEol },
      { place: 'bottom', order: 10, el: el.fkeyBar },
    ];
  }

  /** Whether a word count waits to run or is under way. */
  get counting() {
    return !!(this.#statsJob || this.#statsTimer);
  }

  /** Builds the bars once the shell is mounted. */
  build() {
    this.buildMenuBar();
    this.buildTopButtons();
    this.buildFkeyBar();
  }

  /** Counts a changed text again, or moves its count on from the edit. */
  textChanged({ doc, changes, before }) {
    if (!this.countEdit(doc, changes, before)) this.scheduleStats(doc);
  }

  /** The encoding box follows a save that changed the encoding. */
  encodingChanged(doc) {
    if (doc === this.#ctx.workbench.active) this.updateStatus();
  }

  /** A closed document's word count goes with it. */
  forget(doc) {
    this.#wordCounts.delete(doc.id);
  }

  dispose() {
    cancelLater(this.#statsTimer);
    this.#statsJob?.cancel();
  }

  buildMenuBar() {
    const names = MENU_NAMES.map((name, i) => {
      const el = makeElement('div', { cls: 'mb', text: menuLabel(name), attrs: { role: 'menuitem', 'data-menu': name } });
      el.addEventListener('mousedown', (e) => {
        e.preventDefault();
        this.openMenu(i);
      });
      return el;
    });
    this.#el.menuBarEl.replaceChildren(...names);
  }

  /** The ten menus from the command table, in table order. */
  menuList() {
    return MENU_NAMES.map((name) => ({
      name: menuLabel(name),
      items: this.#ctx.commands.commands
        .filter((c) => c.menu === name)
        .map((c) => ({ title: c.title, keys: this.#ctx.commands.keysText(c.id), id: c.id, run: () => this.#ctx.commands.exec(c.id) })),
    }));
  }

  async openMenu(index = 0) {
    const chosen = await openMenuBar(this.menuList(), index);
    if (chosen) await chosen.run();
  }

  /** Shows the skin's state on the theme button: its tip and its icon. */
  themeState({ icon, title }) {
    const btn = this.#el.themeBtn;
    btn.title = title;
    btn.setAttribute('aria-label', title);
    btn.dataset.icon = icon;
    this.themeIcon(icon);
  }

  /** Draws a named icon into the theme button. */
  themeIcon(name) {
    this.#el.themeBtn.replaceChildren(makeElement('span', { cls: 'tb-icon', html: iconSvg(name) }));
  }

  /** The views show no document: the fields that describe one are emptied. */
  clearStatus() {
    const el = this.#el;
    for (const field of [el.statusLine, el.statusLen, el.statusLang, el.statusEnc, el.statusEol, el.statusLarge]) field.textContent = '';
  }

  buildTopButtons() {
    const wire = (btn, id) => {
      pressKeepsFocus(btn);
      btn.addEventListener('click', () => this.#ctx.commands.exec(id));
    };
    const lang = languageInfo(currentLanguage());
    this.#el.langBtn.replaceChildren(
      makeElement('span', { cls: 'tb-flag', html: LANGUAGE_FLAGS[lang.code] || '' }),
      makeElement('span', { cls: 'tb-text', text: lang.native }),
    );
    this.#el.langBtn.title = translate('Language');
    wire(this.#el.langBtn, 'lang');

    this.#el.infoBtn.replaceChildren(makeElement('span', { cls: 'tb-icon', html: iconSvg('info') }));
    this.#el.infoBtn.title = translate('About Torvane');
    this.#el.infoBtn.setAttribute('aria-label', this.#el.infoBtn.title);
    wire(this.#el.infoBtn, 'about');

    this.#el.guideBtn.replaceChildren(
      makeElement('span', { cls: 'tb-icon', html: iconSvg('book') }),
      makeElement('span', { cls: 'tb-text', text: translate('Help') }),
    );
    this.#el.guideBtn.title = translate('Documentation') + ' (Shift+F1)';
    wire(this.#el.guideBtn, 'guide');

    this.#el.formatBtn.textContent = translate('Format code');
    this.#el.formatBtn.title = translate('Format code') + ' (Shift+Alt+F)';
    wire(this.#el.formatBtn, 'edit.format');

    this.#el.undoBtn.textContent = translate('Undo');
    this.#el.undoBtn.title = translate('Undo') + ' (Ctrl+Z)';
    wire(this.#el.undoBtn, 'edit.undo');

    wire(this.#el.themeBtn, 'theme.toggle');
    if (!this.#el.themeBtn.firstChild) this.themeIcon(this.#el.themeBtn.dataset.icon || 'sun');

    // The zoom box is wired by the zoom feature, which also keeps its label.

    pressKeepsFocus(this.#el.statusLang);
    this.#el.statusLang.addEventListener('click', () => this.#ctx.commands.exec('lang.pick'));
    this.#el.statusEnc.title = translate('Encoding: reopen with or convert to another encoding');
    pressKeepsFocus(this.#el.statusEnc);
    this.#el.statusEnc.addEventListener('click', () => this.#ctx.encodings.encodingStatusClick());
    this.#el.statusEol.title = translate('Line endings: convert to Windows, Unix or classic Mac');
    pressKeepsFocus(this.#el.statusEol);
    this.#el.statusEol.addEventListener('click', () => this.#ctx.encodings.eolStatusClick());
  }

  buildFkeyBar() {
    const buttons = FKEYS.map(([key, id, label]) => {
      const text = FKEY_LABELS[label]();
      const btn = makeElement(
        'button',
        { cls: 'fkey', attrs: { type: 'button', tabindex: '-1', title: `${text} (${key})`, 'data-cmd': id } },
        makeElement('span', { cls: 'fkey-n', text: key }),
        makeElement('span', { cls: 'fkey-t', text }),
      );
      pressKeepsFocus(btn);
      btn.addEventListener('click', () => this.#ctx.commands.exec(id));
      return btn;
    });
    this.#el.fkeyBar.replaceChildren(...buttons);
  }

  lenLabel(status, doc) {
    return lengthLabel(status, doc ? this.#wordCounts.get(doc.id) : null);
  }

  updateStatus(status) {
    const doc = this.#ctx.workbench.active;
    const st = status || doc?.editor?.status?.() || null;
    const editorDoc = isEditorDoc(doc);
    const selected = editorDoc ? Math.abs(doc.editor.selectionEnd() - doc.editor.selectionStart()) : 0;
    if (doc?.hex) {
      put(this.#el.statusLine, doc.hex.hexStatus());
      put(this.#el.statusLen, doc.hex.sizeLabel());
      put(this.#el.statusLarge, translate('hex viewer'));
    } else if (doc?.viewer) {
      put(this.#el.statusLine, st ? doc.viewer.lineLabel(st) : '');
      put(this.#el.statusLen, doc.viewer.sizeLabel());
      put(this.#el.statusLarge, translate('read-only viewer'));
    } else if (st) {
      let line = translate('Ln {line}, Col {col}', { line: st.line, col: st.col });
      if (selected) line += ' · ' + translate('{n} selected', { n: grouping(selected) });
      put(this.#el.statusLine, line);
      put(this.#el.statusLen, this.lenLabel(st, doc));
      put(this.#el.statusLarge, st.large ? translate('large file') : '');
      const count = doc ? this.#wordCounts.get(doc.id) : null;
      if (editorDoc && (!count || count.len !== st.length || count.version !== versionOf(doc))) this.scheduleStats(doc);
    } else {
      put(this.#el.statusLine, '');
      put(this.#el.statusLen, '');
      put(this.#el.statusLarge, '');
    }
    if (!doc) return;
    const langName = translate(languageById(doc.language).name);
    put(this.#el.statusLang, langName);
    putTitle(this.#el.statusLang, `${translate('Document language')} (${langName})`);
    put(this.#el.statusEnc, encodingDisplayName(doc.encoding, doc.bom));
    put(this.#el.statusEol, eolLabel(doc.eol));
    if (doc.ecProps && (doc.ecProps instanceof Map ? doc.ecProps.size : Object.keys(doc.ecProps).length)) {
      put(this.#el.statusEc, 'EditorConfig');
      putTitle(this.#el.statusEc, translate('Settings from .editorconfig for this file:') + '\n' + this.#ctx.editorconfig.describeEditorConfig(doc.ecProps));
    } else {
      put(this.#el.statusEc, '');
      putTitle(this.#el.statusEc, '');
    }
    this.#ctx.emit('status-drawn', doc);
  }

  /**
   * The status fields follow the caret once the frame that shows the key
   * is drawn: the text comes first, the bar a frame later.
   */
  scheduleStatus() {
    if (this.#statusFrame) return;
    const run = () => {
      this.#statusFrame = 0;
      this.updateStatus();
    };
    this.#statusFrame = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => setTimeout(run, 0)) : setTimeout(run, 0);
  }

  /**
   * One timer for the page: the count runs 400 ms after the last call; a
   * count under way of a text that changed since stops at once.
   */
  scheduleStats(doc) {
    if (this.#statsJob && this.#statsJob.version !== versionOf(this.#statsJob.doc)) {
      this.#statsJob.cancel();
      this.#statsJob = null;
    }
    cancelLater(this.#statsTimer);
    this.#statsTimer = later(
      () => {
        this.#statsTimer = 0;
        this.refreshStats(doc);
      },
      STATS_DELAY_MS,
      'the word count',
    );
  }

  refreshStats(doc) {
    if (!doc || !this.#ctx.workbench.docs.includes(doc) || !isEditorDoc(doc)) return;
    this.#statsJob?.cancel();
    this.#statsJob = null;
    const ed = doc.editor;
    const version = versionOf(doc);
    // The text counted, kept so that the next edit can move the count on.
    const snapshot = typeof ed.snapshot === 'function' ? ed.snapshot() : null;
    const show = (len, words) => {
      this.#wordCounts.set(doc.id, { len, words, version, snapshot });
      if (doc === this.#ctx.workbench.active) this.updateStatus(ed.status());
    };
    const len = typeof ed.docLength === 'function' ? ed.docLength() : ed.getValue().length;
    if (len > WORD_COUNT_LIMIT) return show(len, -1);
    if (len <= WORD_COUNT_AT_ONCE) return show(len, countWords(ed.getValue()));
    // A long text is counted in slices; the old count stands meanwhile.
    const job = {
      doc,
      version,
      cancel: countWordsInSlices(documentLines(ed), (words) => {
        if (this.#statsJob !== job) return;
        this.#statsJob = null;
        if (this.#ctx.workbench.docs.includes(doc) && versionOf(doc) === version) show(len, words);
      }),
    };
    this.#statsJob = job;
  }

  /**
   * An edit of a text whose count is known moves the count on from the
   * words around the edit; answers false when the whole text must be
   * counted again.
   */
  countEdit(doc, changes, before) {
    const count = this.#wordCounts.get(doc.id);
    const ed = doc.editor;
    if (!changes || !before || !count || count.words < 0 || count.snapshot !== before) return false;
    if (!isEditorDoc(doc) || typeof ed.snapshot !== 'function') return false;
    const after = ed.snapshot();
    if (!after || typeof after.sliceString !== 'function' || after.length > WORD_COUNT_LIMIT) return false;
    const words = wordsAfterEdit(count.snapshot, after, changes, count.words);
    if (words === null) return false;
    if (this.#statsJob?.doc === doc) {
      this.#statsJob.cancel();
      this.#statsJob = null;
    }
    this.#wordCounts.set(doc.id, { len: after.length, words, version: versionOf(doc), snapshot: after });
    return true;
  }

  async statsDialog() {
    const doc = this.#ctx.workbench.active;
    if (!isEditorDoc(doc)) return;
    const ed = doc.editor;
    const stats = { ...textStats(ed.getValue()), lines: ed.status().totalLines };
    const from = ed.selectionStart();
    const to = ed.selectionEnd();
    const selected = to > from ? textStats(ed.getValue().slice(from, to)) : null;
    await showAlert(translate('Document statistics'), statsLines(stats, selected));
  }
}

export const feature = {
  name: 'bars',
  requires: ['commands', 'editorconfig', 'encodings', 'workbench'],
  create: (ctx) => new Bars(ctx),
  commands: (bars) => ({
    menu: () => bars.openMenu(0),
    'view.stats': () => bars.statsDialog(),
  }),
  start: (bars) => ({ layout: () => bars.build() }),
  parts: (bars) => bars.parts(),
  listeners: (bars) => ({
    'theme-state': (state) => bars.themeState(state),
    'status-cleared': () => bars.clearStatus(),
    activated: () => bars.updateStatus(),
    'status-changed': (status) => bars.updateStatus(status),
    'caret-moved': () => bars.scheduleStatus(),
    'doc-changed': (change) => bars.textChanged(change),
    'encoding-changed': (doc) => bars.encodingChanged(doc),
    'doc-closed': (doc) => bars.forget(doc),
  }),
};
