// Find and replace in files without the page around it: the candidate
// search over a file layer, the listed lines of a text, replacing within a
// text and the replace over files with its checks. The matcher is passed
// in (`match(text, query, options)`, answering a promise of matches) so the
// controller can run regular expressions in its worker under a time budget.

import { decodeBytes, encodeText, unencodableChars } from '../encodings/encoding.js';
import { expandReplacement, findMatches } from './matcher.js';
import { NAME_SEARCH_CAP } from './limits.js';

export const FIF_MAX_BYTES = 8 * 1024 * 1024;
export const FIF_MAX_FILES = NAME_SEARCH_CAP;
export const FIF_PARALLEL = 8;
export const FIF_MAX_LINE_MATCHES = 1000;
export const FIF_LINE_CUT = 400;
export const FIF_HISTORY_MAX = 15;

const inPlace = async (text, query, options) => findMatches(text, query, options);

/** The `SearchOptions` part of a query record. */
export function optionsOf(query) {
  return { caseSensitive: !!query.caseSensitive, wholeWord: !!query.wholeWord, regex: !!query.regex };
}

/** The key of one listed match: its line, ":" and its column. */
export function matchKey(line, col) {
  return `${line}:${col}`;
}

/** An empty `FindInFilesResult`. */
export function emptyResult() {
  return { files: [], matches: 0, skippedBinary: 0, skippedLarge: 0, unreadable: 0, truncated: false, cancelled: false };
}

/**
 * The line number, column, line start and line end of each match, in one
 * pass over the text (matches in order).
 */
function* placesOf(text, matches, limit = Infinity) {
  let line = 1;
  let lineStart = 0;
  let scanned = 0;
  let k = 0;
  for (const m of matches) {
    if (k++ >= limit) return;
    for (let i = text.indexOf('\n', scanned); i !== -1 && i < m.start; i = text.indexOf('\n', i + 1)) {
      line++;
      lineStart = i + 1;
    }
    scanned = Math.max(scanned, m.start);
    let lineEnd = text.indexOf('\n', m.start);
    if (lineEnd < 0) lineEnd = text.length;
    yield { match: m, line, col: m.start - lineStart, lineStart, lineEnd };
  }
}

/** The listed text of a line around a column, and the match's offset in it. */
export function cutLine(lineText, col) {
  let text = lineText;
  let textCol = col;
  if (text.length > FIF_LINE_CUT) {
    const u = Math.max(0, col - 80);
    const more = u + FIF_LINE_CUT < text.length;
    text = (u > 0 ? '…' : '') + text.slice(u, u + FIF_LINE_CUT) + (more ? '…' : '');
    textCol = col - u + (u > 0 ? 1 : 0);
  }
  if (text.endsWith('\r')) text = text.slice(0, -1);
  return { text, textCol };
}

/** `LineMatch` records of the first 1,000 matches and the count of all of them. */
export function linesOfMatches(text, matches) {
  const lines = [];
  for (const p of placesOf(text, matches, FIF_MAX_LINE_MATCHES)) {
    const cut = cutLine(text.slice(p.lineStart, p.lineEnd), p.col);
    lines.push({
      line: p.line,
      col: p.col,
      len: Math.min(p.match.end, p.lineEnd) - p.match.start,
      text: cut.text,
      textCol: cut.textCol,
    });
  }
  return { lines, count: matches.length };
}

/**
 * `LineMatch` records and the count of all matches from the lines the back
 * end picked in a file ([number, text] pairs, line ends left out): the
 * matcher runs on each line, as a plain needle can never cross a line end.
 */
export function linesOfPicked(picked, query) {
  const options = optionsOf(query);
  const lines = [];
  let count = 0;
  for (const [number, text] of picked) {
    for (const m of findMatches(text, query.query, options)) {
      count++;
      if (lines.length >= FIF_MAX_LINE_MATCHES) continue;
      const cut = cutLine(text, m.start);
      lines.push({ line: number, col: m.start, len: Math.min(m.end, text.length) - m.start, text: cut.text, textCol: cut.textCol });
    }
  }
  return { lines, count };
}

