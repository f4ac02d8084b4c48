// The workspace on the controller: the folder opened as a side tree, kept
// with its open folders, the sidebar's visibility and width across starts,
// and the file index "Go to anything" searches.

import { translate } from '../i18n/index.js';
import { isNative } from '../shell/native.js';
import { getSetting, readSetting, setSetting } from '../shell/settings.js';
import { settingOf } from '../shell/setting-table.js';
import { fileDialog } from '../documents/file-dialog.js';
import { takeRenamedStamp } from '../documents/disk-stamp.js';
import { WorkspaceTree } from './tree.js';
import {
  WS_MAX_DEPTH,
  WS_MAX_FILES,
  buildStreamedIndex,
  buildWorkspaceIndex,
  ignoredFolders,
  validateWorkspace,
  workspaceDisplayPath,
  workspaceKey,
} from './workspace.js';

export const WS_DEFAULT_WIDTH = 260;
export const WS_MIN_WIDTH = settingOf('wsWidth').min;

/** The widest the sidebar may be: half the window, held between 200 and 600. */
export function wsMaxWidth(windowWidth) {
  const half = Math.floor((windowWidth > 0 ? windowWidth : 2400) / 2);
  return Math.min(600, Math.max(200, half));
}

export function clampWsWidth(width, windowWidth) {
  const w = Number.isFinite(width) ? width : WS_DEFAULT_WIDTH;
  return Math.round(Math.max(WS_MIN_WIDTH, Math.min(wsMaxWidth(windowWidth), w)));
}

const startsWith = (list, head) => list.length >= head.length && head.every((s, i) => list[i] === s);

