// Indexing a big folder as the workspace in the running app (the index of
// "Go to anything": at most 20,000 files, breadth first), timed from
// opening the folder to the index stored, beside
// `find <tree> -type f | head -n 20000 | wc -l` and `find <tree> -type f | wc -l`
// of the same tree; then ranking 20,000 entries per keystroke in node.
// Prints figures; asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/search/workspace.mjs [tree, default /usr/share]
import { execFileSync } from 'node:child_process';
import { launchApp } from '../../tests/window/harness.mjs';
import { rankWorkspaceFiles } from '../../web/workspace/workspace.js';
import { fuzzyScore } from '../../web/ui/fuzzy.js';
import { page } from '../page-kit.mjs';
import { median } from '../kit.mjs';

const tree = process.argv[2] || '/usr/share';
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const fmt = (s) => `${s.toFixed(3)} s`.padStart(9);

function timeShell(script) {
  const t0 = process.hrtime.bigint();
  const out = execFileSync('sh', ['-c', script], { maxBuffer: 1 << 28 })
    .toString()
    .trim();
  return { s: seconds(t0), out };
}

const app = await launchApp();
try {
  for (let i = 0; i < 200; i++) {
    if ((await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`)) === 'native') break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const located = await app.invoke('fs_locate', { paths: [tree] });
  const { drive, path } = located[0];
  // A warm-up pass fills the kernel's caches for every tool alike.
  timeShell(`find '${tree}' -type f | wc -l`);
  const runs = [];
  for (let i = 0; i < 3; i++) {
    runs.push(
      await page(
        app,
        `await app.workspace.setWorkspace(null, false, false);
         const t0 = performance.now();
         // The index is built in the background from here; it is done when it is stored.
         await app.workspace.setWorkspace({ drive: arguments[0], path: arguments[1], name: 'bench' }, false, false);
         const shown = performance.now() - t0;
         while (!app.workspace.wsIndex.length && performance.now() - t0 < 60000) await new Promise((r) => setTimeout(r, 1));
         return { shown: shown / 1000, index: (performance.now() - t0) / 1000, files: app.workspace.wsIndex.length };`,
        drive,
        path,
      ),
    );
  }
  // The same index listed folder by folder, as a file layer without the walk does it.
  const listed = await page(
    app,
    `const proto = Object.getPrototypeOf(app.documents.nativeFs(arguments[0]));
     const walk = proto.walkIndex;
     proto.walkIndex = undefined;
     try {
       const t0 = performance.now();
       await app.workspace.buildWsIndex();
       return (performance.now() - t0) / 1000;
     } finally {
       proto.walkIndex = walk;
     }`,
    drive,
  );
  // Medians of three runs each, the peers timed in the same run.
  // The run whose index time is in the middle (a run of its own, so the lower middle for an even count).
  const mid = [...runs].sort((a, b) => a.index - b.index)[(runs.length - 1) >> 1];
  const shell3 = (script) => {
    const tries = [0, 1, 2].map(() => timeShell(script));
    return { s: median(tries.map((t) => t.s)), out: tries[0].out };
  };
  const head = shell3(`find '${tree}' -type f | head -n 20000 | wc -l`);
  const all = shell3(`find '${tree}' -type f | wc -l`);
  console.log(`tree ${tree}: ${all.out} files in all`);
  console.log(
    `torvane index (${mid.files} files)  ${fmt(mid.index)}   tree shown ${fmt(median(runs.map((r) => r.shown)))}   (runs ${runs.map((r) => r.index.toFixed(3)).join(', ')} s)`,
  );
  console.log(`listed folder by folder instead  ${fmt(listed)}`);
  console.log(`find | head -n 20000 | wc -l     ${fmt(head.s)}   ratio ${(mid.index / head.s).toFixed(1)}x`);
  console.log(`find | wc -l (whole tree)        ${fmt(all.s)}   ratio ${(mid.index / all.s).toFixed(1)}x`);
  try {
    const rg = shell3(`rg --files '${tree}' | head -n 20000 | wc -l`);
    console.log(`rg --files | head -n 20000       ${fmt(rg.s)}   ratio ${(mid.index / rg.s).toFixed(1)}x`);
  } catch {
    console.log('rg --files: not installed');
  }

  // Saving 1 MB with local history off, on, and with the store near its total limit.
  const dir = execFileSync('mktemp', ['-d']).toString().trim();
  const file = `${dir}/one-mb.txt`;
  execFileSync('sh', ['-c', `yes 'the quick brown fox jumps over the lazy dog 0123456789' | head -c 1000000 > '${file}'`]);
  const saves = await page(
    app,
    `await app.opening.openAbsolutePath(arguments[0]);
     const doc = app.active;
     const once = async () => {
       doc.editor.replaceAll(doc.editor.getValue().replace(/^./, (c) => (c === 't' ? 'T' : 't')));
       const t0 = performance.now();
       await app.saving.saveDoc(doc);
       return (performance.now() - t0) / 1000;
     };
     const out = {};
     app.history.historyOn = false;
     await once();
     out.off = await once();
     app.history.historyOn = true;
     await once();
     out.on = await once();
     // Fill the store to about 99,000,000 characters under other file keys.
     const filler = 'x'.repeat(990000);
     for (let i = 0; i < 100; i++) await app.history.store.add({ file: 'C:/bench/' + i, time: i, size: filler.length, lines: 1, reason: 'save', text: filler });
     out.near = await once();
     await app.history.store.clear();
     return out;`,
    file,
  );
  const cp = timeShell(`cp '${file}' '${file}.copy' && sync '${file}.copy'`);
  console.log(`save 1 MB, history off              ${fmt(saves.off)}   ratio to cp + sync ${(saves.off / cp.s).toFixed(1)}x`);
  console.log(`save 1 MB, history on               ${fmt(saves.on)}   ratio ${(saves.on / cp.s).toFixed(1)}x`);
  console.log(`save 1 MB, history near 100 M chars ${fmt(saves.near)}   ratio ${(saves.near / cp.s).toFixed(1)}x`);
  console.log(`cp + sync of the same file          ${fmt(cp.s)}`);
  execFileSync('rm', ['-rf', dir]);
} finally {
  await app.close();
}

// Ranking: one call per keystroke of a typed query over 20,000 entries.
const index = Array.from({ length: 20000 }, (_, i) => {
  const rel = `src/module${i % 300}/part${i % 17}/file${i}.${['js', 'ts', 'md', 'c'][i % 4]}`;
  return { path: [], name: rel.split('/').pop(), rel };
});
const query = 'modpartfile12';
const times = [];
for (let n = 1; n <= query.length; n++) {
  const t0 = process.hrtime.bigint();
  rankWorkspaceFiles(query.slice(0, n), index, fuzzyScore, 40);
  times.push(seconds(t0) * 1000);
}
times.sort((a, b) => a - b);
console.log(
  `rankWorkspaceFiles on 20,000 entries per keystroke: median ${median(times).toFixed(1)} ms, worst ${times[times.length - 1].toFixed(1)} ms (a frame is 16.7 ms)`,
);
