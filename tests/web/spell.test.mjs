// Spell checking against the word list the build makes: marks, word forms,
// suggestions, the skipped stretches of markup and addresses, and loading.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { gzipSync } from 'node:zlib';

import { buildWordList } from '../../tools/word-list.mjs';
import {
  BRITISH_SUFFIXES,
  BRITISH_WORDS,
  PROSE_LANGUAGES,
  checkSpelling,
  createWordListLoader,
  parseWordList,
  spellLookup,
  spellVariants,
  suggestSpellings,
  wordRangeAt,
} from '../../web/tools/spell.js';
import { addressRangeParts, markupRangeParts, mergeRanges, spellSkipRanges } from '../../web/tools/spell-ranges.js';

let dictionary;
let lookup;
before(async () => {
  dictionary = await parseWordList(new Uint8Array(buildWordList().gz));
  lookup = spellLookup(dictionary);
});

const words = (text, language = 'plaintext') => checkSpelling(text, language, lookup).map((m) => m.word);

describe('marks on the built word list', () => {
  test('teh is marked with tea, ted, tee, tel and ten, in this order', () => {
    const marks = checkSpelling('I like teh garden.', 'plaintext', lookup);
    assert.deepEqual(marks, [{ from: 7, to: 10, word: 'teh', suggestions: ['tea', 'ted', 'tee', 'tel', 'ten'] }]);
  });

  test('British spellings, inflections and possessives of known words are not marked', () => {
    assert.deepEqual(words("Colour centres analysed recognising running flies Bob\u2019s Bob's theatre greyish"), []);
  });

  test('capitals, mixed-case names, single letters and words past 24 letters are never marked', () => {
    assert.deepEqual(words(`NASA XYZQ'S iPhone McDonald a q ${'x'.repeat(25)}`), []);
    assert.deepEqual(words('x'.repeat(24)), ['x'.repeat(24)]);
  });

  test('hyphens, digits and "_" end a word', () => {
    assert.deepEqual(words('well-known zzq1qqz snake_xqzv'), ['zzq', 'qqz', 'xqzv']);
  });

  test('40 unknown words get suggestions, 41 get none', () => {
    const text = (n) => Array.from({ length: n }, () => 'teh').join(' ');
    const forty = checkSpelling(text(40), 'plaintext', lookup);
    assert.equal(forty.length, 40);
    assert.ok(forty.every((m) => m.suggestions.length === 5));
    const fortyOne = checkSpelling(text(41), 'plaintext', lookup);
    assert.equal(fortyOne.length, 41);
    assert.ok(fortyOne.every((m) => m.suggestions.length === 0));
  });

  test('no marks past 400,000 characters, outside prose, or when checking is off', () => {
    const long = 'the '.repeat(99_999) + 'teh ';
    assert.equal(long.length, 400_000);
    assert.deepEqual(words(long), ['teh']);
    assert.deepEqual(checkSpelling(long + 'x', 'plaintext', lookup), []);
    assert.deepEqual(checkSpelling('teh', 'python', lookup), []);
    assert.deepEqual(checkSpelling('teh', 'plaintext', lookup, { check: false }), []);
    assert.deepEqual(PROSE_LANGUAGES, ['plaintext', 'markdown', 'html', 'latex', 'rst', 'asciidoc']);
  });

  test("the user's words count as known", () => {
    const mine = spellLookup(dictionary, ['zorbly']);
    assert.deepEqual(
      checkSpelling('zorbly zorblies', 'plaintext', mine).map((m) => m.word),
      [],
    );
  });
});

