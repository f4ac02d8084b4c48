// The back end answers a failed command with one English sentence, which the
// page shows through the translation table of the language in force. Every
// fixed sentence of the C++ sources must therefore have an entry in every
// table, or it appears in English; a new sentence without translations
// fails here.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const CODES = ['zh', 'hi', 'es', 'fr', 'ar', 'bn', 'pt', 'ru', 'ja', 'th'];
const AREAS = ['shell', 'skins', 'editor', 'files'];
const here = path.dirname(fileURLToPath(import.meta.url));
const srcDir = path.join(here, '../../src');

// Fixed texts the back end sends that no user is meant to read.
const NOT_SHOWN = new Map([
  ['Expected raw bytes', 'fs_write body not raw: a fault of the page code, never of the user'],
  ['Missing x-qm header', 'fs_write without its header: a fault of the page code'],
  ['failed to convert header to a str', 'fs_write header with bytes outside ASCII: a fault of the page code'],
  ['Bad write tag', 'the page makes the write tags; a bad one is a fault of the page code'],
  ['cannot find the home trash folder', 'reason placed inside "Cannot move to the recycle bin: ..."'],
  ['cannot trash this entry', 'reason placed inside "Cannot move to the recycle bin: ..."'],
  ['cannot find the mount of the entry', 'reason placed inside "Cannot move to the recycle bin: ..."'],
  ['no free name in the trash', 'reason placed inside "Cannot move to the recycle bin: ..."'],
  ['Cannot find the home folder', 'PATH registration: printed to standard error at start-up'],
  ['Cannot find the program path: unknown', 'PATH registration: printed to standard error at start-up'],
  ['The program has no directory', 'PATH registration: printed to standard error at start-up'],
  ['the web view could not be created', 'start-up failure before any page exists'],
  ['the window could not be created', 'start-up failure before any page exists'],
  ['Request refused', 'answered only to requests the back end did not authorise: another origin, no key, a token it did not issue'],
  ['The window is gone', 'only while the window, and with it the page, is gone'],
  ['timed out waiting for the other calls', 'command of the test build only'],
  ['current webview is not a WebviewWindow', 'print_page from no window: the page sends it only from the window'],
  ['Out of memory', 'a text the web process could not make into UTF-8 bytes: the page then encodes it itself'],
  ['The text could not be encoded as UTF-8', 'a text the web process could not make into UTF-8 bytes: the page then encodes it itself'],
  ['the arguments are not JSON', 'reason placed inside "invalid args for command ...": a fault of the page code'],
]);
// Argument errors name the command and the key: a fault of the page code.
const DEVELOPER_TEXT = /^invalid args /;

const shown = (text) => !NOT_SHOWN.has(text) && !DEVELOPER_TEXT.test(text);

const LITERAL = String.raw`"(?:[^"\\\n]|\\.)*"`;
// A literal (or a named constant) that is the whole argument: nothing is
// added to it at run time.
const CALL = new RegExp(String.raw`\b(?:fail|Reply::error|Reply::refused)\(\s*(${LITERAL}|k[A-Z]\w*)\s*\)`, 'g');
const CONSTANT = new RegExp(String.raw`\b(k[A-Z]\w*)\s*=\s*(${LITERAL})\s*;`, 'g');
const RETURN = new RegExp(String.raw`\breturn\s+(${LITERAL})\s*;`, 'g');

// A C++ string literal's text; "\xHH" escapes are UTF-8 bytes.
function unquote(literal) {
  if (!/\\x[0-9a-f]{2}/i.test(literal)) return JSON.parse(literal);
  const bytes = JSON.parse(literal.replace(/\\x([0-9a-f]{2})/gi, '\\u00$1'));
  return Buffer.from(bytes, 'latin1').toString('utf8');
}

// The fixed sentences of some C++ sources ({name: text}); `table` names the
// file whose `fixed_sentence` function maps error numbers to sentences.
// Answers the sentences and the problems met (an unknown constant).
function fixedSentences(sources, table = 'io_error.cpp') {
  const constants = new Map();
  for (const text of Object.values(sources)) {
    for (const m of text.matchAll(CONSTANT)) constants.set(m[1], unquote(m[2]));
  }
  const found = new Set();
  const problems = [];
  for (const [name, text] of Object.entries(sources)) {
    for (const m of text.matchAll(CALL)) {
      if (m[1].startsWith('"')) found.add(unquote(m[1]));
      else if (constants.has(m[1])) found.add(constants.get(m[1]));
      else problems.push(`${name}: the text of ${m[1]} is not a literal this test can read`);
    }
    if (path.basename(name) === table) {
      const start = text.indexOf('fixed_sentence(int');
      const body = start < 0 ? '' : text.slice(start, text.indexOf('\n}\n', start));
      if (!body) problems.push(`${name}: no fixed_sentence table`);
      for (const m of body.matchAll(RETURN)) found.add(unquote(m[1]));
    }
  }
  return { found, problems };
}

