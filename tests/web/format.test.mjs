// Format, minify and unminify: tables of cases, then the proof on real code
// that nothing but white space and comments changes (esbuild's whitespace
// minifier for JavaScript, Python's own syntax tree for Python).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { transformSync } from 'esbuild';

import { formatCode, formatCodeAsync, formatterFamily, clampIndent } from '../../web/format/formatter.js';
import { minifyCode, unminifyCode } from '../../web/format/minify.js';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');

describe('formatter families', () => {
  test('each language has its family; ruby is plain', () => {
    const want = {
      javascript: 'braces',
      json: 'braces',
      css: 'braces',
      perl: 'braces',
      r: 'braces',
      html: 'html',
      xml: 'html',
      python: 'python',
      php: 'php',
      ruby: 'plain',
      yaml: 'plain',
      markdown: 'plain',
    };
    for (const [lang, family] of Object.entries(want)) assert.equal(formatterFamily(lang), family, lang);
  });
  test('indent width is rounded and clamped to 1..16', () => {
    assert.deepEqual([0, 1.6, 4, 40, NaN].map(clampIndent), [1, 2, 4, 16, 4]);
  });
});

const FORMAT_CASES = [
  ['an empty document stays empty', '', 'javascript', ''],
  ['one line gets one final LF', 'a()', 'javascript', 'a()\n'],
  ['trailing white space of the whole goes', 'a()\n\n\n  \n', 'javascript', 'a()\n'],
  ['"} else {" is one level out, the next line one in', 'if (a) {\nb();\n} else {\nc();\n}', 'javascript', 'if (a) {\n    b();\n} else {\n    c();\n}\n'],
  ['brackets in strings and after // change nothing', 'f("}", \'{\'); // }\ng();', 'javascript', 'f("}", \'{\'); // }\ng();\n'],
  ['a block comment over lines hides its brackets', '/* {\n{ */\nx();', 'c', '/* {\n{ */\nx();\n'],
  [
    'regex literals count as strings',
    'var a = /^[^{]+\\{/;\nvar b = /^\\/\\//;\nif (x) {\ny();\n}',
    'javascript',
    'var a = /^[^{]+\\{/;\nvar b = /^\\/\\//;\nif (x) {\n    y();\n}\n',
  ],
  [
    'lines begun inside a template literal stay as they were',
    'if (a) {\nx = `one\n   two {  \n`;\n}',
    'javascript',
    'if (a) {\n    x = `one\n   two {  \n`;\n}\n',
  ],
  ['a css address is no comment', 'a {\nb: url(http://x/y.png) { ;\n}\nc {\n}', 'css', 'a {\n    b: url(http://x/y.png) { ;\n    }\n    c {\n    }\n'],
  ['indent 2 and tabs in the input', 'f() {\n\t\tg();\n}', 'java', 'f() {\n  g();\n}\n', 2],
  [
    'html: open and close on one line keeps the level; br and img never raise it',
    '<div>\n<p>a</p>\n<br>\n<img src="x">\n<hr/>\n</div>',
    'html',
    '<div>\n    <p>a</p>\n    <br>\n    <img src="x">\n    <hr/>\n</div>\n',
  ],
  [
    'html: a script body is one level deeper and not re-indented by braces',
    '<script>\nif (a) {\nb();\n}\n</script>\n<p>x</p>',
    'html',
    '<script>\n    if (a) {\n    b();\n    }\n</script>\n<p>x</p>\n',
  ],
  [
    'html: lines inside pre stay as they were',
    '<div>\n<pre>\n  a  \n    b\n</pre>\n<p>c</p>\n</div>',
    'html',
    '<div>\n    <pre>\n  a  \n    b\n</pre>\n    <p>c</p>\n</div>\n',
  ],
  ['html: comments and doctype change nothing', '<!doctype html>\n<!-- <div> -->\n<p>a</p>', 'html', '<!doctype html>\n<!-- <div> -->\n<p>a</p>\n'],
  [
    'php alternative syntax: if raises, else is one out, endif closes',
    '<?php if ($a): ?>\n<p>x</p>\n<?php else: ?>\n<p>y</p>\n<?php endif; ?>\n<p>z</p>',
    'php',
    '<?php if ($a): ?>\n    <p>x</p>\n<?php else: ?>\n    <p>y</p>\n<?php endif; ?>\n<p>z</p>\n',
  ],
  ['php code with braces', '<?php\nfunction f() {\nreturn 1; # }\n}\n?>', 'php', '<?php\nfunction f() {\n    return 1; # }\n}\n?>\n'],
  [
    'python: a docstring closed later, then a colon opens a block',
    'def f():\n  """doc\n   more""" if 0 else 1\n  if x:\n   y()\n  z()\n',
    'python',
    'def f():\n    """doc\n   more""" if 0 else 1\n    if x:\n        y()\n    z()\n',
  ],
  [
    'python: block ends follow the input',
    'class A:\n  def f(self):\n    return 1\n  x = 2\ny = 3\n',
    'python',
    'class A:\n    def f(self):\n        return 1\n    x = 2\ny = 3\n',
  ],
  [
    'python: else and except line up with their opener',
    'if a:\n b()\nelse:\n c()\ntry:\n d()\nexcept E:\n pass\n',
    'python',
    'if a:\n    b()\nelse:\n    c()\ntry:\n    d()\nexcept E:\n    pass\n',
  ],
  [
    'python: a header over several lines opens its block at its end',
    'def f(a,\n      b):\n  return a\nx = 1\n',
    'python',
    'def f(a,\n    b):\n    return a\nx = 1\n',
  ],
  ['ruby keeps its lines, trailing white space gone', 'def f  \n  1\nend', 'ruby', 'def f\n  1\nend\n'],
];

