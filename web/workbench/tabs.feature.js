// Tab order and what changes it: moving and stepping, dragging within and
// between the views, pinning, the close variants and the recent order that
// Ctrl+Tab walks.

import { translate } from '../i18n/index.js';
import { paneOf } from './panes.feature.js';
import { eventKey } from '../shell/keymap.js';

/** Pixels the pointer must move sideways before a press becomes a drag. */
export const DRAG_START_PX = 5;

const CYCLE_KEYS = new Set(['Tab', 'Control', 'Shift', 'Meta']);

/** Ids most recent first: `id` in front, ids of closed documents dropped. */
export function touchOrder(order, id, openIds) {
  return [id, ...order.filter((x) => x !== id && openIds.has(x))];
}

/** Documents in recent order, then the ones never used, in tab order. */
export function recentOrder(order, docs) {
  const byId = new Map(docs.map((d) => [d.id, d]));
  const seen = order.filter((id) => byId.has(id)).map((id) => byId.get(id));
  return [...seen, ...docs.filter((d) => !seen.includes(d))];
}

/** The next position of a cycle over `count` entries, wrapping. */
export function cycleStep(pos, step, count) {
  return (((pos + step) % count) + count) % count;
}

/** The insertion place that puts a pinned tab last among the pinned, or an unpinned one first after them. */
function pinBoundary(docs, pane) {
  const list = docs.filter((d) => paneOf(d) === pane);
  const firstUnpinned = list.find((d) => !d.pinned);
  if (firstUnpinned) return docs.indexOf(firstUnpinned);
  if (list.length) return docs.indexOf(list[list.length - 1]) + 1;
  return docs.length;
}

/** `docs` with each pane's pinned documents first, pane places kept. */
export function pinnedOrder(docs) {
  const out = [...docs];
  for (const pane of [0, 1]) {
    const places = [];
    docs.forEach((d, i) => {
      if (paneOf(d) === pane) places.push(i);
    });
    const mine = places.map((i) => docs[i]);
    const ordered = [...mine.filter((d) => d.pinned), ...mine.filter((d) => !d.pinned)];
    places.forEach((place, k) => {
      out[place] = ordered[k];
    });
  }
  return out;
}

/** The tab order's changes, the close variants and the recent order. */
class Tabs {
  #ctx;
  // document ids, most recently used first
  #mru = [];
  // the Ctrl+Tab walk under way: {list, pos}, or null
  #cycling = null;

  constructor(ctx) {
    this.#ctx = ctx;
    // A closed document leaves the recent order.
    ctx.on('doc-closed', (doc) => {
      this.#mru = this.#mru.filter((id) => id !== doc.id);
    });
  }

  /** The ids of the open documents, most recently used first (a closed one drops out). */
  get mru() {
    return this.#mru;
  }

  /** The Ctrl+Tab walk under way, or null. */
  get cycling() {
    return this.#cycling;
  }

  moveTab(from, to) {
    const wb = this.#ctx.workbench;
    if (from === to || from < 0 || from >= wb.docs.length) return;
    wb.place(wb.docs[from], to);
    this.normalizePinnedOrder();
    wb.renderTabs();
  }

  moveActiveTab(step) {
    const ctx = this.#ctx;
    const doc = ctx.workbench.active;
    if (!doc) return;
    const list = ctx.panes.docsIn(paneOf(doc));
    const neighbour = list[list.indexOf(doc) + step];
    if (neighbour) this.moveTab(ctx.workbench.docs.indexOf(doc), ctx.workbench.docs.indexOf(neighbour));
  }

  stepTab(step) {
    const ctx = this.#ctx;
    const doc = ctx.workbench.active;
    if (!doc) return;
    const list = ctx.panes.docsIn(paneOf(doc));
    if (list.length < 2) return;
    ctx.workbench.activate(list[cycleStep(list.indexOf(doc), step, list.length)]);
  }

