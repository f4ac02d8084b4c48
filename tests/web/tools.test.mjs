// User tools: loading the stored list, the checks of the form, variables,
// and command lines that /bin/sh reads with every value taken literally.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import {
  TOOL_VARIABLES,
  defaultTools,
  expandToolCommand,
  expandToolVariables,
  loadToolList,
  nextToolId,
  toolCommandLine,
  toolNeedsFile,
  validateTool,
} from '../../web/tools/tools.js';

const ctx = (over = {}) => ({
  fullPath: '/home/u/notes.txt',
  dir: '/home/u',
  fileName: 'notes.txt',
  line: 3,
  col: 7,
  selection: '',
  word: 'foo',
  home: '/home/u',
  ...over,
});

describe('variables', () => {
  test('ten variables; the five file ones need a saved file', () => {
    assert.equal(TOOL_VARIABLES.length, 10);
    assert.deepEqual(
      TOOL_VARIABLES.filter((v) => v.needsFile).map((v) => v.name),
      ['FULL_CURRENT_PATH', 'CURRENT_DIRECTORY', 'FILE_NAME', 'NAME_PART', 'EXT_PART'],
    );
    assert.equal(toolNeedsFile({ command: 'echo $(home)', dir: '$(Current_Directory)' }), true);
    assert.equal(toolNeedsFile({ command: 'echo $(HOME) $(NOPE)', dir: '' }), false);
  });

  const cases = [
    ['$(FULL_CURRENT_PATH)|$(CURRENT_DIRECTORY)|$(FILE_NAME)|$(NAME_PART)|$(EXT_PART)', ctx(), '/home/u/notes.txt|/home/u|notes.txt|notes|txt'],
    ['$(NAME_PART)|$(EXT_PART)', ctx({ fileName: '.bashrc' }), '.bashrc|'],
    ['$(NAME_PART)|$(EXT_PART)', ctx({ fileName: 'a.tar.gz' }), 'a.tar|gz'],
    ['$(NAME_PART)|$(EXT_PART)', ctx({ fileName: 'Makefile' }), 'Makefile|'],
    ['$(selection) $(SELECTION) $(Selection)', ctx({ selection: 'hi' }), 'hi hi hi'],
    ['$(NOPE) $(1X) $(HOME', ctx(), '$(NOPE) $(1X) $(HOME'],
    ['$(CURRENT_LINE):$(CURRENT_COLUMN) $(CURRENT_WORD) $(HOME)', ctx(), '3:7 foo /home/u'],
    ['[$(SELECTION)]', ctx({ selection: 'one\r\ntwo\rthree\nfour\tfive\v\f' }), '[one two three four five  ]'],
    ['[$(SELECTION)]', ctx({ selection: 'a\0b\0' }), '[ab]'],
  ];
  for (const [text, c, want] of cases) {
    test(`expand ${JSON.stringify(text)}`, () => assert.equal(expandToolVariables(text, c), want));
  }

  test('a selection of 5,000 characters gives its first 2,000', () => {
    const selection = 'x'.repeat(1999) + 'yz' + 'w'.repeat(2999);
    assert.equal(expandToolVariables('$(SELECTION)', ctx({ selection })), 'x'.repeat(1999) + 'y');
    assert.equal(expandToolVariables('$(CURRENT_WORD)', ctx({ word: selection })).length, 2000);
  });
});

