// The minimap: a narrow canvas beside a pane's editor that draws every line
// as a thin bar in the colour of its most telling token, frames the part in
// view, and scrolls the editor while the pointer is pressed on it.
//
// The analysis (tokenize, tones, indents) runs only when the text, the engine
// or the language changed; scrolling repaints from the stored tones. A long
// text is analysed in slices from the snapshot of its text taken when the
// analysis began: typing meanwhile never restarts it, so every analysis that
// begins ends, and the text typed since is analysed after it.

import { tokenizeLine, STATE_NONE } from './highlight/index.js';
import { lineReader, documentLines } from './line-reader.js';
import { contrast, MARK_RATIO } from '../skins/legible.js';
import { mix, parseColor, toHex } from '../skins/color.js';
import { cancelLater, later } from '../shell/pending.js';
import { cancelFrameTurn, inFrameTurn } from '../shell/frame-turn.js';

export const TOKENIZE_MAX_CHARS = 4_000_000;
export const TOKENIZE_MAX_LINES = 100_000;
export const DRAW_MAX_LINES = 200_000;
export const MIN_SCALE = 0.5;
export const MAX_SCALE = 5;
export const INDENT_PX = 0.5;
export const BAR_ALPHA = 0.9;
export const PLAIN_FACTOR = 0.45;
export const FRAME_ALPHA = 0.28;
export const FRAME_LINE = 3;
export const FRAME_MIN = 6;
export const MAX_RETRIES = 40;
export const RETRY_MS = 60;
/** Longer texts are analysed in slices of about 8 ms, the old picture kept meanwhile. */
export const SLICE_ABOVE_LINES = 5_000;
/** ...and so are texts of fewer, longer lines above this many characters. */
export const SLICE_ABOVE_CHARS = 200_000;
export const SLICE_MS = 8;
/** A line's tone comes from its first this many characters: a line of megabytes is not tokenized whole. */
export const TONE_MAX_CHARS = 10_000;
/** Characters between two looks at the clock within a slice. */
const CHARS_PER_CHECK = 65_536;

/** The token types that colour a line, the first found in the line wins. */
export const TONE_TYPES = Object.freeze(['comment', 'string', 'keyword', 'number', 'type', 'tag', 'heading', 'constant', 'del', 'add']);

/**
 * Languages whose tokens come from each line alone, at about the cost of the
 * cheap rule: their lines are toned by their tokens at any size, so a long
 * log shows its levels (an error in its own colour) and a diff its changes.
 */
export const LINE_WISE_LANGUAGES = Object.freeze(new Set(['log', 'diff']));
const TONE_SET = new Set(TONE_TYPES);

const FALLBACK = Object.freeze({ fg: '#e0e0e0', border: 'rgba(128,128,128,.4)', accent: '#1E9BFF' });

/** Pixels per line: the canvas height shared by the lines, within 0.5 and 5. */
export function minimapScale(height, lineCount) {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, height / Math.max(1, lineCount)));
}

/** How long after a change the analysis waits, by the last known line count. */
export function rebuildDelay(lineCount) {
  if (lineCount > 20_000) return 1000;
  if (lineCount > 5_000) return 500;
  return 250;
}

/**
 * The longest the analysis waits after the first change it has not seen,
 * however closely the changes follow each other: typing without a pause as
 * long as the delay still gets a picture this often.
 */
export function rebuildDeadline(lineCount) {
  return 4 * rebuildDelay(lineCount);
}

/**
 * The wait before the next analysis: `delay` after the latest change, but
 * never past `deadline` after the first change not analysed (at `since`).
 */
export function waitBeforeRebuild(now, since, delay, deadline) {
  return Math.max(0, Math.min(delay, since + deadline - now));
}

