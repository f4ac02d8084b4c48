// The minimap of each view: on or off, its width and grip, and which engine
// it follows. The canvas itself is in minimap.js.

import { translate } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier, settingOf } from '../shell/setting-table.js';
import { Minimap } from './minimap.js';
import { showContextMenu } from '../shell/menus.js';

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

export const feature = {
  name: 'minimap',
  requires: ['panes', 'workbench'],
  methods: {
    minimapMenu(x, y) {
      return showContextMenu([{ title: translate('Remove preview'), run: () => this.emit('run-command', 'view.minimap') }], x, y);
    },

    toggleMinimap() {
      this.minimapOn = !this.minimapOn;
      setSetting('minimap', this.minimapOn);
      this.syncMinimaps();
      this.toast(this.minimapOn ? translate('Minimap on') : translate('Minimap off'));
    },

    syncMinimapForPane(index) {
      const pane = this.workbench.panes[index];
      if (!pane) return;
      if (!pane.minimap) {
        pane.minimap = new Minimap();
        pane.minimap.listenContextMenu();
        pane.minimap.onContextMenu = (x, y) => this.minimapMenu(x, y);
        this.setupMinimapGrip(pane);
      }
      const doc = pane.active;
      const occupied = !!(this.panes.paneGuest && this.panes.paneGuest.pane === index);
      const on = !!(this.minimapOn && doc && !isViewer(doc) && !occupied && doc.editor);
      if (on) {
        if (pane.grip.parentNode !== pane.host) pane.host.append(pane.grip);
        if (pane.minimap.el.parentNode !== pane.host) pane.host.append(pane.minimap.el);
      }
      pane.host.classList.toggle('has-minimap', on);
      this.applyMinimapWidth(pane);
      pane.minimap.bind(on ? doc.editor : null);
      if (on) pane.minimap.refresh();
    },

    syncMinimaps() {
      for (let i = 0; i < this.workbench.panes.length; i++) this.syncMinimapForPane(i);
    },

    applyMinimapWidth(pane) {
      const w = Math.round(this.minimapWidth);
      pane.host.style.setProperty('--minimap-w', `${w}px`);
      pane.grip.style.right = `${w - 4}px`;
    },

    setupMinimapGrip(pane) {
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
        this.minimapWidth = clampMinimapWidth(box.right - e.clientX, box.width, globalThis.innerWidth || box.width);
        for (const p of this.workbench.panes) this.applyMinimapWidth(p);
      });
      const end = () => {
        if (dragging === null) return;
        dragging = null;
        setSetting('minimapWidth', this.minimapWidth);
        this.syncMinimaps();
      };
      grip.addEventListener('pointerup', end);
      grip.addEventListener('pointercancel', end);
    },
  },

  install(app) {
    app.minimapOn = readSetting('minimap');
    app.addSettings({
      minimap: flagApplier(
        () => app.minimapOn,
        () => app.toggleMinimap(),
      ),
    });
    app.minimapWidth = readSetting('minimapWidth');

    // Whatever a view shows, its minimap follows.
    app.on('pane-shown', (index) => app.syncMinimapForPane(index));
    app.on('empty', () => app.syncMinimaps());
    app.on('engine-switched', () => app.syncMinimaps());
    app.on('doc-changed', ({ doc }) => app.workbench.panes[doc.pane === 1 ? 1 : 0]?.minimap?.changed());
    // The canvas paints with the skin's colours: a preview, the designer and the
    // gallery change them without selecting a skin.
    app.on('skin-applied', () => {
      for (const pane of app.workbench.panes) pane.minimap?.themeChanged();
    });
    app.addDisposer(() => {
      for (const pane of app.workbench.panes) pane.minimap?.dispose();
    });

    app.addCommands({
      'view.minimap': () => app.toggleMinimap(),
    });
  },
};
