// A feature object holds only its context: it reaches the features it
// requires through it, and never writes into their objects, by any route a
// reference can take. The check reads the sources' trees (reach-check.mjs);
// reach-ins planted in a scratch copy of the page show that it sees each
// form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { pathToFileURL } from 'node:url';

import { FEATURES } from '../../web/shell/features.js';
import { helpersOf, reachesOf } from './reach-check.mjs';

const WEB = new URL('../../web/', import.meta.url).pathname;
const NAMES = new Set(FEATURES.map((f) => f.name));

// The file of each feature, by its name, from the feature list's imports.
async function featureFilesOf(web) {
  const list = join(web, 'shell/features.js');
  const files = new Map();
  for (const m of readFileSync(list, 'utf8').matchAll(/import \{ feature as \w+ \} from '([^']+)'/g)) {
    const file = join(dirname(list), m[1]);
    files.set((await import(pathToFileURL(file).href)).feature.name, file);
  }
  return files;
}

const FILES = await featureFilesOf(WEB);
const STOP = new Set([join(WEB, 'shell/app.js')]);
const sourcesOf = (name, files = FILES, stop = STOP) => [files.get(name), ...helpersOf(files.get(name), new Set(files.values()), stop)];

test('a feature object reaches through its context only the features it requires, and every one of them', () => {
  const wrong = [];
  for (const feature of FEATURES.filter((f) => typeof f.create === 'function')) {
    const { reached, computed, controller } = reachesOf(sourcesOf(feature.name), NAMES, WEB);
    const requires = new Set(feature.requires ?? []);
    for (const [name, where] of reached)
      if (!requires.has(name) && name !== feature.name) wrong.push(`${where} ${feature.name} reaches ${name}, which it does not require`);
    for (const name of requires) if (!reached.has(name)) wrong.push(`${feature.name} requires ${name} but never reaches it`);
    for (const where of computed) wrong.push(`${where} ${feature.name} reaches its context by a computed name`);
    for (const where of controller) wrong.push(`${where} ${feature.name} names the page's controller`);
  }
  assert.deepEqual(wrong, []);
});

test('a feature object never writes into another feature object, by any form', () => {
  const wrong = [];
  for (const feature of FEATURES.filter((f) => typeof f.create === 'function')) {
    for (const write of reachesOf(sourcesOf(feature.name), NAMES, WEB).writes) wrong.push(`${feature.name}: ${write}`);
  }
  assert.deepEqual(wrong, []);
});

// Each row plants one reach-in into the closing feature (which requires
// saving, and not tabs) of a scratch copy: `body` goes into its
// constructor, `module` after the module's code, `helper` into a module of
// its own that the feature imports as `./planted.js`. `finds` is the kind
// of finding the check must give, with a piece of its text.
const PLANTS = [
  { name: 'a direct write', body: 'ctx.saving.busy = true;', finds: ['writes', 'ctx.saving.busy'] },
  { name: 'a write through the kept context', body: 'this.#ctx.saving.busy = true;', finds: ['writes', 'this.#ctx.saving.busy'] },
  { name: 'an alias of the object', body: 'const s = ctx.saving; s.busy = 1;', finds: ['writes', 's.busy'] },
  { name: 'destructuring', body: 'const { saving } = ctx; saving.busy = 1;', finds: ['writes', 'saving.busy'] },
  { name: 'destructuring under a new name', body: 'const { saving: kept } = this.#ctx; kept.count += 2;', finds: ['writes', 'kept.count'] },
  { name: 'brackets on the context', body: "ctx['saving'].busy = 1;", finds: ['writes', "ctx['saving'].busy"] },
  { name: 'brackets on the object', body: "ctx.saving['busy'] = 1;", finds: ['writes', "ctx.saving['busy']"] },
  { name: 'an alias of the kept context', body: 'const c = this.#ctx; c.saving.busy = 1;', finds: ['writes', 'c.saving.busy'] },
  { name: 'a box that holds the context', body: 'const box = { ctx }; box.ctx.saving.busy = 1;', finds: ['writes', 'box.ctx.saving.busy'] },
  { name: 'a renamed parameter', body: 'poke(ctx);', module: 'function poke(k) { k.saving.busy = 1; }', finds: ['writes', 'k.saving.busy'] },
  {
    name: 'a helper module that keeps the context',
    body: 'keep(ctx); later();',
    helper: 'let held; export function keep(c) { held = c; } export function later() { held.saving.busy = 1; }',
    finds: ['writes', 'held.saving.busy'],
  },
  {
    name: 'delete, ++ and Object.assign',
    body: 'delete ctx.saving.busy; ctx.saving.count++; Object.assign(ctx.saving, { busy: 1 });',
    finds: ['deletes', 'writes', 'hands to Object.assign'],
  },
  { name: 'a destructuring target', body: '({ busy: ctx.saving.busy } = { busy: 1 });', finds: ['writes', 'ctx.saving.busy'] },
  { name: 'a feature it does not require', body: 'ctx.tabs.moveTab(0, 1);', finds: ['reaches tabs'] },
  { name: 'a computed name on the context', body: "const which = 'tabs'; ctx[which].moveTab(0, 1);", finds: ['computed'] },
  { name: "the page's controller", body: 'window.app.tabs.moveTab(0, 1);', finds: ["the page's controller"] },
];

test('the check finds every planted reach-in', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'torvane-reach-'));
  try {
    cpSync(WEB, join(scratch, 'web'), { recursive: true });
    const web = join(scratch, 'web');
    const files = new Map([...FILES].map(([name, file]) => [name, join(web, relative(WEB, file))]));
    const closingFile = files.get('closing');
    const original = readFileSync(closingFile, 'utf8');
    const anchor = 'this.#ctx = ctx;';
    assert.ok(original.includes(anchor), 'the closing feature keeps its context in #ctx');
    const closing = FEATURES.find((f) => f.name === 'closing');
    const missed = [];
    for (const plant of PLANTS) {
      let text = original.replace(anchor, `${anchor}\n    ${plant.body}`);
      if (plant.module) text += `\n${plant.module}\n`;
      if (plant.helper) {
        writeFileSync(join(dirname(closingFile), 'planted.js'), `${plant.helper}\n`);
        text = `import { keep, later } from './planted.js';\n${text}`;
      }
      writeFileSync(closingFile, text);
      const { reached, writes, computed, controller } = reachesOf(sourcesOf('closing', files, new Set([join(web, 'shell/app.js')])), NAMES, web);
      const findings = [
        ...writes,
        ...[...reached.keys()].filter((name) => !(closing.requires ?? []).includes(name) && name !== 'closing').map((name) => `reaches ${name}`),
        ...computed.map((where) => `${where} computed`),
        ...controller.map((where) => `${where} the page's controller`),
      ];
      for (const piece of plant.finds)
        if (!findings.some((f) => f.includes(piece))) missed.push(`${plant.name}: no finding with "${piece}" in ${JSON.stringify(findings)}`);
      writeFileSync(closingFile, original);
      rmSync(join(dirname(closingFile), 'planted.js'), { force: true });
    }
    assert.deepEqual(missed, []);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
