// The highlighter's marks for the lines in view: a long line gets marks over
// the parts the view draws only (its start and around the caret), ordinary
// lines all theirs, each line's end once after its marks; the result is what
// one pass over the whole text gives, cut to the parts in view.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Text, RangeSetBuilder } from '@codemirror/state';
import { Decoration } from '@codemirror/view';
import { shownMarks, LONG_LINE } from '../../web/editor/cm/shown-marks.js';
import { tokenizeDocument } from '../../web/editor/highlight/index.js';

const piece = 'var a = "s", b = [1, 2.5, x.y]; function f(q) { return q /* c */ + 1; } ';
const long = piece.repeat(Math.ceil((LONG_LINE * 5) / piece.length));
const short = ['int a = 1; // one', 'b = "two" + 3;', '', 'return f(x);'];

function run(lines, ranges, ws = true) {
  const doc = Text.of(lines);
  const toks = tokenizeDocument('javascript', lines.join('\n')).lines;
  const out = [];
  shownMarks(doc, ranges, (i) => toks[i], (from, to, type) => out.push([from, to, type]), ws ? (pos) => out.push([pos, pos, 'eol']) : null);
  return { doc, toks, out };
}

// One pass over every line that meets a range, cut to the parts in view for a long line.
function expected(doc, toks, ranges, ws = true) {
  const out = [];
  const seen = new Set();
  for (const r of ranges) {
    for (let n = doc.lineAt(r.from).number; n <= doc.lineAt(r.to).number; n++) {
      if (seen.has(n)) continue;
      seen.add(n);
      const line = doc.line(n);
      const parts = line.length > LONG_LINE
        ? ranges.filter((p) => p.to >= line.from && p.from <= line.to).map((p) => [Math.max(p.from, line.from) - line.from, Math.min(p.to, line.to) - line.from])
        : [[0, line.length]];
      for (const t of toks[n - 1]) {
        if (t.end > t.start && parts.some(([a, b]) => t.end > a && t.start <= b)) out.push([line.from + t.start, line.from + t.end, t.type]);
      }
      if (ws) out.push([line.to, line.to, 'eol']);
    }
  }
  return out;
}

const L = long.length;
const cases = [
  ['short lines, one range', short, (d) => [{ from: 0, to: d.length }]],
  ['short lines, two ranges (a fold between)', short, (d) => [{ from: 0, to: 5 }, { from: d.line(3).from, to: d.length }]],
  ['a long line drawn at its start, the empty last line after it', [long, ''], () => [{ from: 0, to: 2120 }, { from: L + 1, to: L + 1 }]],
  ['a long line drawn at its start and around the caret in its middle', [long, ''], () => [{ from: 0, to: 2120 }, { from: 24000, to: 27000 }, { from: L + 1, to: L + 1 }]],
  ['a long line between short ones, drawn at its start and its end', ['int x;', long, 'y = 2;'], () => [{ from: 0, to: 7 + 2000 }, { from: 7 + L - 1500, to: 7 + L + 7 }]],
  ['a range cutting through a token of the long line', [long], () => [{ from: 0, to: 10 }, { from: 13, to: 2000 }]],
  ['nothing in view', short, () => []],
];

test('the marks shown are those of one pass over the text, cut to the parts in view', () => {
  for (const [name, lines, rangesOf] of cases) {
    for (const ws of [true, false]) {
      const doc = Text.of(lines);
      const ranges = rangesOf(doc);
      const { toks, out } = run(lines, ranges, ws);
      assert.deepEqual(out, expected(doc, toks, ranges, ws), `${name}${ws ? ', line ends shown' : ''}`);
      // In the order the engine's builder takes them.
      const b = new RangeSetBuilder();
      const mark = Decoration.mark({ class: 'x' });
      const eol = Decoration.widget({ widget: null, side: 1 });
      assert.doesNotThrow(() => { for (const [f, t, k] of out) b.add(f, t, k === 'eol' ? eol : mark); b.finish(); }, name);
    }
  }
});

test('a line of megabytes drawn at its start gets marks for that part only, not the whole line', () => {
  const big = piece.repeat(28000);
  const { out, toks } = run([big, ''], [{ from: 0, to: 2120 }, { from: big.length + 1, to: big.length + 1 }], false);
  assert.ok(toks[0].length > 500000);
  assert.ok(out.length > 100 && out.length < 2000, `${out.length} marks`);
  assert.ok(out.every(([from]) => from <= 2120));
});