describe('the stored list', () => {
  test('a value that is not a list gives null, and the five examples stand in', () => {
    for (const stored of [null, undefined, {}, 'tools', 3]) assert.equal(loadToolList(stored), null);
    assert.deepEqual(
      defaultTools('linux').map((t) => t.id),
      ['terminal', 'python', 'node', 'git-status', 'open-default'],
    );
  });

  test('entries are cleaned, nameless ones dropped, a taken id renumbered', () => {
    const list = loadToolList([
      { id: 'x', name: 'A', command: 'a', save: 'all', keepOpen: 0, keys: 5 },
      { id: 'x', name: 'B', command: 'b', save: 'weird', keepOpen: false },
      { id: 'y', name: '  ', command: 'c' },
      { id: 'z', name: 'T', command: '', terminal: true },
      { id: 'w', name: 'E', command: '   ' },
      { name: 'F', command: 'f', terminal: 'yes' },
      null,
      ['nope'],
    ]);
    assert.deepEqual(list, [
      { id: 'x', name: 'A', command: 'a', dir: '', save: 'all', keepOpen: true, keys: '' },
      { id: 'tool2', name: 'B', command: 'b', dir: '', save: 'file', keepOpen: false, keys: '' },
      { id: 'z', name: 'T', command: '', dir: '', save: 'file', keepOpen: true, keys: '', terminal: true },
      { id: 'tool4', name: 'F', command: 'f', dir: '', save: 'file', keepOpen: true, keys: '' },
    ]);
  });

  test('nextToolId counts on from the length past the ids in use', () => {
    assert.equal(nextToolId([]), 'tool1');
    assert.equal(nextToolId([{ id: 'tool2' }, { id: 'tool3' }]), 'tool4');
    assert.equal(nextToolId([{ id: 'a' }, { id: 'tool1' }]), 'tool3');
  });

  test('the examples on each platform', () => {
    const linux = defaultTools('linux');
    assert.deepEqual(
      linux.map((t) => [t.name, t.command, t.save, t.keepOpen, Boolean(t.terminal)]),
      [
        ['Open a terminal here', '', 'none', false, true],
        ['Run with Python', 'python3 "$(FULL_CURRENT_PATH)"', 'file', true, false],
        ['Run with Node.js', 'node "$(FULL_CURRENT_PATH)"', 'file', true, false],
        ['Git status', 'git status', 'none', true, false],
        ['Open with the default program', 'xdg-open "$(FULL_CURRENT_PATH)"', 'file', false, false],
      ],
    );
    assert.equal(defaultTools('windows')[1].command, 'python "$(FULL_CURRENT_PATH)"');
    assert.equal(defaultTools('windows')[4].command, 'start "" "$(FULL_CURRENT_PATH)"');
    assert.equal(defaultTools('macos')[4].command, 'open "$(FULL_CURRENT_PATH)"');
    assert.ok(linux.every((t) => t.dir === '' && t.keys === ''));
  });
});

test('validateTool gives its messages in order', () => {
  const list = [{ id: 'a', name: 'Build It' }];
  assert.deepEqual(validateTool({ id: 'b', name: ' ', command: 'x\n$(nope) $(HOME) $(Bad)', dir: '$(NOPE)/$(other)' }, list), [
    'The name is empty.',
    'The command must be on one line.',
    'Unknown variable: $(NOPE), $(BAD), $(OTHER)',
  ]);
  assert.deepEqual(validateTool({ id: 'b', name: ' build it ', command: '' }, list), ['The command is empty.', 'Another tool is already called "Build It".']);
  assert.deepEqual(validateTool({ id: 'a', name: 'Build it', command: '', terminal: true }, list), []);
});

