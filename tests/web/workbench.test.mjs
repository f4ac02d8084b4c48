// The workbench: the one owner of the open documents, the active one and
// their ids. What it answers, what it refuses, and that the controller shows
// its list and active document without a way to write them.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { feature } from '../../web/workbench/workbench.feature.js';
import { EditorApp } from '../../web/shell/app.js';

// A workbench on a controller that records its events and draws nothing;
// the asks of the workbench go to the stand-ins of the panes and the tabs.
function bench() {
  const events = [];
  const asks = {
    'focus-taken': (doc) => app.cycling || app.touchMru(doc),
    'show-in-pane': (index, doc) => app.showInPane(index, doc),
    'draw-tabs': () => app.drawTabs(),
    'draw-title': () => app.updateTitle(),
  };
  const app = {
    cycling: null,
    touched: [],
    emit: (name, ...args) => (asks[name] ? asks[name](...args) : events.push([name, ...args.map((d) => d?.name ?? d)])),
    touchMru: (doc) => app.touched.push(doc.name),
    showInPane: (index, doc) => {
      wb.panes[index].active = doc;
    },
    drawTabs: () => events.push(['drawn']),
    updateTitle: () => {},
  };
  const wb = feature.create({ emit: app.emit, makePane: (index) => ({ index, active: null }) });
  return { app, events, wb };
}

const names = (wb) => wb.docs.map((d) => d.name);

describe('the workbench', () => {
  test('each record gets the next id and the untitled defaults under what its maker gives; undefined leaves a field out', () => {
    const { wb } = bench();
    const first = wb.newDocument({ name: 'a' });
    const second = wb.newDocument({ name: 'b', encoding: 'utf-16le', eol: '\r\n', mtime: undefined, id: 99 });
    assert.deepEqual(first, {
      id: 1,
      name: 'a',
      encoding: 'utf-8',
      bom: false,
      eol: '\n',
      language: 'plaintext',
      manualLanguage: false,
      dirty: false,
      mtime: 0,
    });
    assert.equal(second.id, 2, 'the id is the sequence, never a given one');
    assert.equal(second.encoding, 'utf-16le');
    assert.equal('mtime' in second, false);
    assert.deepEqual(wb.docs, [], 'a record is not open until it is added');
  });

  test('the list changes only through its methods, each change a new frozen list', () => {
    const { wb } = bench();
    const [a, b, c] = ['a', 'b', 'c'].map((name) => wb.newDocument({ name }));
    const empty = wb.docs;
    assert.equal(wb.add(a), true);
    assert.equal(wb.add(a), false, 'a document is in the list once');
    wb.add(b);
    wb.add(c);
    assert.deepEqual(empty, [], 'a list handed out earlier stays as it was');
    assert.equal(Object.isFrozen(wb.docs), true, 'the list handed out cannot be written');
    // [document, index of the list without it, order after]
    const PLACES = [
      [c, 0, ['c', 'a', 'b']],
      [c, 9, ['a', 'b', 'c']],
      [a, -3, ['a', 'b', 'c']],
      [a, 1, ['b', 'a', 'c']],
    ];
    for (const [doc, index, want] of PLACES) {
      wb.place(doc, index);
      assert.deepEqual(names(wb), want, `${doc.name} at ${index}`);
    }
    assert.equal(wb.remove(a), true);
    assert.equal(wb.remove(a), false);
    assert.deepEqual(names(wb), ['b', 'c']);
    wb.reorder([c, b]);
    assert.deepEqual(names(wb), ['c', 'b']);
    for (const wrong of [[c], [c, b, b], [c, a], [c, b, a]]) {
      assert.throws(() => wb.reorder(wrong), /each open document once/, wrong.map((d) => d.name).join());
    }
    assert.deepEqual(names(wb), ['c', 'b'], 'a refused order changes nothing');
  });

  test('activation shows the document in its pane and tells the rest after the tabs are drawn', () => {
    const { app, events, wb } = bench();
    const a = wb.newDocument({ name: 'a' });
    const b = wb.newDocument({ name: 'b', pane: 1 });
    wb.open(a);
    wb.add(b);
    wb.activate(b);
    assert.equal(wb.active, b);
    assert.equal(wb.focusPane, 1);
    assert.equal(wb.panes[1].active, b);
    assert.deepEqual(app.touched, ['a', 'b']);
    assert.deepEqual(events, [
      ['before-activate', 'a'],
      ['tabs-changed'],
      ['drawn'],
      ['activated', 'a'],
      ['doc-opened', 'a'],
      ['before-activate', 'b'],
      ['tabs-changed'],
      ['drawn'],
      ['activated', 'b'],
    ]);
    events.length = 0;
    wb.activate(b);
    assert.deepEqual(events, [['before-activate', 'b']], 'the document already active and shown is left alone');
    wb.panes[0].active = a;
    wb.focusView(0);
    assert.equal(wb.active, a);
    assert.equal(wb.focusPane, 0);
    assert.deepEqual(events.slice(1), [['tabs-changed'], ['drawn'], ['activated', 'a']]);
  });

  test('the active document without an activation must be open; a closed one must be out of the list', () => {
    const { events, wb } = bench();
    const a = wb.newDocument({ name: 'a' });
    const b = wb.newDocument({ name: 'b' });
    wb.add(a);
    wb.showActive(a);
    assert.equal(wb.active, a);
    assert.throws(() => wb.showActive(b), /is not open/);
    wb.showActive(null);
    assert.equal(wb.active, null);
    assert.throws(() => wb.closed(a), /still open/);
    wb.remove(a);
    wb.closed(a);
    assert.deepEqual(events, [['doc-closed', 'a']], 'nothing but the closing is told');
  });

  test('the controller shows the documents and the active one with no way to set them', () => {
    for (const name of ['docs', 'active']) {
      const field = Object.getOwnPropertyDescriptor(EditorApp.prototype, name);
      assert.equal(typeof field?.get, 'function', name);
      assert.equal(field.set, undefined, name);
    }
    assert.equal('seq' in EditorApp.prototype, false);
  });
});
