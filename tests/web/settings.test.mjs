// The settings store over a fake local storage.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  SETTING_DEFAULTS,
  getSetting,
  setSetting,
  getNumberSetting,
  readSetting,
  migrateSettings,
  clearAllSettings,
  setSettingText,
  SETTING_PART_CHARS,
  watchRefusedWrites,
} from '../../web/shell/settings.js';
import { SETTINGS, settingOf } from '../../web/shell/setting-table.js';
import { PRESETS } from '../../web/shell/command-table.js';
import { EOL_CR, EOL_CRLF, EOL_LF, encodingTable } from '../../web/encodings/encoding.js';

class MemoryStorage {
  constructor(entries = {}) {
    this.map = new Map(Object.entries(entries));
    this.failWrites = false;
  }
  get length() {
    return this.map.size;
  }
  key(i) {
    return [...this.map.keys()][i] ?? null;
  }
  getItem(k) {
    return this.map.has(k) ? this.map.get(k) : null;
  }
  setItem(k, v) {
    if (this.failWrites) throw new Error('QuotaExceededError');
    this.map.set(k, String(v));
  }
  removeItem(k) {
    this.map.delete(k);
  }
}

let store;
beforeEach(() => {
  store = new MemoryStorage();
  globalThis.localStorage = store;
});
afterEach(() => {
  delete globalThis.localStorage;
});

describe('defaults', () => {
  test('there are 47 keys with the documented defaults', () => {
    assert.deepEqual(Object.keys(SETTING_DEFAULTS), [
      'lang',
      'skin',
      'customSkins',
      'zoom',
      'fontSize',
      'keymapPreset',
      'keymap',
      'macro',
      'commandBar',
      'splitRatio',
      'splitStacked',
      'editorEngine',
      'autocomplete',
      'tabWidth',
      'insertSpaces',
      'wordWrap',
      'lineNumbers',
      'showWhitespace',
      'minimap',
      'minimapWidth',
      'outline',
      'breadcrumbs',
      'snippets',
      'newEncoding',
      'newEol',
      'recent',
      'autoReload',
      'autosaveMinutes',
      'autosaveOnBlur',
      'sessionRestore',
      'session',
      'historyOn',
      'historyPerFile',
      'editorConfig',
      'workspace',
      'workspaceReopen',
      'workspacePane',
      'wsWidth',
      'fif',
      'fifOpenDocs',
      'fifHistory',
      'fifHeight',
      'spellOn',
      'spellWords',
      'lspOn',
      'tools',
      'tools.last',
    ]);
    const samples = {
      lang: '',
      skin: 'pellory',
      zoom: 1,
      fontSize: 15,
      keymapPreset: 'torvane',
      splitRatio: 0.5,
      editorEngine: 'cm6',
      tabWidth: 4,
      minimapWidth: 112,
      newEncoding: 'utf-8',
      newEol: '\n',
      session: null,
      historyPerFile: 20,
      wsWidth: 260,
      fifHeight: 220,
      tools: null,
      'tools.last': {},
    };
    for (const [k, v] of Object.entries(samples)) assert.deepEqual(SETTING_DEFAULTS[k], v, k);
  });

  test('a list default is a fresh copy each time', () => {
    const a = getSetting('recent');
    a.push('x');
    assert.deepEqual(getSetting('recent'), []);
  });
});

