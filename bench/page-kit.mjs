// What the window benchmarks share: a body run in the page without holding
// the driver's script time limit (started, then its result polled every
// 50 ms, which the timings round to), and a
// walk of the files under a folder in name order.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

export async function page(app, body, ...args) {
  await app.script(
    `const app = document.querySelector('#app').editorApp;
     window.benchResult = null;
     (async () => { ${body} })(...arguments).then((v) => (window.benchResult = { ok: true, v }),
       (e) => (window.benchResult = { ok: false, e: String(e && e.stack || e) }));
     return null;`,
    ...args,
  );
  for (;;) {
    const r = await app.script(`return window.benchResult`);
    if (r) {
      if (!r.ok) throw new Error(r.e);
      return r.v;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export function* walk(dir, depth = 0) {
  let entries;
  try {
    entries = readdirSync(dir, { withFileTypes: true });
  } catch {
    return;
  }
  entries.sort((a, b) => (a.name < b.name ? -1 : 1));
  for (const e of entries) {
    const p = join(dir, e.name);
    if (e.isDirectory() && depth < 12) yield* walk(p, depth + 1);
    else if (e.isFile()) yield p;
  }
}
