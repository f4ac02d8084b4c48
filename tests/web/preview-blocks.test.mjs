// The preview's blocks kept current edit by edit: after every edit, and
// whether parsing ran to the end or stopped at a deadline and went on later,
// the blocks must be exactly what a fresh render of the whole text gives.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { renderMarkdown, renderMarkdownBlocks, TABLE_ROWS_PER_BLOCK, LIST_ITEMS_PER_BLOCK } from '../../web/preview/markdown.js';
import { PreviewBlocks, blockHtml } from '../../web/preview/blocks.js';
import { changedLines, snapshotLines } from '../../web/editor/line-reader.js';
import { Text } from '@codemirror/state';

const shown = (model) => model.blocks.map(blockHtml);

// A deadline that passes after `n` checks: parsing stops after a block or two.
const after = (n) => {
  let left = n;
  return () => left-- <= 0;
};

function settle(model, late) {
  for (let rounds = 0; !model.done; rounds++) {
    assert.ok(rounds < 100000, 'parsing never ends');
    model.advance(late ? after(1) : undefined);
  }
}

function check(model, text, what) {
  assert.deepEqual(shown(model), renderMarkdownBlocks(text), what);
  for (const b of model.blocks) assert.ok(b.end > b.start, `${what}: a block of no lines`);
}

const BASE = [
  '# Intro',
  '',
  'first paragraph',
  'goes on',
  '',
  '- [ ] a task',
  '  - [ ] nested task',
  '',
  '- b',
  '',
  '```js',
  'let x = 1;',
  '',
  '```',
  '',
  '    indented',
  '',
  '    code',
  '',
  '> quote',
  'lazy',
  '',
  '| a | b |',
  '|-|-|',
  '| 1 | 2 |',
  '',
  '## End',
  '',
  'Title',
  '===',
  '',
  '## End',
  '',
  'last',
].join('\n');

// [what, edit]: each applies to the text the one before left.
const EDITS = [
  ['a letter typed in a paragraph', (t) => t.replace('first paragraph', 'first typed paragraph')],
  ['a line added at the top shifts every block', (t) => `new top\n\n${t}`],
  ['a paragraph joined to the next block by removing a blank line', (t) => t.replace('goes on\n\n', 'goes on\n')],
  ['a fence opened that runs to the end', (t) => t.replace('new top', '```\nnew top')],
  ['the fence closed again', (t) => t.replace('```\nnew top', '```\n```\nnew top')],
  ['a heading renamed to one used below renumbers the later ones', (t) => t.replace('# Intro', '## End')],
  ['the heading renamed back', (t) => t.replace('## End\n\nfirst', '# Intro\n\nfirst')],
  ['a heading removed', (t) => t.replace('# Intro\n', '')],
  ['a setext underline removed', (t) => t.replace('Title\n===', 'Title\n')],
  ['a table row becomes a paragraph', (t) => t.replace('|-|-|', 'x')],
  ['a quote loses its lazy line', (t) => t.replace('lazy\n', '')],
  ['text appended after the last line', (t) => `${t}\nmore`],
  ['a list item added after the last block', (t) => `${t}\n- item`],
  ['text removed at the end', (t) => t.slice(0, -3)],
  ['CR LF line ends', (t) => t.replace(/\n/g, '\r\n')],
  ['everything replaced', () => 'only this\n'],
  ['emptied', () => ''],
  ['filled again', () => BASE],
];

