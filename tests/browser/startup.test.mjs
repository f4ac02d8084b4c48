// The page's start in headless Chromium: everything the first screen loads
// is asked for by the page itself, beside the main script, so nothing waits
// a round trip for a script to be read (a chunk) or falls back through the
// list of font families while its web font is still on the way (a font).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

test('every chunk and font of the first screen is named in the page beside the main script', async () => {
  const page = await site.boot();
  // The first screen is drawn with the editor in it.
  await page.waitForFunction(() => performance.getEntriesByName('torvane:painted').length > 0);
  await page.evaluate(() => document.fonts.ready);
  const got = await page.evaluate(() => {
    // The page's own script tags are named by themselves, not as preloads.
    const scripts = [...document.scripts].map((s) => new URL(s.src).pathname);
    return {
      loaded: performance
        .getEntriesByType('resource')
        .map((e) => new URL(e.name).pathname)
        .filter((p) => /\/assets\/.*\.(js|woff2)$/.test(p) && !scripts.includes(p)),
      named: [...document.querySelectorAll('link[rel=modulepreload], link[rel=preload][as=font]')]
        .map((l) => new URL(l.href).pathname)
        .filter((p) => !scripts.includes(p)),
    };
  });
  const loaded = [...new Set(got.loaded)].sort();
  const named = [...new Set(got.named)].sort();
  assert.ok(
    loaded.some((p) => p.endsWith('.woff2')),
    'the first screen draws with web fonts',
  );
  assert.deepEqual(loaded, named, 'what the first screen loads and what the page names beside its script');
  await page.close();
});
