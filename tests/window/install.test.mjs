// The installed program: `cmake --install` into a prefix puts the binary, its
// web-process extension, an icon and a desktop entry where a desktop looks
// for them, and the installed binary starts, loads the extension from
// lib/torvane/webext and opens the files it is given, as the entry's
// `Exec=torvane %F` hands them over.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { harness, why, ctl, ready, until } from './page-kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');

describe('installed program', { skip: harness ? false : why }, () => {
  let prefix;
  before(() => {
    prefix = mkdtempSync(join(tmpdir(), 'tv-prefix-'));
    const run = spawnSync('cmake', ['--install', dirname(harness.BINARY), '--prefix', prefix], { encoding: 'utf8' });
    assert.equal(run.status, 0, `cmake --install failed:\n${run.stdout}\n${run.stderr}`);
  });
  after(() => rmSync(prefix, { recursive: true, force: true }));

  test('the binary, its extension, the icon and a valid desktop entry are installed', () => {
    const exe = join(prefix, 'bin/torvane');
    assert.ok(statSync(exe).mode & 0o111, 'bin/torvane is executable');
    assert.ok(existsSync(join(prefix, 'lib/torvane/webext/libtorvane-bytes.so')), 'the extension is in lib/torvane/webext');
    assert.ok(!existsSync(join(prefix, 'bin/webext')), 'no extension folder beside the installed binary');

    const icon = join(prefix, 'share/icons/hicolor/scalable/apps/torvane.svg');
    assert.deepEqual(readFileSync(icon), readFileSync(join(ROOT, 'web/public/icon.svg')));

    const entry = join(prefix, 'share/applications/torvane.desktop');
    const check = spawnSync('desktop-file-validate', [entry], { encoding: 'utf8' });
    assert.equal(check.status, 0, `desktop-file-validate:\n${check.stdout}${check.stderr}`);
    assert.equal(check.stdout + check.stderr, '', 'desktop-file-validate has nothing to say');
    const keys = Object.fromEntries(
      readFileSync(entry, 'utf8')
        .split('\n')
        .filter((l) => l.includes('='))
        .map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]),
    );
    assert.equal(keys.Exec, 'torvane %F');
    assert.equal(keys.Icon, 'torvane', 'the entry names the installed icon');
    assert.equal(keys.Type, 'Application');
  });

  test('the installed binary starts, finds its extension and opens the files on its command line', async () => {
    const files = mkdtempSync(join(tmpdir(), 'tv-installed-files-'));
    const one = join(files, 'notes.txt');
    const two = join(files, 'with space.md');
    writeFileSync(one, 'installed and running\n');
    writeFileSync(two, '# second\n');
    const app = await harness.launchApp({ exe: join(prefix, 'bin/torvane'), args: [one, two] });
    try {
      await ready(app);
      // Only the extension defines this object, and only in the page's own frame.
      assert.equal(await app.script('return typeof window.__TORVANE_BYTES__'), 'object');
      await until(app, `return app.docs.length === 2;`, 'both files open');
      const docs = await ctl(app, `return app.docs.map((d) => ({ path: '/' + [...d.path, d.name].join('/'), text: d.editor.getValue() }));`);
      docs.sort((a, b) => (a.path < b.path ? -1 : 1));
      assert.deepEqual(docs, [
        { path: one, text: 'installed and running\n' },
        { path: two, text: '# second\n' },
      ]);
    } finally {
      await app.close();
      rmSync(files, { recursive: true, force: true });
    }
  });
});