  startTabDrag(press, doc) {
    const { panes } = this.#ctx.workbench;
    if (press.button !== 0) return;
    const startX = press.clientX;
    let dragging = false;
    const tabOf = () => panes[paneOf(doc)].tabbar.querySelector(`.tab[data-doc="${doc.id}"]`);
    const clearMarks = () => {
      for (const pane of panes) {
        for (const el of pane.tabbar.querySelectorAll('.dragging, .drop-before, .drop-after')) {
          el.classList.remove('dragging', 'drop-before', 'drop-after');
        }
      }
    };
    const onMove = (e) => {
      if (!dragging && Math.abs(e.clientX - startX) < DRAG_START_PX) return;
      dragging = true;
      clearMarks();
      tabOf()?.classList.add('dragging');
      const pane = this.#paneAt(e.clientX, e.clientY, paneOf(doc));
      const index = this.#dropIndexAt(pane, e.clientX);
      const tabs = this.#docTabs(pane);
      if (tabs[index]) tabs[index].classList.add('drop-before');
      else if (tabs.length) tabs[tabs.length - 1].classList.add('drop-after');
    };
    const onUp = (e) => {
      window.removeEventListener('mousemove', onMove, true);
      window.removeEventListener('mouseup', onUp, true);
      if (!dragging) return;
      clearMarks();
      const pane = this.#paneAt(e.clientX, e.clientY, paneOf(doc));
      this.#dropTab(doc, pane, this.#dropIndexAt(pane, e.clientX));
    };
    window.addEventListener('mousemove', onMove, true);
    window.addEventListener('mouseup', onUp, true);
  }

  // The document tabs of a pane's bar (the preview's tab left out).
  #docTabs(pane) {
    return [...this.#ctx.workbench.panes[pane].tabbar.querySelectorAll('.tab[data-doc]')];
  }

