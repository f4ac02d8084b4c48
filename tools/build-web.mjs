// Builds the page from web/ into a folder (default build/web): the main
// script bundle with its chunks, the style sheet, and the shell files and
// data served unchanged.
// Usage: node tools/build-web.mjs [--out <folder>] [--dev]
import { build } from "esbuild";
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { buildWordList } from "./word-list.mjs";

const root = resolve(import.meta.dirname, "..");
const args = process.argv.slice(2);
const outAt = args.indexOf("--out");
const out = resolve(outAt >= 0 ? args[outAt + 1] : join(root, "build/web"));
const dev = args.includes("--dev");

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, "assets"), { recursive: true });

await build({
  // The matching worker is a script of its own: the page starts it by URL.
  entryPoints: { index: join(root, "web/main.js"), "match-worker": join(root, "web/search/match-worker.js"), "ec-match-worker": join(root, "web/editorconfig/ec-match-worker.js") },
  outdir: join(out, "assets"),
  bundle: true,
  splitting: true,
  format: "esm",
  target: "es2022",
  minify: !dev,
  sourcemap: false,
  chunkNames: "chunk-[hash]",
  legalComments: "none",
  logLevel: "warning",
});
await build({
  entryPoints: { index: join(root, "web/styles/index.css") },
  outdir: join(out, "assets"),
  bundle: true,
  minify: !dev,
  loader: { ".woff2": "file", ".woff": "file", ".svg": "file", ".png": "file" },
  assetNames: "[name]-[hash]",
  logLevel: "warning",
});

cpSync(join(root, "web/public"), out, { recursive: true });
for (const folder of ["dict", "fonts"]) {
  const from = join(root, "web", folder);
  if (existsSync(from)) cpSync(from, join(out, folder === "fonts" ? "assets/fonts" : folder), { recursive: true });
}

// The spell checker's word list and its licence, made from the Debian package.
const words = buildWordList();
mkdirSync(join(out, "dict"), { recursive: true });
writeFileSync(join(out, "dict/en.words.gz"), words.gz);
writeFileSync(join(out, "dict/LICENSE.txt"), words.licence);

// Each embedded font family travels with its licence.
const fontsCss = readFileSync(join(root, "web/styles/fonts.css"), "utf8");
const fontPackages = new Set([...fontsCss.matchAll(/@import "(@fontsource(?:-variable)?\/[^/"]+)\//g)].map((m) => m[1]));
mkdirSync(join(out, "assets/fonts/licences"), { recursive: true });
for (const pkg of fontPackages) {
  const licence = join(root, "node_modules", pkg, "LICENSE");
  if (!existsSync(licence)) throw new Error(`the font package ${pkg} has no LICENSE file`);
  copyFileSync(licence, join(out, "assets/fonts/licences", pkg.replace("@", "").replace("/", "-") + ".txt"));
}
