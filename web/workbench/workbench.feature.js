// The open documents: their list in tab order, the active one, the ids they
// get, their activation, the two panes and the one that has the focus. This
// object is the one place any of these change; every other feature reads
// them through it and changes them through its methods. The panes feature
// draws what it holds, asked through events.

import { goHome } from '../ui/focus.js';
import { Pane, paneOf } from './panes.feature.js';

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
  #emit;
  // the two views, the second one hidden until it shows a document
  #panes;
  #focusPane = 0;
  // the open documents in tab order, and the same as a set
  #list = [];
  #open = new Set();
  // the frozen copy of #list readers get, made when first read after a change
  #view = Object.freeze([]);
  #active = null;
  #seq = 1;

  /** `makePane` builds a view's record (its elements, by default; a test's stand-in has none). */
  constructor({ emit, makePane = (index) => new Pane(index) }) {
    this.#emit = emit;
    this.#panes = Object.freeze([makePane(0), makePane(1)]);
  }

  /** The two panes: what each shows, its tab strip and its editor's host. */
  get panes() {
    return this.#panes;
  }

  /** The index of the pane that has the focus. */
  get focusPane() {
    return this.#focusPane;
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
    this.#emit('doc-opened', doc);
  }

  /** A document out of the list is closed for good: "doc-closed" tells the rest. */
  closed(doc) {
    if (this.#open.has(doc)) throw new Error(`Document ${doc.id} is still open`);
    this.#emit('doc-closed', doc);
  }

  /** Makes a document the active one: its pane shows it, the tabs and the title follow. */
  activate(doc) {
    if (!doc) return;
    this.#emit('before-activate', doc);
    const index = paneOf(doc);
    if (this.#active === doc && this.#panes[index].active === doc && this.#focusPane === index) return;
    this.#active = doc;
    this.#focusPane = index;
    this.#emit('focus-taken', doc);
    this.#emit('show-in-pane', index, doc);
    this.renderTabs();
    goHome();
    this.#emit('draw-title');
    this.#emit('activated', doc);
  }

  /** The document a pane shows becomes the active one (the pane took the focus). */
  focusView(index) {
    const doc = this.#panes[index]?.active;
    if (!doc || index === this.#focusPane) return;
    this.#focusPane = index;
    this.#active = doc;
    this.#emit('focus-taken', doc);
    this.renderTabs();
    this.#emit('draw-title');
    this.#emit('activated', doc);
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
    this.#focusPane = 0;
  }

  /** The tab strips are drawn again from the list; "tabs-changed" tells the rest. */
  renderTabs() {
    this.#emit('tabs-changed');
    this.#emit('draw-tabs');
  }
}

export const feature = {
  name: 'workbench',
  create: (ctx) => new Workbench(ctx),
};
