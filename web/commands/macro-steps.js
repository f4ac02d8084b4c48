// The steps of a keyboard macro and which commands a macro records.

import { comboFromEvent, eventKey } from '../shell/keymap.js';
import { isMoveCombo } from '../editor/caret-moves.js';

const NEVER = new Set(['edit.cut', 'edit.copy', 'edit.paste', 'edit.selectAll', 'edit.selectNext', 'edit.selectAllMatches']);
const FOLDS = new Set(['view.fold', 'view.unfold', 'view.foldAll', 'view.unfoldAll']);
const KINDS = new Set(['cmd', 'type', 'bs', 'del', 'enter', 'tab', 'outdent', 'move']);

/** Editing commands are recorded; clipboard, selection and macro commands are not. */
export function isRecordable(id) {
  const text = String(id ?? '');
  if (text.startsWith('macro.') || NEVER.has(text)) return false;
  return text.startsWith('edit.') || text.startsWith('lines.') || text.startsWith('case.') || FOLDS.has(text);
}

/** True for a well-formed step, as read back from the settings. */
export function isMacroStep(step) {
  if (!step || typeof step !== 'object' || !KINDS.has(step.k)) return false;
  if (step.k === 'cmd') return typeof step.id === 'string';
  if (step.k === 'type') return typeof step.t === 'string' && step.t !== '';
  if (step.k === 'move') return isMoveCombo(step.key);
  return true;
}

/** The steps of a stored macro, dropping anything that is not a step. */
export function macroSteps(value) {
  return Array.isArray(value) ? value.filter(isMacroStep) : [];
}

/**
 * The step a key gives while recording, or null: only keys that went to an
 * editor. Editing keys count with no Ctrl, Alt or Meta held; keys that move
 * the caret (arrows, Home, End, PageUp, PageDown, with Ctrl or Shift) give a
 * "move" step with their combo.
 */
export function keyStep(e) {
  if (!e) return null;
  const target = e.target;
  if (!target || typeof target.closest !== 'function' || !target.closest('.cm-editor, .ed-ta')) return null;
  const combo = comboFromEvent(e);
  if (isMoveCombo(combo) && !e.metaKey) return { k: 'move', key: combo };
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  switch (eventKey(e)) {
    case 'Backspace':
      return { k: 'bs' };
    case 'Delete':
      return { k: 'del' };
    case 'Enter':
      return { k: 'enter' };
    case 'Tab':
      return e.shiftKey ? { k: 'outdent' } : { k: 'tab' };
    default:
      return typeof e.key === 'string' && [...e.key].length === 1 ? { k: 'type', t: e.key } : null;
  }
}

/** Spaces that Tab inserts at a visual column: up to the next tab stop. */
export function spacesToTabStop(column, tabWidth) {
  const width = Math.max(1, Math.round(tabWidth) || 1);
  return width - (Math.max(0, column) % width);
}

/** The code units of the character before an offset (2 for a surrogate pair). */
export function charBefore(text, offset) {
  if (offset <= 0) return 0;
  const low = text.charCodeAt(offset - 1);
  const high = offset >= 2 ? text.charCodeAt(offset - 2) : 0;
  return low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff ? 2 : 1;
}

/** The code units of the character after an offset (2 for a surrogate pair). */
export function charAfter(text, offset) {
  if (offset >= text.length) return 0;
  const high = text.charCodeAt(offset);
  const low = text.charCodeAt(offset + 1);
  return high >= 0xd800 && high <= 0xdbff && low >= 0xdc00 && low <= 0xdfff ? 2 : 1;
}

/** The leading spaces and tabs of the caret's line, up to the caret. */
export function indentBefore(text, offset) {
  const start = text.lastIndexOf('\n', offset - 1) + 1;
  return /^[ \t]*/.exec(text.slice(start, offset))[0];
}
