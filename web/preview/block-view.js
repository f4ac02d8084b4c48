// The preview draws only the blocks near its view. The engine lays out what
// is in the page, and a long document's preview laid out whole costs seconds
// at every change; here the blocks above and below the drawn ones are two
// empty elements whose heights stand in for them: each block's height as last
// measured, or a guess from its text until it has been drawn. A block's
// element is made the first time it is drawn and kept while the block stays.
// When the drawn blocks change, the one at the top of the view stays where it
// was on the screen, so a guess that was wrong never makes the view jump.

import { escapeHtml } from './markdown.js';

const GAP_CLASS = 'md-gap';
// Blocks drawn beyond the view, above and below, in views.
const AHEAD = 1;
// Never more than this many blocks drawn at once (tiny blocks of a long list).
const MOST = 600;

function shiftLines(node, delta) {
  if (node.nodeType !== 1 || !delta) return;
  for (const el of [node, ...node.querySelectorAll('[data-line], [data-task]')]) {
    for (const name of ['data-line', 'data-task']) {
      const v = el.getAttribute(name);
      if (v !== null) el.setAttribute(name, String(Number(v) + delta));
    }
  }
}

function gap(doc) {
  const el = doc.createElement('div');
  el.className = GAP_CLASS;
  el.setAttribute('aria-hidden', 'true');
  return el;
}

export class BlockView {
  /**
   * @param {HTMLElement} host the scrolling element
   * @param {import('./blocks.js').PreviewBlocks} model
   * @param {{build: (block: object) => Node, dropped?: (node: Node) => void}} hooks
   *   `build` makes a block's element (its line numbers as at `block.start`);
   *   `dropped` is told of the element of a block that went.
   */
  constructor(host, model, hooks) {
    this.host = host;
    this.model = model;
    this.hooks = hooks;
    this.before = gap(host.ownerDocument);
    this.after = gap(host.ownerDocument);
    host.replaceChildren(this.before, this.after);
    /** the blocks drawn, in order; each holds `node` and the line `nodeAt` its numbers are for */
    this.shown = [];
    this.metrics = null;
    // the top of the view as it was before blocks were dropped (see `forget`)
    this.held = null;
    this.onScroll = () => {
      if (this.wantsMore()) this.refresh();
    };
    host.addEventListener('scroll', this.onScroll, { passive: true });
  }

  dispose() {
    this.host.removeEventListener('scroll', this.onScroll);
  }

  /**
   * Lets go of the elements of blocks the model dropped. Called after the
   * model changed and before `refresh`, while the page still shows the old
   * blocks: the block at the top of the view is noted first, so that it, or
   * the block made in its place, stays where it is on the screen.
   */
  forget(blocks) {
    if (!blocks?.length) return;
    this.held = this.topOfView();
    for (const b of blocks) {
      b.gone = true;
      if (!b.node) continue;
      b.node.remove();
      this.hooks.dropped?.(b.node);
      b.node = null;
    }
    this.shown = this.shown.filter((b) => !b.gone);
  }

  // The first drawn block not above the view: its first line and how far below the view's top it is.
  topOfView() {
    const scroll = this.host.scrollTop;
    const b = this.shown.find((s) => s.node.offsetTop + s.node.offsetHeight > scroll);
    return b ? { line: b.start, at: b.node.offsetTop - scroll } : null;
  }

  /** Whether every block is drawn (a short document). */
  get whole() {
    const blocks = this.model.blocks;
    return this.model.done && (!blocks.length || (this.shown[0] === blocks[0] && this.shown[this.shown.length - 1] === blocks[blocks.length - 1]));
  }

  /** The drawn elements of the blocks, in order. */
  get nodes() {
    return this.shown.map((b) => b.node);
  }

  /** The sizes the guesses use; measured again after a resize or a change of line spacing. */
  resized() {
    this.metrics = null;
    for (const b of this.model.blocks) {
      b.height = undefined;
      b.guessed = undefined;
    }
    this.refresh();
  }

  measureMetrics() {
    const cs = getComputedStyle(this.host);
    const font = parseFloat(cs.fontSize) || 16;
    const spacing = parseFloat(cs.lineHeight) / font || 1.9;
    const width = Math.max(120, this.host.clientWidth - (parseFloat(cs.paddingLeft) || 0) - (parseFloat(cs.paddingRight) || 0));
    const row = font * spacing;
    this.metrics = { row, perRow: Math.max(10, Math.floor(width / (font * 0.5))), code: font * 0.9 * 1.5, pad: parseFloat(cs.paddingTop) || 0 };
  }

