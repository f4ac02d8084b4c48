// Highlighter and tokenizers: token tables per language,
// states carried across lines and edge cases.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  tokenizeLine,
  tokenizeDocument,
  lexicalSpecFor,
  languageWords,
  TOKEN_TYPES,
  STATE_NONE,
  KEYWORDS,
  TYPES,
  CONSTANTS,
  GENERIC_LANGUAGES,
  SPECIAL_TOKENIZERS,
  statesEqual,
  blockState,
  stringState,
  fenceState,
} from '../../web/editor/highlight/index.js';
import { languageIds } from '../../web/editor/languages.js';

// "type:text" for each token of a line.
function kinds(lang, line, state = STATE_NONE) {
  const r = tokenizeLine(lang, line, state);
  return r.tokens.map((t) => `${t.type}:${line.slice(t.start, t.end)}`);
}

// Tokenize lines in sequence, carrying the state; gives kinds per line and
// the final state.
function run(lang, lines) {
  let state = STATE_NONE;
  const out = [];
  for (const line of lines) {
    const r = tokenizeLine(lang, line, state);
    out.push(r.tokens.map((t) => `${t.type}:${line.slice(t.start, t.end)}`));
    state = r.state;
  }
  return { out, state };
}

function wellFormed(lang, line, state) {
  const r = tokenizeLine(lang, line, state);
  let last = 0;
  for (const t of r.tokens) {
    assert.ok(TOKEN_TYPES.includes(t.type), `${lang}: type ${t.type}`);
    assert.ok(t.start >= last, `${lang}: tokens ascend and do not overlap in ${JSON.stringify(line)}`);
    assert.ok(t.end > t.start, `${lang}: empty token in ${JSON.stringify(line)}`);
    assert.ok(t.end <= line.length);
    last = t.end;
  }
  return r;
}

// ------------------------------------------------------------- the tables