describe('getSetting and setSetting', () => {
  const reads = [
    { name: 'absent key gives the caller default', stored: undefined, def: 7, want: 7 },
    { name: 'absent key without a default gives the table default', key: 'fontSize', stored: undefined, want: 15 },
    { name: 'stored JSON is parsed', stored: '{"a":[1,2]}', def: null, want: { a: [1, 2] } },
    { name: 'text that is not JSON gives the default', stored: 'not json', def: 'd', want: 'd' },
    { name: 'an empty text gives the default', stored: '', def: 3, want: 3 },
    { name: 'the bare text 1 reads as the number 1', stored: '1', def: 0, want: 1 },
  ];
  for (const { name, key = 'k', stored, def, want } of reads) {
    test(name, () => {
      if (stored !== undefined) store.setItem('torvane.' + key, stored);
      assert.deepEqual(getSetting(key, def), want);
    });
  }

  test('values round-trip as JSON under the prefix', () => {
    setSetting('tools.last', { cmd: 'ls' });
    assert.equal(store.getItem('torvane.tools.last'), '{"cmd":"ls"}');
    assert.deepEqual(getSetting('tools.last'), { cmd: 'ls' });
  });

  test('a key written with undefined reads as the default afterwards', () => {
    setSetting('zoom', 1.5);
    setSetting('zoom', undefined);
    assert.equal(getSetting('zoom', 1), 1);
  });

  test('a refused write answers false and is told to every watcher, a taken one answers true', async () => {
    const told = [];
    const stop = watchRefusedWrites((err, key) => told.push([key, err.message]));
    try {
      assert.equal(setSetting('zoom', 2), true);
      store.failWrites = true;
      assert.equal(setSetting('zoom', 3), false);
      assert.equal(await setSettingText('session', '{"version":1}'), false);
      assert.equal(await setSettingText('customSkins', 'x'.repeat(SETTING_PART_CHARS * 2), async () => {}), false);
      assert.deepEqual(told, [
        ['zoom', 'QuotaExceededError'],
        ['session', 'QuotaExceededError'],
        ['customSkins', 'QuotaExceededError'],
      ]);
    } finally {
      stop();
      store.failWrites = false;
    }
    assert.equal(setSetting('zoom', 4), true);
    assert.equal(told.length, 3, 'a stopped watch hears nothing more');
  });

  test('refused writes and missing storage are silent', () => {
    store.failWrites = true;
    assert.doesNotThrow(() => setSetting('zoom', 2));
    delete globalThis.localStorage;
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() {
        throw new Error('SecurityError');
      },
    });
    try {
      assert.equal(getSetting('fontSize'), 15);
      assert.doesNotThrow(() => setSetting('fontSize', 3));
      assert.doesNotThrow(() => migrateSettings());
      assert.doesNotThrow(() => clearAllSettings());
    } finally {
      delete globalThis.localStorage;
    }
  });
});

describe('getNumberSetting clamps', () => {
  const cases = [
    { key: 'splitRatio', stored: 0.95, min: 0.15, max: 0.85, want: 0.85 },
    { key: 'splitRatio', stored: 0.01, min: 0.15, max: 0.85, want: 0.15 },
    { key: 'wsWidth', stored: 100, min: 160, max: 600, want: 160 },
    { key: 'minimapWidth', stored: 40, min: 60, max: Infinity, want: 60 },
    { key: 'tabWidth', stored: '"eight"', min: 1, max: 100, want: 4, raw: true },
    { key: 'tabWidth', stored: 300, min: 1, max: 100, want: 100 },
    { key: 'fontSize', stored: undefined, want: 15 },
  ];
  for (const { key, stored, min, max, want, raw } of cases) {
    test(`${key} stored ${stored} reads ${want}`, () => {
      if (stored !== undefined) store.setItem('torvane.' + key, raw ? stored : JSON.stringify(stored));
      assert.equal(getNumberSetting(key, min, max), want);
    });
  }
});

