// Closing tabs with the question about unsaved changes, the same question
// for every document at once, and reopening the last closed tabs.

import { translate } from '../i18n/index.js';
import { showChoice } from '../shell/dialogs.js';
import { paneOf } from '../shell/panes.js';
import { formOf } from './disk-form.js';

export const CLOSED_MAX = 20;

/** "save", "discard" or null (Cancel, Escape, the cross). */
export function askUnsaved(doc) {
  return showChoice(translate('Unsaved changes'), translate('Save changes to "{name}"?', { name: doc.name }), [
    { label: translate('Save'), value: 'save', primary: true, key: 's' },
    { label: translate("Don't save"), value: 'discard', key: 'd' },
    { label: translate('Cancel'), value: null },
  ]);
}

export const feature = {
  name: 'closing',
  methods: {
    async closeDoc(doc) {
      this.emit('before-close', doc);
      if (!this.docs.includes(doc)) return;
      if (doc.dirty && !this.twinOf(doc)) {
        const answer = await askUnsaved(doc);
        if (!answer) return;
        if (answer === 'save' && !(await this.saveDoc(doc))) return;
        if (!this.docs.includes(doc)) return;
      }
      const index = paneOf(doc);
      const wasActive = this.active === doc;
      const twin = this.twinOf(doc);
      this.detachFromPane(doc);
      this.docs.splice(this.docs.indexOf(doc), 1);
      if (twin) {
        delete twin.twin;
        delete doc.twin;
        twin.isClone = false;
      } else if (!doc.temp && !doc.viewer && !doc.hex) {
        const saved = this.lastSaved.get(doc.id);
        this.closed.push({
          name: doc.name,
          text: doc.editor.getValue(),
          // What the file held, so a tab closed without saving comes back with its changes shown.
          saved: saved === undefined ? undefined : this.textOf(saved),
          form: formOf(saved),
          readOnly: !!doc.editor.isReadOnly?.(),
          savedMeta: this.savedMeta.get(doc.id),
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
        if (this.closed.length > CLOSED_MAX) this.closed.splice(0, this.closed.length - CLOSED_MAX);
      }
      this.release(doc);
      this.normalizePanes();
      if (wasActive) {
        const next = this.panes[index].active || this.panes[1 - index].active || this.panes[0].active;
        if (next) this.activate(next);
        else this.renderEmpty();
      } else {
        this.renderTabs();
      }
    },

    // Lets go of a closed document: its viewer, its editor and its records.
    release(doc) {
      doc.viewer?.close?.();
      doc.hex?.close?.();
      doc.editor.dispose();
      this.lastSaved.delete(doc.id);
      this.savedMeta.delete(doc.id);
      this.mru = this.mru.filter((id) => id !== doc.id);
      this.emit('doc-closed', doc);
    },

    async resolveUnsaved() {
      for (const doc of [...this.docs]) {
        if (!this.docs.includes(doc) || !doc.dirty) continue;
        if (doc.isClone && this.twinOf(doc)) continue;
        this.activate(doc);
        const answer = await askUnsaved(doc);
        if (!answer) return false;
        if (answer === 'save' && !(await this.saveDoc(doc))) return false;
      }
      return true;
    },

    async closeAll() {
      if (!(await this.resolveUnsaved())) return;
      for (const doc of [...this.docs]) {
        if (doc.pinned || !this.docs.includes(doc)) continue;
        this.emit('before-close', doc);
        this.docs.splice(this.docs.indexOf(doc), 1);
        const twin = this.twinOf(doc);
        if (twin) {
          delete twin.twin;
          twin.isClone = false;
        }
        this.release(doc);
      }
      this.emit('closed-all');
      for (const [index, pane] of this.panes.entries()) {
        if (pane.active && !this.docs.includes(pane.active)) this.showInPane(index, this.docsIn(index)[0] || null);
      }
      this.normalizePanes();
      const last = this.docs[this.docs.length - 1];
      if (last) {
        this.active = null;
        this.activate(last);
      } else {
        this.renderEmpty();
      }
    },

    reopenClosed() {
      const entry = this.closed.pop();
      if (!entry) {
        this.toast(translate('No closed tab to reopen.'));
        return;
      }
      const doc = { ...entry.doc, id: this.seq++, path: entry.doc.path ? [...entry.doc.path] : undefined, editor: this.makeEditor() };
      for (const key of Object.keys(doc)) if (doc[key] === undefined) delete doc[key];
      if (this.focusPane === 1) doc.pane = 1;
      doc.editor.setValue(entry.text);
      if (entry.readOnly) doc.editor.setReadOnly(true);
      this.applyDocLanguage(doc);
      this.markSaved(doc, entry.saved ?? entry.text, undefined, entry.saved === undefined ? null : entry.form);
      if (entry.savedMeta !== undefined) this.savedMeta.set(doc.id, entry.savedMeta);
      this.docs.push(doc);
      this.computeDirty(doc);
      this.activate(doc);
    },
  },
  install(app) {
    app.closed = [];
    app.addCommands({
      'file.closeAll': () => app.closeAll(),
      'file.reopen': () => app.reopenClosed(),
    });
  },
};
