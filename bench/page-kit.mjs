// What the window benchmarks share: a body run in the page without holding
// the driver's script time limit (started, then its result polled every
// 50 ms, which the timings round to), and a
// walk of the files under a folder in name order, and real source lines
// gathered from the files under some folders.
import { readdirSync, readFileSync, statSync } from 'node:fs';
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
 * `count` lines of the files under `roots` whose names end in one of
 * `exts`, in walk order, lines over 400 characters left out; repeated from
 * the start when the files hold fewer.
 */
export function gatherLines(roots, exts, count) {
  const out = [];
  for (const root of roots) {
    for (const p of walk(root)) {
      if (!exts.some((x) => p.endsWith(x))) continue;
      let s;
      try {
        if (statSync(p).size > 4 * 1024 * 1024) continue;
        s = readFileSync(p, 'utf8');
      } catch {
        continue;
      }
      for (const line of s.split('\n')) {
        if (line.length > 400) continue;
        out.push(line);
        if (out.length >= count) return out;
      }
    }
  }
  while (out.length && out.length < count) out.push(...out.slice(0, count - out.length));
  return out;
}

/**
 * The cases the minimap and outline benchmarks share: real C headers and
 * JavaScript at 5,000, 20,001, 100,000 and 300,000 lines, and a 2 MB line of
 * JavaScript with its statements joined as a minifier would.
 * @returns {Array<[name: string, lang: string, ext: string, text: string]>}
 */
export function sourceCases(nodeModules, counts = [5_000, 20_001, 100_000, 300_000]) {
  const cases = [];
  for (const [lang, ext, roots, exts] of [
    ['c', 'c', ['/usr/include'], ['.h']],
    ['javascript', 'js', [nodeModules], ['.js']],
  ]) {
    const all = gatherLines(roots, exts, Math.max(...counts));
    for (const n of counts) cases.push([`${lang} ${n} lines`, lang, ext, all.slice(0, n).join('\n')]);
  }
  const js = gatherLines([nodeModules], ['.js'], 200_000).map((l) => l.trim()).join(';');
  cases.push(['javascript 2 MB one line', 'javascript', 'js', js.slice(0, 2 * 1024 * 1024)]);
  return cases;
}