  // A block's height before it is drawn, from its text.
  guess(b) {
    const m = this.metrics;
    const lines = b.end - b.start;
    const html = b.html;
    if (html.startsWith('<pre')) return lines * m.code + 40;
    if (html.startsWith('<div class="table-wrap"')) return lines * (m.code + 9) + 20;
    if (html.startsWith('<h')) return m.row * 1.5 + m.row;
    if (html.startsWith('<hr')) return m.row;
    return Math.max(lines, Math.ceil(b.chars / m.perRow)) * m.row + m.row * 0.5;
  }

  height(b) {
    return b.height ?? (b.guessed ??= this.guess(b));
  }

  // Where each block's top is below the first one's, and the total.
  offsets() {
    const blocks = this.model.blocks;
    const tops = new Float64Array(blocks.length + 1);
    let y = 0;
    for (let k = 0; k < blocks.length; k++) {
      tops[k] = y;
      y += this.height(blocks[k]);
    }
    const parsed = this.model.frontier;
    const rest = this.model.lines.length - parsed;
    if (rest > 0) y += rest * (parsed > 0 && blocks.length ? y / parsed : this.metrics.row);
    tops[blocks.length] = y;
    return tops;
  }

  // The heights of the drawn blocks, from top to top (margins included).
  measureShown() {
    const shown = this.shown;
    for (let k = 0; k < shown.length; k++) {
      const next = k + 1 < shown.length ? shown[k + 1].node : this.after;
      const h = next.offsetTop - shown[k].node.offsetTop;
      if (h >= 0) shown[k].height = h;
    }
  }

  // Whether the drawn blocks no longer reach past the view (or reach far too far).
  wantsMore() {
    const shown = this.shown;
    const blocks = this.model.blocks;
    if (!shown.length) return blocks.length > 0;
    const top = this.host.scrollTop;
    const view = this.host.clientHeight;
    const first = shown[0].node.offsetTop;
    const last = this.after.offsetTop;
    if (shown[0] !== blocks[0] && first > top - view * 0.25) return true;
    if (shown[shown.length - 1] !== blocks[blocks.length - 1] && last < top + view * 1.25) return true;
    return first < top - view * (AHEAD + 2) || last > top + view * (AHEAD + 3);
  }

  /**
   * Draws the blocks around the view. `at` puts the view at that block
   * (the top of the view `offset` pixels above it) instead of keeping it.
   */
  refresh(at = -1, offset = 0) {
    const host = this.host;
    if (!this.metrics) this.measureMetrics();
    const blocks = this.model.blocks;
    // The block that stays put on the screen, by its first line, and where.
    let hold = null;
    if (at >= 0 && at < blocks.length) hold = { line: blocks[at].start, at: offset };
    else hold = this.held ?? this.topOfView();
    // Heights measured across the gap of a dropped block would be wrong.
    const measured = !this.held;
    this.held = null;
    for (let round = 0; round < 4; round++) {
      if (round || measured) this.measureShown();
      const view = host.clientHeight || 600;
      const tops = this.offsets();
      const k = hold ? this.model.blockAtLine(hold.line) : -1;
      const y = k >= 0 ? this.metrics.pad + tops[k] - hold.at : host.scrollTop;
      const from = y - this.metrics.pad - view * AHEAD;
      const to = y - this.metrics.pad + view * (AHEAD + 1);
      let lo = 0;
      let hi = blocks.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (tops[mid + 1] <= from) lo = mid + 1;
        else hi = mid;
      }
      const i0 = Math.min(lo, Math.max(0, blocks.length - 1));
      let i1 = i0;
      while (i1 < blocks.length && tops[i1] < to && i1 - i0 < MOST) i1++;
      this.place(blocks.slice(i0, i1));
      this.before.style.height = `${tops[i0] || 0}px`;
      this.after.style.height = `${Math.max(0, tops[blocks.length] - tops[i1])}px`;
      const node = k >= 0 ? blocks[k].node : null;
      if (node) host.scrollTop = node.offsetTop - hold.at;
      if (!this.wantsMore()) break;
    }
  }

  // Makes the drawn blocks these, in order, keeping the elements already drawn.
  place(want) {
    const keep = new Set(want);
    for (const b of this.shown) if (!keep.has(b) && b.node) b.node.remove();
    let prev = this.before;
    for (const b of want) {
      if (!b.node) {
        b.node = this.hooks.build(b);
        b.nodeAt = b.start;
      } else if (b.nodeAt !== b.start) {
        shiftLines(b.node, b.start - b.nodeAt);
        b.nodeAt = b.start;
      }
      if (b.node.previousSibling !== prev || b.node.parentNode !== this.host) this.host.insertBefore(b.node, prev.nextSibling);
      prev = b.node;
    }
    this.shown = want;
  }

  /** The index of the first block holding an element with one of these ids (its markup names it), or -1. */
  blockWithId(ids) {
    const needles = ids.map((id) => ` id="${escapeHtml(id)}"`);
    return this.model.blocks.findIndex((b) => needles.some((n) => b.html.includes(n)));
  }
}
