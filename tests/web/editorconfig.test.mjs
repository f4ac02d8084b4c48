// EditorConfig: the glob language, the parser and the order of files and
// sections, as one table in the manner of the public core tests (files by
// folder, a path, the properties expected), plus the options and clean-ups.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  parseEditorConfig,
  editorConfigMatch,
  resolveEditorConfig,
  editorConfigOptions,
  applyEditorConfigCleanup,
  describeEditorConfig,
} from '../../web/editorconfig/editorconfig.js';

describe('globs', () => {
  // [glob, paths that match, paths that do not]
  const table = [
    ['*', ['a.txt', 'x/y/z'], []],
    ['a*e.c', ['ae.c', 'abcde.c', 'd/ace.c'], ['a/e.c', 'ae.cc']],
    ['som?.c', ['some.c'], ['som.c', 'som/.c', 'somee.c']],
    ['[ab].a', ['a.a', 'b.a'], ['c.a']],
    ['[!ab].b', ['c.b'], ['a.b', 'b.b']],
    ['[d-g].c', ['f.c'], ['h.c']],
    ['[!d-g].d', ['h.d'], ['f.d']],
    ['[-ab].f', ['-.f', 'a.f'], ['c.f']],
    ['[\\]ab].g', ['].g', 'a.g', 'b.g'], ['\\.g']],
    ['[ab]].g', ['a].g', 'b].g'], ['a.g']],
    ['ab[e/]cd.i', ['ab[e/]cd.i'], ['abecd.i', 'ab/cd.i']],
    ['*.{js,ts}', ['a.js', 'b.ts', 'src/c.js'], ['a.jsx', 'a.']],
    ['file{1..3}.txt', ['file1.txt', 'file2.txt', 'file3.txt'], ['file4.txt', 'file0.txt']],
    ['{3..120}', ['3', '120', '60'], ['1', '121', '060', '5a']],
    ['{-3..3}', ['-3', '0', '3'], ['4', '--3']],
    ['{aardvark..antelope}', ['{aardvark..antelope}'], ['aardvark', 'antelope']],
    ['{single}.b', ['{single}.b'], ['single.b']],
    ['{}.c', ['{}.c'], ['.c']],
    ['{.f', ['{.f'], ['.f']],
    ['{word,{also},this}.g', ['word.g', '{also}.g', 'this.g'], ['also.g']],
    ['{{,b,c{d}', ['{{,b,c{d}'], ['b', 'cd']],
    ['{some,a{*c,b}[ef]}.j', ['some.j', 'abe.j', 'abf.j', 'axce.j', 'ace.j'], ['ab.j', 'abc.j', 'acd.j']],
    ['{a\\,b,cd}', ['a,b', 'cd'], ['a', 'b']],
    ['{a\\}b,cd}', ['a}b', 'cd'], ['ab']],
    ['a\\\\b', ['a\\b'], ['ab']],
    ['\\*', ['*'], ['x']],
    ['a**z.c', ['a/z.c', 'amnz.c', 'am/nz.c'], ['z.c']],
    ['b/**z.c', ['b/z.c', 'b/mnz.c', 'b/mn/bz.c'], ['bz.c', 'x/b/z.c']],
    ['c**/z.c', ['c/z.c', 'cmn/z.c', 'c/mn/z.c'], ['cz.c']],
    ['d/**/z.c', ['d/z.c', 'd/mn/z.c', 'd/mn/op/z.c'], ['dz.c', 'd/mnz.c']],
    ['src/**/*.js', ['src/a.js', 'src/x/y/b.js'], ['a.js', 'lib/src/a.js']],
    ['src/*.js', ['src/a.js'], ['src/x/a.js', 'x/src/a.js']],
    ['/lib/*.c', ['lib/a.c'], ['x/lib/a.c', 'lib/x/a.c']],
    ['/top/of/path', ['top/of/path'], ['a/top/of/path']],
    ['中文.txt', ['中文.txt', 'd/中文.txt'], ['中.txt']],
    // A range wider than the list limit matches any integer (the limit is kept).
    ['{1..5000}', ['1', '4999', '99999', '-7'], ['x']],
  ];
  for (const [glob, yes, no] of table) {
    test(glob, () => {
      for (const p of yes) assert.equal(editorConfigMatch(glob, p), true, `${glob} should match ${p}`);
      for (const p of no) assert.equal(editorConfigMatch(glob, p), false, `${glob} should not match ${p}`);
    });
  }

  test('a glob that makes no valid expression matches nothing', () => {
    assert.equal(editorConfigMatch('[z-a]', 'b'), false);
  });
});

