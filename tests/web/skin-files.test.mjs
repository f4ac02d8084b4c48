import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeWorkers } from './fake-worker.mjs';
import {
  skinToJson,
  skinFileName,
  readSkinFile,
  validateSkinJson,
  parseGalleryIndex,
  galleryLabel,
  galleryId,
  loadsOutside,
  cssPlainText,
  readSkinFileInWorker,
  sendCheckedSkin,
} from '../../web/skins/skinfile.js';
import { BUILTIN_SKINS, importSkinJson, allSkins, isCustomSkin, addCustomSkinSliced, removeCustomSkin } from '../../web/skins/engine.js';
import { getSetting } from '../../web/shell/settings.js';

test('skinToJson writes the keys in order, two spaces, one final line feed, no empty css', () => {
  const skin = { css: '', vars: { bg: '#000' }, dark: false, name: 'N', id: 'i', extra: 1 };
  assert.equal(skinToJson(skin), '{\n  "id": "i",\n  "name": "N",\n  "dark": false,\n  "vars": {\n    "bg": "#000"\n  }\n}\n');
  assert.equal(skinToJson({ ...skin, css: '.a{}' }).endsWith('  },\n  "css": ".a{}"\n}\n'), true);
});

test('file names keep letters, digits, _ and -, white space becomes dashes', () => {
  for (const [name, file] of [
    [BUILTIN_SKINS[0].name, 'Pellory-Blue-default.skin.json'],
    ['  Ocean   deep!  ', 'Ocean-deep.skin.json'],
    ['!!!', 'skin.skin.json'],
    ['Ümlaut_1 - x', 'mlaut_1---x.skin.json'],
  ])
    assert.equal(skinFileName({ name }), file, name);
  assert.equal(BUILTIN_SKINS[0].name, 'Pellory Blue (default)');
});

test('every built-in skin exported and imported back keeps its variables and css', () => {
  for (const skin of BUILTIN_SKINS) {
    const back = importSkinJson(skinToJson(skin));
    assert.ok(isCustomSkin(back.id), skin.id);
    assert.notEqual(back.id, skin.id, 'a built-in id is not shadowed');
    for (const [k, v] of Object.entries(skin.vars)) assert.equal(back.vars[k], v, `${skin.id} ${k}`);
    assert.equal(back.css, skin.css, skin.id);
  }
});

test('imported files: names, ids, dark flag, and a custom id replaced', () => {
  const a = importSkinJson('{"name":"My Theme!","vars":{"bg":"#111"}}');
  assert.equal(a.id, 'custom-my-theme-');
  assert.equal(a.dark, true);
  const b = importSkinJson('{"id":"custom-my-theme-","name":"Again","dark":false,"vars":[]}');
  assert.equal(b.dark, false);
  assert.equal(allSkins().filter((s) => s.id === 'custom-my-theme-').length, 1);
  assert.equal(allSkins().at(-1).name, 'Again');
  assert.equal(importSkinJson('{"vars":{}}').name, 'Custom skin');
  const shadow = importSkinJson('{"id":"pellory","name":"Mine","vars":{}}');
  assert.match(shadow.id, /^custom-mine/);
  assert.equal(importSkinJson('{"vars":{},"css":".x{}"}', { keepCss: false }).css, undefined);
});

const REFUSED = [
  ['not json', /JSON|Unexpected/],
  ['[1]', /needs a "vars" object/],
  ['{"vars":3}', /needs a "vars" object/],
  ['{"vars":{"bg":1}}', /^vars\.bg$/],
  ['{"vars":{"bg":"url(https://x/y.png)"}}', /^vars\.bg$/],
  ['{"vars":{"bg":"\\\\75rl(https://x)"}}', /^vars\.bg$/],
  ['{"vars":{"bg":"image-set(\\"https://x\\" 1x)"}}', /^vars\.bg$/],
  ['{"vars":{"bg":"-webkit-image-set(\\"a.png\\" 1x)"}}', /^vars\.bg$/],
  ['{"vars":{"bg":"expression (alert(1))"}}', /^vars\.bg$/],
  ['{"vars":{},"css":"@import \\"https://x/a.css\\";"}', /^css$/],
  ['{"vars":{},"css":"@\\\\69mport \\"a.css\\";"}', /^css$/],
  ['{"vars":{},"css":".a{background:url( \'//evil/x\')}"}', /^css$/],
  ['{"vars":{},"css":7}', /^css$/],
];

