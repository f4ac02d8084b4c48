// Markup for printing and HTML export: escaping, token spans, line numbers,
// the allow-lists for skin colours and fonts, the size limit, file names.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  MAX_HIGHLIGHT_CHARS,
  PRINT_COLORS,
  escapeHtml,
  safeColor,
  safeFont,
  highlightLines,
  codeBlock,
  htmlStyles,
  toHtml,
  printStyles,
  printHtml,
  PRINT_CLEANUP_MS,
  colorsFromCss,
  htmlOptions,
  exportFileName,
  DEFAULT_FONT,
} from '../../web/viewers/printexport-core.js';

describe('escaping and allow-lists', () => {
  test('escapeHtml', () => {
    assert.equal(escapeHtml('<a href="x">&amp;</a>'), '&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;');
  });

  const colors = [
    ['#ff0000', '#ff0000'],
    [' rgb(1, 2, 3) ', 'rgb(1, 2, 3)'],
    ['hsl(10 50% 40%)', 'hsl(10 50% 40%)'],
    ['var(--x)', 'var(--x)'],
    ['red;}body{x:y', null],
    ['red}', null],
    ['url("x")', null],
    ['', null],
    ['   ', null],
    ['red</style>', null],
    [42, null],
  ];
  for (const [value, want] of colors) test(`safeColor ${JSON.stringify(value)}`, () => assert.equal(safeColor(value), want));

  test('safeFont keeps names, drops what could end a rule', () => {
    assert.equal(safeFont("'Fira Code', monospace"), "'Fira Code', monospace");
    assert.equal(safeFont('x;}</style><script>'), 'xstylescript');
    assert.equal(safeFont(';{}'), DEFAULT_FONT);
    assert.equal(safeFont(undefined), DEFAULT_FONT);
  });
});

describe('highlighted lines', () => {
  test('tokens of a coloured type get spans, others stay plain, text is escaped', () => {
    const [line] = highlightLines('let a = "<b>"; // x & y', 'javascript', { keyword: '#00f', string: '#0a0' });
    assert.match(line, /^<span class="t-keyword">let<\/span> a = <span class="t-string">&quot;&lt;b&gt;&quot;<\/span>;/);
    assert.ok(line.includes('// x &amp; y'), 'the comment has no colour, so no span');
    assert.ok(!line.includes('t-comment'));
  });

  test('CR LF, CR and LF all end lines', () => {
    assert.deepEqual(highlightLines('a\r\nb\rc\nd', 'plaintext', {}), ['a', 'b', 'c', 'd']);
  });

  test('8,000,000 characters are highlighted, 8,000,001 are only escaped', () => {
    const line = 'let x = 1;\n';
    const body = line.repeat(Math.floor(MAX_HIGHLIGHT_CHARS / line.length));
    const at = body + ' '.repeat(MAX_HIGHLIGHT_CHARS - body.length);
    assert.equal(at.length, MAX_HIGHLIGHT_CHARS);
    const colours = { keyword: '#00f' };
    const hl = highlightLines(at, 'javascript', colours);
    assert.equal(hl[0], '<span class="t-keyword">let</span> x = 1;');
    const over = highlightLines(at + '<', 'javascript', colours);
    assert.equal(over[0], 'let x = 1;');
    assert.ok(!over.some((l) => l.includes('t-')));
    assert.equal(over.at(-1), ' '.repeat(MAX_HIGHLIGHT_CHARS - body.length) + '&lt;');
  });
});

