// The update check in the real window against the harness's stand-in web
// site: a newer version shows its notes as text, Download hands exactly the
// manifest's address to the desktop's opener (a fake launcher on PATH that
// records its arguments), and an address the opener would refuse becomes the
// download page. The default manifest is not newer: no popup.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { until } from '../wait-kit.mjs';
import { idle } from './page-kit.mjs';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

// A fake xdg-open (first in the launcher order) that writes its arguments to a file.
function fakeLauncher(home) {
  const bin = path.join(home, 'bin');
  mkdirSync(bin, { recursive: true });
  const log = path.join(home, 'opened.txt');
  writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${log}'\n`);
  chmodSync(path.join(bin, 'xdg-open'), 0o755);
  return { bin, log };
}

const waitFor = (fn, what) => until(fn, what, 30000, 100);

describe('update check in the window', { skip: harness ? false : why }, () => {
  for (const [name, url, opened] of [
    ['the manifest address', 'https://torvane.app/download?v=1.18.0', 'https://torvane.app/download?v=1.18.0'],
    ['the download page for a file: address', 'file:///etc/passwd', null],
  ]) {
    test(`a newer version: notes as text, Download opens ${name}`, async () => {
      const home = mkdtempSync(path.join(tmpdir(), 'tv-home-'));
      const launcher = fakeLauncher(home);
      const app = await harness.launchApp({
        home,
        manifest: { latest: '1.18.0', url, notes: ['<b>bold</b> notes', 'second'] },
        env: { PATH: `${launcher.bin}:${process.env.PATH}` },
      });
      try {
        await waitFor(() => app.script(`return !!document.querySelector('.upd-dlg')`), 'the popup');
        const seen = await app.script(`return {
          items: [...document.querySelectorAll('.upd-notes li')].map((li) => li.textContent),
          bold: document.querySelectorAll('.upd-dlg b').length,
          title: document.querySelector('.upd-title').textContent,
          link: document.querySelector('.upd-url').textContent }`);
        const page = opened ?? `${app.siteUrl}/index.html#download`;
        assert.deepEqual(seen, { items: ['<b>bold</b> notes', 'second'], bold: 0, title: 'Torvane 1.18.0 is available', link: page });
        await app.script(`document.querySelector('.upd-dlg .btn.primary').click()`);
        const log = await waitFor(() => existsSync(launcher.log) && readFileSync(launcher.log, 'utf8'), 'the launcher');
        assert.equal(log, page + '\n');
        assert.deepEqual(app.siteRequests, ['/update.json']);
      } finally {
        await app.close();
        rmSync(home, { recursive: true, force: true });
      }
    });
  }

  test('the default stand-in manifest is not newer: nothing is shown', async () => {
    const app = await harness.launchApp();
    try {
      await waitFor(() => app.siteRequests.length > 0, 'the check');
      await idle(app);
      assert.equal(await app.script(`return !!document.querySelector('.upd-dlg')`), false);
    } finally {
      await app.close();
    }
  });
});