test('imported files are refused when a value or the style sheet could load from outside', () => {
  for (const [text, message] of REFUSED) assert.throws(() => readSkinFile(text), { message }, text);
  const art = `url("data:image/svg+xml,${encodeURIComponent('<svg><g filter="url(#b)"/></svg>')}") center/cover, #000`;
  assert.equal(loadsOutside(art), false);
  assert.equal(loadsOutside("url('data:image/png;base64,AAAA'), url(https://x)"), true);
  assert.equal(cssPlainText('\\75 rl(\\28'), 'url((');
});

// The skin reader's script over a page-like worker; `broken` cannot run it.
const fakeReader = (options) => fakeWorkers(async ({ file, perMessage }, post) => sendCheckedSkin(await file.text(), perMessage, (m) => post(m)), options);

test('a skin file read in a worker gives what reading it in place gives, refusals, ids and odd names included', async () => {
  const many = {};
  for (let i = 0; i < 10_000; i++) many['v' + i] = '#' + (i % 4096).toString(16).padStart(3, '0');
  const GOOD = [
    '{"name":"My Theme!","vars":{"bg":"#111"}}',
    '{"id":"pellory","name":"Mine","dark":false,"vars":{"fg":"#eee"},"css":".x{color:red}"}',
    '{"name":"Odd","vars":{"__proto__":"#123","constructor":"#456","":"#789"}}',
    '{"name":"Listed","vars":["#1","#2"]}',
    JSON.stringify({ name: 'Many', vars: many }),
  ];
  const options = { builtinIds: ['pellory'], freshId: (name) => 'custom-fresh-' + name };
  for (const broken of [false, true]) {
    const reader = fakeReader({ broken });
    const read = (text) => readSkinFileInWorker(new Blob([text]), options, { createWorker: reader.create });
    for (const text of GOOD) {
      const got = await read(text);
      const want = readSkinFile(text, options);
      assert.deepEqual(Object.keys(got.vars), Object.keys(want.vars), `${text.slice(0, 40)}: names in order`);
      assert.deepEqual({ ...got, vars: Object.entries(got.vars) }, { ...want, vars: Object.entries(want.vars) }, text.slice(0, 40));
    }
    for (const [text, message] of REFUSED) await assert.rejects(read(text), { message }, text);
    assert.ok(
      reader.made.every((w) => w.ended),
      'every worker is ended',
    );
  }
  // Without workers the text is read in place.
  const none = await readSkinFileInWorker(new Blob([GOOD[0]]), options, {
    createWorker: () => {
      throw new Error('no workers');
    },
  });
  assert.deepEqual(none, readSkinFile(GOOD[0], options));
});

test('gallery skins pass the strict check, in its order', () => {
  const vars = (n, v = '#000') => Object.fromEntries(Array.from({ length: n }, (_, i) => ['v' + i, v]));
  const json = (o) => JSON.stringify(o);
  for (const [text, error] of [
    ['{', 'not JSON'],
    ['null', 'not a skin'],
    ['"text"', 'not a skin'],
    [json({ name: 'A' }), 'no vars'],
    [json({ name: 'A', vars: [] }), 'no vars'],
    [json({ name: 'A', vars: { bg: 3 } }), 'vars.bg'],
    [json({ vars: { bg: 3 } }), 'vars.bg'],
    [json({ name: '  ', vars: {} }), 'no name'],
    [json({ name: 'A', vars: vars(401) }), 'too many vars'],
    [json({ name: 'A', vars: vars(400) }), null],
    [json({ name: 'A', vars: { bg: 'x'.repeat(600) } }), null],
    [json({ name: 'A', vars: { bg: 'x'.repeat(601) } }), 'vars.bg too long'],
    [json({ name: 'A', vars: { bg: 'URL (x)' } }), 'vars.bg'],
    [json({ name: 'A', vars: { bg: 'url(data:image/png;base64,AA)' } }), 'vars.bg'],
    [json({ name: 'A', vars: { a: '#000', bg: '@IMPORT x' } }), 'vars.bg'],
    [json({ name: 'A', vars: { bg: 'Expression\t(1)' } }), 'vars.bg'],
    [json({ name: 'A', vars: { bg: '\\75rl(x)' } }), 'vars.bg'],
    [json({ name: 'A', vars: { bg: '\\000075 rl(x)' } }), 'vars.bg'],
    [json({ name: 'A', vars: { bg: '-webkit-image-set("x" 1x)' } }), 'vars.bg'],
    [json({ name: 'A', vars: { bg: 'u/**/rl(x)' } }), 'vars.bg'],
  ])
    assert.equal(validateSkinJson(text).error ?? null, error, text.slice(0, 60));
  const ok = validateSkinJson(json({ id: 7, name: ' Sea ', dark: 0, vars: { bg: '#123' }, css: '.x{}' }));
  assert.deepEqual(ok, { skin: { id: '7', name: 'Sea', dark: true, vars: { bg: '#123' } } });
  assert.equal(validateSkinJson(json({ name: 'A', dark: false, vars: {} })).skin.id, '');
  assert.equal(validateSkinJson(json({ name: 'A', dark: false, vars: {} })).skin.dark, false);
});

