// The desktop's WebKitGTK takes the `text-decoration` shorthand with a line
// keyword only: "underline wavy red" is refused whole and draws nothing. Every
// rule of the page, its skins and its editor theme must write a style or a
// colour through the longhands (or -webkit-text-decoration).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BUILTIN_SKINS } from '../../web/skins/builtin.js';
import { SKIN_CSS } from '../../web/skins/skin-css.js';
import { parseStylers, stylersToSkin } from '../../web/skins/npp.js';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');
const LINES = new Set(['none', 'underline', 'overline', 'line-through', 'blink', 'inherit', 'initial', 'unset', 'revert']);

function* files(dir) {
  for (const name of readdirSync(dir)) {
    const file = path.join(dir, name);
    if (statSync(file).isDirectory()) yield* files(file);
    else if (/\.(css|js|html)$/.test(name)) yield file;
  }
}

/** The shorthand's values in a text of CSS or of a CodeMirror theme object, with what each carries beyond line keywords. */
export function refusedShorthands(text) {
  const out = [];
  const re = /(?<![-\w])(?:text-decoration\s*:|textDecoration\s*:)\s*(`[^`]*`|'[^']*'|"[^"]*"|[^;}\n]+)/g;
  for (const m of text.matchAll(re)) {
    const value = m[1]
      .replace(/^[`'"]|[`'"]$/g, '')
      .replace(/!important/, '')
      .trim();
    const words = value.split(/\s+/).filter(Boolean);
    if (words.some((w) => !LINES.has(w.toLowerCase()))) out.push(value);
  }
  return out;
}

test('the finder of refused shorthands tells line keywords from styles and colours', () => {
  for (const [text, found] of [
    ['.a { text-decoration: underline; }', []],
    ['.a { text-decoration: none }', []],
    ['.a { text-decoration: underline line-through; }', []],
    ['.a { text-decoration: underline wavy red; }', ['underline wavy red']],
    ['.a{text-decoration:underline dotted var(--accent)}', ['underline dotted var(--accent)']],
    ["x: { textDecoration: 'underline wavy var(--warn)' }", ['underline wavy var(--warn)']],
    ['x: { textDecoration: `underline wavy ${c}` }', ['underline wavy ${c}']],
    ['.a { -webkit-text-decoration: underline wavy red; text-decoration-line: underline; }', []],
    ["x: { textDecorationLine: 'underline', textDecorationStyle: 'wavy' }", []],
  ]) {
    assert.deepEqual(refusedShorthands(text), found, text);
  }
});

test('no rule of the page writes the decoration shorthand with a style or a colour', () => {
  const bad = [];
  for (const file of files(web)) {
    for (const v of refusedShorthands(readFileSync(file, 'utf8'))) bad.push(`${path.relative(web, file)}: ${v}`);
  }
  assert.deepEqual(bad, []);
});

test('no skin (built in, its own CSS, or made from a Notepad++ theme) writes the shorthand with a style or a colour', () => {
  const bad = [];
  for (const skin of BUILTIN_SKINS) for (const v of refusedShorthands(skin.css || '')) bad.push(`${skin.id}: ${v}`);
  for (const [id, css] of Object.entries(SKIN_CSS)) for (const v of refusedShorthands(css)) bad.push(`css ${id}: ${v}`);
  const npp = stylersToSkin(
    parseStylers(
      `<NotepadPlus><GlobalStyles><WidgetStyle name="Default Style" fgColor="000000" bgColor="FFFFFF" fontStyle="4"/></GlobalStyles>
       <LexerStyles><LexerType name="cpp"><WordsStyle name="COMMENT" fgColor="008000" fontStyle="4"/></LexerType></LexerStyles></NotepadPlus>`,
    ),
  );
  for (const v of refusedShorthands(JSON.stringify(npp))) bad.push(`npp: ${v}`);
  assert.deepEqual(bad, []);
});
