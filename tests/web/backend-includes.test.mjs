// The back end's folders are layers: the desktop layer and the core know no
// editor command, every command family reaches the bridge only through the
// table it registers into and the state its commands get, and only start-up
// assembles the families. An include that runs back up fails here, named by
// file and line, long before it tangles the build.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { findCycle } from './find-cycle.mjs';

const srcDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../src');

// What a family may use of the bridge: the table, the state, the operations.
const BRIDGE_FOR_FAMILIES = new Set(['bridge/command_table.hpp', 'bridge/app_state.hpp', 'bridge/operations.hpp']);
// Folders with a fixed, short list of what they may include.
const MAY_INCLUDE = new Map([
  ['core', ['core']],
  ['platform', ['platform', 'core']],
  ['bridge', ['bridge', 'core', 'drives', 'platform']],
]);

function sources(dir, rel = '') {
  const out = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const r = rel ? `${rel}/${entry.name}` : entry.name;
    if (entry.isDirectory()) out.push(...sources(path.join(dir, entry.name), r));
    else if (/\.(cpp|hpp|h|cpp\.in)$/.test(entry.name)) out.push(r);
  }
  return out;
}

const folderOf = (file) => (file.includes('/') ? file.slice(0, file.indexOf('/')) : '');

// Every quoted include of the tree, resolved as the compiler does: beside the
// file first, then from src.
function includes() {
  const found = [];
  for (const file of sources(srcDir)) {
    const lines = readFileSync(path.join(srcDir, file), 'utf8').split('\n');
    lines.forEach((line, i) => {
      const m = /^\s*#\s*include\s+"([^"]+)"/.exec(line);
      if (!m) return;
      const beside = path.posix.join(path.posix.dirname(file), m[1]);
      const target = existsSync(path.join(srcDir, beside)) ? beside : m[1];
      found.push({ file, line: i + 1, target });
    });
  }
  return found;
}

function folderGraph(list) {
  const edges = new Map();
  const example = new Map();
  for (const { file, line, target } of list) {
    const from = folderOf(file);
    const to = folderOf(target);
    if (!to || from === to) continue;
    if (!edges.has(from)) edges.set(from, new Set());
    edges.get(from).add(to);
    if (!example.has(`${from}>${to}`)) example.set(`${from}>${to}`, `${file}:${line} includes ${target}`);
  }
  return { edges, example };
}

function describeCycle(cycle, example) {
  return cycle
    .slice(1)
    .map((to, i) => example.get(`${cycle[i]}>${to}`))
    .join('; ');
}

test('the folders of the back end include one another without a cycle', () => {
  const { edges, example } = folderGraph(includes());
  const cycle = findCycle(edges);
  assert.equal(cycle, null, cycle && `include cycle ${cycle.join(' -> ')}: ${describeCycle(cycle, example)}`);
});

test('the core, the desktop layer and the bridge include only the layers below them', () => {
  const wrong = includes()
    .filter(({ file, target }) => MAY_INCLUDE.has(folderOf(file)) && !MAY_INCLUDE.get(folderOf(file)).includes(folderOf(target)))
    .map(({ file, line, target }) => `${file}:${line} includes ${target}`);
  assert.deepEqual(wrong, []);
});

test("command families use only the bridge's table, state and operations, and nothing of start-up", () => {
  const wrong = includes()
    .filter(({ file, target }) => {
      const from = folderOf(file);
      if (from === 'bridge' || from === 'startup' || from === '') return false;
      const to = folderOf(target);
      return (to === 'bridge' && !BRIDGE_FOR_FAMILIES.has(target)) || to === 'startup';
    })
    .map(({ file, line, target }) => `${file}:${line} includes ${target}`);
  assert.deepEqual(wrong, []);
});

test('the cycle finder names a cycle and passes a layered graph', () => {
  const graph = (pairs) => {
    const edges = new Map();
    for (const [a, b] of pairs) edges.set(a, new Set([...(edges.get(a) ?? []), b]));
    return edges;
  };
  const cases = [
    {
      name: 'layers',
      pairs: [
        ['startup', 'fsops'],
        ['fsops', 'bridge'],
        ['bridge', 'core'],
        ['startup', 'bridge'],
      ],
      want: null,
    },
    {
      name: 'a family back into the bridge',
      pairs: [
        ['fsops', 'bridge'],
        ['bridge', 'fsops'],
      ],
      want: ['bridge', 'fsops', 'bridge'],
    },
    {
      name: 'a longer circle',
      pairs: [
        ['a', 'b'],
        ['b', 'c'],
        ['c', 'a'],
        ['c', 'd'],
      ],
      want: ['a', 'b', 'c', 'a'],
    },
  ];
  for (const { name, pairs, want } of cases) assert.deepEqual(findCycle(graph(pairs)), want, name);
});
