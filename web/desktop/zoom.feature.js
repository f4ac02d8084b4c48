// Zoom and the editor font size with their commands, and the top bar's
// zoom box that shows the factor in force.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { COMMAND_TABLE } from '../shell/command-table.js';
import { settingOf } from '../shell/setting-table.js';
import { currentZoom, initZoom, onZoom, setWindowZoom, zoomIn, zoomLabel, zoomOut, zoomReset } from './zoom.js';

export const FONT_MIN = settingOf('fontSize').min;
export const FONT_MAX = settingOf('fontSize').max;
export const FONT_DEFAULT = settingOf('fontSize').default;

export function clampFontSize(size) {
  const n = Math.round(Number(size));
  if (!Number.isFinite(n)) return FONT_DEFAULT;
  return Math.min(FONT_MAX, Math.max(FONT_MIN, n));
}

/** The zoom box, none of it on the page yet: out, the factor (a reset), in. */
function zoomElements() {
  // Out of the tab order, as every top-bar button: Tab never leaves the editor.
  const button = (cls, text) => makeElement('button', { cls, text, attrs: { type: 'button', tabindex: '-1' } });
  const zoomOutBtn = button('zoom-btn', '−');
  const zoomPctBtn = button('zoom-pct');
  const zoomInBtn = button('zoom-btn', '+');
  const zoomBox = makeElement('div', { cls: 'tb-zoom', attrs: { role: 'group' } }, zoomOutBtn, zoomPctBtn, zoomInBtn);
  return { zoomBox, zoomOutBtn, zoomPctBtn, zoomInBtn };
}

function refreshZoomBox(box, factor) {
  box.zoomPctBtn.textContent = zoomLabel(factor);
  box.zoomBox.classList.toggle('zoomed', factor !== 1);
}

// The key map last built, as "keymap-changed" hands it over, or null before the first.
function tipOf(keys, id) {
  const command = keys?.commandOf(id);
  const title = command ? command.title : translate(COMMAND_TABLE.find((c) => c.id === id).title);
  const combos = keys ? keys.keymap.keysFor(id) : [];
  return combos.length ? `${title} (${combos.join(' / ')})` : title;
}

/** The editors' font size and the zoom box. */
class Zoom {
  #ctx;
  #fontSize;
  // the key map last built, for the buttons' tips
  #keys = null;
  #unwatch;
  #elements = null;

  constructor(ctx) {
    this.#ctx = ctx;
    // Read without a range check: a stored size outside the limits is used until the first change.
    this.#fontSize = readSetting('fontSize');
    this.#unwatch = onZoom((factor) => refreshZoomBox(this.#box, factor));
  }

  // The zoom box's elements, made on first use.
  get #box() {
    return (this.#elements ??= zoomElements());
  }

  /** Where the zoom box goes on the page. */
  parts() {
    return [{ place: 'top-right', order: 40, el: this.#box.zoomBox }];
  }

  /** The editors' font size in pixels. */
  get fontSize() {
    return this.#fontSize;
  }

  /** Sets the editor font size of every open editor and stores it. */
  setFont(size) {
    this.#fontSize = clampFontSize(size);
    setSetting('fontSize', this.#fontSize);
    for (const doc of this.#ctx.workbench.docs) doc.editor.setFontSize(this.#fontSize);
  }

  /** The layout step: the zoom box shows the factor, its buttons zoom. */
  mount() {
    const { zoomOutBtn, zoomInBtn, zoomPctBtn } = this.#box;
    refreshZoomBox(this.#box, currentZoom());
    zoomOutBtn.addEventListener('click', () => zoomOut());
    zoomInBtn.addEventListener('click', () => zoomIn());
    zoomPctBtn.addEventListener('click', () => zoomReset());
    this.#updateTips();
  }

  /** A new key map: the zoom buttons' tips name its combos. */
  keymapChanged(keys) {
    this.#keys = keys;
    this.#updateTips();
  }

  // The zoom buttons' tooltips: the command titles with their combos in the key map last built.
  #updateTips() {
    const { zoomOutBtn, zoomInBtn, zoomPctBtn } = this.#box;
    const pairs = [
      [zoomOutBtn, 'zoom.out'],
      [zoomInBtn, 'zoom.in'],
      [zoomPctBtn, 'zoom.reset'],
    ];
    for (const [btn, id] of pairs) btn.title = tipOf(this.#keys, id);
  }

  dispose() {
    this.#unwatch();
  }
}

export const feature = {
  name: 'zoom',
  requires: ['workbench'],
  create: (ctx) => new Zoom(ctx),
  settings: (zoom) => ({
    fontSize: { get: () => zoom.fontSize, set: (n) => zoom.setFont(n) },
    zoom: { get: () => currentZoom(), set: (factor) => setWindowZoom(factor) },
  }),
  commands: (zoom) => ({
    'zoom.in': () => zoomIn(),
    'zoom.out': () => zoomOut(),
    'zoom.reset': () => zoomReset(),
    'font.in': () => zoom.setFont(zoom.fontSize + 1),
    'font.out': () => zoom.setFont(zoom.fontSize - 1),
    'font.reset': () => zoom.setFont(FONT_DEFAULT),
  }),
  parts: (zoom) => zoom.parts(),
  listeners: (zoom) => ({ 'keymap-changed': (keys) => zoom.keymapChanged(keys) }),
  start: (zoom) => ({
    skin: () => initZoom(),
    layout: () => zoom.mount(),
  }),
};
