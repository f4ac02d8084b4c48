// Find and replace in the active document, go to line and go to anything.
//
// A plain query in a long text is matched in the worker that keeps the
// document's text between queries, a short one in place a slice at a time:
// the window answers keys meanwhile, a new letter ends the search of the
// one before, the marks of the matches in view come first and the count
// follows the search. A regular expression is matched in the worker under a
// time budget, so a pattern that backtracks for ever stops with a sentence
// instead of freezing the window.

import { translate, translatePlural } from '../i18n/index.js';
import { errorText } from '../shell/errors.js';
import { nativePathText } from '../shell/format.js';
import { focusHome, inModalLayer } from '../ui/focus.js';
import { fuzzyFilter, fuzzyScore } from '../ui/fuzzy.js';
import { pickFromList } from '../ui/picker.js';
import { promptText } from '../shell/dialogs.js';
import { outlineSymbols } from '../editor/outline.js';
import { kindLabel } from '../editor/outline-panel.js';
import { expandReplacement, findMatches } from './matcher.js';
import { changeEdits, createMatchRunner } from './match-runner.js';
import { matchesInRange, offsetMatches, plainScan, scanPlain, textReader } from './slice-scan.js';
import { SearchBar, parseGotoLine } from './find-bar.js';
import { yieldToLoop } from '../shell/yield.js';
import { inFrameTurn } from '../shell/frame-turn.js';
import { WS_MAX_FILES } from '../workspace/workspace.js';

export const GOTO_FIRST_ITEMS = 60;
/** A text longer than this gets the marks of the matches in view before the whole scan. */
export const VIEW_FIRST_UNITS = 1 << 20;
/** The most text around the view that is matched for its marks at once. */
const VIEW_UNITS = 1 << 18;
/** How often the count follows a running scan (ms). */
const COUNT_EVERY_MS = 100;
export const GOTO_RANKED_ITEMS = 40;

const isTextDoc = (doc) => !!(doc && doc.editor && !doc.viewer && !doc.hex);

/** The key of an open or listed file: drive, ":", folder segments joined by "/", "/", name. */
export function fileKeyText(drive, folder, name) {
  return `${drive}:${(folder || []).join('/')}/${name}`;
}

/**
 * The best workspace entries for a query: the better of the fuzzy score of
 * the relative path and that of the name plus 60, best first.
 */
export function rankWsEntries(query, index, limit) {
  const scored = [];
  for (const entry of index || []) {
    const byPath = fuzzyScore(query, entry.rel);
    const byName = fuzzyScore(query, entry.name);
    if (!byPath && !byName) continue;
    const score = Math.max(byPath ? byPath.score : -Infinity, byName ? byName.score + 60 : -Infinity);
    scored.push({ entry, score });
  }
  scored.sort((a, b) => b.score - a.score);
  return scored.slice(0, limit).map((s) => s.entry);
}

/**
 * The filter of go to anything over its item groups: {tabs, ws, recent,
 * symbols} as picker items, and the active document's name.
 */
export function gotoAnythingFilter(groups, activeName) {
  const { tabs = [], ws = [], recent = [], symbols = [] } = groups;
  return (query) => {
    const q = String(query ?? '');
    const trimmed = q.trim();
    if (!trimmed) return [...tabs, ...ws, ...recent].slice(0, GOTO_FIRST_ITEMS);
    const line = /^\s*:?\s*(\d+)\s*$/.exec(q);
    if (line) {
      const n = Number(line[1]);
      return [{ label: translate('Go to line {n}', { n }), hint: activeName ?? '', value: { kind: 'line', line: n } }];
    }
    if (trimmed.startsWith('@')) {
      const rest = trimmed.slice(1).trim();
      if (!rest) return [...symbols];
      return fuzzyFilter(
        rest,
        symbols.map((s) => ({ text: s.label, value: s })),
      ).map((r) => r.value);
    }
    const wsIndex = ws.map((item) => item.value.entry);
    const bestWs = rankWsEntries(trimmed, wsIndex, GOTO_RANKED_ITEMS).map((entry) => ws.find((it) => it.value.entry === entry));
    const others = [...tabs, ...recent];
    const bestOthers = fuzzyFilter(
      trimmed,
      others.map((it) => ({ text: it.text, value: it })),
    )
      .slice(0, GOTO_RANKED_ITEMS)
      .map((r) => r.value);
    return [...bestWs, ...bestOthers];
  };
}

