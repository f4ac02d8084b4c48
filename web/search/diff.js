// The page's one line diff: compare views, git change marks, the source
// control list and the history dialog all use it. Texts are lists of lines;
// the common first and last lines are stripped, the rest goes through the
// O(ND) greedy algorithm with two limits that make it give up (null) on texts
// too different or too large rather than stall the page.

/** Largest edit distance tried. */
export const MAX_DIFF_STEPS = 4000;
/** Largest number of saved array cells, counted as passes kept × (2N + 2). */
export const MAX_DIFF_CELLS = 60_000_000;
export const HUNK_CONTEXT = 3;

const same = (text, a, b) => ({ type: ' ', text, a, b });
const added = (text, b) => ({ type: '+', text, b });
const removed = (text, a) => ({ type: '-', text, a });

/**
 * The diff of two line lists as DiffLine entries {type, text, a?, b?} in
 * order, or null when a limit is reached.
 */
export function diffLines(a, b) {
  let p = 0;
  while (p < a.length && p < b.length && a[p] === b[p]) p++;
  let s = 0;
  while (s < a.length - p && s < b.length - p && a[a.length - 1 - s] === b[b.length - 1 - s]) s++;
  const middle = myersDiff(a.slice(p, a.length - s), b.slice(p, b.length - s));
  if (!middle) return null;
  const out = [];
  for (let i = 0; i < p; i++) out.push(same(a[i], i, i));
  for (const line of middle) {
    const moved = { type: line.type, text: line.text };
    if (line.a !== undefined) moved.a = line.a + p;
    if (line.b !== undefined) moved.b = line.b + p;
    out.push(moved);
  }
  for (let i = 0; i < s; i++) out.push(same(a[a.length - s + i], a.length - s + i, b.length - s + i));
  return out;
}

/**
 * The greedy forward pass, then the walk back over what each pass started
 * from. Only the cells a walk back reads are kept (diagonals −D−1 … D+1 of
 * pass D), but the give-up rule counts whole copies, so results and the point
 * of giving up are those of keeping every copy.
 */
export function myersDiff(a, b) {
  const n = a.length;
  const m = b.length;
  if (n === 0) return b.map((text, i) => added(text, i));
  if (m === 0) return a.map((text, i) => removed(text, i));
  const N = n + m;
  const width = 2 * N + 2;
  const v = new Int32Array(width);
  // kept[D] holds cells N−D−1 … N+D+1 (clamped to the array) as they stood before pass D.
  const kept = [];
  const keptFrom = [];
  const limit = Math.min(N, MAX_DIFF_STEPS);
  let endD = -1;
  for (let d = 0; d <= limit && endD < 0; d++) {
    const from = Math.max(0, N - d - 1);
    const to = Math.min(width, N + d + 2);
    kept.push(v.slice(from, to));
    keptFrom.push(from);
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[N + k - 1] < v[N + k + 1]) ? v[N + k + 1] : v[N + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[x] === b[y]) {
        x++;
        y++;
      }
      v[N + k] = x;
      if (x >= n && y >= m) {
        endD = d;
        break;
      }
    }
    if (endD < 0 && kept.length * width > MAX_DIFF_CELLS) return null;
  }
  if (endD < 0) return null;

  const out = [];
  let x = n;
  let y = m;
  for (let d = endD; d >= 1; d--) {
    const copy = kept[d];
    const base = keptFrom[d];
    const at = (k) => copy[N + k - base];
    const k = x - y;
    const prev = k === -d || (k !== d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1;
    const px = at(prev);
    const py = px - prev;
    while (x > px && y > py) {
      x--;
      y--;
      out.push(same(a[x], x, y));
    }
    if (x === px) {
      y--;
      out.push(added(b[y], y));
    } else {
      x--;
      out.push(removed(a[x], x));
    }
  }
  while (x > 0 && y > 0) {
    x--;
    y--;
    out.push(same(a[x], x, y));
  }
  return out.reverse();
}

/** Hunks {aStart, aLen, bStart, bLen, lines} with `context` unchanged lines around each change. */
export function diffHunks(lines, context = HUNK_CONTEXT) {
  const changes = [];
  for (let i = 0; i < lines.length; i++) if (lines[i].type !== ' ') changes.push(i);
  const hunks = [];
  const last = lines.length - 1;
  let c = 0;
  while (c < changes.length) {
    const start = Math.max(0, changes[c] - context);
    let end = Math.min(last, changes[c] + context);
    c++;
    while (c < changes.length && changes[c] - context <= end + 1) {
      end = Math.min(last, changes[c] + context);
      c++;
    }
    let aBefore = 0;
    let bBefore = 0;
    for (let i = 0; i < start; i++) {
      if (lines[i].type !== '+') aBefore++;
      if (lines[i].type !== '-') bBefore++;
    }
    const body = lines.slice(start, end + 1);
    hunks.push({
      aStart: 1 + aBefore,
      aLen: body.filter((l) => l.type !== '+').length,
      bStart: 1 + bBefore,
      bLen: body.filter((l) => l.type !== '-').length,
      lines: body,
    });
  }
  return hunks;
}

/**
 * A text as the lines git counts: each line with its line end, so a last
 * line without one differs from the same line with one (it keeps a "\n",
 * which no other line can hold), and a final line end adds no empty line.
 */
export function countedLines(text) {
  const lines = String(text).split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  else lines[lines.length - 1] += '\n';
  return lines;
}

/**
 * Whether `diffStats` of the two texts split at "\n" can differ from git's
 * counts in a way a user sees: one ends with a line end and the other not,
 * so one side has an empty last line that git does not count. (When neither
 * ends with one, git also counts the old last line as changed when a line is
 * added after it; the view's marks do not, and the counts follow the marks.)
 */
export function countsNeedOwnDiff(a, b) {
  return String(a).endsWith('\n') !== String(b).endsWith('\n');
}

export function diffStats(lines) {
  let addedCount = 0;
  let removedCount = 0;
  for (const l of lines) {
    if (l.type === '+') addedCount++;
    else if (l.type === '-') removedCount++;
  }
  return { added: addedCount, removed: removedCount };
}

/** The change gutter's marks {line, kind} on the new text; line −1 is above the first line. */
export function changeMarks(lines) {
  const marks = [];
  let last = -1;
  let i = 0;
  while (i < lines.length) {
    if (lines[i].type === ' ') {
      last = lines[i].b ?? last + 1;
      i++;
      continue;
    }
    let deletions = 0;
    const newLines = [];
    while (i < lines.length && lines[i].type !== ' ') {
      if (lines[i].type === '-') deletions++;
      else newLines.push(lines[i].b ?? last + 1 + newLines.length);
      i++;
    }
    if (newLines.length) {
      newLines.forEach((line, j) => marks.push({ line, kind: j < deletions ? 'modified' : 'added' }));
      last = newLines[newLines.length - 1];
    } else {
      marks.push({ line: last, kind: 'deleted' });
    }
  }
  return marks;
}
