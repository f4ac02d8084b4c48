// Reading and saving a 100 MiB file through the real bridge in the running
// app (the byte extension), beside cat, cp and cp + sync of the same file in
// the same run. Prints MB/s and the speed ratios (goals: fs_read at least
// 0.5x cat, fs_write at least 0.7x cp + sync); asserts nothing. The write
// goes in 8 MiB chunks and in one piece, as a save sends the bytes it holds. A save flushes its
// file to the disk before it answers, so cp + sync is its fair match.
// Usage: TORVANE_BINARY=build/app/torvane node bench/fs_bridge.mjs [size-in-MiB]
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { readFileSync, writeFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { launchApp } from "../tests/window/harness.mjs";

const mib = Number(process.argv[2] || 100);
const size = mib * 1024 * 1024;
const segs = (abs) => abs.split("/").filter(Boolean);
const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const rate = (s) => (mib / s).toFixed(1).padStart(8);

const app = await launchApp();
try {
  const source = join(app.home, "source.bin");
  const saved = join(app.home, "saved.bin");
  writeFileSync(source, randomBytes(size));
  execFileSync("cat", [source], { stdio: ["ignore", "ignore", "inherit"] }); // warm the page cache

  let t0 = process.hrtime.bigint();
  execFileSync("sh", ["-c", `cat "$1" > /dev/null`, "sh", source]);
  const cat = seconds(t0);
  t0 = process.hrtime.bigint();
  execFileSync("sh", ["-c", `cp "$1" "$2"`, "sh", source, join(app.home, "by-cp.bin")]);
  const cp = seconds(t0);
  rmSync(join(app.home, "by-cp.bin"));
  execFileSync("sync");
  t0 = process.hrtime.bigint();
  execFileSync("sh", ["-c", `cp "$1" "$2" && sync "$2"`, "sh", source, join(app.home, "by-cp.bin")]);
  const cpSync = seconds(t0);
  rmSync(join(app.home, "by-cp.bin"));

  const r = await app.asyncScript(`const done = arguments[arguments.length - 1];
    (async () => {
      const inv = window.__TORVANE__.invoke;
      const [from, to] = [arguments[0], arguments[1]];
      let t0 = performance.now();
      const bytes = new Uint8Array(await inv("fs_read", { drive: "C", path: from, limit: null }));
      const read = (performance.now() - t0) / 1000;
      const tag = "bench" + Date.now().toString(36), chunk = 8388608;
      t0 = performance.now();
      let offset = 0;
      do {
        const end = Math.min(bytes.length, offset + chunk);
        const hdr = { drive: "C", path: to, tag, append: offset > 0, last: end >= bytes.length, mtime: 0 };
        await inv("fs_write", bytes.subarray(offset, end), { headers: { "x-qm": encodeURIComponent(JSON.stringify(hdr)) } });
        offset = end;
      } while (offset < bytes.length);
      const write = (performance.now() - t0) / 1000;
      // As a save sends bytes it holds: one piece up to 256 MiB.
      const tag2 = "bench" + Date.now().toString(36) + "x";
      t0 = performance.now();
      const hdr = { drive: "C", path: to, tag: tag2, append: false, last: true, mtime: 0 };
      await inv("fs_write", bytes, { headers: { "x-qm": encodeURIComponent(JSON.stringify(hdr)) } });
      const whole = (performance.now() - t0) / 1000;
      return { read, write, whole, length: bytes.length };
    })().then(done, (e) => done({ error: String(e) }));`, segs(source), segs(saved));
  if (r.error) throw new Error(r.error);

  const same = r.length === size && readFileSync(saved).equals(readFileSync(source));
  console.log(`file: ${mib} MiB (${same ? "saved copy identical" : "SAVED COPY DIFFERS"})`);
  const speed = (a, b) => `${(b / a).toFixed(2)}x`;
  console.log(`cat                      ${cat.toFixed(3)} s ${rate(cat)} MB/s`);
  console.log(`fs_read (bridge)         ${r.read.toFixed(3)} s ${rate(r.read)} MB/s   ${speed(r.read, cat)} the speed of cat`);
  console.log(`cp                       ${cp.toFixed(3)} s ${rate(cp)} MB/s`);
  console.log(`cp + sync                ${cpSync.toFixed(3)} s ${rate(cpSync)} MB/s`);
  console.log(`fs_write 8 MiB chunks    ${r.write.toFixed(3)} s ${rate(r.write)} MB/s   ${speed(r.write, cp)} the speed of cp, ${speed(r.write, cpSync)} of cp + sync`);
  console.log(`fs_write in one piece    ${r.whole.toFixed(3)} s ${rate(r.whole)} MB/s   ${speed(r.whole, cp)} the speed of cp, ${speed(r.whole, cpSync)} of cp + sync (goal 0.7x)`);
} finally {
  await app.close();
}
