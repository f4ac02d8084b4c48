// What the start's scripts cost JavaScriptCore itself, away from the web
// view, the scheme and a busy machine's noise: the syntax check of every
// module file the first screen loads, and the evaluation of the page's
// modules one by one, beside the same for the engine a plain CodeMirror
// page is made of (its state, view and commands packages whole), both built
// as the page is. Runs Debian's
// `jsc` (apt-get install libjavascriptcoregtk-4.0-bin, the same engine as
// the web view's). Medians of a few runs; prints the figures and the
// ratios, asserts nothing.
// Usage: node bench/startup/script-cost.mjs [page folder, default build/app/web]
import { build } from 'esbuild';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lateWordBreaker } from '../../tools/late-word-breaker.mjs';
import { median } from '../kit.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
const page = resolve(process.argv[2] || join(ROOT, 'build/app/web'));
const out = join(ROOT, 'build/bench-script-cost');
mkdirSync(out, { recursive: true });
const RUNS = 7;
const jsc = (file) => execFileSync('jsc', [file], { encoding: 'utf8' }).trim().split('\n').pop();

// Module files: the syntax check, in ms.
function syntaxCheck(name, sources) {
  const file = join(out, `${name}-syntax.js`);
  writeFileSync(
    file,
    `const srcs = ${JSON.stringify(sources)};
const t0 = preciseTime(); for (const s of srcs) checkModuleSyntax(s); print((preciseTime() - t0) * 1000);`,
  );
  return median(Array.from({ length: RUNS }, () => Number(jsc(file))));
}

// A bundle evaluated once as a plain script, the time between the starts
// of its modules taken as each module's share: {module: ms}.
async function evaluation(name, entry) {
  const code = (
    await build({
      entryPoints: [entry],
      bundle: true,
      format: 'iife',
      platform: 'neutral',
      mainFields: ['module', 'main'],
      minify: false,
      write: false,
      logLevel: 'error',
      plugins: [lateWordBreaker],
    })
  ).outputFiles[0].text;
  const marked = code.split('\n').map((l) => {
    const m = /^  \/\/ (\S+\.js)$/.exec(l);
    return m ? `${l}\n__T.push([${JSON.stringify(m[1].replace(/^.*node_modules\//, ''))}, preciseTime()]);` : l;
  });
  const file = join(out, `${name}-eval.js`);
  // The shell has no text codecs; the page's modules make one at most.
  writeFileSync(
    file,
    `var __T = []; globalThis.TextDecoder ??= class { decode() { return ""; } };
globalThis.TextEncoder ??= class { encode() { return new Uint8Array(0); } };
${marked.join('\n')}
__T.push(["", preciseTime()]); const by = {};
for (let i = 0; i + 1 < __T.length; i++) by[__T[i][0]] = (by[__T[i][0]] || 0) + (__T[i + 1][1] - __T[i][1]) * 1000;
print(JSON.stringify(by));`,
  );
  const runs = Array.from({ length: RUNS }, () => JSON.parse(jsc(file)));
  const by = {};
  for (const name of Object.keys(runs[0])) by[name] = median(runs.map((r) => r[name] ?? 0));
  return by;
}

const html = readFileSync(join(page, 'index.html'), 'utf8');
// The main script is named twice (its tag and its own modulepreload).
const files = [
  ...new Set([
    ...[...html.matchAll(/<script type="module"[^>]*src="\.\/([^"]+)"/g)].map((m) => m[1]),
    ...[...html.matchAll(/rel="modulepreload"[^>]*href="\.\/([^"]+)"/g)].map((m) => m[1]),
  ]),
];
const ours = files.map((f) => readFileSync(join(page, f), 'utf8'));
const floorEntry = join(out, 'floor-entry.js');
writeFileSync(floorEntry, `export * from "@codemirror/state";\nexport * from "@codemirror/view";\nexport * from "@codemirror/commands";\n`);
const floorBuilt = await build({
  entryPoints: [floorEntry],
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  write: false,
  logLevel: 'error',
  plugins: [lateWordBreaker],
});
const floor = [floorBuilt.outputFiles[0].text];
const kib = (srcs) => srcs.reduce((n, s) => n + Buffer.byteLength(s), 0) / 1024;

const oursSyntax = syntaxCheck('page', ours);
const floorSyntax = syntaxCheck('floor', floor);
console.log(`median of ${RUNS} runs of Debian's jsc`);
console.log(`syntax check of the first screen's ${ours.length} module files, ${kib(ours).toFixed(0)} KiB   ${oursSyntax.toFixed(1).padStart(6)} ms`);
console.log(
  `syntax check of the CodeMirror packages,   ${kib(floor).toFixed(0)} KiB             ${floorSyntax.toFixed(1).padStart(6)} ms   the page ${(oursSyntax / floorSyntax).toFixed(2)}x`,
);

const oursEval = await evaluation('page', join(ROOT, 'web/shell/features.js'));
const floorEval = await evaluation('floor', floorEntry);
const total = (by) => Object.values(by).reduce((a, b) => a + b, 0);
console.log(`evaluation of the page's modules (every feature)          ${total(oursEval).toFixed(1).padStart(6)} ms`);
console.log(
  `evaluation of the CodeMirror packages                     ${total(floorEval).toFixed(1).padStart(6)} ms   the page ${(total(oursEval) / total(floorEval)).toFixed(2)}x`,
);
console.log("the page's modules that take longest to evaluate (a module's share includes the modules it starts):");
for (const [name, ms] of Object.entries(oursEval)
  .sort((a, b) => b[1] - a[1])
  .slice(0, 12))
  console.log(`  ${ms.toFixed(2).padStart(6)} ms  ${name}`);
