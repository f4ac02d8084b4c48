import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DESIGNER_DARK,
  DESIGNER_LIGHT,
  designDefaults,
  isHexColour,
  normalizeHex,
  shadeColor,
  mixColors,
  contrastRatio,
  skinProblems,
  uniqueSkinId,
  skinFromDesign,
  designFromSkin,
  switchDesignMode,
} from '../../web/skins/design.js';
import { UI_VARS, TOKEN_VARS } from '../../web/skins/model.js';
import { BUILTIN_SKINS } from '../../web/skins/builtin.js';

test('hex colours are recognised and normalised', () => {
  for (const [text, ok, norm] of [
    ['#ABC', true, '#aabbcc'],
    [' #a1B2c3 ', true, '#a1b2c3'],
    ['abc', false, '#000000'],
    ['#abcd', false, '#000000'],
    ['#12345g', false, '#000000'],
    ['rgba(0,0,0,.5)', false, '#000000'],
    [undefined, false, '#000000'],
  ]) {
    assert.equal(isHexColour(text), ok, String(text));
    assert.equal(normalizeHex(text), norm, String(text));
  }
});

test('shade darkens with positive amounts, lightens with negative ones, capped at 1', () => {
  for (const [colour, amount, out] of [
    ['#808080', 0.5, '#404040'],
    ['#808080', -0.5, '#c0c0c0'],
    ['#808080', 2, '#000000'],
    ['#808080', -2, '#ffffff'],
    ['#ABC', 0, '#aabbcc'],
  ])
    assert.equal(shadeColor(colour, amount), out, `${colour} ${amount}`);
});

test('mix weighs the first colour by t, clamped', () => {
  assert.equal(mixColors('#ffffff', '#000000', 0.25), '#404040');
  assert.equal(mixColors('#ffffff', '#000000', 3), '#ffffff');
  assert.equal(mixColors('#ffffff', '#000000', -1), '#000000');
});

test('contrast ratios', () => {
  for (const [a, b, ratio] of [
    ['#ffffff', '#000000', 21],
    ['#ffffff', '#1E9BFF', 2.9],
    ['#0B5CAD', '#ffffff', 6.7],
    ['#000', '#000', 1],
  ]) {
    assert.equal(Math.round(contrastRatio(a, b) * 10) / 10, ratio, `${a} ${b}`);
  }
});

test('problems come in their fixed order', () => {
  const m = designDefaults(true);
  assert.deepEqual(skinProblems({ ...m, name: 'Fine' }), []);
  const bad = { ...m, name: '  ', bg: 'nope', accent: '#12', tokens: { ...m.tokens, string: 'x', func: '' }, radius: 30 };
  assert.deepEqual(skinProblems(bad), ['name', 'bg', 'accent', 'token:string', 'token:func', 'radius']);
  assert.deepEqual(skinProblems({ ...m, name: 'Grey', fg: '#777777', bg: '#6a6a6a', radius: NaN }), ['contrast', 'radius']);
  assert.equal(contrastRatio('#777777', '#6a6a6a').toFixed(1), '1.2');
  assert.deepEqual(skinProblems({ ...m, name: 'x', radius: 24 }), []);
  assert.deepEqual(skinProblems({ ...m, name: 'x', radius: -1 }), ['radius']);
});

test('unique ids: slug, "skin" for nothing, numbered when taken, 40 characters', () => {
  const ids = new Set(['pellory']);
  const a = uniqueSkinId('Ocean', ids);
  ids.add(a);
  const b = uniqueSkinId('Ocean', ids);
  ids.add(b);
  assert.deepEqual([a, b, uniqueSkinId('  ocean  ', ids)], ['custom-ocean', 'custom-ocean-2', 'custom-ocean-3']);
  assert.equal(uniqueSkinId('!!!', []), 'custom-skin');
  assert.equal(uniqueSkinId('  --Hello, World--  ', []), 'custom-hello-world');
  assert.equal(uniqueSkinId('x'.repeat(60), []), 'custom-' + 'x'.repeat(40));
});

test('a designed skin sets every interface and token variable, without css', () => {
  const skin = skinFromDesign({ ...designDefaults(true), name: ' Night ' }, 'custom-night');
  const missing = [...UI_VARS.filter((v) => !['font-ui', 'font-mono', 'font-size', 'row-h', 'gap'].includes(v)), ...TOKEN_VARS].filter(
    (v) => !(v in skin.vars),
  );
  assert.deepEqual(missing, []);
  assert.equal(Object.keys(skin.vars).length, 36 + 21);
  assert.equal(skin.name, 'Night');
  assert.equal(skin.css, undefined);
  assert.equal(skinFromDesign({ ...designDefaults(true), name: '' }, 'x').name, 'My skin');
});

