// Snippet sessions in the editor: a name typed before the caret and Tab
// expands it, Tab and Shift+Tab walk its stops; the picker and the editor of
// the user's own set. Expansion and lookup live in snippets.js.

import { translate } from '../i18n/index.js';
import { getSetting, setSetting } from '../shell/settings.js';
import { makeElement } from '../ui/dom.js';
import { eventKey } from '../shell/keymap.js';
import { showDialog } from '../shell/dialogs.js';
import { pickFromList } from '../ui/picker.js';
import { smallestReplacement } from './interface.js';
import { expandSnippet, findSnippet, findSnippets, snippetNameParts, parseSnippetSet, mapStops } from './snippets.js';

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));
const WORD_CHAR = /[A-Za-z0-9_]/;

/** The run of letters, digits and "_" that ends at `caret`: [start, word]. */
export function wordBefore(text, caret) {
  let i = caret;
  while (i > 0 && WORD_CHAR.test(text[i - 1])) i--;
  return [i, text.slice(i, caret)];
}

/**
 * The text a snippet name before `caret` can be in: the caret's line up to it
 * where the engine gives single lines ({text, base}: base is the line's offset).
 */
function textBeforeCaret(ed, caret) {
  if (typeof ed.lineText === 'function' && typeof ed.positionOf === 'function') {
    const { line, character } = ed.positionOf(caret);
    return { text: ed.lineText(line).slice(0, character), base: caret - character };
  }
  return { text: ed.getValue().slice(0, caret), base: 0 };
}

/** True when a key event was aimed at the document's own editor. */
function aimedAt(doc, e) {
  const el = doc.editor && doc.editor.el;
  const target = e.target;
  if (!el || !target || typeof el.contains !== 'function') return false;
  return el.contains(target) || (typeof doc.editor.hasFocus === 'function' && doc.editor.hasFocus() && target === document.body);
}

function storedSnippets() {
  const snippets = getSetting('snippets');
  return snippets && typeof snippets === 'object' && !Array.isArray(snippets) ? snippets : {};
}

/** The user's snippets and the session of tab stops of the one last inserted. */
class Snippets {
  #ctx;
  #userSnippets = storedSnippets();
  // The session: its stops, the one selected, its document, and the text
  // last seen when the engine reports no changes.
  #snippetStops = null;
  #snippetIndex = -1;
  #snippetDoc = null;
  #snippetText = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** The tab stops of the session running, or null. */
  get snippetStops() {
    return this.#snippetStops;
  }

  /** The index of the stop selected, -1 when none is. */
  get snippetIndex() {
    return this.#snippetIndex;
  }

