// The page's modules import one another without a circle: a circle makes
// one side see the other half-evaluated (a binding still in its temporal
// dead zone at start-up) and ties the two so neither can move or go alone.
// Every relative import under web/ is followed, the static ones and the
// literal dynamic ones; the first circle found fails, named module by module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { findCycle } from './find-cycle.mjs';

const webDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../web');
// The document's folders in layers, lowest first: each may import the
// folders before it, never one after it.
const FILE_LAYERS = ['encodings', 'editorconfig', 'documents', 'recovery', 'viewers'];

function modules(dir, rel = '') {
  const out = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const r = rel ? `${rel}/${entry.name}` : entry.name;
    if (entry.isDirectory()) out.push(...modules(path.join(dir, entry.name), r));
    else if (/\.m?js$/.test(entry.name)) out.push(r);
  }
  return out;
}

// Comments would carry example imports; strings are left alone, as an
// import's specifier is one.
function withoutComments(source) {
  return source.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1');
}

const IMPORT = /(?:\bimport\s*(?:[\w$*{}\s,]+\s*from\s*)?|\bexport\s*(?:\*(?:\s+as\s+[\w$]+)?|\{[^}]*\})\s*from\s*|\bimport\s*\(\s*)(['"])(\.{1,2}\/[^'"]+)\1/g;

export function importsOf(source) {
  return [...withoutComments(source).matchAll(IMPORT)].map((m) => m[2]);
}

function graph() {
  const edges = new Map();
  const missing = [];
  for (const file of modules(webDir)) {
    const source = readFileSync(path.join(webDir, file), 'utf8');
    const targets = new Set();
    for (const spec of importsOf(source)) {
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(file), spec));
      if (!existsSync(path.join(webDir, target))) missing.push(`${file} imports ${spec}`);
      else targets.add(target);
    }
    edges.set(file, targets);
  }
  return { edges, missing };
}

test('every relative import under web/ names a module that is there', () => {
  assert.deepEqual(graph().missing, []);
});

test('no circle of imports between the modules of the page', () => {
  const cycle = findCycle(graph().edges);
  assert.equal(cycle, null, cycle && `import circle: ${cycle.join(' -> ')}`);
});

test("the documents' folders import only the folders below them", () => {
  const folder = (file) => file.slice(0, file.indexOf('/'));
  const wrong = [];
  for (const [file, targets] of graph().edges) {
    const from = FILE_LAYERS.indexOf(folder(file));
    if (from < 0) continue;
    for (const target of targets) {
      const to = FILE_LAYERS.indexOf(folder(target));
      if (to > from) wrong.push(`${file} imports ${target}`);
    }
  }
  assert.deepEqual(wrong, []);
});

test('the import reader finds every form of import and none in a comment', () => {
  const cases = [
    { src: "import { a, b } from './a.js';", want: ['./a.js'] },
    { src: "import x from '../b/x.js'", want: ['../b/x.js'] },
    { src: "import * as all from './all.js';", want: ['./all.js'] },
    { src: "import './side.js';", want: ['./side.js'] },
    { src: "import {\n  a,\n  b,\n} from './multi.js';", want: ['./multi.js'] },
    { src: "export { a } from './re.js';\nexport * from './star.js';", want: ['./re.js', './star.js'] },
    { src: "const m = await import('./lazy.js');", want: ['./lazy.js'] },
    { src: "import { EditorView } from '@codemirror/view';", want: [] },
    { src: "// import { a } from './commented.js';\n/* import './block.js'; */", want: [] },
    { src: "const url = 'https://x/'; // import './after-url.js'", want: [] },
  ];
  for (const { src, want } of cases) assert.deepEqual(importsOf(src), want, src);
});
