// The two views and what they show: the panes with their tab bars, which
// document is active, clones that show one text in both views, the split
// and its divider, the tab strip, the title and the empty state.

import { translate } from '../i18n/index.js';
import { makeElement } from './dom.js';
import { readSetting, setSetting } from './settings.js';
import { settingOf } from './setting-table.js';
import { invoke, isNative } from './native.js';
import { nativePathText, shownName } from './format.js';
import { newEncodingRow } from '../documents/doc-model.js';
import { watchTabOverflow } from './tab-overflow.js';
import { goHome } from './focus.js';

export const SPLIT_MIN = settingOf('splitRatio').min;
export const SPLIT_MAX = settingOf('splitRatio').max;

/** The view a document belongs to: 1 for the second view, else the main one. */
export function paneOf(doc) {
  return doc && doc.pane === 1 ? 1 : 0;
}

/** A split ratio within its bounds; an open preview gets at most half. */
export function clampSplitRatio(r, preview = null) {
  let lo = SPLIT_MIN;
  let hi = SPLIT_MAX;
  if (preview && preview.pane === 1) lo = 0.5;
  else if (preview && preview.pane === 0) hi = 0.5;
  const n = Number.isFinite(r) ? r : 0.5;
  return Math.min(hi, Math.max(lo, n));
}

export class Pane {
  constructor(index) {
    this.index = index;
    this.tabbar = makeElement('div', { cls: 'tabs', attrs: { role: 'tablist', 'aria-label': translate('Open documents') } });
    this.crumbs = makeElement('div', { cls: 'crumbs', attrs: { role: 'navigation', 'aria-label': translate('Breadcrumbs') } });
    this.grip = makeElement('div', { cls: 'minimap-grip', attrs: { title: translate('Drag to resize the minimap') } });
    this.host = makeElement('div', { cls: 'editor-host' });
    this.el = makeElement('div', { cls: `pane pane-${index}` }, this.tabbar, this.crumbs, this.host);
    this.active = null;
    this.minimap = null;
  }
}

const TITLE = 'Torvane';

/** A tab's text: the name, after "* " while there are unsaved changes. */
const tabLabel = (doc) => (doc.dirty ? '* ' : '') + shownName(doc.name);

