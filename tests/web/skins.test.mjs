import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BUILTIN_SKINS } from '../../web/skins/builtin.js';
import { SKIN_ART } from '../../web/skins/art.js';
import { SKIN_FONTS } from '../../web/skins/fonts.js';
import { seededRandom, svgUrl, snowCaps, mountainProfile, waveRidge } from '../../web/skins/art-kit.js';
import { BASE_SKIN_VARS, UI_VARS, TOKEN_VARS, makeSkin, completeCustomSkin, toggleTargetId, mergedVars } from '../../web/skins/model.js';
import { parseColor } from '../../web/skins/color.js';

// Variables that particular skins leave to the style sheet's fallbacks on purpose.
const PLAIN = ['accent-soft', 'accent-hover', 'track', 'glow', 'glow-soft', 'app-bg', 'panel-bg', 'dialog-bg'];
const LEFT_OUT = {
  harbor: PLAIN,
  daylight: PLAIN,
  nord: PLAIN,
  dracula: PLAIN,
  solarized: PLAIN,
  classic: PLAIN,
  terminal: PLAIN,
  linux: ['app-bg', 'panel-bg', 'dialog-bg'],
  highvis: ['app-bg', 'panel-bg', 'dialog-bg'],
  cartoon: ['panel-bg', 'dialog-bg'],
  matrix: ['dialog-bg'],
  tropical: ['dialog-bg'],
  france: ['dialog-bg'],
  sugar: ['dialog-bg'],
  easter: ['dialog-bg'],
  lightblue: ['dialog-bg'],
  sunny: ['dialog-bg'],
};

const LENGTH = new Set(['font-size', 'row-h', 'radius', 'radius-sm', 'gap']);
const FONT = new Set(['font-ui', 'font-mono']);
const LAYERED = new Set(['app-bg', 'panel-bg', 'dialog-bg', 'shadow']);

function balanced(text) {
  let depth = 0;
  for (const c of text) {
    if (c === '(') depth++;
    if (c === ')' && --depth < 0) return false;
  }
  return depth === 0;
}

