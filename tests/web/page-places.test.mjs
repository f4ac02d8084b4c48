// The page's places: a feature's own elements, declared as the parts of its
// record, land in the place they name, in their order, with the kernel's
// skeleton around them; a part for a place the page does not have stops the
// load with a sentence naming the feature and the place.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { EditorApp } from '../../web/shell/app.js';
import { installFeature } from '../../web/shell/feature.js';
import { createShellElements, mountShell } from '../../web/shell/app-layout.js';

// Just the element the skeleton is built of: a tag, a class, children.
class Element {
  constructor(tag) {
    this.tag = tag;
    this.className = '';
    this.children = [];
    this.hidden = false;
  }
  setAttribute() {}
  set textContent(text) {
    this.text = text;
  }
  append(...nodes) {
    this.children.push(...nodes);
  }
  replaceChildren(...nodes) {
    this.children = [...nodes];
  }
  get name() {
    return this.className ? `${this.tag}.${this.className.split(' ')[0]}` : this.tag;
  }
}

const element = (name) => Object.assign(new Element('span'), { className: name });

/** A controller with only what installing object features and mounting need. */
function controller() {
  const app = { root: new Element('div'), parts: [] };
  app.addParts = EditorApp.prototype.addParts;
  createShellElements(app);
  return app;
}

/** A feature object whose record declares the parts given. */
const featureWith = (name, parts) => ({ name, create: () => ({}), parts: () => parts });

function install(app, features) {
  const byName = new Map(features.map((f) => [f.name, f]));
  for (const feature of features) installFeature(app, feature, byName);
}

const names = (el) => el.children.map((child) => child.name);

test('each feature part lands in its place, lower order first, a tie in install order, around the skeleton', (t) => {
  globalThis.document = { createElement: (tag) => new Element(tag) };
  t.after(() => delete globalThis.document);
  const app = controller();
  install(app, [
    featureWith('clock', [
      { place: 'status-right', order: 30, el: element('clock') },
      { place: 'top-right', order: 20, el: element('alarm') },
    ]),
    featureWith('weather', [
      { place: 'status-right', order: 10, el: element('sky') },
      { place: 'status-right', order: 30, el: element('wind') },
      { place: 'status-left', order: 5, el: element('temp') },
    ]),
    featureWith('radio', [
      { place: 'top-right', order: 10, el: element('tune') },
      { place: 'menu', order: 1, el: element('stations') },
      { place: 'main', order: 2, el: element('dial') },
      { place: 'side', order: 1, el: element('presets') },
      { place: 'rows', order: 1, el: element('lyrics') },
      { place: 'bottom', order: 1, el: element('volume') },
    ]),
  ]);
  mountShell(app, app.parts);
  const [topbar, mainRow, , status] = app.root.children;
  assert.deepEqual(names(app.root), ['div.topbar', 'div.main-row', 'span.lyrics', 'div.statusbar', 'span.volume', 'div.toast']);
  // [where, the children drawn there]
  const CASES = [
    ['the top bar', topbar, ['div.brand', 'span.stations', 'div.topbar-right']],
    ["the top bar's right-hand group", topbar.children[2], ['span.tune', 'span.alarm']],
    ['the main row', mainRow, ['div.side', 'span.dial']],
    ['the side column', mainRow.children[0], ['span.presets']],
    ['the status bar', status, ['span.temp', 'span.grow', 'span.sky', 'span.clock', 'span.wind']],
  ];
  for (const [where, el, want] of CASES) assert.deepEqual(names(el), want, where);
});

test('a part for a place the page does not have, or without an element or an order, stops the load naming the feature', () => {
  const el = element('clock');
  // [the part, the sentence]
  const CASES = [
    [{ place: 'status-middle', order: 1, el }, 'The clock feature puts an element in the place "status-middle", which the page does not have'],
    [{ order: 1, el }, 'The clock feature puts an element in no place'],
    [{ place: 'status-right', el }, 'The clock feature puts an element in the place "status-right" without an order'],
    [{ place: 'status-right', order: 1 }, 'The clock feature puts no element in the place "status-right"'],
  ];
  for (const [part, sentence] of CASES) {
    const app = { parts: [], addParts: EditorApp.prototype.addParts };
    assert.throws(() => install(app, [featureWith('clock', [part])]), { message: sentence }, sentence);
    assert.deepEqual(app.parts, [], 'nothing of the feature is placed');
  }
});