describe('formatCode', () => {
  for (const [name, text, lang, want, indent] of FORMAT_CASES) {
    test(name, () => assert.equal(formatCode(text, lang, indent ?? 4), want));
  }

  test('the asynchronous formatter reports every 256 lines and the last, and gives the same text', async () => {
    const text = Array.from({ length: 600 }, (_, i) => (i % 3 ? '{' : '}')).join('\n');
    const calls = [];
    const out = await formatCodeAsync(text, 'javascript', 4, (done, total) => {
      calls.push([done, total]);
      return true;
    });
    assert.deepEqual(calls, [
      [256, 600],
      [512, 600],
      [600, 600],
    ]);
    assert.equal(out, formatCode(text, 'javascript', 4));
  });

  test('a progress answer of false cancels', async () => {
    const text = 'a\n'.repeat(1000);
    let calls = 0;
    const out = await formatCodeAsync(text, 'c', 4, () => ++calls < 2);
    assert.equal(out, null);
    assert.equal(calls, 2);
  });
});

const MINIFY_CASES = [
  ['json with comments becomes compact json', '{ "a": 1, // one\n  /* two */ "b": [1, 2] }', 'jsonc', '{"a":1,"b":[1,2]}'],
  [
    'json tokens are copied: big numbers, escapes, repeated keys',
    '{ "n": 12345678901234567890, "s": "\\u0041\\/", "n": 1.0e2 }',
    'json',
    '{"n":12345678901234567890,"s":"\\u0041\\/","n":1.0e2}',
  ],
  ['invalid json gets the remover', '{ a: 1, // c\n }', 'json', '{ a: 1, }'],
  ['markdown is never minified', '# a\n\n  b  ', 'markdown', '# a\n\n  b  '],
  [
    'javascript keeps line ends, strings and regexes',
    'var a = "x  // y";  // c\nvar r = /\\/\\/ */g; /* b */\nreturn a',
    'javascript',
    'var a = "x  // y";\nvar r = /\\/\\/ */g;\nreturn a',
  ],
  ['css: line ends are plain white space and "//" is no comment', 'a {\n  b: url(http://x/y.png); /* c */\n}\n', 'css', 'a { b: url(http://x/y.png); }'],
  ['python keeps the indentation after a line break', 'def f():\n    # c\n    return """a  #  b"""  # x\n', 'python', 'def f():\n    return """a  #  b"""'],
  ['lua block comments go whole before line comments', 'a = 1 --[[ x\ny ]] b = 2 -- z', 'lua', 'a = 1 b = 2'],
  ['batch rem only as a word', 'set remote=1\nrem note\n:: also\necho x', 'batch', 'set remote=1\necho x'],
  ['shell "#" inside a word is no comment', 'echo $# ${#a} # c\nx=1', 'shell', 'echo $# ${#a}\nx=1'],
  ['html comments go, markup stays', '<p>a  <!-- b -->\n  c</p>', 'html', '<p>a\nc</p>'],
];

