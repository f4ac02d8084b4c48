// Marks the engine keeps in its editor state: search matches, compare line
// marks, git change markers and bookmarks. Each maps through edits until it
// is replaced as a whole.

import { StateEffect, StateField, RangeSet, RangeSetBuilder } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, GutterMarker, gutter } from '@codemirror/view';

// ---- search marks ----

/** Replaces the search marks: a list of {from, to, cur} ordered by position. */
export const setSearchEffect = StateEffect.define();

/** Maps search marks through a change: from after inserted text, to before it. */
export function mapSearchMarks(marks, changes) {
  const out = [];
  for (const m of marks) {
    const from = changes.mapPos(m.from, 1);
    const to = changes.mapPos(m.to, -1);
    if (to > from) out.push(from === m.from && to === m.to ? m : { from, to, cur: m.cur });
  }
  return out;
}

export const searchField = StateField.define({
  create: () => [],
  update(marks, tr) {
    for (const e of tr.effects) if (e.is(setSearchEffect)) return e.value;
    return tr.docChanged && marks.length ? mapSearchMarks(marks, tr.changes) : marks;
  },
});

/** The index of the first mark whose end lies after `pos` (binary search). */
export function firstMarkEndingAfter(marks, pos) {
  let lo = 0;
  let hi = marks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (marks[mid].to > pos) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

const searchMark = Decoration.mark({ class: 'cm-tv-search' });
const searchCurMark = Decoration.mark({ class: 'cm-tv-search cm-tv-search-cur' });

function drawSearch(view) {
  const marks = view.state.field(searchField);
  if (!marks.length) return Decoration.none;
  const b = new RangeSetBuilder();
  let last = -1;
  for (const r of view.visibleRanges) {
    for (let i = Math.max(last + 1, firstMarkEndingAfter(marks, r.from)); i < marks.length; i++) {
      const m = marks[i];
      if (m.from >= r.to) break;
      b.add(m.from, m.to, m.cur ? searchCurMark : searchMark);
      last = i;
    }
  }
  return b.finish();
}

export const searchPlugin = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = drawSearch(view);
    }
    update(u) {
      if (u.viewportChanged || u.docChanged || u.startState.field(searchField) !== u.state.field(searchField)) {
        this.decorations = drawSearch(u.view);
      }
    }
  },
  { decorations: (p) => p.decorations },
);

// ---- line marks of the compare views ----

export const setLineMarksEffect = StateEffect.define();

const lineMarkDeco = {
  add: Decoration.line({ class: 'cm-tv-diff-add' }),
  del: Decoration.line({ class: 'cm-tv-diff-del' }),
  mod: Decoration.line({ class: 'cm-tv-diff-mod' }),
};

export const lineMarkField = StateField.define({
  create: () => Decoration.none,
  update(set, tr) {
    for (const e of tr.effects) {
      if (!e.is(setLineMarksEffect)) continue;
      const doc = tr.state.doc;
      const marks = (Array.isArray(e.value) ? e.value : [])
        .filter((m) => m && Number.isInteger(m.line) && m.line >= 0 && m.line < doc.lines && lineMarkDeco[m.kind])
        .sort((a, b) => a.line - b.line);
      const b = new RangeSetBuilder();
      for (const m of marks) {
        const at = doc.line(m.line + 1).from;
        b.add(at, at, lineMarkDeco[m.kind]);
      }
      return b.finish();
    }
    return set.map(tr.changes);
  },
  provide: (f) => EditorView.decorations.from(f),
});

// ---- git change markers ----

export const setChangeMarksEffect = StateEffect.define();

class ChangeMarker extends GutterMarker {
  constructor(kind) {
    super();
    this.kind = kind;
  }
  eq(other) {
    return other.kind === this.kind;
  }
  toDOM() {
    const div = document.createElement('div');
    div.className = 'tv-chg tv-chg-' + this.kind;
    return div;
  }
}
const changeMarkers = {};
for (const k of ['added', 'modified', 'deleted', 'deleted-top']) changeMarkers[k] = new ChangeMarker(k);

/**
 * One marker kind per line from a `ChangeMark` list: a line below 0 is line
 * 0 with "deleted-top"; lines past the end drop out; a mark replaces a
 * line's marker only while that marker is missing or a deletion.
 * @returns {Map<number, string>} line -> kind, in line order
 */
export function changeMarkerKinds(list, lineCount) {
  const byLine = new Map();
  for (const m of Array.isArray(list) ? list : []) {
    if (!m || typeof m.line !== 'number') continue;
    let line = m.line;
    let kind = m.kind;
    if (line < 0) {
      line = 0;
      kind = 'deleted-top';
    }
    if (line >= lineCount || !changeMarkers[kind]) continue;
    const had = byLine.get(line);
    if (had === undefined || had === 'deleted' || had === 'deleted-top') byLine.set(line, kind);
  }
  return new Map([...byLine].sort((a, b) => a[0] - b[0]));
}

export const changeField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    for (const e of tr.effects) {
      if (!e.is(setChangeMarksEffect)) continue;
      const doc = tr.state.doc;
      const b = new RangeSetBuilder();
      for (const [line, kind] of changeMarkerKinds(e.value, doc.lines)) {
        const at = doc.line(line + 1).from;
        b.add(at, at, changeMarkers[kind]);
      }
      return b.finish();
    }
    return set.map(tr.changes);
  },
});

/** The change gutter, installed on the first non-empty change list. */
export function changeGutter() {
  return [changeField, gutter({ class: 'tv-chg-gutter', markers: (v) => v.state.field(changeField) })];
}

// ---- bookmarks ----

/** Replaces every bookmark: the value is a list of 0-based line indexes. */
export const setBookmarksEffect = StateEffect.define();

class BookmarkMarker extends GutterMarker {
  toDOM() {
    const div = document.createElement('div');
    div.className = 'tv-bm';
    div.title = '';
    return div;
  }
}
const bookmarkMarker = new BookmarkMarker();

export const bookmarkField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setBookmarksEffect)) continue;
      const doc = tr.state.doc;
      const b = new RangeSetBuilder();
      for (const line of e.value) {
        const at = doc.line(line + 1).from;
        b.add(at, at, bookmarkMarker);
      }
      set = b.finish();
    }
    return set;
  },
});

/** The 0-based line of every bookmark, in text order, each once. */
export function bookmarkLines(state) {
  const out = [];
  const cursor = state.field(bookmarkField).iter();
  for (; cursor.value; cursor.next()) {
    const line = state.doc.lineAt(cursor.from).number - 1;
    if (out[out.length - 1] !== line) out.push(line);
  }
  return out;
}

/**
 * The bookmark gutter; a press calls `onPress` with the 0-based line.
 * @param {(line: number) => void} onPress
 */
export function bookmarkGutter(onPress) {
  return [
    bookmarkField,
    gutter({
      class: 'tv-bm-gutter',
      markers: (v) => v.state.field(bookmarkField),
      renderEmptyElements: true,
      domEventHandlers: {
        mousedown(view, block, event) {
          event.preventDefault();
          onPress(view.state.doc.lineAt(block.from).number - 1);
          return true;
        },
      },
    }),
  ];
}
