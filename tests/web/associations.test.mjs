// The associations dialog's pure parts: the extension list, each record's
// state text and the summary of an action.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { ASSOC_EXTENSIONS, ASSOC_GROUPS, assocStateText, assocSummary } from '../../web/desktop/associations.feature.js';

test('71 extensions in group order, none twice', () => {
  assert.deepEqual(
    ASSOC_GROUPS.map((g) => g.exts.length),
    [5, 17, 39, 10],
  );
  assert.equal(ASSOC_EXTENSIONS.length, 71);
  assert.deepEqual(ASSOC_EXTENSIONS.slice(0, 6), ['txt', 'text', 'log', 'md', 'markdown', 'html']);
  assert.equal(ASSOC_EXTENSIONS.at(-1), 'patch');
});

test('state texts', () => {
  const base = { backedUp: false, isTorvane: false, handlerName: null, progId: null, hadValue: false };
  const CASES = [
    [{}, 'no default app'],
    [{ progId: 'txtfile' }, 'txtfile'],
    [{ handlerName: 'Notepad', progId: 'txtfile' }, 'Notepad'],
    [{ isTorvane: true, backedUp: true, backupHandlerName: 'Notepad' }, 'opened with Torvane  ·  original: Notepad'],
    [{ backedUp: true, handlerName: 'Other' }, 'changed by another app  ·  original: none'],
    [{ backedUp: true, hadValue: true }, 'changed by another app  ·  original: unknown'],
    [{ isTorvane: true, backedUp: true, backupProgId: 'txtfile' }, 'opened with Torvane  ·  original: txtfile'],
  ];
  for (const [record, expected] of CASES) assert.equal(assocStateText({ ...base, ...record }), expected, JSON.stringify(record));
});

test('summaries', () => {
  assert.deepEqual(assocSummary('Associated', { changed: ['txt', 'md'], failed: [] }), { text: 'Associated: .txt, .md', failed: false });
  assert.deepEqual(assocSummary('Restored', { changed: [], failed: [] }), { text: 'Nothing to do.', failed: false });
  assert.deepEqual(assocSummary('Restored', { changed: ['py'], failed: ['.js: denied', '.ts: denied'] }), {
    text: 'Restored: .py  —  2 failed: .js: denied, .ts: denied',
    failed: true,
  });
});