// [lang, line, expected kinds]
const TABLE = [
  [
    'rust',
    'fn main() { let x: u32 = 42; }',
    [
      'keyword:fn',
      'function:main',
      'punctuation:(',
      'punctuation:)',
      'punctuation:{',
      'keyword:let',
      'operator::',
      'type:u32',
      'operator:=',
      'number:42',
      'punctuation:;',
      'punctuation:}',
    ],
  ],
  [
    'rust',
    'Some(v) => v.len(), // done',
    [
      'constant:Some',
      'punctuation:(',
      'punctuation:)',
      'operator:=>',
      'punctuation:.',
      'property:len',
      'punctuation:(',
      'punctuation:)',
      'punctuation:,',
      'comment:// done',
    ],
  ],
  ['javascript', 'const s = "a\\"b" + `t`;', ['keyword:const', 'operator:=', 'string:"a\\"b"', 'operator:+', 'string:`t`', 'punctuation:;']],
  [
    'javascript',
    'if (a === null) return undefined;',
    ['keyword:if', 'punctuation:(', 'operator:===', 'constant:null', 'punctuation:)', 'keyword:return', 'constant:undefined', 'punctuation:;'],
  ],
  ['javascript', 'x ??= y?.z >>>= 1', ['operator:??', 'operator:=', 'operator:?.', 'operator:>>>=', 'number:1']],
  [
    'typescript',
    'type P = Partial<Record<string, number>>;',
    [
      'keyword:type',
      'operator:=',
      'type:Partial',
      'operator:<',
      'type:Record',
      'operator:<',
      'type:string',
      'punctuation:,',
      'type:number',
      'operator:>>',
      'punctuation:;',
    ],
  ],
  [
    'typescript',
    'interface A { readonly b?: boolean }',
    ['keyword:interface', 'punctuation:{', 'keyword:readonly', 'operator:?', 'operator::', 'type:boolean', 'punctuation:}'],
  ],
  [
    'jsx',
    'const a = <div>{x}</div>;',
    ['operator:=', 'operator:<', 'operator:>', 'punctuation:{', 'punctuation:}', 'operator:<', 'operator:/', 'operator:>', 'punctuation:;'],
  ],
  ['tsx', 'return null', []],
  [
    'json',
    '{"a": [1, -2.5e3, true, null]}',
    [
      'punctuation:{',
      'string:"a"',
      'operator::',
      'punctuation:[',
      'number:1',
      'punctuation:,',
      'operator:-',
      'number:2.5e3',
      'punctuation:,',
      'constant:true',
      'punctuation:,',
      'constant:null',
      'punctuation:]',
      'punctuation:}',
    ],
  ],
  ['json', "'x' // no comments", ['operator:/', 'operator:/']],
  ['jsonc', '"a": false, // note', ['string:"a"', 'operator::', 'constant:false', 'punctuation:,', 'comment:// note']],
  [
    'css',
    '.a { color: #fff; width: 10px; }',
    [
      'punctuation:.',
      'property:a',
      'punctuation:{',
      'operator::',
      'punctuation:#',
      'punctuation:;',
      'operator::',
      'number:10',
      'punctuation:;',
      'punctuation:}',
    ],
  ],
  ['scss', '$x: 1; // c', ['operator::', 'number:1', 'punctuation:;', 'comment:// c']],
  ['less', '@w: 2px; /* c */', ['operator::', 'number:2', 'punctuation:;', 'comment:/* c */']],
  [
    'python',
    'def f(x=None): return True # c',
    ['keyword:def', 'function:f', 'punctuation:(', 'operator:=', 'type:None', 'punctuation:)', 'operator::', 'keyword:return', 'constant:True', 'comment:# c'],
  ],
  ['python', "s = '''one''' + r'two'", ['operator:=', "string:'''one'''", 'operator:+', "string:'two'"]],
  ['c', '#include <stdio.h>', ['keyword:#include', 'string:<stdio.h>']],
  ['c', 'static int n = 0x1F; /* hex */', ['keyword:static', 'type:int', 'operator:=', 'number:0x1', 'punctuation:;', 'comment:/* hex */']],
  [
    'cpp',
    'std::vector<int> v = nullptr;',
    ['operator:::', 'type:vector', 'operator:<', 'type:int', 'operator:>', 'operator:=', 'constant:nullptr', 'punctuation:;'],
  ],
  [
    'csharp',
    'public string Name { get; set; }',
    ['keyword:public', 'type:string', 'punctuation:{', 'keyword:get', 'punctuation:;', 'keyword:set', 'punctuation:;', 'punctuation:}'],
  ],
  [
    'java',
    'final List<String> xs = new ArrayList<>();',
    [
      'keyword:final',
      'type:List',
      'operator:<',
      'type:String',
      'operator:>',
      'operator:=',
      'keyword:new',
      'type:ArrayList',
      'operator:<',
      'operator:>',
      'punctuation:(',
      'punctuation:)',
      'punctuation:;',
    ],
  ],
  ['kotlin', 'val n: Int? = null', ['keyword:val', 'operator::', 'type:Int', 'operator:?', 'operator:=', 'constant:null']],
  [
    'go',
    'func (s *T) Go() error { return nil }',
    [
      'keyword:func',
      'punctuation:(',
      'operator:*',
      'punctuation:)',
      'function:Go',
      'punctuation:(',
      'punctuation:)',
      'type:error',
      'punctuation:{',
      'keyword:return',
      'constant:nil',
      'punctuation:}',
    ],
  ],
  ['go', 'x := iota // c', ['operator::=', 'constant:iota', 'comment:// c']],
  ['php', '$a = array(1); # c', ['variable:$a', 'operator:=', 'keyword:array', 'punctuation:(', 'number:1', 'punctuation:)', 'punctuation:;', 'comment:# c']],
  ['php', 'echo "x"; // c', ['keyword:echo', 'string:"x"', 'punctuation:;', 'comment:// c']],
  [
    'ruby',
    'def hi; puts "x" if nil; end # c',
    ['keyword:def', 'punctuation:;', 'keyword:puts', 'string:"x"', 'keyword:if', 'constant:nil', 'punctuation:;', 'keyword:end', 'comment:# c'],
  ],
  ['ruby', 'attr_reader :name', ['keyword:attr_reader', 'operator::']],
  [
    'swift',
    'guard let x = y else { return }',
    ['keyword:guard', 'keyword:let', 'operator:=', 'keyword:else', 'punctuation:{', 'keyword:return', 'punctuation:}'],
  ],
  [
    'sql',
    "select count(*) from t where a = 'x' -- c",
    [
      'keyword:select',
      'keyword:count',
      'punctuation:(',
      'operator:*',
      'punctuation:)',
      'keyword:from',
      'keyword:where',
      'operator:=',
      "string:'x'",
      'comment:-- c',
    ],
  ],
  [
    'sql',
    'CREATE TABLE t (id INTEGER NOT NULL);',
    ['keyword:CREATE', 'keyword:TABLE', 'function:t', 'punctuation:(', 'type:INTEGER', 'keyword:NOT', 'constant:NULL', 'punctuation:)', 'punctuation:;'],
  ],
  [
    'shell',
    'if [ -n "$X" ]; then echo $HOME; fi # c',
    [
      'keyword:if',
      'punctuation:[',
      'operator:-',
      'string:"$X"',
      'punctuation:]',
      'punctuation:;',
      'keyword:then',
      'keyword:echo',
      'variable:$HOME',
      'punctuation:;',
      'keyword:fi',
      'comment:# c',
    ],
  ],
  ['shell', 'sleep 10', []],
  [
    'powershell',
    'foreach ($i in $list) { Write-Host 1 }',
    [
      'keyword:foreach',
      'punctuation:(',
      'variable:$i',
      'keyword:in',
      'variable:$list',
      'punctuation:)',
      'punctuation:{',
      'operator:-',
      'number:1',
      'punctuation:}',
    ],
  ],
  ['lua', 'local t = {} -- c', ['keyword:local', 'operator:=', 'punctuation:{', 'punctuation:}', 'comment:-- c']],
  [
    'lua',
    'return true, string.len(s)',
    ['keyword:return', 'keyword:true', 'punctuation:,', 'type:string', 'punctuation:.', 'property:len', 'punctuation:(', 'punctuation:)'],
  ],
  ['dart', 'final int n = 1;', ['keyword:final', 'type:int', 'operator:=', 'number:1', 'punctuation:;']],
  ['perl', 'my $x = "a"; # c', ['operator:=', 'string:"a"', 'punctuation:;', 'comment:# c']],
  [
    'r',
    'x <- c(1, 2) # c',
    ['operator:<', 'operator:-', 'function:c', 'punctuation:(', 'number:1', 'punctuation:,', 'number:2', 'punctuation:)', 'comment:# c'],
  ],
  ['toml', 'name = "x" # c', ['operator:=', 'string:"x"', 'comment:# c']],
  ['toml', 'on = true', ['operator:=', 'constant:true']],
  ['batch', '@echo off', ['keyword:echo', 'keyword:off']],
  ['batch', 'set X=%PATH%', ['keyword:set', 'operator:=', 'variable:%PATH%']],
  ['batch', 'rem a remark', ['comment:rem a remark']],
  ['batch', ':: label comment', ['comment::: label comment']],
  ['batch', 'remark 1', []],
  ['dockerfile', 'FROM node:20 AS build', ['keyword:FROM', 'operator::', 'keyword:AS']],
  ['dockerfile', 'run echo $HOME # c', ['keyword:run', 'variable:$HOME', 'comment:# c']],
  [
    'makefile',
    'SRC := $(wildcard *.c) # c',
    ['operator::=', 'function:$', 'punctuation:(', 'keyword:wildcard', 'operator:*', 'punctuation:.', 'property:c', 'punctuation:)', 'comment:# c'],
  ],
  ['makefile', 'ifeq ($(X),1)', ['keyword:ifeq', 'punctuation:(', 'function:$', 'punctuation:(', 'punctuation:)', 'punctuation:,', 'punctuation:)']],
  // Special tokenizers.
  ['html', '<a href="x" data-id=\'1\'>t</a>', ['tag:a', 'attr:href', 'string:"x"', 'attr:data-id', "string:'1'", 'punctuation:</', 'tag:a']],
  ['html', '<!DOCTYPE html><p>', ['tag:p']],
  ['xml', '<?xml version="1.0"?><ns:root xmlns:ns="u"/>', ['tag:ns:root', 'attr:xmlns:ns', 'string:"u"']],
  ['markdown', '## Title', ['heading:## Title']],
  ['markdown', '#hashtag', []],
  ['markdown', '> quote with *em*', ['punctuation:>', 'emphasis:*', 'emphasis:*']],
  ['markdown', '1. see [docs](http://x) and `code`', ['punctuation:1.', 'link:[docs]', 'link:(http://x)', 'code:`code`']],
  ['markdown', '* __strong__ text', ['punctuation:*', 'emphasis:__', 'emphasis:__']],
  ['markdown', '---', ['comment:---']],
  ['markdown', '  ___', ['comment:  ___']],
  ['markdown', '--- ', []],
  ['markdown', '***x', []],
  ['markdown', '```js```', ['code:```js```']],
  ['yaml', 'name: "Torvane" # c', ['key:name', 'punctuation::', 'string:"Torvane"', 'comment:# c']],
  ['yaml', '  - on', ['punctuation:-', 'constant:on']],
  ['yaml', 'count: -12.5', ['key:count', 'punctuation::', 'number:-12.5']],
  ['yaml', 'empty: ~', ['key:empty', 'punctuation::', 'constant:~']],
  ['yaml', 'text: common knowledge', ['key:text', 'punctuation::']],
  ['yaml', '# note', ['comment:# note']],
  ['ini', '[section]', ['heading:[section]']],
  ['ini', '; note', ['comment:; note']],
  ['ini', 'name="x"', ['key:name', 'punctuation:=', 'string:"x"']],
  ['ini', 'port=8080', ['key:port', 'punctuation:=', 'number:8080']],
  ['ini', 'on=Yes', ['key:on', 'punctuation:=', 'constant:Yes']],
  ['ini', 'key = 1', ['key:key', 'punctuation:=']],
  ['ini', 'path=/usr', ['key:path', 'punctuation:=']],
  ['env', 'export API_KEY="abc"', ['keyword:export ', 'key:API_KEY', 'punctuation:=', 'string:"abc"']],
  ['env', 'PORT = 3000', ['key:PORT', 'punctuation:=']],
  ['env', 'DEBUG=false', ['key:DEBUG', 'punctuation:=', 'constant:false']],
  ['env', '# comment', ['comment:# comment']],
  ['env', 'export =1', ['key:export', 'punctuation:=', 'number:1']],
  ['env', 'export\tA=on', ['keyword:export\t', 'key:A', 'punctuation:=', 'constant:on']],
  ['diff', 'diff --git a/x b/x', ['comment:diff --git a/x b/x']],
  ['diff', '@@ -1,2 +1,3 @@', ['hunk:@@ -1,2 +1,3 @@']],
  ['diff', '-old', ['del:-old']],
  ['diff', ' context', []],
  ['log', '2024-05-01 INFO started', ['keyword:INFO']],
  ['log', 'ERROR then WARN', ['del:ERROR']],
  ['log', 'CRITICAL: disk', ['del:CRITICAL']],
  ['log', 'info and ERRORS only', []],
  ['plaintext', 'if (x) { return "y"; }', []],
  ['csv', 'a,"b",1', []],
];