/** The listed lines of a text for a query. */
export function findInText(text, query) {
  return linesOfMatches(text, findMatches(text, query.query, optionsOf(query)));
}

/**
 * The matches whose keys are in the set (all of them without a set), each
 * with the line span it starts in.
 */
function keyedPlaces(text, matches, keys) {
  const out = [];
  for (const p of placesOf(text, matches)) {
    if (!keys || keys.has(matchKey(p.line, p.col))) out.push(p);
  }
  return out;
}

/**
 * Replaces the given matches of a text in one pass from left to right.
 * Answers the new text, the number replaced and, per replaced match, where
 * it was and where its replacement stands in the new text.
 */
export function replaceInText(text, places, replacement, regex) {
  const parts = [];
  const spans = [];
  let at = 0;
  let shift = 0;
  for (const p of places) {
    const m = p.match;
    const insert = expandReplacement(replacement, m, regex);
    parts.push(text.slice(at, m.start), insert);
    spans.push({ ...p, newStart: m.start + shift, newEnd: m.start + shift + insert.length });
    shift += insert.length - (m.end - m.start);
    at = m.end;
  }
  parts.push(text.slice(at));
  return { text: parts.join(''), count: places.length, spans };
}

/**
 * The replacement of a whole text for a query: every match, or with a key
 * set only the listed matches in it. `changed` is true when fewer of the
 * keyed matches are found than the set holds.
 */
export async function replaceForQuery(text, query, replacement, keys, match = inPlace) {
  const matches = await match(text, query.query, optionsOf(query));
  const places = keyedPlaces(text, matches, keys);
  if (keys && places.length < keys.size) return { changed: true, text, count: 0, spans: [] };
  return { changed: false, ...replaceInText(text, places, replacement, !!query.regex) };
}

/**
 * Split at semicolons, commas and white space; each piece a whole-name
 * wildcard pattern, ignoring case. Blank text excludes nothing.
 */
export function excludeTest(text) {
  const pieces = String(text ?? '')
    .split(/[;,\s]+/)
    .filter(Boolean);
  if (!pieces.length) return () => false;
  const res = pieces.map((p) => {
    const body = [...p.toLowerCase()].map((c) => (c === '*' ? '.*' : c === '?' ? '.' : c.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))).join('');
    return new RegExp(`^${body}$`, 's');
  });
  return (name) => {
    const lower = String(name).toLowerCase();
    return res.some((re) => re.test(lower));
  };
}

function joined(segments) {
  return segments.join('\\');
}

function hasZeroInHead(bytes) {
  if (bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) return false;
  const end = Math.min(bytes.length, 8192);
  for (let i = 0; i < end; i++) if (bytes[i] === 0) return true;
  return false;
}

/**
 * Every match of a query below a folder of a file layer.
 * @param {object} fs file layer with `findCandidates` (or only `search`) and `readBytes` or `read`
 * @param {string[]} folder folder segments from the drive's root
 * @param {object} query `FindInFilesQuery`
 * @param {{cancelled?: Function, progress?: Function, match?: Function}} callbacks
 */
