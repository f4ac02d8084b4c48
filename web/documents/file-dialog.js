// The program's own file dialog over the back end's drives: open a file,
// choose a folder and a name to save to, or choose a folder. It only
// chooses; the caller reads or writes. Every name and error goes in as text.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';
import { formatSize, shownName } from '../shell/format.js';
import { nativeInfo } from '../shell/native.js';
import { NativeFS, nativeCall } from './native-fs.js';

const EXTENSION = /\.[A-Za-z0-9][A-Za-z0-9_-]*$/;

/**
 * A typed path: an optional drive letter, then folders; ".." climbs (never
 * above the root); a last part with an extension is the file name. A path
 * with neither a drive nor a leading slash starts in `currentPath` (the
 * folder shown), as in every other file dialog.
 */
export function parseNativePath(text, currentDrive, currentPath = []) {
  let rest = String(text ?? '').trim();
  if (!rest) return null;
  let drive = currentDrive;
  const m = /^([A-Za-z]):[\\/]?/.exec(rest);
  if (m) {
    drive = m[1].toUpperCase();
    rest = rest.slice(m[0].length);
  }
  const relative = !m && !/^[\\/]/.test(rest);
  const parts = rest.split(/[\\/]+/).filter((p) => p && p !== '.');
  const segments = relative ? [...currentPath] : [];
  let name = '';
  parts.forEach((part, i) => {
    if (part === '..') {
      segments.pop();
      return;
    }
    if (i === parts.length - 1 && EXTENSION.test(part) && !/^\.+$/.test(part)) name = part;
    else segments.push(part);
  });
  return { drive, path: segments, name };
}

/**
 * A file name typed with folders in the name box of a save: {drive, path,
 * name} on the current drive and folder, an absolute path ("/..." or a
 * drive letter) standing alone; `absolute` says the folders are to be
 * found by the back end (a path from the file system's root). Null when the
 * text holds no folder. The last part is the name, whatever it looks like.
 */
export function typedSaveTarget(text, currentDrive, currentPath) {
  const typed = String(text ?? '').trim();
  if (!/[\\/]/.test(typed) && !/^[A-Za-z]:/.test(typed)) return null;
  let drive = currentDrive;
  let rest = typed;
  let segments = [...(currentPath || [])];
  let absolute = false;
  const m = /^([A-Za-z]):[\\/]?/.exec(rest);
  if (m) {
    drive = m[1].toUpperCase();
    rest = rest.slice(m[0].length);
    segments = [];
  } else if (/^[\\/]/.test(rest)) {
    absolute = true;
    segments = [];
  }
  const parts = rest.split(/[\\/]+/);
  const name = parts.pop();
  for (const part of parts) {
    if (!part || part === '.') continue;
    if (part === '..') segments.pop();
    else segments.push(part);
  }
  return { drive, path: segments, name: name === '.' || name === '..' ? '' : name, absolute };
}

/** A network path: two slashes of either kind, then a server name. */
export function isNetworkPath(text) {
  return /^[\\/]{2}[^\\/?.]/.test(String(text ?? '').trim());
}

/** One choice per drive of the back end's table; "C:" without it. */
export function driveChoices() {
  const drives = nativeInfo()?.drives;
  if (!Array.isArray(drives) || !drives.length) return [{ id: 'C', label: 'C:' }];
  return drives.map((d) => ({ id: d.id, label: `${d.id}: ${d.label || d.kind || ''}`.trim() }));
}

/** Folders first, then files, each group by name in the user's locale. */
export function sortEntries(entries) {
  const collator = new Intl.Collator(undefined, { sensitivity: 'base' });
  return [...entries].sort((a, b) => (a.isDir === b.isDir ? collator.compare(a.name, b.name) : a.isDir ? -1 : 1));
}

function errText(err) {
  if (err instanceof Error) return `${err.name}: ${err.message}`;
  return String(err);
}

function pathText(drive, path) {
  return `${drive}:\\${path.join('\\')}`;
}

/**
 * Options: title, mode ("open", "save" or "folder"), name (default file
 * name in save mode), start {drive, path}. Resolves with {vfs, path, name}
 * or null.
 */
