// The Markdown preview: the active Markdown document rendered in the other
// pane, kept current while the user types and scrolled with the editor.
// No link navigates the page and no web image loads: links go through
// `previewClick`, and an image gets a picture only from a local file's blob.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { errorText } from '../shell/errors.js';
import { showContextMenu } from '../ui/menus.js';
import { changedLines, snapshotLines } from '../editor/line-reader.js';
import { nextFrameTurn } from '../shell/frame-turn.js';
import { cancelLater, later } from '../shell/pending.js';
import { BlockView } from './block-view.js';
import { PreviewBlocks, blockHtml } from './blocks.js';
import { resolveRelativePath } from './markdown.js';
import { safeFragment } from './safe-dom.js';

export const PREVIEW_DELAY_MS = 200;
// Parsing a long document goes on in slices of about this long, between
// which the page answers the user.
const SLICE_MS = 24;
// A document of at most this many characters is drawn whole at once: it is
// little work, which a busy machine may still stretch past one short slice.
const SHORT_TEXT = 100_000;
const SHORT_MS = 48;
// A long document's lines are handed to the parser this many at a time, one
// handful a slice: copying the lines of megabytes at once would hold the page.
const FILL_LINES = 20_000;
// The first render of a long document hands over fewer lines and parses for
// a shorter while: it shares its frame with laying out the new pane, and it
// needs only the blocks in view; the rest comes in the slices after it.
const FIRST_FILL_LINES = 2_000;
const FIRST_MS = 8;
export const IMAGE_LIMIT = 20 * 1024 * 1024;
const WEB_ADDRESS = /^(https?|mailto):/i;

const IMAGE_TYPES = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  bmp: 'image/bmp',
  ico: 'image/x-icon',
  avif: 'image/avif',
};

function imageType(name) {
  const ext = String(name).split('.').pop().toLowerCase();
  return IMAGE_TYPES[ext] || 'application/octet-stream';
}

const paneIndexOf = (doc) => (doc && doc.pane === 1 ? 1 : 0);

/** The line spacing that lets a short document fill the pane: 1.9 to 5, two decimals. */
export function fitLineSpacing(innerHeight, contentHeight) {
  if (!(contentHeight > 0) || !(innerHeight > contentHeight)) return 1.9;
  return Math.round(Math.max(1.9, Math.min(5, (1.9 * innerHeight) / contentHeight)) * 100) / 100;
}

function offSpan(text, tip) {
  return makeElement('span', { cls: 'md-img-off', text, attrs: { title: tip } });
}

// When a key went down, on the page's clock (its event's own time when that is sound).
function keyTime(event) {
  const now = performance.now();
  const t = event.timeStamp;
  return t > 0 && t <= now && now - t < 1000 ? t : now;
}

const deadline = (ms) => {
  const end = performance.now() + ms;
  return () => performance.now() > end;
};

// A block's element, made through the allow-list.
function blockElement(block) {
  const frag = safeFragment(blockHtml(block));
  if (frag.childNodes.length === 1) return frag.firstChild;
  const wrap = document.createElement('div');
  wrap.append(frag);
  return wrap;
}

// The engine's snapshot when it can be compared by lines, else null.
function snapshotOf(editor) {
  const snap = typeof editor.snapshot === 'function' ? editor.snapshot() : null;
  return snap && typeof snap.iterLines === 'function' && typeof snap.line === 'function' && 'children' in snap ? snap : null;
}

/** The Markdown preview in the other pane, and what it shows. */
class Preview {
  #ctx;
  // the preview shown (its pane, document, element, model...), or null
  #shown = null;
  #fit = null;
  // when the user last pressed a key
  #keyAt = -Infinity;
  #unwatchKeys = null;

  constructor(ctx) {
    this.#ctx = ctx;
    if (typeof document !== 'undefined') {
      const onKey = (e) => {
        this.#keyAt = keyTime(e);
      };
      document.addEventListener('keydown', onKey, true);
      this.#unwatchKeys = () => document.removeEventListener('keydown', onKey, true);
    }
  }

