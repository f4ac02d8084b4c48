// Closing tabs with the question about unsaved changes, the same question
// for every document at once, and reopening the last closed tabs.

import { translate } from '../i18n/index.js';
import { showChoice } from '../shell/dialogs.js';
import { paneOf } from '../workbench/panes.feature.js';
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
  #ctx;
  // the last closed tabs, oldest first, at most CLOSED_MAX
  #closed = [];
  #memory = new MemoryRelease();

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** The page stops: no collection comes after it. */
  dispose() {
    this.#memory.dispose();
  }

  async closeDoc(doc) {
    const ctx = this.#ctx;
    ctx.emit('before-close', doc);
    if (!ctx.workbench.docs.includes(doc)) return;
    if (doc.dirty && !ctx.panes.twinOf(doc)) {
      const answer = await askUnsaved(doc);
      if (!answer) return;
      if (answer === 'save' && !(await ctx.saving.saveDoc(doc))) return;
      if (!ctx.workbench.docs.includes(doc)) return;
    }
    const index = paneOf(doc);
    const wasActive = ctx.workbench.active === doc;
    const twin = ctx.panes.twinOf(doc);
    ctx.panes.detachFromPane(doc);
    ctx.workbench.remove(doc);
    if (twin) {
      delete twin.twin;
      delete doc.twin;
      twin.isClone = false;
    } else if (!doc.temp && !doc.viewer && !doc.hex) {
      const saved = ctx.documents.baselineOf(doc);
      this.#closed.push({
        name: doc.name,
        text: doc.editor.getValue(),
        // What the file held, so a tab closed without saving comes back with its changes shown.
        saved: saved === undefined ? undefined : textOf(saved),
        form: formOf(saved),
        readOnly: !!doc.editor.isReadOnly?.(),
        savedMeta: ctx.documents.savedMetaOf(doc),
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
    ctx.panes.normalizePanes();
    if (wasActive) {
      const next = ctx.workbench.panes[index].active || ctx.workbench.panes[1 - index].active || ctx.workbench.panes[0].active;
      if (next) ctx.workbench.activate(next);
      else ctx.panes.renderEmpty();
    } else {
      ctx.workbench.renderTabs();
    }
  }

  // Lets go of a closed document: its viewer, its editor and its records.
  #release(doc) {
    const ctx = this.#ctx;
    doc.viewer?.close?.();
    doc.hex?.close?.();
    doc.editor.dispose();
    ctx.workbench.closed(doc);
    this.#memory.soon(doc.editor);
  }

  async resolveUnsaved() {
    const ctx = this.#ctx;
    for (const doc of [...ctx.workbench.docs]) {
      if (!ctx.workbench.docs.includes(doc) || !doc.dirty) continue;
      if (doc.isClone && ctx.panes.twinOf(doc)) continue;
      ctx.workbench.activate(doc);
      const answer = await askUnsaved(doc);
      if (!answer) return false;
      if (answer === 'save' && !(await ctx.saving.saveDoc(doc))) return false;
    }
    return true;
  }

  async closeAll() {
    const ctx = this.#ctx;
    if (!(await this.resolveUnsaved())) return;
    for (const doc of [...ctx.workbench.docs]) {
      if (doc.pinned || !ctx.workbench.docs.includes(doc)) continue;
      ctx.emit('before-close', doc);
      ctx.workbench.remove(doc);
      const twin = ctx.panes.twinOf(doc);
      if (twin) {
        delete twin.twin;
        twin.isClone = false;
      }
      this.#release(doc);
    }
    ctx.emit('closed-all');
    for (const [index, pane] of ctx.workbench.panes.entries()) {
      if (pane.active && !ctx.workbench.docs.includes(pane.active)) ctx.panes.showInPane(index, ctx.panes.docsIn(index)[0] || null);
    }
    ctx.panes.normalizePanes();
    const last = ctx.workbench.docs[ctx.workbench.docs.length - 1];
    if (last) {
      ctx.workbench.showActive(null);
      ctx.workbench.activate(last);
    } else {
      ctx.panes.renderEmpty();
    }
  }

  /** True when a closed tab can come back. */
  canReopenClosed() {
    return this.#closed.length > 0;
  }

  reopenClosed() {
    const ctx = this.#ctx;
    const entry = this.#closed.pop();
    if (!entry) {
      ctx.toast(translate('No closed tab to reopen.'));
      return;
    }
    const doc = ctx.workbench.newDocument({ ...entry.doc, path: entry.doc.path ? [...entry.doc.path] : undefined, editor: ctx.editor.makeEditor() });
    if (ctx.workbench.focusPane === 1) doc.pane = 1;
    doc.editor.setValue(entry.text);
    if (entry.readOnly) doc.editor.setReadOnly(true);
    ctx.editor.applyDocLanguage(doc);
    ctx.documents.markSaved(doc, entry.saved ?? entry.text, undefined, entry.saved === undefined ? null : entry.form);
    if (entry.savedMeta !== undefined) ctx.documents.setSavedMeta(doc, entry.savedMeta);
    ctx.workbench.add(doc);
    ctx.documents.computeDirty(doc);
    ctx.workbench.activate(doc);
  }
}

export const feature = {
  name: 'closing',
  requires: ['documents', 'editor', 'panes', 'saving', 'workbench'],
  create: (ctx) => new Closing(ctx),
  listeners: (closing) => ({ 'close-doc': (doc) => closing.closeDoc(doc) }),
  commands: (closing) => ({
    'file.closeAll': () => closing.closeAll(),
    'file.reopen': () => closing.reopenClosed(),
  }),
};