function checkValue(name, value) {
  if (typeof value !== 'string' || value.trim() === '') return 'empty';
  if (/[<>{};]/.test(value.replace(/url\("data:image\/svg\+xml,[^"]*"\)/g, ''))) return 'markup or rule characters';
  if (LENGTH.has(name)) return /^\d+(\.\d+)?px$/.test(value) ? null : 'not a px length';
  if (FONT.has(name)) return /(sans-serif|monospace)$/.test(value) ? null : 'no generic family';
  if (LAYERED.has(name)) return balanced(value) ? null : 'unbalanced';
  return value === 'transparent' || parseColor(value) ? null : 'not a colour';
}

test('built-in table: counts, ids, order', () => {
  assert.deepEqual(
    BUILTIN_SKINS.map((s) => s.id),
    [
      'pellory',
      'pellory-light',
      'tcblack',
      'harbor',
      'daylight',
      'nord',
      'dracula',
      'solarized',
      'classic',
      'terminal',
      'matrix',
      'linux',
      'cartoon',
      'highvis',
      'western',
      'aquamarine',
      'mars',
      'chocolate',
      'tropical',
      'rainy',
      'france',
      'pizza',
      'rockies',
      'iceland',
      'swamps',
      'nude',
      'sugar',
      'halloween',
      'christmas',
      'easter',
      'lightning',
      'metallic',
      'underwater',
      'aliens',
      'bloody',
      'channel',
      'lightblue',
      'sunny',
      'purplerain',
      'rainforest',
      '8bit',
      'moon',
      'america',
      'pattaya',
      'burgers',
      'sushi',
      'amiga',
      'msx',
      'colecovision',
      'zx-spectrum',
      'catlife',
      'doglife',
      'mario',
      'cs',
      'chess',
      'win10',
      'win11',
      'winvista',
      'win7',
      'win95',
      'macos-tahoe',
      'macos-sequoia',
      'macos-sonoma',
      'macos-ventura',
      'macos-monterey',
      'macos-big-sur',
      'macos-catalina',
      'macos-mojave',
      'macos-sierra',
      'osx-el-capitan',
      'osx-yosemite',
      'osx-mavericks',
      'osx-lion',
      'osx-leopard',
      'osx-tiger',
      'ubuntu-resolute',
      'ubuntu-noble',
      'ubuntu-jammy',
      'ubuntu-focal',
      'ubuntu-bionic',
      'ubuntu-xenial',
      'ubuntu-trusty',
      'ubuntu-precise',
      'ubuntu-natty',
      'ubuntu-lucid',
      'ubuntu-karmic',
      'ubuntu-hardy',
      'ubuntu-gutsy',
      'ubuntu-dapper',
    ],
  );
  assert.deepEqual(
    BUILTIN_SKINS.filter((s) => s.dark).map((s) => s.id),
    [
      'pellory',
      'tcblack',
      'harbor',
      'nord',
      'dracula',
      'solarized',
      'classic',
      'terminal',
      'matrix',
      'linux',
      'highvis',
      'aquamarine',
      'mars',
      'chocolate',
      'rainy',
      'rockies',
      'swamps',
      'halloween',
      'christmas',
      'lightning',
      'metallic',
      'underwater',
      'aliens',
      'bloody',
      'channel',
      'purplerain',
      'rainforest',
      '8bit',
      'moon',
      'america',
      'pattaya',
      'burgers',
      'sushi',
      'msx',
      'colecovision',
      'zx-spectrum',
      'cs',
      'chess',
      'winvista',
      'macos-catalina',
      'macos-mojave',
      'ubuntu-noble',
      'ubuntu-trusty',
      'ubuntu-lucid',
      'ubuntu-karmic',
      'ubuntu-hardy',
    ],
  );
  assert.equal(BUILTIN_SKINS.filter((s) => !s.dark).length, 43);
  assert.equal(new Set(BUILTIN_SKINS.map((s) => s.id)).size, 89);
  assert.equal(BUILTIN_SKINS[0].id, 'pellory');
  assert.equal(BUILTIN_SKINS[0].name, 'Pellory Blue (default)');
  assert.equal(BUILTIN_SKINS[1].id, 'pellory-light');
  assert.equal(BUILTIN_SKINS.at(-1).id, 'ubuntu-dapper');
  assert.deepEqual(
    BUILTIN_SKINS.filter((s) => s.css).map((s) => s.id),
    [
      'tcblack',
      'classic',
      'matrix',
      'linux',
      'cartoon',
      'highvis',
      'western',
      'mars',
      'tropical',
      'france',
      'pizza',
      'rockies',
      'iceland',
      'sugar',
      'halloween',
      'christmas',
      'easter',
      'lightning',
      'metallic',
      'underwater',
      'aliens',
      'bloody',
      'channel',
      'sunny',
      'purplerain',
      'rainforest',
      '8bit',
      'moon',
      'america',
      'pattaya',
      'burgers',
      'sushi',
      'amiga',
      'msx',
      'colecovision',
      'zx-spectrum',
      'catlife',
      'doglife',
      'mario',
      'cs',
      'chess',
      'win10',
      'winvista',
      'win95',
      'osx-mavericks',
      'osx-leopard',
      'osx-tiger',
    ],
  );
  assert.deepEqual(Object.keys(SKIN_FONTS), [
    'harbor',
    'daylight',
    'nord',
    'dracula',
    'solarized',
    'classic',
    'terminal',
    'matrix',
    'linux',
    'cartoon',
    'highvis',
    'western',
    'aquamarine',
    'mars',
    'chocolate',
    'tropical',
    'rainy',
    'france',
    'pizza',
    'rockies',
    'iceland',
    'swamps',
    'nude',
    'sugar',
    'halloween',
    'christmas',
    'easter',
    'lightning',
    'metallic',
    'underwater',
    'aliens',
    'bloody',
    'channel',
    'lightblue',
    'sunny',
    'purplerain',
    'rainforest',
    'moon',
    'america',
    'pattaya',
    'burgers',
    'sushi',
    'amiga',
    'msx',
    'colecovision',
    'zx-spectrum',
    'catlife',
    'doglife',
    'mario',
    'cs',
    'chess',
    '8bit',
  ]);
  for (const id of Object.keys(SKIN_FONTS))
    assert.ok(
      BUILTIN_SKINS.some((s) => s.id === id),
      id,
    );
});

test('every built-in skin carries every interface variable with a valid value', () => {
  for (const skin of BUILTIN_SKINS) {
    const left = new Set(LEFT_OUT[skin.id] || []);
    for (const name of UI_VARS) {
      if (left.has(name)) {
        assert.ok(!(name in skin.vars), `${skin.id} should leave out ${name}`);
        continue;
      }
      const problem = checkValue(name, skin.vars[name]);
      assert.equal(problem, null, `${skin.id} ${name} = ${skin.vars[name]}: ${problem}`);
    }
    for (const name of TOKEN_VARS) assert.ok(!(name in skin.vars), `${skin.id} sets ${name}`);
    assert.equal(typeof skin.name, 'string');
    assert.equal(typeof skin.dark, 'boolean');
  }
});

test('core palettes, geometry and font merges of telling entries', () => {
  const byId = Object.fromEntries(BUILTIN_SKINS.map((s) => [s.id, s]));
  const cases = [
    ['pellory', { bg: '#04091C', panel: '#08142F', fg: '#EAF4FF', accent: '#1E9BFF', radius: '14px', 'radius-sm': '9px' }],
    ['tcblack', { bg: '#1A1A1A', radius: '0px', 'radius-sm': '2px', 'font-size': '15px', 'row-h': '29px', gap: '6px' }],
    ['macos-tahoe', { panel: 'rgba(255,255,255,.86)', accent: '#0A84FF' }],
    ['classic', { 'font-size': '13px', 'row-h': '22px', gap: '4px' }],
    ['terminal', { 'font-size': '14px' }],
    ['matrix', { 'font-size': '14px' }],
    ['linux', { 'font-size': '15.5px' }],
    ['cartoon', { 'font-size': '15.5px' }],
    ['tropical', { 'font-size': '14px' }],
    ['sugar', { 'font-size': '15px' }],
    ['8bit', { 'font-size': '19px', shadow: '6px 6px 0 #000000', glow: 'transparent' }],
    ['win95', { bg: '#008080', 'panel-alt': '#ADADAD', marked: '#B45309' }],
  ];
  for (const [id, expect] of cases) {
    for (const [k, v] of Object.entries(expect)) assert.equal(byId[id].vars[k], v, `${id} ${k}`);
  }
  assert.equal(byId.easter.css, 'body { font-weight: 500; }');
  assert.match(byId.halloween.css, /\n\.brand \{ font-family: 'Creepster', var\(--font-ui\); font-size: 19px; letter-spacing: \.04em; \}$/);
  assert.match(byId.western.vars['font-mono'], /^'Courier Prime', 'Courier New', 'JetBrains Mono', ui-monospace, monospace$/);
  assert.ok(byId.harbor.vars['font-ui'].startsWith("'IBM Plex Sans Variable', 'Inter', system-ui"));
  assert.ok(byId.win11.vars['font-ui'].startsWith("'Segoe UI Variable Text', Tahoma, system-ui"));
  assert.ok(byId['ubuntu-noble'].vars['font-ui'].startsWith("Ubuntu, Cantarell, 'DejaVu Sans', system-ui"));
  // Harbor is the smallest set: the base plus its own 26.
  assert.equal(Object.keys(byId.harbor.vars).length, Object.keys(BASE_SKIN_VARS).length + 26);
});

test('sixteen art skins put their scene first in the page background', () => {
  const keys = Object.keys(SKIN_ART).sort();
  assert.deepEqual(keys, [
    'america',
    'amiga',
    'burgers',
    'catlife',
    'chess',
    'colecovision',
    'cs',
    'doglife',
    'lightning',
    'mario',
    'moon',
    'msx',
    'pattaya',
    'rockies',
    'sushi',
    'zx-spectrum',
  ]);
  const withArt = BUILTIN_SKINS.filter((s) => (s.vars['app-bg'] || '').includes('data:image/svg+xml'));
  assert.equal(withArt.length, 16);
  for (const s of withArt) {
    assert.ok(s.vars['app-bg'].startsWith(SKIN_ART[s.id] + ' center / cover no-repeat, linear-gradient(180deg, '), s.id);
  }
});

test('scene markup: encoded, deterministic and at most one decimal', () => {
  for (const [id, url] of Object.entries(SKIN_ART)) {
    const m = /^url\("data:image\/svg\+xml,([^"]*)"\)$/.exec(url);
    assert.ok(m, `${id} is a quoted data url`);
    assert.doesNotMatch(m[1].replace(/%[0-9A-F]{2}/g, ''), /[<>"#% ]/, `${id} is fully encoded`);
    const svg = decodeURIComponent(m[1]);
    assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="800" viewBox="0 0 1200 800">'), id);
    // Computed geometry has one decimal at most; star-field opacities two.
    const withoutOpacity = svg.replace(/(opacity|offset)="[\d.]+"/g, '');
    assert.doesNotMatch(withoutOpacity, /\d\.\d{2,}/, `${id} writes a coordinate with two decimals`);
    for (const m of svg.matchAll(/<circle [^>]*opacity="([\d.]+)"/g)) {
      assert.match(m[1], /^\d(\.\d{1,2})?$/, `${id} star opacity ${m[1]}`);
    }
    assert.doesNotMatch(svg, /NaN|undefined|Infinity/, id);
  }
});

test('seeded generator', () => {
  const a = seededRandom(0);
  const b = seededRandom(1);
  for (let i = 0; i < 5; i++) assert.equal(a(), b());
  const r = seededRandom(1);
  assert.equal(r(), ((1 * 1664525 + 1013904223) % 4294967296) / 4294967296);
  const big = seededRandom(4294967295);
  for (let i = 0; i < 1000; i++) {
    const v = big();
    assert.ok(v >= 0 && v < 1);
  }
  assert.deepEqual(mountainProfile(185, 576, 258, 11, 140, 2.5), mountainProfile(185, 576, 258, 11, 140, 2.5));
  assert.equal(waveRidge(5, 780, 26, 2).length, 70);
});

test('snow caps skip narrow spans and cover wide ones', () => {
  // 1200 wide over 101 samples: 12 units per step.
  const flat = new Array(101).fill(500);
  const narrow = [...flat];
  narrow[50] = 380; // above the snow line alone: zero width
  assert.equal(snowCaps(narrow, 400), '');
  const wide = [...flat];
  wide[49] = 395;
  wide[50] = 380;
  wide[51] = 398; // spans 24 units
  const caps = snowCaps(wide, 400);
  assert.equal((caps.match(/<polygon/g) || []).length, 2);
  assert.match(caps, /fill="#C6D5E2"/);
});

test('svgUrl wraps and encodes', () => {
  const url = svgUrl('<rect width="1" height="1"/>', 10, 20);
  const svg = decodeURIComponent(/,(.*)"\)$/.exec(url)[1]);
  assert.equal(svg, '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 10 20"><rect width="1" height="1"/></svg>');
});

test('custom skins are completed from the default skin', () => {
  const def = BUILTIN_SKINS[0];
  const cases = [
    [{ bg: '#101010' }, { 'app-bg': undefined, 'panel-bg': def.vars['panel-bg'], bg: '#101010' }],
    [{ '--panel': '#202020' }, { 'panel-bg': undefined, 'app-bg': def.vars['app-bg'], '--panel': '#202020' }],
    [{ dialog: '#303030' }, { 'dialog-bg': undefined }],
    [{}, { 'app-bg': def.vars['app-bg'], accent: def.vars.accent }],
  ];
  for (const [vars, expect] of cases) {
    const skin = completeCustomSkin({ id: 'x', name: 'X', dark: true, vars }, def);
    for (const [k, v] of Object.entries(expect)) assert.equal(skin.vars[k], v, `${JSON.stringify(vars)} ${k}`);
    assert.equal(skin.vars.fg, def.vars.fg);
  }
  // The default skin itself is never changed.
  assert.ok(def.vars['app-bg']);
});

test('makeSkin overlays the base, toggle lands on the defaults', () => {
  const s = makeSkin('a', 'A', 1, { radius: '3px' });
  assert.equal(s.dark, true);
  assert.equal(s.vars.radius, '3px');
  assert.equal(s.vars.gap, '10px');
  assert.equal('css' in s, false);
  assert.equal(mergedVars({ vars: { '--x': '1' } })['--x'], '1');
  assert.equal(toggleTargetId({ dark: true }), 'pellory-light');
  assert.equal(toggleTargetId({ dark: false }), 'pellory');
});

test('every text the skin modules show has a translation in all ten tables', async () => {
  const { readFileSync, readdirSync } = await import('node:fs');
  const dir = new URL('../../web/skins/', import.meta.url);
  const used = new Set();
  for (const f of readdirSync(dir)) {
    if (!f.endsWith('.js')) continue;
    const src = readFileSync(new URL(f, dir), 'utf8');
    for (const m of src.matchAll(/translate\((['"])((?:\\.|(?!\1).)*)\1/g)) used.add(m[2].replace(/\\(.)/g, '$1'));
    for (const m of src.matchAll(/translate\(skin\.dark \? '([^']+)' : '([^']+)'\)/g)) {
      used.add(m[1]);
      used.add(m[2]);
    }
    for (const m of src.matchAll(/translate\(s\.dark \? '([^']+)' : '([^']+)'\)/g)) {
      used.add(m[1]);
      used.add(m[2]);
    }
  }
  for (const t of ['Accent', 'OK', 'Danger']) used.add(t); // chip labels go through translate(label)
  assert.ok(used.has('Skins (live preview)') && used.has('dark') && used.has('Bright colours'), [...used].join(' | '));
  for (const code of ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th']) {
    const table = {
      ...(await import(`../../web/i18n/${code}/skins.js`)).default,
      ...(await import(`../../web/i18n/${code}/skinwork.js`)).default,
    };
    for (const key of used) {
      assert.equal(typeof table[key], 'string', `${code} lacks "${key}"`);
      assert.ok(table[key].trim(), `${code} "${key}" is empty`);
    }
  }
});