  /** The preview shown (its pane, document, element and model), or null. */
  get shown() {
    return this.#shown;
  }

  beforeActivate(doc) {
    const p = this.#shown;
    if (p && paneIndexOf(doc) === p.pane) this.endPreview();
  }

  activated(doc) {
    const p = this.#shown;
    if (p && doc && doc !== p.doc && doc.language === 'markdown' && !doc.temp && paneIndexOf(doc) !== p.pane) this.followPreview(doc);
  }

  docChanged(doc) {
    if (this.#shown && this.#shown.doc === doc) this.schedulePreview();
  }

  docClosed(doc) {
    if (this.#shown && this.#shown.doc === doc) this.endPreview();
  }

  dispose() {
    this.endPreview();
    this.#unwatchKeys?.();
  }

  togglePreview() {
    if (this.#shown) {
      this.endPreview();
      return;
    }
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    if (doc.language !== 'markdown') {
      this.#ctx.toast(translate('The preview is for Markdown files (.md). Choose Markdown in the Language menu to preview this one.'));
      return;
    }
    if (this.#ctx.compare.cmp) this.#ctx.compare.endCompare();
    // Focused before the new pane is in the page: focusing after it would
    // lay the page out at once, on top of the render and of the frame's own layout.
    doc.editor.focus();
    const pane = 1 - paneIndexOf(doc);
    const el = makeElement('div', { cls: 'md-preview', attrs: { tabindex: '0' } });
    el.addEventListener('click', (e) => this.previewClick(e));
    el.addEventListener('auxclick', (e) => this.previewClick(e));
    el.addEventListener('mousedown', (e) => {
      if (e.button === 1) e.preventDefault();
    });
    el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.mdPreviewMenu(e.clientX, e.clientY);
    });
    this.#shown = { doc, pane, el, timer: 0, blobs: [], tab: null, model: null, view: null, snap: null, filled: 0, job: 0, syncLater: false };
    this.startPreviewModel(this.#shown);
    this.#shown.tab = this.previewTab();
    this.#ctx.panes.setPaneGuest(this.#shown);
    this.#ctx.panes.splitEvenly();
    const host = this.#ctx.workbench.panes[pane].host;
    host.replaceChildren(el);
    host.hidden = false;
    doc.editor.onScroll = () => this.syncPreviewScroll();
    if (typeof ResizeObserver === 'function') {
      this.#fit = new ResizeObserver(() => {
        this.#shown?.view?.resized();
        this.fitPreview();
      });
      this.#fit.observe(el);
    }
    this.renderPreviewNow();
    this.#ctx.workbench.renderTabs();
  }