test('token tables of every language', () => {
  for (const [lang, line, expected] of TABLE) {
    assert.deepEqual(kinds(lang, line), expected, `${lang}: ${line}`);
  }
  // Every language of the table is covered by at least one line.
  const covered = new Set(TABLE.map((r) => r[0]));
  for (const id of languageIds) assert.ok(covered.has(id), `no table line for ${id}`);
});

test('tokens ascend, do not overlap and use known types', () => {
  const samples = TABLE.map((r) => r[1]).concat([
    '',
    ' ',
    '\t',
    'x',
    '"',
    '/*',
    '*/',
    '<!--',
    '-->',
    '```',
    '\u00e9t\u00e9 = "\u{1F600}"',
    '%%',
    '$',
    '0x',
    '.5',
    '1..2',
  ]);
  for (const id of languageIds) {
    for (const line of samples) {
      for (const st of [STATE_NONE, blockState('*/'), stringState('"'), stringState('"""'), fenceState('`')]) {
        wellFormed(id, line, st);
      }
    }
  }
});

// ------------------------------------------------------- states over lines

test('block comments carry over lines (c)', () => {
  const { out, state } = run('c', ['int a; /* one', 'two', 'three */ int b;', 'int c;']);
  assert.deepEqual(out, [
    ['type:int', 'punctuation:;', 'comment:/* one'],
    ['comment:two'],
    ['comment:three */', 'type:int', 'punctuation:;'],
    ['type:int', 'punctuation:;'],
  ]);
  assert.deepEqual(state, STATE_NONE);
  assert.deepEqual(tokenizeLine('c', 'x /* y', STATE_NONE).state, { kind: 'block', close: '*/' });
});

