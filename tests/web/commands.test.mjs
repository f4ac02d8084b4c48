// The command table, the presets and the key map built from them, the
// key-map editor's rule for what it stores, and the macro recorder's rules.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { COMMAND_TABLE, MENU_NAMES, PRESETS, presetFor, mergePresetKeys, mergeCommandRows } from '../../web/shell/command-table.js';
import { Keymap, normalizeCombo } from '../../web/shell/keymap.js';
import { overridesFromText } from '../../web/commands/commands.feature.js';
import { FeatureHooks } from '../../web/shell/feature.js';
import { isRecordable, keyStep, spacesToTabStop, macroSteps, indentBefore, charBefore } from '../../web/commands/macro-steps.js';

const defaults = Object.fromEntries(COMMAND_TABLE.map((c) => [c.id, c.keys]));
const keymapOf = (presetId, overrides = {}) => new Keymap(mergePresetKeys(defaults, presetFor(presetId).keys), overrides);

describe('command table', () => {
  test('176 commands with the counts of each menu, two in no menu', () => {
    // The ids in table order, so a lost or added row is named.
    assert.deepEqual(
      COMMAND_TABLE.map((c) => c.id),
      [
        'file.new',
        'file.open',
        'file.goto',
        'file.openViewer',
        'file.viewHex',
        'file.recent',
        'file.save',
        'file.history',
        'file.saveAll',
        'file.saveAs',
        'file.print',
        'file.exportHtml',
        'file.close',
        'file.closeAll',
        'file.closeOthers',
        'file.closeLeft',
        'file.closeRight',
        'file.closeSaved',
        'file.copyPath',
        'file.openFolder',
        'workspace.open',
        'workspace.toggle',
        'workspace.refresh',
        'view.outline',
        'view.breadcrumbs',
        'workspace.close',
        'file.reopen',
        'app.quit',
        'edit.undo',
        'edit.redo',
        'edit.cut',
        'edit.copy',
        'edit.paste',
        'edit.selectAll',
        'edit.duplicateLine',
        'edit.selectLine',
        'edit.selectNext',
        'edit.selectAllMatches',
        'edit.deleteLine',
        'edit.toggleComment',
        'edit.format',
        'edit.minify',
        'edit.unminify',
        'edit.toSpaces',
        'edit.toTabs',
        'macro.record',
        'macro.play',
        'snippet.insert',
        'snippet.edit',
        'lines.sortAsc',
        'lines.sortDesc',
        'lines.sortAscCI',
        'lines.sortDescCI',
        'lines.sortNumAsc',
        'lines.sortNumDesc',
        'lines.sortLenAsc',
        'lines.sortLenDesc',
        'lines.reverse',
        'lines.shuffle',
        'lines.unique',
        'lines.uniqueConsecutive',
        'lines.removeEmpty',
        'lines.removeBlank',
        'lines.trimTrailing',
        'lines.trimLeading',
        'lines.trimBoth',
        'lines.join',
        'lines.moveUp',
        'lines.moveDown',
        'case.upper',
        'case.lower',
        'case.title',
        'case.sentence',
        'case.invert',
        'search.find',
        'search.replace',
        'search.next',
        'search.prev',
        'search.findInFiles',
        'search.findInOpenDocs',
        'search.results',
        'search.nextResult',
        'search.prevResult',
        'search.gotoLine',
        'tab.next',
        'tab.prev',
        'tab.mru',
        'tab.mruBack',
        'tab.moveLeft',
        'tab.moveRight',
        'tab.menu',
        'view.moveOther',
        'view.mdPreview',
        'compare.tabs',
        'compare.disk',
        'compare.version',
        'compare.git',
        'git.panel',
        'compare.next',
        'compare.prev',
        'compare.copyRight',
        'compare.copyLeft',
        'compare.end',
        'view.cloneOther',
        'view.focusOther',
        'view.splitStacked',
        'view.wrap',
        'view.lineNumbers',
        'view.minimap',
        'view.whitespace',
        'view.stats',
        'view.table',
        'bookmark.toggle',
        'bookmark.next',
        'bookmark.prev',
        'bookmark.list',
        'bookmark.clear',
        'view.fold',
        'view.unfold',
        'view.foldAll',
        'view.unfoldAll',
        'font.in',
        'font.out',
        'font.reset',
        'zoom.in',
        'zoom.out',
        'zoom.reset',
        'lang.detect',
        'enc.reopen',
        'enc.convert',
        'enc.toUtf8',
        'enc.toUtf8Bom',
        'enc.toUtf16le',
        'enc.toUtf16be',
        'enc.toAnsi',
        'eol.crlf',
        'eol.lf',
        'eol.cr',
        'lang.pick',
        'settings.open',
        'skin',
        'skin.design',
        'skin.duplicate',
        'skin.export',
        'skin.gallery',
        'lang',
        'theme.toggle',
        'tabwidth',
        'indent.spaces',
        'editor.engine',
        'session.restore',
        'editorconfig.toggle',
        'file.autoReload',
        'editor.autocomplete',
        'editor.spell',
        'spell.words',
        'skin.import',
        'skin.importNpp',
        'keymap.importNpp',
        'keymap.preset',
        'keymap.edit',
        'assoc',
        'settings.reset',
        'tools.text',
        'tools.run',
        'tools.manage',
        'help',
        'guide',
        'about',
        'website',
        'menu',
        'palette',
        'command.bar',
        'editor.lsp',
        'lsp.definition',
        'lsp.rename',
      ],
    );
    const count = (menu) => COMMAND_TABLE.filter((c) => c.menu === menu).length;
    const want = { Files: 24, Edit: 21, Lines: 25, Search: 11, View: 47, Encoding: 10, Language: 2, Config: 27, Tools: 3, Help: 4 };
    assert.deepEqual(Object.fromEntries(MENU_NAMES.map((m) => [m, count(m)])), want);
    assert.deepEqual(
      COMMAND_TABLE.filter((c) => c.menu === '').map((c) => c.id),
      ['menu', 'palette'],
    );
    assert.equal(new Set(COMMAND_TABLE.map((c) => c.id)).size, 176, 'ids are unique');
  });

  test('no two commands share a default combo (compared in normalised form)', () => {
    const owner = new Map();
    for (const c of COMMAND_TABLE) {
      for (const combo of c.keys) {
        const norm = normalizeCombo(combo);
        assert.ok(!owner.has(norm), `${combo} belongs to ${owner.get(norm)} and ${c.id}`);
        owner.set(norm, c.id);
      }
    }
  });

  test('contributed runs keep the fixed order; tool rows follow tools.manage; the rest are placeholders', () => {
    const ran = [];
    const missing = [];
    const runs = new Map([
      ['file.save', { run: () => ran.push('save') }],
      ['not.a.command', { run: () => {} }],
      ['edit.deleteLine', { run: () => ran.push('delete'), when: () => false }],
    ]);
    const tools = [
      { id: 'tool.b', title: 'Build', keys: ['Ctrl+Alt+B'], run: () => ran.push('b') },
      { id: 'file.new', title: 'not a tool', run: () => ran.push('stolen') },
      { id: 'tool.a', title: 'Lint', run: () => ran.push('a') },
    ];
    const { commands, unknown } = mergeCommandRows(
      runs,
      tools,
      (t) => `<${t}>`,
      (c) => missing.push(c.id),
    );
    assert.deepEqual(unknown, ['not.a.command']);
    // Every table row and the two tools, each once (a tool may not take a command's id).
    const merged = commands.map((c) => c.id);
    const tableIds = COMMAND_TABLE.map((c) => c.id);
    assert.deepEqual(
      tableIds.filter((id) => !merged.includes(id)),
      [],
      'table rows missing from the merged list',
    );
    assert.deepEqual(
      merged.filter((id) => !tableIds.includes(id)),
      ['tool.b', 'tool.a'],
      'rows beyond the table',
    );
    assert.deepEqual(
      merged.filter((id, i) => merged.indexOf(id) !== i),
      [],
      'rows listed twice',
    );
    const at = commands.findIndex((c) => c.id === 'tools.manage');
    assert.deepEqual(
      commands.slice(at + 1, at + 3).map((c) => [c.id, c.title, c.menu, c.keys]),
      [
        ['tool.b', 'Build', 'Tools', ['Ctrl+Alt+B']],
        ['tool.a', 'Lint', 'Tools', []],
      ],
    );
    const save = commands.find((c) => c.id === 'file.save');
    assert.equal(save.title, '<Save>');
    assert.deepEqual(save.keys, ['Ctrl+S', 'F2']);
    save.run();
    commands.find((c) => c.id === 'file.new').run();
    assert.deepEqual(ran, ['save']);
    assert.deepEqual(missing, ['file.new']);
    assert.equal(commands.find((c) => c.id === 'edit.deleteLine').when(), false, 'the predicate travels with the run');
    assert.equal(save.when, null);
  });

  test('a command given two runs, or a run that is not a function, is refused at install', () => {
    const hooks = new FeatureHooks();
    hooks.addCommands({ 'file.save': () => {} });
    assert.throws(() => hooks.addCommands({ 'file.save': () => {} }), /file\.save is given two runs/);
    assert.throws(() => hooks.addCommands({ 'file.new': 'newDoc' }), /file\.new has no function/);
    assert.throws(() => hooks.addCommands({ 'file.open': () => {} }, 'active'), /predicate/);
  });
});