describe('minifyCode', () => {
  for (const [name, text, lang, want] of MINIFY_CASES) test(name, () => assert.equal(minifyCode(text, lang), want));
});

const UNMINIFY_CASES = [
  [
    'json is written indented with one final LF',
    '{"a":[1,2],"b":{},"c":{"d":12345678901234567890}}',
    'json',
    2,
    '{\n  "a": [\n    1,\n    2\n  ],\n  "b": {},\n  "c": {\n    "d": 12345678901234567890\n  }\n}\n',
  ],
  [
    'code breaks after ";" outside brackets and after braces',
    'function f(){for(;;){a();b()}}',
    'javascript',
    4,
    'function f(){\n    for(;;){\n        a();\n        b()}\n}\n',
  ],
  ['strings and regexes are not broken', 'a("{;}");b=/[;{]/;', 'javascript', 4, 'a("{;}");\nb=/[;{]/;\n'],
  ['markup breaks between tags', '<div><p>x</p><br><span>y</span></div>', 'html', 4, '<div>\n    <p>x</p>\n    <br>\n    <span>y</span>\n</div>\n'],
  ['markup is not broken inside a quoted attribute', '<a title="x><y">z</a>', 'html', 4, '<a title="x><y">z</a>\n'],
];

describe('unminifyCode', () => {
  for (const [name, text, lang, indent, want] of UNMINIFY_CASES) test(name, () => assert.equal(unminifyCode(text, lang, indent), want));
});

// Real code: what is left after esbuild's whitespace minifier must not change.
describe('real JavaScript keeps its meaning', () => {
  const files = [];
  const cm = path.join(root, 'node_modules/@codemirror');
  if (existsSync(cm))
    for (const d of readdirSync(cm)) {
      const f = path.join(cm, d, 'dist/index.js');
      if (existsSync(f)) files.push(f);
    }
  for (const f of ['/usr/share/javascript/jquery/jquery.js', '/usr/share/javascript/jquery/jquery.min.js']) if (existsSync(f)) files.push(f);
  const ws = (s) => transformSync(s, { minifyWhitespace: true, legalComments: 'none', loader: 'js' }).code;
  for (const f of files) {
    test(path.relative(root, f).replace(/^\.\.\/\.\.\//, '/'), () => {
      const src = readFileSync(f, 'utf8');
      const want = ws(src);
      assert.equal(ws(formatCode(src, 'javascript')), want, 'format');
      assert.equal(ws(minifyCode(src, 'javascript')), want, 'minify');
      assert.equal(ws(unminifyCode(src, 'javascript')), want, 'unminify');
    });
  }
});

// Python's syntax tree of the standard library survives Format and Minify.
const PY_DIR = ['/usr/lib/python3.11', '/usr/lib/python3.12', '/usr/lib/python3.13'].find((d) => existsSync(d));
const PYTHON = ['/usr/bin/python3'].find((p) => existsSync(p));
describe('real Python keeps its syntax tree', { skip: PY_DIR && PYTHON ? false : 'no Debian python library' }, () => {
  test('a sample of the standard library', () => {
    const names = readdirSync(PY_DIR)
      .filter((n) => n.endsWith('.py'))
      .sort()
      .filter((_, i) => i % 3 === 0);
    const jobs = names.map((n) => {
      const src = readFileSync(path.join(PY_DIR, n), 'utf8');
      return { n, src, fmt: formatCode(src, 'python'), min: minifyCode(src, 'python') };
    });
    const script = [
      'import ast, json, sys',
      'bad = []',
      'for j in json.load(sys.stdin):',
      '    try: want = ast.dump(ast.parse(j["src"]))',
      '    except Exception: continue',
      '    for k in ("fmt", "min"):',
      '        try: got = ast.dump(ast.parse(j[k]))',
      '        except Exception as e: got = str(e)',
      '        if got != want: bad.append(j["n"] + " " + k)',
      'print(json.dumps(bad))',
    ].join('\n');
    const out = execFileSync(PYTHON, ['-c', script], { input: JSON.stringify(jobs), encoding: 'utf8', maxBuffer: 1 << 28 });
    assert.ok(names.length > 20);
    assert.deepEqual(JSON.parse(out), []);
  });
});