/** The text colour darkened for lines whose tokens carry no colour of their own. */
export function plainTone(fg) {
  const text = String(fg ?? '').trim();
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text);
  if (!m) return text;
  let hex = m[1];
  if (hex.length === 3) hex = hex.replace(/./g, (c) => c + c);
  const ch = [0, 2, 4].map((i) => Math.round(parseInt(hex.slice(i, i + 2), 16) * PLAIN_FACTOR));
  return `rgb(${ch.join(',')})`;
}

/** Indentation in columns: a space counts 1, a tab 4. */
export function indentColumns(line) {
  let n = 0;
  for (let i = 0; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === 32) n += 1;
    else if (c === 9) n += 4;
    else break;
  }
  return n;
}

const SPACE = /\s/;

/**
 * The tone of a line without tokens: comments (after //, /*, *, #, ;, --, %
 * or ') and strings (after " or `) by their opener, else plain. It runs on
 * every line of a large text, so it reads character codes, not substrings.
 */
export function cheapTone(line, cols) {
  let i = 0;
  for (; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === 32 || (c >= 9 && c <= 13)) continue;
    if (c < 128 || !SPACE.test(line[i])) break;
  }
  if (i >= line.length) return null;
  const c0 = line.charCodeAt(i);
  const c1 = i + 1 < line.length ? line.charCodeAt(i + 1) : 0;
  switch (c0) {
    case 0x2f: // '/'
      return c1 === 0x2f || c1 === 0x2a ? cols.comment || cols.plain : cols.plain;
    case 0x2d: // '-'
      return c1 === 0x2d ? cols.comment || cols.plain : cols.plain;
    case 0x2a: // '*'
    case 0x23: // '#'
    case 0x3b: // ';'
    case 0x25: // '%'
    case 0x27: // "'"
      return cols.comment || cols.plain;
    case 0x22: // '"'
    case 0x60: // '`'
      return cols.string || cols.plain;
    default:
      return cols.plain;
  }
}

/** The tone of a line's tokens: none without tokens, else the first colouring type's colour. */
export function tokenTone(tokens, cols) {
  if (!tokens || !tokens.length) return null;
  for (const t of tokens) {
    if (TONE_SET.has(t.type)) return cols[t.type] || cols.plain;
  }
  return cols.plain;
}

/** The line under a pointer at `y` pixels below the canvas top. */
export function lineAtY(y, height, offset, scale, lineCount) {
  const at = Math.min(Math.max(y, 0), height);
  return Math.max(0, Math.min(lineCount - 1, Math.floor((at + offset) / scale)));
}

/**
 * The minimap's scroll offset that keeps the view frame on the canvas: the
 * old offset while the frame fits, else just enough to show it.
 */
export function frameOffset(old, top, frameH, height, drawnH) {
  let off = old;
  if (top < off) off = top;
  else if (top + frameH > off + height) off = top + frameH - height;
  return Math.max(0, Math.min(off, Math.max(0, drawnH - height)));
}

/**
 * A bar colour that shows on the minimap's background: the tone itself where it
 * does, else the same tone pushed toward black or white. Colours that are not
 * plain (or an unknown background) are kept.
 */
export function visibleTone(tone, background) {
  const bg = parseColor(background || '');
  const c = parseColor(tone || '');
  if (!bg || !c || bg.a < 1) return tone;
  const back = toHex(bg);
  // Bars are painted at BAR_ALPHA: judge them as they land on the background.
  const shows = (t) => contrast(mix(back, t, BAR_ALPHA * (parseColor(t).a ?? 1)), back) >= MARK_RATIO;
  if (shows(tone)) return tone;
  const pole = contrast('#000000', back) > contrast('#FFFFFF', back) ? '#000000' : '#FFFFFF';
  for (let t = 0.1; t < 1; t += 0.1) {
    const pushed = mix(c, pole, t);
    if (shows(pushed)) return pushed;
  }
  return pole;
}

