// Feature boundaries, read from the sources: a feature touches another's
// methods, fields and object only when it names that feature in `requires`,
// and a feature that is an object (the documents' saved state, the saves
// under way, the closed tabs, the kept versions) is reached through its API
// alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { pathToFileURL } from 'node:url';

import { FEATURES } from '../../web/shell/features.js';
import { EditorApp } from '../../web/shell/app.js';
import { checkAcyclic, checkRequires, installOrder, requiresCycles } from '../../web/shell/feature.js';

const WEB = new URL('../../web/', import.meta.url).pathname;
// A feature whose name is no identifier is reached with brackets (`ctx['view-options']`): read as a dot.
const read = (path) => readFileSync(path, 'utf8').replace(/\[\s*'([a-z]+(?:-[a-z]+)+)'\s*\]/g, '.$1');

// Comments and strings name methods without calling them; their line breaks stay.
const blank = (text) => text.replace(/[^\n]/g, ' ');
const code = (text) =>
  text
    .replace(/\/\*[\s\S]*?\*\//g, blank)
    .replace(/(^|[^:\\])(\/\/.*)$/gm, (_, before, comment) => before + blank(comment))
    .replace(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g, blank);

const FEATURE_NAMES = new Set(FEATURES.map((f) => f.name));

// Comments only, the strings kept.
const uncommented = (text) => text.replace(/\/\*[\s\S]*?\*\//g, blank).replace(/(^|[^:\\])(\/\/.*)$/gm, (_, before, comment) => before + blank(comment));

// The feature list's imports: the file of each feature, by the name of the feature it holds.
const featureFile = new Map();
{
  const files = [...read(join(WEB, 'shell/features.js')).matchAll(/import \{ feature as \w+ \} from '([^']+)'/g)].map((m) => join(WEB, 'shell', m[1]));
  assert.equal(files.length, FEATURES.length);
  for (const file of files) featureFile.set((await import(pathToFileURL(file).href)).feature.name, file);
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
// and the page's skeleton.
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

/**
 * Per feature: every name it reads or writes on the controller, where
 * first; the fields each install sets up; and per field the features that
 * write it, where first.
 */
function scanFeatures() {
  const uses = new Map();
  const setUp = new Map();
  const written = new Map();
  for (const [name, file] of featureFile) {
    const used = new Map();
    // An object reaches others only through its context: `ctx.saving`, `this.#ctx.panes`.
    const sources = [
      [file, isObjectFile(file) ? /\b(?:ctx|this\.#ctx)\.([A-Za-z_$][\w$]*(?:-[a-z]+)*)/g : /\b(?:this|app|a)\.([A-Za-z_$][\w$]*(?:-[a-z]+)*)/g],
    ];
    for (const helper of helpersOf(file)) sources.push([helper, /\bapp\.([A-Za-z_$][\w$]*(?:-[a-z]+)*)/g]);
    for (const [path, pattern] of sources) {
      // A feature whose name is no identifier is reached as `ctx['disk-watch']`: read as `ctx.disk-watch`.
      const text = code(read(path).replace(/\b(ctx|this\.#ctx)\[\s*'([a-z][\w-]*)'\s*\]/g, '$1.$2'));
      for (const m of text.matchAll(pattern)) {
        if (text[m.index - 1] === '.') continue;
        if (/^\s*=[^=>]/.test(text.slice(m.index + m[0].length, m.index + m[0].length + 4))) {
          if (!written.has(m[1])) written.set(m[1], new Map());
          if (!written.get(m[1]).has(name)) written.get(m[1]).set(name, `${relative(WEB, path)}:${text.slice(0, m.index).split('\n').length}`);
        }
        if (!used.has(m[1])) used.set(m[1], `${relative(WEB, path)}:${text.slice(0, m.index).split('\n').length}`);
      }
      // A feature whose name is no identifier is reached by its name in brackets: `ctx['context-menus']`.
      const kept = uncommented(read(path));
      const bracketed = isObjectFile(file) && path === file ? /\b(?:ctx|this\.#ctx)\[(['"])([\w-]+)\1\]/g : /\b(?:this|app|a)\[(['"])([\w-]+)\1\]/g;
      for (const m of kept.matchAll(bracketed)) {
        if (kept[m.index - 1] === '.' || !FEATURE_NAMES.has(m[2])) continue;
        if (!used.has(m[2])) used.set(m[2], `${relative(WEB, path)}:${kept.slice(0, m.index).split('\n').length}`);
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
  for (const [field, writers] of written) if (!fieldOwner.has(field) && writers.size === 1) fieldOwner.set(field, [...writers.keys()]);
  return { uses, setUp, written, fieldOwner };
}

const { uses, setUp, written, fieldOwner } = scanFeatures();
const ownerOf = (name) => (CORE.has(name) ? null : (methodOwner.get(name) ?? (fieldOwner.get(name)?.length === 1 ? fieldOwner.get(name)[0] : null)));
// In an object's file a context member is a feature by its name, or the kernel's.
const reachOf = (feature, name) => (isObjectFile(featureFile.get(feature.name)) ? (FEATURE_NAMES.has(name) ? name : null) : ownerOf(name));

test('a feature uses the methods and fields of the features it requires, and requires only those', () => {
  const reaches = [];
  const unused = [];
  for (const feature of FEATURES) {
    const requires = new Set(feature.requires ?? []);
    const reached = new Set();
    for (const [name, where] of uses.get(feature.name)) {
      const owner = reachOf(feature, name);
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

// Writes into a field another feature owns, and why they stay for now.
const FOREIGN_WRITES = {};

test('a feature writes only the controller fields it owns, and a field no feature owns has one writer', () => {
  const assign = String.raw`\s*(?:[-+*/%&|^]|\*\*|<<|>>>?|\?\?|\|\||&&)?=(?![=>])`;
  const writers = new Map();
  for (const [name, file] of featureFile) {
    for (const path of [file, ...helpersOf(file)]) {
      const text = code(read(path));
      const scans = [[text, new RegExp(String.raw`\bapp\.([A-Za-z_$][\w$]*)${assign}`, 'g')]];
      // `this` is the controller only in the methods of a feature that is no object.
      const methods = path === file && !isObjectFile(file) ? methodsOf(text) : null;
      if (methods) scans.push([methods, new RegExp(String.raw`\bthis\.([A-Za-z_$][\w$]*)${assign}`, 'g')]);
      for (const [scanned, pattern] of scans) {
        for (const m of scanned.matchAll(pattern)) {
          if (scanned[m.index - 1] === '.') continue;
          if (!writers.has(m[1])) writers.set(m[1], new Map());
          if (!writers.get(m[1]).has(name)) writers.get(m[1]).set(name, `${relative(WEB, path)}:${scanned.slice(0, m.index).split('\n').length}`);
        }
      }
    }
  }
  const wrong = [];
  const excused = new Set();
  for (const [field, by] of writers) {
    const owner = ownerOf(field);
    for (const [name, where] of by) {
      if (!owner || name === owner) continue;
      const write = `${name} writes ${field} of ${owner}`;
      if (FOREIGN_WRITES[write]) excused.add(write);
      else wrong.push(`${where} ${write}`);
    }
    if (!owner && by.size > 1) wrong.push(`${field} is written by ${[...by.keys()].join(', ')}; one feature should own it`);
  }
  for (const write of Object.keys(FOREIGN_WRITES)) if (!excused.has(write)) wrong.push(`"${write}" is excused but no longer happens`);
  assert.deepEqual(wrong, []);
});

// The fields a feature object shows on purpose, and why; the rest of its
// state is in private fields.
const OPEN_FIELDS = {
  'disk-watch': {
    autoReload: 'read at each check; the toggle and the settings dialog set it, a test turns it off',
  },
  autosave: {
    autosaveOnBlur: 'read at each blur; the settings dialog sets it',
  },
  documents: {
    newEncoding: 'a new document takes it; the settings dialog sets it',
    newEol: 'a new document takes it; the settings dialog sets it',
  },
  editor: {},
  'context-menus': {},
  spelling: {},
  bars: {},
  git: {},
  compare: {},
  openers: {},
  update: {},
  'text-tools': {},
  help: {},
  associations: {},
  encodings: {},
  editorconfig: {
    ecOn: 'read at each load; the toggle and the settings dialog set it, a test turns it off',
  },
  opening: {},
  quit: {},
  formats: {},
  'find-in-files': {
    fifFs: 'the drive the listed files open from; a test sets it to open one without a search',
  },
  minimap: {
    minimapOn: 'the editor menu reads it; a test turns it off without the toggle',
  },
  lines: {},
  panes: {},
  primary: {},
  saving: {},
  session: {
    sessionOn: 'whether the tabs are kept; the toggle and the settings dialog set it, a test turns it off',
    sessionReady: 'saves wait for the restore at start; a test that restores by hand sets it',
  },
  viewers: {},
  skins: {},
  tabs: {},
  zoom: {},
  workbench: {},
  closing: {},
  commands: {},
  'view-options': {},
  outline: {},
  snippets: {},
  printing: {},
  tools: {},
  macros: {},
  palette: {},
  history: {
    store: 'the kept versions themselves; a test puts a stand-in there',
    historyOn: 'the settings dialog sets it',
    historyPerFile: 'the settings dialog sets it',
  },
  lsp: {
    lspClients: 'the running clients; tests look at them',
    lspDocState: 'what each server has of a document; tests look at it',
    lspUris: 'the URI each server knows a document by; a bench reads it',
    lspTransport: 'makes the channel to a server; a test puts a stand-in there',
  },
  preview: {},
  table: {},
  skinwork: {},
  settings: {},
  search: {},
  workspace: {
    wsIndex: 'the files go to anything searches; a test puts another list there',
  },
};

// A feature object made on a controller that offers only the registries.
function objectOf(feature) {
  return feature.create({
    services: {},
    platform: () => 'linux',
    addSettings() {},
    addCommands() {},
    on() {},
    emit() {},
    makePane: (index) => ({ index, active: null }),
  });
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
const withoutComments = uncommented;

test('a feature object is reached through its API alone, by the page, the tests and the benchmarks', () => {
  const api = new Map(objectFeatures.map((f) => [f.name, apiOf(f)]));
  const names = [...api.keys()].join('|');
  // `this` is the controller only in the methods of a feature that is not an object.
  // A name that is no identifier is reached in brackets: `app['context-menus'].copyText`.
  const reach = (thisIsApp) =>
    new RegExp(`\\b(?:${thisIsApp ? 'this|' : ''}app|a|editorApp)(?:\\.(${names})|\\[(['"])(${names})\\2\\])\\.([A-Za-z_$#][\\w$]*)(\\s*=[^=>])?`, 'g');
  const ROOT = new URL('../../', import.meta.url).pathname;
  const outside = [];
  for (const path of ['web', 'tests', 'bench'].flatMap((dir) => scripts(join(ROOT, dir)))) {
    const page = path.startsWith(WEB);
    // The page's strings are blanked, but a bracketed name is a string.
    const text = page ? code(read(path)) : withoutComments(read(path));
    const bracketed = page ? withoutComments(read(path)) : text;
    const reaches = [...text.matchAll(reach(featureFiles.has(path) && !isObjectFile(path)))].filter((m) => m[1]);
    reaches.push(...[...bracketed.matchAll(reach(featureFiles.has(path) && !isObjectFile(path)))].filter((m) => m[3]));
    for (const m of reaches) {
      const [name, member, written] = [m[1] ?? m[3], m[4], m[5]];
      const where = `${relative(ROOT, path)}:${m.input.slice(0, m.index).split('\n').length}`;
      if (!api.get(name).has(member)) outside.push(`${where} reaches ${name}.${member}, which is not its API`);
      // A stand-in put in by a test is fine; the page changes a feature object through its methods.
      else if (page && written && path !== featureFile.get(name)) outside.push(`${where} writes ${name}.${member}`);
    }
  }
  assert.deepEqual(outside, []);
});

// The open documents, the active one and the id sequence are the
// workbench's: nothing else writes them, whatever name it reaches the
// controller by. A file's names for the controller are `app`, `editorApp`
// and `a`, a feature object's `this.#app`, `this` in the methods of a
// feature that is no object, and every
// name that takes one of them over: an alias (`const ctl = app`), a field
// that keeps it (`this.#app = app`, `this.host = app`), and the parameter
// of a function of the same file that is handed one (`helper(app)`).
const DOC_FIELDS = ['docs', 'active', 'seq'];
const MUTATORS = 'push|pop|shift|unshift|splice|sort|reverse|fill|copyWithin';
const esc = (text) => text.replace(/[.*+?^${}()|[\]\\#]/g, '\\$&');
const NOT_AFTER = '(?<![\\w$.#])';

// The name at position `index` of a parameter list, or null (a rest or a pattern).
function paramAt(list, index) {
  const params = [];
  let depth = 0;
  let cur = '';
  for (const ch of list) {
    if ('([{'.includes(ch)) depth += 1;
    if (')]}'.includes(ch)) depth -= 1;
    if (ch === ',' && depth === 0) {
      params.push(cur);
      cur = '';
    } else cur += ch;
  }
  params.push(cur);
  const m = /^\s*([A-Za-z_$][\w$]*)\s*(?:=|$)/.exec(params[index] ?? '');
  return m ? m[1] : null;
}

// The top-level arguments of a call whose opening parenthesis is at `open`.
function argsAt(text, open) {
  const args = [];
  let depth = 0;
  let cur = '';
  for (let i = open + 1; i < text.length; i++) {
    const ch = text[i];
    if ('([{'.includes(ch)) depth += 1;
    if (')]}'.includes(ch)) {
      if (depth === 0) break;
      depth -= 1;
    }
    if (ch === ',' && depth === 0) {
      args.push(cur.trim());
      cur = '';
    } else cur += ch;
  }
  args.push(cur.trim());
  return args;
}

// The parameter lists of the functions (or, for `new`, the class constructors) of that name in a file.
function paramLists(text, name, isNew) {
  const n = esc(name);
  const found = isNew
    ? [...text.matchAll(new RegExp(`\\bclass\\s+${n}\\b[^{]*\\{[\\s\\S]*?\\bconstructor\\s*\\(([^)]*)\\)`, 'g'))]
    : [
        ...text.matchAll(new RegExp(`\\bfunction\\s*\\*?\\s*${n}\\s*\\(([^)]*)\\)`, 'g')),
        ...text.matchAll(new RegExp(`\\b${n}\\s*[=:]\\s*(?:async\\s*)?(?:function\\s*\\*?\\s*)?\\(([^)]*)\\)`, 'g')),
        ...text.matchAll(new RegExp(`\\b${n}\\s*[=:]\\s*(?:async\\s+)?([A-Za-z_$][\\w$]*)\\s*=>`, 'g')),
        ...text.matchAll(new RegExp(`^\\s*(?:async\\s+)?\\*?${n}\\s*\\(([^)]*)\\)\\s*\\{`, 'gm')),
      ];
  return found.map((m) => m[1]);
}

/**
 * Every name a file reaches the controller by (see above), and the calls
 * that hand it over ("name/at" or "new name/at"). `handed` holds the calls of
 * other files: a function of this file called so takes it too.
 */
function appNames(text, thisIsApp, handed = new Set()) {
  const names = new Set(['app', 'editorApp', 'a', 'this.#app', 'window.app', 'globalThis.app']);
  if (thisIsApp) names.add('this');
  const calls = new Set();
  let grew = true;
  const add = (name) => {
    if (name && !names.has(name)) {
      names.add(name);
      grew = true;
    }
  };
  for (const call of handed) {
    const [, isNew, name, at] = /^(new )?(.+)\/(\d+)$/.exec(call);
    for (const list of paramLists(text, name, !!isNew)) add(paramAt(list, Number(at)));
  }
  while (grew) {
    grew = false;
    const recv = [...names].map(esc).join('|');
    const held = `(${recv})\\s*(?=[;,)\\n}]|$)`;
    for (const m of text.matchAll(new RegExp(`(?:\\b(?:const|let|var)\\s+)?${NOT_AFTER}([A-Za-z_$][\\w$]*)\\s*=\\s*${held}`, 'gm'))) add(m[1]);
    for (const m of text.matchAll(new RegExp(`\\bthis\\.(#?[A-Za-z_$][\\w$]*)\\s*=\\s*${held}`, 'gm'))) add(`this.${m[1]}`);
    // A call or `new` that hands one over: the parameter at that place in the function of that name.
    for (const m of text.matchAll(/(\bnew\s+)?(?<![\w$.])([A-Za-z_$][\w$]*)\s*\(/g)) {
      const args = argsAt(text, m.index + m[0].length - 1);
      const at = args.findIndex((arg) => names.has(arg));
      if (at < 0) continue;
      calls.add(`${m[1] ? 'new ' : ''}${m[2]}/${at}`);
      for (const list of paramLists(text, m[2], !!m[1])) add(paramAt(list, at));
    }
  }
  return { names, calls };
}

// A file's text as the scan reads it: without comments, bracket access with
// a written name as the same field, and for page code without strings.
function scanText(source, page) {
  const plain = withoutComments(source).replace(/\[\s*(['"`])(docs|active|seq)\1\s*\]/g, (all, q, name) => `.${name}`.padEnd(all.length));
  return page ? code(plain) : plain;
}

/**
 * The writes of a scanned text (`scanText`) into the documents, the active
 * one or the sequence, as line -> what; `raw` is the source without comments.
 */
function documentWrites(text, raw, { thisIsApp, page, handed }) {
  const { names } = appNames(text, thisIsApp, handed);
  const recv = `${NOT_AFTER}(?:${[...names].map(esc).join('|')})`;
  const found = new Map();
  const hit = (index, what) => {
    const line = text.slice(0, index).split('\n').length;
    if (!found.has(line)) found.set(line, `${line}: ${what.replace(/\s+/g, ' ').trim()}`);
  };
  const field = `(?:${DOC_FIELDS.join('|')})`;
  // The list itself, under another name: `const list = app.docs`, `const { docs: list } = app`.
  const lists = new Set();
  for (const m of text.matchAll(new RegExp(`\\b(?:const|let|var)\\s+([A-Za-z_$][\\w$]*)\\s*=\\s*${recv}\\.docs\\b(?!\\s*[.[(])`, 'g'))) lists.add(m[1]);
  for (const m of text.matchAll(new RegExp(`\\b(?:const|let|var)\\s*\\{([^}]*)\\}\\s*=\\s*${recv}\\s*(?=[;,)\\n]|$)`, 'gm'))) {
    const bound = /(?:^|,)\s*docs\s*(?::\s*([A-Za-z_$][\w$]*))?\s*(?:=[^,]*)?(?=,|$)/.exec(m[1]);
    if (bound) lists.add(bound[1] ?? 'docs');
  }
  const list = `(?:${recv}\\.docs|${NOT_AFTER}(?:${[...lists].map(esc).join('|') || '(?!)'}))`;
  const patterns = [
    new RegExp(`${recv}\\.${field}\\s*(?:=(?![=>])|\\+\\+|--|(?:[-+*/%&|^]|\\*\\*|<<|>>>?|\\?\\?|\\|\\||&&)=)`, 'g'),
    new RegExp(`(?:\\+\\+|--|\\bdelete\\s+)\\s*${recv}\\.${field}\\b(?!\\s*[.[])`, 'g'),
    new RegExp(`${list}\\s*\\.\\s*(?:${MUTATORS})\\s*\\(`, 'g'),
    new RegExp(`${list}\\s*\\.\\s*length\\s*=(?![=>])`, 'g'),
    new RegExp(`${list}\\s*\\[[^\\]]*\\]\\s*=(?![=>])`, 'g'),
    // Whatever holds the list, whatever its name, by the list's own name.
    new RegExp(`\\.docs\\s*\\.\\s*(?:${MUTATORS})\\s*\\(`, 'g'),
  ];
  for (const pattern of patterns) for (const m of text.matchAll(pattern)) hit(m.index, m[0]);
  // A destructuring assignment with a field among its targets: `[app.active] = [doc]`.
  for (const m of text.matchAll(new RegExp(`${recv}\\.${field}\\s*(?=[,\\]}])`, 'g'))) {
    let depth = 0;
    let i = m.index + m[0].length;
    for (; i < text.length; i++) {
      if ('([{'.includes(text[i])) depth += 1;
      else if (')]}'.includes(text[i]) && --depth < 0) break;
    }
    if (text[i] !== ')' && /^\s*=(?![=>])/.test(text.slice(i + 1, i + 5))) hit(m.index, m[0]);
  }
  if (page && raw) {
    // The field set from outside the code that names it.
    const on = `\\s*\\(\\s*(?:${[...names].map(esc).join('|')})\\s*,`;
    for (const m of raw.matchAll(new RegExp(`\\b(?:Object\\.defineProperty|Reflect\\.set|Reflect\\.defineProperty)${on}\\s*(['"\`])${field}\\1`, 'g')))
      hit(m.index, m[0]);
    for (const m of raw.matchAll(new RegExp(`\\bObject\\.assign${on}\\s*\\{[^}]*?\\b${field}\\s*[:,}]`, 'g'))) hit(m.index, m[0]);
  }
  return found;
}

// The methods of a feature that is no object, where `this` is the controller,
// with the rest of the file left blank; the rest is scanned as any file is.
function methodsOf(text) {
  const start = /\bmethods:\s*\{/.exec(text);
  if (!start) return null;
  let depth = 0;
  let end = start.index + start[0].length - 1;
  for (; end < text.length; end++) {
    if (text[end] === '{') depth += 1;
    else if (text[end] === '}' && --depth === 0) break;
  }
  return blank(text.slice(0, start.index)) + text.slice(start.index, end + 1) + blank(text.slice(end + 1));
}

/**
 * The writes of a file's source, as "line: what"; in a feature that is no
 * object `this` counts in its methods. `handed` holds the calls of other files.
 */
function writesOf(source, { thisIsApp = false, page = true, handed } = {}) {
  const text = scanText(source, page);
  const found = documentWrites(text, withoutComments(source), { thisIsApp: false, page, handed });
  const methods = thisIsApp ? methodsOf(text) : null;
  if (methods) for (const [line, what] of documentWrites(methods, null, { thisIsApp: true, page, handed })) if (!found.has(line)) found.set(line, what);
  return [...found.keys()].sort((x, y) => x - y).map((line) => found.get(line));
}

/** The writes of several files ({path: source}); a function of one may be handed the controller by another. */
function writesAcross(files, thisIsApp = () => false) {
  const handed = new Set();
  for (const [path, source] of Object.entries(files)) {
    const text = scanText(source, path.startsWith(WEB));
    for (const call of appNames(text, false).calls) handed.add(call);
    const methods = thisIsApp(path) ? methodsOf(text) : null;
    if (methods) for (const call of appNames(methods, true).calls) handed.add(call);
  }
  const writes = [];
  for (const [path, source] of Object.entries(files)) {
    for (const where of writesOf(source, { thisIsApp: thisIsApp(path), page: path.startsWith(WEB), handed })) writes.push(`${path}:${where}`);
  }
  return writes;
}

test('the documents, the active one and the sequence are written by the workbench alone', () => {
  const ROOT = new URL('../../', import.meta.url).pathname;
  const own = featureFile.get('workbench');
  // This file plants writes in strings to check the scan.
  const self = new URL(import.meta.url).pathname;
  const files = {};
  for (const path of ['web', 'tests', 'bench'].flatMap((dir) => scripts(join(ROOT, dir)))) {
    if (path !== own && path !== self) files[path] = read(path);
  }
  const writes = writesAcross(files, (path) => featureFiles.has(path) && !isObjectFile(path));
  assert.deepEqual(
    writes.map((w) => relative(ROOT, w)),
    [],
  );
});

test('a write into the documents is found in every form it takes', () => {
  // [what, source, the object is the controller's `this`]
  const WRITES = [
    ['a direct assignment', 'app.active = doc;'],
    ['a compound assignment', 'app.seq += 1;'],
    ['an increment', 'const id = app.seq++;'],
    ['a prefix increment', 'return ++app.seq;'],
    ['a delete', 'delete app.active;'],
    ['a call that changes the list', 'app.docs.push(doc);'],
    ['a cut of the list', 'app.docs.splice(0, 1);'],
    ['an emptied list', 'app.docs.length = 0;'],
    ['an element put in', 'app.docs[0] = doc;'],
    ['a method of a feature that is no object', 'export const feature = {\n  methods: {\n    newDoc() { this.active = doc; },\n  },\n};', true],
    ['an alias', 'const ctl = app;\nctl.active = doc;'],
    ['an alias of an alias', 'const x = app;\nlet y;\ny = x;\ny.docs.splice(0);'],
    ['the list under another name', 'const list = app.docs;\nlist.push(doc);'],
    ['destructuring the list', 'const { docs } = app;\ndocs.pop();'],
    ['destructuring it under another name', 'const { docs: open } = app;\nopen.unshift(doc);'],
    ['a destructuring assignment', '[app.active] = [doc];'],
    ['bracket access', "app['docs'].push(doc);"],
    ['bracket access assigned', 'app["active"] = doc;'],
    ['bracket access through an alias', "const c = this.#app;\nc['seq'] = 9;"],
    [
      'the controller kept in a private field',
      'class X {\n  #app;\n  f() { const ctl = this.#app; ctl.active = null; }\n  constructor(app) { this.#app = app; }\n}',
    ],
    ['the private field itself', 'class X {\n  constructor(app) { this.#app = app; }\n  f() { this.#app.docs.push(d); }\n}'],
    [
      'a helper object that keeps the controller',
      'class Helper {\n  constructor(host) { this.host = host; }\n  go() { this.host.active = d; }\n}\nnew Helper(app);',
    ],
    ['a helper function handed the controller', 'function put(ctl, d) { ctl.docs.push(d); }\nput(app, doc);'],
    ['an arrow function handed the controller', 'const put = (d, owner) => { owner.active = d; };\nput(doc, app);'],
    ['a renamed parameter', 'function go(editor) {\n  editor.seq = 1;\n}\ngo(this.#app);\nclass Y { constructor(app) { this.#app = app; } }'],
    ['a list held anywhere, by its own name', 'record.docs.push(doc);'],
    ['Object.assign over the controller', 'Object.assign(app, { active: doc });'],
    ['defineProperty on the controller', "Object.defineProperty(app, 'docs', { value: [] });"],
  ];
  const missed = WRITES.filter(([, source, thisIsApp]) => writesOf(source, { thisIsApp }).length === 0).map(([what]) => what);
  assert.deepEqual(missed, [], 'forms the scan does not see');

  // A helper module's function handed the controller by a feature's file.
  const across = writesAcross({
    [join(WEB, 'x/feature.js')]: "import { put, note } from './helper.js';\nexport const feature = { install(app) { put(doc, app); note(app); } };",
    [join(WEB, 'x/helper.js')]: 'export function put(d, owner) {\n  owner.active = d;\n}\nexport const note = (ctl) => ctl.seq;',
  });
  assert.deepEqual(
    across.map((w) => relative(WEB, w)),
    ['x/helper.js:2: owner.active ='],
    'a write in a helper of another file',
  );

  const READS = [
    ['reads and comparisons', 'if (app.active === doc && app.docs.length) return app.docs.indexOf(doc);'],
    ['a copy of the list', 'const list = [...app.docs];\nlist.push(doc);\nlist.splice(0, 1);'],
    ['a filtered list', 'const open = app.docs.filter((d) => d.dirty);\nopen.sort();'],
    ['another object of the same names', 'pane.active = doc;\nthis.active = true;\nclient.seq += 1;'],
    ['a local of the same name', 'let active = null;\nactive = doc;\nconst seq = 1;'],
    ['the workbench through its methods', 'app.workbench.add(doc);\napp.workbench.activate(doc);'],
    ['a function not handed the controller', 'function count(list) { list.push(1); }\ncount([]);'],
    ['this in an object', 'this.active = null;'],
    ['this outside the methods of a feature', 'class Pane { constructor() { this.active = null; } }\nexport const feature = { methods: { f() {} } };', true],
  ];
  const flagged = READS.filter(([, source, thisIsApp]) => writesOf(source, { thisIsApp }).length > 0).map(
    ([what, source, thisIsApp]) => `${what}: ${writesOf(source, { thisIsApp }).join('; ')}`,
  );
  assert.deepEqual(flagged, [], 'reads taken for writes');
});

test('a feature list without a required feature fails to load, naming both', () => {
  const list = [
    { name: 'tabs', requires: ['panes'] },
    { name: 'outline', requires: [] },
  ];
  assert.throws(() => checkRequires(list), /The tabs feature requires the panes feature, which is not installed/);
  assert.doesNotThrow(() => checkRequires([...list, { name: 'panes' }]));
});

test('features that require one another in a cycle fail the check, naming the cycle', () => {
  const list = (edges) => Object.entries(edges).map(([name, requires]) => ({ name, requires }));
  // [what, name -> requires, the sentence or null, the groups that require one another]
  const CASES = [
    ['a feature that requires itself', { a: ['a'], b: [] }, /The a feature requires itself$/, [['a']]],
    ['two that require each other', { a: ['b'], b: ['a'], c: ['a'] }, /The features a -> b -> a require each other in a cycle$/, [['a', 'b']]],
    ['three in a ring', { a: ['b'], b: ['c'], c: ['a'] }, /The features a -> b -> c -> a require each other in a cycle$/, [['a', 'b', 'c']]],
    [
      'a ring behind a feature outside it',
      { top: ['x'], x: ['y'], y: ['z'], z: ['x'] },
      /The features x -> y -> z -> x require each other in a cycle$/,
      [['x', 'y', 'z']],
    ],
    [
      'two rings apart',
      { a: ['b'], b: ['a'], c: ['d'], d: ['c'] },
      /a -> b -> a/,
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['a diamond, no cycle', { top: ['left', 'right'], left: ['base'], right: ['base'], base: [] }, null, []],
    ['a chain listed backwards, no cycle', { a: [], b: ['a'], c: ['b', 'a'] }, null, []],
  ];
  for (const [what, edges, sentence, groups] of CASES) {
    if (sentence) assert.throws(() => checkAcyclic(list(edges)), sentence, what);
    else assert.doesNotThrow(() => checkAcyclic(list(edges)), what);
    assert.deepEqual(requiresCycles(list(edges)), groups, what);
  }
});

test('every feature installs after the features it requires, and a cycle planted in the list stops the load, naming it', () => {
  const installed = new Set();
  const early = [];
  for (const feature of FEATURES) {
    for (const name of feature.requires ?? []) if (!installed.has(name)) early.push(`${feature.name} installs before ${name}`);
    installed.add(feature.name);
  }
  assert.deepEqual(early, []);

  // The page's own list with one `requires` more, as the load meets it.
  const planted = (name, extra) => FEATURES.map((f) => (f.name === name ? { ...f, requires: [...(f.requires ?? []), extra] } : f));
  assert.throws(
    () => installOrder(planted('workbench', 'tabs')),
    /^Error: The features workbench -> tabs -> (\S+ -> )*workbench require each other in a cycle$/,
  );
  assert.throws(() => installOrder(planted('documents', 'documents')), /^Error: The documents feature requires itself$/);
  assert.throws(() => installOrder(planted('lines', 'folding')), /^Error: The lines feature requires the folding feature, which is not installed$/);

  const list = (edges) => Object.entries(edges).map(([name, requires]) => ({ name, requires }));
  // [what, name -> requires as listed, the install order]
  const ORDERS = [
    ['a list in order stays as it is', { a: [], b: ['a'], c: [] }, ['a', 'b', 'c']],
    ['a feature listed before one it requires goes right after it', { b: ['a'], c: [], a: [], d: [] }, ['c', 'a', 'b', 'd']],
    ['a chain listed backwards', { c: ['b'], b: ['a'], a: [] }, ['a', 'b', 'c']],
    ['a diamond', { top: ['left', 'right'], left: ['base'], right: ['base'], base: [] }, ['base', 'left', 'right', 'top']],
  ];
  for (const [what, edges, want] of ORDERS) {
    assert.deepEqual(
      installOrder(list(edges)).map((f) => f.name),
      want,
      what,
    );
  }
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