function readSources(dir) {
  const out = {};
  for (const entry of readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile() || !/\.(cpp|hpp)$/.test(entry.name)) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    out[path.relative(srcDir, file)] = readFileSync(file, 'utf8');
  }
  return out;
}

async function tableOf(code, area = 'index') {
  return (await import(`../../web/i18n/${code}/${area}.js`)).default;
}

describe('reading the sentences out of the sources', () => {
  const cases = [
    { name: 'a literal', src: 'return fail("Is a folder");', want: ['Is a folder'] },
    { name: 'an error reply', src: 'reply(Reply::error("The window is gone"));', want: ['The window is gone'] },
    { name: 'a refusal, spaced', src: 'Reply::refused( "No" )', want: ['No'] },
    { name: 'an escaped quote', src: 'fail("Say \\"hi\\"")', want: ['Say "hi"'] },
    { name: 'a named constant', src: 'const char* const kSame = "Same file";\nfail(kSame);', want: ['Same file'] },
    { name: 'a literal with a run-time tail', src: 'fail("Invalid name: " + segment);', want: [] },
    { name: 'a literal built into a string', src: 'Reply::error(std::string("Could not read: ") + m)', want: [] },
    { name: 'a literal inside another call', src: 'fail(a.invalid("files", "missing field"))', want: [] },
    { name: 'a variable', src: 'fail(bad)', want: [] },
    { name: 'another function', src: 'failed("Not this"); err("Nor this");', want: [] },
  ];
  for (const { name, src, want } of cases) {
    test(name, () => {
      const { found, problems } = fixedSentences({ 'x.cpp': src });
      assert.deepEqual([...found], want);
      assert.deepEqual(problems, []);
    });
  }

  test('the error-number table gives its sentences, the fallback does not count', () => {
    const src = [
      'const char* fixed_sentence(int e) {',
      '  switch (e) {',
      '    case ENOENT: return "Not found";',
      '    default: return nullptr;',
      '  }',
      '}',
      '',
      'std::string other() { return "elsewhere"; }',
    ].join('\n');
    assert.deepEqual([...fixedSentences({ 'drives/io_error.cpp': src }).found], ['Not found']);
  });

  test('a constant whose text cannot be read is reported', () => {
    assert.equal(fixedSentences({ 'x.cpp': 'fail(kElsewhere);' }).problems.length, 1);
  });
});

describe('the back end sentences', () => {
  const { found, problems } = fixedSentences(readSources(srcDir));

  test('the sources were read', () => {
    assert.deepEqual(problems, []);
    const known = ['Not found', 'The disk is full', 'Invalid path', 'Bad drive', 'The source and the target are the same file'];
    for (const text of known) assert.ok(found.has(text), text);
  });

  test('every sentence the page may show has an entry in every table', async () => {
    const missing = [];
    for (const code of CODES) {
      const table = await tableOf(code);
      for (const text of found) {
        if (!shown(text)) continue;
        const value = Object.hasOwn(table, text) ? table[text] : undefined;
        if (typeof value !== 'string' || value.trim() === '') missing.push(`${code}: ${text}`);
      }
    }
    assert.deepEqual(missing, []);
  });

  test('every text left out is still sent by the back end', () => {
    assert.deepEqual(
      [...NOT_SHOWN.keys()].filter((text) => !found.has(text)),
      [],
    );
  });

  test('the file texts are not also in another area, where one would hide the other', async () => {
    const doubled = [];
    for (const code of CODES) {
      const files = await tableOf(code, 'files');
      for (const area of AREAS.filter((a) => a !== 'files')) {
        const other = await tableOf(code, area);
        for (const key of Object.keys(files)) if (Object.hasOwn(other, key)) doubled.push(`${code}/${area}: ${key}`);
      }
    }
    assert.deepEqual(doubled, []);
  });
});
