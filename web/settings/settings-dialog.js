// The settings dialog: one tab per section, one row per item. Every row reads
// its value from the controller and changes it through the controller's own
// method; after each change every row of the section reads its value again.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';

let rowSeq = 0;

function hintOf(item) {
  return item.hint ? makeElement('div', { cls: 'muted set-hint', text: item.hint }) : null;
}

// One row and the function that puts the item's current value back into it.
function itemRow(item, act) {
  const id = `set-item-${++rowSeq}`;
  if (item.kind === 'check') {
    const box = makeElement('input', { cls: 'chk', attrs: { type: 'checkbox', id } });
    box.addEventListener('change', () => act(() => item.set(box.checked)));
    const row = makeElement('div', { cls: 'set-row' }, makeElement('label', { cls: 'row-chk' }, box, makeElement('span', { text: item.label })), hintOf(item));
    return { row, read: () => (box.checked = !!item.get()) };
  }
  if (item.kind === 'number') {
    const field = makeElement('input', { cls: 'input set-num', attrs: { type: 'number', id, min: item.min, max: item.max, step: 1 } });
    field.addEventListener('change', () => {
      const n = Math.round(Number(field.value));
      if (field.value.trim() === '' || !Number.isFinite(n)) {
        act(() => undefined);
        return;
      }
      act(() => item.set(Math.min(item.max, Math.max(item.min, n))));
    });
    const row = makeElement('div', { cls: 'set-row frow' }, makeElement('label', { cls: 'lbl', text: item.label, attrs: { for: id } }), field, hintOf(item));
    return { row, read: () => (field.value = String(item.get())) };
  }
  if (item.kind === 'select') {
    const list = makeElement('select', { cls: 'input', attrs: { id } });
    for (const option of item.options) list.append(makeElement('option', { text: option.label, attrs: { value: option.value } }));
    list.addEventListener('change', () => act(() => item.set(list.value)));
    const row = makeElement('div', { cls: 'set-row frow' }, makeElement('label', { cls: 'lbl', text: item.label, attrs: { for: id } }), list, hintOf(item));
    return { row, read: () => (list.value = String(item.get())) };
  }
  const button = makeElement('button', { cls: 'btn set-btn', text: item.label, attrs: { type: 'button' } });
  button.addEventListener('click', () => act(() => item.run()));
  return { row: makeElement('div', { cls: 'set-row' }, button, hintOf(item)), read: () => {} };
}

/** Opens the dialog on a section; resolves when it closes. */
export function settingsDialog(sections, start = 0) {
  let shown = Math.min(Math.max(0, Math.trunc(start) || 0), sections.length - 1);
  const nav = makeElement('div', { cls: 'set-nav', attrs: { role: 'tablist' } });
  const panel = makeElement('div', { cls: 'set-panel', attrs: { role: 'tabpanel' } });
  let readers = [];

  const rereadAll = () => {
    for (const read of readers) read();
  };
  // Each change is awaited; afterwards every row shows the truth, also when it was refused.
  const act = async (change) => {
    try {
      await change();
    } catch {
      // the action reports its own failure
    }
    rereadAll();
  };

  const tabs = sections.map((section, i) =>
    makeElement('button', {
      cls: 'set-tab',
      text: section.title,
      attrs: { type: 'button', role: 'tab' },
      on: { click: () => show(i) },
    }),
  );
  nav.append(...tabs);

  function show(index) {
    shown = index;
    tabs.forEach((tab, i) => {
      tab.className = i === index ? 'set-tab on' : 'set-tab';
      tab.setAttribute('aria-selected', i === index ? 'true' : 'false');
    });
    const section = sections[index];
    const rows = section.items.map((item) => itemRow(item, act));
    readers = rows.map((r) => r.read);
    const foot = section.reset
      ? makeElement(
          'div',
          { cls: 'set-foot' },
          makeElement('button', {
            cls: 'btn set-reset',
            text: translate('Reset this section'),
            attrs: { type: 'button' },
            on: { click: () => act(() => section.reset()) },
          }),
        )
      : null;
    // replaceChildren writes a null as the text "null": a section without a
    // reset has no foot at all.
    panel.replaceChildren(makeElement('div', { cls: 'set-title', text: section.title }), ...rows.map((r) => r.row), ...(foot ? [foot] : []));
    rereadAll();
  }

  show(shown);
  return showDialog(translate('Settings'), makeElement('div', { cls: 'set-body' }, nav, panel), {
    cls: 'wide settings-dlg',
    buttons: [{ label: translate('Close'), value: null, primary: true }],
    focus: () => tabs[shown],
  }).then(() => undefined);
}