/**
 * What go to anything says below its rows when the workspace's file index
 * was cut at its limit and a file query answers nothing or fewer rows than
 * it asks for: how many files the index holds, and that deeper ones are
 * not in it. Null otherwise.
 */
export function gotoIndexNote(query, shown, indexed) {
  const q = String(query ?? '').trim();
  if (indexed < WS_MAX_FILES || !q || q.startsWith('@') || /^:?\s*\d+$/.test(q)) return null;
  if (shown.length >= GOTO_RANKED_ITEMS) return null;
  return translate('The file index holds the first {n} files of the workspace; deeper files are not in it.', { n: indexed });
}

/** The find bar of the active document, its matches, go to line and go to anything. */
class Search {
  #ctx;
  #bar = null;
  /** The matches shown, {start, end}, and which one is current. */
  #matches = [];
  #index = 0;
  /** The query and options the matches were found for. */
  #made = null;
  /** The matching worker, made when first needed. */
  #runner = null;
  /** Counts the searches, so that an older one that ends late is dropped. */
  #ticket = 0;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** The find bar, which the layout puts below the panes; made when first asked for. */
  get searchBar() {
    this.#bar ??= new SearchBar({
      find: (query, options) => this.runFind(query, options),
      next: (d) => this.nextMatch(d),
      replace: (text) => this.replaceOne(text),
      replaceAll: (text) => this.replaceAllMatches(text),
      close: () => {
        this.#bar.close();
        this.#runner?.release();
        if (isTextDoc(this.#ctx.workbench.active)) focusHome();
      },
    });
    return this.#bar;
  }

  /** The matches the bar counts, {start, end}, in text order. */
  get matches() {
    return this.#matches;
  }

  /** The index of the current match among `matches`. */
  get matchIndex() {
    return this.#index;
  }

  /** Settles when the text on its way to the matching worker is there (at once when none is). */
  workerLoaded() {
    return this.#runner ? this.#runner.loaded() : Promise.resolve();
  }

  /**
   * Matches of a query in a text, or in a document's text ({owner,
   * snapshot, text()} as `matchSource` gives it): in place for plain text,
   * in the worker for a regular expression.
   */
  #matchText(source, query, options) {
    const text = () => (typeof source === 'string' ? source : source.text());
    if (!options || !options.regex) return Promise.resolve(findMatches(text(), query, options || {}));
    if (!this.#runner) this.#runner = createMatchRunner();
    return this.#runner.run(source, query, options);
  }