test('lua: "--[[" and "]]" two lines later make three comment lines; "-- " is a line comment', () => {
  const { out, state } = run('lua', ['--[[ start', 'middle', 'end ]]', 'x = 1 -- c']);
  assert.deepEqual(out, [['comment:--[[ start'], ['comment:middle'], ['comment:end ]]'], ['operator:=', 'number:1', 'comment:-- c']]);
  assert.deepEqual(state, STATE_NONE);
});

test('ruby =begin/=end block', () => {
  const { out } = run('ruby', ['=begin', 'doc', '=end', 'puts 1']);
  assert.deepEqual(out, [['comment:=begin'], ['comment:doc'], ['comment:=end'], ['keyword:puts', 'number:1']]);
});

test('a template string closed at the very start of a later line', () => {
  const lines = ['const s = `first', 'second', '`; x', 'y'];
  const doc = tokenizeDocument('javascript', lines.join('\n'));
  assert.deepEqual(doc.states[0], STATE_NONE);
  assert.deepEqual(doc.states[1], { kind: 'string', delim: '`' });
  assert.deepEqual(doc.states[2], { kind: 'string', delim: '`' });
  assert.deepEqual(doc.states[3], STATE_NONE);
  const { out } = run('javascript', lines);
  assert.deepEqual(out, [['keyword:const', 'operator:=', 'string:`first'], ['string:second'], ['string:`', 'punctuation:;'], []]);
});