describe('skipped stretches', () => {
  // Each row: language, text, the unknown words that must still be marked.
  const cases = [
    ['markdown', '```\nzqxw\n```\nvrtk', ['vrtk']],
    ['markdown', '~~~~\nzqxw\n~~~\nzqxa\n~~~~\nvrtk', ['vrtk']],
    ['markdown', '  ```js\nzqxw', []],
    ['markdown', '```\nzqxw\n~~~\nzqxa', []],
    ['markdown', '    zqxw code\n\tzqxa\nvrtk', ['vrtk']],
    ['markdown', 'a `zqxw` b ``zq ` xw`` vrtk', ['vrtk']],
    ['markdown', 'one `zqxw vrtk', ['zqxw', 'vrtk']],
    ['markdown', '[vrtk](zqxw/qqq.html) [x](zqxa)', ['vrtk']],
    ['html', '<p class="zqxw" title=\'zqxa\'>vrtk</p>', ['vrtk']],
    ['html', '<script>var zqxw = 1;</script><style>.zqxa{}</style><!-- zqxb -->vrtk', ['vrtk']],
    ['html', '<SCRIPT type="x">zqxw</SCRIPT >vrtk', ['vrtk']],
    ['latex', '\\begin{zqxw} vrtk \\end{zqxw}', ['vrtk']],
    ['latex', '\\zqxw* $zqxa + b$ \\(zqxb\\) \\[zqxc\\] vrtk', ['vrtk']],
    ['plaintext', 'see https://zqxw.org/zqxa?b=c and HTTP://zqxb vrtk', ['vrtk']],
    ['plaintext', 'www.zqxw.com/zqxa vrtk', ['vrtk']],
    ['plaintext', 'mail zqxw.zqxa+b@zqxb-c.zqxd.org vrtk', ['vrtk']],
    ['plaintext', 'zqxw/zqxa/zqxb and C:\\zqxc\\zqxd vrtk', ['vrtk']],
    ['plaintext', 'zqxw.txt zqxa-b.MD zqxb.c vrtk', ['zqxb', 'vrtk']],
    ['rst', '`zqxw` **vrtk**', ['zqxw', 'vrtk']],
  ];
  for (const [language, text, want] of cases) {
    test(`${language}: ${JSON.stringify(text)}`, () => {
      assert.deepEqual(words(text, language), want);
    });
  }
});

// The rules written plainly, as regular expressions and loops that follow
// them word for word (slow on some texts, which is why the page does not use
// them).
function literalParts(text, language) {
  const all = (re) => [...text.matchAll(re)].map((m) => [m.index, m.index + m[0].length]);
  const parts = {
    web: all(/[a-z][a-z0-9+.-]*:\/\/\S*/gi),
    www: all(/www\.\S*/g),
    mail: all(/[\w.+-]+@[\w-]+(?:\.[\w-]+)+/g),
    path: all(/(?:[\w.~-]+[/\\])+[\w.~-]+/g),
    file: all(/\b[\w-]+\.[a-z0-9]{2,6}\b/gi),
  };
  if (language === 'markdown') {
    const blocks = [];
    let open = null;
    let start = 0;
    for (const line of text.split('\n')) {
      const end = start + line.length;
      const fence = /^[ \t]{0,3}(`{3,}|~{3,})/.exec(line);
      if (open) {
        if (fence && fence[1][0] === open.ch && fence[1].length >= open.len) {
          blocks.push([open.start, end]);
          open = null;
        }
      } else if (fence) open = { start, ch: fence[1][0], len: fence[1].length };
      else if (/^(?: {4}|\t)\S/.test(line)) blocks.push([start, end]);
      start = end + 1;
    }
    if (open) blocks.push([open.start, text.length]);
    const inside = (i) => blocks.some(([a, b]) => a <= i && i < b);
    const code = [];
    let i = 0;
    while (i < text.length) {
      if (text[i] === '`' && !inside(i)) {
        let j = i;
        while (text[j] === '`') j++;
        const run = text.slice(i, j);
        const next = text.indexOf(run, j);
        if (next >= 0) {
          code.push([i, next + run.length]);
          i = next + run.length;
          continue;
        }
      }
      i++;
    }
    const links = all(/\]\(([^)\n]*)\)/g).map(([a, b]) => [a + 2, b - 1]);
    Object.assign(parts, { blocks, code, links });
  } else if (language === 'html') {
    Object.assign(parts, {
      script: all(/<script\b[\s\S]*?<\/script\s*>/gi),
      style: all(/<style\b[\s\S]*?<\/style\s*>/gi),
      comment: all(/<!--[\s\S]*?-->/g),
      tag: all(/<\/?[a-z][^>]*>/gi),
    });
  } else if (language === 'latex') {
    Object.assign(parts, {
      command: all(/\\[A-Za-z@]+\*?(?:\{[^{}]*\})?/g),
      math: all(/\$[^$]*\$/g),
      paren: all(/\\\([\s\S]*?\\\)/g),
      bracket: all(/\\\[[\s\S]*?\\\]/g),
      escape: all(/\\[\s\S]/g),
    });
  }
  return parts;
}

