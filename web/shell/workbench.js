// The open documents: their list in tab order, the active one, the ids they
// get, their activation and the pane that has the focus (the controller's
// `focusPane`). This object is the one place any of these change; every other feature reads them through it (or through the
// controller's read-only `docs` and `active`) and changes them through its
// methods. The panes draw what it holds, asked through events.

import { goHome } from './focus.js';
import { paneOf } from './panes.js';

/** What a document record holds where its maker says nothing else. */
const RECORD = Object.freeze({
  name: '',
  encoding: 'utf-8',
  bom: false,
  eol: '\n',
  language: 'plaintext',
  manualLanguage: false,
  dirty: false,
  mtime: 0,
});

/** The document list, the active document and the ids. */
class Workbench {
  #app;
  // the open documents in tab order, and the same as a set
  #list = [];
  #open = new Set();
  // the frozen copy of #list readers get, made when first read after a change
  #view = Object.freeze([]);
  #active = null;
  #seq = 1;

  constructor(app) {
    this.#app = app;
    app.focusPane = 0;
  }

  /** The open documents in tab order. The list is frozen; after a change a new one is handed out. */
  get docs() {
    this.#view ??= Object.freeze([...this.#list]);
    return this.#view;
  }

  /** The document the keys and commands go to, or null. */
  get active() {
    return this.#active;
  }

  /**
   * A new document record with the next id: `fields` over the plain
   * untitled defaults; a field given as undefined is left out. The record
   * is not in the list until `add` (or `open`) puts it there.
   */
  newDocument(fields = {}) {
    const doc = { id: 0, ...RECORD, ...fields };
    doc.id = this.#seq++;
    for (const key of Object.keys(doc)) if (doc[key] === undefined) delete doc[key];
    return doc;
  }

  /** Puts a document at the end of the list; false when it was there already. */
  add(doc) {
    if (this.#open.has(doc)) return false;
    this.#list.push(doc);
    this.#open.add(doc);
    this.#view = null;
    return true;
  }

  /** Puts a document (in the list or not) at `index` of the list without it. */
  place(doc, index) {
    if (this.#open.has(doc)) this.#list.splice(this.#list.indexOf(doc), 1);
    this.#list.splice(Math.min(Math.max(0, index), this.#list.length), 0, doc);
    this.#open.add(doc);
    this.#view = null;
  }

  /** Takes a document out of the list; false when it was not there. It stays active until another is. */
  remove(doc) {
    if (!this.#open.has(doc)) return false;
    this.#list.splice(this.#list.indexOf(doc), 1);
    this.#open.delete(doc);
    this.#view = null;
    return true;
  }

  /** Puts the open documents in a new order; `list` holds each of them once. */
  reorder(list) {
    if (list.length !== this.#open.size || new Set(list).size !== list.length || list.some((d) => !this.#open.has(d))) {
      throw new Error('A new tab order must hold each open document once');
    }
    this.#list = [...list];
    this.#view = null;
  }

  /** A document read from a file joins the list and becomes active; "doc-opened" tells the rest. */
  open(doc) {
    this.add(doc);
    this.activate(doc);
    this.#app.emit('doc-opened', doc);
  }

  /** A document out of the list is closed for good: "doc-closed" tells the rest. */
  closed(doc) {
    if (this.#open.has(doc)) throw new Error(`Document ${doc.id} is still open`);
    this.#app.emit('doc-closed', doc);
  }

  /** Makes a document the active one: its pane shows it, the tabs and the title follow. */
  activate(doc) {
    if (!doc) return;
    const app = this.#app;
    app.emit('before-activate', doc);
    const index = paneOf(doc);
    if (this.#active === doc && app.panes[index].active === doc && app.focusPane === index) return;
    this.#active = doc;
    app.focusPane = index;
    app.emit('focus-taken', doc);
    app.emit('show-in-pane', index, doc);
    this.renderTabs();
    goHome();
    app.emit('draw-title');
    app.emit('activated', doc);
  }

  /** The document a pane shows becomes the active one (the pane took the focus). */
  focusView(index) {
    const app = this.#app;
    const doc = app.panes[index]?.active;
    if (!doc || (index === app.focusPane && doc === app.panes[index].active)) return;
    app.focusPane = index;
    this.#active = doc;
    app.emit('focus-taken', doc);
    this.renderTabs();
    app.emit('draw-title');
    app.emit('activated', doc);
  }

  /**
   * Makes an open document (or none) the active one without an activation:
   * no event and nothing drawn, for a caller that draws the panes itself
   * (the empty state, a switch of engines).
   */
  showActive(doc) {
    if (doc && !this.#open.has(doc)) throw new Error(`Document ${doc.id} is not open`);
    this.#active = doc ?? null;
  }

  /** The first pane takes the focus without an activation: the second one emptied, or nothing open. */
  focusFirstPane() {
    this.#app.focusPane = 0;
  }

  /** The tab strips are drawn again from the list; "tabs-changed" tells the rest. */
  renderTabs() {
    this.#app.emit('tabs-changed');
    this.#app.emit('draw-tabs');
  }
}

export const feature = {
  name: 'workbench',
  create: (app) => new Workbench(app),
};