test('python docstring over lines, closed at the very start of a later line', () => {
  const lines = ['def f():', '    """Doc', '    more', '""" ; x = 1', 'y = 2'];
  const doc = tokenizeDocument('python', lines.join('\n'));
  assert.deepEqual(
    doc.states.map((s) => s.kind),
    ['none', 'none', 'string', 'string', 'none'],
  );
  assert.equal(doc.states[2].delim, '"""');
  assert.deepEqual(
    doc.lines[2].map((t) => [t.start, t.end, t.type]),
    [[0, lines[2].length, 'string']],
  );
  assert.deepEqual(
    doc.lines[1].map((t) => [t.start, t.end, t.type]),
    [[4, lines[1].length, 'string']],
  );
  assert.deepEqual(
    doc.lines[3].map((t) => t.type),
    ['string', 'punctuation', 'operator', 'number'],
  );
  assert.equal(doc.lines[3][0].end, 3);
  assert.deepEqual(
    doc.lines[4].map((t) => t.type),
    ['operator', 'number'],
  );
});

test('an unterminated double-quoted string continues on the next line', () => {
  const { out, state } = run('javascript', ['let s = "abc', 'def" + 1', 'z']);
  assert.deepEqual(out, [['keyword:let', 'operator:=', 'string:"abc'], ['string:def"', 'operator:+', 'number:1'], []]);
  assert.deepEqual(state, STATE_NONE);
  // A backslash escapes the quote when the string continues.
  assert.deepEqual(run('javascript', ['"a', 'b\\"c', 'd"']).out, [['string:"a'], ['string:b\\"c'], ['string:d"']]);
});

test('html comments over lines', () => {
  const { out, state } = run('html', ['<p><!-- one', 'two', 'three --><b>', '<i>']);
  assert.deepEqual(out, [['tag:p', 'comment:<!-- one'], ['comment:two'], ['comment:three -->', 'tag:b'], ['tag:i']]);
  assert.deepEqual(state, STATE_NONE);
});

test('markdown fences over lines', () => {
  const lines = ['text', '```js', 'const a = 1;', '```', '# after'];
  const doc = tokenizeDocument('markdown', lines.join('\n'));
  assert.deepEqual(
    doc.states.map((s) => s.kind),
    ['none', 'none', 'fence', 'fence', 'none'],
  );
  assert.deepEqual(
    doc.lines.map((ts) => ts.map((t) => t.type)),
    [[], ['code'], ['code'], ['code'], ['heading']],
  );
  const tilde = tokenizeDocument('markdown', '~~~\n```\n~~~\nx');
  assert.deepEqual(
    tilde.states.map((s) => s.kind),
    ['none', 'fence', 'fence', 'none'],
  );
  assert.equal(tilde.states[1].marker, '~');
});

