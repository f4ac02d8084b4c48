// Modal dialogs: the frame with its focus trap, keys and dragging, and the
// message, confirm, choice and text-prompt dialogs built on it.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { focusOn, openLayer } from '../ui/focus.js';
import { eventKey } from './keymap.js';

let openDialogs = 0;
let dialogSeq = 0;

/** True while any modal dialog is open. */
export function isModalOpen() {
  return openDialogs > 0;
}

const allClosedListeners = new Set();

/**
 * Calls `listener` each time the last open dialog closes (its answer is
 * given; the code awaiting it runs after); answers the function that
 * unsubscribes.
 */
export function onAllDialogsClosed(listener) {
  allClosedListeners.add(listener);
  return () => allClosedListeners.delete(listener);
}

const FOCUSABLE = 'input:not([disabled]), button:not([disabled]), textarea, select, [tabindex]:not([tabindex="-1"])';

export function focusableIn(root) {
  return [...root.querySelectorAll(FOCUSABLE)];
}

function isVisible(el) {
  return el.getClientRects().length > 0;
}

function isTextField(el) {
  if (el instanceof HTMLTextAreaElement) return true;
  if (!(el instanceof HTMLInputElement)) return false;
  return ['text', 'search', 'password', 'url', 'email', 'tel', 'number', ''].includes(el.type);
}

// The label with its access letter underlined; texts only, never markup.
function buttonLabel(button, label, key) {
  const text = String(label ?? '');
  const at = key ? text.toLowerCase().indexOf(String(key).toLowerCase()) : -1;
  if (at < 0 || !key) {
    button.textContent = text;
    return;
  }
  const letter = [...text.slice(at)][0];
  button.append(document.createTextNode(text.slice(0, at)), makeElement('u', { text: letter }), document.createTextNode(text.slice(at + letter.length)));
}

/**
 * The shift that keeps a dragged dialog reachable: at least 80 px of it
 * inside the window at either side, and its title row fully inside.
 * `box` is the dialog's unshifted place: left, width, rowTop, rowHeight.
 */
export function clampDragShift(sx, sy, box, win) {
  const rowHeight = box.rowHeight || 40;
  const minX = 80 - box.width - box.left;
  const maxX = win.width - 80 - box.left;
  const minY = -box.rowTop;
  const maxY = win.height - rowHeight - box.rowTop;
  return {
    x: Math.min(Math.max(sx, minX), Math.max(minX, maxX)),
    y: Math.min(Math.max(sy, minY), Math.max(minY, maxY)),
  };
}

/** Lets the user move a dialog by its title row; a double-click puts it back. */
export function makeDraggable(dialog, row) {
  row.classList.add('dlg-move');
  let shift = { x: 0, y: 0 };
  let drag = null;
  const apply = () => {
    dialog.style.transform = shift.x || shift.y ? `translate(${shift.x}px, ${shift.y}px)` : '';
  };
  const onButton = (e) => e.target instanceof Element && e.target.closest('button');
  row.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || onButton(e)) return;
    const d = dialog.getBoundingClientRect();
    const r = row.getBoundingClientRect();
    drag = {
      id: e.pointerId,
      x: e.clientX,
      y: e.clientY,
      base: { ...shift },
      box: { left: d.left - shift.x, width: d.width, rowTop: r.top - shift.y, rowHeight: r.height },
    };
    try {
      row.setPointerCapture(e.pointerId);
    } catch {
      // synthetic pointers cannot be captured
    }
    dialog.classList.add('dragging');
    e.preventDefault();
  });
  row.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    const win = { width: window.innerWidth, height: window.innerHeight };
    shift = clampDragShift(drag.base.x + e.clientX - drag.x, drag.base.y + e.clientY - drag.y, drag.box, win);
    apply();
  });
  const end = (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    drag = null;
    dialog.classList.remove('dragging');
  };
  row.addEventListener('pointerup', end);
  row.addEventListener('pointercancel', end);
  row.addEventListener('dblclick', (e) => {
    if (onButton(e)) return;
    shift = { x: 0, y: 0 };
    apply();
  });
}

