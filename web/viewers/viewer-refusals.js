// Which commands a read-only viewer (the huge-file or the hex viewer)
// refuses, and the toast that says so. Apart from the viewers' own code,
// which is read only once a viewer opens.

import { translate } from '../i18n/index.js';

const BLOCKED_PREFIXES = ['lines.', 'case.', 'enc.', 'eol.', 'compare.'];
const BLOCKED_IDS = new Set([
  'file.save',
  'file.saveAs',
  'file.history',
  'edit.cut',
  'edit.paste',
  'edit.duplicateLine',
  'edit.deleteLine',
  'edit.toggleComment',
  'edit.format',
  'edit.toSpaces',
  'edit.toTabs',
  'view.cloneOther',
  'view.mdPreview',
]);

/**
 * Whether a read-only viewer refuses a command that would change the text
 * (the hex viewer also refuses every "search." command but go to line).
 */
export function viewerRefuses(id, { hex = false } = {}) {
  const s = String(id);
  if (hex && s.startsWith('search.') && s !== 'search.gotoLine') return true;
  return BLOCKED_IDS.has(s) || BLOCKED_PREFIXES.some((p) => s.startsWith(p));
}

/** The toast of a refused command. */
export function refusedText(hex = false) {
  return hex
    ? translate('This tab is the read-only hex viewer: open the file in the editor to change it.')
    : translate('This tab is the read-only huge-file viewer: open the file in the editor to change it.');
}
