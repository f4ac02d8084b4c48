// Who has the keyboard. Keys belong to the active editor (the "home"),
// unless a layer holds them for a while: a menu, a dialog, the palette, a
// panel. A layer remembers where the focus was when it opened and gives it
// back when it closes; when that place is gone, or was an editor that is
// no longer the active one, the active editor takes the focus. The focus
// never rests on nothing: when it falls to the page itself (a click on
// plain text, an element that went away, the window coming back), the top
// layer or the active editor takes it again.

let home = null;
const layers = [];
let watched = null;

/**
 * The place the keys go when nothing else holds them: `focus` () puts the
 * focus there and answers whether it could; `owns` (element) tells whether
 * an element belongs to any editor area, whichever document it shows.
 */
export function setFocusHome(next) {
  home = next || null;
}

/** The active editor takes the focus; false when there is none. */
export function focusHome() {
  return !!home && home.focus() !== false;
}

function isNothing(el) {
  return !el || el === document.body || el === document.documentElement || el.id === 'app';
}

function shown(el) {
  return el instanceof HTMLElement && el.isConnected && !el.closest('[hidden]') && el.getClientRects().length > 0;
}

/** Focuses an element of a feature (a field, a list); false when it cannot take the focus now. */
export function focusOn(el, options) {
  if (!el || typeof el.focus !== 'function') return false;
  el.focus(options);
  return document.activeElement === el || (el instanceof Node && el.contains(document.activeElement));
}

/**
 * A layer opens over the page (`el` its outermost element). Answers its
 * handle: `close` () gives the focus back (once); `drop` () forgets the
 * layer and leaves the focus where it went (the user clicked elsewhere).
 */
export function openLayer(el, { before = document.activeElement, modal = true } = {}) {
  const layer = { el, before, modal, closed: false };
  layers.push(layer);
  return {
    close: () => closeLayer(layer, true),
    drop: () => closeLayer(layer, false),
  };
}

/** True when `el` lies in a modal layer (a menu, a dialog) that is open. */
export function inModalLayer(el) {
  return el instanceof Node && layers.some((l) => l.modal && !l.closed && l.el?.contains(el));
}

/**
 * Another document became active: the keys go to its editor now, or, while
 * layers are open, once the last of them closes.
 */
export function goHome() {
  const lowest = layers.find((l) => l.modal);
  if (lowest) {
    lowest.before = HOME;
    return false;
  }
  // Panels the focus was in are left: the keys go to the editor now.
  while (layers.length) closeLayer(layers[layers.length - 1], false);
  return focusHome();
}

const HOME = { home: true };

/**
 * A panel that stays on the page (a side panel, the results list, a field
 * of a bar) is a layer while the focus is inside it: entering it remembers
 * where the focus came from, leaving it for another place forgets that.
 * Answers `release` (): call it as the panel closes; when the focus is
 * inside, it goes back to where it came from (or to the active editor).
 */
export function holdFocus(el) {
  let layer = null;
  el.addEventListener('focusin', (e) => {
    if (layer) return;
    const from = e.relatedTarget;
    layer = openLayer(el, { before: from instanceof Node && !el.contains(from) ? from : null, modal: false });
  });
  el.addEventListener('focusout', (e) => {
    // Nothing to go to: the window lost the focus, or the panel is closing.
    if (!layer || !(e.relatedTarget instanceof Node) || el.contains(e.relatedTarget)) return;
    const gone = layer;
    layer = null;
    gone.drop();
  });
  return () => {
    const gone = layer;
    layer = null;
    const inside = el.contains(document.activeElement);
    if (gone && inside) gone.close();
    else if (gone) gone.drop();
    else if (inside) giveBack(null);
  };
}

function giveBack(before) {
  if (before === HOME || (home && before instanceof Node && home.owns(before))) {
    if (focusHome()) return;
  } else if (!isNothing(before) && shown(before) && focusOn(before)) {
    return;
  }
  const top = layers[layers.length - 1];
  if (top) focusLayer(top);
  else focusHome();
}

function focusLayer(layer) {
  if (!layer.el || layer.el.contains(document.activeElement)) return;
  const first = layer.el.querySelector(
    'input:not([disabled]):not([hidden]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), button:not([disabled])',
  );
  if (!(first && focusOn(first))) focusOn(layer.el);
}

function closeLayer(layer, back) {
  if (layer.closed) return;
  layer.closed = true;
  const at = layers.indexOf(layer);
  if (at < 0) return;
  layers.splice(at, 1);
  if (at < layers.length) {
    // A layer under others closed first: the one that opened on it now
    // returns to where this one would have.
    const above = layers[at];
    if (back && above.before !== HOME && (!(above.before instanceof Node) || layer.el?.contains(above.before))) above.before = layer.before;
    return;
  }
  if (back) giveBack(layer.before);
}

// The focus fell to the page itself: the top layer or the active editor
// takes it. A panel the user left that way is left for good.
// Inside a dialog, a press on its plain text leaves the field the keys were in.
function rescue(lost) {
  if (!document.hasFocus() || !isNothing(document.activeElement)) return;
  while (layers.length && !layers[layers.length - 1].modal) closeLayer(layers[layers.length - 1], false);
  const top = layers[layers.length - 1];
  if (top && lost instanceof HTMLElement && top.el?.contains(lost) && shown(lost) && focusOn(lost)) return;
  if (top) focusLayer(top);
  else focusHome();
}

/**
 * Watches the window: when it gets the focus back, or the focus drops to
 * the page itself while the window has it, the keys go home again.
 * Answers the function that stops watching.
 */
export function watchFocus(win = globalThis.window) {
  if (watched) watched();
  const soon = (lost) => setTimeout(() => rescue(lost), 0);
  // A press on plain text moves the focus to nothing, or to the root of the page.
  const onOut = (e) => {
    if (isNothing(e.relatedTarget)) soon(e.target);
  };
  const onBack = () => soon(null);
  win.addEventListener('focus', onBack);
  win.document.addEventListener('focusout', onOut, true);
  watched = () => {
    win.removeEventListener('focus', onBack);
    win.document.removeEventListener('focusout', onOut, true);
    watched = null;
  };
  return watched;
}
