// Spell checking in prose documents: the word list is loaded on first need,
// the CodeMirror engine asks the spell source for the words of what it shows,
// and the user's own words live in the settings.

import { translate } from '../i18n/index.js';
import { getSetting, readSetting, setSetting } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { pickFromList } from '../ui/picker.js';
import { checkSpelling, isProseLanguage, loadWordList, spellLookup, wordRangeAt } from './spell.js';

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

function textList(value) {
  return Array.isArray(value) ? value.filter((v) => typeof v === 'string') : [];
}

// "Bob's" and "Bob’s" are stored as "bob".
function dictionaryForm(word) {
  return String(word ?? '')
    .replace(/['’]s$/i, '')
    .replace(/’/g, "'")
    .toLowerCase();
}

/** The spell check of prose documents and the user's own words. */
class Spelling {
  #ctx;
  #spellOn = readSetting('spellOn');
  #spellWords = textList(getSetting('spellWords'));
  /** Per document id, the words ignored in it. */
  #spellIgnored = new Map();
  #spellDict = null;
  #spellLoading = null;
  #spellErrorShown = false;
  #spellLoad;

  constructor(ctx) {
    this.#ctx = ctx;
    this.#spellLoad = ctx.services.loadWordList ?? loadWordList;
  }

  /** Whether spell checking is on (the Config menu's check mark). */
  get spellOn() {
    return this.#spellOn;
  }

  /** A closed document's ignored words go with it. */
  forget(doc) {
    this.#spellIgnored.delete(doc.id);
  }

  /** Sets or clears the document's spell source, loading the word list on first need. */
  applySpellFor(doc) {
    const ed = doc && doc.editor;
    if (!ed || typeof ed.setSpellSource !== 'function') return;
    if (!this.#spellOn || isViewer(doc) || !isProseLanguage(doc.language)) {
      ed.setSpellSource(null);
      return;
    }
    if (this.#spellDict) {
      ed.setSpellSource(this.spellSourceFor(this.#spellDict, doc.language, this.ignoredOf(doc)));
      return;
    }
    ed.setSpellSource(null);
    if (this.#spellLoading) return;
    this.#spellLoading = this.#spellLoad()
      .then((dict) => {
        this.#spellDict = dict;
        if (this.#spellOn) for (const d of this.#ctx.workbench.docs) this.applySpellFor(d);
      })
      .catch((err) => {
        if (!this.#spellErrorShown) {
          this.#spellErrorShown = true;
          this.#ctx.toast(translate('Spell check is unavailable: {msg}', { msg: err?.message ?? String(err) }), 'error');
        }
        this.#spellOn = false;
        setSetting('spellOn', false);
        for (const d of this.#ctx.workbench.docs) this.applySpellFor(d);
      })
      .finally(() => {
        this.#spellLoading = null;
      });
  }

  /** The words ignored in one document (created on first use). */
  ignoredOf(doc) {
    let set = this.#spellIgnored.get(doc.id);
    if (!set) {
      set = new Set();
      this.#spellIgnored.set(doc.id, set);
    }
    return set;
  }

  /** The function the engine calls with a visible text: its marks with their messages. */
  spellSourceFor(dictionary, language, ignored) {
    const known = spellLookup(dictionary, this.#spellWords);
    const lookup = (word) => known(word) || (ignored ? ignored.has(word) : false);
    return (text) =>
      checkSpelling(text, language, lookup).map((mark) => {
        let message = translate('Possible misspelling: {word}', { word: mark.word });
        if (mark.suggestions.length) message += '\n' + translate('Suggestions: {list}', { list: mark.suggestions.join(', ') });
        return { from: mark.from, to: mark.to, message };
      });
  }

  toggleSpell() {
    this.#spellOn = !this.#spellOn;
    setSetting('spellOn', this.#spellOn);
    for (const doc of this.#ctx.workbench.docs) this.applySpellFor(doc);
    const ed = this.#ctx.workbench.active?.editor;
    if (this.#spellOn && (!ed || typeof ed.setSpellSource !== 'function')) {
      this.#ctx.toast(translate('Spell check needs the new editor engine (Config menu)'));
    } else {
      this.#ctx.toast(this.#spellOn ? translate('Spell check on (prose files)') : translate('Spell check off'));
    }
  }

  addToDictionary(word) {
    const entry = dictionaryForm(word);
    if (!entry) return;
    this.#spellWords = [...new Set([...this.#spellWords, entry])].sort();
    setSetting('spellWords', this.#spellWords);
    for (const doc of this.#ctx.workbench.docs) this.applySpellFor(doc);
    this.#ctx.toast(translate('"{word}" is in the dictionary now.', { word: entry }));
  }

  ignoreInDocument(word) {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    this.ignoredOf(doc).add(String(word).toLowerCase());
    this.applySpellFor(doc);
    this.#ctx.toast(translate('"{word}" is ignored in this file.', { word }));
  }

  async spellWordsDialog() {
    if (!this.#spellWords.length) {
      this.#ctx.toast(translate('No word has been added to the dictionary yet.'));
      return;
    }
    const items = this.#spellWords.map((word) => ({ label: word, hint: translate('remove'), value: word }));
    const word = await pickFromList(translate('Words added to the dictionary'), items, { placeholder: translate('Filter...') });
    if (typeof word !== 'string') return;
    this.#spellWords = this.#spellWords.filter((w) => w !== word);
    setSetting('spellWords', this.#spellWords);
    for (const doc of this.#ctx.workbench.docs) this.applySpellFor(doc);
    this.#ctx.toast(translate('"{word}" was removed from the dictionary.', { word }));
  }

  /** Whether the context menu should offer spelling help for a word. */
  isMisspelled(word, doc) {
    if (!this.#spellDict || !doc || !isProseLanguage(doc.language)) return false;
    const root = String(word)
      .toLowerCase()
      .replace(/['’]s$/, '');
    const known = spellLookup(this.#spellDict, this.#spellWords);
    const ignored = this.#spellIgnored.get(doc.id);
    if (known(root) || (ignored && ignored.has(root))) return false;
    const lookup = (w) => known(w) || (ignored ? ignored.has(w) : false);
    return checkSpelling(String(word), doc.language, lookup).length > 0;
  }

  /** Replaces a word in the active document when the text there still reads it. */
  replaceWordAt(offset, word, replacement) {
    const ed = this.#ctx.workbench.active?.editor;
    if (!ed) return;
    const end = offset + word.length;
    if (ed.getValue().slice(offset, end) !== word) return;
    const caret = offset + replacement.length;
    ed.edit(offset, end, replacement, [caret, caret]);
    ed.focus();
  }

  /**
   * The spelling block of the editor's context menu for the word under the
   * pointer: suggestions, then adding and ignoring. Empty when there is
   * nothing to offer.
   */
  spellMenuItems(doc, x, y) {
    const ed = doc?.editor;
    if (!ed || !this.#spellOn || !this.#spellDict || isViewer(doc) || typeof ed.posAtCoords !== 'function') return [];
    const pos = ed.posAtCoords(x, y);
    if (pos === null || pos === undefined || pos < 0) return [];
    const text = ed.getValue();
    const range = wordRangeAt(text, pos);
    if (!range) return [];
    const word = text.slice(range.from, range.to);
    if (!this.isMisspelled(word, doc)) return [];
    const lookup = spellLookup(this.#spellDict, this.#spellWords);
    const ignored = this.#spellIgnored.get(doc.id);
    const marks = checkSpelling(word, doc.language, (w) => lookup(w) || (ignored ? ignored.has(w) : false));
    const suggestions = marks[0]?.suggestions ?? [];
    const items = suggestions.length
      ? suggestions.map((s) => ({ title: s, run: () => this.replaceWordAt(range.from, word, s) }))
      : [{ title: translate('No suggestion'), disabled: true }];
    items.push(
      { sep: true, title: translate('Add "{word}" to the dictionary', { word }), run: () => this.addToDictionary(word) },
      { title: translate('Ignore "{word}" in this file', { word }), run: () => this.ignoreInDocument(word) },
    );
    return items;
  }
}

export const feature = {
  name: 'spelling',
  requires: ['workbench'],
  create: (ctx) => new Spelling(ctx),
  commands: (spelling) => ({
    'editor.spell': () => spelling.toggleSpell(),
    'spell.words': () => spelling.spellWordsDialog(),
  }),
  settings: (spelling) => ({
    spellOn: flagApplier(
      () => spelling.spellOn,
      () => spelling.toggleSpell(),
    ),
  }),
  listeners: (spelling) => ({
    'doc-closed': (doc) => spelling.forget(doc),
    'language-applied': (doc) => spelling.applySpellFor(doc),
  }),
};
