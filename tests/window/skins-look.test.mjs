// Skins in the real window with a C file: the default, a dark, a bright and the
// high-visibility skin. In WebKit itself the language button and the active tab's
// close cross stand out from what they sit on and the tab shows its whole name;
// the pictures go to /tmp/torvane-window-skins (TORVANE_SKIN_SHOTS) for a person.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { harness, why, ready, ctl, untilEqual } from './page-kit.mjs';

const OUT = process.env.TORVANE_SKIN_SHOTS || '/tmp/torvane-window-skins';
const SKINS = ['pellory', 'classic', 'daylight', 'win95', 'highvis'];

const C_FILE = `/* simple_compression.c: run-length coding of a byte buffer */
#include <stdio.h>
#include <string.h>

static int encode(const char *src, size_t len, char *out) {
    int n = 0;
    for (size_t i = 0; i < len; i++) {
        int run = 1;
        while (i + 1 < len && src[i] == src[i + 1] && run < 255) { run++; i++; }
        out[n++] = (char)run;
        out[n++] = src[i];
    }
    return n; // bytes written
}

int main(void) {
    char out[64];
    printf("%d\\n", encode("aaabcc", 6, out));
    return 0;
}
`;

// In the page: contrast of an element's text on the nearest opaque background behind it.
const MEASURE = `
  const parse = (t) => { const m = /rgba?\\(([^)]+)\\)/.exec(t || ''); if (!m) return null;
    const p = m[1].split(/[\\s,/]+/).filter(Boolean).map(Number); return { r: p[0], g: p[1], b: p[2], a: p.length > 3 ? p[3] : 1 }; };
  const lum = (c) => { const l = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * l(c.r) + 0.7152 * l(c.g) + 0.0722 * l(c.b); };
  const back = (el) => { for (let e = el; e; e = e.parentElement) { const c = parse(getComputedStyle(e).backgroundColor); if (c && c.a >= 0.9) return c; } return { r: 255, g: 255, b: 255 }; };
  const LANG = '.statusbar .st-lang.tb-btn:not(.st-ws)';
  const ratio = (sel) => { const el = document.querySelector(sel); const f = parse(getComputedStyle(el).color); const b = back(el);
    const [x, y] = [lum(f), lum(b)].sort((p, q) => q - p); return Math.round(((x + 0.05) / (y + 0.05)) * 100) / 100; };
`;

describe('skins in the window', { skip: harness ? false : why }, () => {
  test('a C file under the default, a dark, a bright and the high-visibility skin', async () => {
    mkdirSync(OUT, { recursive: true });
    const app = await harness.launchApp({
      args: ['simple_compression.c'],
      beforeStart: ({ home }) => writeFileSync(join(home, 'simple_compression.c'), C_FILE),
    });
    try {
      await ready(app);
      await untilEqual(app, `return app.active?.name ?? null`, 'simple_compression.c', 'the C file');
      await untilEqual(app, `return app.active.editor.getLanguage()`, 'c', 'C highlighting');
      for (const id of SKINS) {
        const got = await ctl(
          app,
          `app.skins.setSkin(${JSON.stringify(id)}); await document.fonts.ready;
          ${MEASURE}
          const name = document.querySelector('.pane-0 .tab.on .tab-name');
          return { skin: document.documentElement.dataset.skin, lang: document.querySelector(LANG).textContent,
            langRatio: ratio(LANG), closeRatio: ratio('.pane-0 .tab.on .tab-x'), cut: name.scrollWidth > name.clientWidth + 1 };`,
        );
        assert.equal(got.skin, id);
        assert.ok(got.lang, 'the language button has its text');
        assert.ok(got.langRatio >= 3, `${id}: language button ${got.langRatio}:1`);
        assert.ok(got.closeRatio >= 3, `${id}: active tab's close cross ${got.closeRatio}:1`);
        assert.equal(got.cut, false, `${id}: the active tab's name is whole`);
        // The minimap has repainted in this skin's colours before the picture is taken.
        await untilEqual(app, `const m = app.workbench.panes[0].minimap; return !!(m && m.cols && m.built && !m.stale);`, true, 'the minimap');
        await app.screenshot(join(OUT, `${id}.png`));
      }
    } finally {
      await app.close();
    }
  });
});
