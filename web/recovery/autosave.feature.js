// Autosave: dirty documents that have a file are saved on a timer and when
// the window loses the focus, never over a file that changed on disk and
// never when the text holds characters its encoding cannot store.

import { readSetting, setSetting } from '../shell/settings.js';
import { fieldApplier, settingOf } from '../shell/setting-table.js';
import { hasFile } from '../documents/doc-model.js';
import { changedOnDisk, knowsDiskVersion } from '../documents/disk-stamp.js';
import { unsavableChars } from '../documents/disk-form.js';

export const AUTOSAVE_MAX_MINUTES = settingOf('autosaveMinutes').max;

/** Minutes as the setting keeps them: a whole number from 0 to 120. */
export function autosaveMinutesOf(value) {
  const n = Math.round(Number(value));
  return Number.isFinite(n) ? Math.min(AUTOSAVE_MAX_MINUTES, Math.max(0, n)) : 0;
}

/** Dirty documents with a file, saved on a timer and when the window loses the focus. */
class Autosave {
  #ctx;
  #minutes;
  #timer = 0;
  #onBlur = () => {
    if (this.autosaveOnBlur) this.autosaveTick();
  };

  constructor(ctx) {
    this.#ctx = ctx;
    this.#minutes = readSetting('autosaveMinutes');
    /** Whether leaving the window saves; the settings dialog sets it. */
    this.autosaveOnBlur = readSetting('autosaveOnBlur');
  }

  /** The minutes between two passes; 0 is off. */
  get autosaveMinutes() {
    return this.#minutes;
  }

  /** The timer of the passes, or 0. */
  get autosaveTimer() {
    return this.#timer;
  }

  startAutosave() {
    clearInterval(this.#timer);
    this.#timer = 0;
    if (this.#minutes > 0) this.#timer = setInterval(() => this.autosaveTick(), this.#minutes * 60000);
  }

  /** Once running: the timer, and the save when the window loses the focus. */
  start() {
    this.startAutosave();
    window.addEventListener('blur', this.#onBlur);
  }

  setAutosaveMinutes(minutes) {
    this.#minutes = autosaveMinutesOf(minutes);
    setSetting('autosaveMinutes', this.#minutes);
    this.startAutosave();
  }

  /** One autosave pass; answers how many documents it saved. */
  async autosaveTick() {
    const ctx = this.#ctx;
    if (document.querySelector('.overlay') || ctx.saving.savesUnderWay()) return 0;
    let count = 0;
    for (const doc of [...ctx.workbench.docs]) {
      if (!doc.dirty || doc.temp || doc.viewer || doc.hex || !hasFile(doc)) continue;
      if (doc.isClone && ctx.panes.twinOf(doc)) continue;
      if (ctx.saving.isSaving(doc)) continue;
      let info = null;
      try {
        info = await doc.vfs.stat([...doc.path, doc.name]);
      } catch {
        info = null;
      }
      if (!info || info.isDir) continue;
      if (knowsDiskVersion(doc) && changedOnDisk(doc, info)) continue; // changed on disk: never overwritten
      if (!ctx.workbench.docs.includes(doc) || !doc.dirty || ctx.saving.isSaving(doc)) continue;
      // Characters the encoding cannot store wait for a save that asks.
      if (unsavableChars(doc.editor.getValue(), doc, ctx.documents.baselineOf(doc)).count) continue;
      if (await ctx.saving.saveDoc(doc, true)) count += 1;
    }
    return count;
  }

  dispose() {
    clearInterval(this.#timer);
    this.#timer = 0;
    window.removeEventListener('blur', this.#onBlur);
  }
}

export const feature = {
  name: 'autosave',
  requires: ['documents', 'panes', 'saving', 'workbench'],
  create: (ctx) => new Autosave(ctx),
  settings: (autosave) => ({
    autosaveMinutes: { get: () => autosave.autosaveMinutes, set: (n) => autosave.setAutosaveMinutes(n) },
    autosaveOnBlur: fieldApplier(autosave, 'autosaveOnBlur', setSetting),
  }),
  start: (autosave) => ({ running: () => autosave.start() }),
};
