// The two tool dialogs: one tool's fields (also "Run a command"), and the
// list of tools with its side buttons. Loaded the first time either opens.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showConfirm, showDialog } from '../shell/dialogs.js';
import { comboFromEvent, eventKey } from '../shell/keymap.js';
import { TOOL_VARIABLES, defaultTools, expandToolVariables, nextToolId, toolCommandLine, validateTool } from './tools.js';

let fieldSeq = 0;

// A field under its label; `target` is the element the label names when the control is a row.
function labelled(label, control, target = control) {
  target.id = target.id || `tool-field-${++fieldSeq}`;
  return makeElement('div', { cls: 'frow' }, makeElement('label', { cls: 'lbl', text: label, attrs: { for: target.id } }), control);
}

function textInput(value, placeholder = '') {
  const input = makeElement('input', {
    cls: 'input',
    attrs: { type: 'text', spellcheck: 'false', autocomplete: 'off', autocapitalize: 'off', placeholder: placeholder || null },
  });
  input.value = value ?? '';
  return input;
}

function checkRow(label, checked) {
  const box = makeElement('input', { cls: 'chk', attrs: { type: 'checkbox' } });
  box.checked = !!checked;
  return { box, row: makeElement('label', { cls: 'row-chk' }, box, makeElement('span', { text: label })) };
}

// Inserts a text at the caret of a field, replacing its selection.
function insertAtCaret(field, text) {
  const from = field.selectionStart ?? field.value.length;
  const to = field.selectionEnd ?? from;
  field.value = field.value.slice(0, from) + text + field.value.slice(to);
  field.focus();
  field.setSelectionRange(from + text.length, from + text.length);
}

// The buttons of the dialog that holds an element, by their order.
function dialogButtons(body) {
  return [...(body.closest('.dialog')?.querySelectorAll('.dlg-btns button') ?? [])];
}

/**
 * One tool's fields. mode "edit", "new" or "adhoc" (a one-off command).
 * Resolves with {tool, action} or null.
 */