test('a string state left by one language is harmless to the next line of another', () => {
  const r = tokenizeLine('markdown', 'plain', stringState('"'));
  assert.deepEqual(r.state, STATE_NONE);
  const y = tokenizeLine('yaml', 'a: 1', blockState('*/'));
  assert.deepEqual(y.state, STATE_NONE);
});

// ------------------------------------------- edge cases of calls and names

test('javascript: a.b(c) has b as property; foo (x) has foo as function', () => {
  assert.deepEqual(kinds('javascript', 'a.b(c)'), ['punctuation:.', 'property:b', 'punctuation:(', 'punctuation:)']);
  assert.deepEqual(kinds('javascript', 'foo (x)'), ['function:foo', 'punctuation:(', 'punctuation:)']);
  assert.deepEqual(kinds('javascript', 'foo\t(x)'), ['function:foo', 'punctuation:(', 'punctuation:)']);
});

test('sql: select is a keyword (case-insensitive); -- starts a comment', () => {
  assert.deepEqual(kinds('sql', 'select'), ['keyword:select']);
  assert.deepEqual(kinds('sql', 'SeLeCt'), ['keyword:SeLeCt']);
  assert.deepEqual(kinds('sql', '-- x'), ['comment:-- x']);
  assert.deepEqual(kinds('sql', 'a /* b */ c'), ['comment:/* b */']);
});

test('batch: rem and :: start comments, remark does not; %name% is one variable', () => {
  assert.deepEqual(kinds('batch', 'rem x'), ['comment:rem x']);
  assert.deepEqual(kinds('batch', 'rem'), ['comment:rem']);
  assert.deepEqual(kinds('batch', ':: x'), ['comment::: x']);
  assert.deepEqual(kinds('batch', 'remark'), []);
  assert.deepEqual(kinds('batch', '%name%'), ['variable:%name%']);
  // Upper-case REM is not a comment marker (markers are compared as written).
  assert.deepEqual(kinds('batch', 'REM x'), ['keyword:REM']);
  // A lone "%" with no second one is skipped without a token.
  assert.deepEqual(kinds('batch', 'a % b'), []);
});

test('html: "</div>" gives punctuation "</" and then tag "div"', () => {
  const r = tokenizeLine('html', '</div>');
  assert.deepEqual(r.tokens, [
    { start: 0, end: 2, type: 'punctuation' },
    { start: 2, end: 5, type: 'tag' },
  ]);
  // Without its ">" on the line the closing tag gets no punctuation.
  assert.deepEqual(kinds('html', '</div'), ['tag:div']);
  // An unterminated attribute value runs to the line's end, state none.
  const u = tokenizeLine('html', '<a href="x');
  assert.deepEqual(
    u.tokens.map((t) => t.type),
    ['tag', 'attr', 'string'],
  );
  assert.deepEqual(u.state, STATE_NONE);
});

test('c: 0xFF gives a number token for its first two characters only', () => {
  const r = tokenizeLine('c', '0xFF');
  assert.deepEqual(r.tokens, [{ start: 0, end: 2, type: 'number' }]);
  assert.deepEqual(kinds('c', '0b1010 0o17 1_000 .5 3.14e+10 7e'), [
    'number:0b1010',
    'number:0o17',
    'number:1_000',
    'number:.5',
    'number:3.14e+10',
    'number:7e',
  ]);
  assert.deepEqual(kinds('c', '1.2.3'), ['number:1.2', 'number:.3']);
});

test('diff: "+++" is a comment; "+" and a letter is add', () => {
  assert.deepEqual(kinds('diff', '+++ b/file'), ['comment:+++ b/file']);
  assert.deepEqual(kinds('diff', '+added'), ['add:+added']);
  assert.deepEqual(kinds('diff', '--- a/file'), ['comment:--- a/file']);
  assert.deepEqual(kinds('diff', 'index 12..34'), ['comment:index 12..34']);
  assert.deepEqual(kinds('diff', 'rename from x'), ['comment:rename from x']);
  assert.deepEqual(kinds('diff', ''), []);
});

