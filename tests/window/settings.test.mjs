// The settings dialog in the real window: Ctrl+, opens it, a change is kept
// for the next start, and "Reset all settings" puts the defaults back while
// the unsaved tab comes back through the session.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { eventually as settle } from '../wait-kit.mjs';
import { launchApp } from './harness.mjs';

const eventually = (check, ms = 20000) =>
  settle(
    async () => {
      try {
        return await check();
      } catch {
        return null; // the page may be reloading
      }
    },
    ms,
    150,
  );
const APP = "document.querySelector('#app').editorApp";

test('a font size set in the dialog survives a restart; Reset all settings restores it and keeps the unsaved tab', async () => {
  const first = await launchApp({ keepHome: true });
  const home = first.home;
  try {
    await eventually(() => first.script(`return !!${APP}?.active`));
    await first.typeKeys('.cm-content', 'kept text');
    await first.chord('\uE009', ',');
    await eventually(() => first.script("return !!document.querySelector('.settings-dlg .set-num')"));
    await first.script(`const f = document.querySelector('.set-num'); f.value = '21'; f.dispatchEvent(new Event('change'));`);
    assert.equal(await eventually(() => first.script(`return ${APP}.zoom.fontSize === 21`)), true);
    await first.script("document.querySelector('.settings-dlg .dlg-x').click()");
    await first.asyncScript(`const done = arguments[arguments.length - 1]; ${APP}.quit.quit().then(() => done(true), (e) => done(String(e)));`).catch(() => {});
    await first.exited?.catch?.(() => {});
  } finally {
    await first.close();
  }

  const second = await launchApp({ home, keepHome: true });
  try {
    assert.equal(await eventually(() => second.script(`return ${APP}?.zoom.fontSize`)), 21);
    assert.equal(await eventually(() => second.script(`return ${APP}.docs.some((d) => d.editor.getValue() === 'kept text')`)), true);
    // The reset asks, then reloads the page with every setting at its default.
    await second.script(`void ${APP}.settings.resetSettings()`);
    await eventually(() => second.script("return !!document.querySelector('.dialog .btn.danger')"));
    await second.script("document.querySelector('.dialog .btn.danger').click()");
    assert.equal(await eventually(() => second.script(`return ${APP}?.session.sessionReady && ${APP}.zoom.fontSize === 15`)), true);
    assert.equal(await eventually(() => second.script(`return ${APP}.docs.some((d) => d.editor.getValue() === 'kept text')`)), true);
  } finally {
    await second.close();
    rmSync(home, { recursive: true, force: true });
  }
});
