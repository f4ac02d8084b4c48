// The guide's Markdown renderer and its manual: blocks, inline marks, links
// that may and may not become links, heading ids, and the manual's sections.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { renderGuideMarkdown, renderInline, slugOf } from '../../web/help/guide-markdown.js';
import { MANUALS } from '../../web/help/guide-manual.js';

describe('inline text', () => {
  const CASES = [
    ['plain <b> & "q"', 'plain &lt;b&gt; &amp; &quot;q&quot;'],
    ['a `x <y> **z**` b', 'a <code>x &lt;y&gt; **z**</code> b'],
    ['**bold** and *it*', '<strong>bold</strong> and <em>it</em>'],
    ['snake*case*word', 'snake*case*word'],
    ['[site](https://e.org/a?b=1)', '<a href="https://e.org/a?b=1" target="_blank" rel="noopener noreferrer">site</a>'],
    ['[top](#keys)', '<a href="#keys">top</a>'],
    ['[rel](docs/a-b.md)', '<a href="docs/a-b.md">rel</a>'],
    ['[bad](javascript:alert(1))', '[bad](javascript:alert(1))'],
    ['[x](data:text/html,hi)', '[x](data:text/html,hi)'],
    ['[q](https://e.org/"onmouseover=x)', '<a href="https://e.org/&quot;onmouseover=x" target="_blank" rel="noopener noreferrer">q</a>'],
  ];
  for (const [input, expected] of CASES) {
    test(JSON.stringify(input), () => assert.equal(renderInline(input), expected));
  }
});

describe('blocks', () => {
  test('headings take their anchor or a slug, and a repeated id gets -2, -3', () => {
    const { html, headings } = renderGuideMarkdown('## Café *Crème* {#cafe}\n## Same\n## Same\n## Same\n# !!!');
    assert.deepEqual(
      headings.map((h) => h.id),
      ['cafe', 'same', 'same-2', 'same-3', 'section'],
    );
    assert.match(html, /^<h2 id="cafe">Café <em>Crème<\/em><\/h2>/);
    assert.equal(slugOf('Ünïcode [Link](x) `code`'), 'unicode-link-code');
  });

  test('code blocks, rules, notes, lists with continuations, figures and paragraphs', () => {
    const md = [
      '```',
      '<script>x</script>',
      '```',
      '---',
      '> one',
      '>',
      '> two',
      '- a',
      '  more',
      '- b',
      '1. x',
      '2. y',
      '![A cat](cat.png)',
      'para one',
      'still one',
      '',
      'two',
    ].join('\r\n');
    const { html } = renderGuideMarkdown(md, { image: (src) => `img/${src}` });
    assert.equal(
      html,
      [
        '<pre><code>&lt;script&gt;x&lt;/script&gt;</code></pre>',
        '<hr>',
        '<div class="note"><p>one</p><p>two</p></div>',
        '<ul><li>a more</li><li>b</li></ul>',
        '<ol><li>x</li><li>y</li></ol>',
        '<figure><img src="img/cat.png" alt="A cat" loading="lazy"><figcaption>A cat</figcaption></figure>',
        '<p>para one still one</p>',
        '<p>two</p>',
      ].join('\n'),
    );
  });

  test('tables: escaped bars, a header only when it has text, no header without the dash row', () => {
    assert.equal(
      renderGuideMarkdown('| Keys | What |\n|:--|--:|\n| a \\| b | `\\|` |').html,
      '<div class="table-wrap"><table><thead><tr><th>Keys</th><th>What</th></tr></thead><tbody><tr><td>a | b</td><td><code>|</code></td></tr></tbody></table></div>',
    );
    assert.equal(
      renderGuideMarkdown('| | |\n|--|--|\n| x | y |').html,
      '<div class="table-wrap"><table><tbody><tr><td>x</td><td>y</td></tr></tbody></table></div>',
    );
    assert.equal(renderGuideMarkdown('| x | y |').html, '<div class="table-wrap"><table><tbody><tr><td>x</td><td>y</td></tr></tbody></table></div>');
  });
});

test('the manual has every section in order, and its key table lists the defaults', () => {
  const ORDER = [
    'screen',
    'files',
    'workspace',
    'spell',
    'outline',
    'tabs',
    'split',
    'editing',
    'bookmarks',
    'minimap',
    'languages',
    'lines',
    'search',
    'goto',
    'macros',
    'snippets',
    'command-bar',
    'lsp',
    'session',
    'reload',
    'git',
    'engine',
    'findinfiles',
    'encoding',
    'editorconfig',
    'history',
    'compare',
    'mdpreview',
    'hugefile',
    'hex',
    'table',
    'text-tools',
    'tools',
    'settings',
    'skin-designer',
    'skin-gallery',
    'skins',
    'zoom',
    'interface-language',
    'presets',
    'npp-import',
    'keys',
    'associations',
    'portable',
    'help',
    'legal',
  ];
  const { headings, html } = renderGuideMarkdown(MANUALS.en);
  assert.deepEqual(
    headings.filter((h) => h.level === 2).map((h) => h.id),
    ORDER,
  );
  assert.match(html, /<td>Ctrl\+S \/ F2<\/td><td>Save<\/td>/);
  assert.match(html, /<td>F10<\/td><td>Skin<\/td>/);
  assert.doesNotMatch(html, /<script|javascript:/i);
});
