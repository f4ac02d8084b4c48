// The dialogs of find in files: the search form, the form of find in open
// documents and the preview of a replace. Every value from outside (queries,
// paths, line texts) goes in as text.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';

let fieldSeq = 0;

function textField(value = '') {
  const input = makeElement('input', {
    cls: 'input',
    attrs: { type: 'text', spellcheck: 'false', autocomplete: 'off', id: `fif-field-${++fieldSeq}` },
  });
  input.value = String(value ?? '');
  return input;
}

function row(label, ...controls) {
  const first = controls.find((c) => c instanceof HTMLInputElement);
  return makeElement(
    'div',
    { cls: 'frow' },
    makeElement('label', { cls: 'lbl', text: label, attrs: first ? { for: first.id } : {} }),
    controls.length > 1 ? makeElement('div', { cls: 'fif-inline' }, ...controls) : controls[0],
  );
}

function check(label, on) {
  const box = makeElement('input', { cls: 'chk', attrs: { type: 'checkbox' } });
  box.checked = !!on;
  return { box, el: makeElement('label', { cls: 'row-chk' }, box, makeElement('span', { text: label })) };
}

/**
 * The find-in-files form. Answers the `FindInFilesQuery`, or null when
 * cancelled or the query is empty.
 * @param {object} initial the stored query values and the folder
 * @param {(typed: string) => Promise<string|null>} browse the folder chooser
 * @param {string[]} history recent queries, newest first
 */
export async function findInFilesDialog(initial, browse, history = []) {
  const query = textField(initial.query);
  let recent = null;
  if (history.length) {
    recent = makeElement('select', { cls: 'input fif-recent', attrs: { 'aria-label': translate('Recent searches') } });
    recent.append(makeElement('option', { text: translate('Recent searches'), attrs: { value: '' } }));
    for (const q of history) {
      const opt = makeElement('option', { text: q });
      opt.value = q;
      recent.append(opt);
    }
    recent.addEventListener('change', () => {
      if (recent.value) query.value = recent.value;
      recent.value = '';
      query.focus();
    });
  }
  const replace = textField(initial.replaceText);
  const filters = textField(initial.filters);
  const folder = textField(initial.folder);
  const exclude = textField(initial.exclude);
  const browseBtn = makeElement('button', { cls: 'btn', text: translate('Browse...'), attrs: { type: 'button' } });
  browseBtn.addEventListener('click', async () => {
    const chosen = await browse(folder.value);
    if (chosen) folder.value = chosen;
    folder.focus();
  });
  const subfolders = check(translate('Include subfolders'), initial.subfolders);
  const matchCase = check(translate('Match case'), initial.caseSensitive);
  const wholeWord = check(translate('Whole word'), initial.wholeWord);
  const regex = check(translate('Regular expression'), initial.regex);
  const gitignore = check(translate('Skip files ignored by .gitignore'), initial.gitignore);

  const body = makeElement(
    'div',
    { cls: 'form fif-form' },
    recent ? row(translate('Find what:'), query, recent) : row(translate('Find what:'), query),
    row(translate('Replace with:'), replace),
    row(translate('Files (e.g. *.ts;*.md):'), filters),
    row(translate('Folder:'), folder, browseBtn),
    row(translate('Leave out (folders or files):'), exclude),
    makeElement('div', { cls: 'fif-checks' }, subfolders.el, matchCase.el, wholeWord.el, regex.el, gitignore.el),
  );
  const answer = await showDialog(translate('Find in files'), body, {
    cls: 'wide-ish fif-dlg',
    buttons: [
      { label: translate('Find all'), value: 'find', primary: true },
      { label: translate('Replace in files'), value: 'replace' },
      { label: translate('Cancel'), value: null },
    ],
    focus: () => query,
  });
  if (!answer || !query.value) return null;
  return {
    query: query.value,
    replaceText: replace.value,
    replace: answer === 'replace' ? replace.value : null,
    filters: filters.value.trim(),
    folder: folder.value.trim(),
    exclude: exclude.value.trim(),
    subfolders: subfolders.box.checked,
    gitignore: gitignore.box.checked,
    caseSensitive: matchCase.box.checked,
    wholeWord: wholeWord.box.checked,
    regex: regex.box.checked,
  };
}

/** The form of find in open documents; answers a query record or null. */
export async function findInOpenDocsDialog(initial) {
  const query = textField(initial.query);
  const matchCase = check(translate('Match case'), initial.caseSensitive);
  const wholeWord = check(translate('Whole word'), initial.wholeWord);
  const regex = check(translate('Regular expression'), initial.regex);
  const body = makeElement(
    'div',
    { cls: 'form fif-form' },
    row(translate('Find what:'), query),
    makeElement('div', { cls: 'fif-checks' }, matchCase.el, wholeWord.el, regex.el),
  );
  const answer = await showDialog(translate('Find in open documents'), body, {
    cls: 'fif-dlg',
    buttons: [
      { label: translate('Find all'), value: 'find', primary: true },
      { label: translate('Cancel'), value: null },
    ],
    focus: () => query,
  });
  if (!answer || !query.value) return null;
  return {
    query: query.value,
    replaceText: '',
    replace: null,
    filters: '',
    folder: '',
    exclude: '',
    subfolders: false,
    gitignore: false,
    caseSensitive: matchCase.box.checked,
    wholeWord: wholeWord.box.checked,
    regex: regex.box.checked,
  };
}

export const PREVIEW_MAX_ROWS = 400;

/**
 * The preview of a replace: per file its path and count, then per line the
 * text before and after.
 * @param {{title: string, count: number, rows: {line: number, before: string, after: string}[]}[]} files
 */
export function showPreviewDialog(files) {
  const body = makeElement('div', { cls: 'fif-prev' });
  let shown = 0;
  let more = 0;
  for (const f of files) {
    if (shown >= PREVIEW_MAX_ROWS) {
      more += f.rows.length;
      continue;
    }
    body.append(
      makeElement(
        'div',
        { cls: 'fif-prev-file' },
        makeElement('span', { cls: 'fif-prev-path', text: f.title }),
        makeElement('span', { cls: 'muted', text: ` (${f.count})` }),
      ),
    );
    for (const r of f.rows) {
      if (shown >= PREVIEW_MAX_ROWS) {
        more += 1;
        continue;
      }
      shown += 1;
      body.append(
        makeElement(
          'div',
          { cls: 'fif-prev-row' },
          makeElement('span', { cls: 'fif-prev-ln', text: String(r.line) }),
          makeElement('span', { cls: 'fif-prev-before', text: r.before }),
          makeElement('span', { cls: 'fif-prev-arrow', text: '→' }),
          makeElement('span', { cls: 'fif-prev-after', text: r.after }),
        ),
      );
    }
  }
  if (more) body.append(makeElement('div', { cls: 'fif-prev-more', text: translate('... and {n} more changes', { n: more }) }));
  return showDialog(translate('Preview changes'), body, {
    cls: 'wide-ish',
    buttons: [{ label: translate('OK'), value: true, primary: true }],
  });
}