export const feature = {
  name: 'panes',
  requires: ['documents', 'editor', 'workbench'],
  methods: {
    /** A new empty untitled document in the focused view. */
    newDoc(name = translate('Untitled')) {
      const row = newEncodingRow(this.documents.newEncoding);
      const doc = this.workbench.newDocument({
        name: String(name),
        encoding: row.encoding,
        bom: row.bom,
        eol: this.documents.newEol,
        editor: this.editor.makeEditor(),
      });
      if (this.focusPane === 1) doc.pane = 1;
      this.documents.markSaved(doc, '');
      this.workbench.add(doc);
      this.workbench.activate(doc);
    },

    /** The active document's editor (or hex view) takes the focus; false without one. */
    focusActive() {
      const doc = this.active;
      const target = doc?.hex?.dump ?? doc?.editor;
      if (!target || typeof target.focus !== 'function') return false;
      target.focus();
      return true;
    },

    docOfEditor(editor) {
      return this.docs.find((d) => d.editor === editor) || null;
    },

    docsIn(index) {
      return this.docs.filter((d) => paneOf(d) === index);
    },

    showInPane(index, doc) {
      const pane = this.panes[index];
      pane.active = doc || null;
      const occupied = this.paneGuest && this.paneGuest.pane === index;
      if (!occupied) {
        if (doc) {
          const el = doc.hex?.el || doc.viewer?.el || doc.editor?.el;
          if (el && pane.host.firstChild !== el) {
            pane.host.replaceChildren(...[el, pane.grip, pane.minimap?.el].filter(Boolean));
          }
          pane.host.hidden = false;
        } else {
          pane.host.replaceChildren();
        }
      }
      this.emit('pane-shown', index, doc || null);
      this.layoutPanes();
    },

    /**
     * What fills a pane in place of its documents (the Markdown preview), or
     * null: `guest.pane` is the pane, `guest.tab` the tab shown first in its
     * strip. The guest's own object, read again at each drawing.
     */
    setPaneGuest(guest) {
      this.paneGuest = guest || null;
    },

    /** The two views take half each until the divider moves; the stored ratio stays as it is. */
    splitEvenly() {
      this.splitRatio = 0.5;
    },

    layoutPanes() {
      const split = this.docs.some((d) => paneOf(d) === 1) || (this.paneGuest && this.paneGuest.pane === 1);
      this.panesEl.classList.toggle('split', !!split);
      this.panesEl.classList.toggle('stacked', !!split && this.splitStacked);
      this.panes[1].el.hidden = !split;
      this.divider.hidden = !split;
      const ratio = clampSplitRatio(this.splitRatio, this.paneGuest);
      this.panesEl.style.setProperty('--split-a', `${ratio}fr`);
      this.panesEl.style.setProperty('--split-b', `${1 - ratio}fr`);
      this.panes.forEach((p, i) => p.el.classList.toggle('focused', !!split && i === this.focusPane));
    },

    /** Draws the tab strips from the workbench's list (its `renderTabs` tells the rest first). */
    drawTabs() {
      this.panes.forEach((pane, index) => {
        const tabs = this.docsIn(index).map((d) => this.tabEl(d, d === pane.active));
        if (this.paneGuest && this.paneGuest.pane === index && this.paneGuest.tab) tabs.unshift(this.paneGuest.tab);
        pane.tabbar.replaceChildren(...tabs);
        const selected = pane.tabbar.querySelector('.tab.on');
        selected?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
      });
      this.layoutPanes();
    },

    /**
     * The name and tip of one document's tab brought up to its state in
     * place, the rest of the strip untouched: typing changes only the mark
     * of the tab whose unsaved state changed.
     */
    refreshTab(doc) {
      const pane = this.panes[paneOf(doc)];
      const tab = pane?.tabbar.querySelector(`.tab[data-doc="${doc.id}"]`);
      const name = tab?.querySelector('.tab-name');
      if (!name) return this.workbench.renderTabs();
      name.textContent = tabLabel(doc);
      tab.title = this.tabTitle(doc);
      return undefined;
    },

    tabTitle(doc) {
      return doc.pinned ? `${translate('Pinned')}. ${this.tabTip(doc)}` : this.tabTip(doc);
    },

    tabEl(doc, selected) {
      const tab = makeElement('div', {
        cls: 'tab' + (selected ? ' on' : '') + (doc.pinned ? ' pinned' : ''),
        attrs: { role: 'tab', 'aria-selected': selected ? 'true' : 'false', title: this.tabTitle(doc) },
      });
      tab.dataset.doc = String(doc.id);
      if (doc.pinned) tab.append(makeElement('span', { cls: 'tab-pin', attrs: { 'aria-hidden': 'true' } }));
      tab.append(makeElement('span', { cls: 'tab-name', text: tabLabel(doc) }));
      let close = null;
      if (!doc.pinned) {
        close = makeElement('button', {
          cls: 'tab-x',
          text: '×',
          attrs: { type: 'button', tabindex: '-1', 'aria-label': translate('Close'), title: translate('Close') },
        });
        close.addEventListener('click', (e) => {
          e.stopPropagation();
          this.emit('close-doc', doc);
        });
        tab.append(close);
      }
      tab.addEventListener('mousedown', (e) => {
        if (close && close.contains(e.target)) return;
        // A tab never takes the focus itself: the editor it shows does.
        e.preventDefault();
        if (e.button === 0) {
          this.workbench.activate(doc);
          goHome();
          this.emit('tab-pressed', e, doc);
        }
      });
      tab.addEventListener('auxclick', (e) => {
        if (e.button !== 1) return;
        e.preventDefault();
        if (doc.pinned) this.toast(translate('This tab is pinned: unpin it first (right-click the tab).'));
        else this.emit('close-doc', doc);
      });
      tab.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        this.workbench.activate(doc);
        this.emit('tab-menu', doc, e.clientX, e.clientY);
      });
      return tab;
    },

    detachFromPane(doc) {
      const index = paneOf(doc);
      const pane = this.panes[index];
      if (pane.active !== doc) return;
      const list = this.docsIn(index);
      const at = list.indexOf(doc);
      this.showInPane(index, list[at + 1] || list[at - 1] || null);
    },

    normalizePanes() {
      if (this.docsIn(0).length || !this.docsIn(1).length) return;
      const former = this.panes[1].active;
      for (const d of this.docs) delete d.pane;
      this.panes[1].active = null;
      this.panes[1].host.replaceChildren();
      if (this.focusPane === 1) this.workbench.focusFirstPane();
      this.showInPane(0, former || this.docs[0]);
    },

    focusOtherView() {
      const doc = this.panes[1 - this.focusPane].active;
      if (doc) this.workbench.activate(doc);
      else this.toast(translate('There is no second view: use "Move to other view" on a tab first.'));
    },

    moveToOtherView(doc = this.active) {
      if (!doc) return;
      if (this.twinOf(doc)) {
        this.toast(translate('Its clone is already in the other view.'));
        return;
      }
      const from = paneOf(doc);
      if (from === 0 && this.docsIn(0).length < 2) {
        this.toast(translate('Open a second tab first: the main view cannot be left empty.'));
        return;
      }
      this.detachFromPane(doc);
      if (from === 0) doc.pane = 1;
      else delete doc.pane;
      this.normalizePanes();
      this.workbench.activate(doc);
    },

    cloneToOtherView(doc = this.active) {
      if (!doc) return;
      if (doc.viewer) {
        this.toast(translate('The huge-file viewer cannot be cloned; open the file a second time in the other view instead.'));
        return;
      }
      if (doc.hex) {
        this.toast(translate('The hex viewer cannot be cloned; open the file a second time in the other view instead.'));
        return;
      }
      const twin = this.twinOf(doc);
      if (twin) {
        this.workbench.activate(twin);
        return;
      }
      const editor = this.editor.makeEditor();
      if (!doc.editor.link(editor)) {
        editor.dispose();
        this.toast(translate('Clone to other view needs the new editor engine (Config > Classic editor engine: off).'));
        return;
      }
      const clone = this.workbench.newDocument({ ...doc, editor, twin: doc, isClone: true });
      if (doc.editor.isReadOnly?.()) editor.setReadOnly(true);
      delete clone.pinned;
      if (paneOf(doc) === 0) clone.pane = 1;
      else delete clone.pane;
      doc.twin = clone;
      this.editor.applyDocLanguage(clone);
      this.documents.shareBaseline(doc, clone);
      editor.setSelection(doc.editor.selectionStart(), doc.editor.selectionEnd());
      this.workbench.add(clone);
      this.workbench.activate(clone);
    },

    twinOf(doc) {
      const twin = doc && doc.twin;
      return twin && this.docs.includes(twin) ? twin : null;
    },

    syncTwin(doc) {
      const twin = this.twinOf(doc);
      if (!twin) return;
      const languageChanged = twin.language !== doc.language;
      for (const key of ['name', 'drive', 'path', 'vfs', 'encoding', 'bom', 'eol', 'language', 'manualLanguage', 'mtime', 'stamp', 'missing', 'dirty']) {
        if (doc[key] === undefined) delete twin[key];
        else twin[key] = key === 'path' && Array.isArray(doc.path) ? [...doc.path] : doc[key];
      }
      this.documents.shareBaseline(doc, twin);
      if (languageChanged) this.editor.applyDocLanguage(twin);
    },

    updateTab(doc) {
      this.syncTwin(doc);
      this.workbench.renderTabs();
    },

    toggleSplitStacked() {
      this.splitStacked = !this.splitStacked;
      setSetting('splitStacked', this.splitStacked);
      this.layoutPanes();
      this.toast(this.splitStacked ? translate('Split view: one above the other') : translate('Split view: side by side'));
    },

    clampSplitRatio(r) {
      return clampSplitRatio(r, this.paneGuest);
    },

    setupDivider() {
      const divider = this.divider;
      divider.title = translate('Drag to resize the views; double-click for half and half');
      let dragging = null;
      const ratioAt = (e) => {
        const box = this.panesEl.getBoundingClientRect();
        const size = (this.splitStacked ? box.height : box.width) || 1;
        const at = this.splitStacked ? e.clientY - box.top : e.clientX - box.left;
        return this.clampSplitRatio(at / size);
      };
      divider.addEventListener('pointerdown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        dragging = e.pointerId;
        divider.setPointerCapture?.(e.pointerId);
        divider.classList.add('dragging');
      });
      divider.addEventListener('pointermove', (e) => {
        if (dragging === null) return;
        this.splitRatio = ratioAt(e);
        this.layoutPanes();
      });
      const end = () => {
        if (dragging === null) return;
        dragging = null;
        divider.classList.remove('dragging');
        setSetting('splitRatio', this.splitRatio);
      };
      divider.addEventListener('pointerup', end);
      divider.addEventListener('pointercancel', end);
      divider.addEventListener('dblclick', () => {
        this.splitRatio = 0.5;
        setSetting('splitRatio', 0.5);
        this.layoutPanes();
      });
    },

    renderEmpty() {
      this.workbench.showActive(null);
      for (const pane of this.panes) {
        pane.active = null;
        pane.host.replaceChildren();
        pane.tabbar.replaceChildren();
      }
      this.workbench.focusFirstPane();
      this.panes[0].host.hidden = true;
      this.layoutPanes();
      for (const el of [this.statusLine, this.statusLen, this.statusLang, this.statusEnc, this.statusEol, this.statusLarge]) {
        if (el) el.textContent = '';
      }
      this.setTitle(TITLE);
      this.emit('empty');
    },

    fullPath(doc) {
      if (!doc || !doc.drive || !Array.isArray(doc.path)) return null;
      let text = nativePathText(doc.drive, doc.path);
      const sep = /^[a-z]$/i.test(doc.drive) ? '\\' : '/';
      if (!text.endsWith(sep)) text += sep;
      return text + doc.name;
    },

    tabTip(doc) {
      let tip = this.fullPath(doc) ?? translate('{name} (not saved to a file yet)', { name: doc.name });
      if (doc.missing) tip += ' — ' + translate('deleted on disk');
      else if (doc.dirty) tip += ' — ' + translate('unsaved changes');
      if (this.twinOf(doc)) tip += ' — ' + translate('also shown in the other view');
      return tip;
    },

    updateTitle() {
      const doc = this.active;
      if (!doc) return;
      this.setTitle(`${doc.dirty ? '* ' : ''}${shownName(doc.name)} - ${TITLE}`);
    },

    // The page title, and the window's through the window interface.
    setTitle(text) {
      if (document.title !== text) document.title = text;
      if (!isNative() || this.windowTitle === text) return;
      this.windowTitle = text;
      invoke('plugin:window|set_title', { value: text }).catch(() => {});
    },
  },
  install(app) {
    app.splitRatio = readSetting('splitRatio');
    app.splitStacked = readSetting('splitStacked');
    app.windowTitle = '';
    app.paneGuest = null;
    app.panes[1].el.hidden = true;
    app.divider.hidden = true;
    app.divider.setAttribute('aria-orientation', 'vertical');
    // Before a switch of engines: the clones go without asking, their twins stay.
    app.on('drop-clones', () => {
      for (const clone of app.docs.filter((d) => d.isClone && d.twin)) {
        const twin = clone.twin;
        app.detachFromPane(clone);
        app.workbench.remove(clone);
        clone.editor.dispose();
        delete twin.twin;
        if (app.active === clone) app.workbench.showActive(twin);
      }
      app.normalizePanes();
      if (!app.docs.includes(app.active)) app.workbench.showActive(app.docs[0] ?? null);
    });
    // The workbench's asks: what it holds, drawn.
    app.on('show-in-pane', (index, doc) => app.showInPane(index, doc));
    app.on('draw-tabs', () => app.drawTabs());
    app.on('draw-title', () => app.updateTitle());

    app.onStart('layout', () => {
      app.panes.forEach((pane, index) => {
        watchTabOverflow(pane.tabbar);
        pane.tabbar.addEventListener(
          'wheel',
          (e) => {
            if (e.ctrlKey || Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
            pane.tabbar.scrollLeft += e.deltaY;
            e.preventDefault();
          },
          { passive: false },
        );
        pane.el.addEventListener('focusin', () => app.workbench.focusView(index));
        pane.host.addEventListener('contextmenu', (e) => {
          // The page's own menu only, never the web view's.
          e.preventDefault();
          app.emit('editor-menu', e);
        });
      });
      app.setupDivider();
      app.layoutPanes();
    });
    // Typing draws only the tab whose unsaved mark changed, and the title.
    app.on('dirty-changed', (doc) => {
      app.refreshTab(doc);
      app.updateTitle();
    });
    app.addCommands({
      'file.new': () => app.newDoc(),
      'view.moveOther': () => app.moveToOtherView(),
      'view.cloneOther': () => app.cloneToOtherView(),
      'view.focusOther': () => app.focusOtherView(),
      'view.splitStacked': () => app.toggleSplitStacked(),
    });

    // No document after the restore and the command line: one untitled one.
    app.onStart('empty', () => app.newDoc());
  },
};
