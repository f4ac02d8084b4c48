// The highlighting plugin: colours the visible lines with the program's own
// tokenizer. A line-token cache is filled from the top in time slices; an
// edit re-tokenizes from the edited line only until the carried state meets
// the cached one again.

import { StateEffect, RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin, WidgetType } from '@codemirror/view';
import { LineTokenCache, SlicedHighlighter, dirtyLines, SLICE_MS } from '../highlight/cache.js';
import { shownMarks } from './shown-marks.js';
import { EOL_CLASS } from '../highlight/state.js';
import { cancelFrameTurn, inFrameTurn, sinceFrame } from '../../shell/frame-turn.js';

/** Above these limits a document is large: no colours, no cache. */
export const LARGE_CHARS = 32000000;
export const LARGE_LINES = 1000000;

/** How long after the last edit of a long line it is tokenized anew. */
export const LONG_LINE_REFRESH_MS = 300;

/** The longest slice of tokenizing a long line again after the typing stopped, in milliseconds. */
const REFRESH_SLICE_MS = 12;

/** The large-document test. */
export function isLargeDoc(doc) {
  return doc.length > LARGE_CHARS || doc.lines > LARGE_LINES;
}

/** Drops the cache and redraws (language or whitespace display changed). */
export const highlightReset = StateEffect.define();
/** Asks for the next tokenizing slice. */
export const highlightContinue = StateEffect.define();

/**
 * Brings a line-token cache up to date after a change: re-tokenizes from the
 * first dirty line until the carried state meets the cached one.
 * @param {LineTokenCache} cache
 * @param {import('@codemirror/state').ChangeSet} changes
 * @param {import('@codemirror/state').Text} oldDoc
 * @param {import('@codemirror/state').Text} newDoc
 * @param {(i: number) => string} [lineAt] text of a line of the new document
 */
export function updateCache(cache, changes, oldDoc, newDoc, lineAt = (i) => newDoc.line(i + 1).text) {
  const ranges = [];
  changes.iterChangedRanges((fromA, toA, fromB, toB) => ranges.push({ fromA, toA, fromB, toB }));
  if (ranges.length === 1) {
    // Within one long line and no line end typed: its tokens move, the line is made again later.
    const { fromA, toA, fromB, toB } = ranges[0];
    const line = oldDoc.lineAt(fromA);
    if (toA <= line.to && newDoc.lines === oldDoc.lines && !newDoc.sliceString(fromB, toB).includes('\n')) {
      const length = line.length - (toA - fromA) + (toB - fromB);
      if (cache.shiftLongLine(line.number - 1, fromA - line.from, toA - line.from, toB - fromB, length)) return;
    }
  }
  const d = dirtyLines(
    ranges,
    (o) => oldDoc.lineAt(o).number - 1,
    (o) => newDoc.lineAt(o).number - 1,
    oldDoc.lines,
    newDoc.lines,
  );
  if (d) cache.update(lineAt, newDoc.lines, d.firstDirty, d.lastChanged, d.delta);
}

const markOf = new Map();
function tokenMark(type) {
  let m = markOf.get(type);
  if (!m) markOf.set(type, (m = Decoration.mark({ class: 'tok-' + type })));
  return m;
}

class EolWidget extends WidgetType {
  eq() {
    return true;
  }
  toDOM() {
    const span = document.createElement('span');
    span.className = EOL_CLASS;
    span.textContent = '¶';
    return span;
  }
  ignoreEvent() {
    return false;
  }
}
const eolMark = Decoration.widget({ widget: new EolWidget(), side: 1 });

/**
 * A slice that continues the colouring takes its turn after a frame with
 * the page's other long work (see frame-turn.js), and ends this long after
 * that frame began, though never shorter than `MIN_SLICE_MS`: after a frame
 * that laid out a new text the slice is short, and the next frame is not
 * held back.
 */
const FRAME_SLICE_END_MS = 18;
const MIN_SLICE_MS = 4;