describe('preview blocks edit by edit', () => {
  for (const [mode, late] of [
    ['parsed to the end', undefined],
    ['stopping at deadlines', true],
  ]) {
    test(`each edit gives a fresh render's blocks (${mode})`, () => {
      const model = new PreviewBlocks();
      model.update(BASE, late && after(1));
      settle(model, late);
      check(model, BASE, 'the first render');
      let text = BASE;
      for (const [what, edit] of EDITS) {
        text = edit(text);
        model.update(text, late && after(1));
        settle(model, late);
        check(model, text.replace(/\r\n/g, '\n'), what);
      }
    });
  }

  // A busy machine passes the render's deadline before the first block is parsed.
  for (const [mode, late] of [
    ['with time to spare', undefined],
    ['past the deadline', () => true],
  ]) {
    test(`a keystroke parses only the block it is in; the others are the same objects (${mode})`, () => {
      const parts = [];
      for (let i = 0; i < 2000; i++) parts.push(`## Part ${i}`, '', `text ${i} with *some* words`, '');
      const text = parts.join('\n');
      const model = new PreviewBlocks();
      model.update(text);
      const before = [...model.blocks];
      const edited = text.replace('text 1000 with', 'text 1000 typed with');
      const removed = model.update(edited, late);
      // The heading above is parsed again (it could have read the line) but stays.
      assert.deepEqual(removed, [before[2001]]);
      assert.equal(model.blocks.filter((b, k) => b !== before[k]).length, 1);
      assert.ok(model.done);
      check(model, edited, 'the edit');
      // Typing into a heading: the heading is made again, the paragraph above it stays.
      const titled = edited.replace('## Part 1500', '## Part many words 1500');
      assert.deepEqual(model.update(titled, late), [before[3000]]);
      assert.ok(model.done);
      check(model, titled, 'the heading typed in');
      // A blank line added above moves every block by one line without parsing any again.
      const moved = `\n${titled}`;
      assert.deepEqual(model.update(moved, late), []);
      assert.equal(model.blocks[3999], before[3999]);
      assert.equal(model.blocks[3999].start, 3999 * 2 + 1);
      check(model, moved, 'the line added');
    });
  }

  test('an edit past the parsed part parses nothing new until asked', () => {
    const model = new PreviewBlocks();
    const text = Array.from({ length: 50 }, (_, i) => `para ${i}`).join('\n\n');
    model.update(text, after(3));
    const parsed = [...model.blocks];
    assert.ok(parsed.length < 40 && !model.done);
    const edited = text.replace('para 40', 'para forty');
    // Nothing parsed is parsed again; parsing goes on by a block at most.
    assert.deepEqual(
      model.update(edited, () => true),
      [],
    );
    assert.deepEqual(model.blocks.slice(0, parsed.length), parsed);
    assert.ok(model.blocks.length <= parsed.length + 1);
    settle(model, true);
    check(model, edited, 'the rest parsed later');
  });

  test('random edits of random documents (seeded)', () => {
    let seed = 12345;
    const rand = (n) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed % n;
    };
    const PIECES = [
      '# H',
      '## H',
      'Text',
      'H',
      '===',
      '---',
      '- a',
      '  - b',
      '1. c',
      '- [ ] t',
      '> q',
      '```',
      '~~~',
      '    code',
      '| a | b |',
      '|-|-|',
      '',
      '',
      '',
      '*em* `c`',
      '[l](x.md)',
      '\t tab',
    ];
    const doc = (n) => Array.from({ length: n }, () => PIECES[rand(PIECES.length)]).join('\n');
    for (let round = 0; round < 300; round++) {
      let text = doc(5 + rand(40));
      const late = round % 2 ? true : undefined;
      const model = new PreviewBlocks();
      model.update(text, late && after(1));
      settle(model, late);
      for (let step = 0; step < 8; step++) {
        const lines = text.split('\n');
        const at = rand(lines.length + 1);
        const cut = rand(3);
        lines.splice(at, cut, ...doc(rand(3)).split('\n').slice(0, rand(3)));
        if (rand(4) === 0 && lines.length) lines[rand(lines.length)] += PIECES[rand(PIECES.length)];
        text = lines.join('\n');
        model.update(text, late && after(rand(3)));
        settle(model, late);
        check(model, text, `round ${round}, step ${step}:\n${text}`);
      }
    }
  });
});

