// Headless-Chromium harness for the plain-browser page.
//
// It builds the page into a folder of its own test process (see buildWeb),
// serves it on a random localhost port with node's http module, and drives
// Debian's /usr/bin/chromium through playwright-core; it never
// downloads a browser. If /usr/bin/chromium is missing, run
// `bash scripts/setup.sh` once.
//
// Usage (from a node:test file):
//   import { startSite } from './harness.mjs';
//   const site = await startSite();            // builds, serves, launches
//   const page = await site.newPage({ locale: 'fr-FR' });
//   await page.goto(site.url + '/index.html');
//   ...
//   await site.close();                        // in an after() hook
//
// Each newPage() gets its own browser context, so local storage and
// IndexedDB start empty. Options of newPage: { locale, storage: {key: text},
// init: function or script text run before the page's scripts }.
// site.requests lists every request the server answered ({method, path,
// status}); site.sources maps "/src/..." to the unbundled web/ folder so a
// test can import a page module directly:
//   await page.evaluate(() => import('/src/shell/dialogs.js'))
// Their bare package imports ("@codemirror/view") are rewritten to files
// under /node_modules/, which the server also serves.
//
// Environment:
//   TORVANE_WEB_ROOT=dir   serve that folder as it is (no build)
//   TORVANE_SKIP_BUILD=1   serve build/web without building it first
//   TORVANE_CHROMIUM=path  another Chromium binary

import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.gz': 'application/gzip',
  '.txt': 'text/plain; charset=utf-8',
};

let built = null;

/**
 * The page to serve: TORVANE_WEB_ROOT, or build/web as it stands with
 * TORVANE_SKIP_BUILD, or else a fresh build into a folder of this test
 * process's own, so test files running side by side never serve a folder
 * that another one is rebuilding.
 */
export function buildWeb() {
  if (process.env.TORVANE_WEB_ROOT) return path.resolve(process.env.TORVANE_WEB_ROOT);
  if (process.env.TORVANE_SKIP_BUILD) return path.join(repo, 'build/web');
  if (!built) {
    const out = path.join(repo, 'build/web-test', String(process.pid));
    execFileSync(process.execPath, [path.join(repo, 'tools/build-web.mjs'), '--out', out], { stdio: 'inherit' });
    process.on('exit', () => rmSync(out, { recursive: true, force: true }));
    built = out;
  }
  return built;
}

// Resolves a URL path inside a folder; null when it would leave the folder.
function inside(folder, urlPath) {
  const file = path.resolve(folder, '.' + path.posix.normalize('/' + urlPath));
  return file === folder || file.startsWith(folder + path.sep) ? file : null;
}

// Unbundled modules under /src/ import page packages by bare name; the
// server rewrites those names to /node_modules/<package>/<its ES entry>.
const modulesDir = path.join(repo, 'node_modules');
const entries = new Map();

function packageEntry(name) {
  if (entries.has(name)) return entries.get(name);
  let entry = null;
  try {
    const pkg = JSON.parse(readFileSync(path.join(modulesDir, name, 'package.json'), 'utf8'));
    const exp = pkg.exports && (pkg.exports['.'] ?? pkg.exports);
    const pick = (e) => (typeof e === 'string' ? e : e && (pick(e.import) || pick(e.default)));
    entry = pick(exp) || pkg.module || pkg.main || 'index.js';
    entry = `/node_modules/${name}/${entry.replace(/^\.\//, '')}`;
  } catch {
    entry = null;
  }
  entries.set(name, entry);
  return entry;
}

function rewriteBareImports(source) {
  return source.replace(/(\bfrom\s*|\bimport\s*\(?\s*)(['"])([^'"./][^'"]*)\2/g, (all, lead, q, spec) => {
    const parts = spec.split('/');
    const name = spec.startsWith('@') ? parts.slice(0, 2).join('/') : parts[0];
    if (name !== spec) return all;
    const entry = packageEntry(name);
    return entry ? `${lead}${q}${entry}${q}` : all;
  });
}

/** Serves a folder (and web/ under /src/) on 127.0.0.1 at a random port. */
export async function serve(root) {
  const requests = [];
  const sources = path.join(repo, 'web');
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let pathname = decodeURIComponent(url.pathname);
    if (pathname === '/') pathname = '/index.html';
    const unbundled = pathname.startsWith('/src/') || pathname.startsWith('/node_modules/');
    const file = pathname.startsWith('/src/')
      ? inside(sources, pathname.slice(4))
      : pathname.startsWith('/node_modules/')
        ? inside(modulesDir, pathname.slice(13))
        : inside(root, pathname);
    let status = 404;
    if (req.method === 'GET' && file && existsSync(file) && statSync(file).isFile()) {
      status = 200;
      res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
      const body = readFileSync(file);
      res.end(unbundled && /\.m?js$/.test(file) ? rewriteBareImports(body.toString('utf8')) : body);
    } else {
      res.writeHead(req.method === 'GET' ? 404 : 405, { 'content-type': 'text/plain' });
      res.end('not found');
    }
    requests.push({ method: req.method, path: pathname, status });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * Launches Debian's Chromium headless. playwright-core gives every launch a
 * fresh temporary profile of its own and removes it on close.
 */
export async function launchChromium() {
  const executablePath = process.env.TORVANE_CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(executablePath)) {
    throw new Error(`${executablePath} is missing; run "bash scripts/setup.sh" once`);
  }
  const browser = await chromium.launch({ executablePath, headless: true, args: CHROMIUM_ARGS });
  return { browser, close: () => browser.close() };
}

/** Builds, serves and launches; newPage() opens an isolated page. */
export async function startSite() {
  const root = buildWeb();
  const server = await serve(root);
  const chrome = await launchChromium();
  const contexts = [];
  return {
    url: server.url,
    requests: server.requests,
    browser: chrome.browser,
    async newPage({ locale = 'en-US', storage = null, init = null } = {}) {
      const context = await chrome.browser.newContext({ locale });
      contexts.push(context);
      if (storage) {
        await context.addInitScript((entries) => {
          if (sessionStorage.getItem('__seeded')) return;
          sessionStorage.setItem('__seeded', '1');
          for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
        }, storage);
      }
      if (init) await context.addInitScript(init);
      const page = await context.newPage();
      page.consoleErrors = [];
      page.on('console', (msg) => {
        if (msg.type() === 'error') page.consoleErrors.push(msg.text());
      });
      page.on('pageerror', (err) => page.consoleErrors.push(String(err)));
      return page;
    },
    /** A new page with index.html loaded and the boot finished (or failed). */
    async boot(options = {}) {
      const page = await this.newPage(options);
      await page.goto(server.url + '/index.html');
      await page.waitForFunction(() => ['browser', 'native', 'failed'].includes(document.querySelector('#app')?.dataset.boot));
      return page;
    },
    async close() {
      for (const c of contexts) await c.close().catch(() => {});
      await chrome.close();
      await server.close();
    },
  };
}

/**
 * Runs an async body in a booted page with `app` bound to the controller
 * and `arg` to a JSON copy of `arg`; answers its value.
 */
export const run = (page, body, arg) =>
  page.evaluate(`(async () => { const app = document.querySelector('#app').editorApp; const arg = ${JSON.stringify(arg ?? null)}; ${body} })()`);
