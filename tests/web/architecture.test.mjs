// docs/architecture.md is the table tools/architecture.mjs writes from the
// feature list: a feature added, a command moved or an event listened to
// without the file written again fails here, naming the rows that are stale.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';

import { ARCHITECTURE_FILE, REGENERATE, architecture, renderArchitecture, staleRows } from '../../tools/architecture.mjs';
import { COMMAND_TABLE } from '../../web/shell/command-table.js';
import { settingOf } from '../../web/shell/setting-table.js';
import { PLACES } from '../../web/shell/app-layout.js';

const ROOT = new URL('../../', import.meta.url).pathname;

test('docs/architecture.md is the table the script writes', () => {
  const path = ROOT + ARCHITECTURE_FILE;
  assert.ok(existsSync(path), `${ARCHITECTURE_FILE} is missing; write it with: ${REGENERATE}`);
  const stale = staleRows(renderArchitecture(), readFileSync(path, 'utf8'));
  assert.deepEqual(stale, [], `${ARCHITECTURE_FILE} is out of date (${stale.join('; ')}); write it again with: ${REGENERATE}`);
});

test('the table gives every command of the command table to one feature, and only those; settings are described ones', () => {
  const { rows } = architecture();
  const owners = new Map();
  for (const row of rows) {
    assert.deepEqual(row.computed, [], `${row.name} registers keys the script cannot read`);
    for (const id of row.commands) owners.set(id, [...(owners.get(id) ?? []), row.name]);
  }
  const ids = COMMAND_TABLE.map((row) => row.id);
  assert.deepEqual(
    ids.filter((id) => owners.get(id)?.length !== 1).map((id) => `${id}: ${owners.get(id)?.join(', ') ?? 'no feature'}`),
    [],
    'commands of the table not in exactly one row',
  );
  assert.deepEqual(
    [...owners.keys()].filter((id) => !ids.includes(id)),
    [],
    'commands in the rows the table does not hold',
  );
  assert.deepEqual(
    rows.flatMap((row) => row.settings.filter((key) => !settingOf(key)).map((key) => `${row.name}: ${key}`)),
    [],
  );
});

test("the table shows the places of every feature that puts elements on the page, and only the page's places", () => {
  const { rows } = architecture();
  assert.deepEqual(
    rows.filter((row) => row.parts !== row.places.length > 0).map((row) => row.name),
    [],
    'features whose record declares parts without places read, or places read without parts',
  );
  assert.deepEqual(
    rows.flatMap((row) =>
      row.places.filter(({ place, order }) => !PLACES.includes(place) || !Number.isFinite(order)).map(({ place }) => `${row.name}: ${place}`),
    ),
    [],
  );
});

test('a stale file is named row by row', () => {
  const written = ['# Title', '', '| `a` | x |', '| `b` | y |', 'closing words', ''].join('\n');
  // [what, the file as it stands, the names expected]
  const CASES = [
    ['the same', written, []],
    ['a changed row', written.replace('| `b` | y |', '| `b` | z |'), ['b']],
    ['a row missing', written.replace('| `a` | x |\n', ''), ['a (missing)']],
    ['a row left over', written.replace('| `b` | y |', '| `b` | y |\n| `gone` | q |'), ['gone (no such feature)']],
    [
      'a line of prose changed',
      written.replace('closing words', 'other words'),
      ['line "closing words" (missing)', 'line "other words" (not written by the script)'],
    ],
  ];
  for (const [what, actual, want] of CASES) assert.deepEqual(staleRows(written, actual), want, what);
});
