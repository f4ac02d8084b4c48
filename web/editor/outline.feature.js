// The outline panel in the side column and the breadcrumb bar of each view:
// both follow the active document's symbols and the caret, a short while
// after typing stops.

import { translate } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { makeElement } from '../ui/dom.js';
import { cancelLater, later } from '../shell/pending.js';
import { inFrameTurn } from '../shell/frame-turn.js';
import { shownName } from '../shell/format.js';
import { outlineTrail, outlineItems, outlineSymbols, outlineDepthsBy, indentWidth } from './outline.js';
import { OutlinePanel, kindLabel, kindMark } from './outline-panel.js';
import { lineReader, documentLines } from './line-reader.js';

export const OUTLINE_DELAY_MS = 250;
/** Texts longer than this are outlined in slices of about 8 ms between frames. */
export const OUTLINE_SLICE_ABOVE_LINES = 20_000;
const SLICE_MS = 8;
const CHUNK_LINES = 2000;

/**
 * Outlines a long text a chunk of lines at a time, yielding between slices;
 * `done` gets the items. `text` is a string or a line reader of one (see
 * line-reader.js), read a chunk at a time; even the first slice waits for
 * `schedule`. Answers a function that cancels it.
 */
export function outlineInSlices(lang, text, done, now = () => performance.now(), schedule = (fn) => inFrameTurn(fn, 'a slice of the outline')) {
  const src = typeof text === 'object' && text && typeof text.next === 'function' ? text : lineReader(String(text));
  const symbols = [];
  const widths = [];
  let base = 0;
  let cancelled = false;
  const carry = { state: undefined };
  const step = () => {
    if (cancelled) return;
    const t0 = now();
    // At least one chunk a slice, however slow the clock says the page is.
    for (let first = true; base < src.count && (first || now() - t0 < SLICE_MS); first = false) {
      const lines = [];
      for (let k = 0; k < CHUNK_LINES && base + k < src.count; k++) lines.push(src.next());
      for (const s of outlineSymbols(lang, lines.join('\n'), carry)) {
        const sym = { line: s.line + base, name: s.name, kind: s.kind };
        if (s.level) Object.defineProperty(sym, 'level', { value: s.level, enumerable: false });
        symbols.push(sym);
        widths.push(indentWidth(lines[s.line]));
      }
      base += lines.length;
    }
    if (base < src.count) schedule(step);
    else done(outlineDepthsBy(symbols, (_, k) => widths[k]));
  };
  schedule(step);
  return () => {
    cancelled = true;
  };
}

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