test('derived values: accent-fg, radii, dark and bright amounts, fonts', () => {
  const dark = designDefaults(true);
  const light = designDefaults(false);
  for (const [model, key, value] of [
    [dark, 'accent-fg', '#04122B'],
    [{ ...dark, accent: '#0B5CAD' }, 'accent-fg', '#FFFFFF'],
    [{ ...dark, radius: 3 }, 'radius-sm', '0px'],
    [{ ...dark, radius: 24 }, 'radius-sm', '19px'],
    [{ ...dark, radius: 24 }, 'radius', '24px'],
    [{ ...dark, bg: '#808080' }, 'bg-alt', shadeColor('#808080', 0.18)],
    [{ ...light, bg: '#808080' }, 'bg-alt', shadeColor('#808080', -0.03)],
    [{ ...dark, bg: '#808080' }, 'track', shadeColor('#808080', -0.25)],
    [{ ...light, bg: '#808080' }, 'track', shadeColor('#808080', -0.06)],
    [dark, 'shadow', '0 24px 70px rgba(0,0,0,.55)'],
    [light, 'shadow', '0 18px 50px rgba(10,30,60,.18)'],
    [dark, 'app-bg', `linear-gradient(180deg, ${shadeColor('#04091C', -0.06)} 0%, #04091c 100%)`],
    [dark, 'tok-function', '#3ddc97'],
    [dark, 'marked', '#FFD166'],
    [dark, 'tok-link', shadeColor('#1E9BFF', -0.2)],
    [{ ...dark, fontMono: '  Mono  ' }, 'font-mono', 'Mono'],
  ])
    assert.equal(skinFromDesign(model, 'x').vars[key], value, key);
  const darkSkin = skinFromDesign(dark, 'x');
  assert.ok(contrastRatio(darkSkin.vars['bg-alt'], '#000') < contrastRatio('#04091c', '#000'), 'dark bg-alt is darker');
  assert.equal('font-ui' in darkSkin.vars, false);
});

test('design from a skin: hex, rgb over its background, non-colours, radius', () => {
  const m = designFromSkin({
    id: 'a',
    name: 'A',
    dark: true,
    vars: { bg: '#102030', panel: 'rgba(255,255,255,.5)', fg: 'var(--x)', accent: '#ABC', radius: '0px' },
  });
  assert.equal(m.bg, '#102030');
  assert.equal(m.panel, mixColors('#ffffff', '#102030', 0.5));
  assert.equal(m.fg, DESIGNER_DARK.fg);
  assert.equal(m.accent, '#aabbcc');
  assert.equal(m.radius, 10);
  assert.equal(m.tokens.func, DESIGNER_DARK.tokens.func);
  assert.equal(designFromSkin({ name: 'B', dark: false, vars: { radius: '7px', 'tok-function': '#123456' } }).radius, 7);
  assert.equal(designFromSkin({ name: 'B', dark: false, vars: { 'tok-function': '#123456' } }).tokens.func, '#123456');
  assert.equal(designFromSkin({ name: 'B', dark: false, vars: {} }).bg, DESIGNER_LIGHT.bg);
  for (const skin of BUILTIN_SKINS)
    assert.deepEqual(
      skinProblems({ ...designFromSkin(skin), name: 'x' }).filter((p) => p !== 'contrast'),
      [],
      skin.id,
    );
});

test('a design survives the round trip through a skin', () => {
  const m = { ...designDefaults(false), name: 'Paper', radius: 6 };
  const back = designFromSkin(skinFromDesign(m, 'custom-paper'));
  assert.equal(back.bg, normalizeHex(m.bg));
  assert.equal(back.tokens.property, normalizeHex(m.tokens.property));
  assert.equal(back.radius, 6);
});

test('bright/dark switch replaces only colours still equal to a default', () => {
  const start = designDefaults(true);
  assert.deepEqual(switchDesignMode(start, false), { ...designDefaults(false), accent: start.accent, radius: start.radius });
  const own = { ...start, bg: '#222222', tokens: { ...start.tokens, string: '#abcdef' } };
  const next = switchDesignMode(own, false);
  assert.equal(next.dark, false);
  assert.equal(next.bg, '#222222');
  assert.equal(next.fg, DESIGNER_LIGHT.fg);
  assert.equal(next.tokens.string, '#abcdef');
  assert.equal(next.tokens.comment, DESIGNER_LIGHT.tokens.comment);
  assert.equal(switchDesignMode({ ...start, bg: '#04091c' }, false).bg, DESIGNER_LIGHT.bg, 'letter case does not matter');
  assert.equal(start.tokens.comment, DESIGNER_DARK.tokens.comment, 'the model it came from is left alone');
});