  #dropIndexAt(pane, x) {
    const tabs = this.#docTabs(pane);
    const at = tabs.findIndex((t) => {
      const r = t.getBoundingClientRect();
      return r.left + r.width / 2 > x;
    });
    return at < 0 ? tabs.length : at;
  }

  #paneAt(x, y, fallback) {
    for (const [index, pane] of this.#ctx.workbench.panes.entries()) {
      if (pane.el.hidden) continue;
      const r = pane.tabbar.getBoundingClientRect();
      if (r.width && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return index;
    }
    return fallback;
  }

  #dropTab(doc, pane, index) {
    const ctx = this.#ctx;
    const wb = ctx.workbench;
    const from = paneOf(doc);
    let at = index;
    if (pane === from) {
      const old = ctx.panes.docsIn(pane).indexOf(doc);
      if (at > old) at -= 1;
      if (at === old) {
        wb.renderTabs();
        return;
      }
    } else {
      if (from === 0 && ctx.panes.docsIn(0).length < 2) {
        wb.renderTabs();
        return;
      }
      ctx.panes.detachFromPane(doc);
    }
    const targets = ctx.panes.docsIn(pane).filter((d) => d !== doc);
    const rest = wb.docs.filter((d) => d !== doc);
    if (targets[at]) wb.place(doc, rest.indexOf(targets[at]));
    else if (targets.length) wb.place(doc, rest.indexOf(targets[targets.length - 1]) + 1);
    else wb.place(doc, rest.length);
    if (pane === 1) doc.pane = 1;
    else delete doc.pane;
    ctx.panes.normalizePanes();
    this.normalizePinnedOrder();
    wb.activate(doc);
    // Activation stops early for the document already shown and focused.
    wb.renderTabs();
  }

  setPinned(doc, flag) {
    const ctx = this.#ctx;
    if (!doc || !!doc.pinned === !!flag) return;
    if (flag) doc.pinned = true;
    else delete doc.pinned;
    ctx.workbench.place(
      doc,
      pinBoundary(
        ctx.workbench.docs.filter((d) => d !== doc),
        paneOf(doc),
      ),
    );
    ctx.workbench.renderTabs();
    ctx.emit('session-changed');
    ctx.toast(flag ? translate('Tab pinned') : translate('Tab unpinned'));
  }

  normalizePinnedOrder() {
    this.#ctx.workbench.reorder(pinnedOrder(this.#ctx.workbench.docs));
  }

  closeActive() {
    const ctx = this.#ctx;
    if (ctx.workbench.active) return ctx.closing.closeDoc(ctx.workbench.active);
    return undefined;
  }

  /** Closes one after the other; stops at the first that stays open (its question was cancelled). */
  async closeMany(list) {
    const ctx = this.#ctx;
    for (const doc of list) {
      if (!ctx.workbench.docs.includes(doc)) continue;
      await ctx.closing.closeDoc(doc);
      if (ctx.workbench.docs.includes(doc)) return false;
    }
    return true;
  }

  closeOthers(doc = this.#ctx.workbench.active) {
    return this.closeMany(this.#ctx.workbench.docs.filter((d) => d !== doc && !d.pinned));
  }

  closeSide(direction, doc = this.#ctx.workbench.active) {
    if (!doc) return undefined;
    const list = this.#ctx.panes.docsIn(paneOf(doc));
    const at = list.indexOf(doc);
    const side = direction < 0 ? list.slice(0, at) : list.slice(at + 1);
    return this.closeMany(side.filter((d) => !d.pinned));
  }

  closeSaved() {
    return this.closeMany(this.#ctx.workbench.docs.filter((d) => !d.pinned && !d.dirty));
  }

  touchMru(doc) {
    this.#mru = touchOrder(this.#mru, doc.id, new Set(this.#ctx.workbench.docs.map((d) => d.id)));
  }

  mruDocs() {
    return recentOrder(this.#mru, this.#ctx.workbench.docs);
  }

  mruStep(step) {
    const wb = this.#ctx.workbench;
    if (wb.docs.length < 2) return;
    if (!this.#cycling) {
      this.#cycling = { list: this.mruDocs(), pos: 0 };
      window.addEventListener('keyup', this.#cycleKeyUp, true);
      window.addEventListener('keydown', this.#cycleKeyDown, true);
      window.addEventListener('mousedown', this.#endCycle, true);
      window.addEventListener('blur', this.#cycleBlur, true);
    }
    const cycle = this.#cycling;
    const open = cycle.list.filter((d) => wb.docs.includes(d));
    if (open.length < 2) return;
    cycle.list = open;
    cycle.pos = cycleStep(Math.min(cycle.pos, open.length - 1), step, open.length);
    wb.activate(open[cycle.pos]);
  }

  endCycle() {
    this.#endCycle();
  }

  // Bound once so the same functions can be removed again.
  #endCycle = () => {
    if (!this.#cycling) return;
    this.#cycling = null;
    window.removeEventListener('keyup', this.#cycleKeyUp, true);
    window.removeEventListener('keydown', this.#cycleKeyDown, true);
    window.removeEventListener('mousedown', this.#endCycle, true);
    window.removeEventListener('blur', this.#cycleBlur, true);
    const active = this.#ctx.workbench.active;
    if (active) this.touchMru(active);
  };

  #cycleKeyUp = (e) => {
    if (e.key === 'Control' || e.key === 'Meta') this.#endCycle();
  };

  #cycleKeyDown = (e) => {
    if (!CYCLE_KEYS.has(eventKey(e))) this.#endCycle();
  };

  // Only the window's own blur: an element losing the focus inside it does not count.
  #cycleBlur = (e) => {
    if (e.target === window) this.#endCycle();
  };

  dispose() {
    this.#endCycle();
  }
}

export const feature = {
  name: 'tabs',
  requires: ['closing', 'panes', 'workbench'],
  create: (ctx) => new Tabs(ctx),
  listeners: (tabs) => ({
    // A tab pressed with the main button may be dragged to another place or view.
    'tab-pressed': (press, doc) => tabs.startTabDrag(press, doc),
    // An activation moves the document up the recent order, unless it is a step of a cycle through it.
    'focus-taken': (doc) => {
      if (!tabs.cycling) tabs.touchMru(doc);
    },
  }),
  commands: (tabs) => ({
    'file.close': () => tabs.closeActive(),
    'file.closeOthers': () => tabs.closeOthers(),
    'file.closeLeft': () => tabs.closeSide(-1),
    'file.closeRight': () => tabs.closeSide(1),
    'file.closeSaved': () => tabs.closeSaved(),
    'tab.next': () => tabs.stepTab(1),
    'tab.prev': () => tabs.stepTab(-1),
    'tab.mru': () => tabs.mruStep(1),
    'tab.mruBack': () => tabs.mruStep(-1),
    'tab.moveLeft': () => tabs.moveActiveTab(-1),
    'tab.moveRight': () => tabs.moveActiveTab(1),
  }),
};
