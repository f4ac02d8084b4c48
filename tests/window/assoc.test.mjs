// The file-association commands through the real bridge: the backup file
// named by TORVANE_ASSOC_BACKUP_FILE is written byte for byte, and the
// answers carry the platform's sentence.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

let harness = null;
let why = '';
try {
  harness = await import('./harness.mjs');
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

describe('file associations in the window', { skip: harness ? false : why }, () => {
  test('assoc_set writes the backup file exactly; status and restore read it', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'tv-assoc-'));
    const file = path.join(dir, 'nested', 'assoc.json');
    const app = await harness.launchApp({ env: { TORVANE_ASSOC_BACKUP_FILE: file } });
    try {
      const before = Date.now();
      const set = await app.invoke('assoc_set', { exts: [' .TXT', 'md'] });
      assert.deepEqual(set, {
        changed: [],
        failed: ['txt: File associations are only available on Windows.', 'md: File associations are only available on Windows.'],
      });
      const text = readFileSync(file, 'utf8');
      const at = JSON.parse(text).associations.txt.captured_at;
      assert.ok(at >= before - 1000 && at <= Date.now() + 1000);
      const entry = (pad) => `${pad}"prog_id": null,\n${pad}"had_value": false,\n${pad}"handler_name": null,\n${pad}"captured_at": ${at}`;
      assert.equal(text, `{\n  "associations": {\n    "md": {\n${entry('      ')}\n    },\n    "txt": {\n${entry('      ')}\n    }\n  }\n}`);
      const status = await app.invoke('assoc_status', { exts: ['TXT', 'png'] });
      assert.deepEqual(
        status.map((s) => [s.ext, s.backedUp]),
        [
          ['txt', true],
          ['png', false],
        ],
      );
      assert.deepEqual(await app.invoke('assoc_restore', { exts: ['png'] }), { changed: [], failed: ['png: no backup for this extension'] });
      assert.equal((await app.invoke('assoc_restore_all')).failed.length, 2);
    } finally {
      await app.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