export async function findInFiles(fs, folder, query, callbacks = {}) {
  const cancelled = typeof callbacks.cancelled === 'function' ? callbacks.cancelled : () => false;
  const progress = typeof callbacks.progress === 'function' ? callbacks.progress : () => {};
  const match = typeof callbacks.match === 'function' ? callbacks.match : inPlace;
  const result = emptyResult();
  if (!query.query || !fs || (typeof fs.findCandidates !== 'function' && typeof fs.search !== 'function')) return result;

  const needle = query.regex ? null : query.query;
  const filters = String(query.filters ?? '').trim() || '*';
  const where = joined(folder);
  let candidates;
  let picked = [];
  let nameSearch = false;
  if (typeof fs.findCandidates === 'function') {
    const found = await fs.findCandidates(
      folder,
      { filters, exclude: String(query.exclude ?? ''), subfolders: !!query.subfolders, gitignore: !!query.gitignore, needle },
      { cancelled, onProgress: (scanned, hits) => progress(where, hits, scanned) },
    );
    candidates = (found.files || []).map((f) => [...f]);
    // The lines the walk picked while it tested each file, for a plain needle.
    if (needle !== null && !/[\r\n]/.test(needle) && Array.isArray(found.lines)) picked = found.lines;
    result.truncated = !!found.truncated;
    result.skippedBinary = found.skippedBinary || 0;
    result.skippedLarge = found.skippedLarge || 0;
    result.unreadable = found.unreadable || 0;
  } else {
    nameSearch = true;
    const hits = await fs.search(folder, filters, needle, {
      cancelled,
      onDir: (dir, hits) => progress(joined(dir || []), hits, 0),
    });
    result.truncated = hits.length >= FIF_MAX_FILES;
    const excluded = excludeTest(query.exclude);
    const collator = new Intl.Collator(undefined, { sensitivity: 'base' });
    candidates = hits
      .filter((h) => !h.isDir)
      .map((h) => [...h.path])
      .filter((p) => {
        const below = p.slice(folder.length);
        if (!query.subfolders && below.length !== 1) return false;
        return !below.some((s) => excluded(s));
      })
      .sort((a, b) => collator.compare(a.join(''), b.join('')));
  }

  const slots = new Array(candidates.length).fill(null);
  let next = 0;
  let done = 0;
  let failure = null;
  const readFile = async (path) => {
    if (typeof fs.readBytes === 'function') return fs.readBytes(path);
    const file = await fs.read(path);
    if (file.size > FIF_MAX_BYTES) return null;
    return new Uint8Array(await file.arrayBuffer());
  };
  const worker = async () => {
    while (next < candidates.length && !failure) {
      if (cancelled()) {
        result.cancelled = true;
        return;
      }
      const index = next++;
      const path = candidates[index];
      if (Array.isArray(picked[index])) {
        done += 1;
        progress(joined(path), done, candidates.length);
        const found = linesOfPicked(picked[index], query);
        if (found.count) slots[index] = { path: path.slice(0, -1), name: path[path.length - 1], lines: found.lines, count: found.count };
        continue;
      }
      let bytes;
      try {
        bytes = await readFile(path);
      } catch {
        result.unreadable += 1;
        bytes = undefined;
      }
      done += 1;
      progress(joined(path), done, candidates.length);
      if (bytes === undefined) continue;
      if (bytes === null || (nameSearch && bytes.length > FIF_MAX_BYTES)) {
        result.skippedLarge += 1;
        continue;
      }
      if (nameSearch && hasZeroInHead(bytes)) {
        result.skippedBinary += 1;
        continue;
      }
      const text = decodeBytes(bytes).text;
      let matches;
      try {
        matches = await match(text, query.query, optionsOf(query));
      } catch (err) {
        failure = err;
        return;
      }
      if (!matches.length) continue;
      const found = linesOfMatches(text, matches);
      slots[index] = { path: path.slice(0, -1), name: path[path.length - 1], lines: found.lines, count: found.count };
    }
  };
  const count = Math.min(FIF_PARALLEL, candidates.length);
  await Promise.all(Array.from({ length: count }, worker));
  if (failure) throw failure;
  result.files = slots.filter(Boolean);
  result.matches = result.files.reduce((sum, f) => sum + f.count, 0);
  if (cancelled()) result.cancelled = true;
  return result;
}

/** Equal arrays of bytes. */
function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Replaces the matches of a query in files: in open tabs through the
 * lookup's document, on disk through `ops` after the checks.
 * @param {{read: (path: string[]) => Promise<Uint8Array>, write: (path: string[], bytes: Uint8Array, newText: string) => Promise<void>}} ops
 * @param {object[]} files `FileMatches` list
 * @param {object} query `FindInFilesQuery`
 * @param {string} replacement
 * @param {(file: object) => ({text: () => string, replace: (text: string) => void}|null)} lookup
 * @param {{cancelled?: Function, progress?: Function, match?: Function}} callbacks
 * @param {(file: object) => Set<string>} [keysOf] the match keys of a checked-only replace
 * @returns {Promise<{files: number, replaced: number, inTabs: number, skipped: {name: string, reason: string}[]}>}
 */
