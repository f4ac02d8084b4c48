// Delimiter-separated values: detecting the delimiter, reading the rows,
// the number test of a column, the stable sort, the filter and writing the
// table back as TSV or CSV. Pure functions; the dialog is table-view.js.

export const DETECT_CHARS = 65536;
export const DETECT_LINES = 8;
export const ROW_LIMIT = 200000;
export const NUMBER_SAMPLE = 201;
const CANDIDATES = [',', '\t', ';', '|'];

const stripBom = (text) => (text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);

/** The delimiter a file name's extension implies: tab for tsv and tab, "," for csv, else '' (detect). */
export function delimiterFromName(name) {
  const s = String(name ?? '');
  const dot = s.lastIndexOf('.');
  if (dot < 0) return '';
  const ext = s.slice(dot + 1).toLowerCase();
  if (ext === 'tsv' || ext === 'tab') return '\t';
  if (ext === 'csv') return ',';
  return '';
}

/** The delimiter whose field counts over the first lines are the most regular; "," when none is. */
export function detectDelimiter(text) {
  const head = stripBom(String(text ?? '')).slice(0, DETECT_CHARS);
  let best = ',';
  let bestScore = -Infinity;
  for (const d of CANDIDATES) {
    const counts = [];
    let quoted = false;
    let fields = 1;
    for (let i = 0; i < head.length && counts.length < DETECT_LINES; i++) {
      const c = head[i];
      if (c === '"') quoted = !quoted;
      else if (!quoted && c === d) fields++;
      else if (!quoted && c === '\n') {
        counts.push(fields);
        fields = 1;
      }
    }
    if (counts.length < 2) continue;
    const avg = counts.reduce((a, b) => a + b, 0) / counts.length;
    if (avg < 2) continue;
    const score = avg - 2 * (Math.max(...counts) - Math.min(...counts));
    if (score > bestScore) {
      bestScore = score;
      best = d;
    }
  }
  return best;
}

/**
 * The rows of a text. Options: delimiter ('' detects), header (first row gives
 * the names), limit (rows kept; more are only counted as truncated).
 * @returns {{delimiter: string, columns: number, rows: string[][], names: string[], truncated: number}}
 */
export function parseTable(text, { delimiter = '', header = true, limit = ROW_LIMIT } = {}) {
  const src = stripBom(String(text ?? ''));
  const d = delimiter || detectDelimiter(src);
  const rows = [];
  let truncated = 0;
  let row = [];
  let field = '';
  let quoted = false;
  const n = src.length;
  const endRow = () => {
    row.push(field);
    field = '';
    if (rows.length < limit) rows.push(row);
    else truncated++;
    row = [];
  };
  for (let i = 0; i < n; i++) {
    const c = src[i];
    if (quoted) {
      if (c === '"') {
        if (src[i + 1] === '"') {
          field += '"';
          i++;
        } else quoted = false;
      } else field += c;
      continue;
    }
    if (c === '"' && /^[ \t]*$/.test(field)) {
      field = '';
      quoted = true;
    } else if (c === d) {
      row.push(field);
      field = '';
    } else if (c === '\n') {
      endRow();
    } else if (c === '\r') {
      if (src[i + 1] === '\n') i++;
      endRow();
    } else field += c;
  }
  if (field !== '' || row.length) endRow();
  let columns = 0;
  for (const r of rows) if (r.length > columns) columns = r.length;
  for (const r of rows) while (r.length < columns) r.push('');
  let names = [];
  if (header && rows.length) {
    names = rows.shift().map((v, k) => v.trim() || `Column ${k + 1}`);
  }
  return { delimiter: d, columns, rows, names, truncated };
}

const NUMBER = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/** Whether a column holds numbers: its first 201 non-empty fields all decimal, at least one. */
export function isNumericColumn(rows, column) {
  let seen = 0;
  for (const r of rows) {
    const v = (r[column] ?? '').trim();
    if (!v) continue;
    if (!NUMBER.test(v)) return false;
    if (++seen >= NUMBER_SAMPLE) break;
  }
  return seen > 0;
}

const collator = typeof Intl !== 'undefined' ? new Intl.Collator(undefined, { sensitivity: 'base', numeric: true }) : null;

/** The rows sorted by {column, dir, numeric}; ties keep their order. A new array. */
export function sortRows(rows, sort) {
  if (!sort) return rows.slice();
  const { column, dir, numeric } = sort;
  const keyed = rows.map((r, k) => ({ r, k }));
  const num = (v) => {
    const t = (v ?? '').trim();
    return t === '' ? -Infinity : Number(t);
  };
  const cmp = numeric
    ? (a, b) => {
        const x = num(a.r[column]);
        const y = num(b.r[column]);
        return x < y ? -1 : x > y ? 1 : 0;
      }
    : (a, b) => (collator ? collator.compare(a.r[column] ?? '', b.r[column] ?? '') : String(a.r[column]).localeCompare(String(b.r[column])));
  keyed.sort((a, b) => dir * cmp(a, b) || a.k - b.k);
  return keyed.map((x) => x.r);
}

/** The rows any of whose fields contains the filter (trimmed, any case). */
export function filterRows(rows, filter) {
  const f = String(filter ?? '')
    .trim()
    .toLowerCase();
  if (!f) return rows;
  return rows.filter((r) => r.some((v) => v.toLowerCase().includes(f)));
}

/** The next sort state after a click on a column's header. */
export function nextSort(sort, column, rows) {
  if (!sort || sort.column !== column) return { column, dir: 1, numeric: isNumericColumn(rows, column) };
  if (sort.dir === 1) return { ...sort, dir: -1 };
  return null;
}

/** Rows (with the names first when given) as text joined by `delimiter`, fields quoted when they must be. */
export function writeTable(names, rows, delimiter) {
  const quote = (v) => (v.includes('"') || v.includes('\r') || v.includes('\n') || v.includes(delimiter) ? `"${v.replace(/"/g, '""')}"` : v);
  const lines = [];
  if (names && names.length) lines.push(names.map(quote).join(delimiter));
  for (const r of rows) lines.push(r.map(quote).join(delimiter));
  return lines.join('\n');
}