test('log: a line with WARN gives one constant token', () => {
  assert.deepEqual(kinds('log', 'x WARN y'), ['constant:WARN']);
  assert.deepEqual(kinds('log', '[WARNING] y'), ['constant:WARNING']);
  assert.deepEqual(kinds('log', 'DEBUG TRACE'), ['keyword:DEBUG']);
  assert.deepEqual(kinds('log', 'FATAL'), ['del:FATAL']);
  assert.deepEqual(kinds('log', 'warn'), []);
});

test('plaintext and csv lines have no tokens; unknown languages neither', () => {
  for (const lang of ['plaintext', 'csv', 'no-such']) {
    const r = tokenizeLine(lang, 'int x = "a"; // b', STATE_NONE);
    assert.deepEqual(r.tokens, []);
    assert.deepEqual(r.state, STATE_NONE);
  }
});

// ------------------------------------------------------------ word sets, specs

test('word sets have the required sizes and inclusions', () => {
  const kw = [
    'rust',
    'javascript',
    'typescript',
    'python',
    'c',
    'cpp',
    'csharp',
    'java',
    'kotlin',
    'go',
    'php',
    'ruby',
    'swift',
    'sql',
    'shell',
    'powershell',
    'lua',
    'dart',
    'batch',
    'dockerfile',
    'makefile',
  ];
  const ty = ['rust', 'javascript', 'typescript', 'python', 'c', 'cpp', 'csharp', 'java', 'kotlin', 'go', 'php', 'ruby', 'swift', 'dart', 'lua', 'sql'];
  const co = [
    'rust',
    'javascript',
    'typescript',
    'python',
    'c',
    'cpp',
    'csharp',
    'java',
    'kotlin',
    'go',
    'php',
    'ruby',
    'swift',
    'lua',
    'dart',
    'shell',
    'sql',
  ];
  assert.deepEqual(Object.keys(KEYWORDS).sort(), [...kw].sort());
  assert.deepEqual(Object.keys(TYPES).sort(), [...ty].sort());
  assert.deepEqual(Object.keys(CONSTANTS).sort(), [...co].sort());
  for (const l of kw) {
    const n = KEYWORDS[l].size;
    if (l === 'sql') assert.equal(n, 150);
    else assert.ok(n >= 18 && n <= 67, `${l} keywords ${n}`);
  }
  for (const l of ty) assert.ok(TYPES[l].size >= 8 && TYPES[l].size <= 50, `${l} types ${TYPES[l].size}`);
  for (const l of co) assert.ok(CONSTANTS[l].size >= 2 && CONSTANTS[l].size <= 11, `${l} constants ${CONSTANTS[l].size}`);
  const has = (set, list) => {
    for (const w of list.split(' ')) assert.ok(set.has(w), w);
  };
  has(KEYWORDS.ruby, 'require require_relative include extend attr_accessor attr_reader attr_writer lambda proc raise puts print gets');
  has(KEYWORDS.csharp, 'value get set init');
  has(KEYWORDS.shell, 'echo eval exec exit export local printf read readonly select set shift source trap unset');
  has(
    KEYWORDS.makefile,
    'wildcard foreach call shell eval filter patsubst subst strip findstring sort word words firstword lastword origin flavor error warning',
  );
  has(TYPES.typescript, 'Record Partial Required Readonly Pick Omit');
  assert.deepEqual(
    [...KEYWORDS.go].join(' '),
    'break case chan const continue default defer else fallthrough for func go goto if import interface map package range return select struct switch type var',
  );
  assert.deepEqual(
    [...TYPES.go].join(' '),
    'bool byte complex64 complex128 error float32 float64 int int8 int16 int32 int64 rune string uint uint8 uint16 uint32 uint64 uintptr any',
  );
  assert.deepEqual([...CONSTANTS.go].join(' '), 'true false nil iota');
  for (const w of KEYWORDS.sql) assert.equal(w, w.toUpperCase());
  for (const w of KEYWORDS.dockerfile) assert.equal(w, w.toUpperCase());
});

test('a word in several sets counts for the first of keywords, types, constants', () => {
  assert.deepEqual(kinds('python', 'None'), ['type:None']);
  assert.deepEqual(kinds('lua', 'true false nil'), ['keyword:true', 'keyword:false', 'keyword:nil']);
});

