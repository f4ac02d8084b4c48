// Builds the page from web/ into a folder (default build/web): the main
// script bundle with its chunks, the style sheet, and the shell files and
// data served unchanged.
// Usage: node tools/build-web.mjs [--out <folder>] [--dev]
import { build } from 'esbuild';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildWordList } from './word-list.mjs';
import { lateWordBreaker } from './late-word-breaker.mjs';

const root = resolve(fileURLToPath(new URL('.', import.meta.url)), '..');
const args = process.argv.slice(2);
const outAt = args.indexOf('--out');
const out = resolve(outAt >= 0 ? args[outAt + 1] : join(root, 'build/web'));
const dev = args.includes('--dev');

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'assets'), { recursive: true });

const scripts = await build({
  // The matching worker is a script of its own: the page starts it by URL.
  entryPoints: {
    index: join(root, 'web/main.js'),
    'match-worker': join(root, 'web/search/match-worker.js'),
    'fif-scan-worker': join(root, 'web/search/fif-scan-worker.js'),
    'ec-match-worker': join(root, 'web/editorconfig/ec-match-worker.js'),
    'skin-read-worker': join(root, 'web/skins/skin-read-worker.js'),
    'decode-worker': join(root, 'web/encodings/decode-worker.js'),
  },
  outdir: join(out, 'assets'),
  bundle: true,
  splitting: true,
  format: 'esm',
  target: 'es2022',
  minify: !dev,
  sourcemap: false,
  chunkNames: 'chunk-[hash]',
  legalComments: 'none',
  logLevel: 'warning',
  metafile: true,
  // Each script file marks when its evaluation begins, so the start-up
  // bench can tell loading and compiling from running the page's modules.
  banner: { js: 'globalThis.performance?.mark?.("torvane-eval");' },
  plugins: [lateWordBreaker],
});
// The page's first script stands alone and is a plain one: the page waits
// for it (a few milliseconds), and it runs before the main script is read.
// A module would run only once every module of the page is compiled.
await build({
  entryPoints: { boot: join(root, 'web/shell/boot-native.js') },
  outdir: join(out, 'assets'),
  bundle: true,
  format: 'iife',
  target: 'es2022',
  minify: !dev,
  legalComments: 'none',
  logLevel: 'warning',
});
await build({
  entryPoints: { index: join(root, 'web/styles/index.css') },
  outdir: join(out, 'assets'),
  bundle: true,
  minify: !dev,
  loader: { '.woff2': 'file', '.woff': 'file', '.svg': 'file', '.png': 'file' },
  assetNames: '[name]-[hash]',
  logLevel: 'warning',
});

cpSync(join(root, 'web/public'), out, { recursive: true });

// The chunks the main script imports are asked for with it, not one round
// trip later once it has been read. The main script has a modulepreload of
// its own too (still one request): its load event tells the start-up bench
// when it has come in.
const entry = Object.entries(scripts.metafile.outputs).find(([, o]) => o.entryPoint?.endsWith('web/main.js'));
const preloads =
  `    <link rel="modulepreload" crossorigin href="./assets/index.js" />\n` +
  entry[1].imports
    .filter((i) => i.kind === 'import-statement')
    .map((i) => `    <link rel="modulepreload" crossorigin href="./assets/${i.path.split('/').pop()}" />\n`)
    .join('');
// So are the default skin's fonts in the weights the first screen shows: a
// text drawn before its web font has arrived walks the whole list of
// fallback families, and on a cold start each miss costs a font look-up.
const FIRST_SCREEN_FONTS = /^(inter-latin-(400|500|600)|jetbrains-mono-latin-(400|500))-normal-[A-Z0-9]+\.woff2$/;
const fonts = readdirSync(join(out, 'assets'))
  .filter((name) => FIRST_SCREEN_FONTS.test(name))
  .map((name) => `    <link rel="preload" as="font" type="font/woff2" crossorigin href="./assets/${name}" />\n`)
  .join('');
const page = join(out, 'index.html');
writeFileSync(page, readFileSync(page, 'utf8').replace(/( *<script type="module"[^\n]*index\.js"[^\n]*\n)/, `$1${preloads}${fonts}`));
for (const folder of ['dict', 'fonts']) {
  const from = join(root, 'web', folder);
  if (existsSync(from)) cpSync(from, join(out, folder === 'fonts' ? 'assets/fonts' : folder), { recursive: true });
}

// The spell checker's word list and its licence, made from the Debian package.
const words = buildWordList();
mkdirSync(join(out, 'dict'), { recursive: true });
writeFileSync(join(out, 'dict/en.words.gz'), words.gz);
writeFileSync(join(out, 'dict/LICENSE.txt'), words.licence);

// Each embedded font family travels with its licence.
const fontsCss = readFileSync(join(root, 'web/styles/fonts.css'), 'utf8');
const fontPackages = new Set([...fontsCss.matchAll(/@import "(@fontsource(?:-variable)?\/[^/"]+)\//g)].map((m) => m[1]));
mkdirSync(join(out, 'assets/fonts/licences'), { recursive: true });
for (const pkg of fontPackages) {
  const licence = join(root, 'node_modules', pkg, 'LICENSE');
  if (!existsSync(licence)) throw new Error(`the font package ${pkg} has no LICENSE file`);
  copyFileSync(licence, join(out, 'assets/fonts/licences', pkg.replace('@', '').replace('/', '-') + '.txt'));
}
