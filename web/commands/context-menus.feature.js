// The right-click menus of a tab, of the editor and of the minimap, the
// clipboard commands of the active document, and the commands that copy a
// document's path or open its folder.

import { translate } from '../i18n/index.js';
import { showContextMenu } from '../ui/menus.js';
import { errorText } from '../shell/errors.js';
import { nativePathText } from '../shell/format.js';
import { isNative } from '../shell/native.js';
import { focusHome } from '../ui/focus.js';

const CLIPBOARD_REFUSED = () => translate('The clipboard is not available here; use Ctrl+X / Ctrl+C / Ctrl+V.');

/** Pasted text holds LF line ends only, like every text in memory. */
export function pastedText(text) {
  return String(text ?? '').replace(/\r\n?/g, '\n');
}

const hasFile = (doc) => !!(doc && doc.vfs && doc.path);
const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

function clipboardApi() {
  return globalThis.navigator?.clipboard ?? null;
}

/** The browser's own clipboard command, for when the clipboard interface refuses. */
function browserCommand(op) {
  try {
    return typeof document.execCommand === 'function' && document.execCommand(op);
  } catch {
    return false;
  }
}

/** The page's right-click menus and the clipboard and path commands. */
class ContextMenus {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** The first combo of a command in the key map, for context-menu items. */
  firstKey(id) {
    return this.#ctx.commands.keymap?.keysFor(id)[0] ?? '';
  }