test('gallery index: both shapes, https only, relative addresses, trimming', () => {
  const entries = [
    { name: ' Sea ', url: 'sea.skin.json', author: ' Ann ', about: ' Blue ', dark: false },
    { name: 'Plain', url: 'http://example.org/a.json' },
    { name: 'Local', url: 'file:///etc/passwd' },
    { name: 'Upper', url: 'HTTPS://Example.org/b.json' },
    { name: '', url: 'x.json' },
    { name: 'No url', url: ' ' },
    'text',
    null,
    [1],
    { name: 'Blank author', url: '/c.json', author: '  ', about: 5 },
  ];
  const base = 'https://torvane.app/skins/index.json';
  const want = [
    { name: 'Sea', dark: false, url: 'https://torvane.app/skins/sea.skin.json', author: 'Ann', about: 'Blue' },
    { name: 'Upper', dark: true, url: 'https://example.org/b.json' },
    { name: 'Blank author', dark: true, url: 'https://torvane.app/c.json' },
  ];
  assert.deepEqual(parseGalleryIndex(entries, base), want);
  assert.deepEqual(parseGalleryIndex({ skins: entries }, base), want);
  assert.deepEqual(parseGalleryIndex({ list: entries }, base), []);
  assert.deepEqual(parseGalleryIndex('x', base), []);
  assert.equal(galleryLabel(want[0]), 'Sea — Ann');
  assert.equal(galleryLabel(want[1]), 'Upper');
});

test('kept gallery skins keep a free id, else a "gallery-" one', () => {
  assert.equal(galleryId({ id: 'sea' }, { name: 'Sea' }, ['pellory']), 'sea');
  assert.equal(galleryId({ id: 'pellory' }, { name: 'Deep Sea!' }, ['pellory']), 'gallery-deep-sea-');
  assert.equal(galleryId({ id: '' }, { name: 'Sea' }, []), 'gallery-sea');
});

// The list of custom skins is written as text made in slices, and in parts:
// what is read back is the list as it is in memory, whatever the names hold.
test('a skin of many variables is stored as the list is, odd names and values included', async () => {
  const map = new Map();
  globalThis.localStorage = {
    get length() {
      return map.size;
    },
    key: (i) => [...map.keys()][i] ?? null,
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => map.set(k, String(v)),
    removeItem: (k) => map.delete(k),
  };
  try {
    const vars = JSON.parse('{"__proto__":"#010203"}');
    for (let i = 0; i < 30_000; i++) vars['v' + i] = i % 7 ? '#' + (i % 4096).toString(16).padStart(3, '0') : `"quoted" \\ ${i} \u00e9\u2028`;
    vars['name with "quotes"'] = 'linear-gradient(#000, #fff)';
    const skin = await addCustomSkinSliced({ id: 'custom-big', name: 'Big "one"', dark: false, vars, css: '.x { color: red }' });
    const stored = getSetting('customSkins');
    const inMemory = JSON.parse(JSON.stringify(allSkins().filter((s) => isCustomSkin(s.id))));
    assert.deepEqual(stored, inMemory);
    const big = stored.find((s) => s.id === 'custom-big');
    assert.equal(Object.keys(big.vars).length, Object.keys(skin.vars).length);
    assert.equal(Object.getOwnPropertyDescriptor(big.vars, '__proto__')?.value, '#010203');
    assert.ok(
      [...map.keys()].some((k) => k.startsWith('torvane.customSkins#')),
      'stored in parts',
    );
    removeCustomSkin('custom-big');
    assert.deepEqual(
      [...map.keys()].filter((k) => k.startsWith('torvane.customSkins#')),
      [],
      'its parts go with it',
    );
  } finally {
    delete globalThis.localStorage;
  }
});