/** The colours the minimap paints with, read from the element's computed style. */
export function readColours(el) {
  const style = typeof getComputedStyle === 'function' ? getComputedStyle(el) : null;
  const read = (name) => (style ? style.getPropertyValue(name).trim() : '');
  const fg = read('--fg') || FALLBACK.fg;
  const background = style ? style.backgroundColor : '';
  const cols = {
    fg,
    plain: visibleTone(plainTone(fg), background),
    border: read('--border') || FALLBACK.border,
    accent: read('--accent') || FALLBACK.accent,
  };
  for (const type of TONE_TYPES) cols[type] = visibleTone(read('--tok-' + type), background) || '';
  return cols;
}

/** Tones and indents of the first lines of a text (or a line reader of one): by tokens, or by the cheap rule for a large text. */
export function analyseText(text, lang, cols) {
  const job = analysisJob(text, lang, cols, () => 0, Infinity);
  job.step();
  return job;
}

/**
 * The analysis in slices: `step` works for about `sliceMs` and answers true
 * when every line is toned. `source` is a text or a line reader of one
 * (see line-reader.js); it is read a line at a time, never split whole.
 */
export function analysisJob(source, lang, cols, now = () => performance.now(), sliceMs = SLICE_MS) {
  const src = typeof source === 'object' && source && typeof source.next === 'function' ? source : lineReader(source);
  const lines = src.count;
  const large = !LINE_WISE_LANGUAGES.has(lang) && (src.length > TOKENIZE_MAX_CHARS || lines > TOKENIZE_MAX_LINES);
  const n = Math.min(lines, DRAW_MAX_LINES);
  const tones = new Array(n).fill(null);
  // Bars start at most at the canvas's width, so a capped count is enough.
  const indents = new Uint16Array(n);
  let i = 0;
  let state = STATE_NONE;
  return {
    lines,
    length: src.length,
    tones,
    indents,
    n,
    tokenized: !large,
    step() {
      const t0 = now();
      while (i < n) {
        const end = Math.min(n, i + 256);
        let chars = 0;
        for (; i < end && chars < CHARS_PER_CHECK; i++) {
          const line = src.next();
          indents[i] = Math.min(0xffff, indentColumns(line));
          if (large) tones[i] = cheapTone(line, cols);
          else {
            const head = line.length > TONE_MAX_CHARS ? line.slice(0, TONE_MAX_CHARS) : line;
            const r = tokenizeLine(lang, head, state);
            tones[i] = tokenTone(r.tokens, cols);
            state = r.state;
            chars += head.length;
          }
        }
        if (now() - t0 >= sliceMs) break;
      }
      return i >= n;
    },
  };
}

