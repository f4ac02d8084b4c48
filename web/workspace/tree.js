// The workspace panel: the folder as a tree the user expands, opens files
// from and manages (new file, new folder, rename, delete to the trash).
// File names are outside text and only ever go in as text.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { icon } from '../ui/icons.js';
import { twisty } from '../ui/twisty.js';
import { focusOn, holdFocus } from '../ui/focus.js';
import { promptText, showAlert, showConfirm } from '../shell/dialogs.js';
import { showContextMenu } from '../ui/menus.js';
import { errorText } from '../shell/errors.js';
import { nativePathText, shownName } from '../shell/format.js';
import { badEntryName, folderKey, isIgnoredFolder, treeRows, workspaceDisplayPath } from './workspace.js';

const BAD_NAME = () => translate('A name cannot contain \\ / : * ? " < > |.');

export class WorkspaceTree {
  /**
   * host: {openFile(path), stateChanged(keys), copyPath(text), filesChanged(),
   * openDocsInside(folder) -> count, removed(folder, name)}; onClose();
   * fsOf(drive) -> file layer.
   */
  constructor(host, onClose, fsOf) {
    this.host = host;
    this.onClose = onClose;
    this.fsOf = fsOf;
    this.vfs = null;
    this.ws = null;
    this.dirs = new Map();
    this.expanded = new Set();
    this.rows = [];
    this.sel = -1;
    this.loading = new Set();

    // A button shows a text or a drawn icon (an element).
    const button = (face, title, run) => {
      const text = typeof face === 'string';
      const b = makeElement(
        'button',
        { cls: 'tb-btn ws-btn', text: text ? face : null, attrs: { type: 'button', title, 'aria-label': title, tabindex: '-1' } },
        text ? null : face,
      );
      // The keyboard stays in the tree or the editor.
      b.addEventListener('focus', () => b.blur());
      b.addEventListener('mousedown', (e) => e.preventDefault());
      b.addEventListener('click', () => run());
      return b;
    };
    this.headTitle = makeElement('span', { cls: 'ws-title' });
    const head = makeElement(
      'div',
      { cls: 'ws-head' },
      this.headTitle,
      button('+', translate('New file...'), () => this.newEntry(false)),
      button(icon('new-folder', 'ws-icon'), translate('New folder...'), () => this.newEntry(true)),
      button(icon('refresh', 'ws-icon'), translate('Refresh'), () => this.refresh()),
      button(icon('collapse-all', 'ws-icon'), translate('Collapse all'), () => this.collapseAll()),
      button('×', translate('Close the workspace'), () => this.onClose()),
    );
    this.body = makeElement('div', {
      cls: 'ws-tree',
      attrs: { tabindex: '0', role: 'tree', 'aria-label': translate('Workspace files') },
    });
    this.body.addEventListener('keydown', (e) => this.onKey(e));
    this.body.addEventListener('click', (e) => {
      const row = e.target.closest?.('.ws-row');
      if (!row) return;
      const i = Number(row.dataset.index);
      this.select(i, false);
      focusOn(this.body);
      this.activateRow(i);
    });
    this.body.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      const el = e.target.closest?.('.ws-row');
      if (el) this.select(Number(el.dataset.index), false);
      this.menu(el ? this.rows[Number(el.dataset.index)] : null, e.clientX, e.clientY);
    });
    this.el = makeElement('aside', { cls: 'ws-panel' }, head, this.body);
    this.el.hidden = true;
    this.release = holdFocus(this.el);
  }

  get workspace() {
    return this.ws;
  }

  isOpen() {
    return !!this.ws;
  }

  /** The workspace folder's key. */
  key() {
    return this.ws ? folderKey(this.ws.path) : '';
  }

  async setWorkspace(ws) {
    this.ws = ws;
    this.dirs = new Map();
    this.rows = [];
    this.sel = -1;
    this.loading = new Set();
    this.expanded = new Set(ws && Array.isArray(ws.expanded) ? ws.expanded : []);
    this.el.hidden = !ws;
    if (!ws) {
      this.vfs = null;
      this.headTitle.textContent = '';
      this.headTitle.title = '';
      this.body.replaceChildren();
      return;
    }
    this.headTitle.textContent = ws.name;
    this.headTitle.title = workspaceDisplayPath(ws);
    this.vfs = this.fsOf(ws.drive);
    await this.refresh();
  }

  async listing(folder) {
    try {
      const got = await this.vfs.list(folder);
      return Array.isArray(got) ? got : [];
    } catch {
      return [];
    }
  }

  async refresh() {
    const ws = this.ws;
    if (!ws) return;
    this.dirs = new Map();
    const keys = [this.key(), ...[...this.expanded].filter((k) => k !== this.key())];
    for (const key of keys) {
      const folder = key === '' ? [] : key.split('/');
      // Only the workspace folder and folders below it.
      if (folder.length < ws.path.length || !ws.path.every((s, i) => folder[i] === s)) continue;
      const got = await this.listing(folder);
      if (this.ws !== ws) return;
      this.dirs.set(key, got);
    }
    this.render();
  }

  render() {
    if (!this.ws) return;
    this.rows = treeRows(this.ws, this.dirs, this.expanded);
    if (this.sel >= this.rows.length) this.sel = this.rows.length - 1;
    const els = this.rows.map((r, i) => {
      const el = makeElement(
        'div',
        {
          cls: 'ws-row' + (r.isDir ? ' dir' : '') + (i === this.sel ? ' on' : ''),
          attrs: { role: 'treeitem', title: r.name, 'aria-expanded': r.isDir ? String(r.expanded) : null, 'aria-selected': String(i === this.sel) },
        },
        makeElement('span', { cls: 'ws-indent' }),
        r.isDir ? twisty(r.expanded, 'ws-tw') : makeElement('span', { cls: 'ws-tw' }),
        makeElement('span', { cls: r.isDir ? 'ws-ico dir' : 'ws-ico', attrs: { 'aria-hidden': 'true' } }),
        makeElement('span', { cls: 'ws-name', text: shownName(r.name) }),
      );
      el.firstChild.style.width = `${r.depth * 13 + 4}px`;
      el.dataset.index = String(i);
      return el;
    });
    if (!els.length && this.dirs.has(this.key())) {
      this.body.replaceChildren(makeElement('div', { cls: 'ws-empty muted', text: translate('This folder is empty.') }));
    } else this.body.replaceChildren(...els);
    this.scrollToSelected();
  }

  scrollToSelected() {
    const el = this.sel >= 0 ? this.body.children[this.sel] : null;
    if (el && typeof el.scrollIntoView === 'function') el.scrollIntoView({ block: 'nearest' });
  }

  select(index, scroll = true) {
    if (!this.rows.length) return;
    this.sel = Math.max(0, Math.min(this.rows.length - 1, index));
    [...this.body.children].forEach((el, i) => {
      el.classList.toggle('on', i === this.sel);
      el.setAttribute('aria-selected', String(i === this.sel));
    });
    if (scroll) this.scrollToSelected();
  }

  focus() {
    focusOn(this.body);
  }

  activateRow(index) {
    const row = this.rows[index];
    if (!row) return;
    if (row.isDir) this.toggleDir(row);
    else this.host.openFile([...row.path]);
  }

  async toggleDir(row) {
    if (this.expanded.has(row.key)) {
      this.expanded.delete(row.key);
      this.host.stateChanged([...this.expanded]);
      this.render();
      return;
    }
    if (isIgnoredFolder(row.name)) {
      const ok = await showConfirm(
        translate('Open this folder?'),
        translate('"{name}" usually holds thousands of files (dependencies or build output). Opening it in the tree can be slow.', {
          name: row.name,
        }),
        translate('Open'),
      );
      if (!ok) return;
    }
    this.expanded.add(row.key);
    this.host.stateChanged([...this.expanded]);
    await this.loadDir(row.path);
    this.render();
  }

  async loadDir(folder) {
    const key = folderKey(folder);
    if (this.dirs.has(key) || this.loading.has(key)) return;
    const ws = this.ws;
    this.loading.add(key);
    try {
      const got = await this.listing(folder);
      if (this.ws === ws) this.dirs.set(key, got);
    } finally {
      this.loading.delete(key);
    }
  }

  collapseAll() {
    if (!this.expanded.size) return;
    this.expanded.clear();
    this.host.stateChanged([]);
    this.render();
  }

  async revealFile(path) {
    const ws = this.ws;
    if (!ws || path.length <= ws.path.length || !ws.path.every((s, i) => path[i] === s)) return;
    let changed = false;
    for (let n = ws.path.length + 1; n < path.length; n++) {
      const folder = path.slice(0, n);
      const key = folderKey(folder);
      if (!this.expanded.has(key)) {
        this.expanded.add(key);
        changed = true;
      }
      await this.loadDir(folder);
      if (this.ws !== ws) return;
    }
    if (changed) this.host.stateChanged([...this.expanded]);
    this.render();
    const key = folderKey(path);
    const at = this.rows.findIndex((r) => r.key === key);
    if (at >= 0) this.select(at, true);
  }

  onKey(e) {
    if (!this.rows.length) return;
    const row = this.rows[this.sel];
    let handled = true;
    switch (e.key) {
      case 'ArrowDown':
        this.select(this.sel < 0 ? 0 : this.sel + 1);
        break;
      case 'ArrowUp':
        this.select(this.sel < 0 ? 0 : this.sel - 1);
        break;
      case 'Home':
        this.select(0);
        break;
      case 'End':
        this.select(this.rows.length - 1);
        break;
      case 'ArrowRight':
        if (row && row.isDir && !row.expanded) this.toggleDir(row);
        break;
      case 'ArrowLeft':
        if (row && row.isDir && row.expanded) this.toggleDir(row);
        else if (row) {
          for (let i = this.sel - 1; i >= 0; i--) {
            const r = this.rows[i];
            if (r.path.length < row.path.length && r.path.every((s, k) => row.path[k] === s)) {
              this.select(i);
              break;
            }
          }
        }
        break;
      case 'Enter':
      case ' ':
        if (this.sel >= 0) this.activateRow(this.sel);
        break;
      default:
        handled = false;
    }
    if (handled) {
      e.preventDefault();
      e.stopPropagation();
    }
  }

  /** The folder new entries go into: the selected folder, the selected file's folder, or the workspace folder. */
  targetDir() {
    const row = this.rows[this.sel];
    if (!row) return [...this.ws.path];
    return row.isDir ? [...row.path] : row.path.slice(0, -1);
  }

  newEntry(isFolder) {
    if (!this.ws) return undefined;
    const folder = this.targetDir();
    const at = this.rows.findIndex((r) => r.isDir && r.key === folderKey(folder));
    if (at >= 0) this.select(at);
    return this.newEntryIn(folder, isFolder);
  }

  async exists(path) {
    try {
      return !!(await this.vfs.stat(path));
    } catch {
      return false;
    }
  }

  async newEntryIn(folder, isFolder) {
    if (!this.ws) return;
    const title = isFolder ? translate('New folder') : translate('New file');
    const answer = await promptText(title, translate('Name:'), '', { hint: nativePathText(this.ws.drive, folder) });
    const name = (answer ?? '').trim();
    if (!name) return;
    if (badEntryName(name)) {
      await showAlert(translate('New file'), BAD_NAME());
      return;
    }
    const path = [...folder, name];
    if (await this.exists(path)) {
      await showAlert(translate('New file'), translate('"{name}" already exists here.', { name }));
      return;
    }
    try {
      if (isFolder) await this.vfs.mkdir(path);
      else await this.vfs.write(path, new Uint8Array(0), { exclusive: true });
    } catch (err) {
      // A file made under that name meanwhile is kept: the back end creates only new files.
      const taken = errorText(err) === errorText('Already exists');
      await showAlert(translate('New file'), taken ? translate('"{name}" already exists here.', { name }) : errorText(err));
      return;
    }
    if (folderKey(folder) !== this.key() && !this.expanded.has(folderKey(folder))) this.expanded.add(folderKey(folder));
    this.host.stateChanged([...this.expanded]);
    await this.refresh();
    const at = this.rows.findIndex((r) => r.key === folderKey(path));
    if (at >= 0) this.select(at);
    this.host.filesChanged();
    if (!isFolder) this.host.openFile(path);
  }

  async renameEntry(row) {
    if (!row || !this.ws) return;
    const title = translate('Rename');
    const answer = await promptText(title, translate('New name:'), row.name, { select: 'base' });
    const name = (answer ?? '').trim();
    if (!name || name === row.name) return;
    if (badEntryName(name)) {
      await showAlert(title, BAD_NAME());
      return;
    }
    const target = [...row.path.slice(0, -1), name];
    if (await this.exists(target)) {
      await showAlert(title, translate('"{name}" already exists here.', { name }));
      return;
    }
    try {
      // The back end never replaces a name; taken meanwhile, the rename answers false.
      const ok = await this.vfs.rename(row.path, target);
      if (ok === false) throw new Error(translate('"{name}" already exists here.', { name }));
    } catch (err) {
      await showAlert(title, errorText(err));
      return;
    }
    this.forget(row.key, folderKey(target));
    await this.host.renamed?.(row.path, target);
    this.host.stateChanged([...this.expanded]);
    await this.refresh();
    this.host.filesChanged();
  }

  // Drops the listing and expansion of a path and everything below it; a
  // rename carries the expansion over to the new name.
  forget(key, movedTo = null) {
    const below = (k) => k === key || k.startsWith(key + '/');
    for (const k of [...this.dirs.keys()]) if (below(k)) this.dirs.delete(k);
    for (const k of [...this.expanded]) {
      if (!below(k)) continue;
      this.expanded.delete(k);
      if (movedTo !== null) this.expanded.add(movedTo + k.slice(key.length));
    }
  }

  async deleteEntry(row) {
    if (!row || !this.ws) return;
    const texts = [
      row.isDir
        ? translate('Delete the folder "{name}" and everything in it? It goes to the recycle bin when the system has one.', { name: row.name })
        : translate('Delete "{name}"? It goes to the recycle bin when the system has one.', { name: row.name }),
    ];
    const open = this.host.openDocsInside(row.isDir ? row.path : row.path.slice(0, -1), row.isDir ? null : row.name);
    if (open > 0) {
      texts.push(
        translatePlural(
          '{n} open tab is in there: it keeps its text, but saving it will write the file back.',
          '{n} open tabs are in there: they keep their text, but saving one will write the file back.',
          open,
        ),
      );
    }
    const ok = await showConfirm(translate('Delete'), texts, translate('Delete'), true);
    if (!ok) return;
    try {
      await this.vfs.remove(row.path, { trash: true });
    } catch (err) {
      await showAlert(translate('Delete'), errorText(err));
      return;
    }
    this.forget(row.key);
    this.host.stateChanged([...this.expanded]);
    // The user was told the open tabs keep their text: they are not news of another program.
    this.host.removed?.(row.isDir ? row.path : row.path.slice(0, -1), row.isDir ? null : row.name);
    await this.refresh();
    this.host.filesChanged();
  }

  /** The native path text of a row's path. */
  fullText(path) {
    return nativePathText(this.ws.drive, path);
  }

  menu(row, x, y) {
    if (!this.ws) return;
    const canOpen = !!(this.vfs && typeof this.vfs.open === 'function');
    const items = row
      ? [
          { title: translate('Open'), run: () => this.activateRow(this.rows.indexOf(row)) },
          {
            sep: true,
            title: translate('New file...'),
            run: () => this.newEntryIn(row.isDir ? [...row.path] : row.path.slice(0, -1), false),
          },
          { title: translate('New folder...'), run: () => this.newEntryIn(row.isDir ? [...row.path] : row.path.slice(0, -1), true) },
          { sep: true, title: translate('Rename...'), run: () => this.renameEntry(row) },
          { title: translate('Delete...'), run: () => this.deleteEntry(row) },
          { sep: true, title: translate('Copy path'), run: () => this.host.copyPath(this.fullText(row.path)) },
          {
            title: translate('Show in the file manager'),
            disabled: !canOpen,
            run: () => this.vfs.open(row.path.slice(0, -1)).catch((err) => showAlert(translate('Open'), errorText(err))),
          },
        ]
      : [
          { title: translate('New file...'), run: () => this.newEntryIn([...this.ws.path], false) },
          { title: translate('New folder...'), run: () => this.newEntryIn([...this.ws.path], true) },
          { sep: true, title: translate('Refresh'), run: () => this.refresh() },
          { title: translate('Collapse all'), run: () => this.collapseAll() },
        ];
    showContextMenu(items, x, y);
  }
}
