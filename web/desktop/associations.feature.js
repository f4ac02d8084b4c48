// The file-associations dialog: which program opens each file type this
// editor offers to open, and the switch to this editor or back to what was
// there before. Only the desktop app on Windows can change associations.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showAlert, showDialog } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';

const group = (id, label, exts) => Object.freeze({ id, label, exts: Object.freeze(exts.split(' ')) });

export const ASSOC_GROUPS = Object.freeze([
  group('text', 'Text documents', 'txt text log md markdown'),
  group('web', 'Web and markup', 'html htm xhtml css scss sass less xml svg xsl xslt xsd json jsonc yaml yml toml'),
  group(
    'code',
    'Source code',
    'rs js mjs cjs ts mts cts jsx tsx c h cpp cc cxx hpp hh hxx cs java kt kts go php rb swift lua dart pl r py pyw sql sh bash zsh fish ps1 bat cmd',
  ),
  group('config', 'Config and data', 'ini cfg conf config properties env csv tsv diff patch'),
]);

const GROUP_LABELS = {
  'Text documents': () => translate('Text documents'),
  'Web and markup': () => translate('Web and markup'),
  'Source code': () => translate('Source code'),
  'Config and data': () => translate('Config and data'),
};

export const ASSOC_EXTENSIONS = Object.freeze([...new Set(ASSOC_GROUPS.flatMap((g) => g.exts))]);

const native = () => import('../shell/native.js');

export async function canManageAssociations() {
  const { isNative, nativeInfo } = await native();
  return isNative() && nativeInfo()?.platform === 'windows';
}

export async function fetchAssocStatus() {
  return (await native()).invoke('assoc_status', { exts: [...ASSOC_EXTENSIONS] });
}

export async function associateExtensions(exts) {
  return (await native()).invoke('assoc_set', { exts: [...exts] });
}

export async function restoreAssociations(exts) {
  return (await native()).invoke('assoc_restore', { exts: [...exts] });
}

export async function restoreAllAssociations() {
  return (await native()).invoke('assoc_restore_all');
}

export function changedByOtherApp(status) {
  return status.backedUp === true && status.isTorvane !== true;
}

/** The state text of one extension's record. */
export function assocStateText(status) {
  let text;
  if (status.isTorvane) text = translate('opened with Torvane');
  else if (changedByOtherApp(status)) text = translate('changed by another app');
  else text = status.handlerName || status.progId || translate('no default app');
  if (status.backedUp) {
    const was = status.backupHandlerName || status.backupProgId || (status.hadValue ? translate('unknown') : translate('none'));
    text += '  ·  ' + translate('original: {n}', { n: was });
  }
  return text;
}

/** The summary line of an action: {text, failed}. */
export function assocSummary(verb, result) {
  const changed = Array.isArray(result?.changed) ? result.changed : [];
  const failed = Array.isArray(result?.failed) ? result.failed : [];
  const parts = [];
  if (changed.length) parts.push(translate('{verb}: {list}', { verb, list: changed.map((e) => `.${e}`).join(', ') }));
  if (failed.length) parts.push(translate('{n} failed: {list}', { n: failed.length, list: failed.join(', ') }));
  return { text: parts.length ? parts.join('  —  ') : translate('Nothing to do.'), failed: failed.length > 0 };
}

const BLANK = Object.freeze({ backedUp: false, isTorvane: false, handlerName: null, progId: null, hadValue: false });

export async function openAssociationsDialog() {
  const title = translate('File associations');
  if (!(await canManageAssociations())) {
    await showAlert(title, translate('File associations can only be managed by the desktop app on Windows.'));
    return;
  }
  let statuses;
  try {
    statuses = await fetchAssocStatus();
  } catch (err) {
    await showAlert(title, errorText(err));
    return;
  }
  const selected = [];
  const list = makeElement('div', { cls: 'assoc-list' });
  const msg = makeElement('div', { cls: 'assoc-msg muted' });

  const render = () => {
    const byExt = new Map((Array.isArray(statuses) ? statuses : []).map((s) => [s.ext, s]));
    list.replaceChildren(
      ...ASSOC_GROUPS.map((g) =>
        makeElement(
          'div',
          { cls: 'assoc-grp' },
          makeElement('div', { cls: 'assoc-grp-head', text: GROUP_LABELS[g.label]() }),
          ...g.exts.map((ext) => {
            const box = makeElement('input', { cls: 'chk', attrs: { type: 'checkbox' } });
            box.checked = selected.includes(ext);
            box.addEventListener('change', () => {
              const at = selected.indexOf(ext);
              if (box.checked && at < 0) selected.push(ext);
              if (!box.checked && at >= 0) selected.splice(at, 1);
            });
            return makeElement(
              'label',
              { cls: 'assoc-row' },
              box,
              makeElement('span', { cls: 'assoc-ext', text: `.${ext}` }),
              makeElement('span', { cls: 'assoc-state muted', text: assocStateText(byExt.get(ext) ?? BLANK) }),
            );
          }),
        ),
      ),
    );
  };

  const act = async (call, verb) => {
    let result;
    try {
      result = await call();
    } catch (err) {
      msg.textContent = errorText(err);
      msg.className = 'assoc-msg muted error';
      return;
    }
    try {
      statuses = await fetchAssocStatus();
    } catch {
      // keep the statuses shown
    }
    render();
    const summary = assocSummary(verb, result);
    msg.textContent = summary.text;
    msg.className = `assoc-msg muted ${summary.failed ? 'error' : 'ok'}`;
  };

  const button = (label, run) => makeElement('button', { cls: 'btn', text: label, attrs: { type: 'button' }, on: { click: run } });
  const actions = makeElement(
    'div',
    { cls: 'assoc-actions' },
    button(translate('Select all'), () => {
      selected.splice(0, selected.length, ...ASSOC_EXTENSIONS);
      render();
    }),
    button(translate('Select none'), () => {
      selected.length = 0;
      render();
    }),
    makeElement('span', { cls: 'grow' }),
    button(translate('Restore all originals'), () => act(() => restoreAllAssociations(), translate('Restored'))),
    button(translate('Restore selected'), () => act(() => restoreAssociations([...selected]), translate('Restored'))),
    button(translate('Associate selected'), () => act(() => associateExtensions([...selected]), translate('Associated'))),
  );
  const body = makeElement(
    'div',
    { cls: 'assoc' },
    makeElement('p', {
      cls: 'muted',
      text: translate(
        'Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.',
      ),
    }),
    list,
    actions,
    msg,
  );
  render();
  await showDialog(title, body, { cls: 'wide assoc-dlg', buttons: [{ label: translate('Close'), value: null, primary: true }] });
}

/** The file-associations dialog, for the settings and the Config menu. */
class Associations {
  associationsOpen() {
    return openAssociationsDialog();
  }
}

export const feature = {
  name: 'associations',
  requires: [],
  create: () => new Associations(),
  commands: (associations) => ({ assoc: () => associations.associationsOpen() }),
};
