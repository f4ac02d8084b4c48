// Keyboard combos and the key map.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { comboFromEvent, eventKey, normalizeCombo, Keymap } from '../../web/shell/keymap.js';

describe('normalizeCombo', () => {
  const cases = [
    ['ctrl++', 'Ctrl++'],
    ['Ctrl+Num+', 'Ctrl+Num+'],
    ['CTRL+del', 'Ctrl+Delete'],
    ['shift+f3', 'Shift+F3'],
    ['Meta+S', 'S'],
    ['shift+alt+ctrl+k', 'Ctrl+Alt+Shift+K'],
    ['cmd+s', 'Ctrl+S'],
    ['ctrl + num- ', 'Ctrl+Num-'],
    ['num*', 'Num*'],
    ['Escape', 'Esc'],
    ['alt+return', 'Alt+Enter'],
    ['pgdn', 'PageDown'],
    ['ctrl+PGUP', 'Ctrl+PageUp'],
    ['ins', 'Insert'],
    ['space', 'Space'],
    ['ctrl+shift+tab', 'Ctrl+Shift+Tab'],
    ['backspace', 'Backspace'],
    ['HOME', 'Home'],
    ['ctrl+up', 'Ctrl+Up'],
    ['f12', 'F12'],
    ['ctrl+/', 'Ctrl+/'],
    ['Ctrl+Shift+S', 'Ctrl+Shift+S'],
  ];
  for (const [input, want] of cases) {
    test(`${JSON.stringify(input)} -> ${want}`, () => assert.equal(normalizeCombo(input), want));
  }
});

describe('comboFromEvent', () => {
  const ev = (key, code, mods = {}, altGraph = false) => ({
    key,
    code,
    ctrlKey: !!mods.ctrl,
    altKey: !!mods.alt,
    shiftKey: !!mods.shift,
    metaKey: !!mods.meta,
    getModifierState: (m) => m === 'AltGraph' && altGraph,
  });
  const cases = [
    ['a alone', ev('a', 'KeyA'), 'a'],
    ['Ctrl+A', ev('a', 'KeyA', { ctrl: true }), 'Ctrl+A'],
    ['Ctrl+Shift+A', ev('A', 'KeyA', { ctrl: true, shift: true }), 'Ctrl+Shift+A'],
    ['Meta counts as Ctrl', ev('s', 'KeyS', { meta: true }), 'Ctrl+S'],
    ['Shift+Tab', ev('Tab', 'Tab', { shift: true }), 'Shift+Tab'],
    ['Escape', ev('Escape', 'Escape'), 'Esc'],
    ['Shift alone', ev('Shift', 'ShiftLeft', { shift: true }), ''],
    ['Control alone', ev('Control', 'ControlLeft', { ctrl: true }), ''],
    ['dead key', ev('Dead', 'BracketLeft'), ''],
    ['AltGraph typing gives the character', ev('@', 'KeyQ', { ctrl: true, alt: true }, true), '@'],
    ['typed capital stays as typed without Shift written', ev('A', 'KeyA', { shift: true }), 'A'],
    ['layout-independent letter', ev('ы', 'KeyS', { ctrl: true }), 'Ctrl+S'],
    ['digit by position with Shift', ev('!', 'Digit1', { ctrl: true, shift: true }), 'Ctrl+Shift+1'],
    ['numpad plus', ev('+', 'NumpadAdd', { ctrl: true }), 'Ctrl+Num+'],
    ['numpad divide alone', ev('/', 'NumpadDivide'), 'Num/'],
    ['space bar', ev(' ', 'Space', { ctrl: true }), 'Ctrl+Space'],
    ['arrow', ev('ArrowDown', 'ArrowDown', { alt: true }), 'Alt+Down'],
    ['Shift+F5', ev('F5', 'F5', { shift: true }), 'Shift+F5'],
    ['PageDown', ev('PageDown', 'PageDown'), 'PageDown'],
    ['Ctrl+Alt+Shift+Enter', ev('Enter', 'Enter', { ctrl: true, alt: true, shift: true }), 'Ctrl+Alt+Shift+Enter'],
    ['other character with Ctrl is upper-cased', ev('é', 'Quote', { ctrl: true }), 'Ctrl+É'],
    ["Ctrl+Alt+F2 arrives as X's console switch", ev('Unidentified', 'F2', { ctrl: true, alt: true }), 'Ctrl+Alt+F2'],
    ["Ctrl+Shift+Tab arrives as X's ISO_Left_Tab", ev('Unidentified', 'Tab', { ctrl: true, shift: true }), 'Ctrl+Shift+Tab'],
    ['an unidentified key elsewhere stays unidentified', ev('Unidentified', 'KeyQ', { ctrl: true, alt: true }), 'Ctrl+Alt+Q'],
  ];
  for (const [name, event, want] of cases) {
    test(name, () => assert.equal(comboFromEvent(event), want));
  }

  test('every combo it writes is already normal', () => {
    for (const [, event, want] of cases) {
      if (want.length > 1 && want.includes('+')) assert.equal(normalizeCombo(want), want);
    }
  });
});

