// How features plug into the controller without its core knowing them.
//
// A feature is a module that exports one record. A feature that is an
// object (the way every feature is to be built) looks like this:
//
//   export const feature = {
//     name: 'bookmarks',
//     requires: ['workbench', 'panes'],             // the features it uses
//     create: (ctx) => new Bookmarks(ctx),           // its object: app.bookmarks
//     commands: (marks) => ({ 'bookmark.toggle': () => marks.toggle() }),
//     when: (marks) => () => marks.ready,           // optional: the commands' predicate
//     settings: (marks) => ({ bookmarksOn: { get: ..., set: ... } }),
//     listeners: (marks) => ({ 'doc-closed': (doc) => marks.forget(doc) }),
//     start: (marks) => ({ restore: () => marks.load() }),
//     parts: (marks) => [{ place: 'status-right', order: 45, el: marks.field }],
//   };
//
// `create(ctx)` gets a frozen context: the kernel, the same for every
// feature (on, emit, onStart, addCommands, addUserCommands, addSettings,
// settingApplier, commandRuns, userCommandRows, addDisposer, toast, idle,
// nextWork, platform, sys, services, root and, as `shell`, the page's
// main row and side column), and under its own name the object of each
// feature it requires. A feature therefore holds a reference to nothing it
// did not require. The object keeps its state in private fields and offers
// a few methods; a field it shows on purpose is listed in
// tests/web/boundaries.test.mjs. Its record's commands, settings,
// listeners, start steps and parts are data, wired when the object is
// made, and its `dispose()` runs when the page stops. The object makes the
// elements it owns itself; `parts(obj)` says where they go: a list of
// { place, order, el }, a place of web/shell/app-layout.js's `PLACES`
// (another place stops the load with a sentence naming the feature), the
// lower order first. The object also becomes the controller's field of the
// feature's name, for the page's driver and the tests; no feature reaches
// it that way.
//
// `requires` is checked at load: a feature whose required one is missing
// from web/shell/features.js fails there, and so do features that require
// one another in a cycle (the sentence names it). A lower feature that
// must reach a higher one emits an event the higher one listens to
// (web/shell/events.js declares them).
//
// Features are made in the constructor, in `installOrder`: every feature
// after the ones it requires, otherwise in the order of the feature list.
// What the kernel's members do:
//   onStart(phase, fn)       run fn at a fixed step of `start` (see START_PHASES)
//   addCommands(runs, when)  runs maps command ids of the table (command-table.js)
//                            to their functions; the table alone gives titles, menus
//                            and keys. An optional when() answers whether the
//                            commands can run now; while it answers false they do nothing
//   addUserCommands(rowsOf)  rowsOf() answers the rows {id, title, keys, run} of
//                            commands the user made (the tools); asked at every rebuild
//   addSettings(appliers)    appliers maps settings keys (setting-table.js) a feature
//                            applies to {get, set}: the value in force and how to change it
//   on(event, fn)            listen to a controller event; answers the unsubscribe
//   emit(event, ...args)     tell the listeners of an event
//                            (both throw on a name web/shell/events.js does not declare)
//   addDisposer(fn)          clean-up that `stop` runs, last added first

import { checkEvent } from './events.js';
import { settingOf } from './setting-table.js';

/**
 * The fixed steps of `start` that features hook into, in the order they run.
 * "listen" hooks are started without waiting for them; every other phase is
 * awaited hook by hook, and a hook that throws stops the start unless the
 * hook catches its own failure.
 */
export const START_PHASES = Object.freeze([
  'skin', // after the stored skin is applied: zoom and fonts
  'layout', // the page is mounted: every feature's parts in their places
  'native', // the back end's information record is known (or the page is plain)
  'listen', // subscriptions to back-end events, not awaited
  'keys', // the document's key handler
  'restore', // the last session comes back
  'workspace', // the workspace is reopened
  'files', // command-line files are opened
  'empty', // only when no document is open after the above
  'running', // timers and watchers: autosave, disk watch, update check
]);

/**
 * The context a feature's `create` gets: the kernel (every feature's) and,
 * under their names, the objects of the features it requires. Nothing else
 * of the controller.
 */
