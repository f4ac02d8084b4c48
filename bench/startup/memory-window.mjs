// Memory of the running app over a tab's life: 200 files of 100 kB opened
// one after another, then all closed, then 30 s without input (read 3 s in,
// once the page has asked for the memory back, and at the end). Prints the
// resident memory of every process of the program (the window's process and
// the web engine's children) at each step, the cost of one open tab, and how
// many of the closed documents' editors the page still reaches (weak
// references, read after the engine's own collector has had its time).
// Asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/startup/memory-window.mjs [tabs] [kB]
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { page } from '../page-kit.mjs';

const tabs = Number(process.argv[2]) || 200;
const kB = Number(process.argv[3]) || 100;
const MiB = 1024 * 1024;

// The pids of a process and all its descendants.
function family(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const ppid = Number(/^PPid:\s+(\d+)/m.exec(readFileSync(`/proc/${name}/status`, 'utf8'))[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {
      /* gone meanwhile */
    }
  }
  const out = [];
  const walk = (pid) => {
    out.push(pid);
    for (const c of children.get(pid) || []) walk(c);
  };
  walk(root);
  return out;
}

// Resident memory of each process of the program, by its name, in bytes.
function rss(root) {
  const rows = [];
  for (const pid of family(root)) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const name = /^Name:\s+(.*)$/m.exec(status)[1];
      const kb = Number(/^VmRSS:\s+(\d+) kB/m.exec(status)?.[1] || 0);
      rows.push({ pid, name, bytes: kb * 1024 });
    } catch {
      /* gone meanwhile */
    }
  }
  return rows;
}

const dir = mkdtempSync(join(tmpdir(), 'tv-mem-'));
const line = 'const value = compute(alpha, beta, gamma); // the quick brown fox\n';
for (let i = 0; i < tabs; i++) {
  const head = `// file ${i}\n`;
  let text = head;
  while (text.length < kB * 1000) text += `${i} ${line}`;
  writeFileSync(join(dir, `file-${String(i).padStart(3, '0')}.js`), text.slice(0, kB * 1000));
}

let pid = 0;
const app = await launchApp({ duringStart: (s) => (pid = s.pid) });
const steps = [];
const note = async (label) => {
  const rows = rss(pid);
  const live = await page(
    app,
    `
    return { editors: (window.__benchMade || 0) - (window.__benchGone || 0), tabs: app.docs.length,
      release: typeof window.__TORVANE_BYTES__?.releaseMemory };
  `,
  );
  steps.push({ label, rows, total: rows.reduce((s, r) => s + r.bytes, 0), ...live });
};
try {
  const quiet = () => new Promise((r) => setTimeout(r, 5000));
  await quiet();
  await note('start');
  await page(
    app,
    `
    // Counted as the collector frees them; a weak reference read here would
    // keep its target for the rest of the task.
    window.__benchMade = 0;
    window.__benchGone = 0;
    const gone = (window.__benchRegistry = new FinalizationRegistry(() => window.__benchGone++));
    for (let i = 0; i < arguments[1]; i++) {
      const file = arguments[0] + '/file-' + String(i).padStart(3, '0') + '.js';
      const where = await app.sys.locate(file);
      await app.opening.openNativeFile(app.documents.nativeFs(where.drive), where.path.slice(0, -1), where.path[where.path.length - 1]);
      const doc = app.active;
      gone.register(doc.editor, 0);
      window.__benchMade++;
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    }
    return app.docs.length;
  `,
    dir,
    tabs,
  );
  await quiet();
  await note(`${tabs} open`);
  await page(
    app,
    `
    for (const doc of [...app.docs]) {
      await app.closing.closeDoc(doc);
      await new Promise((r) => setTimeout(r, 0));
    }
    return app.docs.length;
  `,
  );
  await note('all closed');
  // The page asks for its memory back once the closing has paused a while.
  await new Promise((r) => setTimeout(r, 3000));
  await note('+3 s');
  await new Promise((r) => setTimeout(r, 27000));
  await note('+30 s');
  // The engine's collector runs when it sees fit; churning short-lived
  // buffers makes it run, so the count then says what the page still holds.
  await page(
    app,
    `
    for (let i = 0; i < 40; i++) {
      let junk = [];
      for (let j = 0; j < 64; j++) junk.push(new Array(16384).fill(i + j));
      junk = null;
      await new Promise((r) => setTimeout(r, 10));
    }
  `,
  );
  await note('collected');
} finally {
  await app.close();
  rmSync(dir, { recursive: true, force: true });
}

const start = steps[0].total;
console.log(
  `memory: ${tabs} tabs of ${kB} kB, load ${loadavg()
    .map((x) => x.toFixed(2))
    .join(' ')}`,
);
for (const s of steps) {
  const by = s.rows
    .filter((r) => r.bytes > 0)
    .map((r) => `${r.name} ${(r.bytes / MiB).toFixed(0)}`)
    .join(', ');
  console.log(
    `${s.label.padEnd(11)} ${(s.total / MiB).toFixed(0).padStart(5)} MiB  ${(s.total / start).toFixed(2)}x start  tabs ${s.tabs}, editors not yet freed ${s.editors}, release ${s.release}  (${by})`,
  );
}
console.log(
  `one open tab: ${((steps[1].total - start) / tabs / MiB).toFixed(2)} MiB (goal <= 1 MiB); after closing and 3 s: ${(((steps[3].total - start) / start) * 100).toFixed(1)}% above start, and 30 s: ${(((steps[4].total - start) / start) * 100).toFixed(1)}% (goal <= 10%)`,
);
