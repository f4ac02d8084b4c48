// The hex viewer's page logic without the page: pages at multiples of 16,
// rows of cells, the offset box, copying, the width fit and the info line.
// The viewer draws the rows with elements and textContent only.

import { translate } from '../i18n/index.js';
import { formatSize } from '../shell/format.js';

/** Bytes per page shown at a time. */
export const HEX_PAGE_BYTES = 64 * 1024;
/** Bytes per row before the first fit. */
export const HEX_ROW_BYTES = 16;
/** How often the fit shrinks the rows while the dump still overflows. */
export const MAX_SHRINK_PASSES = 8;

/** Two lower-case hexadecimal digits. */
export function byteHex(b) {
  return (b < 16 ? '0' : '') + b.toString(16);
}

/** The byte's ASCII character for 32 to 126, else ".". */
export function byteChar(b) {
  return b >= 32 && b <= 126 ? String.fromCharCode(b) : '.';
}

/** The offset in lower-case hexadecimal, at least 8 digits. */
export function offsetText(n) {
  return Math.max(0, Math.floor(n)).toString(16).padStart(8, '0');
}

/**
 * The page holding the offset: it starts at the multiple of 16 at or below
 * it and reaches `length` bytes past the offset, at most to the end.
 * @returns {Promise<{start: number, end: number, bytes: Uint8Array}>}
 */
export async function readHexPage(src, offset, length = HEX_PAGE_BYTES) {
  const start = Math.max(0, Math.floor(Math.max(0, offset) / 16) * 16);
  const want = Math.max(0, Math.min(length + (Math.max(0, offset) - start), src.size - start));
  const bytes = want > 0 ? await src.read(start, want) : new Uint8Array(0);
  return { start, end: start + bytes.length, bytes };
}

/**
 * The offset typed in the box: blanks and group marks removed, "0x" for
 * hexadecimal, else decimal digits; anything else gives null.
 */
export function parseOffset(text) {
  const s = String(text ?? '')
    .trim()
    .replace(/[\s,.'_]/g, '');
  if (!s) return null;
  let n;
  if (/^0x/i.test(s)) {
    if (!/^0x[0-9a-f]+$/i.test(s)) return null;
    n = parseInt(s.slice(2), 16);
  } else {
    if (!/^[0-9]+$/.test(s)) return null;
    n = Number(s);
  }
  return Number.isFinite(n) && n >= 0 ? n : null;
}

/**
 * The rows of a page: per row the offset text, `perRow` cells and the text
 * column. A cell is {index (in the page), hex, group (a wider gap before
 * it)}; the cells after the last byte are blank gaps {index: -1, hex: "  ", gap: true}.
 */
export function hexRows(bytes, base, perRow = HEX_ROW_BYTES) {
  const per = Math.max(1, Math.floor(perRow));
  const rows = [];
  for (let at = 0; at < bytes.length; at += per) {
    const cells = [];
    let ascii = '';
    for (let col = 0; col < per; col++) {
      const i = at + col;
      const group = col > 0 && col % 8 === 0;
      if (i < bytes.length) {
        cells.push({ index: i, hex: byteHex(bytes[i]), group, gap: false });
        ascii += byteChar(bytes[i]);
      } else {
        cells.push({ index: -1, hex: '  ', group, gap: true });
      }
    }
    rows.push({ offset: base + at, offText: offsetText(base + at), cells, ascii });
  }
  return rows;
}

/** Bytes as two hexadecimal digits each, joined by the separator. */
export function hexText(bytes, separator = ' ') {
  const out = new Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) out[i] = byteHex(bytes[i]);
  return out.join(separator);
}

/** Bytes as the text column shows them. */
export function asciiText(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i++) s += byteChar(bytes[i]);
  return s;
}

/**
 * Bytes per row that fit the measured widths (pixels), or 0 when nothing
 * can be measured yet. A byte takes its cell, one character of the text
 * column and an eighth of the group gap.
 */