/** The outline panel and the breadcrumb bars, and the outline items they show. */
class Outline {
  #ctx;
  #outlineOn = readSetting('outline');
  #breadcrumbsOn = readSetting('breadcrumbs');
  #outlinePanel = null;
  #madePanel = null;
  // document id -> {version, len, lang, items} of its text as last outlined
  #outlineCache = new Map();
  // document id -> the items last outlined, shown while a sliced pass runs
  #outlineLast = new Map();
  #outlineTimer = 0;
  // the sliced pass under way over a long text, or null
  #outlineJob = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  get outlineOn() {
    return this.#outlineOn;
  }

  get breadcrumbsOn() {
    return this.#breadcrumbsOn;
  }

  /** The panel in the side column, once the layout is mounted. */
  get outlinePanel() {
    return this.#outlinePanel;
  }

  // The panel, made on first use; it is put in the side column hidden.
  get #panel() {
    return (this.#madePanel ??= new OutlinePanel((line) => this.gotoOutlineLine(line)));
  }

  /** Where the outline panel goes on the page: under the workspace's tree. */
  parts() {
    return [{ place: 'side', order: 20, el: this.#panel.el }];
  }

  /** The outlines of the documents by id, each kept while its text is unchanged. */
  get outlineCache() {
    return this.#outlineCache;
  }

  /** The pending refresh after typing stops, or 0. */
  get outlineTimer() {
    return this.#outlineTimer;
  }

  /** The sliced pass under way over a long text, or null. */
  get outlineJob() {
    return this.#outlineJob;
  }

  // Shows the outline panel in the side column, whose layout the workspace
  // feature owns.
  #layoutSide() {
    this.#ctx.emit('layout-side');
  }

  toggleOutline() {
    this.setOutlineShown(!this.#outlineOn);
    this.#ctx.toast(this.#outlineOn ? translate('Outline on') : translate('Outline off'));
    if (this.#outlineOn) this.#outlinePanel?.focus();
  }

  /** Shows or hides the outline panel and keeps the setting. */
  setOutlineShown(on) {
    this.#outlineOn = !!on;
    setSetting('outline', this.#outlineOn);
    if (this.#outlinePanel && !this.#outlineOn) this.#outlinePanel.el.hidden = true;
    this.#layoutSide();
    if (this.#outlineOn) this.refreshOutlineNow();
  }

  toggleBreadcrumbs() {
    this.#breadcrumbsOn = !this.#breadcrumbsOn;
    setSetting('breadcrumbs', this.#breadcrumbsOn);
    for (const pane of this.#ctx.workbench.panes) pane.crumbs.hidden = !this.#breadcrumbsOn;
    this.refreshOutlineNow();
    this.#ctx.toast(this.#breadcrumbsOn ? translate('Breadcrumbs on') : translate('Breadcrumbs off'));
  }

  /** The document's outline items, from the cache while its text is unchanged. */
  outlineOf(doc) {
    if (!doc || isViewer(doc) || !doc.editor) return [];
    // Very large texts get no outline: the rules would run at every pause.
    if (doc.editor.isLarge()) return [];
    const version = doc.changeCount || 0;
    const len = typeof doc.editor.docLength === 'function' ? doc.editor.docLength() : doc.editor.getValue().length;
    const lang = doc.language;
    const hit = this.#outlineCache.get(doc.id);
    if (hit && hit.version === version && hit.len === len && hit.lang === lang) return hit.items;
    const key = { version, len, lang };
    if (doc.editor.status().totalLines > OUTLINE_SLICE_ABOVE_LINES) {
      // A long text: the last items stand until the sliced pass is done.
      const job = this.#outlineJob;
      const same = job && job.doc === doc && job.version === version && job.len === len && job.lang === lang;
      if (!same) {
        job?.cancel();
        const next = { doc, ...key, cancel: null };
        this.#outlineJob = next;
        next.cancel = outlineInSlices(lang, documentLines(doc.editor), (items) => {
          if (this.#outlineJob !== next) return;
          this.#outlineJob = null;
          this.#outlineLast.set(doc.id, items);
          if ((doc.changeCount || 0) !== version || !this.#ctx.workbench.docs.includes(doc)) return;
          this.#outlineCache.set(doc.id, { ...key, items });
          if (doc === this.#ctx.workbench.active) this.refreshOutlineNow();
        });
      }
      return this.#outlineLast.get(doc.id) ?? [];
    }
    const items = outlineItems(lang, doc.editor.getValue());
    this.#outlineCache.set(doc.id, { ...key, items });
    this.#outlineLast.set(doc.id, items);
    return items;
  }

  scheduleOutline() {
    cancelLater(this.#outlineTimer);
    this.#outlineTimer = later(
      () => {
        this.#outlineTimer = 0;
        this.refreshOutlineNow();
      },
      OUTLINE_DELAY_MS,
      'the outline',
    );
  }

  refreshOutlineNow() {
    cancelLater(this.#outlineTimer);
    this.#outlineTimer = 0;
    const doc = this.#ctx.workbench.active;
    const showPanel = !!(this.#outlineOn && this.#outlinePanel);
    const wanted = showPanel || this.#breadcrumbsOn;
    const items = doc && wanted ? this.outlineOf(doc) : [];
    const line = doc && !isViewer(doc) && doc.editor ? doc.editor.status().line - 1 : 0;
    if (showPanel) {
      this.#outlinePanel.setName(doc ? doc.name : '');
      this.#outlinePanel.setItems(items, line);
    }
    for (let i = 0; i < this.#ctx.workbench.panes.length; i++) this.updateCrumbs(i, items, line);
  }

  updateCrumbs(index, items, line) {
    const pane = this.#ctx.workbench.panes[index];
    if (!pane) return;
    const bar = pane.crumbs;
    const doc = this.#ctx.workbench.active;
    const hide = () => {
      bar.replaceChildren();
      bar.hidden = true;
    };
    if (!this.#breadcrumbsOn || !doc || pane.active !== doc || isViewer(doc)) return hide();
    // With no symbol around the caret the bar still shows the file's name:
    // the row keeps its height and the text never shifts as the caret moves.
    const trail = outlineTrail(items || [], line);
    const parts = [makeElement('span', { cls: 'crumb file', text: shownName(doc.name) })];
    for (const item of trail) {
      parts.push(makeElement('span', { cls: 'crumb-sep', text: '›' }));
      const button = makeElement(
        'button',
        {
          cls: 'crumb',
          attrs: { type: 'button', tabindex: '-1', title: `${kindLabel(item.kind)} · ${translate('line')} ${item.line + 1}` },
        },
        kindMark(item.kind, 'crumb-glyph'),
        makeElement('span', { text: item.name }),
      );
      button.addEventListener('click', () => this.gotoOutlineLine(item.line));
      parts.push(button);
    }
    bar.replaceChildren(...parts);
    bar.hidden = false;
  }

  gotoOutlineLine(line) {
    const active = this.#ctx.workbench.active;
    const ed = active && !isViewer(active) ? active.editor : null;
    if (!ed) return;
    ed.gotoLine(line + 1);
    ed.focus();
  }

  /** The panel in the side column comes into use; the breadcrumb bars start hidden. */
  mount() {
    const panel = this.#panel;
    this.#outlinePanel = panel;
    panel.onClose = () => {
      if (this.#outlineOn) this.toggleOutline();
    };
    for (const pane of this.#ctx.workbench.panes) pane.crumbs.hidden = true;
    this.#layoutSide();
  }

  docChanged(doc) {
    this.#outlineCache.delete(doc.id);
    if (this.#outlineOn) this.scheduleOutline();
    // A pass over a text that changed meanwhile would be thrown away: stop it.
    if (this.#outlineJob?.doc !== doc) return;
    this.#outlineJob.cancel();
    this.#outlineJob = null;
  }

  caretMoved() {
    if (this.#breadcrumbsOn || this.#outlineOn) this.scheduleOutline();
  }

  docClosed(doc) {
    this.#outlineCache.delete(doc?.id);
    this.#outlineLast.delete(doc?.id);
  }

  dispose() {
    cancelLater(this.#outlineTimer);
    this.#outlineJob?.cancel();
  }
}

export const feature = {
  name: 'outline',
  requires: ['workbench'],
  create: (ctx) => new Outline(ctx),
  settings: (outline) => ({
    outline: flagApplier(
      () => outline.outlineOn,
      () => outline.toggleOutline(),
    ),
    breadcrumbs: flagApplier(
      () => outline.breadcrumbsOn,
      () => outline.toggleBreadcrumbs(),
    ),
  }),
  start: (outline) => ({ layout: () => outline.mount() }),
  parts: (outline) => outline.parts(),
  listeners: (outline) => ({
    activated: () => outline.refreshOutlineNow(),
    empty: () => outline.refreshOutlineNow(),
    'doc-changed': ({ doc }) => outline.docChanged(doc),
    'caret-moved': () => outline.caretMoved(),
    'doc-closed': (doc) => outline.docClosed(doc),
  }),
  commands: (outline) => ({
    'view.outline': () => outline.toggleOutline(),
    'view.breadcrumbs': () => outline.toggleBreadcrumbs(),
  }),
};
