// The filterable list picker used by the palette, go to anything, the skin
// and language pickers and many small choices.

import { translate } from '../i18n/index.js';
import { makeElement } from './dom.js';
import { showDialog } from '../shell/dialogs.js';

/** The built-in filter: label and hint contain the trimmed query, any case. */
export function filterItems(query, items) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (!q) return [...items];
  return items.filter((it) => `${it.label ?? ''} ${it.hint ?? ''}`.toLowerCase().includes(q));
}

/** The selection after a key press, or null when the key does not move it. */
export function movePick(index, count, key, ctrl) {
  if (count <= 0) return null;
  switch (key) {
    case 'ArrowDown':
      return (index + 1) % count;
    case 'ArrowUp':
      return (index - 1 + count) % count;
    case 'PageDown':
      return Math.min(count - 1, index + 8);
    case 'PageUp':
      return Math.max(0, index - 8);
    case 'Home':
      return ctrl ? 0 : null;
    case 'End':
      return ctrl ? count - 1 : null;
    default:
      return null;
  }
}

export function pickFromList(title, items, options = {}) {
  const {
    start = 0,
    placeholder = translate('Type to filter...'),
    noFilter = false,
    help = '',
    preview = null,
    filter = null,
    stayOpen = null,
    onHighlight = null,
    onKey = null,
    onCancel = null,
    note = null,
  } = options;

  let all = [...(items || [])];
  let shown = all;
  let sel = 0;
  let chosen = false;
  let dialog = null;

  const input = makeElement('input', {
    cls: 'input pick-in',
    attrs: { type: 'text', placeholder, spellcheck: 'false', autocomplete: 'off', 'aria-label': placeholder },
  });
  if (noFilter) input.hidden = true;
  const list = makeElement('div', { cls: 'pick-list', attrs: { role: 'listbox', tabindex: '-1' } });
  const helpEl = help ? makeElement('div', { cls: 'muted pick-help', text: help }) : null;
  const previewEl = preview ? makeElement('div', { cls: 'pick-preview' }) : null;

  const body = preview
    ? makeElement('div', { cls: 'picker picker-with-preview' }, makeElement('div', { cls: 'pick-left' }, input, list, helpEl), previewEl)
    : makeElement('div', { cls: 'picker' }, input, list, helpEl);

  const handle = {
    get items() {
      return all;
    },
    setItems(next, keep = true) {
      all = [...(next || [])];
      applyFilter(keep);
    },
    get current() {
      return shown[sel] ?? null;
    },
    refresh: () => render(),
    close: (value) => finish(value),
  };

  function finish(value) {
    if (!dialog) return;
    if (value === null || value === undefined) dialog.close(null);
    else {
      chosen = true;
      dialog.close(value);
    }
  }

  function choose(index) {
    const item = shown[index];
    if (item) finish(item.value);
  }

  function applyFilter(keep) {
    shown = filter ? filter(input.value, all) || [] : filterItems(input.value, all);
    if (!keep) sel = 0;
    sel = Math.max(0, Math.min(sel, shown.length - 1));
    render();
  }

  function emptyNote() {
    return makeElement('div', { cls: 'muted pick-empty', text: translate('Nothing matches.') });
  }

  function render() {
    const rows = shown.map((item, i) => {
      const row = makeElement(
        'div',
        { cls: i === sel ? 'pick-row on' : 'pick-row', attrs: { role: 'option', 'aria-selected': i === sel ? 'true' : 'false' } },
        makeElement('span', { cls: 'pick-icon', html: item.icon || '' }),
        makeElement('span', { cls: 'pick-label', text: item.label ?? '' }),
        makeElement('span', { cls: 'pick-hint', text: item.hint ?? '' }),
      );
      row.addEventListener('mousedown', (e) => e.preventDefault()); // keep the focus in the filter
      row.addEventListener('click', () => {
        if (stayOpen) {
          sel = i;
          render();
        } else choose(i);
      });
      if (stayOpen) row.addEventListener('dblclick', () => choose(i));
      return row;
    });
    // A note on what the list cannot hold (a cut index, say), below the rows.
    const noteText = typeof note === 'function' ? note(input.value, shown) : null;
    const tail = noteText ? [makeElement('div', { cls: 'muted pick-note', text: noteText })] : [];
    list.replaceChildren(...(rows.length ? rows : [emptyNote()]), ...tail);
    const current = rows[sel];
    if (current && typeof current.scrollIntoView === 'function') current.scrollIntoView({ block: 'nearest' });
    if (previewEl) {
      const item = shown[sel];
      const view = item ? preview(item, handle) : null;
      previewEl.replaceChildren(item ? view || '' : emptyNote());
    }
    if (onHighlight) onHighlight(shown[sel] ?? null);
  }

  input.addEventListener('input', () => {
    sel = 0;
    applyFilter(false);
  });

  const keys = (e) => {
    if (e.key === 'Escape') return false; // the dialog closes
    if (e.key === 'Enter') {
      choose(sel);
      return true;
    }
    const next = movePick(sel, shown.length, e.key, e.ctrlKey || e.metaKey);
    if (next !== null) {
      sel = next;
      render();
      return true;
    }
    if (['ArrowDown', 'ArrowUp', 'PageDown', 'PageUp'].includes(e.key)) return true;
    return typeof onKey === 'function' ? !!onKey(e, handle) : false;
  };

  const buttons = stayOpen
    ? [
        { label: stayOpen.ok, primary: true, act: () => (choose(sel), true) },
        { label: stayOpen.cancel, value: null },
      ]
    : [];

  sel = Math.max(0, Math.min(Number(start) || 0, all.length - 1));
  shown = filter ? filter('', all) || [] : all;
  sel = Math.max(0, Math.min(sel, shown.length - 1));
  render();

  const cls = preview ? 'picker-dlg picker-preview-dlg' : 'picker-dlg';
  dialog = showDialog(title, body, { cls, buttons, keys, focus: () => (noFilter ? list : input) });
  return dialog.then((value) => {
    if (!chosen) {
      if (typeof onCancel === 'function') onCancel();
      return null;
    }
    return value;
  });
}