export const feature = {
  name: 'workspace',
  requires: ['context-menus', 'documents', 'opening', 'outline', 'panes'],
  methods: {
    async openWorkspaceCmd() {
      if (!isNative()) {
        this.toast(translate('A workspace needs the desktop app.'), 'error');
        return;
      }
      const start = this.ws ? { drive: this.ws.drive, path: this.ws.path } : undefined;
      const chosen = await fileDialog({ title: translate('Open a folder as a workspace'), mode: 'folder', start });
      if (!chosen) return;
      const path = [...chosen.path];
      const drive = chosen.vfs.drive;
      await this.setWorkspace({ drive, path, name: path.length ? path[path.length - 1] : `${drive}:` });
    },

    async setWorkspace(record, announce = true, store = true) {
      const ws = record ? validateWorkspace(record) : null;
      this.ws = ws;
      if (store) setSetting('workspace', ws);
      this.wsIndex = [];
      this.applyWsPane(this.wsPaneOn);
      await this.wsPanel.setWorkspace(ws);
      if (ws) {
        this.statusWs.hidden = false;
        this.statusWs.textContent = ws.name;
        this.statusWs.title = translate('Workspace: {path}', { path: workspaceDisplayPath(ws) }) + ' — ' + translate('click to show or hide the sidebar');
        if (announce) this.toast(translate('Workspace: {name}', { name: ws.name }));
        this.buildWsIndex();
      } else {
        this.statusWs.hidden = true;
        this.statusWs.textContent = '';
        this.statusWs.title = '';
      }
    },

    async buildWsIndex() {
      const ws = this.ws;
      if (!ws) return;
      const key = workspaceKey(ws);
      const fs = this.documents.nativeFs(ws.drive);
      let index;
      try {
        const walk = (onBatch, cancelled) =>
          fs.walkIndex(ws.path, { maxFiles: WS_MAX_FILES, maxDepth: WS_MAX_DEPTH, skip: ignoredFolders, onBatch, cancelled });
        // A layer without the walk, or a back end that turns it away, is
        // listed folder by folder instead.
        if (typeof fs.walkIndex === 'function') index = await buildStreamedIndex(walk, ws, { maxFiles: WS_MAX_FILES }).catch(() => null);
        if (!index) {
          const listMany = typeof fs.listMany === 'function' ? (folders) => fs.listMany(folders) : null;
          index = await buildWorkspaceIndex((folder) => fs.list(folder), ws, { maxFiles: WS_MAX_FILES, listMany });
        }
      } catch {
        index = [];
      }
      if (workspaceKey(this.ws) === key) this.wsIndex = index;
    },

    saveWsTree(keys) {
      if (!this.ws) return;
      this.ws = { ...this.ws, expanded: [...keys] };
      setSetting('workspace', this.ws);
    },

    async closeWorkspace() {
      const ws = this.ws;
      if (!ws) return;
      await this.setWorkspace(null, false);
      this.toast(translate('Workspace closed: {name}', { name: ws.name }));
    },

    toggleWorkspacePane() {
      if (!this.ws) {
        this.toast(translate('No folder is open. Files > Open folder... starts a workspace.'));
        return;
      }
      this.wsPaneOn = !this.wsPaneOn;
      setSetting('workspacePane', this.wsPaneOn);
      this.applyWsPane(this.wsPaneOn);
      if (this.wsPaneOn) this.wsPanel.focus();
    },

    applyWsPane(show) {
      const tree = !!(this.ws && show);
      if (!tree) this.wsPanel.release();
      this.wsPanel.el.hidden = !tree;
      const outline = !!(this.outlineOn && this.outlinePanel);
      if (!outline) this.outlinePanel?.release?.();
      if (this.outlinePanel?.el) this.outlinePanel.el.hidden = !outline;
      const column = tree || outline;
      this.sideCol.hidden = !column;
      this.mainRow.classList.toggle('has-ws', column);
      this.applyWsWidth();
      if (outline) this.scheduleOutline();
    },

    applyWsWidth() {
      this.wsWidth = clampWsWidth(this.wsWidth, globalThis.innerWidth || 0);
      this.root.style.setProperty('--ws-w', `${this.wsWidth}px`);
      this.mainRow.style.setProperty('--ws-w', `${this.wsWidth}px`);
    },

    /** Open documents on the workspace's drive in the folder or below it (with a name: that file only). */
    docsInside(folder, name = null) {
      if (!this.ws) return [];
      return this.docs.filter((d) => {
        if (d.drive !== this.ws.drive || !Array.isArray(d.path) || !d.vfs) return false;
        if (name !== null) return d.name === name && d.path.length === folder.length && startsWith(d.path, folder);
        return startsWith(d.path, folder);
      });
    },

    openDocsInside(folder, name = null) {
      return this.docsInside(folder, name).length;
    },

    setupWorkspaceGrip() {
      const grip = this.wsGrip;
      let from = null;
      const move = (e) => {
        if (!from) return;
        this.wsWidth = from.width + (e.clientX - from.x);
        this.applyWsWidth();
      };
      const up = () => {
        if (!from) return;
        from = null;
        grip.classList.remove('dragging');
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        setSetting('wsWidth', this.wsWidth);
      };
      grip.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        from = { x: e.clientX, width: this.wsWidth };
        grip.classList.add('dragging');
        window.addEventListener('pointermove', move);
        window.addEventListener('pointerup', up);
      });
      grip.addEventListener('dblclick', () => {
        this.wsWidth = WS_DEFAULT_WIDTH;
        this.applyWsWidth();
        setSetting('wsWidth', this.wsWidth);
      });
      this.onWindowResize = () => this.applyWsWidth();
      window.addEventListener('resize', this.onWindowResize);
      this.addDisposer(() => {
        up();
        window.removeEventListener('resize', this.onWindowResize);
      });
    },

    async openFromTree(path) {
      if (!this.ws) return;
      await this.openNativeFile(this.documents.nativeFs(this.ws.drive), path.slice(0, -1), path[path.length - 1]);
      await this.wsPanel.revealFile(path);
    },

    // Tabs at or below a renamed path take the new one; their text, dirty
    // state and undo stay as they are.
    async wsRenamed(from, to) {
      if (!this.ws) return;
      const moved = [];
      for (const doc of this.docs) {
        if (doc.drive !== this.ws.drive || !doc.vfs || !Array.isArray(doc.path)) continue;
        const full = [...doc.path, doc.name];
        if (!startsWith(full, from)) continue;
        const path = [...to, ...full.slice(from.length)];
        doc.path = path.slice(0, -1);
        doc.name = path[path.length - 1];
        this.panes.updateTab(doc);
        moved.push(doc);
      }
      this.panes.updateTitle();
      this.emit('session-changed');
      // The rename moved each file's status-change time: not a change of its text.
      await Promise.all(moved.map(async (doc) => takeRenamedStamp(doc, await doc.vfs.stat([...doc.path, doc.name]).catch(() => null))));
    },
  },
  install(app) {
    // The side column is laid out again when the outline in it comes or goes.
    app.on('layout-side', () => app.applyWsPane(app.wsPaneOn !== false));
    app.ws = null;
    app.wsWidth = readSetting('wsWidth');
    app.wsIndex = [];
    app.wsPaneOn = readSetting('workspacePane');
    // Read at the start only, so the dialog changes the stored value alone.
    app.addSettings({ workspaceReopen: { get: () => readSetting('workspaceReopen'), set: (on) => setSetting('workspaceReopen', on) } });
    app.onWindowResize = null;
    app.wsPanel = new WorkspaceTree(
      {
        openFile: (path) => app.openFromTree(path),
        stateChanged: (keys) => app.saveWsTree(keys),
        copyPath: (text) => app.copyText(text, text),
        filesChanged: () => app.buildWsIndex(),
        openDocsInside: (folder, name) => app.openDocsInside(folder, name),
        removed: (folder, name) => app.emit('files-removed', app.docsInside(folder, name)),
        renamed: (from, to) => app.wsRenamed(from, to),
      },
      () => app.closeWorkspace(),
      (drive) => app.documents.nativeFs(drive),
    );
    app.sideCol.prepend(app.wsPanel.el);

    app.onStart('layout', () => {
      app.statusWs.hidden = true;
      app.applyWsPane(app.wsPaneOn);
    });
    app.onStart('workspace', async () => {
      app.applyWsWidth();
      if (readSetting('workspaceReopen')) {
        const stored = validateWorkspace(getSetting('workspace'));
        if (stored) {
          try {
            await app.setWorkspace(stored, false, false);
          } catch {
            // a folder that is gone leaves the sidebar closed
          }
        }
      }
      app.statusWs.addEventListener('click', () => app.toggleWorkspacePane());
      app.setupWorkspaceGrip();
    });
    app.on('open-folder', (record) => {
      app.setWorkspace({ drive: record.drive, path: [...record.path], name: record.name }, true).catch(() => {});
    });
    app.addCommands({
      'workspace.open': () => app.openWorkspaceCmd(),
      'workspace.toggle': () => app.toggleWorkspacePane(),
      'workspace.refresh': () => app.wsPanel.refresh(),
      'workspace.close': () => app.closeWorkspace(),
    });
  },
};
