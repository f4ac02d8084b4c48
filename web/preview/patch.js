// Puts a new render into the preview by replacing only the top-level blocks
// that changed. A keystroke changes one block or a few: the blocks before and
// after it keep their elements, so the engine lays out and draws only what is
// new instead of the whole document again, and loaded images stay loaded.
// Blocks are compared by their markup with the source-line numbers left out;
// a kept block whose lines moved (a line added or removed above it) gets the
// new numbers.

const LINE_ATTRS = ['data-line', 'data-task'];
const keys = new WeakMap();

const stripLines = (tag) => tag.replace(/ data-(?:line|task)="\d*"/g, '');

/**
 * A block's markup without its line numbers: equal keys mean equal blocks
 * wherever they stand. Only tags are stripped (text may hold the same
 * letters; in a tag a quote inside a value is written as an entity).
 */
export function blockKey(node) {
  if (node.nodeType !== 1) return `#${node.nodeType}:${node.textContent}`;
  return node.outerHTML.replace(/<[^>]*>/g, stripLines);
}

const keyOf = (node) => keys.get(node) ?? blockKey(node);

// Copies the line numbers of `from` onto its equal twin `to`, nested blocks included.
function moveLines(to, from) {
  if (to.nodeType !== 1 || to.getAttribute('data-line') === from.getAttribute('data-line')) return;
  const a = [to, ...to.querySelectorAll('[data-line], [data-task]')];
  const b = [from, ...from.querySelectorAll('[data-line], [data-task]')];
  for (let i = 0; i < a.length && i < b.length; i++) {
    for (const name of LINE_ATTRS) {
      const v = b[i].getAttribute(name);
      if (v !== null && a[i].getAttribute(name) !== v) a[i].setAttribute(name, v);
    }
  }
}

/**
 * Makes `host`'s children equal to the fragment's: the unchanged blocks at
 * the start and at the end stay, the ones between are replaced. Answers the
 * nodes that were put in (the ones still to be finished, such as images).
 */
export function patchBlocks(host, fragment) {
  const old = [...host.childNodes];
  const next = [...fragment.childNodes];
  const nextKeys = next.map(blockKey);
  let head = 0;
  while (head < old.length && head < next.length && keyOf(old[head]) === nextKeys[head]) head++;
  let tail = 0;
  while (
    tail < old.length - head &&
    tail < next.length - head &&
    keyOf(old[old.length - 1 - tail]) === nextKeys[next.length - 1 - tail]
  ) {
    tail++;
  }
  for (let i = 0; i < head; i++) moveLines(old[i], next[i]);
  for (let i = 1; i <= tail; i++) moveLines(old[old.length - i], next[next.length - i]);
  const added = next.slice(head, next.length - tail);
  added.forEach((node, i) => keys.set(node, nextKeys[head + i]));
  if (head === 0 && tail === 0) {
    host.replaceChildren(...added);
    return added;
  }
  const gone = old.slice(head, old.length - tail);
  if (gone.length) {
    const range = host.ownerDocument.createRange();
    range.setStartBefore(gone[0]);
    range.setEndAfter(gone[gone.length - 1]);
    range.deleteContents();
  }
  const before = tail ? old[old.length - tail] : null;
  const frag = host.ownerDocument.createDocumentFragment();
  frag.append(...added);
  host.insertBefore(frag, before);
  return added;
}