// A table of more rows than one block holds comes in parts: the blocks kept
// edit by edit are those of a fresh parse, and with the seams between the
// parts taken out they are the whole text's render, no row lost or doubled.
describe('a long table in parts', () => {
  const ROWS = TABLE_ROWS_PER_BLOCK * 2 + 50;
  const table = ['| n | word |', '|-|-|', ...Array.from({ length: ROWS }, (_, i) => `| ${i} | w${i} |`)];
  const TEXT = ['# Rows', '', ...table, '', 'after'].join('\n');
  const SEAM = /<\/tbody><\/table><\/div><div class="table-wrap" data-line="\d+"><table><tbody>/g;
  const row = (i) => `| ${i} | w${i} |`;
  // [what, edit]: each applies to the text the one before left.
  const TABLE_EDITS = [
    ['a cell typed in the second part', (t) => t.replace(row(250), '| 250 | typed |')],
    ['the alignment changed in the header: every part follows', (t) => t.replace('|-|-|', '|:-|-:|')],
    ['a column added above', (t) => t.replace('| n | word |\n|:-|-:|', '| n | word | x |\n|:-|-:|-|')],
    ['a blank line cuts the table in its first part', (t) => t.replace(row(100), `${row(100)}\n`)],
    ['the blank line taken out again', (t) => t.replace(`${row(100)}\n\n`, `${row(100)}\n`)],
    ['rows taken out across the border of two parts', (t) => t.replace(`${row(198)}\n${row(199)}\n${row(200)}\n${row(201)}\n`, '')],
    ['the delimiter row taken out: no table at all', (t) => t.replace('|:-|-:|-|\n', '')],
    ['the delimiter row back', (t) => t.replace('| n | word | x |\n', '| n | word | x |\n|-|-|-|\n')],
    ['text typed after the table', (t) => t.replace('after', 'after all')],
  ];

  for (const [mode, late] of [
    ['parsed to the end', undefined],
    ['stopping at deadlines', true],
  ]) {
    test(`each edit gives a fresh parse's parts, the whole render when joined (${mode})`, () => {
      const model = new PreviewBlocks();
      const checkParts = (text, what) => {
        const fresh = new PreviewBlocks();
        fresh.update(text);
        assert.deepEqual(shown(model), shown(fresh), what);
        assert.equal(shown(model).join('').replace(SEAM, ''), renderMarkdown(text), `${what}: joined`);
      };
      let text = TEXT;
      model.update(text, late && after(1));
      settle(model, late);
      assert.equal(model.blocks.length, 5, 'a heading, three parts and a paragraph');
      checkParts(text, 'the first render');
      for (const [what, edit] of TABLE_EDITS) {
        text = edit(text);
        model.update(text, late && after(1));
        settle(model, late);
        checkParts(text, what);
      }
    });
  }
});

// A long list is given in parts of LIST_ITEMS_PER_BLOCK items the same way:
// an ordered list's later parts count on from where the part above stopped.
describe('a long list in parts', () => {
  const P = LIST_ITEMS_PER_BLOCK;
  const ITEMS = P * 2 + 50;
  // Only the seam between two parts of one list: a list of another kind after it stays.
  const SEAM = /<\/([uo]l)><\1(?: start="\d+")? data-line="\d+">/g;
  for (const marker of ['-', '1.']) {
    const item = (i) => `${marker} item ${i}${i % 9 === 4 ? '\n  - nested ' + i : ''}`;
    const TEXT = ['# Items', '', ...Array.from({ length: ITEMS }, (_, i) => item(i)), '', 'after'].join('\n');
    // [what, edit]: each applies to the text the one before left.
    const LIST_EDITS = [
      [
        'a word typed in an item of the second part',
        (t) => t.replace(`${marker} item ${P + Math.floor(P / 4)}\n`, `${marker} item ${P + Math.floor(P / 4)} typed\n`),
      ],
      [
        'an item added in the first part: the later parts count on from one more',
        (t) => t.replace(`${marker} item 10\n`, `${marker} item 10\n${marker} added\n`),
      ],
      ['a blank line between two items keeps one list', (t) => t.replace(`${marker} item 120\n`, `${marker} item 120\n\n`)],
      ['a heading cuts the list in its first part', (t) => t.replace(`${marker} item ${Math.floor(P / 2)}\n`, `${marker} item ${Math.floor(P / 2)}\n# Cut\n`)],
      ['the heading taken out again', (t) => t.replace('# Cut\n', '')],
      ['items taken out across the border of two parts', (t) => t.replace(`${item(P - 2)}\n${item(P - 1)}\n${item(P)}\n${item(P + 1)}\n`, '')],
      ['the first item of another kind: a list of one, then the rest', (t) => t.replace(`${marker} item 0\n`, `${marker === '-' ? '1.' : '-'} item 0\n`)],
      ['text typed after the list', (t) => t.replace('after', 'after all')],
    ];
    for (const [mode, late] of [
      ['parsed to the end', undefined],
      ['stopping at deadlines', true],
    ]) {
      test(`"${marker}" items: each edit gives a fresh parse's parts, the whole render when joined (${mode})`, () => {
        const model = new PreviewBlocks();
        const checkParts = (text, what) => {
          const fresh = new PreviewBlocks();
          fresh.update(text);
          assert.deepEqual(shown(model), shown(fresh), what);
          assert.equal(shown(model).join('').replace(SEAM, ''), renderMarkdown(text), `${what}: joined`);
          // Each later part of the ordered list starts at the number after the items above it.
          let count = 0;
          for (const html of shown(model)) {
            const start = /^<ol start="(\d+)"/.exec(html);
            if (start && count) assert.equal(Number(start[1]), count + 1, `${what}: a part's first number`);
            if (html.startsWith('<ol')) count += (html.match(/<li[^>]*>(?:<p[^>]*>)?(?:item|added)\b/g) || []).length;
            else count = 0;
          }
        };
        let text = TEXT;
        model.update(text, late && after(1));
        settle(model, late);
        assert.equal(model.blocks.length, 5, 'a heading, three parts and a paragraph');
        checkParts(text, 'the first render');
        for (const [what, edit] of LIST_EDITS) {
          const next = edit(text);
          assert.notEqual(next, text, `${what}: the edit applies`);
          text = next;
          model.update(text, late && after(1));
          settle(model, late);
          checkParts(text, what);
        }
      });
    }
  }
});