/**
 * Opens a modal dialog. Resolves with the chosen value (null for Escape and
 * the cross); the promise has `close(value)` to close it from outside.
 */
export function showDialog(title, body, options = {}) {
  const { buttons = [], cls = '', closeX = true, keys = null, focus = null } = options;
  let resolve;
  const promise = new Promise((r) => {
    resolve = r;
  });
  let closed = false;

  const titleId = `dlg-title-${++dialogSeq}`;
  const dialog = makeElement('div', {
    cls: cls ? `dialog ${cls}` : 'dialog',
    attrs: { role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': titleId },
  });

  let titleRow;
  if (closeX) {
    const x = makeElement('button', {
      cls: 'dlg-x',
      text: '×',
      attrs: { type: 'button', title: translate('Close'), 'aria-label': translate('Close') },
      on: { click: () => close(null) },
    });
    titleRow = makeElement('div', { cls: 'dlg-title has-x' }, makeElement('span', { cls: 'dlg-title-text', text: title, attrs: { id: titleId } }), x);
  } else {
    titleRow = makeElement('div', { cls: 'dlg-title', text: title, attrs: { id: titleId } });
  }
  dialog.append(titleRow, makeElement('div', { cls: 'dlg-body' }, body));

  let primary = null;
  const buttonEls = buttons.map((b) => {
    const el = makeElement('button', {
      cls: 'btn' + (b.primary ? ' primary' : '') + (b.danger ? ' danger' : ''),
      attrs: { type: 'button' },
    });
    buttonLabel(el, b.label, b.key);
    // `act` lets a toolkit dialog handle a button itself (returns true when handled).
    el.addEventListener('click', () => {
      if (typeof b.act === 'function' && b.act(close)) return;
      close(b.value);
    });
    if (b.primary && !primary) primary = { def: b, el };
    return el;
  });
  if (buttonEls.length) dialog.append(makeElement('div', { cls: 'dlg-btns' }, ...buttonEls));

  const overlay = makeElement('div', { cls: 'overlay' }, dialog);
  // A press on the veil must not take the focus out of the dialog.
  overlay.addEventListener('mousedown', (e) => {
    if (e.target === overlay) e.preventDefault();
  });

  const isTop = () => {
    const all = document.querySelectorAll('.overlay');
    return all[all.length - 1] === overlay;
  };
  const trap = (e) => {
    if (closed || !isTop() || dialog.contains(e.target)) return;
    const first = focusableIn(dialog)[0];
    if (!(first && focusOn(first))) {
      dialog.tabIndex = -1;
      focusOn(dialog);
    }
  };

  function close(value) {
    if (closed) return;
    closed = true;
    openDialogs -= 1;
    overlay.remove();
    document.removeEventListener('focusin', trap, true);
    layer.close();
    resolve(value);
    if (openDialogs === 0) for (const listener of [...allClosedListeners]) listener();
  }

  dialog.addEventListener('keydown', (e) => {
    e.stopPropagation();
    onDialogKey(e);
  });

  function onDialogKey(e) {
    if (typeof keys === 'function' && keys(e, close)) {
      e.preventDefault();
      return;
    }
    const target = e.target;
    if (e.key === 'Escape') {
      e.preventDefault();
      close(null);
      return;
    }
    if (e.key === 'Enter') {
      const onControl = target instanceof HTMLButtonElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
      if (!onControl) {
        e.preventDefault();
        if (primary) primary.el.click();
      }
      return;
    }
    if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && target instanceof HTMLButtonElement) {
      const scope = target.closest('.dlg-btns') || dialog;
      const row = [...scope.querySelectorAll('button')].filter(isVisible);
      const at = row.indexOf(target);
      if (at >= 0 && row.length > 1) {
        e.preventDefault();
        const step = e.key === 'ArrowRight' ? 1 : -1;
        row[(at + step + row.length) % row.length].focus();
      }
      return;
    }
    if (eventKey(e) === 'Tab') {
      e.preventDefault();
      const list = focusableIn(dialog).filter(isVisible);
      if (!list.length) return;
      const at = list.indexOf(document.activeElement);
      const step = e.shiftKey ? -1 : 1;
      const next = at < 0 ? (e.shiftKey ? list.length - 1 : 0) : (at + step + list.length) % list.length;
      list[next].focus();
      return;
    }
    if (!buttons.length || e.ctrlKey || e.altKey || e.metaKey) return;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
    const hit = buttons.findIndex((b) => b.key && String(b.key).toLowerCase() === String(e.key).toLowerCase());
    if (hit >= 0) {
      e.preventDefault();
      buttonEls[hit].click();
    }
  }

  const layer = openLayer(dialog);
  document.body.append(overlay);
  openDialogs += 1;
  document.addEventListener('focusin', trap, true);
  makeDraggable(dialog, titleRow);

  let first = typeof focus === 'function' ? focus() : null;
  if (!first && primary) first = primary.el;
  if (!first) first = focusableIn(dialog)[0] || null;
  if (first) focusOn(first);
  if (!dialog.contains(document.activeElement)) {
    dialog.tabIndex = -1;
    focusOn(dialog);
  } else if (isTextField(document.activeElement) && typeof document.activeElement.select === 'function') {
    document.activeElement.select();
  }

  promise.close = close;
  return promise;
}

