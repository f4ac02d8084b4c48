import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { nppColor, parseStylers, stylersToSkin, parseShortcuts, styleKind, isNppFile, keyName } from '../../web/skins/npp.js';
import { comboFromEvent, normalizeCombo } from '../../web/shell/keymap.js';

const fixture = (name) => readFileSync(new URL('./fixtures/npp/' + name, import.meta.url), 'utf8');

test('nppColor takes six or eight digits, with or without "#"', () => {
  for (const [text, out] of [
    ['1a2b3c', '#1A2B3C'],
    [' #1a2b3c ', '#1A2B3C'],
    ['1A2B3C80', '#1A2B3C'],
    ['#', null],
    ['abc', null],
    ['##123456', null],
    ['12345', null],
    ['', null],
    [undefined, null],
    [null, null],
  ])
    assert.equal(nppColor(text), out, String(text));
});

test('style names are classified by the first pattern that matches', () => {
  for (const [name, kind] of [
    ['COMMENT', 'comment'],
    ['COMMENTLINE', 'comment'],
    ['DOC COMMENT', 'comment'],
    ['Block comment x', 'comment'],
    ['STRING', 'string'],
    ['char', 'string'],
    ['CHARACTER', null],
    ['NUMBER', 'number'],
    ['HEX', 'number'],
    ['OCTAL', 'number'],
    ['BIN', 'number'],
    ['INSTRUCTION WORD', 'keyword'],
    ['KEYWORD1', 'keyword'],
    ['RESERVED', 'keyword'],
    ['WORD2', 'keyword'],
    ['TYPE WORD', 'type'],
    ['type', 'type'],
    ['CLASS NAME', 'type'],
    ['STRUCT', 'type'],
    ['ENUM', 'type'],
    ['INTERFACE', 'type'],
    ['TRAIT', 'type'],
    ['CONSTANT', 'constant'],
    ['PREPROCESSOR', 'constant'],
    ['MACRO', 'constant'],
    ['LABEL', 'constant'],
    ['OPERATOR', 'operator'],
    ['FUNCTION', 'function'],
    ['METHOD', 'function'],
    ['ATTRIBUTE', 'attr'],
    ['PROPERTY', 'property'],
    ['TAG', 'tag'],
    ['HEADING', 'heading'],
    ['TITLE', 'heading'],
    ['VARIABLE', 'variable'],
    ['IDENTIFIER', 'variable'],
    // order: the earlier kind wins
    ['COMMENT STRING', 'comment'],
    ['STRING NUMBER', 'string'],
    ['KEYWORD CONSTANT', 'keyword'],
    ['TAG ATTRIBUTE', 'attr'],
    ['WHITE SPACE', null],
  ])
    assert.equal(styleKind(name), kind, name);
});

test('the marker must be an element outside comments', () => {
  for (const [text, ok] of [
    ['<NotepadPlus>', true],
    ['<NotepadPlus />', true],
    ['<NotepadPlus\n>', true],
    ['<NotepadPlusPlus>', false],
    ['<!-- <NotepadPlus> -->', false],
    ['<Other/>', false],
  ])
    assert.equal(isNppFile(text), ok, text);
});

test('a dark theme: the first of each kind wins, widget colours and derived ones', () => {
  const p = parseStylers(fixture('Harbour-Night.xml'), 'Harbour-Night');
  assert.equal(p.dark, true);
  assert.deepEqual([p.bg, p.fg, p.cursor, p.cursorOff, p.fgDim, p.marked], ['#101820', '#DDE4EE', '#2C4060', '#18222E', '#5C6B7A', '#3A5A20']);
  assert.deepEqual(p.tok, {
    comment: '#6A8899',
    number: '#F4B860',
    keyword: '#5FB3FF',
    type: '#C792EA',
    string: '#A8E080',
    constant: '#FF7A90',
    operator: '#89DDFF',
    function: '#82E0AA',
  });
  assert.equal(p.accent, '#5FB3FF');
  assert.equal(p.danger, '#FF7A90');
  assert.equal(p.ok, '#82E0AA');
  const skin = stylersToSkin(p);
  assert.equal(skin.id, 'npp-harbour-night');
  assert.equal(skin.name, 'Notepad++ · Harbour-Night');
  assert.equal(skin.vars['accent-fg'], '#FFFFFF');
  assert.equal(skin.vars.dir, '#C792EA');
  assert.equal(skin.vars['tok-function'], '#82E0AA');
  assert.equal(Object.keys(skin.vars).slice(-8).join(' '), 'tok-comment tok-string tok-number tok-keyword tok-type tok-constant tok-operator tok-function');
});

