// Zoom and the editor font size as controller methods and commands, and the
// top bar's zoom box that shows the factor in force.

import { translate } from '../i18n/index.js';
import { readSetting, setSetting } from './settings.js';
import { COMMAND_TABLE } from './command-table.js';
import { settingOf } from './setting-table.js';
import { currentZoom, initZoom, onZoom, setWindowZoom, zoomIn, zoomLabel, zoomOut, zoomReset } from './zoom.js';

export const FONT_MIN = settingOf('fontSize').min;
export const FONT_MAX = settingOf('fontSize').max;
export const FONT_DEFAULT = settingOf('fontSize').default;

export function clampFontSize(size) {
  const n = Math.round(Number(size));
  if (!Number.isFinite(n)) return FONT_DEFAULT;
  return Math.min(FONT_MAX, Math.max(FONT_MIN, n));
}

function refreshZoomBox(app, factor) {
  if (app.zoomPctBtn) app.zoomPctBtn.textContent = zoomLabel(factor);
  if (app.zoomBox) app.zoomBox.classList.toggle('zoomed', factor !== 1);
}

// The key map last built, as "keymap-changed" hands it over, or null before the first.
function tipOf(keys, id) {
  const command = keys?.commandOf(id);
  const title = command ? command.title : translate(COMMAND_TABLE.find((c) => c.id === id).title);
  const combos = keys ? keys.keymap.keysFor(id) : [];
  return combos.length ? `${title} (${combos.join(' / ')})` : title;
}

export const feature = {
  name: 'zoom',
  methods: {
    /** Sets the editor font size of every open editor and stores it. */
    setFont(size) {
      this.fontSize = clampFontSize(size);
      setSetting('fontSize', this.fontSize);
      for (const doc of this.docs) doc.editor.setFontSize(this.fontSize);
    },

    /** The zoom buttons' tooltips: the command titles with their combos in the key map last built. */
    updateZoomTips() {
      const pairs = [
        [this.zoomOutBtn, 'zoom.out'],
        [this.zoomInBtn, 'zoom.in'],
        [this.zoomPctBtn, 'zoom.reset'],
      ];
      for (const [btn, id] of pairs) if (btn) btn.title = tipOf(this.zoomKeys, id);
    },
  },
  install(app) {
    // Read without a range check: a stored size outside the limits is used until the first change.
    app.fontSize = readSetting('fontSize');
    app.zoomKeys = null;
    app.addSettings({
      fontSize: { get: () => app.fontSize, set: (n) => app.setFont(n) },
      zoom: { get: () => currentZoom(), set: (factor) => setWindowZoom(factor) },
    });
    app.addCommands({
      'zoom.in': () => zoomIn(),
      'zoom.out': () => zoomOut(),
      'zoom.reset': () => zoomReset(),
      'font.in': () => app.setFont(app.fontSize + 1),
      'font.out': () => app.setFont(app.fontSize - 1),
      'font.reset': () => app.setFont(FONT_DEFAULT),
    });
    app.onStart('skin', () => initZoom());
    app.onStart('layout', () => {
      refreshZoomBox(app, currentZoom());
      app.zoomOutBtn?.addEventListener('click', () => zoomOut());
      app.zoomInBtn?.addEventListener('click', () => zoomIn());
      app.zoomPctBtn?.addEventListener('click', () => zoomReset());
      app.updateZoomTips();
    });
    app.addDisposer(onZoom((factor) => refreshZoomBox(app, factor)));
    app.on('keymap-changed', (keys) => {
      app.zoomKeys = keys;
      app.updateZoomTips();
    });
  },
};