// Each text in its own paragraph inside "msg"; an element is used as it is.
export function messageBody(content) {
  if (content instanceof Node) return content;
  const texts = Array.isArray(content) ? content : [content];
  return makeElement('div', { cls: 'msg' }, ...texts.filter((t) => t !== null && t !== undefined).map((t) => makeElement('p', { text: t })));
}

export function showAlert(title, content, label = translate('OK')) {
  return showDialog(title, messageBody(content), {
    cls: 'wide-ish',
    buttons: [{ label, value: true, primary: true }],
  }).then(() => true);
}

export function showConfirm(title, content, okLabel = translate('OK'), danger = false) {
  return showDialog(title, messageBody(content), {
    buttons: [
      { label: okLabel, value: true, primary: true, danger },
      { label: translate('Cancel'), value: false },
    ],
  }).then((v) => v === true);
}

export function showChoice(title, content, buttons) {
  return showDialog(title, messageBody(content), { buttons }).then((v) => (v === undefined ? null : v));
}

/** The end of the name part of a file name: up to the last dot unless that dot starts the name. */
export function baseNameEnd(text) {
  const dot = text.lastIndexOf('.');
  return dot > 0 ? dot : text.length;
}

export function promptText(title, label, initial = '', options = {}) {
  const { password = false, hint = '', ok = translate('OK'), select = null } = options;
  const input = makeElement('input', {
    cls: 'input',
    attrs: { type: password ? 'password' : 'text', spellcheck: 'false', autocomplete: 'off', autocapitalize: 'off' },
  });
  input.value = String(initial ?? '');
  input.id = `dlg-field-${++dialogSeq}`;
  const form = makeElement(
    'div',
    { cls: 'form' },
    makeElement('label', { cls: 'lbl', text: label, attrs: { for: input.id } }),
    input,
    hint ? makeElement('div', { cls: 'muted', text: hint }) : null,
  );
  const pending = showDialog(title, form, {
    buttons: [
      { label: ok, value: 'ok', primary: true },
      { label: translate('Cancel'), value: null },
    ],
    focus: () => input,
  });
  if (select === 'base') input.setSelectionRange(0, baseNameEnd(input.value));
  return pending.then((v) => (v === 'ok' ? input.value : null));
}
