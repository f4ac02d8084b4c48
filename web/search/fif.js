// Find and replace in files without the page around it: the candidate
// search over a file layer, the listed lines of a text, replacing within a
// text and the replace over files with its checks. The matcher is passed
// in (`match(text, query, options)`, answering a promise of matches) so the
// controller can run regular expressions in its worker under a time budget;
// so is the matcher of batches read together (`scan(batch)`, answering what
// `scanBatch` does), which the controller runs in a pool of workers.

import { decodeBytes, encodeText, unencodableChars } from '../encodings/encoding.js';
import { expandReplacement, findMatches } from './matcher.js';
import { CANDIDATE_CAP, NAME_SEARCH_CAP } from './limits.js';
import { requiredLiteral, withinLines } from './regex-literal.js';

export const FIF_MAX_BYTES = 8 * 1024 * 1024;
export const FIF_MAX_FILES = NAME_SEARCH_CAP;
/** The most files with matches a search over a candidate walk lists. */
export const FIF_LISTED_CAP = CANDIDATE_CAP;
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

/** Candidates read and matched together. */
export const FIF_BATCH_FILES = 64;

/**
 * Matches the files of one batch read by `readMany`: per file null (no
 * match), {lines, count}, or a marker: 'unreadable', 'large' or 'left'
 * (not read in this call). `tick` runs before each file is matched.
 * @param {{bytes: Uint8Array, sizes: number[], query: string, options: object}} batch
 */
export function scanBatch(batch, tick = () => {}) {
  const out = [];
  let at = 0;
  for (const size of batch.sizes) {
    if (size < 0) {
      out.push(size === -3 ? 'left' : size === -2 ? 'large' : 'unreadable');
      continue;
    }
    tick(out.length);
    const text = decodeBytes(batch.bytes.subarray(at, at + size)).text;
    at += size;
    const matches = findMatches(text, batch.query, batch.options);
    out.push(matches.length ? linesOfMatches(text, matches) : null);
  }
  return out;
}

/**
 * The work of the scanning worker apart from its wiring: a {tick} reply
 * before each file, then {results} or {error}, each with the request's id.
 */
export function runScanJob(request, post) {
  const { id, bytes, sizes, query, options } = request ?? {};
  try {
    post({ id, results: scanBatch({ bytes, sizes, query, options }, (index) => post({ id, tick: index })) });
  } catch (err) {
    post({ id, error: String(err?.message ?? err) });
  }
}

const scanInPlace = async (batch) => scanBatch(batch);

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

/** Whether a query's expression compiles (a plain query always does). */
function compiles(query) {
  if (!query.regex) return true;
  try {
    new RegExp(query.query, query.caseSensitive ? 'g' : 'gi');
    return true;
  } catch {
    return false;
  }
}

/** How many of the sorted positions are at most `last`. */
function countUpTo(positions, last) {
  if (!Array.isArray(positions)) return 0;
  let n = 0;
  for (const p of positions) if (p <= last) n++;
  return n;
}

/**
 * Every match of a query below a folder of a file layer. With a candidate
 * walk the search goes on, round after round from where the last walk was
 * cut, until `FIF_LISTED_CAP` files with matches are found or the tree ends;
 * the result lists those files in the walk's order and, when it stopped
 * early, `stoppedIn` names the folder of the last file listed.
 * @param {object} fs file layer with `findCandidates` (or only `search`) and `readBytes` or `read`
 * @param {string[]} folder folder segments from the drive's root
 * @param {object} query `FindInFilesQuery`
 * @param {{cancelled?: Function, progress?: Function, match?: Function}} callbacks
 */
