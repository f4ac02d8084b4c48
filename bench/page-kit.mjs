// What the window benchmarks share: a body run in the page without holding
// the driver's script time limit (started, then its result polled every
// 50 ms, which the timings round to), a
// walk of the files under a folder in name order, and a typing run's start.
import { execFileSync } from 'node:child_process';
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

/**
 * Waits until the window shows the document `name`, turns the minimap, the
 * outline and the breadcrumbs on, as a new user has them, and clicks into
 * the text with a real X click so the keys that follow land as typed.
 */
export async function startTyping(app, name) {
  const ctl = `const a = document.querySelector('#app').editorApp;`;
  const end = performance.now() + 300_000;
  while (!(await app.script(`${ctl} return a?.active?.name === arguments[0] && !!a.active.editor?.view`, name))) {
    if (performance.now() > end) throw new Error('the document did not open');
    await new Promise((r) => setTimeout(r, 200));
  }
  const box = await app.script(`${ctl}
    if (!a.minimap.minimapOn) a.minimap.toggleMinimap();
    if (!a.outline.outlineOn) a.outline.toggleOutline();
    if (!a.outline.breadcrumbsOn) a.outline.toggleBreadcrumbs();
    const r = a.active.editor.view.contentDOM.getBoundingClientRect();
    const s = a.active.editor.view.scrollDOM.getBoundingClientRect();
    return { x: Math.round(window.screenX + Math.max(r.left, s.left) + 40), y: Math.round(window.screenY + s.top + s.height / 2) };`);
  execFileSync('xdotool', ['mousemove', String(box.x), String(box.y), 'click', '1'], { env: { ...process.env, DISPLAY: app.display } });
}
