// The editor feature of the controller: the one place engines are made
// (`makeEditor`), the document language pushed into an engine, and the
// switch between the two engines.

import { readSetting, setSetting } from '../shell/settings.js';
import { translate } from '../i18n/index.js';
import { createEditor } from './engines.js';
import { engineIdOf } from './interface.js';
import { lineCommentFor } from './languages.js';

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

/** The open document an engine belongs to, or null. */
const docOfEditor = (ctx, ed) => ctx.workbench.docs.find((d) => d.editor === ed) || null;

// The engine's `onChange`: the documents core marks the edit and tells the rest.
function textChanged(ctx, ed, changes, before) {
  const doc = docOfEditor(ctx, ed);
  if (doc) ctx.documents.noteEdit(doc, changes ?? null, before ?? null);
}

/** The engines of the documents: how one is made, its language, and the switch between the two. */
class Editor {
  #ctx;
  #engine = engineIdOf(readSetting('editorEngine'));

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** The engine new documents get: "cm6" or "classic". */
  get engine() {
    return this.#engine;
  }

  /**
   * A new engine of the given kind with the controller's preferences, its
   * callbacks wired into the controller.
   * @param {string} [engineId] the controller's engine by default
   */
  makeEditor(engineId = this.#engine) {
    const ctx = this.#ctx;
    // The font size is the zoom's; the listeners put in the rest of the preferences.
    const options = { fontSize: ctx.zoom.fontSize };
    ctx.emit('engine-options', options);
    const ed = createEditor(engineId, null, options);
    ed.onChange = (changes, before) => textChanged(ctx, ed, changes, before);
    ed.onCursor = (status) => ctx.emit('caret-moved', status);
    ed.onGutterBookmark = (line) => {
      const doc = docOfEditor(ctx, ed);
      if (doc && doc !== ctx.workbench.active) ctx.workbench.activate(doc);
      ctx.emit('toggle-bookmark', line);
    };
    ed.lineCommentMarker = '';
    return ed;
  }

  /** Pushes the document's language into its engine, with its comment marker and sources. */
  applyDocLanguage(doc) {
    const ctx = this.#ctx;
    const ed = doc && doc.editor;
    if (!ed) return;
    ed.setLanguage(doc.language);
    ed.lineCommentMarker = lineCommentFor(doc.language) || '';
    ctx.emit('language-applied', doc);
  }

  /** Switches every open document to the other engine; the undo history restarts. */
  toggleEngine() {
    const ctx = this.#ctx;
    this.#engine = this.#engine === 'classic' ? 'cm6' : 'classic';
    setSetting('editorEngine', this.#engine);
    ctx.emit('engine-switching');

    // Clones go without asking; their twins stay.
    ctx.emit('drop-clones');

    for (const doc of ctx.workbench.docs) {
      if (isViewer(doc)) continue;
      const old = doc.editor;
      const text = old.getValue();
      const start = old.selectionStart();
      const end = old.selectionEnd();
      const marks = typeof old.bookmarks === 'function' ? old.bookmarks() : null;
      const ed = this.makeEditor();
      doc.editor = ed;
      ed.setValue(text);
      if (marks && typeof ed.setBookmarks === 'function') ed.setBookmarks(marks);
      this.applyDocLanguage(doc);
      ed.setSelection(start, end);
      ctx.emit('apply-prefs', doc);
      const host = old.el.parentNode;
      old.dispose();
      if (host && !ctx.workbench.panes.length) host.append(ed.el);
    }

    ctx.workbench.panes.forEach((pane, i) => {
      const shown = ctx.workbench.docs.find((d) => d === pane.active) ?? (i === ctx.workbench.focusPane ? ctx.workbench.active : null);
      if (!shown || !pane.host) return;
      const el = shown.viewer?.el ?? shown.hex?.el ?? shown.editor.el;
      pane.host.replaceChildren(el);
    });
    ctx.emit('engine-switched');
    if (ctx.workbench.active && !isViewer(ctx.workbench.active)) {
      ctx.workbench.active.editor.focus();
      ctx.emit('status-changed', ctx.workbench.active.editor.status());
    }
    ctx.toast(
      this.#engine === 'cm6' ? translate('New editor engine on (undo history restarts)') : translate('Classic editor engine on (undo history restarts)'),
    );
  }
}

export const feature = {
  name: 'editor',
  requires: ['documents', 'workbench', 'zoom'],
  create: (ctx) => new Editor(ctx),
  settings: (editor) => ({
    editorEngine: { get: () => editor.engine, set: (id) => (id !== editor.engine ? editor.toggleEngine() : undefined) },
  }),
  commands: (editor) => ({
    'editor.engine': () => editor.toggleEngine(),
  }),
};
