// The Markdown renderer: blocks, inline steps, heading ids, the link filter
// and the attacks a document can try; the relative path of a link.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { renderMarkdown, linkAllowed, fenceLanguage, resolveRelativePath, splitRow } from '../../web/preview/markdown.js';

const has = (html, part) => assert.ok(html.includes(part), `${part}\nnot in\n${html}`);
const lacks = (html, part) => assert.ok(!html.includes(part), `${part}\nfound in\n${html}`);

const CASES = [
  [
    'ATX and setext headings give the same id',
    '# Title\n\nTitle\n=====',
    ['<h1 id="tv-md-title" data-line="0">Title</h1>', '<h1 id="tv-md-title-1" data-line="2">Title</h1>'],
  ],
  [
    'repeated headings are numbered, punctuation only is "section"',
    '## Intro\n## Intro\n## Intro\n# !!!',
    ['id="tv-md-intro"', 'id="tv-md-intro-1"', 'id="tv-md-intro-2"', 'id="tv-md-section"'],
  ],
  ['closing hashes are dropped; setext level 2', '## A b ##\n\nC\n---', ['<h2 id="tv-md-a-b" data-line="0">A b</h2>', '<h2 id="tv-md-c" data-line="2">C</h2>']],
  ['thematic breaks', '* * *\n\n___', ['<hr data-line="0">', '<hr data-line="2">']],
  [
    'fenced code with py is python, unknown words plain',
    '```py\ndef f(): pass\n```\n~~~nothing\n<b>\n~~~',
    [
      '<pre data-line="0"><code class="lang-python"><span class="tok-keyword">def</span>',
      '<pre data-line="3"><code class="lang-plaintext">&lt;b&gt;</code></pre>',
    ],
  ],
  ['a fence runs to the end without its closer', '```js\nlet a = 1', ['<code class="lang-javascript">']],
  ['indented code is escaped, trailing blank lines dropped', '    a <b>\n\n    c\n\n', ['<pre data-line="0"><code>a &lt;b&gt;\n\nc</code></pre>']],
  [
    'blockquote with a lazy line',
    '> one\ntwo\n\nthree',
    ['<blockquote data-line="0"><p data-line="0">one\ntwo</p></blockquote>', '<p data-line="3">three</p>'],
  ],
  [
    'two ")" items are one ordered list; "-" then a number gives two lists',
    '1) a\n2) b\n- c\n3. d',
    [
      '<ol data-line="0"><li data-line="0">a</li><li data-line="1">b</li></ol>',
      '<ul data-line="2"><li data-line="2">c</li></ul>',
      '<ol start="3" data-line="3">',
    ],
  ],
  [
    'a nested task carries its own line',
    '- [ ] one\n- [x] two\n  - [X] deep',
    [
      '<li class="task" data-line="0"><input type="checkbox" class="md-task" data-task="0">one</li>',
      'data-task="1" checked',
      '<li class="task" data-line="2"><input type="checkbox" class="md-task" data-task="2" checked>deep</li>',
    ],
  ],
  ['list items separated by blank lines stay one list', '- a\n\n- b', ['<ul data-line="0"><li data-line="0">a</li><li data-line="2">b</li></ul>']],
  [
    'a table drops extra cells, fills missing ones, aligns',
    '| a | b |\n|:-:|--:|\n| 1 | 2 | 3 |\n| x \\| y |',
    [
      '<div class="table-wrap" data-line="0"><table><thead><tr><th style="text-align:center">a</th><th style="text-align:right">b</th></tr></thead>',
      '<td style="text-align:center">1</td><td style="text-align:right">2</td></tr>',
      '<td style="text-align:center">x | y</td><td style="text-align:right"></td>',
    ],
  ],
  [
    'emphasis in order',
    '***a*** **b** *c* _d_ __e__ ~~f~~ snake_case_word 2*3*4',
    ['<strong><em>a</em></strong>', '<strong>b</strong>', '<em>c</em>', '<em>d</em>', '<strong>e</strong>', '<del>f</del>', 'snake_case_word', '2*3*4'],
  ],
  ['code spans keep their text and lose one space each side', '`` a`b `` and `<i>`', ['<code>a`b</code>', '<code>&lt;i&gt;</code>']],
  ['backslash escapes and hard breaks', '\\*not em\\* a  \nb\\\nc', ['*not em*', 'a<br>\nb<br>\nc']],
  [
    'links with titles, automatic and bare links',
    '[a](other.md "T") <https://x.org/a> see https://y.org/p). and (http://z.org)',
    [
      '<a href="other.md" title="T">a</a>',
      '<a href="https://x.org/a">https://x.org/a</a>',
      '<a href="https://y.org/p">https://y.org/p</a>).',
      '(<a href="http://z.org">http://z.org</a>)',
    ],
  ],
  [
    'images carry their address in data-src only',
    '![pic](img/a.png "t") ![web](https://x/y.png)',
    ['<img data-src="img/a.png" alt="pic" title="t" loading="lazy">', '<img data-src="https://x/y.png" alt="web" loading="lazy">'],
  ],
  [
    'a link holds an image: the badge form',
    '[![build](https://ci.example/b.svg)](https://ci.example) [![logo](img/l.png "L")](docs.md)',
    [
      '<a href="https://ci.example"><img data-src="https://ci.example/b.svg" alt="build" loading="lazy"></a>',
      '<a href="docs.md"><img data-src="img/l.png" alt="logo" title="L" loading="lazy"></a>',
    ],
  ],
  [
    'a link holds a refused image as its alt text',
    '[![x](javascript:y)](ok.md) [a ![b](c.png) d](e.md)',
    ['<a href="ok.md">x</a>', '<a href="e.md">a <img data-src="c.png" alt="b" loading="lazy"> d</a>'],
  ],
  ['link text is formatted later', '[**b**](a.md)', ['<a href="a.md"><strong>b</strong></a>']],
  ['CR LF and lone CR are line ends', 'a\r\n\r\nb\rc', ['<p data-line="0">a</p>', '<p data-line="2">b\nc</p>']],
];

