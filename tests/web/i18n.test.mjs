// Interface translations: lookup, placeholders, plural choice, language
// choice and the integrity of every table.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

import {
  UI_LANGUAGES,
  LANGUAGE_FLAGS,
  translate,
  translatePlural,
  currentLanguage,
  languageInfo,
  browserLanguage,
  loadLanguage,
  switchLanguage,
  chooseLanguage,
  placeholdersOf,
  starPoints,
} from '../../web/i18n/index.js';

const CODES = ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th'];
const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.join(here, '../../web');

function setNavigator(value) {
  Object.defineProperty(globalThis, 'navigator', { value, configurable: true, writable: true });
}

afterEach(async () => {
  await loadLanguage('en');
  delete globalThis.localStorage;
});

describe('language list and flags', () => {
  test('eleven languages, English first, only Arabic right to left', () => {
    assert.deepEqual(
      UI_LANGUAGES.map((l) => l.code),
      ['en', ...CODES],
    );
    assert.deepEqual(
      UI_LANGUAGES.filter((l) => l.rtl).map((l) => l.code),
      ['ar'],
    );
    assert.equal(languageInfo('xx').code, 'en');
    assert.equal(languageInfo('pt').native, 'Português');
  });

  test('every language has a flag drawing on the 30 by 20 grid, hidden from assistive technology', () => {
    for (const { code } of UI_LANGUAGES) {
      const svg = LANGUAGE_FLAGS[code];
      assert.match(svg, /^<svg class="flag" viewBox="0 0 30 20" width="21" height="14" preserveAspectRatio="none" aria-hidden="true"/, code);
    }
  });

  test('a star has ten points, the first straight up, inner points at 0.4 of the radius', () => {
    const pts = starPoints(10, 10, 5)
      .split(' ')
      .map((p) => p.split(',').map(Number));
    assert.equal(pts.length, 10);
    assert.deepEqual(pts[0], [10, 5]);
    const inner = Math.hypot(pts[1][0] - 10, pts[1][1] - 10);
    assert.ok(Math.abs(inner - 2) < 0.01);
  });
});

describe('translate', () => {
  const cases = [
    { lang: 'en', text: 'Saved {name}', values: { name: 'a.txt' }, want: 'Saved a.txt' },
    { lang: 'en', text: 'Saved {name}', values: undefined, want: 'Saved {name}' },
    { lang: 'en', text: '{a} and {b}', values: { a: 1 }, want: '1 and {b}' },
    { lang: 'en', text: 'x {n_1}', values: { n_1: 0 }, want: 'x 0' },
    { lang: 'fr', text: 'Cancelled', want: 'Annulé' },
    { lang: 'fr', text: 'Not in any table', want: 'Not in any table' },
    { lang: 'fr', text: '{done} / {total} items', values: { done: 2, total: 5 }, want: '2 / 5 éléments' },
    { lang: 'fr', text: 'toString', want: 'toString' },
  ];
  for (const { lang, text, values, want } of cases) {
    test(`${lang}: ${text}`, async () => {
      await loadLanguage(lang);
      assert.equal(translate(text, values), want);
    });
  }

  test('a value that looks like a placeholder is inserted as it is', async () => {
    assert.equal(translate('Saved {name}', { name: '{name}<b>' }), 'Saved {name}<b>');
  });

  test('translatePlural picks the singular only for exactly 1 and passes n', () => {
    assert.equal(translatePlural('{n} file', '{n} files', 1), '1 file');
    assert.equal(translatePlural('{n} file', '{n} files', 0), '0 files');
    assert.equal(translatePlural('{n} file in {d}', '{n} files in {d}', 2, { d: 'src' }), '2 files in src');
  });
});

