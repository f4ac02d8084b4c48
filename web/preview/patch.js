// Puts a new render into the preview by replacing only the top-level blocks
// that changed. A keystroke changes one block or a few: the blocks before and
// after it keep their elements, so only the new blocks are parsed and built,
// the engine lays out and draws only those, and loaded images stay loaded.
// Blocks are compared by the renderer's markup with the source-line numbers
// left out (in that markup a quote inside text or a value is an entity, so
// the numbers cannot be confused with text); a kept block whose lines moved
// (a line added or removed above it) gets its numbers shifted.

const LINE_NUMBERS = / data-(?:line|task)="\d*"/g;
const FIRST_LINE = /data-line="(\d+)"/;

/** A block's markup without its line numbers: equal keys mean equal blocks wherever they stand. */
export const blockKey = (html) => html.replace(LINE_NUMBERS, '');

const startLine = (html) => Number(FIRST_LINE.exec(html)?.[1] ?? -1);

function shiftLines(node, delta) {
  if (node.nodeType !== 1 || !delta) return;
  for (const el of [node, ...node.querySelectorAll('[data-line], [data-task]')]) {
    for (const name of ['data-line', 'data-task']) {
      const v = el.getAttribute(name);
      if (v !== null) el.setAttribute(name, String(Number(v) + delta));
    }
  }
}

/**
 * Makes `host` show the rendered blocks (one markup text per top-level
 * block). `last` is what the previous call answered for this host (or null);
 * `build` turns markup into a fragment. Answers {added: the nodes put in,
 * state: to hand to the next call}. When a block's markup does not give
 * exactly one node, everything is built anew and nothing is kept next time.
 */
export function patchBlocks(host, blocks, last, build) {
  const keys = blocks.map(blockKey);
  const lines = blocks.map(startLine);
  const old = [...host.childNodes];
  const prev = last && last.keys.length === old.length ? last : { keys: [], lines: [] };
  const n = blocks.length;
  let head = 0;
  while (head < old.length && head < n && prev.keys[head] === keys[head]) head++;
  let tail = 0;
  while (tail < old.length - head && tail < n - head && prev.keys[old.length - 1 - tail] === keys[n - 1 - tail]) tail++;

  if (head === 0 && tail === 0) {
    const frag = build(blocks.join(''));
    const added = [...frag.childNodes];
    host.replaceChildren(frag);
    return { added, state: added.length === n ? { keys, lines } : null };
  }
  const frag = build(blocks.slice(head, n - tail).join(''));
  const added = [...frag.childNodes];
  if (added.length !== n - head - tail) return patchBlocks(host, blocks, null, build);

  for (let i = 0; i < head; i++) shiftLines(old[i], lines[i] - prev.lines[i]);
  for (let i = 1; i <= tail; i++) shiftLines(old[old.length - i], lines[n - i] - prev.lines[old.length - i]);
  const gone = old.slice(head, old.length - tail);
  if (gone.length) {
    const range = host.ownerDocument.createRange();
    range.setStartBefore(gone[0]);
    range.setEndAfter(gone[gone.length - 1]);
    range.deleteContents();
  }
  host.insertBefore(frag, tail ? old[old.length - tail] : null);
  return { added, state: { keys, lines } };
}
