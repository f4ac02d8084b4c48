// Readable stand-ins for the colours the style sheet combines, and the minimap's
// bars on their background.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { contrast, legibleOn, legibleVars, TEXT_RATIO } from '../../web/skins/legible.js';
import { BUILTIN_SKINS } from '../../web/skins/builtin.js';
import { mergedVars } from '../../web/skins/model.js';
import { mix } from '../../web/skins/color.js';
import { visibleTone, BAR_ALPHA } from '../../web/editor/minimap.js';

test('a readable candidate is kept; an unreadable one is pushed toward black or white', () => {
  const cases = [
    // candidates, backgrounds, ratio, expected (null: any colour that reads)
    [['#FFFFFF', '#000000'], ['#003366'], 4.5, '#FFFFFF'],
    [['#FFFFFF', '#000000'], ['#FFE600'], 4.5, '#000000'],
    [['linear-gradient(red, blue)', '#111111'], ['#FFFFFF'], 4.5, '#111111'],
    [['#00A8A8'], ['#00A8A8'], 3, null],
    [['#1E9BFF'], ['#C2DEFB', '#FFFFFF'], 3, null],
  ];
  for (const [candidates, backs, ratio, want] of cases) {
    const got = legibleOn(candidates, backs, ratio);
    if (want) assert.equal(got, want, `${candidates} on ${backs}`);
    for (const b of backs) assert.ok(contrast(got, b) >= ratio, `${got} on ${b}: ${contrast(got, b)}`);
  }
  assert.equal(legibleOn(['none'], ['#FFFFFF']), null, 'nothing to judge');
});

test('skins whose combinations read keep their own colours', () => {
  for (const skin of BUILTIN_SKINS) {
    const vars = mergedVars(skin);
    const out = legibleVars(vars, skin.dark);
    const accent = vars.accent;
    const fill = mix(accent, '#000000', 0.2);
    const primary = mix(accent, '#000000', 0.5);
    // Where the skin's pair reads, the stand-in is the skin's own colour.
    if (accent.startsWith('#') && contrast(vars['accent-fg'], accent) >= TEXT_RATIO) assert.equal(out['--on-accent'], vars['accent-fg'], skin.id);
    if (accent.startsWith('#') && contrast(vars['accent-fg'], fill) >= TEXT_RATIO) assert.equal(out['--on-accent-fill'], vars['accent-fg'], skin.id);
    if (accent.startsWith('#') && contrast(vars['accent-fg'], primary) >= TEXT_RATIO) assert.equal(out['--on-primary'], vars['accent-fg'], skin.id);
    // And every stand-in reads.
    if (accent.startsWith('#')) {
      assert.ok(contrast(out['--on-accent'], accent) >= TEXT_RATIO, `${skin.id} on accent`);
      assert.ok(contrast(out['--on-primary'], primary) >= TEXT_RATIO, `${skin.id} on primary`);
    }
  }
  const pellory = legibleVars(mergedVars(BUILTIN_SKINS[0]), true);
  assert.equal(pellory['--on-cursor'], '#FFFFFF');
  assert.equal(pellory['--accent-on-status'], '#5FC4FF');
  assert.equal(pellory['--selection'], 'rgba(30,155,255,.32)');
  assert.equal(pellory['--topbar-bg'], 'transparent');
});

test('a custom skin with clashing colours gets readable ones, its own colours stay', () => {
  const vars = {
    bg: '#00A8A8',
    panel: '#0000A8',
    fg: '#D0E8FF',
    accent: '#FFFF00',
    'accent-fg': '#FFFFFF',
    status: '#00A8A8',
    header: '#00A8A8',
    cursor: 'rgba(255,255,255,.6)',
    'cursor-fg': '#FFFFFF',
  };
  const out = legibleVars(vars, true);
  assert.equal(out['--on-accent'], '#000000', 'black on yellow');
  assert.ok(contrast(out['--accent-on-status'], '#00A8A8') >= 3);
  assert.notEqual(out['--topbar-bg'], 'transparent', 'the text does not read on the page colour');
  assert.equal(vars['accent-fg'], '#FFFFFF', 'the skin itself is not changed');
});

test('minimap bars show on the minimap background', () => {
  const cases = [
    // tone, background, kept
    ['#ffb86c', 'rgb(4, 9, 28)', true],
    ['#0b5cad', 'rgb(0, 128, 128)', false],
    ['#6a7b8c', 'rgb(255, 228, 92)', false],
    ['rgb(140,140,140)', 'rgb(26, 26, 26)', true],
    ['rgb(105,110,115)', 'rgb(26, 26, 26)', false],
  ];
  for (const [tone, back, kept] of cases) {
    const got = visibleTone(tone, back);
    if (kept) assert.equal(got, tone);
    const hex =
      '#' +
      back
        .match(/\d+/g)
        .map((n) => Number(n).toString(16).padStart(2, '0'))
        .join('');
    assert.ok(contrast(mix(hex, got, BAR_ALPHA), hex) >= 3, `${tone} -> ${got} on ${back}`);
  }
  assert.equal(visibleTone('', 'rgb(0, 0, 0)'), '', 'no token colour, nothing drawn');
  assert.equal(visibleTone('#123456', 'rgba(0, 0, 0, 0)'), '#123456', 'unknown background');
});