test('a bright theme: single quotes, eight digits, comments ignored, first widget decides', () => {
  const p = parseStylers(fixture('Paper.xml'), 'Paper');
  assert.equal(p.dark, false);
  assert.equal(p.bg, '#FFFFF0');
  assert.equal(p.tok.keyword, '#0000FF', 'the commented-out KEYWORD is not read; alpha dropped');
  assert.equal(p.tok.string, '#800000', 'a three-digit colour is unusable, the next string style wins');
  assert.equal(p.border, '#4D4D48', 'the first "Indent guideline style" decides even when unusable');
  assert.equal(stylersToSkin(p).vars['accent-fg'], '#FFFFF0');
});

test('an empty file gives a complete bright skin on white', () => {
  const p = parseStylers(fixture('Empty.xml'));
  const skin = stylersToSkin(p);
  assert.deepEqual(skin, {
    id: 'npp-default',
    name: 'Notepad++',
    dark: false,
    vars: {
      bg: '#FFFFFF',
      'bg-alt': '#E8E8E8',
      panel: '#F5F5F5',
      'panel-alt': '#E8E8E8',
      fg: '#000000',
      'fg-dim': '#737373',
      accent: '#0B5CAD',
      'accent-soft': '#6095CA',
      'accent-hover': '#6095CA',
      'accent-fg': '#FFFFFF',
      cursor: '#C4DDFF',
      'cursor-fg': '#000000',
      'cursor-off': '#F0F0F0',
      marked: '#9DBEDE',
      dir: '#0B5CAD',
      border: '#4D4D4D',
      header: '#F7F7F7',
      status: '#F7F7F7',
      dialog: '#F2F2F2',
      danger: '#E0344B',
      ok: '#12A870',
      track: '#F0F0F0',
      'app-bg': '#FFFFFF',
      'panel-bg': '#F5F5F5',
      'dialog-bg': '#F2F2F2',
      'icon-dir': '#0B5CAD',
      'icon-arc': '#9DBEDE',
      'icon-img': '#0B5CAD',
      'icon-code': '#12A870',
      'icon-media': '#E0344B',
      'icon-file': '#737373',
    },
  });
});

test('skin ids and names from the palette name', () => {
  for (const [name, id, label] of [
    ['Default', 'npp-default', 'Notepad++'],
    ['Deep Black', 'npp-deep-black', 'Notepad++ · Deep Black'],
    ['', 'npp-default', 'Notepad++ · '],
    ['***', 'npp-import', 'Notepad++ · ***'],
  ]) {
    const skin = stylersToSkin(parseStylers('<NotepadPlus/>', name));
    assert.deepEqual([skin.id, skin.name], [id, label], name);
  }
});

test('shortcuts: modifiers, key names, unknown ids and other elements', () => {
  const r = parseShortcuts(fixture('shortcuts.xml'));
  assert.deepEqual(r.keys, {
    'file.save': ['Ctrl+Alt+Shift+F'],
    'edit.deleteLine': ['Ctrl+Num+', 'Alt+0'],
    'view.wrap': ['F12'],
  });
  assert.equal(r.imported, 4);
  assert.equal(r.skipped, 3, 'unnamed key 186, unknown id, "constructor"');
  assert.equal(Object.hasOwn(r.keys, 'constructor'), false);
  for (const [code, name] of [
    [8, 'Backspace'],
    [27, 'Esc'],
    [48, '0'],
    [90, 'Z'],
    [96, '0'],
    [105, '9'],
    [106, 'Num*'],
    [107, 'Num+'],
    [109, 'Num-'],
    [111, 'Num/'],
    [112, 'F1'],
    [110, null],
    [91, null],
    [124, null],
  ]) {
    assert.equal(keyName(code), name, String(code));
  }
});

// An imported combo is only worth something when a key press can produce it:
// each keypad key Notepad++ can store, pressed with NumLock on, must give the
// combo the import wrote.
test('imported keypad shortcuts are the combos the keypad keys give', () => {
  const keys = [
    [96, { key: '0', code: 'Numpad0' }],
    [101, { key: '5', code: 'Numpad5' }],
    [105, { key: '9', code: 'Numpad9' }],
    [106, { key: '*', code: 'NumpadMultiply' }],
    [107, { key: '+', code: 'NumpadAdd' }],
    [109, { key: '-', code: 'NumpadSubtract' }],
    [111, { key: '/', code: 'NumpadDivide' }],
  ];
  for (const [vk, key] of keys) {
    for (const [mods, event] of [
      ['Ctrl="yes"', { ctrlKey: true }],
      ['Alt="yes"', { altKey: true }],
      ['Ctrl="yes" Shift="yes"', { ctrlKey: true, shiftKey: true }],
    ]) {
      const file = `<NotepadPlus><InternalCommands><Shortcut id="42024" ${mods} Key="${vk}"/></InternalCommands></NotepadPlus>`;
      const [combo] = parseShortcuts(file).keys['edit.deleteLine'];
      const pressed = comboFromEvent({ ...key, ...event, getModifierState: () => false });
      assert.equal(normalizeCombo(combo), pressed, `${vk} ${mods}`);
    }
  }
});