describe('renderMarkdown', () => {
  for (const [name, text, parts] of CASES) {
    test(name, () => {
      const html = renderMarkdown(text);
      for (const p of parts) has(html, p);
    });
  }

  test('every top-level block carries its source line', () => {
    const html = renderMarkdown('# h\n\npara\n\n- a\n\n> q\n\n---\n\n```\nx\n```\n\n|a|\n|-|\n|1|');
    const lines = [...html.matchAll(/<(h1|p|ul|blockquote|hr|pre|div) [^>]*data-line="(\d+)"/g)].map((m) => [m[1], Number(m[2])]);
    assert.deepEqual(lines.filter(([t]) => t !== 'p' || true).slice(0, 8), [
      ['h1', 0],
      ['p', 2],
      ['ul', 4],
      ['blockquote', 6],
      ['p', 6],
      ['hr', 8],
      ['pre', 10],
      ['div', 14],
    ]);
  });
});

const ATTACKS = [
  [
    'raw html is text',
    '<img src=x onerror="alert(1)"><script>alert(1)</script>',
    ['&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&lt;script&gt;'],
    ['<img src', '<script'],
  ],
  ['a script address shows only the text', '[x](javascript:alert(1)) [y](JavaScript:alert(1)) [z](JAVASCRIPT:x)', ['x', 'y', 'z'], ['href', 'javascript']],
  ['an image with a script address shows its alt', '![alt](javascript:alert(1)) ![d](data:image/png;base64,AAAA)', ['alt', 'd'], ['<img']],
  ['a tab inside the scheme is refused', '<java\tscript:alert(1)> [a](<java\tscript:x>)', [], ['href']],
  ['network paths are refused', '[a](//evil.example/x) [b](\\\\\\\\evil\\\\x) [c](/\\\\evil/x)', ['a', 'b', 'c'], ['href']],
  [
    'a quote in a bare address stays inside href',
    'see https://x.org/"onmouseover="alert',
    ['href="https://x.org/&quot;onmouseover=&quot;alert"'],
    ['" onmouseover'],
  ],
  ['a quote in a title is escaped', '[a](b.md "x&quot; onclick=&quot;y")', ['title="x&amp;quot; onclick=&amp;quot;y"'], ['" onclick']],
  ['the placeholder marker in the text names no piece', '`code` \uE0000\uE001 [a](b.md) \uE0001\uE001', ['&#xE000;0&#xE001;', '&#xE000;1&#xE001;'], []],
  [
    'a bare address ends where a finished piece begins',
    'http://x/"a<https://y.org/>b `c`http://z/',
    ['<a href="http://x/&quot;a">', '<a href="https://y.org/">https://y.org/</a>b', '<code>c</code>http://z/'],
    ['&quot;a<a', 'href="http://z/"'],
  ],
  ['other schemes in automatic links are text', '<vbscript:x> <file:///etc/passwd>', ['&lt;vbscript:x&gt;'], ['href']],
];

describe('attacks', () => {
  for (const [name, text, wanted, banned] of ATTACKS) {
    test(name, () => {
      const html = renderMarkdown(text);
      for (const p of wanted) has(html, p);
      for (const p of banned) lacks(html.toLowerCase(), p.toLowerCase());
    });
  }

  test('10,000 nested quotes render without overflowing the stack', () => {
    const html = renderMarkdown('>'.repeat(10000) + ' deep');
    has(html, 'deep');
    assert.ok((html.match(/<blockquote/g) || []).length <= 101);
  });

  test('long runs of markers render in about linear time', () => {
    for (const ch of ['*', '_', '[', '`', '![', '~']) {
      const t0 = performance.now();
      renderMarkdown(ch.repeat(20000));
      // a generous bound: a quadratic pass over 20,000 would take many seconds
      assert.ok(performance.now() - t0 < 5000, ch);
    }
  });
});