export function fileDialog(options = {}) {
  const mode = options.mode === 'save' || options.mode === 'folder' ? options.mode : 'open';
  const choices = driveChoices();
  const start = options.start || {};
  const state = {
    drive: start.drive || choices[0]?.id || 'C',
    path: Array.isArray(start.path) ? [...start.path] : [],
    name: '',
  };
  let listing = 0;

  const driveSel = makeElement('select', { cls: 'input fb-drive', attrs: { 'aria-label': translate('Drive') } });
  const addChoice = (c) => driveSel.append(makeElement('option', { text: c.label, attrs: { value: c.id } }));
  choices.forEach(addChoice);
  if (!choices.some((c) => c.id === state.drive)) addChoice({ id: state.drive, label: `${state.drive}:` });
  driveSel.value = state.drive;
  const up = makeElement('button', { cls: 'btn fb-up', text: '↑ ' + translate('Up'), attrs: { type: 'button' } });
  const pathBox = makeElement('input', {
    cls: 'input fb-path',
    attrs: { type: 'text', 'aria-label': translate('Path'), spellcheck: 'false', autocomplete: 'off' },
  });
  const list = makeElement('div', { cls: 'fb-list', attrs: { role: 'listbox', tabindex: '0', 'aria-label': translate('Files') } });
  const nameBox = makeElement('input', {
    cls: 'input',
    attrs: { type: 'text', spellcheck: 'false', autocomplete: 'off', 'aria-label': translate('File name') },
  });
  nameBox.value = String(options.name ?? '');
  const nameRow = mode === 'save' ? makeElement('label', { cls: 'fb-name' }, makeElement('span', { text: translate('File name') }), nameBox) : null;
  const primaryLabel = mode === 'folder' ? translate('Use this folder') : mode === 'save' ? translate('Save') : translate('Open');
  const cancelBtn = makeElement('button', { cls: 'btn', text: translate('Cancel'), attrs: { type: 'button' } });
  const okBtn = makeElement('button', { cls: 'btn primary', text: primaryLabel, attrs: { type: 'button' } });
  const body = makeElement(
    'div',
    { cls: 'fb' },
    makeElement('div', { cls: 'fb-top' }, driveSel, up),
    pathBox,
    list,
    nameRow,
    makeElement('div', { cls: 'fb-btns' }, cancelBtn, okBtn),
  );

  const fsOf = () => new NativeFS(state.drive);
  let close = () => {};
  const finish = () => close({ vfs: fsOf(), path: [...state.path], name: mode === 'folder' ? '' : state.name });

  const message = (text) => list.replaceChildren(makeElement('div', { cls: 'fb-row muted', text }));

  function select(row) {
    for (const el of list.querySelectorAll('.fb-row.sel')) if (el !== row) el.classList.remove('sel');
    row.classList.add('sel');
    row.scrollIntoView?.({ block: 'nearest' });
  }

  function makeRow(entry, onPick, onOpen, { parent = false } = {}) {
    const cls = 'fb-row' + (entry.isDir ? ' dir' : '') + (!entry.isDir && mode === 'folder' ? ' muted' : '');
    const row = makeElement(
      'div',
      { cls, attrs: { role: 'option' } },
      makeElement('span', { cls: 'fb-ico', attrs: { 'aria-hidden': 'true' } }),
      makeElement('span', { cls: 'fb-nm', text: shownName(entry.name) }),
      entry.isDir ? null : makeElement('span', { cls: 'fb-sz muted', text: formatSize(entry.size) }),
    );
    row.addEventListener('click', () => {
      if (parent) row.classList.toggle('sel');
      else select(row);
      onPick();
    });
    row.addEventListener('dblclick', onOpen);
    row.fbOpen = onOpen;
    row.fbPick = onPick;
    return row;
  }

  async function show() {
    const ticket = ++listing;
    pathBox.value = pathText(state.drive, state.path);
    message(translate('Loading...'));
    let entries;
    try {
      entries = await fsOf().list(state.path);
    } catch (err) {
      if (ticket === listing) message(translate('Cannot open: {err}', { err: errText(err) }));
      return;
    }
    if (ticket !== listing) return;
    const rows = [];
    if (state.path.length) {
      rows.push(makeRow({ name: '..', isDir: true }, () => {}, goUp, { parent: true }));
    }
    for (const entry of sortEntries(Array.isArray(entries) ? entries : [])) {
      const pick = () => {
        if (!entry.isDir && mode !== 'folder') state.name = entry.name;
      };
      const open = () => {
        if (entry.isDir) {
          state.path.push(entry.name);
          show();
        } else if (mode === 'save') {
          nameBox.value = entry.name;
          state.name = entry.name;
          nameBox.focus();
        } else if (mode === 'open') {
          state.name = entry.name;
          finish();
        }
      };
      rows.push(makeRow(entry, pick, open));
    }
    list.replaceChildren(...rows);
  }

  function goUp() {
    if (state.path.length) state.path.pop();
    show();
  }

  // The entry `name` of the folder `path` on `drive`, or null when it is not there.
  async function entryOf(drive, path, name) {
    try {
      const entries = await new NativeFS(drive).list(path);
      return (Array.isArray(entries) ? entries : []).find((e) => e.name === name) ?? null;
    } catch {
      return null;
    }
  }

  // The typed path: its folder is shown; with `enter`, a path to a file opens
  // it (or, when saving, names it), as Enter does in other file dialogs.
  async function applyTyped({ enter = false } = {}) {
    let text = pathBox.value;
    if (isNetworkPath(text)) {
      let found = null;
      try {
        const answer = await nativeCall('fs_locate', { paths: [text.trim()] });
        found = Array.isArray(answer) ? answer[0] : null;
      } catch {
        found = null;
      }
      if (!found) {
        message(translate('Cannot open: {err}', { err: text }));
        return;
      }
      if (![...driveSel.options].some((o) => o.value === found.drive)) {
        const share = text
          .trim()
          .split(/[\\/]+/)
          .filter(Boolean)
          .slice(0, 2)
          .join('\\');
        addChoice({ id: found.drive, label: `${found.drive}:  ${share}` });
      }
      text = pathText(found.drive, found.path || []);
    }
    const parsed = parseNativePath(text, state.drive, state.path);
    if (!parsed) return;
    // A last part without an extension may still be a file (Makefile).
    if (!parsed.name && parsed.path.length) {
      const last = parsed.path[parsed.path.length - 1];
      const folder = parsed.path.slice(0, -1);
      const entry = await entryOf(parsed.drive, folder, last);
      if (entry && !entry.isDir) {
        parsed.path = folder;
        parsed.name = last;
      }
    }
    state.drive = parsed.drive;
    state.path = parsed.path;
    if (![...driveSel.options].some((o) => o.value === state.drive)) addChoice({ id: state.drive, label: `${state.drive}:` });
    driveSel.value = state.drive;
    if (parsed.name) {
      state.name = parsed.name;
      if (mode === 'save') nameBox.value = parsed.name;
    }
    if (enter && parsed.name && mode !== 'folder') {
      const entry = await entryOf(state.drive, state.path, parsed.name);
      if (entry && !entry.isDir) {
        if (mode === 'open') return finish();
        nameBox.focus();
      }
    }
    show();
  }

  // A name typed with its folders: the save goes into that folder once it
  // is known to be one; otherwise the dialog stays and says why.
  async function goToTyped(place, typed) {
    const refuse = (err) => {
      message(translate('Cannot open: {err}', { err }));
      nameBox.focus();
    };
    let { drive, path } = place;
    if (place.absolute) {
      let found = null;
      try {
        const answer = await nativeCall('fs_locate', { paths: ['/' + path.join('/')] });
        found = Array.isArray(answer) ? answer[0] : null;
      } catch {
        found = null;
      }
      if (!found) return refuse(typed);
      drive = found.drive;
      path = Array.isArray(found.path) ? found.path : [];
    }
    try {
      await new NativeFS(drive).list(path);
    } catch (err) {
      return refuse(errText(err));
    }
    state.drive = drive;
    state.path = [...path];
    if (![...driveSel.options].some((o) => o.value === state.drive)) addChoice({ id: state.drive, label: `${state.drive}:` });
    driveSel.value = state.drive;
    nameBox.value = place.name;
    if (!place.name) {
      show();
      nameBox.focus();
      return;
    }
    state.name = place.name;
    finish();
  }

  function primary() {
    if (mode === 'folder') return finish();
    if (mode === 'save') {
      const typed = nameBox.value.trim();
      if (!typed) {
        nameBox.focus();
        return;
      }
      const place = typedSaveTarget(typed, state.drive, state.path);
      if (place) return goToTyped(place, typed);
      state.name = typed;
      return finish();
    }
    if (state.name) finish();
  }

  up.addEventListener('click', goUp);
  driveSel.addEventListener('change', () => {
    state.drive = driveSel.value;
    state.path = [];
    show();
  });
  pathBox.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      applyTyped({ enter: true });
    }
  });
  pathBox.addEventListener('change', () => applyTyped());
  nameBox.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      primary();
    }
  });
  list.addEventListener('keydown', (e) => {
    const rows = [...list.querySelectorAll('.fb-row[role="option"]')];
    if (!rows.length) return;
    const at = rows.findIndex((r) => r.classList.contains('sel'));
    if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      if (at >= 0) rows[at].fbOpen();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp' || e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      let next = at;
      if (e.key === 'ArrowDown') next = Math.min(rows.length - 1, at + 1);
      else if (e.key === 'ArrowUp') next = Math.max(0, at - 1);
      else next = e.key === 'Home' ? 0 : rows.length - 1;
      select(rows[next]);
      rows[next].fbPick();
    }
  });
  okBtn.addEventListener('click', primary);
  cancelBtn.addEventListener('click', () => close(null));

  const pending = showDialog(String(options.title ?? ''), body, {
    cls: 'fb-dlg',
    focus: () => (mode === 'save' ? nameBox : list),
  });
  close = (value) => pending.close(value);
  show();
  return pending.then((v) => (v && typeof v === 'object' ? v : null));
}