export function contextFor(app, feature) {
  const ctx = { ...app.kernel };
  for (const name of feature.requires ?? []) ctx[name] = app[name];
  return Object.freeze(ctx);
}

/**
 * Wires what a feature object's record declares as data: `commands(obj)`
 * ({command id: run}, with `when(obj)` as their predicate), `settings(obj)`
 * ({key: {get, set}}), `listeners(obj)` ({event: fn}), `start(obj)` ({phase:
 * fn}), `userCommands(obj)` (the rows of the user's own commands), `parts(obj)`
 * ([{place, order, el}], the elements it puts on the page) and the object's
 * `dispose()`, run when the page stops.
 */
function wireRecord(app, feature, obj) {
  if (feature.commands) app.addCommands(feature.commands(obj), feature.when?.(obj));
  if (feature.settings) app.addSettings(feature.settings(obj));
  for (const [event, fn] of Object.entries(feature.listeners?.(obj) ?? {})) app.on(event, fn);
  for (const [phase, fn] of Object.entries(feature.start?.(obj) ?? {})) app.onStart(phase, fn);
  if (feature.userCommands) app.addUserCommands(() => feature.userCommands(obj));
  if (feature.parts) app.addParts(feature.name, feature.parts(obj));
  if (typeof obj.dispose === 'function') app.addDisposer(() => obj.dispose());
}

/**
 * Makes one feature's object from its context; the object becomes
 * `app[name]` (for tests and the page's driver) and the rest of its record
 * is wired as data.
 */
export function installFeature(app, feature) {
  if (typeof feature.create !== 'function') throw new Error(`The ${feature.name} feature has no create(ctx)`);
  if (feature.name in app) throw new Error(`The ${feature.name} feature's object would replace a controller field`);
  const obj = feature.create(contextFor(app, feature));
  Object.defineProperty(app, feature.name, { value: obj, enumerable: true });
  wireRecord(app, feature, obj);
}

/** Throws when a feature requires one the list does not hold. */
export function checkRequires(features) {
  const names = new Set(features.map((f) => f.name));
  for (const feature of features) {
    for (const name of feature.requires ?? []) {
      if (!names.has(name)) throw new Error(`The ${feature.name} feature requires the ${name} feature, which is not installed`);
    }
  }
}

/**
 * The groups of features that require one another, directly or through
 * others (the strongly connected components of the `requires` graph that
 * hold a cycle), each group's names in list order, the groups in the order
 * of their first feature; empty when no feature depends on itself.
 */
export function requiresCycles(features) {
  const order = new Map(features.map((f, i) => [f.name, i]));
  const edges = new Map(features.map((f) => [f.name, (f.requires ?? []).filter((name) => order.has(name))]));
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  const visit = (name) => {
    index.set(name, index.size);
    low.set(name, index.get(name));
    stack.push(name);
    onStack.add(name);
    for (const next of edges.get(name)) {
      if (!index.has(next)) {
        visit(next);
        low.set(name, Math.min(low.get(name), low.get(next)));
      } else if (onStack.has(next)) low.set(name, Math.min(low.get(name), index.get(next)));
    }
    if (low.get(name) !== index.get(name)) return;
    const group = [];
    let top;
    do {
      top = stack.pop();
      onStack.delete(top);
      group.push(top);
    } while (top !== name);
    if (group.length > 1 || edges.get(name).includes(name)) groups.push(group.sort((a, b) => order.get(a) - order.get(b)));
  };
  for (const feature of features) if (!index.has(feature.name)) visit(feature.name);
  return groups.sort((a, b) => order.get(a[0]) - order.get(b[0]));
}

/** One cycle of `requires` as the path that closes it (its first name again at the end), or null. */
export function requiresCycle(features) {
  const edges = new Map(features.map((f) => [f.name, f.requires ?? []]));
  const state = new Map();
  const path = [];
  const visit = (name) => {
    state.set(name, 'open');
    path.push(name);
    for (const next of edges.get(name) ?? []) {
      if (state.get(next) === 'open') return [...path.slice(path.indexOf(next)), next];
      if (!state.has(next)) {
        const cycle = visit(next);
        if (cycle) return cycle;
      }
    }
    path.pop();
    state.set(name, 'done');
    return null;
  };
  for (const feature of features) {
    if (state.has(feature.name)) continue;
    const cycle = visit(feature.name);
    if (cycle) return cycle;
  }
  return null;
}

