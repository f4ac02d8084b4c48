// The text tools dialog: the list of converters on the left, the input and
// the live result on the right. Loaded the first time it opens.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';
import { TEXT_TOOLS, createTextToolRunner, textToolById } from './texttools.js';

/**
 * Characters a text area holds at most, several times what its rows show.
 * A longer input or result is shown by its start: laying out megabytes in
 * a text area takes the window many seconds (and 16,384 characters of
 * Base64, one unbroken line, 70-90 ms a result), and the tools, Copy and
 * Replace take the whole text anyway.
 */
export const PREVIEW_CHARS = 4096;

/** The start of a text that a text area shows, never cutting a surrogate pair. */
export function previewOf(text) {
  if (text.length <= PREVIEW_CHARS) return text;
  const end = /[\ud800-\udbff]/.test(text[PREVIEW_CHARS - 1]) ? PREVIEW_CHARS - 1 : PREVIEW_CHARS;
  return text.slice(0, end);
}

function previewNote(el, text) {
  el.hidden = text.length <= PREVIEW_CHARS;
  el.textContent = el.hidden
    ? ''
    : translate('The first {n} of {total} characters are shown; the tool, Copy and Replace take them all.', {
        n: PREVIEW_CHARS.toLocaleString(),
        total: text.length.toLocaleString(),
      });
}

/**
 * Opens the dialog on {text, canApply, apply, copy}; `firstId` picks the
 * tool selected at first. Resolves with the applied result, or null.
 */
export function openTextTools(params, firstId) {
  let sel = Math.max(0, TEXT_TOOLS.indexOf(textToolById(firstId)));
  let state = { result: '', error: '', canAct: false };
  let applied = null;

  const list = makeElement('div', { cls: 'tt-list', attrs: { role: 'listbox', tabindex: '0', 'aria-label': translate('Tools') } });
  const hint = makeElement('div', { cls: 'tt-hint' });
  const input = makeElement('textarea', { cls: 'input tt-in', attrs: { rows: '8', spellcheck: 'false', 'aria-label': translate('Input') } });
  const fullInput = String(params.text ?? '');
  // A long input is shown by its start and cannot be edited here; the tools take all of it.
  const inputCut = fullInput.length > PREVIEW_CHARS;
  input.value = previewOf(fullInput);
  input.readOnly = inputCut;
  const inputNote = makeElement('div', { cls: 'muted tt-note tt-in-note' });
  previewNote(inputNote, fullInput);
  const output = makeElement('textarea', {
    cls: 'input tt-out',
    attrs: { rows: '8', readonly: true, spellcheck: 'false', 'aria-label': translate('Result') },
  });
  const outputNote = makeElement('div', { cls: 'muted tt-note tt-out-note', attrs: { hidden: true } });
  const error = makeElement('div', { cls: 'tool-errors tt-error', attrs: { role: 'alert' } });

  let replaceButton = null;
  let copyButton = null;
  const syncButtons = () => {
    if (replaceButton) replaceButton.disabled = !state.canAct || !params.canApply;
    if (copyButton) copyButton.disabled = !state.canAct;
  };

  const runner = createTextToolRunner((next) => {
    state = next;
    output.value = previewOf(next.result);
    previewNote(outputNote, next.result);
    error.textContent = next.error;
    syncButtons();
  });
  const run = () => runner(TEXT_TOOLS[sel], inputCut ? fullInput : input.value);

  function render() {
    const tool = TEXT_TOOLS[sel];
    list.replaceChildren(
      ...TEXT_TOOLS.map((t, i) =>
        makeElement('div', {
          cls: i === sel ? 'tt-row on' : 'tt-row',
          text: translate(t.label),
          attrs: { role: 'option', 'aria-selected': i === sel ? 'true' : 'false', 'data-id': t.id },
          on: {
            click: () => {
              sel = i;
              render();
              run();
            },
          },
        }),
      ),
    );
    list.querySelector('.tt-row.on')?.scrollIntoView?.({ block: 'nearest' });
    hint.textContent = translate(tool.hint);
    input.disabled = tool.noInput;
  }

  list.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const step = e.key === 'ArrowDown' ? 1 : e.key === 'ArrowUp' ? -1 : 0;
    if (step) {
      e.preventDefault();
      e.stopPropagation();
      const next = sel + step;
      if (next < 0 || next >= TEXT_TOOLS.length) return;
      sel = next;
      render();
      run();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      run();
    }
  });
  input.addEventListener('input', run);

  const body = makeElement(
    'div',
    { cls: 'tt-body' },
    list,
    makeElement(
      'div',
      { cls: 'tt-main' },
      hint,
      input,
      inputNote,
      makeElement('div', { cls: 'tt-arrow', text: '↓', attrs: { 'aria-hidden': 'true' } }),
      output,
      outputNote,
      error,
    ),
  );

  render();
  const pending = showDialog(translate('Text tools'), body, {
    cls: 'wide tt-dlg',
    buttons: [
      {
        label: translate('Replace the selection'),
        primary: true,
        act: (close) => {
          if (!state.canAct || !params.canApply) return true;
          applied = state.result;
          params.apply(applied);
          close('applied');
          return true;
        },
      },
      {
        label: translate('Copy the result'),
        act: () => {
          if (state.canAct) params.copy(state.result);
          return true;
        },
      },
      { label: translate('Close'), value: null },
    ],
    focus: () => list,
  });
  [replaceButton, copyButton] = [...(body.closest('.dialog')?.querySelectorAll('.dlg-btns button') ?? [])];
  if (replaceButton && !params.canApply) replaceButton.title = translate('That side is a read-only copy; copy the result instead.');
  syncButtons();
  // The dialog is drawn before the first run, which may take a while on a long text.
  const later = globalThis.requestAnimationFrame ?? ((fn) => setTimeout(fn, 0));
  later(() => setTimeout(run, 0));
  return pending.then(() => applied);
}