describe('described settings', () => {
  test('each key is described once, and the store takes its defaults from the descriptions', () => {
    assert.equal(new Set(SETTINGS.map((d) => d.key)).size, SETTINGS.length);
    assert.deepEqual(SETTING_DEFAULTS, Object.fromEntries(SETTINGS.map((d) => [d.key, d.default])));
    for (const d of SETTINGS) {
      assert.ok(typeof d.owner === 'string' && d.owner, `${d.key} names the feature that applies it`);
      if (d.kind === 'number') assert.ok(d.min <= d.default && d.default <= d.max, `${d.key}: the default lies in its range`);
      if (d.kind === 'choice') assert.ok(d.choices.includes(d.default), `${d.key}: the default is one of the choices`);
    }
  });

  // A stored value of the wrong kind gives the default; numbers keep the range their description reads them in.
  const reads = [
    ['tabWidth', '"eight"', 4],
    ['tabWidth', '300', 100],
    ['tabWidth', '2.6', 3],
    ['historyPerFile', '0', 1],
    ['autosaveMinutes', '500', 120],
    ['splitRatio', '0.95', 0.85],
    ['wsWidth', '100', 160],
    ['minimapWidth', '40', 60],
    ['fontSize', '99', 99],
    ['fontSize', 'null', 15],
    ['fifHeight', '"tall"', 220],
    ['wordWrap', '"yes"', false],
    ['lineNumbers', '0', true],
    ['lineNumbers', 'false', false],
    ['editorEngine', '"vim"', 'cm6'],
    ['editorEngine', '"classic"', 'classic'],
    ['newEol', '"\\t"', '\n'],
    ['newEol', '"\\r\\n"', '\r\n'],
    ['keymapPreset', '"emacs"', 'torvane'],
    ['newEncoding', '7', 'utf-8'],
    ['recent', '{"a":1}', []],
    ['keymap', '["F1"]', {}],
    ['session', '{"tabs":[]}', { tabs: [] }],
  ];
  for (const [key, stored, want] of reads) {
    test(`${key} stored as ${stored} reads ${JSON.stringify(want)}`, () => {
      store.setItem('torvane.' + key, stored);
      assert.deepEqual(readSetting(key), want);
    });
  }

  test('the choices a read accepts are the presets, line ends and encodings the page offers', () => {
    assert.deepEqual(
      settingOf('keymapPreset').choices,
      PRESETS.map((p) => p.id),
      'a new preset would otherwise be lost at the next start',
    );
    assert.deepEqual(settingOf('newEol').choices, [EOL_CRLF, EOL_LF, EOL_CR]);
    assert.ok(encodingTable.some((row) => row.encoding === settingOf('newEncoding').default));
  });

  test('a default handed out by a checked read is a fresh copy', () => {
    store.setItem('torvane.recent', '"not a list"');
    readSetting('recent').push('x');
    assert.deepEqual(readSetting('recent'), []);
    assert.deepEqual(settingOf('recent').default, []);
  });
});

describe('migrateSettings', () => {
  test('carries old keys over once, never overwriting new ones', () => {
    store = new MemoryStorage({
      'quellmark.fontSize': '18',
      'quellmark.skin': '"harbor"',
      'torvane.skin': '"pellory"',
      'quellmark.broken': 'not json',
      other: 'x',
    });
    globalThis.localStorage = store;
    migrateSettings();
    assert.equal(getSetting('fontSize'), 18);
    assert.equal(getSetting('skin'), 'pellory');
    assert.equal(store.getItem('torvane.broken'), 'not json', 'the stored text is copied unchanged');
    assert.equal(store.getItem('quellmark.fontSize'), '18', 'old keys stay');
    assert.equal(store.getItem('torvane.__migrated'), '1');
    assert.equal(store.getItem('torvane.other'), null);

    store.setItem('quellmark.zoom', '2');
    migrateSettings();
    assert.equal(store.getItem('torvane.zoom'), null, 'runs only once');
  });

  test('an existing marker of any value stops the migration', () => {
    store = new MemoryStorage({ 'torvane.__migrated': 'whatever', 'quellmark.fontSize': '18' });
    globalThis.localStorage = store;
    migrateSettings();
    assert.equal(store.getItem('torvane.fontSize'), null);
  });

  test('a failure leaves no marker so the next load tries again', () => {
    store = new MemoryStorage({ 'quellmark.fontSize': '18' });
    store.failWrites = true;
    globalThis.localStorage = store;
    migrateSettings();
    assert.equal(store.getItem('torvane.__migrated'), null);
    store.failWrites = false;
    migrateSettings();
    assert.equal(getSetting('fontSize'), 18);
  });
});