describe('presets and overrides', () => {
  test('the three presets with exactly their entries', () => {
    assert.deepEqual(
      PRESETS.map((p) => [p.id, p.name, Object.keys(p.keys).length]),
      [
        ['torvane', 'Torvane', 0],
        ['notepadpp', 'Notepad++', 7],
        ['vscode', 'VS Code', 13],
      ],
    );
    assert.equal(presetFor('nope').id, 'torvane');
    assert.equal(presetFor('__proto__').id, 'torvane');
  });

  const cases = [
    { preset: 'torvane', combo: 'Ctrl+Q', id: 'app.quit' },
    { preset: 'notepadpp', combo: 'Ctrl+Q', id: 'edit.toggleComment' },
    { preset: 'notepadpp', combo: 'Ctrl+/', id: 'edit.toggleComment' },
    { preset: 'notepadpp', combo: 'Alt+F4', id: 'app.quit' },
    { preset: 'notepadpp', combo: 'Ctrl+Alt+S', id: 'file.saveAs' },
    { preset: 'notepadpp', combo: 'Ctrl+Shift+S', id: 'file.saveAll' },
    { preset: 'notepadpp', combo: 'Ctrl+Shift+L', id: 'edit.deleteLine' },
    { preset: 'notepadpp', combo: 'Ctrl+Shift+K', id: undefined },
    { preset: 'vscode', combo: 'F1', id: 'palette' },
    { preset: 'vscode', combo: 'Ctrl+D', id: 'edit.selectNext' },
    { preset: 'vscode', combo: 'Ctrl+J', id: undefined },
    { preset: 'vscode', combo: 'Ctrl+Alt+Right', id: 'view.moveOther' },
  ];
  for (const { preset, combo, id } of cases) {
    test(`${preset}: ${combo} -> ${id ?? 'nothing'}`, () => {
      assert.equal(keymapOf(preset).commandFor(combo), id);
    });
  }

  test('with notepadpp, Alt+X no longer quits alone and Alt+F4 is the only quit key', () => {
    assert.deepEqual(keymapOf('notepadpp').keysFor('app.quit'), ['Alt+F4']);
    assert.deepEqual(keymapOf('vscode').keysFor('help'), []);
    assert.deepEqual(keymapOf('vscode').keysFor('edit.duplicateLine'), ['Shift+Alt+Down'].map(normalizeCombo));
  });

  test('a preset takes its combos away from other commands in normalised form', () => {
    const merged = mergePresetKeys({ a: ['ctrl+q', 'F3'], b: ['Ctrl+W'] }, { b: ['Ctrl+Q'], zz: ['F3'] });
    assert.deepEqual(merged, { a: ['F3'], b: ['Ctrl+Q'] });
  });

  test('override {"help": ["F5"]} takes F5 from tools.run', () => {
    const km = keymapOf('torvane', { help: ['F5'] });
    assert.equal(km.commandFor('F5'), 'help');
    assert.equal(km.commandFor('F1'), undefined);
    assert.deepEqual(km.keysFor('tools.run'), []);
  });
});

