// Outline symbols across languages, their depths and the breadcrumb trail,
// and the long lines that must not cost more than their length.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { outlineSymbols, outlineItems, outlineTrail, NOT_METHODS } from '../../web/editor/outline.js';

const rows = (lang, text) => outlineItems(lang, text).map((i) => `${i.depth} ${i.kind} ${i.name} @${i.line}`);

describe('symbols and depths', () => {
  const table = [
    ['python', 'class A:\n    def m(self):\n        pass\ndef f():\n    pass\n', ['0 type A @0', '1 method m @1', '0 function f @3']],
    [
      'markdown',
      '# One\ntext\n## Two\n### Three #\n## Four ##\n# C#\n',
      ['0 heading One @0', '1 heading Two @2', '2 heading Three @3', '1 heading Four @4', '0 heading C# @5'],
    ],
    [
      'javascript',
      'export class View {\n  render() {\n    if (x) {\n    }\n  }\n}\nconst f = (a) => a;\nasync function g() {}\n',
      ['0 type View @0', '1 method render @1', '0 function f @6', '0 function g @7'],
    ],
    ['c', 'static int add(int a, int b)\n{\n}\nunsigned long long total(void) {\n', ['0 function add @0', '0 function total @3']],
    // "public" is not among the type rule's modifiers, so the class line names nothing.
    [
      'java',
      'public class A {\n    public static void main(String[] args) {\n    }\n    private int size() : int {\n}\n',
      ['0 function main @1', '0 function size @3'],
    ],
    ['rust', 'pub fn run() {}\nimpl Foo {\n    pub async fn go(&self) {}\n}\n', ['0 function run @0', '0 type Foo @1', '1 function go @2']],
    ['shell', 'build() {\nfunction clean {\nfunction deploy() {\n  echo x\n', ['0 function build @0', '0 function deploy @2']],
    ['makefile', 'all: build\nCC := gcc\nsrc/a.o: a.c\n\tcc -c a.c\n', ['0 section all @0', '0 section src/a.o @2']],
    ['ini', '[core]\nx = 1\n  [ user ]\n', ['0 section core @0', '1 section user @2']],
    ['toml', '[package]\n[[bin]]\n', ['0 section package @0', '0 section bin @1']],
    ['sql', 'CREATE OR REPLACE FUNCTION add_one(x int)\ncreate procedure tidy()\n', ['0 function add_one @0', '0 function tidy @1']],
    ['plaintext', 'just words here\n', []],
  ];
  for (const [lang, text, want] of table) test(lang, () => assert.deepEqual(rows(lang, text), want));

  test('the 26 block words are never methods', () => {
    assert.equal(NOT_METHODS.size, 26);
    for (const word of NOT_METHODS) {
      assert.deepEqual(outlineSymbols('javascript', `  ${word} (x) {`), [], word);
      assert.deepEqual(outlineSymbols('javascript', `  ${word.toUpperCase()}(x) {`), [], word);
    }
  });

  test('depth stops at 20', () => {
    const text = Array.from({ length: 30 }, (_, i) => ' '.repeat(i) + `def f${i}():`).join('\n');
    const depths = outlineItems('python', text).map((i) => i.depth);
    assert.equal(Math.max(...depths), 20);
  });

  test('a name past character 1,000 is not found', () => {
    assert.deepEqual(outlineSymbols('javascript', ' '.repeat(1001) + 'function late() {}'), []);
    assert.equal(outlineSymbols('javascript', ' '.repeat(900) + 'function early() {}').length, 1);
  });
});

describe('trail', () => {
  const items = outlineItems('markdown', '# A\n## B\n### C\nbody\n## D\n');
  test('a line under the level-3 heading is inside A, B and C', () => {
    assert.deepEqual(
      outlineTrail(items, 3).map((i) => i.name),
      ['A', 'B', 'C'],
    );
    assert.deepEqual(
      outlineTrail(items, 4).map((i) => i.name),
      ['A', 'D'],
    );
  });
  test('before the first symbol the trail is empty', () => {
    assert.deepEqual(outlineTrail(outlineItems('python', '\n\ndef f():\n'), 0), []);
  });
});

describe('long lines cost their length', () => {
  const lines = [
    ' '.repeat(1000000),
    'f(a) : '.repeat(150000),
    '  render(' + 'a) : ('.repeat(100000),
    '# ' + ' #'.repeat(100000) + 'x',
    'int ' + 'x '.repeat(200000),
    'a'.repeat(1000000),
  ];
  // Only the heading line is an outline entry, once a line; none of the
  // others names anything. No timing assertion: a quadratic rule would not
  // finish within the guard at all.
  const headings = (line, lang) => (lang === 'markdown' && line.startsWith('# ') ? 20 : 0);
  for (const line of lines) {
    test(`${JSON.stringify(line.slice(0, 12))}… of ${line.length} characters`, { timeout: 60000 }, () => {
      for (const lang of ['javascript', 'markdown', 'python', 'plaintext']) {
        const symbols = outlineSymbols(lang, (line + '\n').repeat(20));
        assert.equal(symbols.length, headings(line, lang), lang);
        assert.deepEqual(
          symbols.map((sym) => sym.line),
          symbols.map((_, i) => i),
          `${lang}: one entry a line, on its own line`,
        );
      }
    });
  }
});

test('no symbol is taken from a comment or a string, across lines and across the pieces of a sliced pass', () => {
  const stdio = [
    '/* Copyright (C) 1991-2024 Free Software Foundation, Inc.',
    '   The GNU C Library is free software; you can redistribute it and/or',
    '   modify it under the terms of the GNU Lesser General Public',
    '   License as published by the Free Software Foundation; either',
    '   version 2.1 of the License, or (at your option) any later version. */',
    '#include <stdio.h>',
    'static const char *usage = "usage: call foo(x) first";',
    '// int commented(void)',
    'extern int printf (const char *fmt, ...);',
    'int main(void) {',
    '  return 0;',
    '}',
  ].join('\n');
  for (const [lang, text, names] of [
    ['c', stdio, ['printf', 'main']],
    ['python', '"""\ndef not_me():\n"""\ndef real():\n    pass\n# def nor_me():\n', ['real']],
    ['javascript', 'const s = `\nfunction inTemplate() {\n`;\nfunction real() {}\n', ['real']],
  ]) {
    assert.deepEqual(
      outlineSymbols(lang, text).map((s) => s.name),
      names,
      lang,
    );
    // The same text a line at a time, the state carried between pieces.
    const carry = { state: undefined };
    const pieces = text.split('\n').flatMap((line, i) => outlineSymbols(lang, line, carry).map((s) => ({ ...s, line: i })));
    assert.deepEqual(
      pieces.map((s) => s.name),
      names,
      `${lang} in pieces`,
    );
  }
});