export async function findInFiles(fs, folder, query, callbacks = {}) {
  const cancelled = typeof callbacks.cancelled === 'function' ? callbacks.cancelled : () => false;
  const progress = typeof callbacks.progress === 'function' ? callbacks.progress : () => {};
  const match = typeof callbacks.match === 'function' ? callbacks.match : inPlace;
  const scan = typeof callbacks.scan === 'function' ? callbacks.scan : scanInPlace;
  const result = emptyResult();
  if (!query.query || !fs || (typeof fs.findCandidates !== 'function' && typeof fs.search !== 'function')) return result;
  if (!compiles(query)) return result;

  const filters = String(query.filters ?? '').trim() || '*';
  const where = joined(folder);
  let done = 0;
  const tick = (path, total) => progress(joined(path), ++done, total);

  if (typeof fs.findCandidates !== 'function') {
    const needle = query.regex ? null : query.query;
    const hits = await fs.search(folder, filters, needle, {
      cancelled,
      onDir: (dir, hits) => progress(joined(dir || []), hits, 0),
    });
    result.truncated = hits.length >= FIF_MAX_FILES;
    const excluded = excludeTest(query.exclude);
    const collator = new Intl.Collator(undefined, { sensitivity: 'base' });
    const candidates = hits
      .filter((h) => !h.isDir)
      .map((h) => [...h.path])
      .filter((p) => {
        const below = p.slice(folder.length);
        if (!query.subfolders && below.length !== 1) return false;
        return !below.some((s) => excluded(s));
      })
      .sort((a, b) => collator.compare(a.join(''), b.join('')));
    const round = await searchRound(fs, candidates, [], query, { cancelled, match, scan, tick, nameSearch: true }, Infinity);
    if (round.failure) throw round.failure;
    for (const o of round.outcomes) {
      if (o === 'large') result.skippedLarge += 1;
      else if (o === 'binary') result.skippedBinary += 1;
      else if (o === 'unreadable') result.unreadable += 1;
      else if (o) result.files.push(o);
    }
    result.matches = result.files.reduce((sum, f) => sum + f.count, 0);
    if (cancelled() || round.cancelled) result.cancelled = true;
    return result;
  }

  // The walk tests a needle the query must contain: the query itself, or
  // for an expression the longest run of plain characters it requires.
  const needle = query.regex ? requiredLiteral(query.query, !!query.caseSensitive) : query.query;
  // The lines the walk picks hold every match of a plain query without a
  // line end, and of an expression whose matches stay within lines.
  const pickLines = query.regex ? !!needle && withinLines(query.query) : !/[\r\n]/.test(query.query);
  let after = null;
  let lastPath = null;
  // A later round asks for as many candidates as the rounds before needed
  // per file with matches, and a quarter more, so the walk stops soon
  // after the files still wanted instead of going on to its cap.
  let walked = 0;
  let cap;
  for (;;) {
    const found = await fs.findCandidates(
      folder,
      {
        filters,
        exclude: String(query.exclude ?? ''),
        subfolders: !!query.subfolders,
        gitignore: !!query.gitignore,
        needle,
        caseSensitive: !!query.caseSensitive,
        pickLines,
        after,
        ...(cap ? { cap } : {}),
      },
      { cancelled, onProgress: (scanned, hits) => progress(where, hits, scanned) },
    );
    let candidates = (found.files || []).map((f) => [...f]);
    let picked = pickLines && Array.isArray(found.lines) ? found.lines : [];
    // A layer that cannot resume answers from the start again: what was
    // already searched is dropped (it sorts first).
    let from = 0;
    if (lastPath !== null) while (from < candidates.length && !sortsAfter(candidates[from], lastPath)) from++;
    if (from) {
      candidates = candidates.slice(from);
      picked = picked.slice(from);
    }
    const need = FIF_LISTED_CAP - result.files.length;
    const round = await searchRound(fs, candidates, picked, query, { cancelled, match, scan, tick }, need);
    if (round.failure) throw round.failure;
    // The search stops after the file that fills the list: counts cover
    // only the files up to it.
    let last = candidates.length - 1;
    let listed = 0;
    for (let i = 0; i < round.outcomes.length && listed < need; i++) {
      const o = round.outcomes[i];
      if (o && typeof o === 'object') {
        listed += 1;
        if (listed === need) last = i;
      }
    }
    for (let i = 0; i <= last && i < round.outcomes.length; i++) {
      const o = round.outcomes[i];
      if (o === 'large') result.skippedLarge += 1;
      else if (o === 'unreadable') result.unreadable += 1;
      else if (o && typeof o === 'object') result.files.push(o);
    }
    const whole = last === candidates.length - 1;
    result.skippedBinary += whole ? found.skippedBinary || 0 : countUpTo(found.binaryAt, last + from);
    result.skippedLarge += whole ? found.skippedLarge || 0 : countUpTo(found.largeAt, last + from);
    result.unreadable += whole ? found.unreadable || 0 : countUpTo(found.unreadableAt, last + from);
    if (cancelled() || round.cancelled) {
      result.cancelled = true;
      result.truncated = !!found.truncated;
      break;
    }
    if (result.files.length >= FIF_LISTED_CAP) {
      result.truncated = !whole || !!found.truncated;
      break;
    }
    if (!found.truncated || !candidates.length) break;
    walked += candidates.length;
    const still = FIF_LISTED_CAP - result.files.length;
    const perFile = walked / Math.max(1, result.files.length);
    cap = Math.min(FIF_LISTED_CAP, Math.max(FIF_BATCH_FILES, Math.ceil(still * perFile * 1.25)));
    lastPath = candidates[candidates.length - 1];
    after = lastPath.slice(folder.length).join('/');
  }
  if (result.truncated && result.files.length) result.stoppedIn = [...result.files[result.files.length - 1].path];
  result.matches = result.files.reduce((sum, f) => sum + f.count, 0);
  if (cancelled()) result.cancelled = true;
  return result;
}

