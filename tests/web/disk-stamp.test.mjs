// Which version of its file a document holds: every field of the back end's
// stat answer tells a change, its own save's answer does not, and a name
// that is not UTF-8 is shown with � while its escaped form stays the path.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { changedOnDisk, knowsDiskVersion, sameVersion, takeStamp, takeRenamedStamp } from '../../web/documents/disk-stamp.js';
import { shownName } from '../../web/shell/format.js';

const read = {
  name: 'a.txt',
  isDir: false,
  size: 12,
  mtime: 1700000000123,
  hidden: false,
  dev: '2049',
  ino: '5501',
  mtimeNs: '1700000000123456789',
  ctimeNs: '1700000000123456789',
};

test('each field of the stat answer alone tells another version', () => {
  const doc = {};
  takeStamp(doc, read);
  assert.equal(doc.mtime, 1700000000123);
  assert.equal(knowsDiskVersion(doc), true);
  const cases = [
    ['the same answer again', {}, false],
    ['the name and hidden flag are not the version', { name: 'b.txt', hidden: true }, false],
    ['size', { size: 13 }, true],
    ['mtime to the millisecond', { mtime: read.mtime + 1 }, true],
    // Below the millisecond: the time a page number shows is the same.
    ['mtime nanoseconds alone', { mtimeNs: '1700000000123456790' }, true],
    // Rewritten with the old time put back (touch -d, utimensat).
    ['ctime alone', { ctimeNs: '1700000005000000000' }, true],
    // Replaced by a rename with all times and the size kept.
    ['inode alone', { ino: '5502' }, true],
    ['device alone', { dev: '2050' }, true],
  ];
  for (const [what, change, changed] of cases) {
    assert.equal(changedOnDisk(doc, { ...read, ...change }), changed, what);
    assert.equal(sameVersion(read, { ...read, ...change }), !changed, what);
  }
});

test("the program's own save: the answer after it becomes the version, so its change event finds nothing", () => {
  const doc = {};
  takeStamp(doc, read);
  // A save through a temporary file and a rename: another inode and ctime.
  const saved = { ...read, size: 20, ino: '7788', mtime: 1700000009000, mtimeNs: '1700000009000000000', ctimeNs: '1700000009000400000' };
  assert.equal(changedOnDisk(doc, saved), true, 'before the save is taken');
  takeStamp(doc, saved);
  assert.equal(changedOnDisk(doc, saved), false, 'after it');
  assert.equal(changedOnDisk(doc, { ...saved, ctimeNs: '1700000010000000000' }), true, 'and a later change still shows');
});

test('a document restored with a time alone compares the time; fields one side lacks are not compared', () => {
  const restored = { mtime: read.mtime };
  assert.equal(changedOnDisk(restored, read), false);
  assert.equal(changedOnDisk(restored, { ...read, mtime: read.mtime + 5 }), true);
  const older = {};
  takeStamp(older, { name: 'a.txt', size: 12, mtime: read.mtime });
  assert.equal(changedOnDisk(older, read), false, 'an answer without the identity fields');
  assert.equal(changedOnDisk(older, { ...read, size: 1 }), true);
  const none = {};
  takeStamp(none, null);
  assert.deepEqual([none.mtime, 'stamp' in none, knowsDiskVersion(none)], [0, false, false]);
});

test('a name that is not UTF-8 shows each escaped byte as one �; other text stays', () => {
  const cases = [
    ['plain.txt', 'plain.txt'],
    ['caf\uFFFDE9.txt', 'caf\uFFFD.txt'],
    ['\uFFFDFF\uFFFDFE', '\uFFFD\uFFFD'],
    ['a\uFFFD\uFFFDb', 'a\uFFFDb'], // the mark of the name itself
    ['\uFFFD41 \uFFFDff \uFFFD', '\uFFFD41 \uFFFDff \uFFFD'], // not an escape the back end writes
  ];
  for (const [name, shown] of cases) assert.equal(shownName(name), shown, name);
});

describe('after the program renamed the file', () => {
  const held = { size: 5, mtime: 1000, mtimeNs: '1000000000', ctimeNs: '1000000000', ino: '7', dev: '1' };
  const cases = [
    ['only the status-change time moved: the tab still holds the file', { ctimeNs: '2000000000' }, false],
    ['another program also changed the size', { ctimeNs: '2000000000', size: 6 }, true],
    ['another program also changed the time', { ctimeNs: '2000000000', mtimeNs: '1000000001' }, true],
    ['another file took the name', { ctimeNs: '2000000000', ino: '8' }, true],
  ];
  for (const [name, after, changed] of cases) {
    test(name, () => {
      const doc = {};
      takeStamp(doc, held);
      const entry = { ...held, ...after };
      takeRenamedStamp(doc, entry);
      assert.equal(changedOnDisk(doc, entry), changed);
    });
  }
});
