// Tab order and what changes it: moving and stepping, dragging within and
// between the views, pinning, the close variants and the recent order that
// Ctrl+Tab walks.

import { translate } from '../i18n/index.js';
import { paneOf } from './panes.js';
import { eventKey } from './keymap.js';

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

export const feature = {
  name: 'tabs',
  requires: ['closing', 'panes', 'workbench'],
  methods: {
    moveTab(from, to) {
      if (from === to || from < 0 || from >= this.docs.length) return;
      this.workbench.place(this.docs[from], to);
      this.normalizePinnedOrder();
      this.workbench.renderTabs();
    },

    moveActiveTab(step) {
      const doc = this.active;
      if (!doc) return;
      const list = this.panes.docsIn(paneOf(doc));
      const neighbour = list[list.indexOf(doc) + step];
      if (neighbour) this.moveTab(this.docs.indexOf(doc), this.docs.indexOf(neighbour));
    },

    stepTab(step) {
      const doc = this.active;
      if (!doc) return;
      const list = this.panes.docsIn(paneOf(doc));
      if (list.length < 2) return;
      this.workbench.activate(list[cycleStep(list.indexOf(doc), step, list.length)]);
    },

    startTabDrag(press, doc) {
      if (press.button !== 0) return;
      const startX = press.clientX;
      let dragging = false;
      const tabOf = () => this.workbench.panes[paneOf(doc)].tabbar.querySelector(`.tab[data-doc="${doc.id}"]`);
      const clearMarks = () => {
        for (const pane of this.workbench.panes) {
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
        const pane = this.paneAt(e.clientX, e.clientY, paneOf(doc));
        const index = this.dropIndexAt(pane, e.clientX);
        const tabs = this.docTabs(pane);
        if (tabs[index]) tabs[index].classList.add('drop-before');
        else if (tabs.length) tabs[tabs.length - 1].classList.add('drop-after');
      };
      const onUp = (e) => {
        window.removeEventListener('mousemove', onMove, true);
        window.removeEventListener('mouseup', onUp, true);
        if (!dragging) return;
        clearMarks();
        const pane = this.paneAt(e.clientX, e.clientY, paneOf(doc));
        this.dropTab(doc, pane, this.dropIndexAt(pane, e.clientX));
      };
      window.addEventListener('mousemove', onMove, true);
      window.addEventListener('mouseup', onUp, true);
    },

    // The document tabs of a pane's bar (the preview's tab left out).
    docTabs(pane) {
      return [...this.workbench.panes[pane].tabbar.querySelectorAll('.tab[data-doc]')];
    },

    dropIndexAt(pane, x) {
      const tabs = this.docTabs(pane);
      const at = tabs.findIndex((t) => {
        const r = t.getBoundingClientRect();
        return r.left + r.width / 2 > x;
      });
      return at < 0 ? tabs.length : at;
    },

    paneAt(x, y, fallback) {
      for (const [index, pane] of this.workbench.panes.entries()) {
        if (pane.el.hidden) continue;
        const r = pane.tabbar.getBoundingClientRect();
        if (r.width && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return index;
      }
      return fallback;
    },

    dropTab(doc, pane, index) {
      const from = paneOf(doc);
      let at = index;
      if (pane === from) {
        const old = this.panes.docsIn(pane).indexOf(doc);
        if (at > old) at -= 1;
        if (at === old) {
          this.workbench.renderTabs();
          return;
        }
      } else {
        if (from === 0 && this.panes.docsIn(0).length < 2) {
          this.workbench.renderTabs();
          return;
        }
        this.panes.detachFromPane(doc);
      }
      const targets = this.panes.docsIn(pane).filter((d) => d !== doc);
      const rest = this.docs.filter((d) => d !== doc);
      if (targets[at]) this.workbench.place(doc, rest.indexOf(targets[at]));
      else if (targets.length) this.workbench.place(doc, rest.indexOf(targets[targets.length - 1]) + 1);
      else this.workbench.place(doc, rest.length);
      if (pane === 1) doc.pane = 1;
      else delete doc.pane;
      this.panes.normalizePanes();
      this.normalizePinnedOrder();
      this.workbench.activate(doc);
      // Activation stops early for the document already shown and focused.
      this.workbench.renderTabs();
    },

    setPinned(doc, flag) {
      if (!doc || !!doc.pinned === !!flag) return;
      if (flag) doc.pinned = true;
      else delete doc.pinned;
      this.workbench.place(
        doc,
        pinBoundary(
          this.docs.filter((d) => d !== doc),
          paneOf(doc),
        ),
      );
      this.workbench.renderTabs();
      this.emit('session-changed');
      this.toast(flag ? translate('Tab pinned') : translate('Tab unpinned'));
    },

    normalizePinnedOrder() {
      this.workbench.reorder(pinnedOrder(this.docs));
    },

    closeActive() {
      if (this.active) return this.closing.closeDoc(this.active);
      return undefined;
    },

    /** Closes one after the other; stops at the first that stays open (its question was cancelled). */
    async closeMany(list) {
      for (const doc of list) {
        if (!this.docs.includes(doc)) continue;
        await this.closing.closeDoc(doc);
        if (this.docs.includes(doc)) return false;
      }
      return true;
    },

    closeOthers(doc = this.active) {
      return this.closeMany(this.docs.filter((d) => d !== doc && !d.pinned));
    },

    closeSide(direction, doc = this.active) {
      if (!doc) return undefined;
      const list = this.panes.docsIn(paneOf(doc));
      const at = list.indexOf(doc);
      const side = direction < 0 ? list.slice(0, at) : list.slice(at + 1);
      return this.closeMany(side.filter((d) => !d.pinned));
    },

    closeSaved() {
      return this.closeMany(this.docs.filter((d) => !d.pinned && !d.dirty));
    },

    touchMru(doc) {
      this.mru = touchOrder(this.mru, doc.id, new Set(this.docs.map((d) => d.id)));
    },

    mruDocs() {
      return recentOrder(this.mru, this.docs);
    },

    mruStep(step) {
      if (this.docs.length < 2) return;
      if (!this.cycling) {
        this.cycling = { list: this.mruDocs(), pos: 0 };
        window.addEventListener('keyup', this.cycleKeyUp, true);
        window.addEventListener('keydown', this.cycleKeyDown, true);
        window.addEventListener('mousedown', this.endCycle, true);
        window.addEventListener('blur', this.cycleBlur, true);
      }
      const cycle = this.cycling;
      const open = cycle.list.filter((d) => this.docs.includes(d));
      if (open.length < 2) return;
      cycle.list = open;
      cycle.pos = cycleStep(Math.min(cycle.pos, open.length - 1), step, open.length);
      this.workbench.activate(open[cycle.pos]);
    },

    endCycle() {
      if (!this.cycling) return;
      this.cycling = null;
      window.removeEventListener('keyup', this.cycleKeyUp, true);
      window.removeEventListener('keydown', this.cycleKeyDown, true);
      window.removeEventListener('mousedown', this.endCycle, true);
      window.removeEventListener('blur', this.cycleBlur, true);
      if (this.active) this.touchMru(this.active);
    },
  },
  install(app) {
    app.mru = [];
    app.cycling = null;
    // A tab pressed with the main button may be dragged to another place or view.
    app.on('tab-pressed', (press, doc) => app.startTabDrag(press, doc));
    // An activation moves the document up the recent order, unless it is a step of a cycle through it.
    app.on('focus-taken', (doc) => {
      if (!app.cycling) app.touchMru(doc);
    });
    // A closed document leaves the recent order.
    app.on('doc-closed', (doc) => {
      app.mru = app.mru.filter((id) => id !== doc.id);
    });
    // Bound once so the same functions can be removed again.
    app.endCycle = feature.methods.endCycle.bind(app);
    app.cycleKeyUp = (e) => {
      if (e.key === 'Control' || e.key === 'Meta') app.endCycle();
    };
    app.cycleKeyDown = (e) => {
      if (!CYCLE_KEYS.has(eventKey(e))) app.endCycle();
    };
    // Only the window's own blur: an element losing the focus inside it does not count.
    app.cycleBlur = (e) => {
      if (e.target === window) app.endCycle();
    };
    app.addDisposer(() => app.endCycle());
    app.addCommands({
      'file.close': () => app.closeActive(),
      'file.closeOthers': () => app.closeOthers(),
      'file.closeLeft': () => app.closeSide(-1),
      'file.closeRight': () => app.closeSide(1),
      'file.closeSaved': () => app.closeSaved(),
      'tab.next': () => app.stepTab(1),
      'tab.prev': () => app.stepTab(-1),
      'tab.mru': () => app.mruStep(1),
      'tab.mruBack': () => app.mruStep(-1),
      'tab.moveLeft': () => app.moveActiveTab(-1),
      'tab.moveRight': () => app.moveActiveTab(1),
    });
  },
};
