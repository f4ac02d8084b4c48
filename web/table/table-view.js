// The table view dialog: the active text as a table of delimiter-separated
// values, with a delimiter choice, a header switch, a filter, sorting by a
// column and copying as TSV or CSV. Loaded on first use; never changes the
// document.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';
import { cancelLater, later } from '../shell/pending.js';
import { filterRows, nextSort, parseTable, sortRows, writeTable } from './table-core.js';

export { delimiterFromName } from './table-core.js';

export const SHOWN_ROWS = 2000;
export const FILTER_DELAY_MS = 120;
const TIP_OVER = 60;

/**
 * Opens the table view of a source {text, name, copy(text)}; the promise ends
 * when the dialog closes.
 */
export async function openTableView(source, initialDelimiter = '') {
  const options = [
    ['', translate('Detect')],
    [',', translate('Comma')],
    ['\t', translate('Tab')],
    [';', translate('Semicolon')],
    ['|', translate('Pipe')],
  ];
  const select = makeElement('select', { attrs: { 'aria-label': translate('Delimiter') } });
  for (const [value, label] of options) select.append(makeElement('option', { text: label, attrs: { value } }));
  select.value = initialDelimiter;
  const headerBox = makeElement('input', { attrs: { type: 'checkbox' } });
  headerBox.checked = true;
  const filter = makeElement('input', {
    cls: 'input',
    attrs: { type: 'search', placeholder: translate('Filter rows...'), 'aria-label': translate('Filter rows') },
  });
  const count = makeElement('span', { cls: 'csv-lab csv-count' });
  const body = makeElement('div', { cls: 'csv-body', attrs: { role: 'grid' } });
  const controls = makeElement(
    'div',
    { cls: 'csv-bar' },
    makeElement('label', { cls: 'csv-lab' }, translate('Delimiter'), ' ', select),
    makeElement('label', { cls: 'csv-lab' }, headerBox, ' ', translate('First row is a header')),
    filter,
    count,
  );

  let table = parseTable(source.text, { delimiter: initialDelimiter, header: true });
  let sort = null;
  let cache = null; // {sort, rows, filter, list}
  let timer = 0;

  const shownRows = () => {
    const f = filter.value.trim().toLowerCase();
    if (cache && cache.sort === sort && cache.count === table.rows.length && cache.filter === f) return cache.list;
    const sorted = cache && cache.sort === sort && cache.count === table.rows.length ? cache.sorted : sortRows(table.rows, sort);
    cache = { sort, count: table.rows.length, filter: f, sorted, list: filterRows(sorted, f) };
    return cache.list;
  };

  const nameOf = (k) => (table.names.length ? table.names[k] : translate('Column {n}', { n: k + 1 }));

  function render() {
    const rows = shownRows();
    const headRow = makeElement('tr', { cls: 'csv-head' }, makeElement('th', { cls: 'csv-rownum' }));
    for (let k = 0; k < table.columns; k++) {
      const sorted = sort && sort.column === k;
      const name = nameOf(k);
      const th = makeElement(
        'th',
        { cls: 'csv-th' + (sorted ? ' sorted' : ''), attrs: { title: name, scope: 'col' } },
        makeElement('span', { cls: 'csv-th-name', text: name }),
        sorted ? makeElement('span', { cls: 'csv-th-arrow', text: sort.dir === 1 ? ' ▲' : ' ▼' }) : null,
      );
      th.addEventListener('click', () => {
        sort = nextSort(sort, k, table.rows);
        render();
      });
      headRow.append(th);
    }
    const tbody = makeElement('tbody');
    const upto = Math.min(rows.length, SHOWN_ROWS);
    for (let r = 0; r < upto; r++) {
      const tr = makeElement('tr', {}, makeElement('td', { cls: 'csv-rownum', text: String(r + 1) }));
      const fields = rows[r];
      for (let k = 0; k < table.columns; k++) {
        const v = fields[k] ?? '';
        tr.append(makeElement('td', { cls: 'csv-td', text: v, attrs: { title: v.length > TIP_OVER ? v : null } }));
      }
      tbody.append(tr);
    }
    body.replaceChildren(makeElement('table', { cls: 'csv-table' }, makeElement('thead', {}, headRow), tbody));
    count.textContent = countLabel(rows.length, table.rows.length, table.columns, table.truncated, filter.value.trim() !== '');
  }

  const reparse = () => {
    table = parseTable(source.text, { delimiter: select.value, header: headerBox.checked });
    sort = null;
    cache = null;
    render();
  };
  select.addEventListener('change', reparse);
  headerBox.addEventListener('change', reparse);
  filter.addEventListener('input', () => {
    cancelLater(timer);
    timer = later(render, FILTER_DELAY_MS, 'the table filter');
  });

  render();
  const wrap = makeElement('div', { cls: 'csv-wrap' }, controls, body);
  const answer = await showDialog(translate('Table view — {name}', { name: source.name }), wrap, {
    cls: 'wide csv-dlg',
    buttons: [
      { label: translate('Copy as TSV'), value: 'tsv' },
      { label: translate('Copy as CSV'), value: 'csv' },
      { label: translate('Close'), value: null, primary: true },
    ],
    focus: () => filter,
  });
  cancelLater(timer);
  if (answer === 'tsv' || answer === 'csv') {
    cache = null;
    const rows = shownRows();
    const text = writeTable(table.names, rows, answer === 'tsv' ? '\t' : ',');
    await source.copy(text);
  }
  return answer;
}

/** The count label: rows (of all while filtering), columns, rows not read, and the display limit. */
export function countLabel(shown, all, columns, truncated, filtering) {
  const parts = [
    filtering ? translate('{n} of {m} rows', { n: shown, m: all }) : translate('{n} rows', { n: shown }),
    translate('{n} columns', { n: columns }),
  ];
  if (truncated) parts.push(translate('{n} more rows not read', { n: truncated }));
  if (shown > SHOWN_ROWS) parts.push(translate('showing the first {n}; Copy takes them all', { n: SHOWN_ROWS }));
  return parts.join(' · ');
}
