// The preview's blocks, kept current as the text changes. A keystroke
// changes a block or two, so only those are parsed again: parsing restarts
// at the last block that begins above the first changed line and stops as
// soon as it reaches, below the last changed line, a line where an old block
// began; from there on the old blocks hold (their line numbers shifted).
// A top-level block reads nothing past the first non-blank line after it,
// which is what makes the restart sound. Heading ids count the ones above
// them, so when the changed blocks give other ids the later headings that
// share one are made again.
//
// Parsing stops at a deadline and goes on in `advance`: a long text shows its
// first blocks at once and the rest follows in slices.

import { isBlankLine, linkDefinitions, renderBlockAt } from './markdown.js';

const LINE_NUMBERS = /data-(line|task)="(\d+)"/g;

/**
 * One top-level block. `html` was made when the block began at `base`;
 * `start`/`end` are its lines now (end: the line after it).
 */
function makeBlock(lines, at, ids, prev = null, defs = null) {
  const cont = goesOn(prev, at);
  const { html, end, ids: given, table } = renderBlockAt(lines, at, ids, cont, defs);
  let chars = 0;
  for (let k = at; k < end; k++) chars += lines[k].length + 1;
  return { start: at, end, base: at, html, ids: given, chars, table, contKey: cont ? cont.key : null };
}

// The table a block starting at `at` goes on with: the one `prev` stopped at its row limit.
function goesOn(prev, at) {
  return prev && prev.table && prev.end === at ? prev.table : null;
}

// An old block can be kept below a change only when it goes on with the same
// table as before (or with none, as before).
const keeps = (block, prev) => (goesOn(prev, block.start)?.key ?? null) === block.contKey;

/** A block's markup with its line numbers as they are now. */
export function blockHtml(block) {
  const d = block.start - block.base;
  return d ? block.html.replace(LINE_NUMBERS, (m, kind, n) => `data-${kind}="${Number(n) + d}"`) : block.html;
}

function splitLines(text) {
  let t = String(text ?? '');
  if (t.includes('\r')) t = t.replace(/\r\n?/g, '\n');
  return t.split('\n');
}

