// The architecture table of the page, docs/architecture.md: one row per
// feature of web/shell/features.js with its file, the features it requires,
// the commands it gives runs for, the settings it applies, the events it
// emits and listens to and the places of the page its elements go into
// (the `place` and `order` of the parts its record declares), and below it the features that require one another
// in a cycle. `requires` comes from the records; the rest is read from each
// feature's source and the modules of its own it imports (acorn's tree of
// the `addCommands`, `addSettings`, `emit` and `on` calls), as that is where
// a feature declares them.
//
//   node tools/architecture.mjs   writes docs/architecture.md again
//
// tests/web/architecture.test.mjs fails while the file is not what this
// script writes.
import * as acorn from 'acorn';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { FEATURES } from '../web/shell/features.js';
import { requiresCycles } from '../web/shell/feature.js';
import { PLACES } from '../web/shell/app-layout.js';
import { EVENTS } from '../web/shell/events.js';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const WEB = join(ROOT, 'web');

export const ARCHITECTURE_FILE = 'docs/architecture.md';
export const REGENERATE = 'node tools/architecture.mjs';

const read = (path) => readFileSync(path, 'utf8');
const parse = (path) => acorn.parse(read(path), { ecmaVersion: 'latest', sourceType: 'module', locations: true });

// The file of each feature by its name, from the imports of the feature list.
const FEATURE_FILES = new Map();
{
  const list = join(WEB, 'shell/features.js');
  const files = [...read(list).matchAll(/import \{ feature as \w+ \} from '([^']+)'/g)].map((m) => join(dirname(list), m[1]));
  if (files.length !== FEATURES.length) throw new Error(`web/shell/features.js imports ${files.length} features but lists ${FEATURES.length}`);
  for (const file of files) FEATURE_FILES.set((await import(pathToFileURL(file).href)).feature.name, file);
}

/** The file of each feature. */
function featureFiles() {
  return FEATURE_FILES;
}

/** The modules a feature's file imports that are no feature of their own (nor the controller), followed down. */
function helpersOf(file, features, seen = new Set()) {
  for (const m of read(file).matchAll(/from '(\.[^']+)'/g)) {
    const path = join(dirname(file), m[1]);
    if (seen.has(path) || features.has(path) || !existsSync(path) || path === join(WEB, 'shell/app.js')) continue;
    seen.add(path);
    helpersOf(path, features, seen);
  }
  return seen;
}

/** Every node of a tree, depth first. */
function* nodes(node) {
  if (!node || typeof node.type !== 'string') return;
  yield node;
  for (const [key, value] of Object.entries(node)) {
    if (key === 'loc') continue;
    if (Array.isArray(value)) for (const item of value) yield* nodes(item);
    else if (value && typeof value === 'object') yield* nodes(value);
  }
}

/** The expressions a function answers: an arrow's body, or its own return statements. */
function answers(fn) {
  if (fn.type === 'ArrowFunctionExpression' && fn.expression) return [fn.body];
  const found = [];
  const walk = (node) => {
    if (!node || typeof node.type !== 'string') return;
    if (node !== fn && /Function/.test(node.type)) return;
    if (node.type === 'ReturnStatement' && node.argument) found.push(node.argument);
    for (const [key, value] of Object.entries(node)) {
      if (key === 'loc') continue;
      if (Array.isArray(value)) value.forEach(walk);
      else if (value && typeof value === 'object') walk(value);
    }
  };
  walk(fn);
  return found;
}

/**
 * What a feature's sources declare: the keys of the objects handed to
 * `addCommands` and `addSettings` (followed through a function or a
 * constant of the same sources, a spread and `Object.fromEntries` of a
 * constant list), and the literal names handed to `emit` and `on`.
 */
