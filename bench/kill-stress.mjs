// Kill -9 at random moments while typing, then start again over the same
// home and see how much text came back. Not part of any test suite.
//
// The page types one line every 50 ms; each line holds the time it was
// typed. At a random moment the typing stops and the program is killed at
// once. Every other run first mounts a 128 KiB tmpfs over the backup folder
// and pastes 300 KB somewhere in the middle, so the backups fall back to the
// web view's storage while an older copy stays in the folder (these runs are
// skipped where mount fails, e.g. not as root).
//
// For each run it prints the characters lost (typed before the kill but not
// restored), the milliseconds of typing lost (the last line typed against
// the last line restored; runs above 1.5 s plus the length of one save are
// counted), and whether the restore was out of order: older than a backup
// the first run had already written, or not a prefix of what was typed.
// Usage: TORVANE_BINARY=build/app/torvane node bench/kill-stress.mjs [runs=50]
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../tests/window/harness.mjs";

const runs = Number(process.argv[2]) || 50;
const LIMIT_MS = 1500;
const PASTE = "pasted line of text that the backup folder has no room for\n".repeat(5200);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function canMount() {
  const probe = mkdtempSync(join(tmpdir(), "tv-mount-"));
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=128k", "tmpfs", probe], { stdio: "pipe" });
    execFileSync("umount", [probe], { stdio: "pipe" });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(probe, { recursive: true, force: true });
  }
}
const mountable = canMount();

async function ready(app) {
  for (let i = 0; i < 300; i++) {
    const boot = await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`).catch(() => null);
    if (boot === "native") return;
    await sleep(100);
  }
  throw new Error("the page did not start");
}

const APP = `const app = document.querySelector('#app').editorApp;`;

function commonPrefix(a, b) {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

const results = { plain: [], full: [] };
for (let run = 1; run <= runs; run++) {
  const mode = run % 2 === 0 && mountable ? "full" : "plain";
  let folder = null;
  const first = await launchApp({
    keepHome: true,
    beforeStart: ({ dataDir }) => {
      if (mode !== "full") return;
      folder = join(dataDir, "backups");
      mkdirSync(folder, { recursive: true });
      execFileSync("mount", ["-t", "tmpfs", "-o", "size=128k,mode=0700", "tmpfs", folder]);
    },
  });
  const home = first.home;
  try {
    await ready(first);
    // The text of every put that completed, so a restore older than one of
    // them shows; the typer stops when asked.
    await first.script(`${APP}
      const ed = app.active.editor;
      ed.focus();
      window.confirmed = '';
      const put = app.store.put.bind(app.store);
      app.store.put = async (key, text) => {
        await put(key, text);
        const s = typeof text === 'string' ? text : text.sliceString(0);
        if (s.length >= window.confirmed.length) window.confirmed = s;
      };
      window.typer = setInterval(() => { ed.setSelection(ed.getValue().length); ed.replaceSelection(Date.now() + '\\n'); }, 50);
      return null;`);
    // Somewhere between 2 and 8 seconds of typing, the paste at a random point of it.
    const typing = 2000 + Math.random() * 6000;
    if (mode === "full") {
      await sleep(typing * Math.random());
      await first.script(`${APP} const ed = app.active.editor; ed.setSelection(ed.getValue().length); ed.replaceSelection(arguments[0]); return null;`, PASTE);
      await sleep(typing * Math.random());
    } else {
      await sleep(typing);
    }
    const before = await first.script(`${APP}
      clearInterval(window.typer);
      return { typed: app.active.editor.getValue(), confirmed: window.confirmed, at: Date.now() };`);
    first.process.kill("SIGKILL");
    await first.exited;
    await first.close();

    const second = await launchApp({ home, keepHome: true });
    try {
      await ready(second);
      for (let i = 0; i < 100; i++) {
        if (await second.script(`${APP} return !!app.sessionReady;`)) break;
        await sleep(100);
      }
      const text = await second.script(`${APP} return app.docs.map((d) => d.editor.getValue()).join('');`);
      const same = commonPrefix(text, before.typed);
      const lost = before.typed.length - same;
      const outOfOrder = same < text.length || text.length < before.confirmed.length;
      const stampsOf = (t) => t.split("\n").filter(Boolean).map(Number).filter(Number.isFinite);
      const typedStamps = stampsOf(before.typed);
      const backStamps = stampsOf(text.slice(0, same));
      const lastTyped = typedStamps.length ? typedStamps[typedStamps.length - 1] : before.at;
      const lostMs = backStamps.length ? lastTyped - backStamps[backStamps.length - 1] : Infinity;
      results[mode].push({ lost, lostMs, outOfOrder });
      console.log(
        `run ${run} (${mode}): ${text.length} of ${before.typed.length} characters back, ${lost} lost, ` +
          `${lostMs === Infinity ? "all typing" : lostMs + " ms"} lost${outOfOrder ? ", OUT OF ORDER" : ""}`,
      );
    } finally {
      await second.close();
    }
  } catch (err) {
    console.log(`run ${run} (${mode}): failed: ${err.message}`);
  } finally {
    if (folder) {
      try {
        execFileSync("umount", [folder], { stdio: "pipe" });
      } catch {
        // not mounted
      }
    }
    rmSync(home, { recursive: true, force: true });
  }
}

const pick = (sorted, q) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN);
function report(name, list) {
  if (!list.length) return;
  const chars = list.map((r) => r.lost).sort((a, b) => a - b);
  const ms = list.map((r) => r.lostMs).sort((a, b) => a - b);
  const over = list.filter((r) => r.lostMs > LIMIT_MS).length;
  const disorder = list.filter((r) => r.outOfOrder).length;
  console.log(
    `${name}: ${list.length} runs; characters lost median ${pick(chars, 0.5)}, worst ${chars[chars.length - 1]}; ` +
      `ms lost median ${pick(ms, 0.5)}, worst ${ms[ms.length - 1]}; more than ${LIMIT_MS} ms lost in ${over}; out of order ${disorder}`,
  );
}
console.log("");
if (!mountable) console.log("(mount failed here: no runs with a full backup folder)");
report("plain folder", results.plain);
report("full folder", results.full);
report("all", [...results.plain, ...results.full]);