describe('Keymap', () => {
  const defaults = {
    'file.save': ['Ctrl+S'],
    'edit.duplicate': ['ctrl+shift+l', 'Ctrl+D'],
    'edit.deleteLine': ['Ctrl+Shift+K'],
    'view.a': ['F5'],
    'view.b': ['F5'],
  };

  test('defaults are normalised and looked up both ways', () => {
    const km = new Keymap(defaults);
    assert.equal(km.commandFor('Ctrl+Shift+L'), 'edit.duplicate');
    assert.deepEqual(km.keysFor('edit.duplicate'), ['Ctrl+Shift+L', 'Ctrl+D']);
    assert.deepEqual(km.keysFor('nothing'), []);
    assert.equal(km.commandFor('Ctrl+Q'), undefined);
  });

  test('an override takes its combo away from the command that had it', () => {
    const km = new Keymap(defaults, { 'edit.deleteLine': ['Ctrl+Shift+L'] });
    assert.equal(km.commandFor('Ctrl+Shift+L'), 'edit.deleteLine');
    assert.deepEqual(km.keysFor('edit.duplicate'), ['Ctrl+D']);
    assert.deepEqual(km.keysFor('edit.deleteLine'), ['Ctrl+Shift+L']);
    assert.equal(km.commandFor('Ctrl+Shift+K'), undefined);
  });

  test('overrides of unknown commands are ignored; an empty override removes the keys', () => {
    const km = new Keymap(defaults, { 'no.such': ['Ctrl+S'], 'file.save': [] });
    assert.equal(km.commandFor('Ctrl+S'), undefined);
    assert.equal('no.such' in km.all, false);
    assert.deepEqual(km.all['file.save'], []);
  });

  test('a combo two commands still share goes to the later one', () => {
    const km = new Keymap(defaults);
    assert.equal(km.commandFor('F5'), 'view.b');
    assert.deepEqual(km.keysFor('view.a'), []);
  });

  test('all is a copy', () => {
    const km = new Keymap(defaults);
    km.all['file.save'].push('X');
    assert.deepEqual(km.keysFor('file.save'), ['Ctrl+S']);
  });
});

describe('one place names the Tab key', () => {
  // WebKitGTK reports Shift+Tab as "Unidentified": a module that compares
  // `key` with "Tab" itself misses every Shift+Tab (menus, dialogs, the
  // classic engine, the Ctrl+Tab cycle all did). They ask `eventKey`.
  test("no page module reads Tab from an event's key itself", () => {
    const root = fileURLToPath(new URL('../../web/', import.meta.url));
    const offenders = [];
    for (const file of readdirSync(root, { recursive: true })) {
      if (!String(file).endsWith('.js') || String(file).startsWith('i18n')) continue;
      const text = readFileSync(join(root, file), 'utf8');
      const lines = text.split('\n');
      lines.forEach((line, i) => {
        if (/\.key\s*[!=]==?\s*'Tab'/.test(line)) offenders.push(`${file}:${i + 1}`);
      });
      // A switch over an event's key with a Tab case.
      for (const m of text.matchAll(/switch\s*\(\s*\w+\.key\s*\)\s*\{/g)) {
        const body = text.slice(m.index, m.index + 2000);
        if (/case\s+'Tab'/.test(body.slice(0, body.indexOf('\n  }') + 1 || undefined))) offenders.push(`${file}: switch at ${m.index}`);
      }
    }
    assert.deepEqual(offenders, []);
  });

  test('eventKey names Shift+Tab by its physical key', () => {
    assert.equal(eventKey({ key: 'Unidentified', code: 'Tab', shiftKey: true }), 'Tab');
    assert.equal(eventKey({ key: 'Tab', code: 'Tab' }), 'Tab');
    assert.equal(eventKey({ key: 'Unidentified', code: 'KeyQ' }), 'Unidentified');
  });
});
