// Kill -9 at random moments while typing, then start again over the same
// home and see how much text came back. Not part of any test suite.
//
// The page types one line every 50 ms; each line holds the time it was
// typed, so the last line that comes back tells exactly how many
// milliseconds of typing were lost. Runs where that is above 1.5 s (plus
// the length of one save) are counted.
// Usage: TORVANE_BINARY=build/app/torvane node bench/kill-stress.mjs [runs=50]
import { rmSync } from "node:fs";
import { launchApp } from "../tests/window/harness.mjs";

const runs = Number(process.argv[2]) || 50;
const LIMIT_MS = 1500;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function ready(app) {
  for (let i = 0; i < 300; i++) {
    const boot = await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`).catch(() => null);
    if (boot === "native") return;
    await sleep(100);
  }
  throw new Error("the page did not start");
}

const losses = [];
let over = 0;
for (let run = 1; run <= runs; run++) {
  const first = await launchApp({ keepHome: true });
  const home = first.home;
  try {
    await ready(first);
    await first.script(`
      const app = document.querySelector('#app').editorApp;
      const ed = app.active.editor;
      ed.focus();
      window.typer = setInterval(() => { ed.setSelection(ed.docLength ? ed.docLength() : ed.getValue().length); ed.replaceSelection(Date.now() + '\\n'); }, 50);
      return null;`);
    // Somewhere between 2 and 8 seconds of typing.
    await sleep(2000 + Math.random() * 6000);
    const killedAt = Date.now();
    first.process.kill("SIGKILL");
    await first.exited;
    await first.close();

    const second = await launchApp({ home, keepHome: true });
    try {
      await ready(second);
      await sleep(500);
      const text = await second.script(
        `const app = document.querySelector('#app').editorApp; return app.docs.map((d) => d.editor.getValue()).join('');`,
      );
      const stamps = text.split("\n").filter(Boolean).map(Number).filter(Number.isFinite);
      const last = stamps.length ? stamps[stamps.length - 1] : 0;
      const lost = last ? killedAt - last : Infinity;
      losses.push(lost);
      if (lost > LIMIT_MS) over += 1;
      console.log(`run ${run}: ${stamps.length} lines back, ${lost === Infinity ? "everything" : lost + " ms"} lost`);
    } finally {
      await second.close();
    }
  } catch (err) {
    console.log(`run ${run}: failed: ${err.message}`);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}
const sorted = losses.filter(Number.isFinite).sort((a, b) => a - b);
const pick = (q) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN);
console.log(`\n${losses.length} runs; lost more than ${LIMIT_MS} ms in ${over}`);
console.log(`lost ms: median ${pick(0.5)}, 90th ${pick(0.9)}, worst ${sorted[sorted.length - 1]}`);