describe('key-map editor', () => {
  const known = new Map(COMMAND_TABLE.map((c) => [c.id, c]));
  const base = new Keymap(defaults);

  test('the unchanged text stores nothing; changes store only themselves', () => {
    assert.deepEqual(overridesFromText(JSON.stringify(base.all), known, base), {});
    const all = base.all;
    all['file.save'] = ['Ctrl+S'];
    all.help = ['F5', 7];
    assert.deepEqual(overridesFromText(JSON.stringify(all), known, base), { 'file.save': ['Ctrl+S'], help: ['F5', '7'] });
  });

  test('with overrides in force the same text stores them again, with the reduced lists', () => {
    const km = new Keymap(defaults, { help: ['F5'] });
    assert.deepEqual(overridesFromText(JSON.stringify(km.all), known, base), { help: ['F5'], 'tools.run': [] });
  });

  const refusals = [
    { text: '{"__proto__": ["F1"]}', message: 'Unknown command "__proto__"' },
    { text: '{"constructor": ["F1"]}', message: 'Unknown command "constructor"' },
    { text: '{"toString": []}', message: 'Unknown command "toString"' },
    { text: '{"file.save": "Ctrl+S"}', message: '"file.save" must be a list' },
    { text: '[]', message: 'Shortcuts must be a JSON object of command ids.' },
    { text: '{"file.save": ["Ctrl+S"],}', name: 'SyntaxError' },
  ];
  for (const { text, message, name } of refusals) {
    test(`refuses ${text}`, () => {
      assert.throws(() => overridesFromText(text, known, base), message ? { message } : { name });
    });
  }
});

