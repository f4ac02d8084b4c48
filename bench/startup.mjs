// Start-up beside gedit and a bare GTK + WebKitGTK window (bench/bare_window.c),
// in the same run on one Xvfb display: exec to the mapped window for all
// three; exec to the first page script and to the first answered command
// (fs_info) for the editor beside the bare window's first script, the page's
// start step by step, and exec to a key typed through X drawn in the editor
// beside gedit's mapped window. Medians of
// a few starts; prints the figures and the ratios, asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/startup.mjs [starts]
// (gedit: apt-get install gedit; it is left out when missing.)
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { BINARY, launchApp, startBus, startDisplay } from "../tests/window/harness.mjs";
import { xdotool } from "../tests/window/real-input.mjs";

const ROOT = resolve(import.meta.dirname, "..");
const starts = Number(process.argv[2] || 5);
const out = join(ROOT, "build/bench-startup");
mkdirSync(out, { recursive: true });
const cflags = (pkgs) => execFileSync("pkg-config", ["--cflags", "--libs", ...pkgs], { encoding: "utf8" }).trim().split(/\s+/);
execFileSync("cc", ["-O2", "-o", join(out, "mapwait"), join(ROOT, "bench/mapwait.c"), "-lX11"]);
execFileSync("cc", ["-O2", "-o", join(out, "bare_window"), join(ROOT, "bench/bare_window.c"), ...cflags(["gtk+-3.0", "webkit2gtk-4.1"])]);

const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};

const display = await startDisplay();
const bus = await startBus();

// One start under mapwait: {mapped, script} in ms after exec.
function mapped(command, args, { wait = false } = {}) {
  const home = mkdtempSync(join(tmpdir(), "tv-bench-home-"));
  const env = {
    PATH: process.env.PATH, HOME: home, USER: process.env.USER || "root", LANG: "C.UTF-8",
    DISPLAY: display.display, DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_RUNTIME_DIR: home, NO_AT_BRIDGE: "1",
  };
  return new Promise((done) => {
    const child = spawn(join(out, "mapwait"), [...(wait ? ["--wait"] : []), command, ...args], { env, stdio: ["ignore", "pipe", "pipe"] });
    let text = "";
    child.stdout.on("data", (c) => (text += c));
    child.stderr.on("data", (c) => (text += c));
    const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("exit", () => {
      clearTimeout(timer);
      rmSync(home, { recursive: true, force: true });
      const exec = Number(/exec ([\d.]+)/.exec(text)?.[1]);
      const script = Number(/script ([\d.]+)/.exec(text)?.[1]);
      const painted = Number(/painted ([\d.]+)/.exec(text)?.[1]);
      done({ mapped: Number(/mapped ([\d.]+)/.exec(text)?.[1]), script: script - exec, painted: painted - exec });
    });
  });
}

async function series(fn) {
  const runs = [];
  for (let i = 0; i < starts; i++) runs.push(await fn());
  return runs;
}

const haveGedit = (() => {
  try {
    execFileSync("sh", ["-c", "command -v gedit"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
})();

try {
  const gedit = haveGedit ? await series(() => mapped("gedit", ["--standalone"])) : [];
  const bare = await series(() => mapped(join(out, "bare_window"), [], { wait: true }));
  const editor = await series(() => mapped(BINARY, []));
  // The editor's page marks its first script ("torvane:bridge", the bridge
  // script put in before any page script), each start step and its first
  // answer (fs_info). Meanwhile keys go to the window through X, as fast as
  // a person could start typing, until the editor has taken and drawn one.
  const keyDisplay = await startDisplay();
  const page = await series(async () => {
    let typing = true;
    const typer = (async () => {
      while (typing) {
        await xdotool(keyDisplay.display, ["mousemove", "400", "300", "type", "x"]).catch(() => {});
        await new Promise((r) => setTimeout(r, 20));
      }
    })();
    const app = await launchApp({ env: { DISPLAY: keyDisplay.display } });
    try {
      return await app.asyncScript(
        `const done = arguments[arguments.length - 1];
         const exec = arguments[0];
         const marks = () => Object.fromEntries([...performance.getEntriesByType("mark"), ...performance.getEntriesByType("paint")]
           .filter((m) => m.name.startsWith("torvane:") || m.entryType === "paint")
           .map((m) => [m.name.replace("torvane:", ""), performance.timeOrigin + m.startTime - exec]));
         const end = performance.now() + 20000;
         (function poll() {
           const m = marks();
           if ((m["key-shown"] !== undefined && m.painted !== undefined) || performance.now() > end) done(m);
           else setTimeout(poll, 20);
         })();`,
        app.startedAt,
      );
    } finally {
      typing = false;
      await typer;
      await app.close();
    }
  });
  keyDisplay.child.kill("SIGKILL");

  const g = median(gedit.map((r) => r.mapped));
  const b = median(bare.map((r) => r.mapped));
  const bs = median(bare.map((r) => r.script));
  const bp = median(bare.map((r) => r.painted));
  const e = median(editor.map((r) => r.mapped));
  const at = (name) => median(page.map((r) => r[name]));
  const es = at("bridge");
  const ea = at("native-info");
  const ek = at("key-shown");
  const f = (ms) => `${ms.toFixed(0).padStart(6)} ms`;
  console.log(`median of ${starts} starts each (${existsSync("/dev/dri") ? "GPU render node present" : "no GPU: software rendering"})`);
  if (haveGedit) console.log(`exec to mapped window   gedit         ${f(g)}`);
  console.log(`exec to mapped window   bare window   ${f(b)}`);
  console.log(`exec to mapped window   Torvane       ${f(e)}   ${haveGedit ? `${(e / g).toFixed(2)}x gedit, ` : ""}${(e / b).toFixed(2)}x the bare window`);
  console.log(`exec to first script    bare window   ${f(bs)}`);
  console.log(`exec to first script    Torvane       ${f(es)}   ${(es / bs).toFixed(2)}x the bare window`);
  console.log(`exec to first answer    Torvane       ${f(ea)}   ${(ea - bs).toFixed(0)} ms after the bare window's first script`);
  console.log(`exec to first frame     bare window   ${f(bp)}   (a line of text drawn)`);
  console.log(`exec to editor drawn    Torvane       ${f(at("painted"))}   ${(at("painted") - bp).toFixed(0)} ms after the bare window's first frame`);
  console.log(`exec to a typed key shown Torvane     ${f(ek)}   ${haveGedit ? `${(ek / g).toFixed(2)}x gedit's mapped window, ` : ""}${(ek / b).toFixed(2)}x the bare window's`);
  console.log("\nthe page's start, median ms after exec (after its first script):");
  const names = [...new Set(page.flatMap((r) => Object.keys(r)))].sort((x, y) => at(x) - at(y));
  for (const name of names) console.log(`  ${name.padEnd(22)}${f(at(name))}   ${`+${(at(name) - es).toFixed(0)}`.padStart(6)}`);
  console.log("(the editor's page figures come from a start with the test driver attached)");
} finally {
  display.child.kill("SIGKILL");
  bus.child.kill("SIGKILL");
}