// A small random generator with a fixed seed, so a failure repeats.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

describe('the fast skip ranges equal the plain rules', () => {
  const alphabets = {
    markdown: ['`', '`', '`', '~', ' ', ' ', '\n', '\t', 'a', 'b', ']', '(', ')', '\\'],
    html: ['<', '>', '/', 's', 'c', 'r', 'i', 'p', 't', 'y', 'l', 'e', '!', '-', ' ', 'S', 'a'],
    latex: ['\\', '$', '(', ')', '[', ']', '{', '}', '*', '@', 'a', 'B', ' ', '\n'],
    plaintext: ['a', 'Z', '1', '_', '.', '-', '+', '~', '/', '\\', '@', ':', ' ', 'w', 'x', 't', '\u00e9'],
  };
  const specials = {
    markdown: ['```', '~~~', '    ', '](', '``'],
    html: ['<script>', '</script>', '<style', '</style >', '<!--', '-->', '</SCRIPT\n>'],
    latex: ['\\(', '\\)', '\\[', '\\]', '\\begin{', '$'],
    plaintext: ['://', 'www.', 'http', '.txt', '.c', 'a@b.c', 'x/y'],
  };
  for (const language of Object.keys(alphabets)) {
    test(language, () => {
      const next = random(language.length * 7919);
      const pieces = [...alphabets[language], ...specials[language], ...specials.plaintext];
      for (let round = 0; round < 1500; round++) {
        const n = Math.floor(next() * 30);
        let text = '';
        for (let i = 0; i < n; i++) text += pieces[Math.floor(next() * pieces.length)];
        const fast = { ...addressRangeParts(text), ...markupRangeParts(text, language) };
        const slow = literalParts(text, language);
        for (const name of Object.keys(slow)) {
          if (name === 'links') {
            assert.deepEqual(mergeRanges(fast[name]), mergeRanges(slow[name]), `${name} of ${JSON.stringify(text)}`);
          } else {
            assert.deepEqual(fast[name], slow[name], `${name} of ${JSON.stringify(text)}`);
          }
        }
        assert.deepEqual(spellSkipRanges(text, language), mergeRanges(Object.values(slow).flat()));
      }
    });
  }
});

describe('word forms', () => {
  test('the tables hold 14 words and 19 endings, in order', () => {
    assert.equal(Object.keys(BRITISH_WORDS).length, 14);
    assert.equal(BRITISH_SUFFIXES.length, 19);
    assert.deepEqual(BRITISH_SUFFIXES[0], ['isation', 'ization']);
    assert.deepEqual(BRITISH_SUFFIXES[18], ['draught', 'draft']);
  });

  const cases = [
    ['flies', ['flies', 'fly', 'fli', 'flie']],
    ['running', ['running', 'runn', 'runne', 'run']],
    ['Bob\u2019s', ["Bob's", 'Bob', "Bob'"]],
    ['Colour', ['Colour', 'color']],
    ['centres', ['centres', 'centr', 'centre', 'centers', 'center']],
    ['is', ['is']],
  ];
  for (const [word, want] of cases) {
    test(word, () => assert.deepEqual(spellVariants(word), want));
  }
});