export function bytesThatFit({ innerWidth, charWidth, cellWidth, offsetWidth, textPad, groupGap = 0 }) {
  if (!(innerWidth > 0) || !(charWidth > 0)) return 0;
  const cell = cellWidth > 0 ? cellWidth : 2 * charWidth + 4;
  const off = offsetWidth > 0 ? offsetWidth : 8 * charWidth + 14;
  const pad = textPad >= 0 && textPad !== undefined ? textPad : 14;
  const perByte = cell + charWidth + (groupGap || 0) / 8;
  const room = innerWidth - off - pad - 4;
  const n = Math.floor(room / perByte);
  if (n >= 4) return n - (n % 4);
  return Math.max(1, n);
}

/**
 * Fits the rows: takes the computed count, then while the dump still
 * overflows by more than a pixel shrinks by 4 (by 1 at 4 or less), at most
 * 8 times and never below 1. `render` (perRow) redraws; `overflow` () gives
 * the horizontal overflow in pixels after a redraw.
 */
export function fitRows(fit, perRow, render, overflow) {
  let per = perRow;
  if (fit > 0 && fit !== per) {
    per = fit;
    render(per);
  }
  for (let pass = 0; pass < MAX_SHRINK_PASSES && per > 1 && overflow() > 1; pass++) {
    per = Math.max(1, per > 4 ? per - 4 : per - 1);
    render(per);
  }
  return per;
}

// ------------------------------------------------------------ selection

/** The selection from byte a to byte b, either way round ({a, b} with b exclusive). */
export function rangeBetween(a, b) {
  return { a: Math.min(a, b), b: Math.max(a, b) + 1 };
}

/** A press on a byte: that byte, or with Shift the selection grown to hold it. */
export function pressSelection(sel, index, shift) {
  if (shift && sel) return { a: Math.min(sel.a, index), b: Math.max(sel.b, index + 1) };
  return { a: index, b: index + 1 };
}

/** The part of the selection inside the page, as page indexes [from, to), or null. */
export function selectionInPage(sel, page) {
  if (!sel || !page) return null;
  const from = Math.max(sel.a, page.start);
  const to = Math.min(sel.b, page.end);
  return to > from ? { from: from - page.start, to: to - page.start } : null;
}

/** The info line: the selection, or the page's byte range. */
export function hexInfo(sel, page) {
  if (sel && sel.b > sel.a) {
    const n = sel.b - sel.a;
    // The count in the locale's digit grouping, singular only for exactly one.
    const values = { n: n.toLocaleString(), a: offsetText(sel.a), b: offsetText(sel.b - 1) };
    return n === 1 ? translate('Selected: {n} byte · 0x{a}–0x{b}', values) : translate('Selected: {n} bytes · 0x{a}–0x{b}', values);
  }
  return translate('bytes {a}–{b}', { a: formatSize(page ? page.start : 0), b: formatSize(page ? page.end : 0) });
}

/** The status bar's position: the selection's first byte, else the page start. */
export function hexStatus(sel, page) {
  return '0x' + offsetText(sel ? sel.a : page ? page.start : 0);
}

/** The complaint about a typed offset, or null when it can be shown. */
export function offsetProblem(offset, size) {
  if (offset === null || offset === undefined) return translate('Type a byte offset.');
  if (offset >= size) return translate('The file has {n} bytes.', { n: Number(size).toLocaleString() });
  return null;
}

/** The offset a jump goes to: a whole number inside the file. */
export function clampOffset(offset, size) {
  return Math.max(0, Math.min(Math.floor(offset), size - 1));
}

/**
 * What a refresh after a change on disk loads: {load: offset}, {info: true}
 * or null. The same size still reloads the page, since the bytes may have
 * changed in place.
 */
export function hexRefreshAction(oldSize, newSize, page) {
  if (newSize < oldSize) return { load: Math.max(0, Math.min(page.start, newSize - 1)) };
  if (newSize === oldSize) return { load: page.start };
  if (page.end >= oldSize) return { load: page.start };
  return { info: true };
}