// The index of the first block that starts at or after `line`.
function firstFrom(blocks, line) {
  let lo = 0;
  let hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (blocks[mid].start < line) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Array.splice with the items as an array (spreading 100,000 items overflows the stack).
function replaceRange(array, at, count, items) {
  const removed = array.slice(at, at + count);
  if (items.length === count) {
    for (let k = 0; k < count; k++) array[at + k] = items[k];
    return removed;
  }
  const tail = array.slice(at + count);
  array.length = at;
  for (const item of items) array.push(item);
  for (const item of tail) array.push(item);
  return removed;
}

function countIds(blocks, upTo, into = new Map()) {
  for (let k = 0; k < upTo; k++) for (const id of blocks[k].ids) into.set(id, (into.get(id) ?? 0) + 1);
  return into;
}

const noDeadline = () => false;

// A change of at most this many lines above parsed blocks is parsed whole,
// past any deadline: stopping inside it would drop every block below it, to
// be parsed and drawn again, and the view would lose its place (a busy
// machine can pass a short deadline before the first block is parsed).
const WHOLE_CHANGE_LINES = 500;

const sameBlock = (a, b) =>
  a.start === b.start && a.end === b.end && a.contKey === b.contKey && blockHtml(a) === b.html && a.ids.join('\n') === b.ids.join('\n');

export class PreviewBlocks {
  constructor() {
    this.lines = [''];
    /** @type {Array<{start:number,end:number,base:number,html:string,ids:string[],chars:number}>} */
    this.blocks = [];
    // The line where parsing goes on: every block above it is parsed.
    this.frontier = 0;
    // How often each heading id is given by all the blocks.
    this.allIds = new Map();
    // True while the text's owner has more lines to add at the end.
    this.more = false;
    // The text's link reference definitions, and their text as a key.
    this.defs = new Map();
    this.defsKey = '';
  }

  /** Whether every block of the text is parsed (and no more lines are to come). */
  get done() {
    return !this.more && this.frontier >= this.lines.length;
  }

  /**
   * Takes the new text and parses again what it changed, until `late()`
   * says the time is up (the rest, and whatever lies past the parsed part,
   * is left for `advance`; a change of a few lines is parsed whole first).
   * Answers the blocks that went (null when the text did not change).
   */
  update(text, late = noDeadline) {
    const lines = splitLines(text);
    const old = this.lines;
    const limit = Math.min(old.length, lines.length);
    let c = 0;
    while (c < limit && old[c] === lines[c]) c++;
    if (c === old.length && c === lines.length) return null;
    let oldTail = old.length;
    let newTail = lines.length;
    while (oldTail > c && newTail > c && old[oldTail - 1] === lines[newTail - 1]) {
      oldTail--;
      newTail--;
    }
    return this.replaceLines(c, oldTail, lines.slice(c, newTail), late);
  }

  /**
   * As `update`, told which lines changed: the lines from `from` up to
   * `to` (not included) are now `fresh` (split at LF, no CR in them).
   */
  replaceLines(from, to, fresh, late = noDeadline) {
    const newTail = from + fresh.length;
    const delta = fresh.length - (to - from);
    replaceRange(this.lines, from, to - from, fresh);
    // A reference link can stand in any block: when the definitions change,
    // every block is made again.
    let dropped = [];
    const defs = linkDefinitions(this.lines);
    const defsKey = JSON.stringify([...defs.values()]);
    if (defsKey !== this.defsKey) {
      this.defs = defs;
      this.defsKey = defsKey;
      if (this.blocks.length) {
        dropped = this.blocks.splice(0);
        this.allIds = new Map();
        this.frontier = 0;
      }
    }
    const lines = this.lines;
    const blocks = this.blocks;
    const frontier = this.frontier;
    // The last block that begins above the change; the one before it cannot
    // have read the changed lines.
    let r = firstFrom(blocks, from) - 1;
    // Only lines past the parsed part changed: `advance` comes to them.
    if (r === blocks.length - 1 && frontier < from) return dropped;
    let i = r < 0 ? 0 : blocks[r].start;
    if (r < 0) r = 0;
    const ids = countIds(blocks, r);
    const whole = fresh.length <= WHOLE_CHANGE_LINES && firstFrom(blocks, to) < blocks.length;
    const added = [];
    // The old block parsing met again below the change (-1: none).
    let resumed = -1;
    for (;;) {
      while (i < lines.length && isBlankLine(lines[i])) i++;
      if (i >= lines.length) {
        this.frontier = lines.length;
        break;
      }
      if (i >= newTail) {
        const was = i - delta;
        const q = firstFrom(blocks, was);
        const prev = added.length ? added[added.length - 1] : r > 0 ? blocks[r - 1] : null;
        if (q < blocks.length && blocks[q].start === was && keeps({ ...blocks[q], start: i }, prev)) {
          resumed = q;
          this.frontier = frontier + delta;
          break;
        }
        if (was >= frontier) {
          this.frontier = i;
          break;
        }
      }
      if (added.length && (i >= newTail || !whole) && late()) {
        this.frontier = i;
        break;
      }
      const block = makeBlock(lines, i, ids, added.length ? added[added.length - 1] : r > 0 ? blocks[r - 1] : null, this.defs);
      added.push(block);
      i = block.end;
    }
    const q = resumed < 0 ? blocks.length : resumed;
    // The block above the change is parsed again in case it read the changed
    // line; when it comes out the same it stays (and keeps its element).
    let same = 0;
    while (same < added.length && r + same < q && sameBlock(blocks[r + same], added[same])) same++;
    const removed = replaceRange(blocks, r + same, q - r - same, added.slice(same));
    const all = this.allIds;
    for (const b of removed) for (const id of b.ids) all.set(id, all.get(id) - 1);
    for (let k = same; k < added.length; k++) for (const id of added[k].ids) all.set(id, (all.get(id) ?? 0) + 1);
    if (resumed >= 0) {
      if (delta) {
        for (let k = r + added.length; k < blocks.length; k++) {
          blocks[k].start += delta;
          blocks[k].end += delta;
        }
      }
      removed.push(...this.renameHeadings(r + added.length, removed, added.slice(same), ids));
    }
    return dropped.length ? [...dropped, ...removed] : removed;
  }

  // The changed blocks gave other heading ids than the ones they replaced:
  // the later blocks with a heading sharing one of those ids are made again
  // (answered: the blocks they replace). `ids` counts the ids above `from`.
  renameHeadings(from, removed, added, ids) {
    const gone = [];
    const diff = new Map();
    for (const b of removed) for (const id of b.ids) diff.set(id, (diff.get(id) ?? 0) + 1);
    for (const b of added) for (const id of b.ids) diff.set(id, (diff.get(id) ?? 0) - 1);
    // `ids` now counts the ids down to `from`; the rest of the whole count is below it.
    const touched = new Set([...diff].filter(([id, n]) => n !== 0 && (this.allIds.get(id) ?? 0) > (ids.get(id) ?? 0)).map(([id]) => id));
    if (!touched.size) return gone;
    const blocks = this.blocks;
    for (let k = from; k < blocks.length; k++) {
      const b = blocks[k];
      if (b.ids.some((id) => touched.has(id))) {
        const again = makeBlock(this.lines, b.start, ids, k > 0 ? blocks[k - 1] : null, this.defs);
        gone.push(b);
        blocks[k] = again;
      } else {
        for (const id of b.ids) ids.set(id, (ids.get(id) ?? 0) + 1);
      }
    }
    return gone;
  }

  /** Parses on from the frontier until `late()`; answers how many blocks it added. */
  advance(late = noDeadline) {
    const lines = this.lines;
    const blocks = this.blocks;
    const before = blocks.length;
    let i = this.frontier;
    for (;;) {
      while (i < lines.length && isBlankLine(lines[i])) i++;
      if (i >= lines.length || (blocks.length > before && late())) break;
      const block = makeBlock(lines, i, this.allIds, blocks.length ? blocks[blocks.length - 1] : null, this.defs);
      blocks.push(block);
      i = block.end;
    }
    this.frontier = i;
    return blocks.length - before;
  }

  /** The index of the block that holds the line, or the last one above it (-1: none). */
  blockAtLine(line) {
    return firstFrom(this.blocks, line + 1) - 1;
  }
}
