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
const docOfEditor = (app, ed) => app.docs.find((d) => d.editor === ed) || null;

// The engine's `onChange`: the documents core marks the edit and tells the rest.
function textChanged(app, ed, changes, before) {
  const doc = docOfEditor(app, ed);
  if (doc) app.documents.noteEdit(doc, changes ?? null, before ?? null);
}

/** The engines of the documents: how one is made, its language, and the switch between the two. */
class Editor {
  #app;
  #engine = engineIdOf(readSetting('editorEngine'));

  constructor(app) {
    this.#app = app;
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
    const app = this.#app;
    // The font size is the zoom's; the listeners put in the rest of the preferences.
    const options = { fontSize: app.fontSize };
    app.emit('engine-options', options);
    const ed = createEditor(engineId, null, options);
    ed.onChange = (changes, before) => textChanged(app, ed, changes, before);
    ed.onCursor = (status) => app.emit('caret-moved', status);
    ed.onGutterBookmark = (line) => {
      const doc = docOfEditor(app, ed);
      if (doc && doc !== app.active) app.workbench.activate(doc);
      app.emit('toggle-bookmark', line);
    };
    ed.lineCommentMarker = '';
    return ed;
  }

  /** Pushes the document's language into its engine, with its comment marker and sources. */
  applyDocLanguage(doc) {
    const app = this.#app;
    const ed = doc && doc.editor;
    if (!ed) return;
    ed.setLanguage(doc.language);
    ed.lineCommentMarker = lineCommentFor(doc.language) || '';
    app.emit('language-applied', doc);
  }

  /** Switches every open document to the other engine; the undo history restarts. */
  toggleEngine() {
    const app = this.#app;
    this.#engine = this.#engine === 'classic' ? 'cm6' : 'classic';
    setSetting('editorEngine', this.#engine);
    app.emit('engine-switching');

    // Clones go without asking; their twins stay.
    app.emit('drop-clones');

    for (const doc of app.docs) {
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
      app.emit('apply-prefs', doc);
      const host = old.el.parentNode;
      old.dispose();
      if (host && !app.panes.length) host.append(ed.el);
    }

    app.panes.forEach((pane, i) => {
      const shown = app.docs.find((d) => d === pane.active) ?? (i === app.focusPane ? app.active : null);
      if (!shown || !pane.host) return;
      const el = shown.viewer?.el ?? shown.hex?.el ?? shown.editor.el;
      pane.host.replaceChildren(el);
    });
    app.emit('engine-switched');
    if (app.active && !isViewer(app.active)) {
      app.active.editor.focus();
      app.emit('status-changed', app.active.editor.status());
    }
    app.toast(
      this.#engine === 'cm6' ? translate('New editor engine on (undo history restarts)') : translate('Classic editor engine on (undo history restarts)'),
    );
  }
}

export const feature = {
  name: 'editor',
  requires: ['documents', 'workbench', 'zoom'],
  create: (app) => new Editor(app),
  install(app) {
    app.addSettings({
      editorEngine: { get: () => app.editor.engine, set: (id) => (id !== app.editor.engine ? app.editor.toggleEngine() : undefined) },
    });
    app.addCommands({
      'editor.engine': () => app.editor.toggleEngine(),
    });
  },
};
