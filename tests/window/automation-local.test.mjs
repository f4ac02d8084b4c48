// In automation mode the inspector, through which a driver runs script in the
// page, listens only on this machine: an address outside the loopback range
// stops the program with a sentence before any port opens. (Every other
// window test runs on 127.0.0.1.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { harness, why } from './page-kit.mjs';

const cases = [
  ['WEBKIT_INSPECTOR_SERVER', '0.0.0.0:9222'],
  ['WEBKIT_INSPECTOR_SERVER', '[::]:9222'],
  ['WEBKIT_INSPECTOR_HTTP_SERVER', '192.168.1.10:9333'],
];

for (const [variable, address] of cases) {
  test(`automation refuses ${variable}=${address}`, { skip: harness ? false : why }, () => {
    const home = mkdtempSync(join(tmpdir(), 'tv-automation-'));
    try {
      const run = spawnSync(harness.BINARY, [], {
        encoding: 'utf8',
        timeout: 60_000,
        env: { PATH: process.env.PATH, HOME: home, TORVANE_DATA_DIR: join(home, 'data'), TORVANE_AUTOMATION: '1', [variable]: address },
      });
      assert.equal(run.status, 1, `exit status ${run.status} (signal ${run.signal}); stderr: ${run.stderr}`);
      assert.equal(
        run.stderr,
        `Torvane: the inspector address "${address}" in ${variable} is outside the loopback range; ` +
          `a test run's inspector listens only on 127.0.0.0/8 or ::1\n`,
      );
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
}