describe('link filter', () => {
  const table = [
    ['http://x', true],
    ['HTTPS://x', true],
    ['mailto:a@b', true],
    ['other.md', true],
    ['#top', true],
    ['../a/b.png', true],
    ['javascript:1', false],
    [' javascript:1', false],
    ['java\tscript:1', false],
    ['java\nscript:1', false],
    ['data:x', false],
    ['//host/x', false],
    ['\\\\host\\x', false],
    ['/\\host', false],
    ['c:/x', false],
    ['file:///x', false],
  ];
  for (const [address, ok] of table) test(JSON.stringify(address), () => assert.equal(linkAllowed(address), ok));
});

test('fence languages', () => {
  const want = {
    py: 'python',
    js: 'javascript',
    sh: 'shell',
    JSON: 'json',
    text: 'plaintext',
    '': 'plaintext',
    'nothing x': 'plaintext',
    'python extra': 'python',
  };
  for (const [info, lang] of Object.entries(want)) assert.equal(fenceLanguage(info), lang, info);
});

test('table rows split at unescaped pipes', () => {
  assert.deepEqual(splitRow('| a | b \\| c |'), ['a', 'b | c']);
  assert.deepEqual(splitRow('a|b'), ['a', 'b']);
});

describe('resolveRelativePath', () => {
  const table = [
    ['img/a.png', ['docs'], ['docs', 'img', 'a.png']],
    ['./x%20y.md#part', ['docs'], ['docs', 'x y.md']],
    ['a.md?v=1', [], ['a.md']],
    ['../up.md', ['docs', 'sub'], ['docs', 'up.md']],
    ['../../x.md', ['docs'], null],
    ['bad%E0%A4', ['d'], ['d', 'bad%E0%A4']],
    ['%2Fetc%2Fpasswd', ['d'], null],
    ['#only', ['d'], null],
    ['', ['d'], null],
  ];
  for (const [address, folder, want] of table)
    test(`${address} from ${folder.join('/') || 'the root'}`, () => assert.deepEqual(resolveRelativePath(folder, address), want));
  test('no folder, no path', () => assert.equal(resolveRelativePath(null, 'a.md'), null));
});

// What real READMEs hold: lists indented by two or three spaces, code spans
// with backslashes, reference links and character references. Each case is
// [what, Markdown, the whole expected markup].
const README_CASES = [
  [
    'a list indented by two spaces keeps its items siblings',
    '  * a\n  * b\n  * c',
    '<ul data-line="0"><li data-line="0">a</li><li data-line="1">b</li><li data-line="2">c</li></ul>',
  ],
  ['a list indented by three spaces too', '   - a\n   - b', '<ul data-line="0"><li data-line="0">a</li><li data-line="1">b</li></ul>'],
  [
    'a sub-list indented four under "- " keeps its items siblings',
    '- a\n    - b\n    - c\n- d',
    '<ul data-line="0"><li data-line="0"><p data-line="0">a</p><ul data-line="1"><li data-line="1">b</li><li data-line="2">c</li></ul></li><li data-line="3">d</li></ul>',
  ],
  ['a code span shows its backslashes', '`\\d+\\.\\d+`', '<p data-line="0"><code>\\d+\\.\\d+</code></p>'],
  ['a code span may end in a backslash', 'at `C:\\` now', '<p data-line="0">at <code>C:\\</code> now</p>'],
  ['an escaped backtick opens no code span; escapes outside spans still work', '\\`a\\* `b`', '<p data-line="0">`a* <code>b</code></p>'],
  [
    'full, collapsed and shortcut reference links; the definition lines vanish',
    'see [the site][s], [s][] and [S].\n\n[s]: https://example.com "T"',
    '<p data-line="0">see <a href="https://example.com" title="T">the site</a>, <a href="https://example.com" title="T">s</a> and <a href="https://example.com" title="T">S</a>.</p>',
  ],
  [
    'a reference image and an address in angle brackets',
    '![logo][l]\n\n[l]: <img/logo.png>',
    '<p data-line="0"><img data-src="img/logo.png" alt="logo" loading="lazy"></p>',
  ],
  ['a reference with no definition stays text', '[a][nope] and [b]', '<p data-line="0">[a][nope] and [b]</p>'],
  ['a reference to a script address shows only its text', '[x][bad] ![y][bad]\n\n[bad]: javascript:alert(1)', '<p data-line="0">x y</p>'],
  [
    'a definition inside a fence is code, not a definition',
    '[k]\n\n```\n[k]: https://a.example\n```',
    '<p data-line="0">[k]</p><pre data-line="2"><code class="lang-plaintext">[k]: https://a.example</code></pre>',
  ],
  [
    'character references become characters; unknown names stay',
    '&lt;input&gt; &copy; &#65;&#x42; &bogus; a & b',
    '<p data-line="0">&lt;input&gt; © AB &amp;bogus; a &amp; b</p>',
  ],
  ['a code span keeps a reference as written', '`&lt;`', '<p data-line="0"><code>&amp;lt;</code></p>'],
];

describe('Markdown as real READMEs write it', () => {
  for (const [what, text, want] of README_CASES) test(what, () => assert.equal(renderMarkdown(text), want));
});
