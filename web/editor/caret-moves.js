// The keys that move the caret (arrows, Home and End, PageUp and PageDown,
// with Ctrl for words and the document's ends, with Shift to select), as
// combos, and where each takes a selection in a plain text. The classic
// engine moves by these rules; a macro records and replays the combos.

const MOVE_KEYS = new Set(['Left', 'Right', 'Up', 'Down', 'Home', 'End', 'PageUp', 'PageDown']);

/** The parts of a caret-move combo ("Ctrl+Shift+Left"), or null for any other combo. */
export function parseMove(combo) {
  const parts = String(combo ?? '').split('+');
  const key = parts.pop();
  if (!MOVE_KEYS.has(key)) return null;
  const mods = new Set(parts);
  if ([...mods].some((m) => m !== 'Ctrl' && m !== 'Shift')) return null;
  return { key, ctrl: mods.has('Ctrl'), shift: mods.has('Shift') };
}

/** True for a combo that only moves the caret or the selection's head. */
export const isMoveCombo = (combo) => parseMove(combo) !== null;

const DOM_KEYS = { Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown' };

/** The keydown that a caret-move combo stands for, as KeyboardEvent fields. */
export function moveEventInit(combo) {
  const m = parseMove(combo);
  if (!m) return null;
  const key = DOM_KEYS[m.key] || m.key;
  return { key, code: key, ctrlKey: m.ctrl, shiftKey: m.shift, bubbles: true, cancelable: true };
}

const lineStart = (text, at) => text.lastIndexOf('\n', at - 1) + 1;
const lineEnd = (text, at) => {
  const nl = text.indexOf('\n', at);
  return nl < 0 ? text.length : nl;
};

function stepChar(text, at, dir) {
  if (dir < 0) {
    if (at <= 0) return 0;
    const low = text.charCodeAt(at - 1);
    return low >= 0xdc00 && low <= 0xdfff && at >= 2 && /[\ud800-\udbff]/.test(text[at - 2]) ? at - 2 : at - 1;
  }
  if (at >= text.length) return text.length;
  const high = text.charCodeAt(at);
  return high >= 0xd800 && high <= 0xdbff && /[\udc00-\udfff]/.test(text[at + 1] ?? '') ? at + 2 : at + 1;
}

const isWord = (ch) => /[\p{L}\p{N}_]/u.test(ch);

// Ctrl+Left and Ctrl+Right: over white space, then over a run of word
// characters or a run of other characters.
function stepWord(text, at, dir) {
  let i = at;
  if (dir < 0) {
    while (i > 0 && /\s/.test(text[i - 1])) i--;
    if (i > 0) {
      const word = isWord(text[i - 1]);
      while (i > 0 && !/\s/.test(text[i - 1]) && isWord(text[i - 1]) === word) i--;
    }
    return i;
  }
  while (i < text.length && /\s/.test(text[i])) i++;
  if (i < text.length) {
    const word = isWord(text[i]);
    while (i < text.length && !/\s/.test(text[i]) && isWord(text[i]) === word) i++;
  }
  return i;
}

// Up and Down by `lines` lines, keeping the column in code units (limited to
// the target line); past the first or the last line, the text's start or end.
function stepLines(text, at, lines) {
  let start = lineStart(text, at);
  const col = at - start;
  for (let n = lines; n < 0; n++) {
    if (start === 0) return 0;
    start = lineStart(text, start - 1);
  }
  for (let n = lines; n > 0; n--) {
    const end = lineEnd(text, start);
    if (end >= text.length) return text.length;
    start = end + 1;
  }
  return Math.min(start + col, lineEnd(text, start));
}

/**
 * The selection {anchor, head} after a caret-move combo. Home and End go to
 * the document's ends, with Shift to the line's (the editor's own rule);
 * Ctrl+Home and Ctrl+End to the document's ends.
 */
export function movedSelection(text, anchor, head, combo, pageLines = 20) {
  const m = parseMove(combo);
  if (!m) return { anchor, head };
  const from = Math.min(anchor, head);
  const to = Math.max(anchor, head);
  const collapsedMove = !m.shift && anchor !== head && (m.key === 'Left' || m.key === 'Right') && !m.ctrl;
  let at;
  if (collapsedMove) at = m.key === 'Left' ? from : to;
  else if (m.key === 'Left' || m.key === 'Right') at = (m.ctrl ? stepWord : stepChar)(text, head, m.key === 'Left' ? -1 : 1);
  else if (m.key === 'Up' || m.key === 'Down') at = stepLines(text, head, m.key === 'Up' ? -1 : 1);
  else if (m.key === 'PageUp' || m.key === 'PageDown') at = stepLines(text, head, (m.key === 'PageUp' ? -1 : 1) * Math.max(1, pageLines));
  else if (m.shift && !m.ctrl) at = m.key === 'Home' ? lineStart(text, head) : lineEnd(text, head);
  else at = m.key === 'Home' ? 0 : text.length;
  return m.shift ? { anchor, head: at } : { anchor: at, head: at };
}