describe('macro rules', () => {
  const recordable = [
    ['edit.deleteLine', true],
    ['edit.format', true],
    ['lines.sortAsc', true],
    ['case.upper', true],
    ['view.fold', true],
    ['view.unfoldAll', true],
    ['edit.copy', false],
    ['edit.cut', false],
    ['edit.paste', false],
    ['edit.selectAll', false],
    ['edit.selectNext', false],
    ['edit.selectAllMatches', false],
    ['macro.play', false],
    ['macro.record', false],
    ['palette', false],
    ['view.wrap', false],
    ['file.save', false],
  ];
  for (const [id, want] of recordable) {
    test(`isRecordable(${id}) is ${want}`, () => assert.equal(isRecordable(id), want));
  }

  test('editing keys into an editor become steps; keys with Ctrl, Alt or Meta or outside an editor do not', () => {
    const inEditor = { closest: (sel) => (sel.includes('.cm-editor') ? {} : null) };
    const outside = { closest: () => null };
    const ev = (key, extra = {}) => ({ key, target: inEditor, ...extra });
    assert.deepEqual(
      ['a', 'Enter', 'Backspace', 'Delete', 'Tab'].map((k) => keyStep(ev(k))),
      [{ k: 'type', t: 'a' }, { k: 'enter' }, { k: 'bs' }, { k: 'del' }, { k: 'tab' }],
    );
    assert.deepEqual(keyStep(ev('Tab', { shiftKey: true })), { k: 'outdent' });
    // WebKitGTK names Shift+Tab "Unidentified"; its physical key is still Tab.
    assert.deepEqual(keyStep(ev('Unidentified', { code: 'Tab', shiftKey: true })), { k: 'outdent' });
    assert.deepEqual(keyStep(ev('é')), { k: 'type', t: 'é' });
    assert.equal(keyStep(ev('c', { ctrlKey: true })), null);
    assert.equal(keyStep(ev('x', { altKey: true })), null);
    assert.equal(keyStep({ key: 'a', target: outside }), null);
  });

  test('keys that move the caret into an editor become move steps, Ctrl and Shift included', () => {
    const inEditor = { closest: (sel) => (sel.includes('.ed-ta') ? {} : null) };
    const ev = (key, extra = {}) => ({ key, code: key, target: inEditor, ...extra });
    const cases = [
      [ev('ArrowLeft'), 'Left'],
      [ev('ArrowDown', { shiftKey: true }), 'Shift+Down'],
      [ev('ArrowRight', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+Right'],
      [ev('Home'), 'Home'],
      [ev('End', { shiftKey: true }), 'Shift+End'],
      [ev('End', { ctrlKey: true }), 'Ctrl+End'],
      [ev('PageUp'), 'PageUp'],
      [ev('PageDown', { shiftKey: true }), 'Shift+PageDown'],
    ];
    for (const [e, key] of cases) assert.deepEqual(keyStep(e), { k: 'move', key }, key);
    // Alt and Meta moves are not the caret's; outside an editor nothing is recorded.
    assert.equal(keyStep(ev('ArrowLeft', { altKey: true })), null);
    assert.equal(keyStep(ev('ArrowLeft', { metaKey: true })), null);
    assert.equal(keyStep({ key: 'ArrowLeft', code: 'ArrowLeft', target: { closest: () => null } }), null);
  });

  test('Tab with spaces reaches the next tab stop; indentation and surrogate pairs', () => {
    assert.equal(spacesToTabStop(5, 4), 3);
    assert.equal(spacesToTabStop(8, 4), 4);
    assert.equal(indentBefore('x\n\t  ab', 7), '\t  ');
    assert.equal(indentBefore('  ab', 1), ' ');
    assert.equal(charBefore('a😀', 3), 2);
    assert.equal(charBefore('ab', 2), 1);
  });

  test('a stored macro keeps only well-formed steps', () => {
    assert.deepEqual(macroSteps([{ k: 'type', t: 'a' }, { k: 'cmd' }, null, { k: 'rm' }, { k: 'cmd', id: 'x' }, 'bs']), [
      { k: 'type', t: 'a' },
      { k: 'cmd', id: 'x' },
    ]);
    assert.deepEqual(macroSteps([{ k: 'move', key: 'Shift+End' }, { k: 'move', key: 'Ctrl+S' }, { k: 'move' }, { k: 'move', key: 'Alt+Left' }]), [
      { k: 'move', key: 'Shift+End' },
    ]);
    assert.deepEqual(macroSteps({}), []);
  });
});

describe('translations of the table', () => {
  test('every command title and menu name has an entry in every table', async () => {
    const missing = [];
    for (const code of ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th']) {
      const table = (await import(`../../web/i18n/${code}/index.js`)).default;
      for (const text of [...COMMAND_TABLE.map((c) => c.title), ...MENU_NAMES]) if (!table[text]) missing.push(`${code}: ${text}`);
    }
    assert.deepEqual(missing, []);
  });
});
