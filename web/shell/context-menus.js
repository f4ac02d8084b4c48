// The right-click menus of a tab, of the editor and of the minimap, the
// clipboard commands of the active document, and the commands that copy a
// document's path or open its folder.

import { translate } from '../i18n/index.js';
import { showContextMenu } from './menus.js';
import { errorText } from './errors.js';
import { nativePathText } from './format.js';
import { isNative } from './native.js';
import { focusHome } from './focus.js';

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

export const feature = {
  name: 'context-menus',
  requires: ['closing', 'commands', 'editor', 'history', 'minimap', 'panes', 'spelling', 'tabs', 'viewers', 'workbench'],
  methods: {
    /** The first combo of a command in the key map, for context-menu items. */
    firstKey(id) {
      return this.keymap?.keysFor(id)[0] ?? '';
    },

    tabMenu(doc, x, y) {
      const pane = doc.pane === 1 ? 1 : 0;
      const inPane = this.panes.docsIn(pane);
      const at = inPane.indexOf(doc);
      const last = at === inPane.length - 1;
      const file = hasFile(doc);
      const twin = this.panes.twinOf(doc);
      const k = (id) => this.firstKey(id);
      const items = [
        { title: translate('Close'), keys: k('file.close'), run: () => this.closing.closeDoc(doc) },
        { title: translate('Close other tabs'), disabled: this.docs.length < 2, run: () => this.tabs.closeOthers(doc) },
        { title: translate('Close tabs to the left'), disabled: at <= 0, run: () => this.tabs.closeSide(-1, doc) },
        { title: translate('Close tabs to the right'), disabled: last, run: () => this.tabs.closeSide(1, doc) },
        { title: translate('Close saved tabs'), disabled: !this.docs.some((d) => !d.dirty), run: () => this.tabs.closeSaved() },
        {
          title: translate('Reopen closed tab'),
          keys: k('file.reopen'),
          disabled: !this.closing.canReopenClosed(),
          run: () => this.closing.reopenClosed(),
        },
        {
          sep: true,
          title: doc.pinned ? translate('Unpin the tab') : translate('Pin the tab'),
          run: () => this.tabs.setPinned(doc, !doc.pinned),
        },
        { title: translate('File history...'), disabled: !file, run: () => this.history.openHistory(doc) },
        { title: translate('Copy full path'), disabled: !file, run: () => this.copyPath('full', doc) },
        { title: translate('Copy file name'), run: () => this.copyPath('name', doc) },
        { title: translate('Copy folder path'), disabled: !file, run: () => this.copyPath('folder', doc) },
        { title: translate('Open containing folder'), disabled: !file || !isNative(), run: () => this.openFolder(doc) },
        {
          title: translate('Open in hex editor'),
          disabled: !file || isViewer(doc),
          run: () => this.openHex(doc.vfs, doc.path, doc.name),
        },
        { sep: true, title: translate('Move tab left'), keys: k('tab.moveLeft'), disabled: at <= 0, run: () => this.tabs.moveActiveTab(-1) },
        { title: translate('Move tab right'), keys: k('tab.moveRight'), disabled: last, run: () => this.tabs.moveActiveTab(1) },
        {
          title: pane === 0 ? translate('Move to other view') : translate('Move back to the main view'),
          keys: k('view.moveOther'),
          disabled: !!twin || (pane === 0 && inPane.length < 2),
          run: () => this.panes.moveToOtherView(doc),
        },
        {
          title: twin ? translate('Go to the clone in the other view') : translate('Clone to other view'),
          keys: k('view.cloneOther'),
          disabled: this.editor.engine !== 'cm6',
          run: () => (twin ? this.workbench.activate(twin) : this.panes.cloneToOtherView(doc)),
        },
      ];
      return showContextMenu(items, x, y);
    },

    activeTabMenu() {
      const doc = this.active;
      if (!doc) return undefined;
      const tab = this.workbench.panes[doc.pane === 1 ? 1 : 0]?.tabbar?.querySelector('.tab.on');
      if (!tab) return this.tabMenu(doc, 40, 60);
      const box = tab.getBoundingClientRect();
      return this.tabMenu(doc, box.left, box.bottom);
    },

    editorMenu(pane, x, y) {
      this.workbench.focusView(pane);
      const doc = this.workbench.panes[pane]?.active ?? this.active;
      const ed = doc?.editor;
      const viewer = isViewer(doc);
      const selection = ed ? ed.selectionEnd() > ed.selectionStart() : false;
      const k = (id) => this.firstKey(id);
      // The spelling feature offers help for a misspelled word under the pointer.
      const spelling = this.spellMenuItems(doc, x, y);
      const items = [
        ...spelling,
        { sep: spelling.length > 0, title: translate('Cut'), keys: k('edit.cut'), disabled: !ed || viewer || !selection, run: () => this.clipboard('cut') },
        { title: translate('Copy'), keys: k('edit.copy'), disabled: !ed || !selection, run: () => this.clipboard('copy') },
        { title: translate('Paste'), keys: k('edit.paste'), disabled: !ed || viewer, run: () => this.clipboard('paste') },
        { title: translate('Select all'), keys: k('edit.selectAll'), disabled: !ed, run: () => this.exec('edit.selectAll') },
        {
          sep: true,
          title: translate('Toggle bookmark'),
          keys: k('bookmark.toggle'),
          disabled: !doc || viewer,
          run: () => this.exec('bookmark.toggle'),
        },
        { title: translate('Bookmarks...'), disabled: !doc || viewer, run: () => this.exec('bookmark.list') },
        {
          sep: true,
          title: translate('Open in hex editor'),
          keys: k('file.viewHex'),
          disabled: !hasFile(doc) || viewer,
          run: () => this.openHex(doc.vfs, doc.path, doc.name),
        },
      ];
      if (!this.minimap.minimapOn && doc && !viewer) {
        items.push({ sep: true, title: translate('Open preview'), run: () => this.exec('view.minimap') });
      }
      return showContextMenu(items, x, y);
    },

    async clipboard(op) {
      const ed = this.active?.editor;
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
        if (!browserCommand(op)) this.toast(CLIPBOARD_REFUSED(), 'error');
      }
    },

    async copyText(text, what) {
      try {
        const api = clipboardApi();
        if (!api?.writeText) throw new Error('no clipboard');
        await api.writeText(text);
        this.toast(translate('Copied: {what}', { what }));
      } catch {
        this.toast(CLIPBOARD_REFUSED(), 'error');
      }
    },

    /**
     * Copies the name, the full path or the folder of a document. On the
     * desktop the path is the one the operating system uses (the back end's
     * absolute path), never the drive-letter form the tabs show.
     */
    async copyPath(mode, doc = this.active) {
      if (!doc) return;
      if (mode === 'name') {
        await this.copyText(doc.name, doc.name);
        return;
      }
      const full = this.panes.fullPath(doc);
      if (!full) {
        this.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
        return;
      }
      let text;
      try {
        if (isNative() && doc.vfs) text = await doc.vfs.absPath(mode === 'full' ? [...doc.path, doc.name] : doc.path);
        else text = mode === 'full' ? full : nativePathText(doc.drive, doc.path);
      } catch (err) {
        if (err?.name !== 'CancelError') this.toast(errorText(err), 'error');
        return;
      }
      await this.copyText(text, text);
    },

    async openFolder(doc = this.active) {
      if (!doc) return;
      if (!hasFile(doc)) {
        this.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
        return;
      }
      try {
        await doc.vfs.open(doc.path);
      } catch (err) {
        if (err?.name !== 'CancelError') this.toast(errorText(err), 'error');
      }
    },
  },

  install(app) {
    app.on('copy-text', (text, what) => app.copyText(text, what));
    app.addCommands({
      'edit.cut': () => app.clipboard('cut'),
      'edit.copy': () => app.clipboard('copy'),
      'edit.paste': () => app.clipboard('paste'),
      'file.copyPath': () => app.copyPath('full'),
      'file.openFolder': () => app.openFolder(),
      'tab.menu': () => app.activeTabMenu(),
    });
    // The tab strip and the editor hosts ask for their menus with these events.
    app.on('tab-menu', (doc, x, y) => app.tabMenu(doc, x, y));
    app.on('editor-menu', (e) => {
      const index = app.workbench.panes.findIndex((pane) => pane?.host?.contains(e.target));
      app.editorMenu(index < 0 ? app.focusPane : index, e.clientX, e.clientY);
    });
  },
};
