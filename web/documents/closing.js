// Closing tabs with the question about unsaved changes, the same question
// for every document at once, and reopening the last closed tabs.

import { translate } from '../i18n/index.js';
import { showChoice } from '../shell/dialogs.js';
import { paneOf } from '../shell/panes.js';
import { formOf } from './disk-form.js';
import { textOf } from './doc-model.js';
import { MemoryRelease } from './memory-release.js';

export const CLOSED_MAX = 20;

/** "save", "discard" or null (Cancel, Escape, the cross). */
export function askUnsaved(doc) {
  return showChoice(translate('Unsaved changes'), translate('Save changes to "{name}"?', { name: doc.name }), [
    { label: translate('Save'), value: 'save', primary: true, key: 's' },
    { label: translate("Don't save"), value: 'discard', key: 'd' },
    { label: translate('Cancel'), value: null },
  ]);
}

/** Closing documents, and the list of closed tabs that can come back. */
class Closing {
  #app;
  // the last closed tabs, oldest first, at most CLOSED_MAX
  #closed = [];
  #memory = new MemoryRelease();

  constructor(app) {
    this.#app = app;
  }

  /** The page stops: no collection comes after it. */
  dispose() {
    this.#memory.dispose();
  }

  async closeDoc(doc) {
    const app = this.#app;
    app.emit('before-close', doc);
    if (!app.docs.includes(doc)) return;
    if (doc.dirty && !app.twinOf(doc)) {
      const answer = await askUnsaved(doc);
      if (!answer) return;
      if (answer === 'save' && !(await app.saving.saveDoc(doc))) return;
      if (!app.docs.includes(doc)) return;
    }
    const index = paneOf(doc);
    const wasActive = app.active === doc;
    const twin = app.twinOf(doc);
    app.detachFromPane(doc);
    app.workbench.remove(doc);
    if (twin) {
      delete twin.twin;
      delete doc.twin;
      twin.isClone = false;
    } else if (!doc.temp && !doc.viewer && !doc.hex) {
      const saved = app.documents.baselineOf(doc);
      this.#closed.push({
        name: doc.name,
        text: doc.editor.getValue(),
        // What the file held, so a tab closed without saving comes back with its changes shown.
        saved: saved === undefined ? undefined : textOf(saved),
        form: formOf(saved),
        readOnly: !!doc.editor.isReadOnly?.(),
        savedMeta: app.documents.savedMetaOf(doc),
        doc: {
          name: doc.name,
          drive: doc.drive,
          path: doc.path ? [...doc.path] : undefined,
          vfs: doc.vfs,
          encoding: doc.encoding,
          bom: doc.bom,
          eol: doc.eol,
          language: doc.language,
          manualLanguage: doc.manualLanguage,
          dirty: false,
          mtime: doc.mtime,
          stamp: doc.stamp,
        },
      });
      if (this.#closed.length > CLOSED_MAX) this.#closed.splice(0, this.#closed.length - CLOSED_MAX);
    }
    this.#release(doc);
    app.normalizePanes();
    if (wasActive) {
      const next = app.panes[index].active || app.panes[1 - index].active || app.panes[0].active;
      if (next) app.workbench.activate(next);
      else app.renderEmpty();
    } else {
      app.workbench.renderTabs();
    }
  }

  // Lets go of a closed document: its viewer, its editor and its records.
  #release(doc) {
    const app = this.#app;
    doc.viewer?.close?.();
    doc.hex?.close?.();
    doc.editor.dispose();
    app.workbench.closed(doc);
    this.#memory.soon(doc.editor);
  }

  async resolveUnsaved() {
    const app = this.#app;
    for (const doc of [...app.docs]) {
      if (!app.docs.includes(doc) || !doc.dirty) continue;
      if (doc.isClone && app.twinOf(doc)) continue;
      app.workbench.activate(doc);
      const answer = await askUnsaved(doc);
      if (!answer) return false;
      if (answer === 'save' && !(await app.saving.saveDoc(doc))) return false;
    }
    return true;
  }

  async closeAll() {
    const app = this.#app;
    if (!(await this.resolveUnsaved())) return;
    for (const doc of [...app.docs]) {
      if (doc.pinned || !app.docs.includes(doc)) continue;
      app.emit('before-close', doc);
      app.workbench.remove(doc);
      const twin = app.twinOf(doc);
      if (twin) {
        delete twin.twin;
        twin.isClone = false;
      }
      this.#release(doc);
    }
    app.emit('closed-all');
    for (const [index, pane] of app.panes.entries()) {
      if (pane.active && !app.docs.includes(pane.active)) app.showInPane(index, app.docsIn(index)[0] || null);
    }
    app.normalizePanes();
    const last = app.docs[app.docs.length - 1];
    if (last) {
      app.workbench.showActive(null);
      app.workbench.activate(last);
    } else {
      app.renderEmpty();
    }
  }

  /** True when a closed tab can come back. */
  canReopenClosed() {
    return this.#closed.length > 0;
  }

  reopenClosed() {
    const app = this.#app;
    const entry = this.#closed.pop();
    if (!entry) {
      app.toast(translate('No closed tab to reopen.'));
      return;
    }
    const doc = app.workbench.newDocument({ ...entry.doc, path: entry.doc.path ? [...entry.doc.path] : undefined, editor: app.editor.makeEditor() });
    if (app.focusPane === 1) doc.pane = 1;
    doc.editor.setValue(entry.text);
    if (entry.readOnly) doc.editor.setReadOnly(true);
    app.editor.applyDocLanguage(doc);
    app.documents.markSaved(doc, entry.saved ?? entry.text, undefined, entry.saved === undefined ? null : entry.form);
    if (entry.savedMeta !== undefined) app.documents.setSavedMeta(doc, entry.savedMeta);
    app.workbench.add(doc);
    app.documents.computeDirty(doc);
    app.workbench.activate(doc);
  }
}

export const feature = {
  name: 'closing',
  requires: ['documents', 'editor', 'panes', 'saving', 'workbench'],
  create: (app) => new Closing(app),
  install(app) {
    app.on('close-doc', (doc) => app.closing.closeDoc(doc));
    app.addCommands({
      'file.closeAll': () => app.closing.closeAll(),
      'file.reopen': () => app.closing.reopenClosed(),
    });
    app.addDisposer(() => app.closing.dispose());
  },
};
