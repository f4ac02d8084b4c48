// The minimap of each view: on or off, its width and grip, and which engine
// it follows. The canvas itself is in minimap.js.

import { translate } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier, settingOf } from '../shell/setting-table.js';
import { Minimap } from './minimap.js';
import { showContextMenu } from '../ui/menus.js';

export const MINIMAP_MIN_WIDTH = settingOf('minimapWidth').min;

/** The widest the minimap may be dragged: half the host or half the window, never below 60. */
export function minimapMaxWidth(hostWidth, windowWidth) {
  return Math.max(MINIMAP_MIN_WIDTH, Math.min(hostWidth / 2, windowWidth / 2));
}

/** A dragged width within its bounds. */
export function clampMinimapWidth(width, hostWidth, windowWidth) {
  return Math.min(minimapMaxWidth(hostWidth, windowWidth), Math.max(MINIMAP_MIN_WIDTH, width));
}

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

/** The minimaps of the two views. */
class Minimaps {
  #ctx;
  #width;

  constructor(ctx) {
    this.#ctx = ctx;
    /** Whether the views show their minimaps (the editor menu reads it; a test sets it). */
    this.minimapOn = readSetting('minimap');
    this.#width = readSetting('minimapWidth');
  }

  /** The minimaps' width in pixels, as last dragged. */
  get minimapWidth() {
    return this.#width;
  }

  #menu(x, y) {
    return showContextMenu([{ title: translate('Remove preview'), run: () => this.#ctx.emit('run-command', 'view.minimap') }], x, y);
  }

  toggleMinimap() {
    this.minimapOn = !this.minimapOn;
    setSetting('minimap', this.minimapOn);
    this.syncMinimaps();
    this.#ctx.toast(this.minimapOn ? translate('Minimap on') : translate('Minimap off'));
  }

  syncMinimapForPane(index) {
    const ctx = this.#ctx;
    const pane = ctx.workbench.panes[index];
    if (!pane) return;
    if (!pane.minimap) {
      pane.minimap = new Minimap();
      pane.minimap.listenContextMenu();
      pane.minimap.onContextMenu = (x, y) => this.#menu(x, y);
      this.#setupGrip(pane);
    }
    const doc = pane.active;
    const guest = ctx.panes.paneGuest;
    const occupied = !!(guest && guest.pane === index);
    const on = !!(this.minimapOn && doc && !isViewer(doc) && !occupied && doc.editor);
    if (on) {
      if (pane.grip.parentNode !== pane.host) pane.host.append(pane.grip);
      if (pane.minimap.el.parentNode !== pane.host) pane.host.append(pane.minimap.el);
    }
    pane.host.classList.toggle('has-minimap', on);
    this.#applyWidth(pane);
    pane.minimap.bind(on ? doc.editor : null);
    if (on) pane.minimap.refresh();
  }

  syncMinimaps() {
    for (let i = 0; i < this.#ctx.workbench.panes.length; i++) this.syncMinimapForPane(i);
  }

  /** A document's text changed: the minimap of its view draws it again. */
  changed(doc) {
    this.#ctx.workbench.panes[doc.pane === 1 ? 1 : 0]?.minimap?.changed();
  }

  /** The canvas paints with the skin's colours: a preview, the designer and the gallery change them without selecting a skin. */
  themeChanged() {
    for (const pane of this.#ctx.workbench.panes) pane.minimap?.themeChanged();
  }

  #applyWidth(pane) {
    const w = Math.round(this.#width);
    pane.host.style.setProperty('--minimap-w', `${w}px`);
    pane.grip.style.right = `${w - 4}px`;
  }

  #setupGrip(pane) {
    const grip = pane.grip;
    grip.title = translate('Drag to resize the minimap');
    let dragging = null;
    grip.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      dragging = e.pointerId;
      try {
        grip.setPointerCapture?.(e.pointerId);
      } catch {
        // a synthetic pointer cannot be captured
      }
    });
    grip.addEventListener('pointermove', (e) => {
      if (dragging === null) return;
      const box = pane.host.getBoundingClientRect();
      this.#width = clampMinimapWidth(box.right - e.clientX, box.width, globalThis.innerWidth || box.width);
      for (const p of this.#ctx.workbench.panes) this.#applyWidth(p);
    });
    const end = () => {
      if (dragging === null) return;
      dragging = null;
      setSetting('minimapWidth', this.#width);
      this.syncMinimaps();
    };
    grip.addEventListener('pointerup', end);
    grip.addEventListener('pointercancel', end);
  }

  dispose() {
    for (const pane of this.#ctx.workbench.panes) pane.minimap?.dispose();
  }
}

export const feature = {
  name: 'minimap',
  requires: ['panes', 'workbench'],
  create: (ctx) => new Minimaps(ctx),
  settings: (minimap) => ({
    minimap: flagApplier(
      () => minimap.minimapOn,
      () => minimap.toggleMinimap(),
    ),
  }),
  listeners: (minimap) => ({
    // Whatever a view shows, its minimap follows.
    'pane-shown': (index) => minimap.syncMinimapForPane(index),
    empty: () => minimap.syncMinimaps(),
    'engine-switched': () => minimap.syncMinimaps(),
    'doc-changed': ({ doc }) => minimap.changed(doc),
    'skin-applied': () => minimap.themeChanged(),
  }),
  commands: (minimap) => ({
    'view.minimap': () => minimap.toggleMinimap(),
  }),
};