  handleSnippetKey(e) {
    if (e.key === 'Escape' && this.#snippetStops) {
      this.clearSnippetSession();
      return false;
    }
    if (eventKey(e) !== 'Tab' || e.ctrlKey || e.metaKey || e.altKey) return false;
    const doc = this.#ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return false;
    // Tab in the find bar, the outline filter or any other field is theirs.
    if (!aimedAt(doc, e) || doc.editor.isReadOnly()) return false;
    if (this.#snippetStops) {
      e.preventDefault();
      e.stopPropagation();
      this.snippetStep(e.shiftKey ? -1 : 1);
      return true;
    }
    if (e.shiftKey) return false;
    const ed = doc.editor;
    const from = ed.selectionStart();
    if (from !== ed.selectionEnd()) return false;
    const { text, base } = textBeforeCaret(ed, from);
    const [at, word] = wordBefore(text, text.length);
    if (!word) return false;
    const start = base + at;
    const snippet = findSnippet(doc.language, word, this.#userSnippets);
    if (!snippet) return false;
    e.preventDefault();
    e.stopPropagation();
    this.insertSnippet(snippet, doc, start, from);
    return true;
  }

  snippetVars(doc) {
    return snippetNameParts(doc ? doc.name : '');
  }

  insertSnippet(snippet, doc, from, to) {
    const { text, stops } = expandSnippet(String(snippet.body ?? ''), this.snippetVars(doc));
    this.clearSnippetSession();
    doc.editor.edit(from, to, text, 'end');
    if (!stops.length) return;
    this.#snippetStops = stops.map((s) => ({ from: s.from + from, to: s.to + from }));
    this.#snippetIndex = -1;
    this.#snippetDoc = doc;
    // An engine that reports its changes is followed by them; the other is compared by its text.
    this.#snippetText = typeof doc.editor.snapshot === 'function' ? null : doc.editor.getValue();
    this.snippetStep(1);
  }

  snippetStep(d) {
    const stops = this.#snippetStops;
    if (!stops) return;
    const ed = this.#snippetDoc?.editor ?? this.#ctx.workbench.active?.editor;
    if (!ed) return this.clearSnippetSession();
    const i = this.#snippetIndex + d;
    if (i < 0) {
      this.#snippetIndex = 0;
      ed.setSelection(stops[0].from, stops[0].to);
    } else if (i >= stops.length) {
      const end = stops[stops.length - 1].to;
      this.clearSnippetSession();
      ed.setSelection(end, end);
    } else {
      this.#snippetIndex = i;
      ed.setSelection(stops[i].from, stops[i].to);
    }
  }

  clearSnippetSession() {
    this.#snippetStops = null;
    this.#snippetIndex = -1;
    this.#snippetDoc = null;
    this.#snippetText = null;
  }

  /**
   * While a session runs, its stops follow the edits of its document: by
   * the engine's change set when there is one (no text is read), else by
   * comparing the text with the one before.
   */
  followSnippetStops(doc, changes = null) {
    if (!this.#snippetStops || doc !== this.#snippetDoc) return;
    if (changes && typeof changes.iterChanges === 'function') {
      let stops = this.#snippetStops;
      changes.iterChanges((fromA, toA, fromB, toB) => {
        stops = mapStops(stops, fromB, fromB + (toA - fromA), toB - fromB);
      });
      this.#snippetStops = stops;
      return;
    }
    if (this.#snippetText === null) return this.clearSnippetSession();
    const now = doc.editor.getValue();
    const change = smallestReplacement(this.#snippetText, now);
    this.#snippetText = now;
    if (change) this.#snippetStops = mapStops(this.#snippetStops, change.from, change.to, change.insert.length);
  }

  async insertSnippetPicker() {
    const ctx = this.#ctx;
    const doc = ctx.workbench.active;
    if (!doc || isViewer(doc) || !doc.editor) return;
    const list = findSnippets(doc.language, this.#userSnippets);
    if (!list.length) {
      ctx.toast(translate('No snippets for this language.'), 'error');
      return;
    }
    const items = list.map((sn, i) => ({ label: String(sn.name), hint: String(sn.desc ?? ''), value: i }));
    const chosen = await pickFromList(translate('Insert snippet'), items, { placeholder: translate('Filter...') });
    if (chosen === null || chosen === undefined) return;
    const snippet = list[chosen];
    if (!snippet || !ctx.workbench.docs.includes(doc)) return;
    this.insertSnippet(snippet, doc, doc.editor.selectionStart(), doc.editor.selectionEnd());
    doc.editor.focus();
  }

  async editSnippets() {
    const area = makeElement('textarea', {
      cls: 'ed-ta keymap-ta',
      attrs: { rows: '20', spellcheck: 'false', 'aria-label': translate('Edit snippets') },
    });
    area.value = JSON.stringify(this.#userSnippets, null, 2);
    const note = makeElement('p', {
      cls: 'muted',
      text:
        translate('Each language maps to a list of snippets { name, desc, body }; ') +
        '"*"' +
        translate(' applies to every language. A body uses $1, ${1:default} and $0.'),
    });
    const body = makeElement('div', { cls: 'form' }, note, area);
    const choice = await showDialog(translate('Edit snippets'), body, {
      cls: 'wide',
      focus: () => area,
      buttons: [
        { label: translate('Save'), value: 'save', primary: true },
        { label: translate('Reset to defaults'), value: 'reset', danger: true },
        { label: translate('Cancel'), value: null },
      ],
    });
    if (choice === 'reset') {
      this.#userSnippets = {};
      setSetting('snippets', {});
      this.#ctx.toast(translate('Snippets reset.'));
    } else if (choice === 'save') {
      this.saveSnippetText(area.value);
    }
  }

  /** Stores the user's set from its JSON text; the error toast names what is wrong. */
  saveSnippetText(text) {
    const got = parseSnippetSet(text);
    if (got.error !== undefined) {
      this.#ctx.toast(translate('Could not save snippets: {err}', { err: got.error }), 'error');
      return false;
    }
    this.#userSnippets = got.set;
    setSetting('snippets', got.set);
    this.#ctx.toast(translate('Snippets saved.'));
    return true;
  }
}

export const feature = {
  name: 'snippets',
  requires: ['workbench'],
  create: (ctx) => new Snippets(ctx),
  listeners: (snippets) => ({
    activated: () => snippets.clearSnippetSession(),
    // Any command ends the tab stops; a snippet command starts new ones.
    'command-run': () => snippets.clearSnippetSession(),
    'doc-changed': ({ doc, changes }) => snippets.followSnippetStops(doc, changes),
  }),
  commands: (snippets) => ({
    'snippet.insert': () => snippets.insertSnippetPicker(),
    'snippet.edit': () => snippets.editSnippets(),
  }),
};