/** Whether a path sorts after another in the walk's order. */
function sortsAfter(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const x = a[i].toLowerCase();
    const y = b[i].toLowerCase();
    if (x !== y) return x > y;
    if (a[i] !== b[i]) return a[i] > b[i];
  }
  return a.length > b.length;
}

/**
 * Reads and matches the candidates of one round. Per candidate the outcome
 * is null (no match), a `FileMatches` record, or 'large', 'binary' or
 * 'unreadable'. Once the first `need` records are certain (every candidate
 * before them done), the rest is left alone.
 */
async function searchRound(fs, candidates, picked, query, ctx, need) {
  const { cancelled, match, scan, tick, nameSearch = false } = ctx;
  const outcomes = new Array(candidates.length).fill(null);
  const finished = new Uint8Array(candidates.length);
  let settled = 0;
  let listed = 0;
  let failure = null;
  let stopped = false;
  const finish = (index, outcome) => {
    outcomes[index] = outcome;
    finished[index] = 1;
    while (settled < candidates.length && finished[settled]) {
      const o = outcomes[settled++];
      if (o && typeof o === 'object') listed++;
    }
    if (listed >= need) stopped = true;
  };
  const record = (index, found) => {
    const path = candidates[index];
    return found && found.count ? { path: path.slice(0, -1), name: path[path.length - 1], lines: found.lines, count: found.count } : null;
  };
  const readFile = async (path) => {
    if (typeof fs.readBytes === 'function') return fs.readBytes(path);
    const file = await fs.read(path);
    if (file.size > FIF_MAX_BYTES) return null;
    return new Uint8Array(await file.arrayBuffer());
  };
  const searchOne = async (index) => {
    const path = candidates[index];
    let bytes;
    try {
      bytes = await readFile(path);
    } catch {
      tick(path, candidates.length);
      return finish(index, 'unreadable');
    }
    tick(path, candidates.length);
    if (bytes === null || (nameSearch && bytes.length > FIF_MAX_BYTES)) return finish(index, 'large');
    if (nameSearch && hasZeroInHead(bytes)) return finish(index, 'binary');
    const text = decodeBytes(bytes).text;
    let matches;
    try {
      matches = await match(text, query.query, optionsOf(query));
    } catch (err) {
      failure = err;
      return;
    }
    finish(index, matches.length ? record(index, linesOfMatches(text, matches)) : null);
  };
  // Files the walk picked lines for are matched here at once; the rest are
  // read one by one, or in batches when the layer can.
  const toRead = [];
  for (let index = 0; index < candidates.length && !stopped; index++) {
    if (!Array.isArray(picked[index])) {
      toRead.push(index);
      continue;
    }
    if (cancelled()) break;
    tick(candidates[index], candidates.length);
    finish(index, record(index, linesOfPicked(picked[index], query)));
  }
  const batched = !nameSearch && typeof fs.readMany === 'function';
  const units = batched ? [] : toRead;
  if (batched) for (let i = 0; i < toRead.length; i += FIF_BATCH_FILES) units.push(toRead.slice(i, i + FIF_BATCH_FILES));
  const readBatch = async (batch) => {
    let pending = batch;
    while (pending.length && !failure) {
      let got;
      try {
        got = await fs.readMany(pending.map((i) => candidates[i]));
      } catch (err) {
        if (err?.name === 'CancelError') throw err;
        // A batch the back end turns away as a whole is read file by file,
        // which counts each file that cannot be read on its own.
        for (const index of pending) await searchOne(index);
        return;
      }
      let found;
      try {
        found = await scan({ bytes: got.bytes, sizes: got.sizes, query: query.query, options: optionsOf(query) });
      } catch (err) {
        failure = err;
        return;
      }
      const left = [];
      found.forEach((r, k) => {
        const index = pending[k];
        if (r === 'left') return left.push(index);
        tick(candidates[index], candidates.length);
        if (r === 'unreadable' || r === 'large') finish(index, r);
        else finish(index, record(index, r));
      });
      if (left.length === pending.length) {
        for (const index of left) await searchOne(index);
        return;
      }
      pending = left;
    }
  };
  let next = 0;
  let wasCancelled = false;
  const worker = async () => {
    while (next < units.length && !failure && !stopped) {
      if (cancelled()) {
        wasCancelled = true;
        return;
      }
      const unit = units[next++];
      if (batched) await readBatch(unit);
      else await searchOne(unit);
    }
  };
  const lanes = batched ? Math.max(2, (scan.lanes || 1) + 1) : FIF_PARALLEL;
  await Promise.all(Array.from({ length: Math.min(lanes, units.length) }, worker));
  return { outcomes, failure, cancelled: wasCancelled };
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
