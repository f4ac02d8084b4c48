// Minify and unminify keep what a real parser reads: the smallest cases
// where white space or a string was changed, then format, minify and
// unminify over every HTML, CSS, JavaScript, JSON and XML file of the
// repository's fixtures and page, each result parsed (htmlparser2, postcss,
// acorn, JSON.parse) and compared with the parse of the original.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import * as acorn from 'acorn';
import postcss from 'postcss';
import { parseDocument } from 'htmlparser2';

import { formatCode } from '../../web/format/formatter.js';
import { minifyCode, unminifyCode } from '../../web/format/minify.js';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');

const CASES = [
  ['minify keeps the white space of pre', minifyCode, '<pre>a\n  b</pre>', 'html', '<pre>a\n  b</pre>'],
  ['minify keeps a style sheet in a legacy comment', minifyCode, '<style><!--\np{color:red}\n--></style>', 'html', '<style><!--\np{color:red}\n--></style>'],
  [
    'minify keeps textarea and script content as written',
    minifyCode,
    '<textarea>  x\n  y</textarea>\n\n<script>if (a  <b) f(`  `) // <!-- x -->\n</script>',
    'html',
    '<textarea>  x\n  y</textarea>\n<script>if (a  <b) f(`  `) // <!-- x -->\n</script>',
  ],
  ['a comment between two words joins them', minifyCode, 'a<!--x-->b', 'html', 'ab'],
  ['a comment between spaces leaves one space', minifyCode, 'a <!--x--> b', 'html', 'a b'],
  ['an XML comment between words joins them; CDATA stays', minifyCode, '<a>x<!-- y -->z <![CDATA[  k  ]]></a>', 'xml', '<a>xz <![CDATA[  k  ]]></a>'],
  ['unminify puts no line breaks inside pre', unminifyCode, '<pre><b>a</b> <i>b</i></pre>', 'html', '<pre><b>a</b> <i>b</i></pre>\n'],
  ['unminify copies a template literal nested in a substitution', unminifyCode, 'x = `${`${n}`}`;', 'javascript', 'x = `${`${n}`}`;\n'],
  ["unminify copies braces and semicolons in a substitution's string", unminifyCode, 'x = `a${f("};{")}b`; y();', 'javascript', 'x = `a${f("};{")}b`;\ny();\n'],
  [
    'minify copies a nested template literal with its spaces',
    minifyCode,
    'x = `${ `${n}  ` }  `;  // c\ny = 1;',
    'javascript',
    'x = `${ `${n}  ` }  `;\ny = 1;',
  ],
];

describe('white space and strings that carry meaning', () => {
  for (const [name, fn, text, lang, want] of CASES) test(name, () => assert.equal(fn(text, lang, 4), want));
});

// ---------------------------------------------------------------- meaning

const KEPT = new Set(['pre', 'textarea']);
const CODE = new Set(['script', 'style']);

// The tree htmlparser2 reads, as plain data: elements with their
// attributes, text with white-space runs collapsed (exact inside pre and
// textarea; script and style per line without indentation), no comments.
function markupTree(text, xml) {
  const doc = parseDocument(text, { xmlMode: xml, recognizeCDATA: true });
  const walk = (node, mode) => {
    const out = [];
    let textRun = '';
    const flush = () => {
      const t =
        mode === 'kept'
          ? textRun
          : mode === 'code'
            ? textRun
                .split('\n')
                .map((l) => l.trim())
                .filter(Boolean)
                .join('\n')
            : textRun.replace(/\s+/g, ' ').trim();
      if (t) out.push(t);
      textRun = '';
    };
    for (const c of node.children || []) {
      if (c.type === 'text') textRun += c.data;
      else if (c.type === 'cdata') textRun += c.children.map((k) => k.data).join('');
      else if (c.type === 'comment') continue;
      else if (c.type === 'directive') {
        flush();
        out.push(['!', c.data.replace(/\s+/g, ' ')]);
      } else {
        flush();
        const name = c.name;
        const inner = xml ? mode : KEPT.has(name) ? 'kept' : CODE.has(name) ? 'code' : mode;
        out.push([name, c.attribs, walk(c, inner)]);
      }
    }
    flush();
    return out;
  };
  return walk(doc, 'text');
}

// postcss's tree without comments, its white space collapsed.
function cssTree(text) {
  const ws = (s) =>
    String(s ?? '')
      .replace(/\s+/g, ' ')
      .replace(/\s*([>+~,])\s*/g, '$1')
      .trim();
  const walk = (node) =>
    (node.nodes || [])
      .filter((n) => n.type !== 'comment')
      .map((n) => [n.type, ws(n.selector), ws(n.prop), ws(n.value), ws(n.name), ws(n.params), !!n.important, walk(n)]);
  return walk(postcss.parse(text));
}

// acorn's tree without positions.
function jsTree(text) {
  let tree;
  for (const sourceType of ['module', 'script']) {
    try {
      tree = acorn.parse(text, { ecmaVersion: 'latest', sourceType, allowHashBang: true });
      break;
    } catch (err) {
      if (sourceType === 'script') throw err;
    }
  }
  return JSON.parse(JSON.stringify(tree, (k, v) => (k === 'start' || k === 'end' || k === 'loc' || k === 'range' ? undefined : v)));
}

const READERS = {
  '.html': [(t) => markupTree(t, false), 'html'],
  '.xml': [(t) => markupTree(t, true), 'xml'],
  '.css': [cssTree, 'css'],
  '.js': [jsTree, 'javascript'],
  '.mjs': [jsTree, 'javascript'],
  '.json': [(t) => JSON.parse(t), 'json'],
};

function filesBelow(dir, out = []) {
  for (const name of readdirSync(dir)) {
    if (name === 'node_modules' || name.startsWith('.')) continue;
    const p = path.join(dir, name);
    if (statSync(p).isDirectory()) filesBelow(p, out);
    else if (READERS[path.extname(name)]) out.push(p);
  }
  return out;
}

describe('format, minify and unminify keep what a parser reads', () => {
  const files = [...filesBelow(path.join(root, 'tests')).filter((f) => f.includes(`${path.sep}fixtures${path.sep}`)), ...filesBelow(path.join(root, 'web'))];
  test('the corpus holds files of every kind', () => {
    const kinds = new Set(files.map((f) => path.extname(f)));
    for (const k of ['.html', '.xml', '.css', '.js', '.json']) assert.ok(kinds.has(k), k);
  });
  for (const f of files) {
    const [read, lang] = READERS[path.extname(f)];
    const src = readFileSync(f, 'utf8');
    let want;
    try {
      want = read(src);
    } catch {
      continue; // not valid on its own (a fragment, a template)
    }
    test(path.relative(root, f), () => {
      for (const [what, fn] of [
        ['format', formatCode],
        ['minify', minifyCode],
        ['unminify', unminifyCode],
      ]) {
        let got;
        try {
          got = read(fn(src, lang, 4));
        } catch (err) {
          assert.fail(`${what}: ${err.message}`);
        }
        assert.deepEqual(got, want, what);
      }
    });
  }
});
