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
  shownMarks(
    doc,
    ranges,
    (i) => toks[i],
    (from, to, type) => out.push([from, to, type]),
    ws ? (pos) => out.push([pos, pos, 'eol']) : null,
  );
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
      const parts =
        line.length > LONG_LINE
          ? ranges
              .filter((p) => p.to >= line.from && p.from <= line.to)
              .map((p) => [Math.max(p.from, line.from) - line.from, Math.min(p.to, line.to) - line.from])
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
  [
    'short lines, two ranges (a fold between)',
    short,
    (d) => [
      { from: 0, to: 5 },
      { from: d.line(3).from, to: d.length },
    ],
  ],
  [
    'a long line drawn at its start, the empty last line after it',
    [long, ''],
    () => [
      { from: 0, to: 2120 },
      { from: L + 1, to: L + 1 },
    ],
  ],
  [
    'a long line drawn at its start and around the caret in its middle',
    [long, ''],
    () => [
      { from: 0, to: 2120 },
      { from: 24000, to: 27000 },
      { from: L + 1, to: L + 1 },
    ],
  ],
  [
    'a long line between short ones, drawn at its start and its end',
    ['int x;', long, 'y = 2;'],
    () => [
      { from: 0, to: 7 + 2000 },
      { from: 7 + L - 1500, to: 7 + L + 7 },
    ],
  ],
  [
    'a range cutting through a token of the long line',
    [long],
    () => [
      { from: 0, to: 10 },
      { from: 13, to: 2000 },
    ],
  ],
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
      assert.doesNotThrow(() => {
        for (const [f, t, k] of out) b.add(f, t, k === 'eol' ? eol : mark);
        b.finish();
      }, name);
    }
  }
});

test('a line of megabytes drawn at its start gets marks for that part only, not the whole line', () => {
  const big = piece.repeat(28000);
  const { out, toks } = run(
    [big, ''],
    [
      { from: 0, to: 2120 },
      { from: big.length + 1, to: big.length + 1 },
    ],
    false,
  );
  assert.ok(toks[0].length > 500000);
  assert.ok(out.length > 100 && out.length < 2000, `${out.length} marks`);
  assert.ok(out.every(([from]) => from <= 2120));
});

// Keys typed into a minified line of megabytes move its tokens without
// touching the hundreds of thousands behind the caret: the marks in view
// must still be the full-line tokenizer's tokens of the new text, save the
// ones the keys touched (coloured again once the line is tokenized anew).
test('keys typed into a long line keep the colours in view those of the whole line tokenized again', async () => {
  const { EditorState } = await import('@codemirror/state');
  const { LineTokenCache } = await import('../../web/editor/highlight/cache.js');
  const { updateCache } = await import('../../web/editor/cm/highlight.js');
  const snippet = 'var u=!1,i=new t(e+n,{eval:!0}).on("error",function(e){return a(e,null)})';
  let state = EditorState.create({ doc: 'let head = 1;\n' + snippet.repeat(2000) + '\nlet tail = "end";' });
  const lineAt = (doc) => (i) => doc.line(i + 1).text;
  const cache = new LineTokenCache('javascript');
  cache.fill(lineAt(state.doc), state.doc.lines, Infinity);
  const base = state.doc.line(2).from;
  const caret0 = base + 1000 * snippet.length + snippet.indexOf('function');
  // At a person's pace: keys at the caret, a backspace, a jump back to
  // type before the caret, a replacement far behind it, a key after it.
  const edits = [];
  for (let k = 0; k < 6; k++) edits.push({ from: caret0 + k, insert: 'x' });
  edits.push({ from: caret0 + 5, to: caret0 + 6 });
  edits.push({ from: caret0 - 300, insert: 'yy' });
  edits.push({ from: base + 20, to: base + 25, insert: '"q"' });
  edits.push({ from: caret0 + 4000, insert: 'z' });
  const touched = [];
  let caret = caret0;
  for (const changes of edits) {
    const tr = state.update({ changes });
    updateCache(cache, tr.changes, state.doc, tr.newDoc);
    touched.push(...touched.splice(0).map((p) => tr.changes.mapPos(p)));
    touched.push(tr.changes.mapPos(changes.from, -1), tr.changes.mapPos(changes.to ?? changes.from, 1));
    caret = tr.changes.mapPos(caret, 1);
    state = tr.state;
  }
  const doc = state.doc;
  const exact = tokenizeDocument('javascript', doc.toString()).lines;
  const ranges = [
    { from: 0, to: doc.line(2).from + 2000 },
    { from: caret - 3000, to: caret + 4500 },
    { from: doc.line(3).from - 10, to: doc.length },
  ];
  const marks = (tokensOf) => {
    const out = [];
    shownMarks(doc, ranges, tokensOf, (from, to, type) => out.push([from, to, type]), null);
    return out;
  };
  const shown = marks((i) => cache.lineTokens[i]);
  const want = expected(doc, exact, ranges, false);
  // A token the keys touched is left uncoloured until the line is made again.
  const nearEdit = ([from, to]) => touched.some((p) => p >= from - 1 && p <= to + 1);
  assert.ok(shown.length > 1000, 'the parts in view are coloured');
  assert.deepEqual(
    shown.filter((m) => !nearEdit(m)),
    want.filter((m) => !nearEdit(m)),
  );
  for (const m of shown)
    assert.ok(
      want.some((w) => w[0] === m[0] && w[1] === m[1] && w[2] === m[2]),
      `mark ${m} is one of the whole line's`,
    );
  // The settled tokens give the same marks as the ones owing their shift.
  assert.deepEqual(
    marks((i) => cache.tokens[i]),
    shown,
  );
  cache.refreshStale(lineAt(doc), doc.lines);
  assert.deepEqual(
    marks((i) => cache.lineTokens[i]),
    want,
    'after the pass: every token in view',
  );
});