describe('code block and page', () => {
  test('line numbers of 120 lines are padded to three', () => {
    const text = Array.from({ length: 120 }, (_, i) => `l${i}`).join('\n');
    const block = codeBlock(text, { language: 'plaintext', lineNumbers: true, colors: {} });
    const lines = block.split('\n');
    assert.equal(lines[0], '<pre class="tv-code"><span class="ln">  1</span>l0');
    assert.equal(lines[119], '<span class="ln">120</span>l119');
    assert.equal(lines[120], '</pre>');
    assert.equal(codeBlock('x', {}), '<pre class="tv-code">x\n</pre>');
  });

  test('a hostile text and skin colour stay text and are dropped', () => {
    const html = toHtml('</pre><script>x</script>&amp;', {
      title: '<title>"t"',
      language: 'html',
      lineNumbers: false,
      tabSize: 4,
      colors: { tag: 'red;}body{x:y', string: '#0a0' },
      fg: 'red;}body{x:y',
      bg: '#101010',
      dim: '#999',
    });
    assert.ok(html.includes('&lt;/pre&gt;&lt;script&gt;x&lt;/script&gt;&amp;amp;'));
    assert.equal(html.match(/<script/g), null);
    assert.equal(html.match(/<\/pre>/g).length, 1);
    assert.ok(!html.includes('x:y'), 'the unsafe colour is nowhere');
    assert.ok(!html.includes('t-tag'), 'its type gets no rule and its tokens no span');
    assert.ok(html.includes('<title>&lt;title&gt;&quot;t&quot;</title>'));
    assert.ok(html.includes('body { margin: 0; background: #101010; color: #000; }'), 'fg falls back to the default');
    assert.ok(html.startsWith('<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n'));
    assert.ok(html.includes('<meta name="generator" content="Torvane">'));
    assert.ok(html.endsWith('</body>\n</html>\n'));
  });

  test('style sheet rules', () => {
    const css = htmlStyles({ tabSize: 2, colors: { comment: '#777', keyword: 'bad;' }, font: 'Iosevka' });
    assert.ok(css.includes('tab-size: 2; -moz-tab-size: 2;'));
    assert.ok(css.includes('font-family: Iosevka;'));
    assert.ok(css.includes('.t-comment { color: #777; }'));
    assert.ok(!css.includes('.t-keyword {'));
    assert.ok(css.includes('.tv-code .ln { display: inline-block; min-width: 4ch;') && css.includes('color: #888;'));
    const print = css.slice(css.indexOf('@media print'));
    assert.ok(print.startsWith('@media print { body { background: #fff; color: #1f2328; } .tv-code { padding: 0; } .tv-code .ln { color: #8c959f; }'), print);
    assert.ok(
      print.includes(`.t-comment { color: ${PRINT_COLORS.comment}; }`) && !print.includes('.t-keyword'),
      "printed, the skin's light colours give way to the print palette",
    );
    assert.ok(htmlStyles({ tabSize: '8; x' }).includes('tab-size: 4;'));
  });

  test('print styles are scoped to the container, without the body rule', () => {
    const css = printStyles({ colors: PRINT_COLORS });
    assert.ok(!/^body /m.test(css));
    assert.ok(css.includes('#tv-print .tv-code {') && css.includes('#tv-print .tv-code .ln {'));
    assert.ok(css.includes('#tv-print .t-keyword { color: #0b5cad; }'));
    assert.ok(!/(^|[^ ])\.t-/m.test(css.replace(/#tv-print \.t-/g, '')));
    assert.ok(css.includes('#tv-print { display: none; }'));
    assert.ok(css.includes('body > *:not(#tv-print) { display: none !important; }'));
  });
});

describe('options and names', () => {
  test('colorsFromCss reads the skin variables with fallbacks', () => {
    const vars = { '--tok-keyword': ' #abc ', '--tok-string': '', '--fg': '#eee', '--bg': '#111' };
    const got = colorsFromCss({}, () => ({ getPropertyValue: (n) => vars[n] ?? '' }));
    assert.deepEqual(got, { colors: { keyword: '#abc' }, fg: '#eee', bg: '#111', dim: '#7f949f' });
    assert.deepEqual(colorsFromCss(null), { colors: {}, fg: '#dcd5c4', bg: '#0b151c', dim: '#7f949f' });
  });

  test('print options use the print palette on white; export the skin', () => {
    const doc = { name: 'a.js', language: 'javascript' };
    const print = htmlOptions(doc, true, { lineNumbers: true, tabSize: 2 });
    assert.deepEqual(
      [print.title, print.language, print.lineNumbers, print.tabSize, print.fg, print.bg, print.dim],
      ['a.js', 'javascript', true, 2, '#1f2328', '#ffffff', '#8c959f'],
    );
    assert.deepEqual(print.colors, PRINT_COLORS);
    const exp = htmlOptions(doc, false, {}, () => ({ colors: { key: '#1' }, fg: '#2', bg: '#3', dim: '#4' }));
    assert.deepEqual([exp.colors, exp.fg, exp.lineNumbers], [{ key: '#1' }, '#2', false]);
  });

  const names = [
    ['notes.md', 'notes.html'],
    ['archive.tar.gz', 'archive.tar.html'],
    ['Untitled', 'Untitled.html'],
    ['', 'untitled.html'],
    ['.bashrc', '.bashrc.html'],
    ['..x', '..x.html'],
    ['.config.json', '.config.html'],
    ['Makefile', 'Makefile.html'],
  ];
  for (const [name, want] of names) test(`export name of "${name}"`, () => assert.equal(exportFileName(name), want));
});

// Just enough of a document for the print container: elements, text nodes,
// ids, removal and the window's events and timers.
function fakeWindow() {
  const make = (tag) => {
    const el = {
      tagName: tag,
      id: '',
      className: '',
      children: [],
      parent: null,
      _text: '',
      appendChild(child) {
        child.parent = el;
        el.children.push(child);
        return child;
      },
      remove() {
        if (el.parent) el.parent.children = el.parent.children.filter((c) => c !== el);
        el.parent = null;
      },
      set textContent(v) {
        el._text = String(v);
        el.children = [];
      },
      get textContent() {
        return el._text + el.children.map((c) => c.textContent).join('');
      },
    };
    return el;
  };
  const body = make('body');
  const find = (el, id) => (el.id === id ? el : el.children.map((c) => find(c, id)).find(Boolean) || null);
  const listeners = new Map();
  const timers = [];
  const win = {
    document: {
      body,
      createElement: make,
      createTextNode: (t) => ({ textContent: String(t), children: [], nodeType: 3 }),
      getElementById: (id) => find(body, id),
    },
    addEventListener: (name, fn) => listeners.set(name, [...(listeners.get(name) || []), fn]),
    removeEventListener: (name, fn) =>
      listeners.set(
        name,
        (listeners.get(name) || []).filter((f) => f !== fn),
      ),
    fire: (name) => (listeners.get(name) || []).slice().forEach((fn) => fn()),
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    listeners,
    timers,
  };
  return win;
}

describe('printHtml', () => {
  const opts = { language: 'javascript', lineNumbers: true, colors: { keyword: '#00f', tag: 'red;}x' } };

  test('the container holds scoped styles and the text as text; afterprint removes it', async () => {
    const win = fakeWindow();
    let printed = 0;
    await printHtml('let a = "</pre><script>x</script>";\nb', opts, win, async () => {
      printed++;
      const box = win.document.getElementById('tv-print');
      assert.ok(box, 'the container is there while printing');
      const [style, block] = box.children;
      assert.match(style.textContent, /#tv-print \.t-keyword \{ color: #00f; \}/);
      const pre = block.children[0];
      assert.deepEqual([pre.tagName, pre.className], ['pre', 'tv-code']);
      assert.equal(pre.textContent, '1let a = "</pre><script>x</script>";\n2b\n');
      assert.ok(pre.children.some((c) => c.className === 't-keyword' && c.textContent === 'let'));
      assert.ok(!pre.children.some((c) => c.tagName === 'script'));
    });
    assert.equal(printed, 1);
    assert.equal(win.timers[0].ms, PRINT_CLEANUP_MS);
    win.fire('afterprint');
    assert.equal(win.document.getElementById('tv-print'), null);
    assert.equal(win.listeners.get('afterprint').length, 0);
  });

  test('printing twice leaves one container; a failed print leaves none', async () => {
    const win = fakeWindow();
    await printHtml('a', opts, win, async () => {});
    await printHtml('b', opts, win, async () => {});
    assert.equal(win.document.body.children.filter((c) => c.id === 'tv-print').length, 1);
    win.timers.forEach((t) => t.fn());
    assert.equal(win.document.getElementById('tv-print'), null);
    await assert.rejects(
      printHtml('c', opts, win, async () => {
        throw new Error('This web view is not in a window');
      }),
      /not in a window/,
    );
    assert.equal(win.document.getElementById('tv-print'), null);
  });
});
