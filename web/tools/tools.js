// User tools: the records of the setting "tools", their checks, and the
// command line a tool runs, its variables filled in.
import { translate } from '../i18n/index.js';
import { shellLine } from './shell-line.js';

export { ToolLineError } from './shell-line.js';

export const TOOL_VARIABLES = Object.freeze(
  [
    { name: 'FULL_CURRENT_PATH', description: 'full path of the current file', needsFile: true },
    { name: 'CURRENT_DIRECTORY', description: 'folder of the current file', needsFile: true },
    { name: 'FILE_NAME', description: 'file name with extension', needsFile: true },
    { name: 'NAME_PART', description: 'file name without extension', needsFile: true },
    { name: 'EXT_PART', description: 'extension, without the dot', needsFile: true },
    { name: 'CURRENT_LINE', description: 'line of the caret', needsFile: false },
    { name: 'CURRENT_COLUMN', description: 'column of the caret', needsFile: false },
    { name: 'CURRENT_WORD', description: 'word at the caret', needsFile: false },
    { name: 'SELECTION', description: 'selected text (one line)', needsFile: false },
    { name: 'HOME', description: 'your home folder', needsFile: false },
  ].map((v) => Object.freeze(v)),
);

const BY_NAME = new Map(TOOL_VARIABLES.map((v) => [v.name, v]));
const VARIABLE = /\$\(([A-Za-z_][A-Za-z0-9_]*)\)/g;

/** The longest CURRENT_WORD or SELECTION a line receives. */
export const TOOL_TEXT_LIMIT = 2000;

/**
 * A tool record. `terminal` is present only on a tool that opens a terminal.
 * @typedef {{id: string, name: string, command: string, dir: string, save: 'file'|'all'|'none',
 *   keepOpen: boolean, keys: string, terminal?: true}} Tool
 */

/** "tool" and the smallest number from the list's length + 1 that no tool uses. */
export function nextToolId(list) {
  const used = new Set(list.map((t) => t.id));
  let n = list.length + 1;
  while (used.has(`tool${n}`)) n++;
  return `tool${n}`;
}

/** The tools of a stored value, or null when it is not a list. */
export function loadToolList(stored) {
  if (!Array.isArray(stored)) return null;
  const text = (v) => (typeof v === 'string' ? v : '');
  const kept = [];
  for (const item of stored) {
    if (!item || typeof item !== 'object' || Array.isArray(item)) continue;
    const name = text(item.name);
    const command = text(item.command);
    const terminal = item.terminal === true;
    if (!name.trim() || (!terminal && !command.trim())) continue;
    let id = text(item.id);
    if (!id || kept.some((t) => t.id === id)) id = nextToolId(kept);
    const tool = {
      id,
      name,
      command,
      dir: text(item.dir),
      save: item.save === 'none' || item.save === 'all' ? item.save : 'file',
      keepOpen: item.keepOpen !== false,
      keys: text(item.keys),
    };
    if (terminal) tool.terminal = true;
    kept.push(tool);
  }
  return kept;
}

/** The problems of a tool, in the order the form shows them (empty when valid). */
export function validateTool(tool, list = []) {
  const messages = [];
  const name = (tool.name ?? '').trim();
  if (!name) messages.push(translate('The name is empty.'));
  if (!tool.terminal && !(tool.command ?? '').trim()) messages.push(translate('The command is empty.'));
  if (/[\r\n]/.test(tool.command ?? '')) messages.push(translate('The command must be on one line.'));
  const unknown = [];
  for (const text of [tool.command ?? '', tool.dir ?? '']) {
    for (const m of text.matchAll(VARIABLE)) {
      const written = `$(${m[1].toUpperCase()})`;
      if (!BY_NAME.has(m[1].toUpperCase()) && !unknown.includes(written)) unknown.push(written);
    }
  }
  if (unknown.length) messages.push(translate('Unknown variable: {names}', { names: unknown.join(', ') }));
  const other = name && list.find((t) => t.id !== tool.id && (t.name ?? '').trim().toLowerCase() === name.toLowerCase());
  if (other) messages.push(translate('Another tool is already called "{name}".', { name: other.name }));
  return messages;
}

