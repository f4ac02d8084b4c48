// The controller's events: the declared table against what the page's
// sources emit and listen to, the refusal of an unknown name, and the order
// in which an edit reaches its listeners.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';

import { EVENTS } from '../../web/shell/events.js';
import { FeatureHooks } from '../../web/shell/feature.js';
import { feature as documents } from '../../web/documents/documents.feature.js';
import { FEATURES } from '../../web/shell/features.js';

const WEB = new URL('../../web/', import.meta.url).pathname;

function sources(dir = WEB) {
  const out = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) out.push(...sources(path));
    else if (entry.name.endsWith('.js')) out.push(path);
  }
  return out;
}

// `app.on('x', …)`, `this.emit('x', …)`, `ctx.emit(…)`, `this.#emit(…)`: the controller's calls.
const CALL = /(?:\b(?:app|this|a|ctx)\.|\bthis\.#)(on|emit)\(\s*([^,)]*)/g;
// The kernel's and the records' forwarders hand on a name they were given.
const FORWARDS = new Set(['shell/app.js', 'shell/feature.js']);

function scan() {
  const emitted = new Map();
  const listened = new Map();
  const unnamed = [];
  for (const path of sources()) {
    const text = readFileSync(path, 'utf8');
    const file = relative(WEB, path);
    for (const m of text.matchAll(CALL)) {
      const [, kind, arg] = m;
      const name = /^'([^']+)'$/.exec(arg.trim())?.[1];
      if (!name && FORWARDS.has(file) && arg.trim() === 'event') continue;
      const line = text.slice(0, m.index).split('\n').length;
      // Comments that show the calls are not calls.
      if (/^\s*(\/\/|\*)/.test(text.split('\n')[line - 1])) continue;
      if (!name) {
        unnamed.push(`${file}:${line} ${m[0]}`);
        continue;
      }
      const into = kind === 'emit' ? emitted : listened;
      if (!into.has(name)) into.set(name, []);
      into.get(name).push(`${file}:${line}`);
    }
  }
  // A feature object's record lists what it hears: listeners(obj) answers {event: fn}.
  for (const feature of FEATURES) {
    for (const name of Object.keys(feature.listeners?.({}) ?? {})) {
      if (!listened.has(name)) listened.set(name, []);
      listened.get(name).push(`the ${feature.name} record`);
    }
  }
  return { emitted, listened, unnamed };
}

test('the event table matches what the sources emit and listen to', () => {
  const { emitted, listened, unnamed } = scan();
  // A name held in a variable escapes every check below.
  assert.deepEqual(unnamed, [], 'every on/emit names its event as a literal');
  const declared = Object.keys(EVENTS);
  const undeclared = [...new Set([...emitted.keys(), ...listened.keys()])]
    .filter((name) => !declared.includes(name))
    .map((name) => `${name} (${[...(emitted.get(name) ?? []), ...(listened.get(name) ?? [])].join(', ')})`);
  assert.deepEqual(undeclared, [], 'emitted or listened to but not declared');
  assert.deepEqual(
    declared.filter((name) => !emitted.has(name)),
    [],
    'declared but never emitted: its listeners wait for nothing',
  );
  assert.deepEqual(
    declared.filter((name) => !listened.has(name)),
    [],
    'declared but nobody listens',
  );
  for (const [name, text] of Object.entries(EVENTS)) assert.ok(typeof text === 'string' && text.length > 10, `${name} says what it carries`);
});

test('on and emit refuse a name the table does not declare, naming it', () => {
  const hooks = new FeatureHooks();
  for (const call of [() => hooks.on('text-chnaged', () => {}), () => hooks.emit('keymap-rebuilt', [])]) {
    assert.throws(call, (err) => /"(text-chnaged|keymap-rebuilt)" is not a controller event/.test(err.message));
  }
  // A declared one with no listener is fine.
  hooks.emit('closed-all', []);
});

test('an edit reaches its listeners with the unsaved mark already right', () => {
  // A document with a saved text and an engine that answers its own text.
  const hooks = new FeatureHooks();
  const app = {
    emit: (event, ...args) => hooks.emit(event, args),
    on: (event, fn) => hooks.on(event, fn),
    addSettings: () => {},
  };
  app.documents = documents.create(app);
  let text = 'saved';
  const doc = { id: 1, name: 'a.txt', encoding: 'utf-8', bom: false, eol: '\n', dirty: false, editor: { getValue: () => text, docLength: () => text.length } };
  app.documents.markSaved(doc, 'saved');

  const seen = [];
  hooks.on('dirty-changed', (d) => seen.push(['dirty-changed', d.dirty, d.changeCount]));
  hooks.on('doc-changed', ({ doc: d, changes }) => seen.push(['doc-changed', d.dirty, d.changeCount, changes]));

  const cases = [
    // [new text, the engine's changes, what the listeners see]
    [
      'saved!',
      'c1',
      [
        ['dirty-changed', true, 1],
        ['doc-changed', true, 1, 'c1'],
      ],
    ],
    ['saved!!', null, [['doc-changed', true, 2, null]]],
    [
      'saved',
      undefined,
      [
        ['dirty-changed', false, 3],
        ['doc-changed', false, 3, null],
      ],
    ],
  ];
  for (const [next, changes, want] of cases) {
    text = next;
    seen.length = 0;
    app.documents.noteEdit(doc, changes);
    assert.deepEqual(seen, want, `after typing to ${JSON.stringify(next)}`);
  }
});