test('lexical specs', () => {
  const py = lexicalSpecFor('python');
  assert.deepEqual([...py.tripleStrings], ['"""', "'''"]);
  assert.deepEqual([...py.lineComments], ['#']);
  assert.equal(py.blockComment, null);
  const sql = lexicalSpecFor('sql');
  assert.equal(sql.caseInsensitive, true);
  assert.deepEqual([...sql.strings], ["'"]);
  const bat = lexicalSpecFor('batch');
  assert.ok(bat.keywords.has('ECHO'));
  assert.equal(bat.numbers, false);
  assert.deepEqual([...bat.lineComments], ['rem', '::']);
  assert.deepEqual([...lexicalSpecFor('json').constants], ['true', 'false', 'null']);
  assert.equal(lexicalSpecFor('json').keywords.size, 0);
  assert.deepEqual([...lexicalSpecFor('toml').constants], ['true', 'false']);
  assert.deepEqual([...lexicalSpecFor('lua').blockComment], ['--[[', ']]']);
  assert.deepEqual([...lexicalSpecFor('ruby').blockComment], ['=begin', '=end']);
  assert.deepEqual([...lexicalSpecFor('php').lineComments], ['//', '#']);
  assert.deepEqual([...lexicalSpecFor('perl').strings], ['"', "'", '`']);
  assert.deepEqual([...lexicalSpecFor('rust').strings], ['"', "'", '`']);
  assert.equal(lexicalSpecFor('shell').numbers, false);
  assert.equal(lexicalSpecFor('powershell').dollarVars, true);
  assert.equal(lexicalSpecFor('jsx').keywords.size, 0);
  assert.equal(lexicalSpecFor('rust'), lexicalSpecFor('rust'));
  assert.equal(GENERIC_LANGUAGES.length, 31);
  assert.equal(Object.keys(SPECIAL_TOKENIZERS).length, 10);
  assert.equal(GENERIC_LANGUAGES.length + Object.keys(SPECIAL_TOKENIZERS).length, 41);
});

test('languageWords is the sorted union, kept per language', () => {
  const go = languageWords('go');
  assert.equal(go, languageWords('go'));
  assert.deepEqual([...go], [...new Set([...KEYWORDS.go, ...TYPES.go, ...CONSTANTS.go])].sort());
  assert.deepEqual([...languageWords('jsx')], []);
  assert.deepEqual([...languageWords('markdown')], []);
  assert.ok(languageWords('sql').includes('SELECT'));
});

test('statesEqual compares kinds and markers', () => {
  assert.ok(statesEqual(STATE_NONE, { kind: 'none' }));
  assert.ok(statesEqual(blockState('*/'), { kind: 'block', close: '*/' }));
  assert.ok(!statesEqual(blockState('*/'), blockState(']]')));
  assert.ok(!statesEqual(stringState('"'), stringState("'")));
  assert.ok(!statesEqual(fenceState('`'), STATE_NONE));
});

test('tokenizeDocument splits at LF only', () => {
  const d = tokenizeDocument('c', 'int a;\nint b;\r\n');
  assert.equal(d.lines.length, 3);
  assert.deepEqual(d.texts, ['int a;', 'int b;\r', '']);
  assert.deepEqual(d.lines[2], []);
  const empty = tokenizeDocument('c', '');
  assert.deepEqual(empty.lines, [[]]);
  assert.deepEqual(empty.states, [STATE_NONE]);
});

test('a C or C++ preprocessor line: the directive is one keyword and an included header a string', async () => {
  const { tokenizeLine } = await import('../../web/editor/highlight/index.js');
  const shown = (lang, line) => tokenizeLine(lang, line).tokens.map((t) => `${line.slice(t.start, t.end)}:${t.type}`);
  for (const [lang, line, want] of [
    ['c', '#include <stdio.h>', ['#include:keyword', '<stdio.h>:string']],
    ['cpp', '  #  include "local.h"', ['#  include:keyword', '"local.h":string']],
    ['cpp', '#include_next <limits.h>', ['#include_next:keyword', '<limits.h>:string']],
    ['c', '#define N 10', ['#define:keyword', 'N:?', '10:number']],
    ['c', 'int lt = a < b;', ['int:type', '=:operator', '<:operator', ';:punctuation']],
  ]) {
    const got = shown(lang, line).filter((t) => !t.startsWith('N:'));
    assert.deepEqual(
      got,
      want.filter((t) => t !== 'N:?'),
      line,
    );
  }
});
