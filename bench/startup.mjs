// Start-up beside gedit and a bare GTK + WebKitGTK window (bench/bare_window.c),
// in the same run on one Xvfb display: exec to the mapped window for all
// three; exec to the first page script and to the first answered command
// (fs_info) for the editor beside the bare window's first script. Medians of
// a few starts; prints the figures and the ratios, asserts nothing.
// Usage: TORVANE_BINARY=build/app/torvane node bench/startup.mjs [starts]
// (gedit: apt-get install gedit; it is left out when missing.)
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { BINARY, launchApp, startBus, startDisplay } from "../tests/window/harness.mjs";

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
      done({ mapped: Number(/mapped ([\d.]+)/.exec(text)?.[1]), script: script - exec });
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
  // script put in before any page script) and its first answer (fs_info).
  const page = await series(async () => {
    const app = await launchApp();
    try {
      return await app.script(`const at = (n) => performance.timeOrigin + (performance.getEntriesByName(n)[0]?.startTime ?? NaN);
        return { script: at("torvane:bridge") - arguments[0], answer: at("torvane:native-info") - arguments[0] };`, app.startedAt);
    } finally {
      await app.close();
    }
  });

  const g = median(gedit.map((r) => r.mapped));
  const b = median(bare.map((r) => r.mapped));
  const bs = median(bare.map((r) => r.script));
  const e = median(editor.map((r) => r.mapped));
  const es = median(page.map((r) => r.script));
  const ea = median(page.map((r) => r.answer));
  const f = (ms) => `${ms.toFixed(0).padStart(6)} ms`;
  console.log(`median of ${starts} starts each (${existsSync("/dev/dri") ? "GPU render node present" : "no GPU: software rendering"})`);
  if (haveGedit) console.log(`exec to mapped window   gedit         ${f(g)}`);
  console.log(`exec to mapped window   bare window   ${f(b)}`);
  console.log(`exec to mapped window   Torvane       ${f(e)}   ${haveGedit ? `${(e / g).toFixed(2)}x gedit, ` : ""}${(e / b).toFixed(2)}x the bare window`);
  console.log(`exec to first script    bare window   ${f(bs)}`);
  console.log(`exec to first script    Torvane       ${f(es)}   ${(es / bs).toFixed(2)}x the bare window`);
  console.log(`exec to first answer    Torvane       ${f(ea)}   ${(ea - bs).toFixed(0)} ms after the bare window's first script`);
  console.log("(the editor's page figures come from a start with the test driver attached)");
} finally {
  display.child.kill("SIGKILL");
  bus.child.kill("SIGKILL");
}
