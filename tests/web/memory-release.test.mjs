// The collection after closing tabs comes once per run of closings, after
// the run pauses, and never after the page stopped.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { MemoryRelease, RELEASE_AFTER_MS, RELEASE_TRIES } from '../../web/documents/memory-release.js';

test('one collection after a run of closed tabs, none after dispose', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let asked = 0;
  const memory = new MemoryRelease(() => asked++);
  for (let i = 0; i < 200; i++) {
    memory.soon();
    t.mock.timers.tick(10);
  }
  assert.equal(asked, 0);
  t.mock.timers.tick(RELEASE_AFTER_MS);
  return Promise.resolve().then(() => {
    assert.equal(asked, 1);
    memory.soon();
    memory.dispose();
    t.mock.timers.tick(RELEASE_AFTER_MS * 2);
    return Promise.resolve().then(() => assert.equal(asked, 1));
  });
});

// A registry the test frees by hand: `free()` runs the callback of every registered object.
function handRegistry() {
  const made = [];
  class Registry {
    constructor(callback) {
      this.callback = callback;
      this.held = [];
      made.push(this);
    }
    register(target) {
      this.held.push(target);
    }
  }
  const free = () => {
    for (const r of made) for (const _ of r.held.splice(0)) r.callback();
  };
  return { Registry, free };
}

// Lets the promise chain after a collection and its follow-up task run.
async function settle(t) {
  for (let i = 0; i < 4; i++) {
    await Promise.resolve();
    t.mock.timers.tick(0);
  }
}

test('a closed editor still held after the collection gets another, and none once it is freed', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { Registry, free } = handRegistry();
  let asked = 0;
  const memory = new MemoryRelease(() => asked++, Registry);
  memory.soon({});
  memory.soon({});
  t.mock.timers.tick(RELEASE_AFTER_MS);
  await settle(t);
  assert.equal(asked, 1);
  t.mock.timers.tick(RELEASE_AFTER_MS * 2);
  await settle(t);
  assert.equal(asked, 2, 'the editors outlived the first collection');
  free();
  t.mock.timers.tick(RELEASE_AFTER_MS * 16);
  await settle(t);
  assert.equal(asked, 2, 'no collection once they are freed');
});

test('an editor never freed gets a bounded number of collections', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { Registry } = handRegistry();
  let asked = 0;
  const memory = new MemoryRelease(() => asked++, Registry);
  memory.soon({});
  for (let ms = RELEASE_AFTER_MS, i = 0; i < RELEASE_TRIES + 3; i++, ms *= 2) {
    t.mock.timers.tick(ms);
    await settle(t);
  }
  assert.equal(asked, RELEASE_TRIES);
  memory.dispose();
});