function declarations(paths) {
  const trees = paths.map((path) => ({ path, tree: parse(path) }));
  const named = new Map();
  for (const { tree } of trees) {
    for (const node of nodes(tree)) {
      if (node.type === 'FunctionDeclaration' && node.id) named.set(node.id.name, node);
      if (node.type === 'VariableDeclarator' && node.id.type === 'Identifier' && node.init) named.set(node.id.name, node.init);
    }
  }
  const found = { commands: new Set(), settings: new Set(), emits: new Set(), listens: new Set(), places: [], computed: [], userCommands: false };
  const keysOf = (node, into, where) => {
    if (node.type === 'ObjectExpression') {
      for (const prop of node.properties) {
        if (prop.type === 'SpreadElement') keysOf(prop.argument, into, where);
        else if (!prop.computed && prop.key.type === 'Identifier') into.add(prop.key.name);
        else if (prop.key.type === 'Literal') into.add(String(prop.key.value));
        else found.computed.push(`${where}:${prop.loc.start.line}`);
      }
      return;
    }
    if (node.type === 'Identifier' && named.has(node.name)) {
      const target = named.get(node.name);
      if (/Function/.test(target.type)) return; // a function handed over, not its answer
      return keysOf(target, into, where);
    }
    if (node.type === 'CallExpression') {
      const callee = node.callee;
      if (callee.type === 'Identifier' && /Function/.test(named.get(callee.name)?.type ?? '')) {
        for (const answer of answers(named.get(callee.name))) keysOf(answer, into, where);
        return;
      }
      if (callee.type === 'MemberExpression' && callee.object.name === 'Object' && callee.property.name === 'fromEntries') {
        let list = node.arguments[0];
        if (list?.type === 'CallExpression' && list.callee.type === 'MemberExpression' && list.callee.property.name === 'map') list = list.callee.object;
        if (list?.type === 'Identifier') list = named.get(list.name);
        if (list?.type === 'ArrayExpression' && list.elements.every((e) => e?.type === 'ArrayExpression' && e.elements[0]?.type === 'Literal')) {
          for (const entry of list.elements) into.add(String(entry.elements[0].value));
          return;
        }
      }
    }
    found.computed.push(`${where}:${node.loc.start.line}`);
  };
  for (const { path, tree } of trees) {
    const where = relative(ROOT, path);
    for (const node of nodes(tree)) {
      // A feature object's record declares them as data: commands(obj), settings(obj), listeners(obj).
      if (node.type === 'Property' && !node.computed && node.key.type === 'Identifier' && /Function/.test(node.value.type)) {
        const into = { commands: found.commands, settings: found.settings, listeners: found.listens }[node.key.name];
        if (into) for (const answer of answers(node.value)) keysOf(answer, into, where);
        if (node.key.name === 'userCommands') found.userCommands = true;
        continue;
      }
      // A part of the page: { place: 'status-right', order: 30, el }.
      if (node.type === 'ObjectExpression') {
        const literal = (key) =>
          node.properties.find((p) => p.type === 'Property' && !p.computed && p.key.name === key && p.value.type === 'Literal')?.value.value;
        if (typeof literal('place') === 'string') found.places.push({ place: literal('place'), order: literal('order') ?? null });
        continue;
      }
      if (node.type !== 'CallExpression' || node.callee.type !== 'MemberExpression' || node.callee.computed) continue;
      const method = node.callee.property.name;
      const first = node.arguments[0];
      if (method === 'addCommands' && first) keysOf(first, found.commands, where);
      else if (method === 'addSettings' && first) keysOf(first, found.settings, where);
      else if (method === 'addUserCommands') found.userCommands = true;
      else if ((method === 'emit' || method === 'on') && first?.type === 'Literal' && Object.hasOwn(EVENTS, first.value)) {
        (method === 'emit' ? found.emits : found.listens).add(first.value);
      }
    }
  }
  return found;
}

/**
 * The table's data: per feature {name, file, requires, commands, settings,
 * emits, listens, places ([{place, order}] in page order), parts (whether
 * its record declares them), computed, userCommands}; the events the controller itself
 * emits; the groups of features that
 * require one another; and, inside each group, the `requires` that point at
 * a feature installed later (without them the install order would be one
 * that puts every required feature first).
 */
export function architecture() {
  const files = featureFiles();
  const fileSet = new Set(files.values());
  const rows = FEATURES.map((feature) => {
    const file = files.get(feature.name);
    const found = declarations([file, ...helpersOf(file, fileSet)]);
    return {
      name: feature.name,
      file: relative(ROOT, file),
      requires: [...(feature.requires ?? [])],
      commands: [...found.commands].sort(),
      settings: [...found.settings].sort(),
      emits: [...found.emits].sort(),
      listens: [...found.listens].sort(),
      places: found.places.sort((a, b) => PLACES.indexOf(a.place) - PLACES.indexOf(b.place) || a.order - b.order),
      parts: typeof feature.parts === 'function',
      computed: found.computed,
      userCommands: found.userCommands,
    };
  });
  const order = new Map(FEATURES.map((f, i) => [f.name, i]));
  const cycles = requiresCycles(FEATURES);
  const later = cycles.map((group) => {
    const inGroup = new Set(group);
    return FEATURES.filter((f) => inGroup.has(f.name)).flatMap((f) =>
      (f.requires ?? []).filter((name) => inGroup.has(name) && order.get(name) > order.get(f.name)).map((name) => `${f.name} -> ${name}`),
    );
  });
  const controller = [...declarations([join(WEB, 'shell/app.js')]).emits].sort();
  return { rows, controller, cycles, later };
}