describe('clearAllSettings', () => {
  test('removes both prefixes, keeps others and blocks a later migration', () => {
    store = new MemoryStorage({
      'torvane.fontSize': '20',
      'torvane.__migrated': '1',
      'quellmark.fontSize': '18',
      unrelated: 'keep',
    });
    globalThis.localStorage = store;
    clearAllSettings();
    assert.deepEqual([...store.map.keys()].sort(), ['torvane.__migrated', 'unrelated']);
    migrateSettings();
    assert.equal(getSetting('fontSize'), 15);
  });
});

// A long value goes into storage a part at a time, and the key names the
// parts only once all are there: any read, at any point of the write, finds
// the old value or the new one whole.
describe('long values written in parts', () => {
  const long = (tag) => JSON.stringify(Array.from({ length: 3 }, (_, i) => ({ id: tag + i, vars: { x: 'y'.repeat(SETTING_PART_CHARS) } })));
  const keysOfKey = () => [...store.map.keys()].filter((k) => k.startsWith('torvane.customSkins')).sort();

  test('every read while the parts go in finds the old value or the new whole, and nothing is left over after', async () => {
    setSetting('customSkins', [{ id: 'old', vars: {} }]);
    const text = long('new');
    const seen = [];
    const done = await setSettingText('customSkins', text, async () => {
      seen.push(getSetting('customSkins'));
    });
    assert.equal(done, true);
    assert.ok(seen.length >= 3, 'the write paused between its parts');
    for (const got of seen) assert.deepEqual(got, [{ id: 'old', vars: {} }], 'a read during the write');
    assert.deepEqual(getSetting('customSkins'), JSON.parse(text));
    const parts = keysOfKey().length;
    // Another long value, then a short one: the earlier parts go each time.
    await setSettingText('customSkins', long('again'), async () => {});
    assert.equal(keysOfKey().length, parts, "the first write's parts are gone");
    assert.equal(getSetting('customSkins')[0].id, 'again0');
    setSetting('customSkins', []);
    assert.deepEqual(keysOfKey(), ['torvane.customSkins']);
    assert.deepEqual(getSetting('customSkins'), []);
  });

  // [what happens during the write, what the key holds after]
  const CASES = [
    ['a plain write begun meanwhile wins', () => setSetting('customSkins', [{ id: 'plain' }]), [{ id: 'plain' }]],
    [
      'the storage refuses a part: the old value stands',
      () => {
        store.failWrites = true;
      },
      [{ id: 'old' }],
    ],
  ];
  for (const [what, during, after] of CASES) {
    test(what, async () => {
      setSetting('customSkins', [{ id: 'old' }]);
      let once = false;
      const done = await setSettingText('customSkins', long('new'), async () => {
        if (!once) during();
        once = true;
      });
      store.failWrites = false;
      assert.equal(done, false);
      assert.deepEqual(getSetting('customSkins'), after);
      assert.deepEqual(keysOfKey(), ['torvane.customSkins'], 'no part is left behind');
    });
  }

  test('a page that ended in the middle of a write leaves the old value; a missing part gives the default', async () => {
    setSetting('customSkins', [{ id: 'old' }]);
    // The write never comes back from its pause, as when the page is closed.
    setSettingText('customSkins', long('new'), () => new Promise(() => {}));
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.deepEqual(getSetting('customSkins'), [{ id: 'old' }]);
    await setSettingText('customSkins', long('whole'), async () => {});
    const part = keysOfKey().find((k) => k.includes('#'));
    store.removeItem(part);
    assert.deepEqual(getSetting('customSkins'), []);
  });
});