  previewTab() {
    const p = this.#shown;
    const name = p?.doc?.name ?? '';
    const tab = makeElement('div', {
      cls: 'tab on preview-tab',
      attrs: { role: 'tab', 'aria-selected': 'true', title: translate('Markdown preview of {name}', { name }) },
    });
    tab.append(makeElement('span', { cls: 'tab-name', text: translate('Preview: {name}', { name }) }));
    const close = makeElement('button', {
      cls: 'tab-x',
      text: '×',
      attrs: { type: 'button', tabindex: '-1', 'aria-label': translate('Close'), title: translate('Close') },
    });
    close.addEventListener('click', (e) => {
      e.stopPropagation();
      this.endPreview();
    });
    tab.append(close);
    tab.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.mdPreviewMenu(e.clientX, e.clientY);
    });
    return tab;
  }

  followPreview(doc) {
    const p = this.#shown;
    if (!p || !doc || p.doc === doc) return;
    if (p.doc?.editor) p.doc.editor.onScroll = null;
    cancelLater(p.timer);
    p.timer = 0;
    p.doc = doc;
    doc.editor.onScroll = () => this.syncPreviewScroll();
    p.tab = this.previewTab();
    // Nothing of the last document's render is kept: its images were found beside it.
    this.dropPreviewModel(p);
    this.startPreviewModel(p);
    this.renderPreviewNow();
    this.#ctx.workbench.renderTabs();
  }

  endPreview() {
    const p = this.#shown;
    if (!p) return;
    this.#shown = null;
    this.#ctx.panes.setPaneGuest(null);
    this.#fit?.disconnect?.();
    this.#fit = null;
    cancelLater(p.timer);
    if (p.doc?.editor) p.doc.editor.onScroll = null;
    this.dropPreviewModel(p);
    p.el.remove();
    const pane = this.#ctx.workbench.panes[p.pane];
    const own = pane.active && this.#ctx.workbench.docs.includes(pane.active) ? pane.active : null;
    this.#ctx.panes.showInPane(p.pane, own);
    this.#ctx.panes.normalizePanes();
    this.#ctx.workbench.renderTabs();
  }

  schedulePreview() {
    const p = this.#shown;
    if (!p) return;
    cancelLater(p.timer);
    // The wait counts from the key that made the change, when there was
    // one just now, not from the moment the engine took it in.
    const since = performance.now() - this.#keyAt;
    const wait = since >= 0 && since < PREVIEW_DELAY_MS ? PREVIEW_DELAY_MS - since : PREVIEW_DELAY_MS;
    p.timer = later(
      () => {
        if (this.#shown !== p) return;
        p.timer = 0;
        this.renderPreviewNow();
      },
      wait,
      'the preview',
    );
  }

  // A fresh model of the blocks and the view that draws them.
  startPreviewModel(p) {
    p.job++;
    p.snap = null;
    p.model = new PreviewBlocks();
    p.view = new BlockView(p.el, p.model, {
      build: (block) => this.buildPreviewBlock(p, block),
      dropped: (node) => this.dropPreviewImages(p, node),
    });
  }

  dropPreviewModel(p) {
    p.job++;
    p.view?.dispose();
    p.view = null;
    p.model = null;
    for (const url of p.blobs) URL.revokeObjectURL(url);
    p.blobs = [];
  }

  renderPreviewNow() {
    const p = this.#shown;
    if (!p) return;
    cancelLater(p.timer);
    p.timer = 0;
    const editor = p.doc.editor;
    const model = p.model;
    const snap = snapshotOf(editor);
    const size = typeof editor.docLength === 'function' ? editor.docLength() : Infinity;
    const first = !p.snap && size > SHORT_TEXT;
    const late = deadline(size <= SHORT_TEXT ? SHORT_MS : first ? FIRST_MS : SLICE_MS);
    let gone;
    if (snap && p.snap && p.filled >= p.snap.lines) {
      const d = changedLines(p.snap, snap);
      gone = d ? model.replaceLines(d.from, d.oldTo, snapshotLines(snap, d.from, d.newTo), late) : null;
      p.filled = snap.lines;
    } else if (snap) {
      // The model takes the first lines now and the rest as parsing goes on;
      // a change before they are all in starts the handing over again.
      p.filled = Math.min(snap.lines, first ? FIRST_FILL_LINES : FILL_LINES);
      gone = model.replaceLines(0, model.lines.length, snapshotLines(snap, 0, p.filled), late);
    } else {
      gone = model.update(editor.getValue(), late);
      p.filled = 0;
    }
    p.snap = snap;
    model.more = !!snap && p.filled < snap.lines;
    p.view.forget(gone);
    p.view.refresh();
    this.fitPreview();
    if (!model.done) this.parsePreviewRest(p);
  }

  // Parses the rest of a long document in slices, drawing as it goes.
  async parsePreviewRest(p) {
    const job = ++p.job;
    while (this.#shown === p && p.job === job && !p.model.done) {
      await nextFrameTurn('a slice of the preview');
      if (this.#shown !== p || p.job !== job) return;
      // While the user types (a render is waiting) the keys come first.
      if (p.timer) {
        await new Promise((resolve) => setTimeout(resolve, PREVIEW_DELAY_MS / 2));
        continue;
      }
      const late = deadline(SLICE_MS);
      if (p.model.more) {
        const to = Math.min(p.snap.lines, p.filled + FILL_LINES);
        p.view.forget(p.model.replaceLines(p.filled, p.filled, snapshotLines(p.snap, p.filled, to), late));
        p.filled = to;
        p.model.more = to < p.snap.lines;
      }
      p.model.advance(late);
      p.view.refresh();
      if (p.syncLater) this.syncPreviewScroll();
    }
  }

  // A block's element; its images are looked for as it is made.
  buildPreviewBlock(p, block) {
    const node = blockElement(block);
    if (node.nodeType !== 1) return node;
    const doc = p.doc;
    for (const img of node.querySelectorAll('img[data-src]')) {
      img.removeAttribute('src');
      const address = img.getAttribute('data-src') || '';
      const alt = img.getAttribute('alt') || '';
      if (WEB_ADDRESS.test(address.trim())) {
        img.replaceWith(offSpan(`[${alt || translate('image')}]`, translate('Images from the web are not loaded: {url}', { url: address })));
        continue;
      }
      const path = this.resolveRelative(doc, address);
      if (!path || !doc.vfs) continue;
      this.loadPreviewImage(p, doc, block, img, path, address, alt);
    }
    return node;
  }

  // The pictures of a block that went let go of their addresses.
  dropPreviewImages(p, node) {
    if (node.nodeType !== 1) return;
    for (const img of node.querySelectorAll('img[src^="blob:"]')) {
      const url = img.getAttribute('src');
      URL.revokeObjectURL(url);
      p.blobs = p.blobs.filter((u) => u !== url);
    }
  }

  async loadPreviewImage(p, doc, block, img, path, address, alt) {
    // The block may be scrolled out of the view meanwhile: its element is kept, and so is the picture.
    const wanted = () => this.#shown === p && p.doc === doc && !block.gone && block.node && block.node.contains(img);
    const fail = () => {
      if (wanted()) {
        img.replaceWith(offSpan(`[${alt || address}]`, translate('Image not found: {url}', { url: address })));
      }
    };
    try {
      const entry = await doc.vfs.stat(path);
      if (!entry || entry.isDir) return fail();
      if ((entry.size || 0) > IMAGE_LIMIT) return undefined;
      if (!wanted()) return undefined;
      const bytes = await doc.vfs.readBytes(path);
      if (!wanted()) return undefined;
      const url = URL.createObjectURL(new Blob([bytes], { type: imageType(path[path.length - 1]) }));
      p.blobs.push(url);
      img.src = url;
    } catch {
      fail();
    }
    return undefined;
  }

  fitPreview() {
    const p = this.#shown;
    if (!p?.view) return;
    const el = p.el;
    const was = el.style.getPropertyValue('--md-line');
    // Writing the spacing restyles every block: write it only when it changes.
    const put = (value) => {
      if (el.style.getPropertyValue('--md-line') !== value) el.style.setProperty('--md-line', value);
    };
    put('1.9');
    // Only a document drawn whole can be shorter than the pane.
    const nodes = p.view.whole ? p.view.nodes : [];
    if (nodes.length) {
      const cs = getComputedStyle(el);
      const inner = el.clientHeight - (parseFloat(cs.paddingTop) || 0) - (parseFloat(cs.paddingBottom) || 0);
      const content = nodes[nodes.length - 1].getBoundingClientRect().bottom - nodes[0].getBoundingClientRect().top;
      const value = fitLineSpacing(inner, content);
      if (value !== 1.9) put(value.toFixed(2));
    }
    if (el.style.getPropertyValue('--md-line') !== was && was) p.view.resized();
  }

  resolveRelative(doc, address) {
    if (!doc || !Array.isArray(doc.path)) return null;
    return resolveRelativePath(doc.path, address);
  }

  async previewClick(event) {
    const p = this.#shown;
    if (!p) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target) return;
    const box = target.closest('input.md-task');
    if (box && p.el.contains(box)) {
      event.preventDefault();
      // After an edit the boxes' lines may be stale: bring them up to date first.
      if (p.timer) {
        this.renderPreviewNow();
        return;
      }
      if (event.button === 0) this.toggleTaskAt(Number(box.getAttribute('data-task')));
      return;
    }
    const link = target.closest('a');
    if (!link || !p.el.contains(link)) return;
    event.preventDefault();
    if (event.button !== 0) return;
    const href = (link.getAttribute('href') || '').trim();
    if (href.startsWith('#')) {
      let name = href.slice(1);
      try {
        name = decodeURIComponent(name);
      } catch {
        // kept as written
      }
      const names = [name, 'tv-md-' + name];
      const k = p.view.blockWithId(names);
      if (k < 0) return;
      p.view.refresh(k, 0);
      const node = p.model.blocks[k].node;
      const hit = node?.nodeType === 1 ? [node, ...node.querySelectorAll('[id]')].find((e) => names.includes(e.id)) : null;
      if (hit) p.el.scrollTop += hit.getBoundingClientRect().top - p.el.getBoundingClientRect().top;
      return;
    }
    if (WEB_ADDRESS.test(href)) {
      try {
        await this.#ctx.openers.openUrl(href);
      } catch (err) {
        this.#ctx.toast(errorText(err), 'error');
      }
      return;
    }
    const doc = p.doc;
    const path = this.resolveRelative(doc, href);
    if (!path || !doc.vfs) return;
    try {
      await this.#ctx.opening.openNativeFile(doc.vfs, path.slice(0, -1), path[path.length - 1]);
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
    }
  }

  syncPreviewScroll() {
    const p = this.#shown;
    if (!p) return;
    const top = p.doc.editor.topLine();
    const model = p.model;
    const k = model.blockAtLine(top);
    // The line is past what is parsed yet: go as far as there is, and again as parsing goes on.
    p.syncLater = !model.done && top >= model.frontier;
    if (k < 0) {
      p.el.scrollTop = 0;
      p.view.refresh();
      return;
    }
    // The block's top 8 pixels below the top of the box.
    p.view.refresh(k, 8 - p.el.clientTop);
  }

  toggleTaskAt(line) {
    const doc = this.#shown?.doc ?? this.#ctx.workbench.active;
    if (!doc || !Number.isInteger(line) || line < 0) return;
    const ed = doc.editor;
    if (!ed || doc.viewer || doc.hex) return;
    if (typeof ed.isReadOnly === 'function' && ed.isReadOnly()) {
      this.#ctx.toast(translate('That side is a read-only copy.'));
      return;
    }
    const text = ed.getValue();
    let start = 0;
    for (let k = 0; k < line; k++) {
      const next = text.indexOf('\n', start);
      if (next < 0) return;
      start = next + 1;
    }
    const end = text.indexOf('\n', start);
    const lineText = text.slice(start, end < 0 ? text.length : end);
    const m = /^(\s*(?:[-*+]|\d+[.)])\s+\[)([ xX])\]/.exec(lineText);
    if (!m) return;
    const at = start + m[1].length;
    const a = ed.selectionStart();
    const b = ed.selectionEnd();
    ed.edit(at, at + 1, m[2] === ' ' ? 'x' : ' ', [a, b]);
    ed.focus();
  }

  mdPreviewMenu(x, y) {
    const keys = this.#ctx['context-menus'].firstKey('view.mdPreview');
    return showContextMenu([{ title: translate('Close preview'), keys, run: () => this.endPreview() }], x, y);
  }
}

export const feature = {
  name: 'preview',
  requires: ['compare', 'context-menus', 'openers', 'opening', 'panes', 'workbench'],
  create: (ctx) => new Preview(ctx),
  commands: (preview) => ({
    'view.mdPreview': () => preview.togglePreview(),
  }),
  listeners: (preview) => ({
    // A comparison takes both views: the preview goes first.
    'end-preview': () => preview.endPreview(),
    'before-activate': (doc) => preview.beforeActivate(doc),
    activated: (doc) => preview.activated(doc),
    'doc-changed': ({ doc }) => preview.docChanged(doc),
    'doc-closed': (doc) => preview.docClosed(doc),
  }),
};
