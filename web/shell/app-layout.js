// The skeleton of the page that the controller owns: the rows of "#app"
// and the named places in them. Every other element belongs to a feature,
// which makes it and says where it goes: its record's `parts(obj)` answers
// [{ place, order, el }], and the elements of a place stand in their order
// (features of the same order in install order).

import { makeElement } from '../ui/dom.js';

/** The places a feature may put its elements into, in page order. */
export const PLACES = Object.freeze([
  'menu', // the top bar, between the brand and the right-hand group
  'top-right', // the top bar's right-hand group
  'side', // the side column, first in the main row
  'main', // the main row, after the side column
  'rows', // the rows under the main row
  'status-left', // the status bar, before its stretch
  'status-right', // the status bar, after its stretch
  'bottom', // the rows under the status bar
]);

/**
 * Checks the parts a feature declares: each an element for a place of the
 * page, with a number for its order. Throws a sentence naming the feature.
 */
export function checkParts(name, parts) {
  if (!Array.isArray(parts)) throw new Error(`The ${name} feature's parts are no list`);
  for (const part of parts) {
    if (part?.place === undefined) throw new Error(`The ${name} feature puts an element in no place`);
    if (!PLACES.includes(part?.place)) throw new Error(`The ${name} feature puts an element in the place "${part.place}", which the page does not have`);
    if (!Number.isFinite(part.order)) throw new Error(`The ${name} feature puts an element in the place "${part.place}" without an order`);
    if (!part.el) throw new Error(`The ${name} feature puts no element in the place "${part.place}"`);
  }
  return parts;
}

/** The elements of each place, in their order; parts of one order keep the order given. */
export function arrangeParts(parts) {
  const places = new Map(PLACES.map((place) => [place, []]));
  const sorted = parts.map((part, index) => ({ part, index })).sort((a, b) => a.part.order - b.part.order || a.index - b.index);
  for (const { part } of sorted) places.get(part.place).push(part.el);
  return places;
}

/**
 * Creates the controller's own elements, none attached to the page yet:
 * the main row with its side column, and the toast.
 */
export function createShellElements(app) {
  app.sideCol = makeElement('div', { cls: 'side' });
  app.mainRow = makeElement('div', { cls: 'main-row' });
  app.toastEl = makeElement('div', { cls: 'toast', attrs: { role: 'status', 'aria-live': 'polite' } });
  return Object.freeze({ mainRow: app.mainRow, sideCol: app.sideCol });
}

/** Appends the rows of the page to the root, in their fixed order, each place's parts in it. */
export function mountShell(app, parts) {
  const at = arrangeParts(parts);
  const brand = makeElement(
    'div',
    { cls: 'brand' },
    makeElement('span', { cls: 'brand-mark', attrs: { 'aria-hidden': 'true' } }),
    makeElement('span', { cls: 'brand-name', text: 'Torvane' }),
  );
  const right = makeElement('div', { cls: 'topbar-right' }, ...at.get('top-right'));
  const topbar = makeElement('div', { cls: 'topbar' }, brand, ...at.get('menu'), right);

  app.sideCol.replaceChildren(...at.get('side'));
  app.mainRow.replaceChildren(app.sideCol, ...at.get('main'));

  const status = makeElement('div', { cls: 'statusbar' }, ...at.get('status-left'), makeElement('span', { cls: 'grow' }), ...at.get('status-right'));

  app.root.append(...[topbar, app.mainRow, ...at.get('rows'), status, ...at.get('bottom'), app.toastEl]);
  return { topbar, status };
}
