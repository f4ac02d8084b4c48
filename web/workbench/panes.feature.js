// The two views and what they show: the panes with their tab bars, which
// document is active, clones that show one text in both views, the split
// and its divider, the tab strip, the title and the empty state.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { settingOf } from '../shell/setting-table.js';
import { invoke, isNative } from '../shell/native.js';
import { nativePathText, shownName } from '../shell/format.js';
import { newEncodingRow } from '../documents/doc-model.js';
import { watchTabOverflow } from './tab-overflow.js';
import { goHome } from '../ui/focus.js';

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

/** The drawing of the two views: tab strips, split, divider, title and empty state. */
class Panes {
  #ctx;
  #splitRatio;
  #splitStacked;
  #windowTitle = '';
  #paneGuest = null;
  #elements = null;

  constructor(ctx) {
    this.#ctx = ctx;
    this.#splitRatio = readSetting('splitRatio');
    this.#splitStacked = readSetting('splitStacked');
  }

  // The box of the two views and the divider between them, made on first use.
  get #el() {
    if (!this.#elements) {
      const { panes } = this.#ctx.workbench;
      const divider = makeElement('div', { cls: 'split-divider', attrs: { role: 'separator' } });
      const panesEl = makeElement('div', { cls: 'panes' }, panes[0]?.el, divider, panes[1]?.el);
      this.#elements = { panesEl, divider };
    }
    return this.#elements;
  }

  /** Where the views go on the page. */
  parts() {
    return [{ place: 'main', order: 20, el: this.#el.panesEl }];
  }

  /** The share of the first view while the divider has not moved since. */
  get splitRatio() {
    return this.#splitRatio;
  }

  /** What fills a pane in place of its documents, or null (see `setPaneGuest`). */
  get paneGuest() {
    return this.#paneGuest;
  }

  /** The layout step: the strips' wheel and overflow, the views' focus and menus, the divider. */
  mount() {
    const ctx = this.#ctx;
    const { panes } = ctx.workbench;
    panes[1].el.hidden = true;
    this.#el.divider.hidden = true;
    this.#el.divider.setAttribute('aria-orientation', 'vertical');
    panes.forEach((pane, index) => {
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
      pane.el.addEventListener('focusin', () => ctx.workbench.focusView(index));
      pane.host.addEventListener('contextmenu', (e) => {
        // The page's own menu only, never the web view's.
        e.preventDefault();
        ctx.emit('editor-menu', e);
      });
    });
    this.#setupDivider();
    this.layoutPanes();
  }

  /** Before a switch of engines: the clones go without asking, their twins stay. */
  dropClones() {
    const wb = this.#ctx.workbench;
    for (const clone of wb.docs.filter((d) => d.isClone && d.twin)) {
      const twin = clone.twin;
      this.detachFromPane(clone);
      wb.remove(clone);
      clone.editor.dispose();
      delete twin.twin;
      if (wb.active === clone) wb.showActive(twin);
    }
    this.normalizePanes();
    if (!wb.docs.includes(wb.active)) wb.showActive(wb.docs[0] ?? null);
  }

  /** A new empty untitled document in the focused view. */
  newDoc(name = translate('Untitled')) {
    const ctx = this.#ctx;
    const row = newEncodingRow(ctx.documents.newEncoding);
    const doc = ctx.workbench.newDocument({
      name: String(name),
      encoding: row.encoding,
      bom: row.bom,
      eol: ctx.documents.newEol,
      editor: ctx.editor.makeEditor(),
    });
    if (ctx.workbench.focusPane === 1) doc.pane = 1;
    ctx.documents.markSaved(doc, '');
    ctx.workbench.add(doc);
    ctx.workbench.activate(doc);
  }

  /** The active document's editor (or hex view) takes the focus; false without one. */
  focusActive() {
    const doc = this.#ctx.workbench.active;
    const target = doc?.hex?.dump ?? doc?.editor;
    if (!target || typeof target.focus !== 'function') return false;
    target.focus();
    return true;
  }

  docOfEditor(editor) {
    return this.#ctx.workbench.docs.find((d) => d.editor === editor) || null;
  }

  docsIn(index) {
    return this.#ctx.workbench.docs.filter((d) => paneOf(d) === index);
  }

  showInPane(index, doc) {
    const pane = this.#ctx.workbench.panes[index];
    pane.active = doc || null;
    const occupied = this.#paneGuest && this.#paneGuest.pane === index;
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
    this.#ctx.emit('pane-shown', index, doc || null);
    this.layoutPanes();
  }

  /**
   * What fills a pane in place of its documents (the Markdown preview), or
   * null: `guest.pane` is the pane, `guest.tab` the tab shown first in its
   * strip. The guest's own object, read again at each drawing.
   */
  setPaneGuest(guest) {
    this.#paneGuest = guest || null;
  }

  /** The two views take half each until the divider moves; the stored ratio stays as it is. */
  splitEvenly() {
    this.#splitRatio = 0.5;
  }

  layoutPanes() {
    const ctx = this.#ctx;
    const { panesEl, divider } = this.#el;
    const { panes } = ctx.workbench;
    const split = ctx.workbench.docs.some((d) => paneOf(d) === 1) || (this.#paneGuest && this.#paneGuest.pane === 1);
    panesEl.classList.toggle('split', !!split);
    panesEl.classList.toggle('stacked', !!split && this.#splitStacked);
    panes[1].el.hidden = !split;
    divider.hidden = !split;
    const ratio = clampSplitRatio(this.#splitRatio, this.#paneGuest);
    panesEl.style.setProperty('--split-a', `${ratio}fr`);
    panesEl.style.setProperty('--split-b', `${1 - ratio}fr`);
    panes.forEach((p, i) => p.el.classList.toggle('focused', !!split && i === ctx.workbench.focusPane));
  }

  /** Draws the tab strips from the workbench's list (its `renderTabs` tells the rest first). */
  drawTabs() {
    const guest = this.#paneGuest;
    this.#ctx.workbench.panes.forEach((pane, index) => {
      const tabs = this.docsIn(index).map((d) => this.#tabEl(d, d === pane.active));
      if (guest && guest.pane === index && guest.tab) tabs.unshift(guest.tab);
      pane.tabbar.replaceChildren(...tabs);
      const selected = pane.tabbar.querySelector('.tab.on');
      selected?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
    });
    this.layoutPanes();
  }

  /**
   * The name and tip of one document's tab brought up to its state in
   * place, the rest of the strip untouched: typing changes only the mark
   * of the tab whose unsaved state changed.
   */
  refreshTab(doc) {
    const pane = this.#ctx.workbench.panes[paneOf(doc)];
    const tab = pane?.tabbar.querySelector(`.tab[data-doc="${doc.id}"]`);
    const name = tab?.querySelector('.tab-name');
    if (!name) return this.#ctx.workbench.renderTabs();
    name.textContent = tabLabel(doc);
    tab.title = this.#tabTitle(doc);
    return undefined;
  }

  #tabTitle(doc) {
    return doc.pinned ? `${translate('Pinned')}. ${this.#tabTip(doc)}` : this.#tabTip(doc);
  }

  #tabEl(doc, selected) {
    const ctx = this.#ctx;
    const tab = makeElement('div', {
      cls: 'tab' + (selected ? ' on' : '') + (doc.pinned ? ' pinned' : ''),
      attrs: { role: 'tab', 'aria-selected': selected ? 'true' : 'false', title: this.#tabTitle(doc) },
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
        ctx.emit('close-doc', doc);
      });
      tab.append(close);
    }
    tab.addEventListener('mousedown', (e) => {
      if (close && close.contains(e.target)) return;
      // A tab never takes the focus itself: the editor it shows does.
      e.preventDefault();
      if (e.button === 0) {
        ctx.workbench.activate(doc);
        goHome();
        ctx.emit('tab-pressed', e, doc);
      }
    });
    tab.addEventListener('auxclick', (e) => {
      if (e.button !== 1) return;
      e.preventDefault();
      if (doc.pinned) ctx.toast(translate('This tab is pinned: unpin it first (right-click the tab).'));
      else ctx.emit('close-doc', doc);
    });
    tab.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      ctx.workbench.activate(doc);
      ctx.emit('tab-menu', doc, e.clientX, e.clientY);
    });
    return tab;
  }

  detachFromPane(doc) {
    const index = paneOf(doc);
    const pane = this.#ctx.workbench.panes[index];
    if (pane.active !== doc) return;
    const list = this.docsIn(index);
    const at = list.indexOf(doc);
    this.showInPane(index, list[at + 1] || list[at - 1] || null);
  }

  normalizePanes() {
    const wb = this.#ctx.workbench;
    if (this.docsIn(0).length || !this.docsIn(1).length) return;
    const former = wb.panes[1].active;
    for (const d of wb.docs) delete d.pane;
    wb.panes[1].active = null;
    wb.panes[1].host.replaceChildren();
    if (wb.focusPane === 1) wb.focusFirstPane();
    this.showInPane(0, former || wb.docs[0]);
  }

  focusOtherView() {
    const wb = this.#ctx.workbench;
    const doc = wb.panes[1 - wb.focusPane].active;
    if (doc) wb.activate(doc);
    else this.#ctx.toast(translate('There is no second view: use "Move to other view" on a tab first.'));
  }

  moveToOtherView(doc = this.#ctx.workbench.active) {
    const ctx = this.#ctx;
    if (!doc) return;
    if (this.twinOf(doc)) {
      ctx.toast(translate('Its clone is already in the other view.'));
      return;
    }
    const from = paneOf(doc);
    if (from === 0 && this.docsIn(0).length < 2) {
      ctx.toast(translate('Open a second tab first: the main view cannot be left empty.'));
      return;
    }
    this.detachFromPane(doc);
    if (from === 0) doc.pane = 1;
    else delete doc.pane;
    this.normalizePanes();
    ctx.workbench.activate(doc);
  }

  cloneToOtherView(doc = this.#ctx.workbench.active) {
    const ctx = this.#ctx;
    if (!doc) return;
    if (doc.viewer) {
      ctx.toast(translate('The huge-file viewer cannot be cloned; open the file a second time in the other view instead.'));
      return;
    }
    if (doc.hex) {
      ctx.toast(translate('The hex viewer cannot be cloned; open the file a second time in the other view instead.'));
      return;
    }
    const twin = this.twinOf(doc);
    if (twin) {
      ctx.workbench.activate(twin);
      return;
    }
    const editor = ctx.editor.makeEditor();
    if (!doc.editor.link(editor)) {
      editor.dispose();
      ctx.toast(translate('Clone to other view needs the new editor engine (Config > Classic editor engine: off).'));
      return;
    }
    const clone = ctx.workbench.newDocument({ ...doc, editor, twin: doc, isClone: true });
    if (doc.editor.isReadOnly?.()) editor.setReadOnly(true);
    delete clone.pinned;
    if (paneOf(doc) === 0) clone.pane = 1;
    else delete clone.pane;
    doc.twin = clone;
    ctx.editor.applyDocLanguage(clone);
    ctx.documents.shareBaseline(doc, clone);
    editor.setSelection(doc.editor.selectionStart(), doc.editor.selectionEnd());
    ctx.workbench.add(clone);
    ctx.workbench.activate(clone);
  }

  twinOf(doc) {
    const twin = doc && doc.twin;
    return twin && this.#ctx.workbench.docs.includes(twin) ? twin : null;
  }

  syncTwin(doc) {
    const twin = this.twinOf(doc);
    if (!twin) return;
    const languageChanged = twin.language !== doc.language;
    for (const key of ['name', 'drive', 'path', 'vfs', 'encoding', 'bom', 'eol', 'language', 'manualLanguage', 'mtime', 'stamp', 'missing', 'dirty']) {
      if (doc[key] === undefined) delete twin[key];
      else twin[key] = key === 'path' && Array.isArray(doc.path) ? [...doc.path] : doc[key];
    }
    this.#ctx.documents.shareBaseline(doc, twin);
    if (languageChanged) this.#ctx.editor.applyDocLanguage(twin);
  }

  updateTab(doc) {
    this.syncTwin(doc);
    this.#ctx.workbench.renderTabs();
  }

  toggleSplitStacked() {
    this.#splitStacked = !this.#splitStacked;
    setSetting('splitStacked', this.#splitStacked);
    this.layoutPanes();
    this.#ctx.toast(this.#splitStacked ? translate('Split view: one above the other') : translate('Split view: side by side'));
  }

  #setupDivider() {
    const { divider, panesEl } = this.#el;
    divider.title = translate('Drag to resize the views; double-click for half and half');
    let dragging = null;
    const ratioAt = (e) => {
      const box = panesEl.getBoundingClientRect();
      const size = (this.#splitStacked ? box.height : box.width) || 1;
      const at = this.#splitStacked ? e.clientY - box.top : e.clientX - box.left;
      return clampSplitRatio(at / size, this.#paneGuest);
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
      this.#splitRatio = ratioAt(e);
      this.layoutPanes();
    });
    const end = () => {
      if (dragging === null) return;
      dragging = null;
      divider.classList.remove('dragging');
      setSetting('splitRatio', this.#splitRatio);
    };
    divider.addEventListener('pointerup', end);
    divider.addEventListener('pointercancel', end);
    divider.addEventListener('dblclick', () => {
      this.#splitRatio = 0.5;
      setSetting('splitRatio', 0.5);
      this.layoutPanes();
    });
  }

  renderEmpty() {
    const ctx = this.#ctx;
    ctx.workbench.showActive(null);
    for (const pane of ctx.workbench.panes) {
      pane.active = null;
      pane.host.replaceChildren();
      pane.tabbar.replaceChildren();
    }
    ctx.workbench.focusFirstPane();
    ctx.workbench.panes[0].host.hidden = true;
    this.layoutPanes();
    ctx.emit('status-cleared');
    this.#setTitle(TITLE);
    ctx.emit('empty');
  }

  fullPath(doc) {
    if (!doc || !doc.drive || !Array.isArray(doc.path)) return null;
    let text = nativePathText(doc.drive, doc.path);
    const sep = /^[a-z]$/i.test(doc.drive) ? '\\' : '/';
    if (!text.endsWith(sep)) text += sep;
    return text + doc.name;
  }

  #tabTip(doc) {
    let tip = this.fullPath(doc) ?? translate('{name} (not saved to a file yet)', { name: doc.name });
    if (doc.missing) tip += ' — ' + translate('deleted on disk');
    else if (doc.dirty) tip += ' — ' + translate('unsaved changes');
    if (this.twinOf(doc)) tip += ' — ' + translate('also shown in the other view');
    return tip;
  }

  updateTitle() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    this.#setTitle(`${doc.dirty ? '* ' : ''}${shownName(doc.name)} - ${TITLE}`);
  }

  // The page title, and the window's through the window interface.
  #setTitle(text) {
    if (document.title !== text) document.title = text;
    if (!isNative() || this.#windowTitle === text) return;
    this.#windowTitle = text;
    invoke('plugin:window|set_title', { value: text }).catch(() => {});
  }
}

export const feature = {
  name: 'panes',
  requires: ['documents', 'editor', 'workbench'],
  create: (ctx) => new Panes(ctx),
  listeners: (panes) => ({
    'drop-clones': () => panes.dropClones(),
    // The workbench's asks: what it holds, drawn.
    'show-in-pane': (index, doc) => panes.showInPane(index, doc),
    'draw-tabs': () => panes.drawTabs(),
    'draw-title': () => panes.updateTitle(),
    // Typing draws only the tab whose unsaved mark changed, and the title.
    'dirty-changed': (doc) => {
      panes.refreshTab(doc);
      panes.updateTitle();
    },
  }),
  commands: (panes) => ({
    'file.new': () => panes.newDoc(),
    'view.moveOther': () => panes.moveToOtherView(),
    'view.cloneOther': () => panes.cloneToOtherView(),
    'view.focusOther': () => panes.focusOtherView(),
    'view.splitStacked': () => panes.toggleSplitStacked(),
  }),
  parts: (panes) => panes.parts(),
  start: (panes) => ({
    layout: () => panes.mount(),
    // No document after the restore and the command line: one untitled one.
    empty: () => panes.newDoc(),
  }),
};
