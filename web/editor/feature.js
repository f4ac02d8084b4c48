// The editor feature of the controller: the user's editor preferences, the
// one place engines are made (`makeEditor`), the document language pushed
// into an engine, and the switch between the two engines.

import { readSetting, setSetting } from '../shell/settings.js';
import { translate } from '../i18n/index.js';
import { createEditor } from './engines.js';
import { engineIdOf } from './interface.js';
import { lineCommentFor } from './languages.js';

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

// The engine's `onChange`: the documents core marks the edit and tells the rest.
function textChanged(app, ed, changes) {
  const doc = app.docOfEditor(ed);
  if (doc) app.documents.noteEdit(doc, changes ?? null);
}

export const feature = {
  name: 'editor',
  requires: ['bars', 'documents', 'panes', 'view-options', 'zoom'],
  methods: {
    /**
     * A new engine of the given kind with the controller's preferences, its
     * callbacks wired into the controller.
     * @param {string} [engineId] the controller's engine by default
     */
    makeEditor(engineId = this.engine) {
      const ed = createEditor(engineId, null, {
        fontSize: this.fontSize,
        tabWidth: this.tabWidth,
        insertSpaces: this.insertSpaces,
        wordWrap: this.wordWrap,
        lineNumbers: this.lineNumbers,
        showWhitespace: this.showWhitespace,
        autocomplete: this.autocomplete,
      });
      ed.onChange = (changes) => textChanged(this, ed, changes);
      ed.onCursor = (status) => this.emit('caret-moved', status);
      ed.onGutterBookmark = (line) => {
        const doc = this.docOfEditor(ed);
        if (doc && doc !== this.active) this.activate(doc);
        this.toggleBookmarkAtLine(line);
      };
      ed.lineCommentMarker = '';
      return ed;
    },

    /** Pushes the document's language into its engine, with its comment marker and sources. */
    applyDocLanguage(doc) {
      const ed = doc && doc.editor;
      if (!ed) return;
      ed.setLanguage(doc.language);
      ed.lineCommentMarker = lineCommentFor(doc.language) || '';
      this.emit('language-applied', doc);
    },

    /** Switches every open document to the other engine; the undo history restarts. */
    toggleEngine() {
      this.engine = this.engine === 'classic' ? 'cm6' : 'classic';
      setSetting('editorEngine', this.engine);
      this.emit('engine-switching');

      // Clones go without asking; their twins stay.
      for (const clone of this.docs.filter((d) => d.isClone && d.twin)) {
        const twin = clone.twin;
        this.detachFromPane(clone);
        this.docs = this.docs.filter((d) => d !== clone);
        clone.editor.dispose();
        delete twin.twin;
        if (this.active === clone) this.active = twin;
      }
      this.normalizePanes();
      if (!this.docs.includes(this.active)) this.active = this.docs[0] ?? null;

      for (const doc of this.docs) {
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
        this.applyEditorPrefs(doc);
        const host = old.el.parentNode;
        old.dispose();
        if (host && !this.panes.length) host.append(ed.el);
      }

      this.panes.forEach((pane, i) => {
        const shown = this.docs.find((d) => d === pane.active) ?? (i === this.focusPane ? this.active : null);
        if (!shown || !pane.host) return;
        const el = shown.viewer?.el ?? shown.hex?.el ?? shown.editor.el;
        pane.host.replaceChildren(el);
      });
      this.emit('engine-switched');
      if (this.active && !isViewer(this.active)) {
        this.active.editor.focus();
        this.updateStatus(this.active.editor.status());
      }
      this.toast(
        this.engine === 'cm6'
          ? translate('New editor engine on (undo history restarts)')
          : translate('Classic editor engine on (undo history restarts)'),
      );
    },
  },

  install(app) {
    app.tabWidth = readSetting('tabWidth');
    app.insertSpaces = readSetting('insertSpaces');
    app.wordWrap = readSetting('wordWrap');
    app.lineNumbers = readSetting('lineNumbers');
    app.showWhitespace = readSetting('showWhitespace');
    app.autocomplete = readSetting('autocomplete');
    app.engine = engineIdOf(readSetting('editorEngine'));
    app.addSettings({
      editorEngine: { get: () => app.engine, set: (id) => (id !== app.engine ? app.toggleEngine() : undefined) },
    });

    app.addCommands({
      'editor.engine': () => app.toggleEngine(),
    });
  },
};
