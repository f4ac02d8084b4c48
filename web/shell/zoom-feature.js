// Zoom and the editor font size as controller methods and commands, and the
// top bar's zoom box that shows the factor in force.

import { translate } from '../i18n/index.js';
import { setSetting } from './settings.js';
import { currentZoom, initZoom, onZoom, zoomIn, zoomLabel, zoomOut, zoomReset } from './zoom.js';

export const FONT_MIN = 8;
export const FONT_MAX = 48;
export const FONT_DEFAULT = 15;

export function clampFontSize(size) {
  const n = Math.round(Number(size));
  if (!Number.isFinite(n)) return FONT_DEFAULT;
  return Math.min(FONT_MAX, Math.max(FONT_MIN, n));
}

const ZOOM_COMMANDS = [
  { id: 'zoom.in', title: 'Zoom in', keys: ['Ctrl+=', 'Ctrl++', 'Ctrl+Shift++', 'Ctrl+Shift+='], run: () => zoomIn() },
  { id: 'zoom.out', title: 'Zoom out', keys: ['Ctrl+-', 'Ctrl+Shift+_'], run: () => zoomOut() },
  { id: 'zoom.reset', title: 'Reset zoom (100%)', keys: ['Ctrl+0'], run: () => zoomReset() },
];

function refreshZoomBox(app, factor) {
  if (app.zoomPctBtn) app.zoomPctBtn.textContent = zoomLabel(factor);
  if (app.zoomBox) app.zoomBox.classList.toggle('zoomed', factor !== 1);
}

function tipOf(app, id) {
  const command = app.cmdById?.get(id);
  const title = command ? command.title : translate(ZOOM_COMMANDS.find((c) => c.id === id).title);
  const combos = app.keymap ? app.keymap.keysFor(id) : [];
  return combos.length ? `${title} (${combos.join(' / ')})` : title;
}

export const feature = {
  name: 'zoom',
  requires: ['commands', 'editor'],
  methods: {
    /** Sets the editor font size of every open editor and stores it. */
    setFont(size) {
      this.fontSize = clampFontSize(size);
      setSetting('fontSize', this.fontSize);
      for (const doc of this.docs) doc.editor.setFontSize(this.fontSize);
    },

    /** The zoom buttons' tooltips: the command titles with their combos. */
    updateZoomTips() {
      const pairs = [
        [this.zoomOutBtn, 'zoom.out'],
        [this.zoomInBtn, 'zoom.in'],
        [this.zoomPctBtn, 'zoom.reset'],
      ];
      for (const [btn, id] of pairs) if (btn) btn.title = tipOf(this, id);
    },
  },
  install(app) {
    // Read without a range check: a stored size outside the limits is used until the first change.
    app.addCommands(() => [
      ...ZOOM_COMMANDS.map((c) => ({ ...c, menu: 'View' })),
      { id: 'font.in', title: 'Larger editor font', menu: 'View', keys: ['Ctrl+Alt+=', 'Ctrl+Num+'], run: () => app.setFont(app.fontSize + 1) },
      { id: 'font.out', title: 'Smaller editor font', menu: 'View', keys: ['Ctrl+Alt+-', 'Ctrl+Num-'], run: () => app.setFont(app.fontSize - 1) },
      { id: 'font.reset', title: 'Reset editor font', menu: 'View', keys: ['Ctrl+Alt+0'], run: () => app.setFont(FONT_DEFAULT) },
    ]);
    app.onStart('skin', () => initZoom());
    app.onStart('layout', () => {
      refreshZoomBox(app, currentZoom());
      app.zoomOutBtn?.addEventListener('click', () => zoomOut());
      app.zoomInBtn?.addEventListener('click', () => zoomIn());
      app.zoomPctBtn?.addEventListener('click', () => zoomReset());
      app.updateZoomTips();
    });
    app.addDisposer(onZoom((factor) => refreshZoomBox(app, factor)));
    app.on('keymap-changed', () => app.updateZoomTips());
  },
};