const nowMs = () => performance.now();
const raf = (fn) => (typeof requestAnimationFrame === 'function' ? requestAnimationFrame(fn) : 0);
const caf = (id) => {
  if (id && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(id);
};

export class Minimap {
  constructor() {
    this.el = document.createElement('canvas');
    this.el.className = 'minimap';
    this.el.setAttribute('aria-hidden', 'true');
    this.ctx = this.el.getContext('2d');
    this.editor = null;
    this.unlisten = null;
    this.resizeObs = null;
    this.onWinResize = null;
    this.timer = 0;
    this.paintFrame = 0;
    this.buildFrame = 0;
    this.bindFrame = 0;
    this.retryTimer = 0;
    this.lines = 0;
    this.buildTokenized = false;
    this.scaleY = MIN_SCALE;
    this.offset = 0;
    this.indents = new Uint16Array(0);
    this.tones = [];
    this.n = 0;
    this.built = false;
    this.retryLeft = MAX_RETRIES;
    this.stale = true;
    this.behindSince = 0;
    this.analyzedEditor = null;
    this.analyzedLang = null;
    this.analyzedLen = -1;
    this.job = null;
    this.cols = null;
    this.onContextMenu = null;
    this.dragging = null;
    this.size = { w: 0, h: 0, dpr: 0 };
    this.listenPointer();
  }

  bind(editor) {
    const ed = editor || null;
    if (ed && ed === this.editor && (this.built || this.bindFrame)) return;
    this.dropObservers();
    caf(this.bindFrame);
    this.bindFrame = 0;
    const other = ed !== this.editor;
    if (other) {
      if (this.unlisten) this.unlisten();
      this.unlisten = null;
      this.stale = true;
    }
    this.editor = ed;
    if (!ed) {
      this.cancelJob();
      // A closed document's engine is not kept for the next comparison.
      this.analyzedEditor = null;
      this.lines = 0;
      this.built = false;
      this.clear();
      return;
    }
    if (!this.unlisten) this.unlisten = ed.addScrollListener(() => this.schedulePaint());
    const later = () => this.requestRebuild();
    if (typeof ResizeObserver === 'function') {
      this.resizeObs = new ResizeObserver(later);
      this.resizeObs.observe(this.el);
      if (this.el.parentNode) this.resizeObs.observe(this.el.parentNode);
    }
    this.onWinResize = later;
    globalThis.addEventListener?.('resize', this.onWinResize);
    if (other) {
      // Another document: it is measured and drawn at the next frame, not in
      // the task that opened it (its layout and the engine's measure would
      // be forced there); the old picture goes at once.
      this.built = false;
      this.clear();
      this.bindFrame = raf(() => {
        this.bindFrame = 0;
        this.retryLeft = MAX_RETRIES;
        if (!this.rebuild()) this.retry();
      });
      if (this.bindFrame) return;
    }
    this.rebuild();
  }

  refresh() {
    if (!this.editor || this.bindFrame) return;
    this.retryLeft = MAX_RETRIES;
    if (!this.rebuild()) this.retry();
  }

  changed() {
    // The old picture stands until the pause after typing. An analysis
    // under way goes on with the text it began with; its end sets the wait
    // for the next one.
    this.stale = true;
    this.retryLeft = MAX_RETRIES;
    if (!this.behindSince) this.behindSince = nowMs();
    if (!this.job) this.scheduleRebuild();
  }

  /** Arms the wait for the analysis of the changes not yet analysed. */
  scheduleRebuild() {
    cancelLater(this.timer);
    const wait = waitBeforeRebuild(nowMs(), this.behindSince || nowMs(), rebuildDelay(this.lines), rebuildDeadline(this.lines));
    this.timer = later(
      () => {
        this.timer = 0;
        if (!this.rebuild()) this.retry();
      },
      wait,
      'the minimap',
    );
  }

  themeChanged() {
    this.cols = null;
    this.stale = true;
    if (this.editor) this.rebuild();
  }

  listenContextMenu() {
    this.el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      e.stopPropagation();
      if (this.onContextMenu) this.onContextMenu(e.clientX, e.clientY);
    });
  }

  dispose() {
    this.dropObservers();
    if (this.unlisten) this.unlisten();
    this.unlisten = null;
    this.editor = null;
    cancelLater(this.timer);
    cancelLater(this.retryTimer);
    this.cancelJob();
    caf(this.paintFrame);
    caf(this.buildFrame);
    caf(this.bindFrame);
    this.timer = this.retryTimer = this.paintFrame = this.buildFrame = this.bindFrame = 0;
    this.indents = new Uint16Array(0);
    this.tones = [];
    this.n = 0;
    this.built = false;
    this.el.remove();
  }

  // ---- internals ----

  dropObservers() {
    if (this.resizeObs) this.resizeObs.disconnect();
    this.resizeObs = null;
    if (this.onWinResize) globalThis.removeEventListener?.('resize', this.onWinResize);
    this.onWinResize = null;
  }

  clear() {
    this.ctx?.clearRect(0, 0, this.el.width, this.el.height);
  }

  requestRebuild() {
    if (this.buildFrame) return;
    this.buildFrame = raf(() => {
      this.buildFrame = 0;
      this.rebuild();
    });
    if (!this.buildFrame) this.rebuild();
  }

  retry() {
    if (this.retryLeft <= 0 || this.retryTimer || !this.editor) return;
    this.retryLeft--;
    let done = false;
    const once = () => {
      if (done) return;
      done = true;
      cancelLater(this.retryTimer);
      this.retryTimer = 0;
      if (!this.rebuild()) this.retry();
    };
    this.retryTimer = later(once, RETRY_MS, 'the minimap');
    raf(once);
  }

  measure() {
    const box = this.el.getBoundingClientRect();
    let w = box.width;
    let h = box.height;
    if (!(w > 0 && h > 0) && this.el.parentNode?.getBoundingClientRect) {
      const p = this.el.parentNode.getBoundingClientRect();
      w = w > 0 ? w : p.width;
      h = h > 0 ? h : p.height;
    }
    if (!(w > 0 && h > 0)) {
      w = this.el.clientWidth;
      h = this.el.clientHeight;
    }
    return { w: Math.max(1, Math.round(w || 0)), h: Math.max(1, Math.round(h || 0)) };
  }

  /** Analyses when needed and sizes the canvas; true when built. */
  rebuild() {
    if (!this.editor) return false;
    const { w, h } = this.measure();
    if (w < 4 || h < 4) {
      this.built = false;
      this.retry();
      return false;
    }
    const ed = this.editor;
    try {
      const lang = ed.getLanguage();
      // A text replaced without a change event (a reload) is noticed by its length.
      const len = ed.status().length;
      const fresh = !this.stale && this.analyzedEditor === ed && this.analyzedLang === lang && this.analyzedLen === len;
      // A job of this engine, language and colours runs to its end even
      // when the text has changed since it began: its end looks again.
      const running = this.job && this.job.ed === ed && this.job.lang === lang && this.job.cols === this.cols;
      if (!fresh && !running) {
        if (!this.cols) this.cols = readColours(this.el);
        const lines = documentLines(ed);
        this.stale = false;
        this.behindSince = 0;
        cancelLater(this.timer);
        this.timer = 0;
        this.cancelJob();
        if (lines.length && (lines.count > SLICE_ABOVE_LINES || lines.length > SLICE_ABOVE_CHARS)) {
          this.startJob(ed, lang, lines);
        } else {
          const got = analyseText(lines, lang, this.cols);
          this.keep(got, ed, lang, lines.length);
        }
      }
      this.scaleY = minimapScale(h, this.lines);
    } catch (err) {
      console.error('Torvane:', err);
      this.built = false;
      this.retry();
      return false;
    }
    const dpr = globalThis.devicePixelRatio || 1;
    if (this.size.w !== w || this.size.h !== h || this.size.dpr !== dpr) {
      this.el.width = Math.round(w * dpr);
      this.el.height = Math.round(h * dpr);
      this.size = { w, h, dpr };
    }
    this.ctx?.setTransform(dpr, 0, 0, dpr, 0, 0);
    this.built = true;
    this.retryLeft = MAX_RETRIES;
    this.paint();
    return true;
  }

  keep(got, ed, lang, len) {
    this.indents = got.indents;
    this.tones = got.tones;
    this.n = got.n;
    this.lines = got.lines;
    this.buildTokenized = got.tokenized;
    this.analyzedEditor = ed;
    this.analyzedLang = lang;
    this.analyzedLen = len;
  }

  // Analyses a long text in slices; the old picture stays until it is done.
  // A text of another engine shows only the frame meanwhile.
  startJob(ed, lang, lines) {
    const work = analysisJob(lines, lang, this.cols);
    const job = { ed, lang, cols: this.cols, len: lines.length, work, timer: 0 };
    this.job = job;
    if (this.analyzedEditor !== ed) {
      this.indents = new Uint16Array(0);
      this.tones = [];
      this.n = 0;
      this.lines = work.lines;
      this.analyzedEditor = null;
    }
    const step = () => {
      job.timer = 0;
      if (this.job !== job) return;
      if (!work.step()) {
        job.timer = inFrameTurn(step, 'a slice of the minimap');
        return;
      }
      this.job = null;
      if (this.editor !== ed) return;
      this.keep(work, ed, lang, job.len);
      // Changes typed while it ran are analysed after their own wait, the
      // picture of the text it read shown meanwhile; a text replaced without
      // a change event, another language or another skin at once.
      if (this.stale && this.analyzedLang === ed.getLanguage() && this.cols === job.cols) {
        this.scaleY = minimapScale(this.size.h, this.lines);
        this.paint();
        this.scheduleRebuild();
      } else {
        this.rebuild();
      }
    };
    // Even the first slice waits, so the change that started the job paints first.
    job.timer = inFrameTurn(step, 'a slice of the minimap');
  }

  cancelJob() {
    if (this.job) cancelFrameTurn(this.job.timer);
    this.job = null;
  }

  schedulePaint() {
    if (typeof requestAnimationFrame !== 'function') {
      this.paint();
      return;
    }
    if (this.paintFrame) return;
    this.paintFrame = requestAnimationFrame(() => {
      this.paintFrame = 0;
      this.paint();
    });
  }

  paint() {
    const ed = this.editor;
    const { w, h } = this.size;
    if (!ed || w < 4 || h < 4) {
      this.retry();
      return;
    }
    if (!this.built || !this.lines || !this.tones) {
      this.rebuild();
      return;
    }
    const ctx = this.ctx;
    if (!ctx) return;
    const scale = this.scaleY;
    ctx.clearRect(0, 0, w, h);
    const top = ed.topLine() * scale;
    const frameH = Math.max(FRAME_MIN, Math.min(h, ed.visibleLines() * scale));
    this.offset = frameOffset(this.offset, top, frameH, h, this.n * scale);
    const first = Math.max(0, Math.floor(this.offset / scale));
    const last = Math.min(this.n, Math.ceil((this.offset + h) / scale));
    ctx.globalAlpha = BAR_ALPHA;
    for (let i = first; i < last; i++) {
      const tone = this.tones[i];
      if (!tone) continue;
      const x = Math.min(w, this.indents[i] * INDENT_PX);
      ctx.fillStyle = tone;
      ctx.fillRect(x, i * scale - this.offset, w - x, scale);
    }
    const cols = this.cols || readColours(this.el);
    const y = top - this.offset;
    ctx.globalAlpha = FRAME_ALPHA;
    ctx.fillStyle = cols.accent;
    ctx.fillRect(0, y, w, frameH);
    ctx.globalAlpha = 1;
    ctx.strokeStyle = cols.accent;
    ctx.lineWidth = FRAME_LINE;
    ctx.strokeRect(FRAME_LINE / 2, y + FRAME_LINE / 2, w - FRAME_LINE, frameH - FRAME_LINE);
  }

  scrollTo(e) {
    const box = this.el.getBoundingClientRect();
    const line = lineAtY(e.clientY - box.top, box.height, this.offset, this.scaleY, this.lines);
    this.editor.scrollToLine(line);
  }

  listenPointer() {
    this.el.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || !this.editor || !this.lines) return;
      e.preventDefault();
      this.dragging = e.pointerId;
      try {
        this.el.setPointerCapture?.(e.pointerId);
      } catch {
        // a synthetic pointer cannot be captured; moves on the canvas still scroll
      }
      this.scrollTo(e);
    });
    this.el.addEventListener('pointermove', (e) => {
      if (this.dragging === null || e.pointerId !== this.dragging || !this.editor) return;
      this.scrollTo(e);
    });
    const end = (e) => {
      if (this.dragging === null || e.pointerId !== this.dragging) return;
      this.dragging = null;
      try {
        this.el.releasePointerCapture?.(e.pointerId);
      } catch {
        // already released
      }
    };
    this.el.addEventListener('pointerup', end);
    this.el.addEventListener('pointercancel', end);
    this.el.addEventListener('lostpointercapture', end);
  }
}
