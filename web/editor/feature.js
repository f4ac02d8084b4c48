// The editor feature of the controller: the user's editor preferences, the
// one place engines are made (`makeEditor`), the document language pushed
// into an engine, and the switch between the two engines.

import { readSetting, setSetting } from '../shell/settings.js';
import { translate } from '../i18n/index.js';
import { createEditor } from './engines.js';
import { engineIdOf } from './interface.js';
import { lineCommentFor } from './languages.js';

/**
 * Calls a controller method of a feature that may not be installed yet; a
 * missing one does nothing. Every name passed here is the method of the
 * feature that owns that step.
 */
function seam(app, name, ...args) {
  const fn = app[name];
  return typeof fn === 'function' ? fn.apply(app, args) : undefined;
}

/** The document whose editor this is, or null (before documents exist: a search of `docs`). */
function docOf(app, editor) {
  if (typeof app.docOfEditor === 'function') return app.docOfEditor(editor);
  return app.docs.find((d) => d.editor === editor) ?? null;
}

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

// The engine's `onChange`: everything that follows an edit of a document's text.
function textChanged(app, ed) {
  const doc = docOf(app, ed);
  if (!doc) return;
  const wasDirty = doc.dirty;
  seam(app, 'computeDirty', doc);
  doc.changeCount = (doc.changeCount || 0) + 1;
  app.outlineCache?.delete?.(doc.id);
  if (app.outlineOn) seam(app, 'scheduleOutline');
  seam(app, 'scheduleStats', doc);
  // Only a tab whose unsaved mark changed is drawn again; the backup follows every edit.
  if (doc.dirty !== wasDirty) {
    seam(app, 'refreshTab', doc);
    seam(app, 'updateTitle');
  }
  seam(app, 'scheduleSession');
  const pane = app.panes[doc.pane === 1 ? 1 : 0];
  if (pane && pane.minimap && typeof pane.minimap.changed === 'function') pane.minimap.changed();
  if (app.cmp && (app.cmp.left === doc || app.cmp.right === doc)) seam(app, 'scheduleCompare');
  if (app.preview && app.preview.doc === doc) seam(app, 'schedulePreview');
  if (app.gitState && app.gitState.has(doc.id)) seam(app, 'scheduleGitMarks', doc);
  app.emit('text-changed', doc);
}

// The engine's `onCursor`: the status bar, the session and the outline follow the caret.
function caretMoved(app, status) {
  if (typeof app.scheduleStatus === 'function') app.scheduleStatus();
  else seam(app, 'updateStatus', status);
  seam(app, 'scheduleSession');
  if (app.breadcrumbsOn || app.outlineOn) seam(app, 'scheduleOutline');
}

export const feature = {
  name: 'editor',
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
      ed.onChange = () => textChanged(this, ed);
      ed.onCursor = (status) => caretMoved(this, status);
      ed.onGutterBookmark = (line) => {
        const doc = docOf(this, ed);
        if (doc && doc !== this.active) seam(this, 'activate', doc);
        seam(this, 'toggleBookmarkAtLine', line);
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
      seam(this, 'syncLspSource', doc);
      seam(this, 'applySpellFor', doc);
    },

    /** Switches every open document to the other engine; the undo history restarts. */
    toggleEngine() {
      this.engine = this.engine === 'classic' ? 'cm6' : 'classic';
      setSetting('editorEngine', this.engine);
      seam(this, 'clearSearch');

      // Clones go without asking; their twins stay.
      for (const clone of this.docs.filter((d) => d.isClone && d.twin)) {
        const twin = clone.twin;
        seam(this, 'detachFromPane', clone);
        this.docs = this.docs.filter((d) => d !== clone);
        clone.editor.dispose();
        delete twin.twin;
        if (this.active === clone) this.active = twin;
      }
      seam(this, 'normalizePanes');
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
        seam(this, 'applyEditorPrefs', doc);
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
      seam(this, 'syncMinimaps');
      if (this.active && !isViewer(this.active)) {
        this.active.editor.focus();
        seam(this, 'updateStatus', this.active.editor.status());
      }
      this.toast(
        this.engine === 'cm6'
          ? translate('New editor engine on (undo history restarts)')
          : translate('Classic editor engine on (undo history restarts)'),
      );
    },
  },

  install(app) {
    app.fontSize = readSetting('fontSize');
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