describe('changed lines of two engine snapshots', () => {
  test('edits anywhere in a long text: the lines found are the lines that differ, and the blocks follow', () => {
    let seed = 99;
    const rand = (n) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed % n;
    };
    const start = Array.from({ length: 5000 }, (_, i) => (i % 7 === 0 ? `## H${i % 50}` : i % 3 ? `line ${i}` : ''));
    let text = Text.of(start);
    const model = new PreviewBlocks();
    model.replaceLines(0, 1, snapshotLines(text, 0, text.lines));
    const INSERTS = ['x', '\n', '\n\n', '- item\n', '```\n', '# T', 'a\nb\nc', ''];
    for (let step = 0; step < 400; step++) {
      const at = rand(text.length + 1);
      const to = Math.min(text.length, at + (rand(3) ? 0 : rand(300)));
      const next = step === 200 ? Text.of(text.toString().split('\n')) : text.replace(at, to, Text.of(INSERTS[rand(INSERTS.length)].split('\n')));
      const d = changedLines(text, next);
      const a = text.toString().split('\n');
      const b = next.toString().split('\n');
      if (!d) {
        assert.deepEqual(a, b, `step ${step}: no change found`);
      } else {
        assert.deepEqual([...a.slice(0, d.from), ...b.slice(d.from, d.newTo), ...a.slice(d.oldTo)], b, `step ${step}`);
        assert.ok(a[d.from] !== b[d.from] || d.oldTo === d.from || d.newTo === d.from, `step ${step}: the first line found is changed`);
        model.replaceLines(d.from, d.oldTo, snapshotLines(next, d.from, d.newTo));
      }
      text = next;
      if (step % 50 === 49) assert.deepEqual(shown(model), renderMarkdownBlocks(text.toString()), `step ${step}`);
    }
  });
});

// A reference link in one block and its definition in another: typing the
// definition, changing its address and taking it out again remake the link.
describe('reference links follow their definitions', () => {
  test('each edit of the definition gives what a fresh parse gives', () => {
    const model = new PreviewBlocks();
    const steps = [
      'See [the docs][d].\n\nMore text.\n',
      'See [the docs][d].\n\nMore text.\n\n[d]: https://a.example\n',
      'See [the docs][d].\n\nMore text.\n\n[d]: https://b.example\n',
      'See [the docs][d].\n\nMore text.\n',
    ];
    for (const text of steps) {
      model.update(text);
      settle(model);
      const fresh = new PreviewBlocks();
      fresh.update(text);
      settle(fresh);
      assert.deepEqual(shown(model), shown(fresh));
      assert.equal(shown(model).join(''), renderMarkdown(text));
    }
    assert.ok(!shown(model).join('').includes('href'));
  });
});
