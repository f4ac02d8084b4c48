// One keyboard macro: record editing keys and editing commands, store the
// recording in setting "macro", replay it on the active document.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { getSetting, setSetting } from '../shell/settings.js';
import { errorText } from '../shell/errors.js';
import { isRecordable, keyStep, macroSteps, spacesToTabStop, charBefore, charAfter, indentBefore } from './macro-steps.js';

/** The keyboard macro: the one being recorded and the last one kept. */
class Macros {
  #ctx;
  // The steps recorded so far while recording, else null.
  #recording = null;
  #lastMacro = macroSteps(getSetting('macro'));
  #recField = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  // The status bar's field that shows a recording under way, made on first use.
  get #statusRec() {
    return (this.#recField ??= makeElement('span', { cls: 'st-rec' }));
  }

  /** Where the recording field goes on the page. */
  parts() {
    return [{ place: 'status-right', order: 70, el: this.#statusRec }];
  }

  /** The steps recorded so far while recording, else null. */
  get recording() {
    return this.#recording;
  }

  /** The steps of the macro kept last. */
  get lastMacro() {
    return this.#lastMacro;
  }

  isRecordable(id) {
    return isRecordable(id);
  }

  recordStep(step) {
    if (this.#recording) this.#recording.push(step);
  }

  toggleRecord() {
    if (this.#recording) {
      const steps = this.#recording;
      this.#recording = null;
      this.#lastMacro = steps;
      setSetting('macro', steps);
      this.#statusRec.textContent = '';
      this.#ctx.toast(translatePlural('Macro recorded: {n} step.', 'Macro recorded: {n} steps.', steps.length));
    } else {
      this.#recording = [];
      this.#statusRec.textContent = translate('● REC');
      this.#ctx.toast(translate('Recording — do your changes, then stop with the same shortcut.'));
    }
  }

  async playMacro() {
    const steps = [...(this.#lastMacro.length ? this.#lastMacro : this.#recording || [])];
    if (!steps.length) {
      this.#ctx.toast(translate('No macro recorded.'), 'error');
      return;
    }
    if (this.#recording) {
      this.#recording = null;
      this.#statusRec.textContent = '';
    }
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    // One step at a time: a command step finishes before the next key
    // lands, so an asynchronous command cannot overwrite what follows it.
    for (const step of steps) {
      try {
        await this.replayStep(doc, step);
      } catch (err) {
        if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
      }
    }
    this.#ctx.toast(translatePlural('Macro run: {n} step.', 'Macro run: {n} steps.', steps.length));
  }

  /** Performs one step on a document's editor; a command step answers its run. */
  replayStep(doc, step) {
    if (step.k === 'cmd') return this.#ctx.commands.exec(step.id);
    const ed = doc?.editor;
    if (!ed) return undefined;
    const from = ed.selectionStart();
    const to = ed.selectionEnd();
    switch (step.k) {
      case 'type':
        ed.edit(from, to, step.t);
        break;
      case 'bs':
        if (from !== to) ed.edit(from, to, '');
        else if (from > 0) ed.edit(from - charBefore(ed.getValue(), from), from, '');
        break;
      case 'del':
        if (from !== to) ed.edit(from, to, '');
        else {
          const n = charAfter(ed.getValue(), from);
          if (n) ed.edit(from, from + n, '');
        }
        break;
      case 'enter':
        ed.edit(from, to, '\n' + indentBefore(ed.getValue(), from));
        break;
      case 'tab':
        if (!this.#ctx['view-options'].insertSpaces) ed.edit(from, to, '\t');
        else ed.edit(from, to, ' '.repeat(spacesToTabStop(ed.lineColOf(from).col, ed.getTabWidth())));
        break;
      case 'outdent':
        ed.outdentSelection();
        break;
      case 'move':
        ed.moveCaret(step.key);
        break;
      default:
        break;
    }
    return undefined;
  }

  // While recording: the editing keys no command takes, and the commands that edit.
  keyUnbound(e) {
    if (!this.#recording) return;
    const step = keyStep(e);
    if (step) this.recordStep(step);
  }

  commandRun(id) {
    if (this.#recording && isRecordable(id)) this.recordStep({ k: 'cmd', id });
  }
}

export const feature = {
  name: 'macros',
  requires: ['commands', 'view-options', 'workbench'],
  create: (ctx) => new Macros(ctx),
  parts: (macros) => macros.parts(),
  listeners: (macros) => ({
    'key-unbound': (e) => macros.keyUnbound(e),
    'command-run': (id) => macros.commandRun(id),
  }),
  commands: (macros) => ({
    'macro.record': () => macros.toggleRecord(),
    'macro.play': () => macros.playMacro(),
  }),
};
