// The language-server command lines live in one file that both halves read:
// the back end builds web/lsp/server-commands.json in and starts nothing
// else; the page's server table must use exactly those lists, or a server
// the page asks for would be refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { LSP_SERVERS } from '../../web/lsp/protocol.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.join(here, '../../web');
const lists = JSON.parse(readFileSync(path.join(webDir, 'lsp/server-commands.json'), 'utf8'));
const key = (cmd) => JSON.stringify(cmd);

test('thirteen distinct command lines, each a program and its arguments', () => {
  assert.equal(lists.length, 13);
  assert.equal(new Set(lists.map(key)).size, 13);
  for (const cmd of lists) {
    assert.ok(Array.isArray(cmd) && cmd.length > 0, key(cmd));
    for (const word of cmd) assert.ok(typeof word === 'string' && word.length > 0 && !/\s/.test(word), key(cmd));
    // A program is found on the PATH, never named by a path.
    assert.ok(!cmd[0].includes('/'), key(cmd));
  }
});

test("the page's server table uses exactly these command lines", () => {
  const rows = Array.isArray(LSP_SERVERS) ? LSP_SERVERS : Object.values(LSP_SERVERS);
  const used = new Set(rows.map((row) => key(row.cmd)));
  assert.deepEqual([...used].sort(), lists.map(key).sort());
});