function carries(update, effect) {
  for (const tr of update.transactions) for (const e of tr.effects) if (e.is(effect)) return true;
  return false;
}

/**
 * The plugin for one engine; it reads the engine's `language` and
 * `showWhitespace` at every drawing pass.
 * @param {{language: string, showWhitespace: boolean}} engine
 */
export function highlightPlugin(engine) {
  return ViewPlugin.fromClass(
    class {
      constructor(view) {
        this.view = view;
        this.cache = null;
        this.driver = new SlicedHighlighter({
          schedule: (fn) => inFrameTurn(fn, 'a slice of the colouring'),
          cancel: (h) => cancelFrameTurn(h),
          onContinue: () => {
            const left = FRAME_SLICE_END_MS - sinceFrame();
            this.driver.sliceMs = Math.min(SLICE_MS, Math.max(MIN_SLICE_MS, left));
            try {
              this.view.dispatch({ effects: highlightContinue.of(null) });
            } finally {
              this.driver.sliceMs = SLICE_MS;
            }
          },
        });
        this.refreshTimer = 0;
        this.syncCache(null, false);
        this.decorations = this.build();
      }

      // The long lines an edit left with moved tokens, tokenized after the
      // typing stops, in slices between keys; the next edit drops the work.
      scheduleRefresh() {
        clearTimeout(this.refreshTimer);
        this.refreshTimer = setTimeout(() => {
          this.refreshTimer = 0;
          const doc = this.view.state.doc;
          if (!this.cache?.stale.size) return;
          const steps = this.cache.refreshSteps((i) => doc.line(i + 1).text, doc.lines);
          const slice = () => {
            this.refreshTimer = 0;
            const end = performance.now() + REFRESH_SLICE_MS;
            let done;
            while (!(done = steps.next().done) && performance.now() < end);
            if (!done) this.refreshTimer = setTimeout(slice, 0);
            // The line's new marks are drawn in a task of their own.
            else
              this.refreshTimer = setTimeout(() => {
                this.refreshTimer = 0;
                this.view.dispatch({ effects: highlightContinue.of(null) });
              }, 0);
          };
          slice();
        }, LONG_LINE_REFRESH_MS);
      }

      syncCache(update, reset) {
        const doc = this.view.state.doc;
        if (isLargeDoc(doc)) {
          this.cache = null;
          return;
        }
        if (!this.cache || reset || this.cache.lang !== engine.language) {
          this.cache = new LineTokenCache(engine.language);
          return;
        }
        if (update && update.docChanged) updateCache(this.cache, update.changes, update.startState.doc, doc);
      }

      update(update) {
        if (update.docChanged) clearTimeout(this.refreshTimer);
        const reset = carries(update, highlightReset);
        this.syncCache(update, reset);
        if (update.docChanged && this.cache?.stale.size) this.scheduleRefresh();
        if (update.docChanged || update.viewportChanged || reset || carries(update, highlightContinue)) {
          this.decorations = this.build();
        }
      }

      build() {
        const view = this.view;
        const ws = engine.showWhitespace;
        const cache = this.cache;
        if (!cache && !ws) return Decoration.none;
        const doc = view.state.doc;
        const ranges = view.visibleRanges;
        if (cache && ranges.length) {
          const lastLine = doc.lineAt(ranges[ranges.length - 1].to).number - 1;
          if (cache.length <= lastLine) this.driver.pass(cache, (i) => doc.line(i + 1).text, doc.lines, lastLine);
        }
        const b = new RangeSetBuilder();
        shownMarks(
          doc,
          ranges,
          (i) => (cache && i < cache.length ? cache.lineTokens[i] : null),
          (from, to, type) => b.add(from, to, tokenMark(type)),
          ws ? (pos) => b.add(pos, pos, eolMark) : null,
        );
        return b.finish();
      }

      destroy() {
        clearTimeout(this.refreshTimer);
        this.driver.destroy();
      }
    },
    { decorations: (p) => p.decorations },
  );
}
