// The collection after closing tabs comes once per run of closings, after
// the run pauses, and never after the page stopped.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { MemoryRelease, RELEASE_AFTER_MS } from '../../web/documents/memory-release.js';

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
