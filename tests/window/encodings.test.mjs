// Encodings in the real window: a Windows-1252 file reopened as UTF-8 shows
// the bad byte and says so, reopened back as Windows-1252 reads right, and
// converted to UTF-8 and saved it is written as UTF-8 with its line ends.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, ctl, ready, until } from './page-kit.mjs';

describe('the Encoding menu in the window', { skip: harness ? false : why }, () => {
  test('reopen as UTF-8 and back, then convert to UTF-8 and save', async () => {
    let file;
    const app = await harness.launchApp({
      beforeStart: ({ home }) => {
        file = join(home, 'latin.txt');
        writeFileSync(file, Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x0d, 0x0a]));
      },
    });
    try {
      await ready(app);
      await ctl(app, `await app.opening.openAbsolutePath(arguments[0]);`, file);
      await until(app, `return app.active?.name === 'latin.txt' && app.active.encoding === 'latin1'`, 'the file as Windows-1252');
      assert.equal(await ctl(app, `return app.active.editor.getValue();`), 'café\n');

      await ctl(app, `await app.encodings.reopenWithEncoding('utf-8');`);
      assert.deepEqual(await ctl(app, `return [app.active.editor.getValue(), app.active.encoding, app.active.dirty, app.toastEl.textContent];`), [
        'caf\uFFFD\n',
        'utf-8',
        false,
        'Some bytes of "latin.txt" are not valid UTF-8 and show as �. Saving would write � instead of them.',
      ]);
      // Back through the status bar's field and the picker.
      await ctl(app, `document.querySelector('.st-enc').click();`);
      await until(app, `return document.querySelectorAll('.pick-row').length === 2`, 'the encoding choices');
      await ctl(app, `document.querySelector('.pick-row').click();`);
      await until(app, `return [...document.querySelectorAll('.pick-row .pick-label')].some((l) => l.textContent.startsWith('Windows-1252'))`, 'the encodings');
      await ctl(app, `[...document.querySelectorAll('.pick-row')].find((r) => r.textContent.startsWith('Windows-1252')).click();`);
      await until(app, `return app.active.encoding === 'latin1' && app.active.editor.getValue() === 'café\\n'`, 'read again as Windows-1252');
      assert.equal(await ctl(app, `return app.toastEl.textContent;`), 'Reopened as Windows-1252');

      await ctl(app, `await app.encodings.convertEncoding('utf-8', false);`);
      assert.equal(await ctl(app, `return app.active.dirty;`), true);
      await ctl(app, `await app.saving.saveActive();`);
      assert.deepEqual([...readFileSync(file)], [0x63, 0x61, 0x66, 0xc3, 0xa9, 0x0d, 0x0a]);
    } finally {
      await app.close();
      rmSync(app.home, { recursive: true, force: true });
    }
  });
});
