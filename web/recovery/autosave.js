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

export const feature = {
  name: 'autosave',
  requires: ['documents', 'panes', 'saving'],
  methods: {
    startAutosave() {
      clearInterval(this.autosaveTimer);
      this.autosaveTimer = 0;
      if (this.autosaveMinutes > 0) this.autosaveTimer = setInterval(() => this.autosaveTick(), this.autosaveMinutes * 60000);
    },

    setAutosaveMinutes(minutes) {
      this.autosaveMinutes = autosaveMinutesOf(minutes);
      setSetting('autosaveMinutes', this.autosaveMinutes);
      this.startAutosave();
    },

    /** One autosave pass; answers how many documents it saved. */
    async autosaveTick() {
      if (document.querySelector('.overlay') || this.saving.savesUnderWay()) return 0;
      let count = 0;
      for (const doc of [...this.docs]) {
        if (!doc.dirty || doc.temp || doc.viewer || doc.hex || !hasFile(doc)) continue;
        if (doc.isClone && this.panes.twinOf(doc)) continue;
        if (this.saving.isSaving(doc)) continue;
        let info = null;
        try {
          info = await doc.vfs.stat([...doc.path, doc.name]);
        } catch {
          info = null;
        }
        if (!info || info.isDir) continue;
        if (knowsDiskVersion(doc) && changedOnDisk(doc, info)) continue; // changed on disk: never overwritten
        if (!this.docs.includes(doc) || !doc.dirty || this.saving.isSaving(doc)) continue;
        // Characters the encoding cannot store wait for a save that asks.
        if (unsavableChars(doc.editor.getValue(), doc, this.documents.baselineOf(doc)).count) continue;
        if (await this.saving.saveDoc(doc, true)) count += 1;
      }
      return count;
    },
  },

  install(app) {
    app.autosaveMinutes = readSetting('autosaveMinutes');
    app.autosaveOnBlur = readSetting('autosaveOnBlur');
    app.addSettings({
      autosaveMinutes: { get: () => app.autosaveMinutes, set: (n) => app.setAutosaveMinutes(n) },
      autosaveOnBlur: fieldApplier(app, 'autosaveOnBlur', setSetting),
    });
    app.autosaveTimer = 0;
    app.onBlurAutosave = () => {
      if (app.autosaveOnBlur) app.autosaveTick();
    };
    app.onStart('running', () => {
      app.startAutosave();
      window.addEventListener('blur', app.onBlurAutosave);
    });
    app.addDisposer(() => {
      clearInterval(app.autosaveTimer);
      app.autosaveTimer = 0;
      window.removeEventListener('blur', app.onBlurAutosave);
    });
  },
};