describe('command lines', () => {
  test('ordinary lines stay as written; Windows wraps and pauses', () => {
    const python = defaultTools('linux')[1];
    assert.equal(toolCommandLine(python, ctx(), 'linux'), 'python3 "/home/u/notes.txt"');
    assert.equal(toolCommandLine({ command: '  make -C $(CURRENT_DIRECTORY) ', keepOpen: true }, ctx(), 'linux'), 'make -C /home/u');
    const win = { command: 'python "$(FULL_CURRENT_PATH)"', keepOpen: true };
    assert.equal(toolCommandLine(win, ctx({ fullPath: 'C:\\u\\a.py' }), 'windows'), '"python "C:\\u\\a.py" & pause"');
    assert.equal(toolCommandLine({ ...win, keepOpen: false }, ctx({ fullPath: 'C:\\a.py' }), 'windows'), '"python "C:\\a.py""');
  });

  // Each value is placed in each kind of quoting; /bin/sh must print exactly
  // the value and run nothing else (a stray command would create a file).
  const values = [
    'a b',
    'x$(id).py',
    'a`id`.py',
    "it's",
    'a"b\\',
    '$HOME',
    'x$(touch pwned).py',
    'a`touch pwned2`',
    "'; touch pwned3; '",
    'two\nlines',
    '',
    '-n',
    'ä ö',
    'a}b',
    '${IFS}touch${IFS}pwned4',
    '*',
    'a?[x]',
  ];
  const templates = [
    "printf '[%s]' $(FILE_NAME)",
    'printf \'[%s]\' "$(FILE_NAME)"',
    "printf '[%s]' '$(FILE_NAME)'",
    "printf '[%s]' x\\$(FILE_NAME)",
    'printf \'[%s]\' "\\$(FILE_NAME)"',
    'printf \'[%s]\' "$(printf %s "$(FILE_NAME)")"',
    'printf \'[%s]\' "`printf %s "$(FILE_NAME)"`"',
    "printf '[%s]' `printf %s '$(FILE_NAME)'`",
    "printf '[%s]' \"it's $(FILE_NAME)\" # $(FILE_NAME)",
    // Inside ${…}: a default word, quoted or not, with quotes of its own,
    // nested, and a pattern that must match the value and nothing else.
    'printf \'[%s]\' "${U:-$(FILE_NAME)}"',
    "printf '[%s]' ${U:-$(FILE_NAME)}",
    'printf \'[%s]\' "${U:-"$(FILE_NAME)"}"',
    "printf '[%s]' \"${U:-'$(FILE_NAME)'}\"",
    'printf \'[%s]\' "${U:-${U:-x #$(FILE_NAME)}}"',
    'V=$(FILE_NAME)x; printf \'[%s]\' "${V%$(FILE_NAME)x}" ${V#$(FILE_NAME)}',
  ];
  const wants = [
    (v) => `[${v}]`,
    (v) => `[${v}]`,
    (v) => `[${v}]`,
    // A backslash before an empty value escapes what follows it in the line.
    (v) => (v === '' ? null : `[x${v}]`),
    (v) => (v === '' ? null : `[${v}]`),
    (v) => `[${v.replace(/\n+$/, '')}]`,
    (v) => `[${v.replace(/\n+$/, '')}]`,
    () => null,
    (v) => `[it's ${v}]`,
    (v) => `[${v}]`,
    (v) => `[${v}]`,
    (v) => `[${v}]`,
    // Single quotes inside "${…}" are plain characters.
    (v) => `['${v}']`,
    (v) => `[x #${v}]`,
    () => '[][x]',
  ];
  const dir = mkdtempSync(path.join(tmpdir(), 'tools-quote-'));
  after(() => rmSync(dir, { recursive: true, force: true }));
  for (const [t, template] of templates.entries()) {
    test(`sh reads the value literally: ${template}`, () => {
      for (const value of values) {
        const line = toolCommandLine({ command: template }, ctx({ fileName: value }), 'linux');
        const want = wants[t](value);
        let out = '';
        try {
          out = execFileSync('/bin/sh', ['-c', line], {
            cwd: dir,
            encoding: 'utf8',
            stdio: ['ignore', 'pipe', 'ignore'],
            env: { PATH: process.env.PATH, HOME: '/nowhere' },
          });
        } catch (err) {
          if (want !== null) throw err;
        }
        if (want !== null) assert.equal(out, want, `${JSON.stringify(value)} in ${line}`);
        else assert.ok(!out.includes('uid='), `${JSON.stringify(value)} in ${line}: ${out}`);
        assert.deepEqual(readdirSync(dir), [], `${JSON.stringify(value)} in ${line} ran a command`);
      }
    });
  }

  test('a plain value outside quotes stays as written, anything else is quoted', () => {
    const cases = [
      ['/home/u/a-b_c.d:e,f+g=h@i%j', '/home/u/a-b_c.d:e,f+g=h@i%j'],
      ['a b', "'a b'"],
      ["it's", "'it'\\''s'"],
    ];
    for (const [value, want] of cases) assert.equal(expandToolCommand('$(FILE_NAME)', ctx({ fileName: value })), want);
  });
});
