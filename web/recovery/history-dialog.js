// The "File history" dialog: a file's kept versions on the left, the changes
// between the selected one and the current text on the right. Loaded on
// first use. Version texts are outside text and only ever go in as text.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { versionTimeText } from '../shell/format.js';
import { showDialog } from '../shell/dialogs.js';
import { diffHunks, diffLines, diffStats } from '../search/diff.js';

/** Characters of a version shown when the diff gives up. */
export const HISTORY_PLAIN_CUT = 200_000;

function whatText(record) {
  const lines = translate('{n} lines', { n: record.lines });
  const why = record.reason === 'replace' ? translate('before Replace in files') : translate('before a save');
  return `${lines} · ${why}`;
}

/**
 * What the right side shows for a loaded version against the current text:
 * {head, pre: null | {kind: 'plain', text} | {kind: 'hunks', hunks}}.
 */
export function historyView(version, current) {
  if (!version) return { head: translate('This version is no longer available.'), pre: null };
  const lines = diffLines(version.text.split('\n'), String(current).split('\n'));
  if (!lines) {
    return {
      head: translate('Too different from the current text to show the changes; it can still be restored.'),
      pre: { kind: 'plain', text: version.text.slice(0, HISTORY_PLAIN_CUT) },
    };
  }
  const stats = diffStats(lines);
  if (!stats.added && !stats.removed) return { head: translate('Same as the current text.'), pre: null };
  return {
    head: translate('Since this version: +{a} lines, -{r} lines (green = in the current text, red = only in this version)', {
      a: stats.added,
      r: stats.removed,
    }),
    pre: { kind: 'hunks', hunks: diffHunks(lines, 3) },
  };
}

function preBlock(pre) {
  const block = makeElement('div', { cls: 'hist-pre' });
  if (pre.kind === 'plain') {
    block.textContent = pre.text;
    return block;
  }
  const word = translate('line');
  for (const h of pre.hunks) {
    block.append(makeElement('div', { cls: 'hist-hunk', text: `@@ ${word} ${h.aStart} → ${h.bStart} @@` }));
    for (const l of h.lines) {
      const kind = l.type === '+' ? 'add' : l.type === '-' ? 'del' : 'same';
      const mark = l.type === '+' ? '+ ' : l.type === '-' ? '- ' : '  ';
      block.append(makeElement('div', { cls: `hist-line ${kind}`, text: mark + l.text }));
    }
  }
  return block;
}

/**
 * Shows the versions (newest first); answers the chosen version's text when
 * "Restore this version" is pressed with a loaded version selected, else null.
 */
export async function historyDialog({ name, versions, load, current }) {
  const list = makeElement('div', {
    cls: 'hist-list',
    attrs: { role: 'listbox', tabindex: '0', 'aria-label': translate('Versions') },
  });
  const head = makeElement('div', { cls: 'hist-head muted' });
  const diff = makeElement('div', { cls: 'hist-diff', attrs: { tabindex: '0' } });
  const right = makeElement('div', { cls: 'hist-right' }, head, diff);
  const body = makeElement('div', { cls: 'hist-body' }, list, right);

  const rows = versions.map((v, i) => {
    const row = makeElement(
      'div',
      { cls: 'hist-row', attrs: { role: 'option' } },
      makeElement('div', { cls: 'hist-when', text: versionTimeText(v.time) }),
      makeElement('div', { cls: 'muted hist-what', text: whatText(v) }),
    );
    row.addEventListener('click', () => select(i));
    list.append(row);
    return row;
  });

  let selected = -1;
  let loaded = null;
  let turn = 0;
  async function select(i) {
    if (i < 0 || i >= rows.length) return;
    selected = i;
    rows.forEach((r, k) => {
      r.classList.toggle('on', k === i);
      r.setAttribute('aria-selected', k === i ? 'true' : 'false');
    });
    rows[i].scrollIntoView?.({ block: 'nearest' });
    const mine = ++turn;
    loaded = null;
    let version = null;
    try {
      version = await load(versions[i].id);
    } catch {
      version = null;
    }
    if (mine !== turn) return;
    loaded = version && typeof version.text === 'string' ? version : null;
    const view = historyView(loaded, current());
    head.textContent = view.head;
    diff.replaceChildren(...(view.pre ? [preBlock(view.pre)] : []));
  }

  list.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    e.stopPropagation();
    select(Math.max(0, Math.min(rows.length - 1, selected + (e.key === 'ArrowDown' ? 1 : -1))));
  });

  const pending = showDialog(translate('File history: {name}', { name }), body, {
    cls: 'wide history-dlg',
    buttons: [
      { label: translate('Restore this version'), value: 'restore', primary: true },
      { label: translate('Close'), value: null },
    ],
    focus: () => list,
  });
  select(0);
  const answer = await pending;
  return answer === 'restore' && loaded ? loaded.text : null;
}
