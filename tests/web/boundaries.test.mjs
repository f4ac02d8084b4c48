// Feature boundaries, read from the sources: a feature touches another's
// methods, fields and object only when it names that feature in `requires`,
// and a feature that is an object (the documents' saved state, the saves
// under way, the closed tabs, the kept versions) is reached through its API
// alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';

import { FEATURES } from '../../web/shell/features.js';
import { EditorApp } from '../../web/shell/app.js';
import { checkRequires } from '../../web/shell/feature.js';

const WEB = new URL('../../web/', import.meta.url).pathname;
const read = (path) => readFileSync(path, 'utf8');

// Comments and strings name methods without calling them; their line breaks stay.
const blank = (text) => text.replace(/[^\n]/g, ' ');
const code = (text) =>
  text
    .replace(/\/\*[\s\S]*?\*\//g, blank)
    .replace(/(^|[^:\\])(\/\/.*)$/gm, (_, before, comment) => before + blank(comment))
    .replace(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g, blank);

// The feature list's imports, in the list's order: the file of each feature.
const featureFile = new Map();
{
  const files = [...read(join(WEB, 'shell/features.js')).matchAll(/import \{ feature as \w+ \} from '([^']+)'/g)].map((m) => join(WEB, 'shell', m[1]));
  assert.equal(files.length, FEATURES.length);
  FEATURES.forEach((feature, i) => featureFile.set(feature.name, files[i]));
}
const featureFiles = new Set(featureFile.values());

// The modules a feature file imports that are no feature of their own (the
// controller excepted): their `app.` uses count as the feature's.
function helpersOf(file, seen = new Set()) {
  for (const m of read(file).matchAll(/from '(\.[^']+)'/g)) {
    const path = join(dirname(file), m[1]);
    if (seen.has(path) || featureFiles.has(path) || !existsSync(path) || path === join(WEB, 'shell/app.js')) continue;
    seen.add(path);
    helpersOf(path, seen);
  }
  return seen;
}

// What the controller itself offers every feature: its methods, its fields
// and the shell's elements.
const CORE = new Set(Object.getOwnPropertyNames(EditorApp.prototype));
for (const m of read(join(WEB, 'shell/app.js')).matchAll(/\bthis\.(\w+)\s*=[^=]/g)) CORE.add(m[1]);
for (const m of read(join(WEB, 'shell/app-layout.js')).matchAll(/\bapp\.(\w+)\s*=[^=]/g)) CORE.add(m[1]);

const methodOwner = new Map();
for (const feature of FEATURES) for (const name of Object.getOwnPropertyNames(feature.methods ?? {})) methodOwner.set(name, feature.name);

// The features that are objects (`app.documents`, ...): a use of the field is
// a use of the feature, and in the object's own file `this` is the object.
const objectFeatures = FEATURES.filter((f) => typeof f.create === 'function');
for (const feature of objectFeatures) methodOwner.set(feature.name, feature.name);
const isObjectFile = (file) => objectFeatures.some((f) => featureFile.get(f.name) === file);

/** Per feature: every name it reads or writes on the controller, where first, and the fields its install sets up. */
function scanFeatures() {
  const uses = new Map();
  const setUp = new Map();
  const written = new Map();
  for (const [name, file] of featureFile) {
    const used = new Map();
    const sources = [[file, isObjectFile(file) ? /\bapp\.([A-Za-z_$][\w$]*)/g : /\b(?:this|app|a)\.([A-Za-z_$][\w$]*)/g]];
    for (const helper of helpersOf(file)) sources.push([helper, /\bapp\.([A-Za-z_$][\w$]*)/g]);
    for (const [path, pattern] of sources) {
      const text = code(read(path));
      for (const m of text.matchAll(pattern)) {
        if (text[m.index - 1] === '.') continue;
        if (/^\s*=[^=>]/.test(text.slice(m.index + m[0].length, m.index + m[0].length + 4))) {
          if (!written.has(m[1])) written.set(m[1], new Set());
          written.get(m[1]).add(name);
        }
        if (!used.has(m[1])) used.set(m[1], `${relative(WEB, path)}:${text.slice(0, m.index).split('\n').length}`);
      }
      if (path !== file) continue;
      const install = text.indexOf('install(app)');
      if (install < 0) continue;
      for (const m of text.slice(install).matchAll(/\bapp\.([A-Za-z_$][\w$]*)\s*=[^=>]/g)) {
        if (!setUp.has(m[1])) setUp.set(m[1], new Set());
        setUp.get(m[1]).add(name);
      }
    }
    uses.set(name, used);
  }
  // A field belongs to the feature whose install sets it up, else to the one feature that writes it.
  const fieldOwner = new Map();
  for (const [field, owners] of setUp) fieldOwner.set(field, [...owners]);
  for (const [field, writers] of written) if (!fieldOwner.has(field) && writers.size === 1) fieldOwner.set(field, [...writers]);
  return { uses, setUp, fieldOwner };
}

const { uses, setUp, fieldOwner } = scanFeatures();
const ownerOf = (name) => (CORE.has(name) ? null : (methodOwner.get(name) ?? (fieldOwner.get(name)?.length === 1 ? fieldOwner.get(name)[0] : null)));