describe('files, sections and precedence', () => {
  // Each case: files by folder (nearest last here, as a tree reads), the
  // document's path inside the innermost folder, and the properties expected.
  const resolve = (files, name) => {
    const folders = Object.keys(files);
    const list = folders
      .map((folder, i) => ({
        file: parseEditorConfig(files[folder]),
        rel: [...folders.slice(i + 1).map((f) => f.split('/').pop()), name].join('/'),
      }))
      .reverse();
    return Object.fromEntries(resolveEditorConfig(list));
  };
  const table = [
    {
      name: 'a later section wins, unset removes',
      files: { '/p': '[*]\nindent_style = space\n[*.md]\nindent_style = unset\n' },
      cases: [
        ['a.md', {}],
        ['a.js', { indent_style: 'space' }],
      ],
    },
    {
      name: 'the nearer file wins',
      files: { '/p': '[*]\nindent_size = 4\ncharset = utf-8\n', '/p/sub': '[*]\nindent_size = 2\n' },
      cases: [['x.c', { indent_size: '2', charset: 'utf-8' }]],
    },
    {
      name: 'root = true stops the search, in any letter case',
      files: { '/': '[*]\ncharset = latin1\n', '/p': 'root = TrUe\n[*]\nend_of_line = lf\n' },
      cases: [['a.txt', { end_of_line: 'lf' }]],
    },
    {
      name: 'root only counts before the first section',
      files: { '/': '[*]\ncharset = latin1\n', '/p': '[*]\nroot = true\nend_of_line = lf\n' },
      cases: [['a.txt', { charset: 'latin1', end_of_line: 'lf', root: 'true' }]],
    },
    {
      name: 'known values lower-cased, others kept; ";" and "#" inside a value stay',
      files: { '/p': '[*]\nIndent_Style = SPACE\nMy_Key = Some Value ; not a comment\nx = a # b\n' },
      cases: [['a', { indent_style: 'space', my_key: 'Some Value ; not a comment', x: 'a # b' }]],
    },
    {
      name: 'CR LF lines, a byte-order mark, comments, colons and junk lines',
      files: { '/p': '\uFEFFroot = true\r\n# c\r\n; c\r\n[*.py]\r\nindent_size: 4\r\njunk line\r\n' },
      cases: [['a.py', { indent_size: '4' }]],
    },
    {
      name: 'globs are relative to the folder of their file',
      files: { '/p': '[src/*.js]\nindent_size = 3\n[/lib/*.c]\nindent_size = 5\n', '/p/src': '' },
      cases: [['a.js', { indent_size: '3' }]],
    },
  ];
  for (const { name, files, cases } of table) {
    test(name, () => {
      for (const [doc, want] of cases) assert.deepEqual(resolve(files, doc), want, doc);
    });
  }
});

describe('options, clean-up and description', () => {
  const opts = (o) => editorConfigOptions(new Map(Object.entries(o)));
  test('widths: tab_width wins when valid; indent_size "tab" or out of range is ignored', () => {
    assert.equal(opts({ tab_width: '8', indent_size: '2' }).tabWidth, 8);
    assert.equal(opts({ tab_width: '20', indent_size: '2' }).tabWidth, 2);
    assert.equal(opts({ indent_size: 'tab' }), null);
    assert.equal(opts({ indent_size: '17' }), null);
    assert.equal(opts({ indent_size: '0' }), null);
  });
  test('styles, line ends, charsets and the switches', () => {
    assert.deepEqual(
      opts({ indent_style: 'space', end_of_line: 'crlf', charset: 'utf-16le', trim_trailing_whitespace: 'false', insert_final_newline: 'true' }),
      {
        insertSpaces: true,
        eol: '\r\n',
        encoding: 'utf-16le',
        bom: true,
        trimTrailing: false,
        finalNewline: true,
      },
    );
    assert.deepEqual(opts({ indent_style: 'tab', charset: 'latin1', end_of_line: 'cr' }), { insertSpaces: false, eol: '\r', encoding: 'latin1', bom: false });
    assert.equal(opts({ indent_style: 'tabs', charset: 'ascii' }), null);
  });
  test('clean-up: blanks at line ends go, one final LF; false removes nothing', () => {
    assert.equal(applyEditorConfigCleanup('x ', { trimTrailing: true, finalNewline: true }), 'x\n');
    assert.equal(applyEditorConfigCleanup('a \t\nb  \n', { trimTrailing: true }), 'a\nb\n');
    assert.equal(applyEditorConfigCleanup('', { finalNewline: true }), '');
    assert.equal(applyEditorConfigCleanup('a\n\n', { finalNewline: false }), 'a\n\n');
  });
  test('the tooltip lists the known properties in their order', () => {
    const props = new Map([
      ['insert_final_newline', 'true'],
      ['foo', 'x'],
      ['indent_style', 'space'],
    ]);
    assert.equal(describeEditorConfig(props), 'indent_style = space\ninsert_final_newline = true');
  });
});