export async function replaceInFiles(ops, files, query, replacement, lookup, callbacks = {}, keysOf = null) {
  const cancelled = typeof callbacks.cancelled === 'function' ? callbacks.cancelled : () => false;
  const progress = typeof callbacks.progress === 'function' ? callbacks.progress : () => {};
  const match = typeof callbacks.match === 'function' ? callbacks.match : inPlace;
  const summary = { files: 0, replaced: 0, inTabs: 0, skipped: [] };
  for (let i = 0; i < files.length; i++) {
    if (cancelled()) break;
    const file = files[i];
    const path = [...file.path, file.name];
    progress(joined(path), i, files.length);
    const keys = keysOf ? keysOf(file) : null;
    const doc = lookup ? lookup(file) : null;
    if (doc) {
      const r = await replaceForQuery(doc.text(), query, replacement, keys, match);
      if (r.changed) {
        summary.skipped.push({ name: file.name, reason: 'changed' });
        continue;
      }
      if (r.count) {
        doc.replace(r.text);
        summary.files += 1;
        summary.inTabs += 1;
        summary.replaced += r.count;
      }
      continue;
    }
    try {
      const bytes = await ops.read(path);
      const decoded = decodeBytes(bytes);
      const r = await replaceForQuery(decoded.text, query, replacement, keys, match);
      if (r.changed) {
        summary.skipped.push({ name: file.name, reason: 'changed' });
        continue;
      }
      if (!r.count) continue;
      if (!sameBytes(encodeText(decoded.text, decoded.encoding, decoded.bom, decoded.eol), bytes)) {
        summary.skipped.push({ name: file.name, reason: 'roundtrip' });
        continue;
      }
      if (unencodableChars(r.text, decoded.encoding, 1).count > 0) {
        summary.skipped.push({ name: file.name, reason: 'encoding' });
        continue;
      }
      await ops.write(path, encodeText(r.text, decoded.encoding, decoded.bom, decoded.eol), r.text);
      summary.files += 1;
      summary.replaced += r.count;
    } catch (err) {
      if (err?.name === 'CancelError') break;
      summary.skipped.push({ name: file.name, reason: String(err?.message ?? err) });
    }
  }
  return summary;
}

/** The history with a query first, its older copy dropped, at most 15. */
export function withHistory(list, query) {
  const q = String(query ?? '');
  return [q, ...(list || []).filter((e) => typeof e === 'string' && e !== q)].slice(0, FIF_HISTORY_MAX);
}

/** A result that keeps in each file only the lines a test accepts, recounted. */
export function keepLines(result, keep) {
  const files = [];
  for (const f of result.files) {
    const lines = f.lines.filter((l) => keep(f, l));
    if (lines.length) files.push({ ...f, lines, count: lines.length });
  }
  return { ...result, files, matches: files.reduce((s, f) => s + f.count, 0) };
}

/**
 * What a replace will write around each listed line of a file: the old and
 * the new text of the lines the replaced matches touch, from the same
 * whole-text replacement the replace itself makes.
 * @returns {{line: number, before: string, after: string}[]}
 */
export function previewRows(text, spans, newText) {
  const rows = [];
  const byLine = new Map();
  for (const s of spans) {
    const row = byLine.get(s.line);
    if (row) row.push(s);
    else byLine.set(s.line, [s]);
  }
  for (const [line, group] of byLine) {
    const first = group[0];
    const last = group[group.length - 1];
    let oldEnd = text.indexOf('\n', Math.max(first.lineEnd, last.match.end));
    if (last.match.end <= first.lineEnd) oldEnd = first.lineEnd;
    else if (oldEnd < 0) oldEnd = text.length;
    const newStart = first.newStart - (first.match.start - first.lineStart);
    const newEnd = last.newEnd + (oldEnd - last.match.end);
    rows.push({
      line,
      before: cutLine(text.slice(first.lineStart, oldEnd), first.col).text,
      after: cutLine(newText.slice(newStart, newEnd), first.col).text,
    });
  }
  return rows;
}
