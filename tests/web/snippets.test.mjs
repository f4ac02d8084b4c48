// Snippet expansion, the variables of a file name and a date, finding by name,
// the user set's checks, and stops that follow the text.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { BUILTIN_SNIPPETS, expandSnippet, findSnippet, findSnippets, mapStops, parseSnippetSet, snippetNameParts } from '../../web/editor/snippets.js';

const DATE = new Date(2026, 1, 3, 4, 5, 6);
const cut = ({ text, stops }) => stops.map((st) => text.slice(st.from, st.to));

describe('expansion', () => {
  const parts = snippetNameParts('a.tar.gz');
  const table = [
    ['for (let ${1:i} = 0; $1 < ${2:n}; $1++) {\n\t$0\n}', 'for (let i = 0; i < n; i++) {\n\t\n}', ['i', 'i', 'i', 'n', '']],
    ['$10', '0', ['']],
    ['\\$1 and \\\\', '$1 and \\', []],
    ['${two words}', '${two words}', []],
    ['$NOPE${NOPE}x', 'x', []],
    ['${1:first} ${1:second}', 'first first', ['first', 'first']],
    ['a$0b${2:x}c$1', 'abxc', ['', 'x', '']],
    ['$$ $ ${ end', '$ $ ${ end', []],
    ['$NAME.$EXT in $FILENAME', 'a.tar.gz in a.tar.gz', []],
    ['$CURRENT_YEAR-$CURRENT_MONTH-$CURRENT_DATE $CURRENT_HOUR:$CURRENT_MINUTE:$CURRENT_SECOND ${CURRENT_DAY}', '2026-02-03 04:05:06 03', []],
    ['end\\', 'end\\', []],
  ];
  for (const [body, text, stops] of table) {
    test(JSON.stringify(body), () => {
      const got = expandSnippet(body, parts, DATE);
      assert.equal(got.text, text);
      assert.deepEqual(cut(got), stops);
    });
  }

  test('the for loop: four stops, the three i first, stop 0 last', () => {
    const got = expandSnippet(BUILTIN_SNIPPETS.javascript.find((x) => x.name === 'for').body, parts, DATE);
    assert.equal(got.stops.length, 5);
    const firstThree = got.stops.slice(0, 3).map((x) => x.from);
    assert.deepEqual(
      firstThree,
      [...firstThree].sort((a, b) => a - b),
    );
    assert.ok(got.stops[3].from > got.stops[0].from && got.stops[4].from > got.stops[3].from);
    assert.deepEqual(cut(got).slice(0, 4), ['i', 'i', 'i', 'n']);
  });

  test('file name parts: last dot, a leading dot, no dot', () => {
    assert.deepEqual(snippetNameParts('a.tar.gz'), { filename: 'a.tar.gz', name: 'a.tar', ext: 'gz' });
    assert.deepEqual(snippetNameParts('.bashrc'), { filename: '.bashrc', name: '.bashrc', ext: 'bashrc' });
    assert.deepEqual(snippetNameParts('Makefile'), { filename: 'Makefile', name: 'Makefile', ext: '' });
    assert.deepEqual(snippetNameParts(''), { filename: '', name: '', ext: '' });
  });

  test('"date" is the day with no stop', () => {
    const got = expandSnippet(findSnippet('python', 'date').body, snippetNameParts('x.py'), DATE);
    assert.deepEqual(got, { text: '2026-02-03', stops: [] });
  });
});

describe('the sets', () => {
  test('51 built-in snippets in 13 groups', () => {
    assert.deepEqual(Object.keys(BUILTIN_SNIPPETS), [
      '*',
      'html',
      'javascript',
      'typescript',
      'python',
      'c',
      'cpp',
      'csharp',
      'java',
      'css',
      'markdown',
      'shell',
      'sql',
    ]);
    assert.equal(Object.values(BUILTIN_SNIPPETS).flat().length, 51);
  });

  test('a user snippet named like a built-in is listed after it and never found by name', () => {
    const user = { javascript: [{ name: 'LOG', body: 'mine' }], '*': [{ name: 'sig', body: 'Regards' }] };
    assert.equal(findSnippet('javascript', 'log', user).body, 'console.log($1);');
    const names = findSnippets('javascript', user).map((x) => x.name);
    assert.ok(names.indexOf('LOG') > names.indexOf('log'));
    assert.equal(findSnippet('c', 'SIG', user).body, 'Regards');
    assert.equal(findSnippet('c', 'nothing', user), null);
    assert.equal(findSnippet('c', 'constructor', { c: {} }), null);
  });

  test('the user set is refused with the first reason', () => {
    const table = [
      ['[]', 'object'],
      ['null', 'object'],
      ['{"js": {}}', 'list for js'],
      ['{"js": [{"name": "a"}]}', 'snippet shape'],
      ['{"js": [3]}', 'snippet shape'],
    ];
    for (const [text, error] of table) assert.equal(parseSnippetSet(text).error, error, text);
    assert.ok(parseSnippetSet('{').error);
    assert.deepEqual(parseSnippetSet('{"*": [{"name": "a", "body": "b"}]}').set, { '*': [{ name: 'a', body: 'b' }] });
  });
});

describe('stops follow the text', () => {
  const stops = [
    { from: 10, to: 11 },
    { from: 20, to: 21 },
  ];
  test('an edit before moves both, inside resizes one, over replaces it', () => {
    assert.deepEqual(mapStops(stops, 0, 0, 3), [
      { from: 13, to: 14 },
      { from: 23, to: 24 },
    ]);
    assert.deepEqual(mapStops(stops, 10, 11, 5), [
      { from: 10, to: 15 },
      { from: 24, to: 25 },
    ]);
    assert.deepEqual(mapStops(stops, 15, 15, 2), [
      { from: 10, to: 11 },
      { from: 22, to: 23 },
    ]);
    assert.deepEqual(mapStops(stops, 8, 12, 0), [
      { from: 8, to: 8 },
      { from: 16, to: 17 },
    ]);
    assert.deepEqual(mapStops(stops, 30, 31, 4), stops);
  });
  test('typing "index" over the "i" of the for loop: the next stop is still the "n"', () => {
    const got = expandSnippet('for (let ${1:i} = 0; ${1} < ${2:n}; i++)', snippetNameParts(''), DATE);
    let text = got.text;
    let live = got.stops;
    const [first] = live;
    text = text.slice(0, first.from) + 'index' + text.slice(first.to);
    live = mapStops(live, first.from, first.to, 5);
    assert.equal(text.slice(live[2].from, live[2].to), 'n');
  });
});
