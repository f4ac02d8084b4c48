// The rules of a compare view that need no page: the changed blocks of a
// line diff, the marks each side shows, how a line of one side maps to the
// other, stepping between blocks and copying one block across.
//
// A block {aStart, aEnd, bStart, bEnd} covers 0-based lines of the left (a)
// and the right (b) side, ends exclusive. Lines on both sides: a
// modification; only on the left: a deletion; only on the right: an addition.

/**
 * The compare bar's line counts {added, removed} of a DiffLine list (left
 * against right). They count the newer side against its base, as git does:
 * the base is the left tab, except when the right side is an earlier version
 * (the file on disk, a kept version, the last commit), whose changes are the
 * left text's own.
 */
export function compareCounts(lines, baseIsRight) {
  let left = 0;
  let right = 0;
  for (const l of lines) {
    if (l.type === '-') left++;
    else if (l.type === '+') right++;
  }
  return baseIsRight ? { added: left, removed: right } : { added: right, removed: left };
}

/** Changed blocks of a DiffLine list, in order. */
export function compareBlocks(lines) {
  const blocks = [];
  let a = 0;
  let b = 0;
  let open = null;
  for (const line of lines || []) {
    if (line.type === ' ') {
      if (open) blocks.push(open);
      open = null;
      a++;
      b++;
      continue;
    }
    if (!open) open = { aStart: a, aEnd: a, bStart: b, bEnd: b };
    if (line.type === '-') open.aEnd = ++a;
    else open.bEnd = ++b;
  }
  if (open) blocks.push(open);
  return blocks;
}

/** The line marks of both sides: left "mod"/"del", right "mod"/"add". */
export function compareLineMarks(blocks) {
  const left = [];
  const right = [];
  for (const blk of blocks || []) {
    const both = blk.aEnd > blk.aStart && blk.bEnd > blk.bStart;
    for (let l = blk.aStart; l < blk.aEnd; l++) left.push({ line: l, kind: both ? 'mod' : 'del' });
    for (let l = blk.bStart; l < blk.bEnd; l++) right.push({ line: l, kind: both ? 'mod' : 'add' });
  }
  return { left, right };
}

const sideOf = (blk, left) => (left ? [blk.aStart, blk.aEnd, blk.bStart, blk.bEnd] : [blk.bStart, blk.bEnd, blk.aStart, blk.aEnd]);

/** The line of the other side that stands beside `line` of this side (never below 0). */
export function mapLineAcross(blocks, line, fromLeft) {
  let offset = 0;
  for (const blk of blocks || []) {
    const [start, end, otherStart, otherEnd] = sideOf(blk, fromLeft);
    if (start > line) break;
    if (line < end) {
      if (otherEnd === otherStart) return Math.max(0, otherStart - 1);
      return Math.min(otherStart + (line - start), otherEnd - 1);
    }
    offset = otherEnd - end;
  }
  return Math.max(0, line + offset);
}

/**
 * The index of the block to step to from `line` of one side: forward, the
 * first block starting after the line; backward, the last one ending at or
 * before it; each wrapping round. −1 without blocks.
 *
 * `lastLine` is that side's last line: a block that starts past it (lines
 * added after the end of the other text) counts as starting on it, because
 * the caret can go no further; without that, stepping forward from there
 * would land on the same block again and never wrap.
 */
export function stepBlock(blocks, line, left, direction, lastLine = Infinity) {
  if (!blocks || !blocks.length) return -1;
  if (direction >= 0) {
    const i = blocks.findIndex((blk) => Math.min(sideOf(blk, left)[0], lastLine) > line);
    return i >= 0 ? i : 0;
  }
  for (let i = blocks.length - 1; i >= 0; i--) {
    const [start, end] = sideOf(blocks[i], left);
    if (Math.max(end, start + 1) <= line) return i;
  }
  return blocks.length - 1;
}

/**
 * The index of the block that holds `line` on one side (an empty side holds
 * its start line only, a start past `lastLine` counting as on it), or −1.
 */
export function blockAtLine(blocks, line, left, lastLine = Infinity) {
  if (!blocks) return -1;
  return blocks.findIndex((blk) => {
    const [start, end] = sideOf(blk, left);
    return start === end ? line === Math.min(start, lastLine) : line >= start && line < end;
  });
}

/** The target text with the block's lines replaced by the source's lines of that block. */
export function copyBlock(source, target, blk, toRight) {
  const from = String(source).split('\n');
  const into = String(target).split('\n');
  const [fromStart, fromEnd, intoStart, intoEnd] = sideOf(blk, toRight);
  // Slices, not a spread: a block can hold more lines than a call takes arguments.
  return into.slice(0, intoStart).concat(from.slice(fromStart, fromEnd), into.slice(intoEnd)).join('\n');
}