export function editToolDialog(tool, list, env, mode) {
  const adhoc = mode === 'adhoc';
  const title = mode === 'adhoc' ? translate('Run a command') : mode === 'new' ? translate('New tool') : translate('Edit tool: {name}', { name: tool.name });
  let keys = tool.keys || '';

  const name = textInput(tool.name);
  const command = textInput(tool.command);
  const dir = textInput(tool.dir, translate('the folder of the current file'));
  let lastField = command;
  command.addEventListener('focus', () => (lastField = command));
  dir.addEventListener('focus', () => (lastField = dir));

  const vars = makeElement(
    'div',
    { cls: 'tool-vars' },
    ...TOOL_VARIABLES.map((v) =>
      makeElement('button', {
        cls: 'tool-var',
        text: `$(${v.name})`,
        attrs: { type: 'button', title: translate(v.description) },
        on: {
          mousedown: (e) => e.preventDefault(),
          click: () => {
            insertAtCaret(lastField.disabled ? dir : lastField, `$(${v.name})`);
            refresh();
          },
        },
      }),
    ),
  );
  const preview = makeElement('div', { cls: 'tool-preview' });
  const save = makeElement('select', { cls: 'input' });
  for (const [value, label] of [
    ['file', 'Save the current file'],
    ['all', 'Save all files'],
    ['none', 'Do not save'],
  ]) {
    const option = makeElement('option', { text: translate(label), attrs: { value } });
    save.append(option);
  }
  save.value = tool.save || 'file';
  const keepOpen = checkRow(translate('Keep the window open when the command ends (Windows)'), tool.keepOpen !== false);
  const terminal = checkRow(translate('Open a terminal in the working folder instead of running a command'), tool.terminal === true);
  const keyField = makeElement('input', { cls: 'input tool-key', attrs: { type: 'text', readonly: true } });
  const keyNote = makeElement('div', { cls: 'tool-note tool-key-note' });
  const none = makeElement('button', {
    cls: 'btn',
    text: translate('None'),
    attrs: { type: 'button' },
    on: {
      click: () => {
        keys = '';
        refresh();
      },
    },
  });
  const errors = makeElement('div', { cls: 'tool-errors', attrs: { role: 'alert' } });

  const current = () => {
    const out = {
      id: tool.id,
      name: adhoc ? tool.name || '' : name.value,
      command: command.value,
      dir: dir.value.trim(),
      save: save.value,
      keepOpen: keepOpen.box.checked,
      keys: adhoc ? '' : keys,
    };
    if (!adhoc && terminal.box.checked) out.terminal = true;
    return out;
  };

  function refresh() {
    const t = current();
    command.disabled = !!t.terminal;
    if (t.terminal) {
      const folder = expandToolVariables(t.dir, env.ctx).trim() || env.ctx.dir || env.ctx.home;
      preview.textContent = translate('Opens a terminal in: {dir}', { dir: folder });
    } else {
      let line;
      try {
        line = translate('Runs: {line}', { line: toolCommandLine(t, env.ctx, env.platform) || '…' });
      } catch (err) {
        line = err.message; // why the line would not run with these values
      }
      preview.textContent = line;
    }
    keyField.value = keys || translate('(none — press a key combination here)');
    const owner = keys ? env.keyOwner(keys, tool.id) : '';
    keyNote.textContent = owner ? translate('{keys} is used by "{name}"; this tool takes it over.', { keys, name: owner }) : '';
    // A one-off command needs no name.
    const messages = validateTool(adhoc ? { ...t, name: t.name || ' run' } : t, adhoc ? [] : list);
    errors.replaceChildren(...messages.map((m) => makeElement('div', { text: m })));
    const valid = messages.length === 0;
    const buttons = dialogButtons(errors);
    if (adhoc) {
      if (buttons[0]) buttons[0].disabled = !valid;
      if (buttons[1]) buttons[1].disabled = !valid;
    } else if (buttons[0]) {
      buttons[0].disabled = !valid;
    }
  }

  keyField.addEventListener('keydown', (e) => {
    if (eventKey(e) === 'Tab' || e.key === 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    if ((e.key === 'Backspace' || e.key === 'Delete') && !e.ctrlKey && !e.altKey) {
      keys = '';
    } else {
      const combo = comboFromEvent(e);
      // A single character without a modifier is typing, never a shortcut.
      if (!combo || [...combo].length === 1) return;
      keys = combo;
    }
    refresh();
  });

  for (const el of [name, command, dir]) el.addEventListener('input', refresh);
  save.addEventListener('change', refresh);
  keepOpen.box.addEventListener('change', refresh);
  terminal.box.addEventListener('change', refresh);

  const body = makeElement(
    'div',
    { cls: 'form tool-form' },
    adhoc ? null : labelled(translate('Name'), name),
    labelled(translate('Command'), command),
    makeElement('div', {
      cls: 'tool-note',
      text: translate('Put quotes around paths, e.g. python "$(FULL_CURRENT_PATH)". On macOS and Linux the command runs in the background, without a window.'),
    }),
    vars,
    preview,
    labelled(translate('Working folder'), dir),
    labelled(translate('Before running'), save),
    keepOpen.row,
    adhoc ? null : terminal.row,
    adhoc ? null : labelled(translate('Shortcut'), makeElement('div', { cls: 'tool-keyrow' }, keyField, none), keyField),
    adhoc ? null : keyNote,
    errors,
  );

  const buttons = adhoc
    ? [
        { label: translate('Run'), value: 'run', primary: true },
        { label: translate('Save as a tool...'), value: 'saveAs' },
        { label: translate('Cancel'), value: null },
      ]
    : [
        { label: translate('Save'), value: 'save', primary: true },
        { label: translate('Cancel'), value: null },
      ];
  const pending = showDialog(title, body, {
    cls: 'wide tools-dlg',
    buttons,
    focus: () => (adhoc ? command : name),
  });
  refresh();
  return pending.then((action) => (action ? { tool: current(), action } : null));
}

/** The tool list with its buttons. Resolves with the id of the tool to run, or null. */
export function manageToolsDialog(initial, env) {
  let tools = [...initial];
  let sel = tools.length ? 0 : -1;

  const list = makeElement('div', { cls: 'tool-list', attrs: { role: 'listbox', tabindex: '0', 'aria-label': translate('Tools') } });
  const note = makeElement('div', { cls: 'tool-note', attrs: { role: 'status' } });

  const store = (next, select) => {
    tools = next;
    sel = tools.length ? Math.max(0, Math.min(select, tools.length - 1)) : -1;
    env.saveList(tools);
    render();
  };

  function render() {
    if (!tools.length) {
      list.replaceChildren(makeElement('div', { cls: 'tool-empty', text: translate('No tools yet. Add one, or restore the examples.') }));
      return;
    }
    list.replaceChildren(
      ...tools.map((tool, i) => {
        const row = makeElement(
          'div',
          { cls: i === sel ? 'tool-row on' : 'tool-row', attrs: { role: 'option', 'aria-selected': i === sel ? 'true' : 'false' } },
          makeElement(
            'div',
            { cls: 'tool-row-top' },
            makeElement('span', { text: tool.name }),
            tool.keys ? makeElement('span', { cls: 'tool-row-keys', text: tool.keys }) : null,
          ),
          makeElement('div', { cls: 'tool-row-cmd', text: tool.terminal ? translate('Open a terminal') : tool.command }),
        );
        row.addEventListener('click', () => {
          sel = i;
          render();
        });
        row.addEventListener('dblclick', () => {
          sel = i;
          edit();
        });
        return row;
      }),
    );
    list.querySelector('.tool-row.on')?.scrollIntoView?.({ block: 'nearest' });
  }

  async function add() {
    const fresh = { id: nextToolId(tools), name: '', command: '', dir: '', save: 'file', keepOpen: true, keys: '' };
    const answer = await editToolDialog(fresh, tools, env, 'new');
    if (answer) store([...tools, answer.tool], tools.length);
    list.focus();
  }

  async function edit() {
    const tool = tools[sel];
    if (!tool) return;
    const answer = await editToolDialog(tool, tools, env, 'edit');
    if (answer)
      store(
        tools.map((t, i) => (i === sel ? answer.tool : t)),
        sel,
      );
    list.focus();
  }

  async function remove() {
    const tool = tools[sel];
    if (!tool) return;
    const ok = await showConfirm(translate('Delete tool'), translate('Delete "{name}"?', { name: tool.name }), translate('Delete'), true);
    if (ok)
      store(
        tools.filter((_, i) => i !== sel),
        sel,
      );
    list.focus();
  }

  function move(step) {
    const to = sel + step;
    if (sel < 0 || to < 0 || to >= tools.length) return;
    const next = [...tools];
    [next[sel], next[to]] = [next[to], next[sel]];
    store(next, to);
  }

  function restore() {
    const taken = (t) => tools.some((have) => have.id === t.id || have.name.trim().toLowerCase() === t.name.trim().toLowerCase());
    const missing = defaultTools(env.platform).filter((t) => !taken(t));
    if (!missing.length) {
      note.textContent = translate('All the examples are already in the list.');
      return;
    }
    store([...tools, ...missing], sel < 0 ? 0 : sel);
    note.textContent = translatePlural('{n} example added.', '{n} examples added.', missing.length);
  }

  const side = (label, run) => makeElement('button', { cls: 'btn', text: label, attrs: { type: 'button' }, on: { click: run } });
  const body = makeElement(
    'div',
    { cls: 'tool-body' },
    makeElement('div', { cls: 'tool-left' }, makeElement('div', { cls: 'lbl', text: translate('Tools') }), list, note),
    makeElement(
      'div',
      { cls: 'tool-side' },
      side(translate('Add...'), add),
      side(translate('Edit...'), edit),
      side(translate('Delete'), remove),
      side(translate('Move up'), () => move(-1)),
      side(translate('Move down'), () => move(1)),
      side(translate('Restore the examples'), restore),
    ),
  );

  let close = null;
  list.addEventListener('keydown', (e) => {
    const keys = {
      ArrowDown: () => {
        if (sel < tools.length - 1) sel += 1;
        render();
      },
      ArrowUp: () => {
        if (sel > 0) sel -= 1;
        render();
      },
      Enter: () => close?.('run'),
      F2: edit,
      Delete: remove,
    };
    const run = keys[e.key];
    if (!run || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    e.stopPropagation();
    run();
  });

  render();
  const pending = showDialog(translate('Manage tools'), body, {
    cls: 'wide tools-dlg',
    buttons: [
      { label: translate('Run'), value: 'run', primary: true },
      { label: translate('Close'), value: null },
    ],
    focus: () => list,
  });
  close = pending.close;
  return pending.then((value) => (value === 'run' && sel >= 0 ? tools[sel].id : null));
}