const cell = (names) => (names.length ? names.map((n) => `\`${n}\``).join(', ') : '—');

/** The places of a feature's parts, each with the orders its parts take there: "`side` 10, `main` 10, 20". */
function placesCell(places) {
  const orders = new Map();
  for (const { place, order } of places) orders.set(place, [...(orders.get(place) ?? []), order ?? '?']);
  return orders.size ? [...orders].map(([place, list]) => `\`${place}\` ${list.join(', ')}`).join('; ') : '—';
}

/** The table row of one feature; its first cell is the feature's name. */
export function rowOf(row) {
  let commands = cell(row.commands);
  if (row.userCommands) commands += `${row.commands.length ? ', ' : ''}the user's own commands`;
  if (row.computed.length) commands += ` (and keys this script cannot read at ${row.computed.join(', ')})`;
  return `| \`${row.name}\` | \`${row.file}\` | ${cell(row.requires)} | ${commands} | ${cell(row.settings)} | ${cell(row.emits)} | ${cell(row.listens)} | ${placesCell(row.places)} |`;
}

/** The whole of docs/architecture.md. */
export function renderArchitecture({ rows, controller, cycles, later } = architecture()) {
  const lines = [
    '# The features of the page',
    '',
    `Written by \`${REGENERATE}\` from the feature list (\`web/shell/features.js\`): do not edit it by hand.`,
    "`requires` is the feature's record; the commands (ids of `web/shell/command-table.js`), the settings",
    '(keys of `web/shell/setting-table.js`) and the events (names of `web/shell/events.js`) are read from the',
    "feature's file and the modules of its own it imports, and so are the places of the page the feature's",
    'own elements go into, each with the orders they take there (places of `web/shell/app-layout.js`,',
    'in page order). Rows are in install order: every feature after the features it requires.',
    '',
    '| Feature | File | Requires | Commands | Settings | Emits | Listens to | Places |',
    '| --- | --- | --- | --- | --- | --- | --- | --- |',
    ...rows.map(rowOf),
    '',
    `The controller itself (\`web/shell/app.js\`) emits ${cell(controller)}.`,
    '',
    '## Features that require one another',
    '',
  ];
  if (!cycles.length) {
    lines.push('None: `requires` has no cycle. The page checks that at load, and a cycle stops it with a sentence that names it.');
  } else {
    lines.push(
      'The `requires` graph is meant to have no cycle. These groups are its strongly connected components',
      'with a cycle in them: every feature of a group requires every other, directly or through others.',
      'Inside each group, the `requires` listed after it point at a feature installed later; were they',
      'gone, the install order would put every required feature first and the group would have no cycle.',
    );
    cycles.forEach((group, i) => {
      lines.push('', `${i + 1}. ${group.length} features: ${cell(group)}.`, `   Requires of a later feature: ${later[i].map((e) => `\`${e}\``).join(', ')}.`);
    });
  }
  return lines.join('\n') + '\n';
}

/**
 * What differs between the file as written (`actual`) and as it should be
 * (`expected`): the features whose rows differ, are missing or are left
 * over, then the other lines that differ, by their text.
 */
export function staleRows(expected, actual) {
  const rowName = (line) => /^\| `([^`]+)` \|/.exec(line)?.[1] ?? null;
  const split = (text) => {
    const rows = new Map();
    const rest = [];
    for (const line of text.split('\n')) {
      const name = rowName(line);
      if (name) rows.set(name, line);
      else rest.push(line);
    }
    return { rows, rest };
  };
  const want = split(expected);
  const got = split(actual);
  const stale = [];
  for (const [name, line] of want.rows) {
    if (!got.rows.has(name)) stale.push(`${name} (missing)`);
    else if (got.rows.get(name) !== line) stale.push(name);
  }
  for (const name of got.rows.keys()) if (!want.rows.has(name)) stale.push(`${name} (no such feature)`);
  const gotRest = new Set(got.rest);
  const wantRest = new Set(want.rest);
  for (const line of want.rest) if (!gotRest.has(line)) stale.push(`line "${line}" (missing)`);
  for (const line of got.rest) if (!wantRest.has(line)) stale.push(`line "${line}" (not written by the script)`);
  return stale;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  writeFileSync(join(ROOT, ARCHITECTURE_FILE), renderArchitecture());
  console.log(`architecture: wrote ${ARCHITECTURE_FILE}`);
}