describe('choosing and loading a language', () => {
  const prefs = [
    { name: 'Brazilian Portuguese', nav: { languages: ['pt-BR', 'en'] }, want: 'pt' },
    { name: 'only German', nav: { languages: ['de-DE'] }, want: 'en' },
    { name: 'German then French', nav: { languages: ['de-DE', 'FR-ca'] }, want: 'fr' },
    { name: 'one language, no list', nav: { language: 'ja-JP' }, want: 'ja' },
    { name: 'empty list falls back to the one language', nav: { languages: [], language: 'ru' }, want: 'ru' },
    { name: 'no navigator', nav: undefined, want: 'en' },
  ];
  for (const { name, nav, want } of prefs) {
    test(`browserLanguage: ${name}`, () => {
      setNavigator(nav);
      assert.equal(browserLanguage(), want);
    });
  }

  test('the stored language wins when it is one of the eleven', () => {
    const map = new Map([['torvane.lang', '"ar"']]);
    globalThis.localStorage = { getItem: (k) => (map.has(k) ? map.get(k) : null), setItem: (k, v) => map.set(k, v) };
    setNavigator({ languages: ['fr'] });
    assert.equal(chooseLanguage(), 'ar');
    map.set('torvane.lang', '"xx"');
    assert.equal(chooseLanguage(), 'fr');
  });

  test('loadLanguage sets the code; an unknown code means English', async () => {
    await loadLanguage('ja');
    assert.equal(currentLanguage(), 'ja');
    assert.notEqual(translate('Cancel'), 'Cancel');
    await loadLanguage('zz');
    assert.equal(currentLanguage(), 'en');
    assert.equal(translate('Cancel'), 'Cancel');
  });

  test('switchLanguage stores and reloads only for a different code', async () => {
    const map = new Map();
    globalThis.localStorage = { getItem: (k) => (map.has(k) ? map.get(k) : null), setItem: (k, v) => map.set(k, v) };
    await loadLanguage('es');
    let reloads = 0;
    switchLanguage('es', () => reloads++);
    assert.equal(reloads, 0);
    switchLanguage('ru', () => reloads++);
    assert.equal(reloads, 1);
    assert.equal(map.get('torvane.lang'), '"ru"');
  });
});

describe('tables', () => {
  test('every entry keeps exactly the placeholders of its key', async () => {
    const problems = [];
    for (const code of CODES) {
      const table = (await import(`../../web/i18n/${code}/index.js`)).default;
      for (const [key, value] of Object.entries(table)) {
        if (typeof value !== 'string') {
          problems.push(`${code}: ${key} is not a text`);
          continue;
        }
        const a = placeholdersOf(key).join(',');
        const b = placeholdersOf(value).join(',');
        if (a !== b) problems.push(`${code}: "${key}" has {${a}} but "${value}" has {${b}}`);
      }
    }
    assert.deepEqual(problems, []);
  });

  test('every literal text the page translates has an entry in every table', async () => {
    const sources = [path.join(webDir, 'i18n/index.js')];
    const walk = (dir) => {
      for (const entry of readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) {
          if (full !== path.join(webDir, 'i18n') && entry.name !== 'public') walk(full);
        } else if (entry.name.endsWith('.js')) sources.push(full);
      }
    };
    walk(webDir);
    const texts = new Set();
    const call = /\btranslate(?:Plural)?\(\s*('(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*")/g;
    for (const file of sources) {
      for (const m of readFileSync(file, 'utf8').matchAll(call))
        texts.add(JSON.parse(m[1].startsWith("'") ? `"${m[1].slice(1, -1).replace(/"/g, '\\"').replace(/\\'/g, "'")}"` : m[1]));
    }
    const native = readFileSync(path.join(webDir, 'shell/native.js'), 'utf8').match(/NOT_NATIVE = '([^']+)'/);
    if (native) texts.add(native[1]);
    assert.ok(texts.size >= 10, 'found the shell texts');
    const missing = [];
    for (const code of CODES) {
      const table = (await import(`../../web/i18n/${code}/index.js`)).default;
      for (const text of texts) if (!table[text]) missing.push(`${code}: ${text}`);
    }
    assert.deepEqual(missing, []);
  });
});