/** Whether a tool's command or folder uses a variable that needs a saved file. */
export function toolNeedsFile(tool) {
  const text = `${tool.command ?? ''} ${tool.dir ?? ''}`;
  return [...text.matchAll(VARIABLE)].some((m) => BY_NAME.get(m[1].toUpperCase())?.needsFile);
}

function oneLine(text) {
  let flat = String(text ?? '')
    .replace(/\r\n|[\r\n\t\v\f]/g, ' ')
    .replace(/\0/g, '');
  if (flat.length > TOOL_TEXT_LIMIT) {
    flat = flat.slice(0, TOOL_TEXT_LIMIT);
    if (/[\uD800-\uDBFF]$/.test(flat)) flat = flat.slice(0, -1);
  }
  return flat;
}

function splitName(fileName) {
  const dot = fileName.lastIndexOf('.');
  return dot <= 0 ? [fileName, ''] : [fileName.slice(0, dot), fileName.slice(dot + 1)];
}

/** The value of a variable (upper-case name) in a context, or null for an unknown name. */
export function toolVariableValue(name, ctx) {
  const fileName = ctx.fileName ?? '';
  switch (name) {
    case 'FULL_CURRENT_PATH':
      return ctx.fullPath ?? '';
    case 'CURRENT_DIRECTORY':
      return ctx.dir ?? '';
    case 'FILE_NAME':
      return fileName;
    case 'NAME_PART':
      return splitName(fileName)[0];
    case 'EXT_PART':
      return splitName(fileName)[1];
    case 'CURRENT_LINE':
      return String(ctx.line ?? '');
    case 'CURRENT_COLUMN':
      return String(ctx.col ?? '');
    case 'CURRENT_WORD':
      return oneLine(ctx.word);
    case 'SELECTION':
      return oneLine(ctx.selection);
    case 'HOME':
      return ctx.home ?? '';
    default:
      return null;
  }
}

/** A text with every known variable replaced by its value as it is (for folders and notes). */
export function expandToolVariables(text, ctx) {
  return String(text ?? '').replace(VARIABLE, (whole, name) => toolVariableValue(name.toUpperCase(), ctx) ?? whole);
}

/**
 * A command line with each known variable written so that /bin/sh reads its
 * value literally where it stands (`shellLine`). Throws a `ToolLineError`
 * with the user's sentence where a value cannot be written safely.
 */
export function expandToolCommand(text, ctx) {
  return shellLine(text, (name) => toolVariableValue(name, ctx));
}

/** The line a tool runs; throws a `ToolLineError` where a value cannot be written safely. */
export function toolCommandLine(tool, ctx, platform) {
  if (platform === 'windows') {
    const line = expandToolVariables(tool.command, ctx).trim();
    return `"${line}${tool.keepOpen ? ' & pause' : ''}"`;
  }
  return expandToolCommand(tool.command, ctx).trim();
}

/** The example tools of a platform. */
export function defaultTools(platform) {
  const windows = platform === 'windows';
  const base = { dir: '', save: 'file', keepOpen: true, keys: '' };
  const opener = windows ? 'start ""' : platform === 'macos' ? 'open' : 'xdg-open';
  return [
    { id: 'terminal', name: translate('Open a terminal here'), command: '', ...base, save: 'none', keepOpen: false, terminal: true },
    { id: 'python', name: translate('Run with Python'), command: `${windows ? 'python' : 'python3'} "$(FULL_CURRENT_PATH)"`, ...base },
    { id: 'node', name: translate('Run with Node.js'), command: 'node "$(FULL_CURRENT_PATH)"', ...base },
    { id: 'git-status', name: translate('Git status'), command: 'git status', ...base, save: 'none' },
    { id: 'open-default', name: translate('Open with the default program'), command: `${opener} "$(FULL_CURRENT_PATH)"`, ...base, keepOpen: false },
  ];
}