/** Throws when features require one another in a cycle, naming one such cycle. */
export function checkAcyclic(features) {
  const cycle = requiresCycle(features);
  if (!cycle) return;
  if (cycle.length === 2) throw new Error(`The ${cycle[0]} feature requires itself`);
  throw new Error(`The features ${cycle.join(' -> ')} require each other in a cycle`);
}

/**
 * The order features install in: each after every feature it requires,
 * and otherwise as they are listed (the first listed feature whose
 * required ones are all in goes next). Throws the sentence of
 * `checkRequires` or `checkAcyclic` for a list that has no such order.
 */
export function installOrder(features) {
  checkRequires(features);
  checkAcyclic(features);
  const placed = new Set();
  const order = [];
  const waiting = [...features];
  while (waiting.length) {
    const next = waiting.findIndex((f) => (f.requires ?? []).every((name) => placed.has(name)));
    const [feature] = waiting.splice(next, 1);
    placed.add(feature.name);
    order.push(feature);
  }
  return order;
}

/**
 * The per-controller registry behind `onStart`, `addCommands`, `on`, `emit`
 * and `addDisposer`. The controller creates one and lends its methods.
 */
export class FeatureHooks {
  constructor() {
    this.phases = new Map(START_PHASES.map((p) => [p, []]));
    this.commandRuns = new Map();
    this.userCommandSources = [];
    this.settingAppliers = new Map();
    this.listeners = new Map();
    this.disposers = [];
  }

  onStart(phase, fn) {
    const list = this.phases.get(phase);
    if (!list) throw new Error(`Unknown start phase ${phase}`);
    list.push(fn);
  }

  hooksOf(phase) {
    return this.phases.get(phase) ?? [];
  }

  /** Takes {id: run} for commands of the table; an id may be given one run only. */
  addCommands(runs, when) {
    if (when !== undefined && typeof when !== 'function') throw new Error('A command predicate must be a function');
    for (const [id, run] of Object.entries(runs)) {
      if (typeof run !== 'function') throw new Error(`Command ${id} has no function to run`);
      if (this.commandRuns.has(id)) throw new Error(`Command ${id} is given two runs`);
      this.commandRuns.set(id, when ? { run, when } : { run });
    }
  }

  addUserCommands(rowsOf) {
    this.userCommandSources.push(rowsOf);
  }

  /** The rows of the user's own commands, in contribution order. */
  userCommandRows(app) {
    const rows = [];
    for (const source of this.userCommandSources) {
      const got = source(app);
      if (Array.isArray(got)) rows.push(...got);
    }
    return rows;
  }

  /** Takes {key: {get, set}} for described settings keys; a key may have one applier only. */
  addSettings(appliers) {
    for (const [key, applier] of Object.entries(appliers)) {
      if (!settingOf(key)) throw new Error(`Setting ${key} is not described`);
      if (this.settingAppliers.has(key)) throw new Error(`Setting ${key} is applied twice`);
      if (typeof applier?.get !== 'function' || typeof applier?.set !== 'function') throw new Error(`Setting ${key} needs get and set`);
      this.settingAppliers.set(key, applier);
    }
  }

  on(event, fn) {
    checkEvent(event);
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(fn);
    return () => set.delete(fn);
  }

  emit(event, args) {
    checkEvent(event);
    const set = this.listeners.get(event);
    if (!set) return;
    for (const fn of [...set]) {
      try {
        fn(...args);
      } catch (err) {
        console.error('Torvane:', err);
      }
    }
  }

  addDisposer(fn) {
    this.disposers.push(fn);
  }

  dispose() {
    while (this.disposers.length) {
      const fn = this.disposers.pop();
      try {
        fn();
      } catch (err) {
        console.error('Torvane:', err);
      }
    }
  }
}