  tabMenu(doc, x, y) {
    const pane = doc.pane === 1 ? 1 : 0;
    const inPane = this.#ctx.panes.docsIn(pane);
    const at = inPane.indexOf(doc);
    const last = at === inPane.length - 1;
    const file = hasFile(doc);
    const twin = this.#ctx.panes.twinOf(doc);
    const k = (id) => this.firstKey(id);
    const items = [
      { title: translate('Close'), keys: k('file.close'), run: () => this.#ctx.closing.closeDoc(doc) },
      { title: translate('Close other tabs'), disabled: this.#ctx.workbench.docs.length < 2, run: () => this.#ctx.tabs.closeOthers(doc) },
      { title: translate('Close tabs to the left'), disabled: at <= 0, run: () => this.#ctx.tabs.closeSide(-1, doc) },
      { title: translate('Close tabs to the right'), disabled: last, run: () => this.#ctx.tabs.closeSide(1, doc) },
      { title: translate('Close saved tabs'), disabled: !this.#ctx.workbench.docs.some((d) => !d.dirty), run: () => this.#ctx.tabs.closeSaved() },
      {
        title: translate('Reopen closed tab'),
        keys: k('file.reopen'),
        disabled: !this.#ctx.closing.canReopenClosed(),
        run: () => this.#ctx.closing.reopenClosed(),
      },
      {
        sep: true,
        title: doc.pinned ? translate('Unpin the tab') : translate('Pin the tab'),
        run: () => this.#ctx.tabs.setPinned(doc, !doc.pinned),
      },
      { title: translate('File history...'), disabled: !file, run: () => this.#ctx.history.openHistory(doc) },
      { title: translate('Copy full path'), disabled: !file, run: () => this.copyPath('full', doc) },
      { title: translate('Copy file name'), run: () => this.copyPath('name', doc) },
      { title: translate('Copy folder path'), disabled: !file, run: () => this.copyPath('folder', doc) },
      { title: translate('Open containing folder'), disabled: !file || !isNative(), run: () => this.openFolder(doc) },
      {
        title: translate('Open in hex editor'),
        disabled: !file || isViewer(doc),
        run: () => this.#ctx.viewers.openHex(doc.vfs, doc.path, doc.name),
      },
      { sep: true, title: translate('Move tab left'), keys: k('tab.moveLeft'), disabled: at <= 0, run: () => this.#ctx.tabs.moveActiveTab(-1) },
      { title: translate('Move tab right'), keys: k('tab.moveRight'), disabled: last, run: () => this.#ctx.tabs.moveActiveTab(1) },
      {
        title: pane === 0 ? translate('Move to other view') : translate('Move back to the main view'),
        keys: k('view.moveOther'),
        disabled: !!twin || (pane === 0 && inPane.length < 2),
        run: () => this.#ctx.panes.moveToOtherView(doc),
      },
      {
        title: twin ? translate('Go to the clone in the other view') : translate('Clone to other view'),
        keys: k('view.cloneOther'),
        disabled: this.#ctx.editor.engine !== 'cm6',
        run: () => (twin ? this.#ctx.workbench.activate(twin) : this.#ctx.panes.cloneToOtherView(doc)),
      },
    ];
    return showContextMenu(items, x, y);
  }

  activeTabMenu() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return undefined;
    const tab = this.#ctx.workbench.panes[doc.pane === 1 ? 1 : 0]?.tabbar?.querySelector('.tab.on');
    if (!tab) return this.tabMenu(doc, 40, 60);
    const box = tab.getBoundingClientRect();
    return this.tabMenu(doc, box.left, box.bottom);
  }

  /** The editor's menu for a right click, in the pane the click fell in. */
  editorMenuAt(e) {
    const { panes, focusPane } = this.#ctx.workbench;
    const index = panes.findIndex((pane) => pane?.host?.contains(e.target));
    return this.editorMenu(index < 0 ? focusPane : index, e.clientX, e.clientY);
  }

  editorMenu(pane, x, y) {
    this.#ctx.workbench.focusView(pane);
    const doc = this.#ctx.workbench.panes[pane]?.active ?? this.#ctx.workbench.active;
    const ed = doc?.editor;
    const viewer = isViewer(doc);
    const selection = ed ? ed.selectionEnd() > ed.selectionStart() : false;
    const k = (id) => this.firstKey(id);
    // The spelling feature offers help for a misspelled word under the pointer.
    const spelling = this.#ctx.spelling.spellMenuItems(doc, x, y);
    const items = [
      ...spelling,
      { sep: spelling.length > 0, title: translate('Cut'), keys: k('edit.cut'), disabled: !ed || viewer || !selection, run: () => this.clipboard('cut') },
      { title: translate('Copy'), keys: k('edit.copy'), disabled: !ed || !selection, run: () => this.clipboard('copy') },
      { title: translate('Paste'), keys: k('edit.paste'), disabled: !ed || viewer, run: () => this.clipboard('paste') },
      { title: translate('Select all'), keys: k('edit.selectAll'), disabled: !ed, run: () => this.#ctx.commands.exec('edit.selectAll') },
      {
        sep: true,
        title: translate('Toggle bookmark'),
        keys: k('bookmark.toggle'),
        disabled: !doc || viewer,
        run: () => this.#ctx.commands.exec('bookmark.toggle'),
      },
      { title: translate('Bookmarks...'), disabled: !doc || viewer, run: () => this.#ctx.commands.exec('bookmark.list') },
      {
        sep: true,
        title: translate('Open in hex editor'),
        keys: k('file.viewHex'),
        disabled: !hasFile(doc) || viewer,
        run: () => this.#ctx.viewers.openHex(doc.vfs, doc.path, doc.name),
      },
    ];
    if (!this.#ctx.minimap.minimapOn && doc && !viewer) {
      items.push({ sep: true, title: translate('Open preview'), run: () => this.#ctx.commands.exec('view.minimap') });
    }
    return showContextMenu(items, x, y);
  }

  async clipboard(op) {
    const ed = this.#ctx.workbench.active?.editor;
    if (!ed) return;
    const api = clipboardApi();
    try {
      if (op === 'paste') {
        if (!api?.readText) throw new Error('no clipboard');
        ed.replaceSelection(pastedText(await api.readText()));
      } else {
        const from = ed.selectionStart();
        const to = ed.selectionEnd();
        if (from === to) return;
        if (!api?.writeText) throw new Error('no clipboard');
        await api.writeText(ed.getValue().slice(from, to));
        if (op === 'cut') ed.edit(from, to, '', [from, from]);
      }
      focusHome();
    } catch {
      focusHome();
      if (!browserCommand(op)) this.#ctx.toast(CLIPBOARD_REFUSED(), 'error');
    }
  }

  async copyText(text, what) {
    try {
      const api = clipboardApi();
      if (!api?.writeText) throw new Error('no clipboard');
      await api.writeText(text);
      this.#ctx.toast(translate('Copied: {what}', { what }));
    } catch {
      this.#ctx.toast(CLIPBOARD_REFUSED(), 'error');
    }
  }

  /**
   * Copies the name, the full path or the folder of a document. On the
   * desktop the path is the one the operating system uses (the back end's
   * absolute path), never the drive-letter form the tabs show.
   */
  async copyPath(mode, doc = this.#ctx.workbench.active) {
    if (!doc) return;
    if (mode === 'name') {
      await this.copyText(doc.name, doc.name);
      return;
    }
    const full = this.#ctx.panes.fullPath(doc);
    if (!full) {
      this.#ctx.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
      return;
    }
    let text;
    try {
      if (isNative() && doc.vfs) text = await doc.vfs.absPath(mode === 'full' ? [...doc.path, doc.name] : doc.path);
      else text = mode === 'full' ? full : nativePathText(doc.drive, doc.path);
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
      return;
    }
    await this.copyText(text, text);
  }

  async openFolder(doc = this.#ctx.workbench.active) {
    if (!doc) return;
    if (!hasFile(doc)) {
      this.#ctx.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
      return;
    }
    try {
      await doc.vfs.open(doc.path);
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
    }
  }
}

export const feature = {
  name: 'context-menus',
  requires: ['closing', 'commands', 'editor', 'history', 'minimap', 'panes', 'spelling', 'tabs', 'viewers', 'workbench'],
  create: (ctx) => new ContextMenus(ctx),
  commands: (menus) => ({
    'edit.cut': () => menus.clipboard('cut'),
    'edit.copy': () => menus.clipboard('copy'),
    'edit.paste': () => menus.clipboard('paste'),
    'file.copyPath': () => menus.copyPath('full'),
    'file.openFolder': () => menus.openFolder(),
    'tab.menu': () => menus.activeTabMenu(),
  }),
  // The tab strip and the editor hosts ask for their menus with these events.
  listeners: (menus) => ({
    'copy-text': (text, what) => menus.copyText(text, what),
    'tab-menu': (doc, x, y) => menus.tabMenu(doc, x, y),
    'editor-menu': (e) => menus.editorMenuAt(e),
  }),
};
