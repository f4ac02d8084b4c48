// Line tools, text-edit helpers and case conversions: one table of cases,
// each a call and the text (or record) it must give.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  indentLines,
  toggleLineComment,
  duplicateLine,
  deleteLine,
  convertIndentation,
  tabText,
  enterIndentation,
  moveLines,
  lineTransform,
  applyLineTool,
  caseTransform,
  visualWidth,
  leadingNumber,
} from '../../web/editor/linetools.js';

// Applies a replacement record to the text it was made for.
function apply(text, r) {
  return r ? text.slice(0, r.from) + r.text + text.slice(r.to) : null;
}

const T = '1\n2\n3\n4';
const lines = (kind, mode) => (list) => lineTransform(list, { kind, mode });

const cases = [
  // indent / outdent
  ['indent lines 2 and 3 selected up to the start of line 4', () => apply(T, indentLines(T, 2, 6, 1, false, 4)), '1\n\t2\n\t3\n4'],
  [
    'indent record selects the changed lines and ends after their LF',
    () => indentLines(T, 2, 6, 1, false, 4),
    { from: 2, to: 6, text: '\t2\n\t3\n', select: 'select' },
  ],
  ['indent with spaces inserts tab width spaces', () => apply('ab', indentLines('ab', 1, 2, 1, true, 3)), '   ab'],
  [
    'indent with an empty selection puts the unit at the line start only',
    () => indentLines('xy', 1, 1, 1, false, 4),
    { from: 0, to: 1, text: '\tx', select: 'select' },
  ],
  ['outdent a line starting with a tab and spaces removes only the tab', () => apply('\t  a', indentLines('\t  a', 0, 4, -1, false, 4)), '  a'],
  ['outdent removes at most tab width spaces', () => apply('      a', indentLines('      a', 0, 7, -1, true, 4)), '  a'],
  ['outdent with an empty selection stops at the caret', () => apply('    a', indentLines('    a', 2, 2, -1, true, 4)), '  a'],
  ['selection ending mid-line takes the whole last line', () => apply('ab\ncd', indentLines('ab\ncd', 1, 4, 1, false, 4)), '\tab\n\tcd'],
  // comments
  ['comment a word and an empty line adds the marker to both', () => apply('word\n', toggleLineComment('word\n', 0, 5, '//')), '//word\n//'],
  ['uncomment removes the marker and one space', () => apply('// a\n//b', toggleLineComment('// a\n//b', 0, 8, '//')), 'a\nb'],
  ['uncomment keeps indentation', () => apply('  # x', toggleLineComment('  # x', 0, 0, '#')), '  x'],
  ['a mixed block is commented again, also the commented line', () => apply('//a\nb', toggleLineComment('//a\nb', 0, 5, '//')), '////a\n//b'],
  ['no marker, no change', () => toggleLineComment('a', 0, 1, ''), null],
  // duplicate / delete
  ['duplicate copies the line below and keeps the column', () => duplicateLine('ab\ncd', 4), { from: 5, to: 5, text: '\ncd', select: [7, 7] }],
  ['delete the only line empties the text', () => apply('abc', deleteLine('abc', 1)), ''],
  ['delete the last line also removes the LF before it', () => deleteLine('a\nb', 3), { from: 1, to: 3, text: '', select: [1, 1] }],
  ['delete a middle line with its LF', () => apply('a\nb\nc', deleteLine('a\nb\nc', 2)), 'a\nc'],
  // indentation conversion, Tab and Enter
  ['to tabs: visual width 6 with width 4 is a tab and two spaces', () => convertIndentation('  \t  x\ny', true, 4), '\t  x\ny'],
  ['to spaces: a tab after two spaces is four columns', () => convertIndentation('  \tx', false, 4), '    x'],
  ['tab text is a tab without insertSpaces', () => tabText('ab', 2, false, 4), '\t'],
  ['tab text fills to the next stop', () => tabText('ab', 2, true, 4), '  '],
  ['tab text at a stop is a whole unit', () => tabText('\tx\nabcd', 7, true, 4), '    '],
  ['enter indentation is the leading white space up to the caret', () => enterIndentation('x\n    word', 10), '    '],
  ['enter indentation stops at the caret', () => enterIndentation('\t\tx', 1), '\t'],
  // moving lines
  ['move up on the first line changes nothing', () => moveLines(T, 0, 1, -1), null],
  ['move down on the last line changes nothing', () => moveLines(T, 6, 7, 1), null],
  [
    'move line 2 up',
    () => {
      const r = moveLines(T, 2, 3, -1);
      return [apply(T, r), r.select];
    },
    ['2\n1\n3\n4', [0, 1]],
  ],
  [
    'move lines 2-3 (ending at line 4 start) down',
    () => {
      const r = moveLines(T, 2, 6, 1);
      return [apply(T, r), r.select];
    },
    ['1\n4\n2\n3', [4, 8]],
  ],
  // line transforms
  ['numeric sort ascending puts the line without a number last', () => lines('sort', 'numAsc')(['10 x', '9', 'x', '-2']), ['-2', '9', '10 x', 'x']],
  ['numeric sort descending keeps the line without a number last', () => lines('sort', 'numDesc')(['10 x', '9', 'x', '-2']), ['10 x', '9', '-2', 'x']],
  ['a comma is a decimal point', () => lines('sort', 'numAsc')(['2', '1,5', '1']), ['1', '1,5', '2']],
  [
    'numbers: sign, decimal part alone, exponent, white space',
    () => ['1,5 a', '-.5', ' +2e3x', 'e5', '1e', '.'].map(leadingNumber),
    [1.5, -0.5, 2000, null, 1, null],
  ],
  ['equal numbers and unnumbered lines keep their order', () => lines('sort', 'numAsc')(['b', '1 z', 'a', '1 y']), ['1 z', '1 y', 'b', 'a']],
  ['code-unit sort puts capitals first', () => lines('sort', 'asc')(['b', 'a', 'B']), ['B', 'a', 'b']],
  ['descending sort', () => lines('sort', 'desc')(['b', 'a', 'B']), ['b', 'a', 'B']],
  ['sort ignoring case ties in code-unit order', () => lines('sort', 'ascCI')(['b', 'a', 'B', 'A']), ['A', 'a', 'B', 'b']],
  ['sort ignoring case descending reverses ties too', () => lines('sort', 'descCI')(['a', 'B', 'A', 'b']), ['b', 'B', 'a', 'A']],
  ['sort ignoring case ignores accents and does not read numbers', () => lines('sort', 'ascCI')(['é', 'e', '10', '9']), ['10', '9', 'e', 'é']],
  ['sort by length is stable', () => lines('sort', 'lenAsc')(['ccc', 'a', 'bb', 'd']), ['a', 'd', 'bb', 'ccc']],
  ['sort by length, longest first', () => lines('sort', 'lenDesc')(['a', 'ccc', 'bb', 'ddd']), ['ccc', 'ddd', 'bb', 'a']],
  ['unique keeps first occurrences', () => lines('unique')(['a', 'b', 'a', 'A', 'b']), ['a', 'b', 'A']],
  ['unique consecutive', () => lines('uniqueConsecutive')(['a', 'a', 'b', 'a', 'a']), ['a', 'b', 'a']],
  ['remove empty keeps blank lines', () => lines('removeEmpty')(['a', '', ' ', 'b']), ['a', ' ', 'b']],
  ['remove blank drops white-space lines', () => lines('removeBlank')(['a', '', ' \t', 'b']), ['a', 'b']],
  ['trim trailing', () => lines('trimTrailing')([' a \t', 'b ']), [' a', 'b']],
  ['trim leading', () => lines('trimLeading')(['\t a ', 'b']), ['a ', 'b']],
  ['trim both', () => lines('trimBoth')([' \ta \t']), ['a']],
  ['join: a letter, two spaces; two spaces, a letter; empty; a letter', () => lines('join')(['a  ', '  b', '', 'c']), ['a b c']],
  ["join keeps the first line's indentation", () => lines('join')(['  a', ' b ']), ['  a b']],
  ['reverse', () => lines('reverse')(['1', '2', '3']), ['3', '2', '1']],
  ['shuffle is Fisher-Yates from the last line down', () => lineTransform(['a', 'b', 'c'], { kind: 'shuffle' }, () => 0), ['b', 'c', 'a']],
  ['shuffle with the top random number keeps the order', () => lineTransform(['a', 'b', 'c'], { kind: 'shuffle' }, () => 0.999), ['a', 'b', 'c']],
  // applying a line tool to a text
  [
    'empty selection: the whole text but its final LF',
    () => applyLineTool('b\na\n', 1, 1, { kind: 'sort', mode: 'asc' }),
    { from: 0, to: 3, text: 'a\nb', whole: true },
  ],
  ['selection ending at a line start leaves that line out', () => apply('c\nb\na', applyLineTool('c\nb\na', 0, 4, { kind: 'sort', mode: 'asc' })), 'b\nc\na'],
  ['selection in the middle of lines takes whole lines', () => apply('c\nb\na', applyLineTool('c\nb\na', 1, 3, { kind: 'reverse' })), 'b\nc\na'],
  ['nothing to change answers null', () => applyLineTool('a\nb', 0, 0, { kind: 'sort', mode: 'asc' }), null],
  ['an unknown tool changes nothing', () => applyLineTool('b\na', 0, 0, { kind: 'nope' }), null],
  // case
  ['upper case of ß is SS', () => caseTransform('straße', 'upper'), 'STRASSE'],
  ['lower case', () => caseTransform('ÀB c', 'lower'), 'àb c'],
  ['invert', () => caseTransform('Hello World 1', 'invert'), 'hELLO wORLD 1'],
  ['invert turns ß into SS', () => caseTransform('ß', 'invert'), 'SS'],
  ['title case after a hyphen, not after an apostrophe', () => caseTransform("it's a well-known FACT’s", 'title'), "It's A Well-Known Fact’s"],
  ['title case does not start a word after a digit', () => caseTransform('3rd élan', 'title'), '3rd Élan'],
  ['sentence case', () => caseTransform('  hello. WORLD! how? yes.no', 'sentence'), '  Hello. World! How? Yes.no'],
  ['an unknown case mode changes nothing', () => caseTransform('aB', 'x'), 'aB'],
  // visual columns
  ['visual width with tabs', () => [visualWidth('\t', 4), visualWidth('ab\t', 4), visualWidth('abcd\t', 4), visualWidth('a\tb', 0)], [4, 4, 8, 3]],
];

for (const [name, run, want] of cases) {
  test(name, () => assert.deepEqual(run(), want));
}