test('a feature uses the methods and fields of the features it requires, and requires only those', () => {
  const reaches = [];
  const unused = [];
  for (const feature of FEATURES) {
    const requires = new Set(feature.requires ?? []);
    const reached = new Set();
    for (const [name, where] of uses.get(feature.name)) {
      const owner = ownerOf(name);
      if (!owner || owner === feature.name) continue;
      reached.add(owner);
      if (!requires.has(owner)) reaches.push(`${where} ${feature.name} uses ${name} of ${owner}`);
    }
    for (const name of requires) if (!reached.has(name)) unused.push(`${feature.name} requires ${name} but uses none of it`);
  }
  assert.deepEqual(reaches, [], 'reaches into a feature it does not require');
  assert.deepEqual(unused, [], 'a requires list that says more than the feature does');
});

test('a field is set up by one feature only', () => {
  const twice = [...setUp].filter(([field, owners]) => owners.size > 1 && !CORE.has(field)).map(([field, owners]) => `${field}: ${[...owners].join(', ')}`);
  assert.deepEqual(twice, []);
});

// The fields a feature object shows on purpose, and why; the rest of its
// state is in private fields.
const OPEN_FIELDS = {
  documents: {
    newEncoding: 'a new document takes it; the settings dialog sets it',
    newEol: 'a new document takes it; the settings dialog sets it',
  },
  editor: {},
  saving: {},
  workbench: {},
  closing: {},
  history: {
    store: 'the kept versions themselves; a test puts a stand-in there',
    historyOn: 'the settings dialog sets it',
    historyPerFile: 'the settings dialog sets it',
  },
};

// A feature object made on a controller that offers only the registries.
function objectOf(feature) {
  return feature.create({ services: {}, addSettings() {}, addCommands() {}, on() {}, emit() {} });
}

/** What a feature object offers: its methods and getters, and its open fields. */
function apiOf(feature) {
  const object = objectOf(feature);
  const names = new Set(Object.keys(object));
  for (let proto = Object.getPrototypeOf(object); proto && proto !== Object.prototype; proto = Object.getPrototypeOf(proto)) {
    for (const name of Object.getOwnPropertyNames(proto)) if (name !== 'constructor') names.add(name);
  }
  return names;
}

test('a feature object keeps its state in private fields and shows only the fields listed for it', () => {
  assert.deepEqual(objectFeatures.map((f) => f.name).sort(), Object.keys(OPEN_FIELDS).sort(), 'every feature object is listed');
  for (const feature of objectFeatures) {
    assert.deepEqual(Object.keys(objectOf(feature)).sort(), Object.keys(OPEN_FIELDS[feature.name]).sort(), feature.name);
  }
});

// Every script of the page, the tests and the benchmarks.
function scripts(dir, found = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      if (entry.name !== 'node_modules' && entry.name !== 'fixtures') scripts(path, found);
    } else if (/\.m?js$/.test(entry.name)) found.push(path);
  }
  return found;
}

// Comments only: the tests' page scripts are strings.
const withoutComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, blank).replace(/(^|[^:\\])(\/\/.*)$/gm, (_, before, comment) => before + blank(comment));

test('a feature object is reached through its API alone, by the page, the tests and the benchmarks', () => {
  const api = new Map(objectFeatures.map((f) => [f.name, apiOf(f)]));
  const names = [...api.keys()].join('|');
  // `this` is the controller only in the methods of a feature that is not an object.
  const reach = (thisIsApp) => new RegExp(`\\b(?:${thisIsApp ? 'this|' : ''}app|a|editorApp)\\.(${names})\\.([A-Za-z_$#][\\w$]*)(\\s*=[^=>])?`, 'g');
  const ROOT = new URL('../../', import.meta.url).pathname;
  const outside = [];
  for (const path of ['web', 'tests', 'bench'].flatMap((dir) => scripts(join(ROOT, dir)))) {
    const page = path.startsWith(WEB);
    const text = page ? code(read(path)) : withoutComments(read(path));
    for (const m of text.matchAll(reach(featureFiles.has(path) && !isObjectFile(path)))) {
      const where = `${relative(ROOT, path)}:${text.slice(0, m.index).split('\n').length}`;
      if (!api.get(m[1]).has(m[2])) outside.push(`${where} reaches ${m[1]}.${m[2]}, which is not its API`);
      // A stand-in put in by a test is fine; the page changes a feature object through its methods.
      else if (page && m[3] && path !== featureFile.get(m[1])) outside.push(`${where} writes ${m[1]}.${m[2]}`);
    }
  }
  assert.deepEqual(outside, []);
});

test('a feature list without a required feature fails to load, naming both', () => {
  const list = [
    { name: 'tabs', requires: ['panes'] },
    { name: 'outline', requires: [] },
  ];
  assert.throws(() => checkRequires(list), /The tabs feature requires the panes feature, which is not installed/);
  assert.doesNotThrow(() => checkRequires([...list, { name: 'panes' }]));
});

test('no feature calls a controller method as if it might be missing', () => {
  // Every feature's methods are on the controller from the first page load:
  // a `?.()` or a typeof test on one hides a misspelt name instead of failing.
  const hedged = [];
  for (const [name, file] of featureFile) {
    for (const path of [file, ...helpersOf(file)]) {
      const text = code(read(path));
      const calls = [...text.matchAll(/\b(?:this|app|a)\.([A-Za-z_$][\w$]*)\?\.\(/g), ...text.matchAll(/typeof (?:this|app|a)\.([A-Za-z_$][\w$]*) [!=]==/g)];
      for (const m of calls) {
        if (!methodOwner.has(m[1]) && !CORE.has(m[1])) continue;
        hedged.push(`${relative(WEB, path)}:${text.slice(0, m.index).split('\n').length} ${name}: ${m[0]}`);
      }
    }
  }
  assert.deepEqual(hedged, []);
});
