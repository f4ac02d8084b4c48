// The workspace: the folder opened as a side tree, kept
// with its open folders, the sidebar's visibility and width across starts,
// and the file index "Go to anything" searches.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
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

/** The folder opened as a side tree, its file index and the sidebar's place. */
class Workspace {
  #ctx;
  #ws = null;
  #width = readSetting('wsWidth');
  #paneOn = readSetting('workspacePane');
  #panel = null;
  #unwatchGrip = null;
  #elements = null;

  constructor(ctx) {
    this.#ctx = ctx;
    /** The files "Go to anything" searches; a test puts another list there. */
    this.wsIndex = [];
    // Read at the start only, so the dialog changes the stored value alone.
    ctx.addSettings({ workspaceReopen: { get: () => readSetting('workspaceReopen'), set: (on) => setSetting('workspaceReopen', on) } });
  }

  /** The open workspace record, or null. */
  get ws() {
    return this.#ws;
  }

  /** The sidebar's width in pixels. */
  get wsWidth() {
    return this.#width;
  }

  // The sidebar's grip and the status bar's workspace button, made on first use.
  get #el() {
    return (this.#elements ??= {
      // Shown by the style sheet only while the side column is.
      wsGrip: makeElement('div', {
        cls: 'ws-grip',
        attrs: { role: 'separator', 'aria-orientation': 'vertical', title: translate('Drag to resize the sidebar') },
      }),
      statusWs: makeElement('button', { cls: 'st-ws st-lang tb-btn drawn-mark', attrs: { type: 'button' } }),
    });
  }

  /** Where the tree, the grip and the workspace button go on the page. */
  parts() {
    return [
      { place: 'side', order: 10, el: this.wsPanel.el },
      { place: 'main', order: 10, el: this.#el.wsGrip },
      { place: 'status-right', order: 20, el: this.#el.statusWs },
    ];
  }

  /** The side tree, made on first use; it goes first in the side column. */
  get wsPanel() {
    if (this.#panel) return this.#panel;
    const ctx = this.#ctx;
    this.#panel = new WorkspaceTree(
      {
        openFile: (path) => this.openFromTree(path),
        stateChanged: (keys) => this.saveWsTree(keys),
        copyPath: (text) => ctx['context-menus'].copyText(text, text),
        filesChanged: () => this.buildWsIndex(),
        openDocsInside: (folder, name) => this.openDocsInside(folder, name),
        removed: (folder, name) => ctx.emit('files-removed', this.docsInside(folder, name)),
        renamed: (from, to) => this.wsRenamed(from, to),
      },
      () => this.closeWorkspace(),
      (drive) => ctx.documents.nativeFs(drive),
    );
    return this.#panel;
  }

  async openWorkspaceCmd() {
    if (!isNative()) {
      this.#ctx.toast(translate('A workspace needs the desktop app.'), 'error');
      return;
    }
    const start = this.#ws ? { drive: this.#ws.drive, path: this.#ws.path } : undefined;
    const chosen = await fileDialog({ title: translate('Open a folder as a workspace'), mode: 'folder', start });
    if (!chosen) return;
    const path = [...chosen.path];
    const drive = chosen.vfs.drive;
    await this.setWorkspace({ drive, path, name: path.length ? path[path.length - 1] : `${drive}:` });
  }

  async setWorkspace(record, announce = true, store = true) {
    const ctx = this.#ctx;
    const statusWs = this.#el.statusWs;
    const ws = record ? validateWorkspace(record) : null;
    this.#ws = ws;
    if (store) setSetting('workspace', ws);
    this.wsIndex = [];
    this.applyWsPane(this.#paneOn);
    await this.wsPanel.setWorkspace(ws);
    if (ws) {
      statusWs.hidden = false;
      statusWs.textContent = ws.name;
      statusWs.title = translate('Workspace: {path}', { path: workspaceDisplayPath(ws) }) + ' — ' + translate('click to show or hide the sidebar');
      if (announce) ctx.toast(translate('Workspace: {name}', { name: ws.name }));
      this.buildWsIndex();
    } else {
      statusWs.hidden = true;
      statusWs.textContent = '';
      statusWs.title = '';
    }
  }

  async buildWsIndex() {
    const ws = this.#ws;
    if (!ws) return;
    const key = workspaceKey(ws);
    const fs = this.#ctx.documents.nativeFs(ws.drive);
    let index;
    try {
      const walk = (onBatch, cancelled) => fs.walkIndex(ws.path, { maxFiles: WS_MAX_FILES, maxDepth: WS_MAX_DEPTH, skip: ignoredFolders, onBatch, cancelled });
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
    if (workspaceKey(this.#ws) === key) this.wsIndex = index;
  }

  saveWsTree(keys) {
    if (!this.#ws) return;
    this.#ws = { ...this.#ws, expanded: [...keys] };
    setSetting('workspace', this.#ws);
  }

  async closeWorkspace() {
    const ws = this.#ws;
    if (!ws) return;
    await this.setWorkspace(null, false);
    this.#ctx.toast(translate('Workspace closed: {name}', { name: ws.name }));
  }

  toggleWorkspacePane() {
    if (!this.#ws) {
      this.#ctx.toast(translate('No folder is open. Files > Open folder... starts a workspace.'));
      return;
    }
    this.#paneOn = !this.#paneOn;
    setSetting('workspacePane', this.#paneOn);
    this.applyWsPane(this.#paneOn);
    if (this.#paneOn) this.wsPanel.focus();
  }

  applyWsPane(show) {
    const ctx = this.#ctx;
    const side = ctx.outline;
    const tree = !!(this.#ws && show);
    if (!tree) this.wsPanel.release();
    this.wsPanel.el.hidden = !tree;
    const outline = !!(side.outlineOn && side.outlinePanel);
    if (!outline) side.outlinePanel?.release?.();
    if (side.outlinePanel?.el) side.outlinePanel.el.hidden = !outline;
    const column = tree || outline;
    ctx.shell.sideCol.hidden = !column;
    ctx.shell.mainRow.classList.toggle('has-ws', column);
    this.applyWsWidth();
    if (outline) side.scheduleOutline();
  }

  applyWsWidth() {
    this.#width = clampWsWidth(this.#width, globalThis.innerWidth || 0);
    this.#ctx.root.style.setProperty('--ws-w', `${this.#width}px`);
    this.#ctx.shell.mainRow.style.setProperty('--ws-w', `${this.#width}px`);
  }

  /** Open documents on the workspace's drive in the folder or below it (with a name: that file only). */
  docsInside(folder, name = null) {
    const ws = this.#ws;
    if (!ws) return [];
    return this.#ctx.workbench.docs.filter((d) => {
      if (d.drive !== ws.drive || !Array.isArray(d.path) || !d.vfs) return false;
      if (name !== null) return d.name === name && d.path.length === folder.length && startsWith(d.path, folder);
      return startsWith(d.path, folder);
    });
  }

  openDocsInside(folder, name = null) {
    return this.docsInside(folder, name).length;
  }

  #setupGrip() {
    const grip = this.#el.wsGrip;
    let from = null;
    const move = (e) => {
      if (!from) return;
      this.#width = from.width + (e.clientX - from.x);
      this.applyWsWidth();
    };
    const up = () => {
      if (!from) return;
      from = null;
      grip.classList.remove('dragging');
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      setSetting('wsWidth', this.#width);
    };
    grip.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      from = { x: e.clientX, width: this.#width };
      grip.classList.add('dragging');
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
    });
    grip.addEventListener('dblclick', () => {
      this.#width = WS_DEFAULT_WIDTH;
      this.applyWsWidth();
      setSetting('wsWidth', this.#width);
    });
    const onWindowResize = () => this.applyWsWidth();
    this.#unwatchGrip = () => {
      up();
      window.removeEventListener('resize', onWindowResize);
    };
    window.addEventListener('resize', onWindowResize);
  }

  async openFromTree(path) {
    const ws = this.#ws;
    if (!ws) return;
    await this.#ctx.opening.openNativeFile(this.#ctx.documents.nativeFs(ws.drive), path.slice(0, -1), path[path.length - 1]);
    await this.wsPanel.revealFile(path);
  }

  // Tabs at or below a renamed path take the new one; their text, dirty
  // state and undo stay as they are.
  async wsRenamed(from, to) {
    const ctx = this.#ctx;
    const ws = this.#ws;
    if (!ws) return;
    const moved = [];
    for (const doc of ctx.workbench.docs) {
      if (doc.drive !== ws.drive || !doc.vfs || !Array.isArray(doc.path)) continue;
      const full = [...doc.path, doc.name];
      if (!startsWith(full, from)) continue;
      const path = [...to, ...full.slice(from.length)];
      doc.path = path.slice(0, -1);
      doc.name = path[path.length - 1];
      ctx.panes.updateTab(doc);
      moved.push(doc);
    }
    ctx.panes.updateTitle();
    ctx.emit('session-changed');
    // The rename moved each file's status-change time: not a change of its text.
    await Promise.all(moved.map(async (doc) => takeRenamedStamp(doc, await doc.vfs.stat([...doc.path, doc.name]).catch(() => null))));
  }

  async reopen() {
    this.applyWsWidth();
    if (readSetting('workspaceReopen')) {
      const stored = validateWorkspace(getSetting('workspace'));
      if (stored) {
        try {
          await this.setWorkspace(stored, false, false);
        } catch {
          // a folder that is gone leaves the sidebar closed
        }
      }
    }
    this.#el.statusWs.addEventListener('click', () => this.toggleWorkspacePane());
    this.#setupGrip();
  }

  layout() {
    this.#el.statusWs.hidden = true;
    this.applyWsPane(this.#paneOn);
  }

  /** The side column is laid out again when the outline in it comes or goes. */
  layoutSide() {
    this.applyWsPane(this.#paneOn !== false);
  }

  dispose() {
    this.#unwatchGrip?.();
  }
}

export const feature = {
  name: 'workspace',
  requires: ['context-menus', 'documents', 'opening', 'outline', 'panes', 'workbench'],
  create: (ctx) => new Workspace(ctx),
  commands: (workspace) => ({
    'workspace.open': () => workspace.openWorkspaceCmd(),
    'workspace.toggle': () => workspace.toggleWorkspacePane(),
    'workspace.refresh': () => workspace.wsPanel.refresh(),
    'workspace.close': () => workspace.closeWorkspace(),
  }),
  listeners: (workspace) => ({
    'layout-side': () => workspace.layoutSide(),
    'open-folder': (record) => {
      workspace.setWorkspace({ drive: record.drive, path: [...record.path], name: record.name }, true).catch(() => {});
    },
  }),
  parts: (workspace) => workspace.parts(),
  start: (workspace) => ({
    layout: () => workspace.layout(),
    workspace: () => workspace.reopen(),
  }),
};