describe('suggestions', () => {
  const known = (list) => {
    const set = new Set(list);
    return (w) => set.has(w);
  };

  test('same first letter, then the longer common prefix, the closer length, the alphabet', () => {
    const look = known(['the', 'tech', 'te', 'eh', 'ten', 'tea', 'zeh', 'teeh']);
    assert.deepEqual(suggestSpellings('teh', look, 10), ['tea', 'ten', 'te', 'tech', 'teeh', 'the', 'zeh', 'eh']);
    assert.deepEqual(suggestSpellings('Teh', look, 2), ['tea', 'ten']);
  });

  test('two edits away only when one edit finds nothing, and only for words up to 14 letters', () => {
    const look = known(['abcd', 'xyzzyxyzzyxyzz', 'xyzzyxyzzyxyzzy']);
    assert.deepEqual(suggestSpellings('bacdd', look), ['abcd']);
    // 15 letters: no second pass
    assert.deepEqual(suggestSpellings('yxzzyxyzzyxyzzq', look), []);
    assert.deepEqual(suggestSpellings('teh', known([])), []);
  });
});

test('wordRangeAt finds letters, digits, "_" and "$" on both sides', () => {
  const cases = [
    ['foo bar', 1, { from: 0, to: 3 }],
    ['foo bar', 3, { from: 0, to: 3 }],
    ['a $x_1b+c', 4, { from: 2, to: 7 }],
    ['été', 3, { from: 0, to: 3 }],
    ['a  b', 2, null],
    ['', 0, null],
  ];
  for (const [text, offset, want] of cases) assert.deepEqual(wordRangeAt(text, offset), want, `${text}@${offset}`);
});

describe('loading the word list', () => {
  const list = (n) => Array.from({ length: n }, (_, i) => `w${i}`).join('\n') + '\n';
  const answer = (bytes, status = 200) => ({
    ok: status >= 200 && status < 300,
    status,
    arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
  });

  test('gzip and plain text give the same set, lines trimmed, empty ones dropped', async () => {
    const text = ' teh \r\n\n' + list(120);
    for (const bytes of [gzipSync(text), Buffer.from(text)]) {
      const load = createWordListLoader({ fetch: async () => answer(new Uint8Array(bytes)) });
      const words = await load();
      assert.equal(words.size, 121);
      assert.ok(words.has('teh') && words.has('w119'));
    }
  });

  test('the errors name what went wrong', async () => {
    const cases = [
      [async () => answer(new Uint8Array(Buffer.from(list(99)))), 'the word list is empty'],
      [async () => answer(new Uint8Array(0), 404), 'the word list is missing (404)'],
      [
        async () => {
          throw new TypeError('Failed to fetch');
        },
        'the word list could not be read (Failed to fetch)',
      ],
    ];
    for (const [fetch, message] of cases) {
      await assert.rejects(createWordListLoader({ fetch })(), { message });
    }
  });

  test('callers share one load; a failed load is tried again', async () => {
    let calls = 0;
    const fetch = async (url) => {
      calls++;
      assert.equal(url, 'dict/en.words.gz');
      return calls === 1 ? answer(new Uint8Array(0), 500) : answer(new Uint8Array(gzipSync(list(100))));
    };
    const load = createWordListLoader({ fetch });
    await assert.rejects(load(), { message: 'the word list is missing (500)' });
    const [a, b] = await Promise.all([load(), load()]);
    assert.equal(a, b);
    assert.equal(a.size, 100);
    assert.equal(await load(), a);
    assert.equal(calls, 2);
  });
});

test('the build names the Debian package when the word list is not installed', () => {
  assert.throws(() => buildWordList({ source: '/nonexistent/american-english-large' }), /install the Debian package wamerican-large/);
  const { figures } = buildWordList();
  assert.ok(figures.entries > 100_000 && figures.distinct <= figures.entries, JSON.stringify(figures));
});