  /** A document's text as the matching worker takes it: joined only when the worker lacks it. */
  #matchSource(doc) {
    const ed = doc.editor;
    return {
      owner: doc,
      snapshot: typeof ed.snapshot === 'function' ? ed.snapshot() : null,
      text: () => ed.getValue(),
      reader: () => textReader(ed),
    };
  }

  /** The matches of a plain query in the worker, {start, end}; null when a newer search took over. */
  async #plainInWorker(doc, query, options, stale, progress) {
    const found = await this.#runner.run(this.#matchSource(doc), query, options, { offsets: true, progress });
    if (stale()) return null;
    return offsetMatches(found, stale);
  }

  /**
   * Opens the bar on the selection; without a one-line selection the field
   * keeps the query it holds, so Find then Replace goes on with the same
   * text. A count made for another text than the one now in the field is
   * dropped with its matches.
   */
  openSearch(withReplace) {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc)) return;
    const ed = doc.editor;
    const a = ed.selectionStart();
    const b = ed.selectionEnd();
    // Only the selection is read: a long text is not joined to find it.
    const selected = b > a ? textReader(ed).slice(a, b) : '';
    const text = selected && !selected.includes('\n') ? selected : this.searchBar.query();
    if (text !== this.searchBar.query()) this.#dropMatches();
    this.searchBar.open(text, !!withReplace);
  }

  /** True when the matches held were found for the query and options the bar shows. */
  #matchesShown() {
    const made = this.#made;
    if (!made || made.query !== this.searchBar.query()) return false;
    const now = this.searchBar.options();
    return Object.keys(now).every((k) => now[k] === made.options[k]);
  }

  /** Forgets the matches, their marks and the count. */
  #dropMatches() {
    this.#matches = [];
    this.#index = 0;
    this.#made = null;
    this.#bar?.clearCount();
    for (const doc of this.#ctx.workbench.docs) if (isTextDoc(doc)) doc.editor.clearSearchMarks();
  }

  /**
   * The matches of the query in the active document, with the editor's
   * search length set. Answers false when the search ended without an
   * answer (a newer search took over, the document changed, the budget
   * ran out). With `live` the marks in view come first and the counter
   * follows the scan.
   */
  async #collectMatches(query, options, live = false) {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc)) return false;
    const ticket = ++this.#ticket;
    const stale = () => ticket !== this.#ticket || doc !== this.#ctx.workbench.active;
    let matches;
    try {
      if (live) {
        // The key that changed the query is done with before anything is
        // matched, and keys typed in the meantime leave only the newest query.
        await yieldToLoop('the find of a typed query');
        if (stale()) return false;
      }
      if (options && !options.regex) {
        const reader = textReader(doc.editor);
        let scanned = false;
        // The marks in view redraw the lines in view: that runs in a turn of
        // its own after the second frame, so keys typed faster than the
        // window draws (the next one is often on its way) leave only the
        // newest query's marks to draw.
        if (live && query && reader.length > VIEW_FIRST_UNITS) {
          const mark = () => {
            if (!scanned && !stale()) this.#markInView(doc, reader, query, options);
          };
          inFrameTurn(() => !scanned && !stale() && inFrameTurn(mark, 'the find marks in view'), 'the find marks in view');
        }
        let shown = performance.now();
        const progress = live
          ? (found) => {
              const now = performance.now();
              if (now - shown < COUNT_EVERY_MS || !found || stale()) return;
              shown = now;
              this.searchBar.setCount(found, 0, true);
            }
          : null;
        // A long text is matched away from the window, in the worker that
        // keeps it between queries, once the worker has it; a short one
        // here. The first search of a long text is made here too, and only
        // then is the text sent, so that sending it slows no search.
        const long = reader.length > VIEW_FIRST_UNITS && typeof Worker === 'function';
        if (long && !this.#runner) this.#runner = createMatchRunner();
        if (long && this.#runner.holds(this.#matchSource(doc))) {
          matches = await this.#plainInWorker(doc, query, options, stale, progress);
        } else {
          matches = await scanPlain(reader, query, options, { stale, progress });
          if (long && matches && !stale()) this.#runner.prepare(this.#matchSource(doc));
        }
        scanned = true;
        if (!matches) return false;
      } else {
        matches = await this.#matchText(this.#matchSource(doc), query, options);
      }
    } catch (err) {
      if (err?.name === 'AbortError') return false;
      matches = [];
      this.#ctx.toast(errorText(err), 'error');
    }
    if (doc !== this.#ctx.workbench.active || ticket !== this.#ticket) return false;
    this.#matches = matches;
    this.#made = { query, options: { ...options } };
    doc.editor.setSearchLen(query ? query.length : 1);
    return true;
  }

  /** Marks the matches in and around the view of a long text at once, before the whole scan. */
  #markInView(doc, reader, query, options) {
    const ed = doc.editor;
    if (typeof ed.topLine !== 'function' || typeof ed.offsetOf !== 'function') return;
    const top = ed.topLine();
    const from = ed.offsetOf(top, 0);
    const to = Math.min(from + VIEW_UNITS, ed.offsetOf(top + ed.visibleLines() + 1, 0));
    const near = matchesInRange(reader, query, options, from, to);
    ed.setSearchLen(query.length);
    ed.setSearchMatches(
      near.map((m) => m.start),
      -1,
      near.map((m) => m.end - m.start),
    );
  }

  async runFind(query, options) {
    if (!(await this.#collectMatches(query, options, true))) return;
    this.#index = 0;
    this.#refreshSearch();
  }

  #refreshSearch() {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc)) return;
    const matches = this.#matches;
    const mark = () =>
      doc.editor.setSearchMatches(
        matches.map((m) => m.start),
        this.#index,
        matches.map((m) => m.end - m.start),
      );
    this.searchBar.setCount(matches.length, this.#index);
    if (!matches.length) {
      mark();
      return;
    }
    // Moving the caret focuses the editor; typing in the bar goes on in the
    // bar, and a menu or dialog opened while the find ran keeps the keys.
    const typing = globalThis.document?.activeElement;
    const keeps = !!typing && (this.searchBar.el.contains(typing) || inModalLayer(typing));
    doc.editor.gotoOffset(matches[this.#index].start);
    // The marks come last: they scroll the current match to the middle of
    // the view, where the caret's own scroll would leave it on the last line
    // (or under the find bar).
    mark();
    if (keeps && typing !== globalThis.document.activeElement) typing.focus();
  }

  async nextMatch(d) {
    if (!isTextDoc(this.#ctx.workbench.active)) return;
    const n = this.#matches.length;
    if (!n) {
      await this.runFind(this.searchBar.query(), this.searchBar.options());
      return;
    }
    this.#index = (((this.#index + d) % n) + n) % n;
    this.#refreshSearch();
  }

  async replaceOne(replacement) {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc) || !this.#replaceReady()) return;
    if (!this.#matchesShown()) {
      // The matches held were not made for the text in the field: show
      // that text's matches first; the next Replace replaces.
      await this.runFind(this.searchBar.query(), this.searchBar.options());
      return;
    }
    if (!this.#matches.length) return;
    const query = this.searchBar.query();
    const options = this.searchBar.options();
    const old = this.#matches[Math.min(this.#index, this.#matches.length - 1)];
    let fresh;
    try {
      fresh = await this.#matchText(this.#matchSource(doc), query, options);
    } catch (err) {
      if (err?.name !== 'AbortError') this.#ctx.toast(errorText(err), 'error');
      return;
    }
    if (doc !== this.#ctx.workbench.active) return;
    const match = fresh.find((m) => m.start === old.start) ?? old;
    const insert = expandReplacement(String(replacement ?? ''), match, !!options.regex);
    doc.editor.replaceRange(match.start, match.end, insert);
    if (!(await this.#collectMatches(query, options))) return;
    const after = match.start + insert.length;
    const next = this.#matches.findIndex((m) => m.start >= after);
    this.#index = next < 0 ? 0 : next;
    this.#refreshSearch();
  }

  /** Replacing needs a query the user sees; with an empty field the field takes the focus. */
  #replaceReady() {
    if (this.searchBar.query()) return true;
    this.searchBar.clearCount();
    this.searchBar.findInput.focus();
    return false;
  }

  async replaceAllMatches(replacement) {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc) || !this.#replaceReady()) return;
    const query = this.searchBar.query();
    const options = this.searchBar.options();
    const ed = doc.editor;
    // A plain query on an engine that replaces ranges needs no joined copy of the text.
    const byRanges = typeof ed.replaceRanges === 'function';
    const text = byRanges ? null : ed.getValue();
    let matches;
    try {
      if (byRanges && !options.regex) {
        const scan = plainScan(textReader(ed), query, options);
        scan.step(Infinity);
        matches = scan.matches();
      } else matches = await this.#matchText(text ?? this.#matchSource(doc), query, options);
    } catch (err) {
      if (err?.name !== 'AbortError') this.#ctx.toast(errorText(err), 'error');
      return;
    }
    if (doc !== this.#ctx.workbench.active) return;
    if (!matches.length) {
      await this.runFind(query, options);
      return;
    }
    const rep = String(replacement ?? '');
    if (byRanges) {
      // Only the matches change: one edit of many ranges, one undo step.
      ed.replaceRanges(matches.map((m) => ({ from: m.start, to: m.end, insert: expandReplacement(rep, m, !!options.regex) })));
    } else {
      const parts = [];
      let at = 0;
      for (const m of matches) {
        parts.push(text.slice(at, m.start), expandReplacement(rep, m, !!options.regex));
        at = m.end;
      }
      parts.push(text.slice(at));
      ed.replaceAll(parts.join(''));
    }
    this.#ctx.toast(translatePlural('Replaced {n} occurrence', 'Replaced {n} occurrences', matches.length));
    await this.runFind(query, options);
  }

  clearSearch() {
    this.#dropMatches();
    this.#bar?.close();
    // The matching worker keeps a document's text only while the bar is open.
    this.#runner?.release();
  }

  async gotoLine() {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc)) return;
    const answer = await promptText(translate('Go to line'), translate('Line number (or line:column):'), String(doc.editor.status().line), {
      ok: translate('Go'),
    });
    const at = parseGotoLine(answer);
    if (!at || doc !== this.#ctx.workbench.active || !this.#ctx.workbench.docs.includes(doc)) return;
    doc.editor.gotoLine(at.line, at.col);
  }

  /** Item groups of go to anything (see gotoAnythingFilter). */
  #gotoItems() {
    const listed = this.#ctx.workbench.docs.filter((d) => d.editor && !d.temp && !d.viewer && !d.hex && !d.isClone);
    const tabs = listed.map((d) => {
      const where = d.drive && Array.isArray(d.path) ? nativePathText(d.drive, [...d.path, d.name]) : '';
      return { text: `${d.name} ${where}`, label: d.name, hint: where, value: { kind: 'tab', doc: d } };
    });
    const openKeys = new Set(this.#ctx.workbench.docs.filter((d) => d.drive && Array.isArray(d.path)).map((d) => fileKeyText(d.drive, d.path, d.name)));
    const ws = [];
    const root = this.#ctx.workspace.ws;
    if (root && Array.isArray(this.#ctx.workspace.wsIndex)) {
      for (const entry of this.#ctx.workspace.wsIndex) {
        if (!entry || openKeys.has(fileKeyText(root.drive, entry.path, entry.name))) continue;
        const rel = String(entry.rel ?? entry.name);
        const folder = rel.includes('/') ? rel.slice(0, rel.lastIndexOf('/')) : (root.name ?? '');
        ws.push({ text: rel, label: entry.name, hint: folder, value: { kind: 'ws', entry } });
      }
    }
    const recent = [];
    for (const e of this.#ctx.opening.recent ?? []) {
      if (!e || openKeys.has(fileKeyText(e.drive, e.path, e.name))) continue;
      const where = nativePathText(e.drive, [...e.path, e.name]);
      recent.push({ text: `${e.name} ${where}`, label: e.name, hint: where, value: { kind: 'recent', entry: e } });
    }
    const symbols = [];
    const doc = this.#ctx.workbench.active;
    if (isTextDoc(doc)) {
      for (const s of outlineSymbols(doc.language, doc.editor.getValue())) {
        symbols.push({
          label: s.name,
          hint: `${kindLabel(s.kind)} · ${translate('line')} ${s.line + 1}`,
          value: { kind: 'symbol', line: s.line + 1 },
        });
      }
    }
    return { tabs, ws, recent, symbols };
  }

  async gotoAnything() {
    const groups = this.#gotoItems();
    const filter = gotoAnythingFilter(groups, this.#ctx.workbench.active?.name ?? '');
    const chosen = await pickFromList(translate('Go to anything'), [...groups.tabs, ...groups.ws, ...groups.recent], {
      placeholder: translate('Type a file, @symbol or :line...'),
      filter,
      note: (query, shown) =>
        gotoIndexNote(query, shown, Array.isArray(this.#ctx.workspace.wsIndex) && this.#ctx.workspace.ws ? this.#ctx.workspace.wsIndex.length : 0),
    });
    if (!chosen) return;
    if (chosen.kind === 'tab') {
      if (this.#ctx.workbench.docs.includes(chosen.doc)) this.#ctx.workbench.activate(chosen.doc);
    } else if (chosen.kind === 'recent') {
      const e = chosen.entry;
      await this.#ctx.opening.openNativeFile(this.#ctx.documents.nativeFs(e.drive), e.path, e.name);
    } else if (chosen.kind === 'ws') {
      const e = chosen.entry;
      await this.#ctx.workspace.openFromTree([...e.path, e.name]);
    } else if (chosen.kind === 'symbol' || chosen.kind === 'line') {
      const doc = this.#ctx.workbench.active;
      if (isTextDoc(doc)) doc.editor.gotoLine(chosen.line, 1);
    }
  }

  /** Another document made active: its search starts afresh, with the bar closed. */
  onActivated() {
    if (this.#matches.length || this.#bar?.isOpen()) this.clearSearch();
  }

  /** The worker holding a document's text follows its edits. */
  noteEdits({ doc, changes, before }) {
    if (this.#runner && isTextDoc(doc)) this.#runner.noteEdits(doc, before, doc.editor.snapshot?.() ?? null, () => changeEdits(changes));
  }

  /** The worker lets go of a closed document's text. */
  forget(doc) {
    this.#runner?.release(doc);
  }

  dispose() {
    this.#runner?.dispose();
  }
}

export const feature = {
  name: 'search',
  requires: ['documents', 'opening', 'workbench', 'workspace'],
  create: (ctx) => new Search(ctx),
  // The find bar goes under the views, below the find-in-files results.
  parts: (search) => [{ place: 'rows', order: 30, el: search.searchBar.el }],
  listeners: (search) => ({
    activated: () => search.onActivated(),
    'engine-switching': () => search.clearSearch(),
    'doc-changed': (change) => search.noteEdits(change),
    'doc-closed': (doc) => search.forget(doc),
  }),
  commands: (search) => ({
    'search.find': () => search.openSearch(false),
    'search.replace': () => search.openSearch(true),
    'search.next': () => search.nextMatch(1),
    'search.prev': () => search.nextMatch(-1),
    'search.gotoLine': () => search.gotoLine(),
    'file.goto': () => search.gotoAnything(),
  }),
};
