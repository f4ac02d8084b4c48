// The find bar in the real window, typed through X:
//   - Ctrl+F in a 100 MB document just opened: "needle" typed into the find
//     field at a person's pace, so the first search of the text is made in
//     place; from the last key's time stamp to the counter showing
//     the whole count with the caret on the first match, beside `grep -c`
//     (and `grep -ci`, as the bar ignores case) of the same file; and how
//     long each typed key waited before the page saw it (a key waiting
//     behind a search is what lets it land in another field); then more
//     plain queries in the same text, each beside `grep -ci`;
//   - Replace all of a common word in a 10 MB document: from the click on
//     "Replace all" to the new text in the editor and the count settled,
//     beside `sed -i` of the same file in the same run;
//   - a regular expression in the 100 MB document, a query per letter as
//     one is typed ("ne" to "needle\b"): each query from its start to the
//     count shown with the caret on the first match, beside `grep -ciE` of
//     the same file and pattern (the first query also hands the text to
//     the matching worker).
// Prints figures, the ratios and the load; asserts nothing.
// Usage: node bench/search/find-window.mjs [find|replace|regex ...]   (build first: scripts/build.sh)
import { execFileSync } from 'node:child_process';
import { closeSync, copyFileSync, mkdtempSync, openSync, readFileSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../../tests/window/harness.mjs';
import { realInput } from '../../tests/window/real-input.mjs';
import { page } from '../page-kit.mjs';
import { loads as load } from '../kit.mjs';
import { sleep } from '../../tests/wait-kit.mjs';

const MB = 1024 * 1024;
const WANTED = process.argv.slice(2);
const want = (name) => !WANTED.length || WANTED.includes(name);
// FNV-1a over the UTF-16 code units; the page runs the same function.
const HASH = `(s) => { let h = 0x811c9dc5; for (let i = 0; i < s.length; i++) { h ^= s.charCodeAt(i); h = Math.imul(h, 0x01000193); } return h >>> 0; }`;
const hash = eval(HASH);

// Lines of ordinary words; every 400th line holds the needle once.
function makeFile(file, size) {
  const words = ['the', 'quick', 'brown', 'fox', 'jumps', 'over', 'lazy', 'dog', 'and', 'then', 'some', 'more', 'text'];
  let s = '';
  let x = 7;
  for (let line = 0; s.length < 4 * MB; line++) {
    let l = `${line}:`;
    for (let w = 0; w < 12; w++) {
      x = (x * 1103515245 + 12345) >>> 0;
      l += ' ' + words[(x >>> 16) % words.length];
    }
    if (line % 400 === 199) l += ' needle';
    s += l + '\n';
  }
  const block = Buffer.from(s);
  const fd = openSync(file, 'w');
  try {
    for (let written = 0; written < size; written += block.length) writeSync(fd, block, 0, Math.min(block.length, size - written));
  } finally {
    closeSync(fd);
  }
}

function timed(cmd, args) {
  execFileSync(cmd, args, { stdio: ['ignore', 'pipe', 'ignore'] });
  const t0 = performance.now();
  const out = execFileSync(cmd, args, { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString()
    .trim();
  return { ms: performance.now() - t0, out };
}

const OPEN = `
  const where = await app.sys.locate(arguments[0]);
  const name = where.path[where.path.length - 1];
  const answer = new MutationObserver(() => {
    const b = [...document.querySelectorAll('.overlay .dlg-btns button')].find((x) => x.textContent === 'Open in the editor');
    if (b) b.click();
  });
  answer.observe(document.body, { childList: true, subtree: true });
  await app.opening.openNativeFile(app.documents.nativeFs(where.drive), where.path.slice(0, -1), name);
  answer.disconnect();
  // Reading and decoding 100 MB takes well over half a minute at a load of 40.
  for (let i = 0; i < 4800 && !(app.active?.name === name && app.active.editor?.view); i++) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => setTimeout(r, 1500));
  return app.active.editor.docLength();
`;

// Stamps every key typed into the find field (how long it waited, from its
// time stamp), and the moment the counter shows the whole count with the
// caret on the first match, from the last key.
const WATCH_FIND = `
  const bar = app.search.searchBar;
  const w = (window.__find = { waits: [], last: 0, done: null, want: arguments[0], first: arguments[1] });
  bar.findInput.addEventListener('keydown', (e) => {
    const t = performance.now();
    const stamp = e.timeStamp > 0 && e.timeStamp <= t ? e.timeStamp : t;
    w.waits.push(t - stamp);
    w.last = stamp;
  }, true);
  const check = () => {
    const text = bar.count.textContent;
    const ed = app.active.editor;
    if (bar.query() === 'needle' && text === '1 / ' + w.want && ed.selectionStart() === w.first) {
      w.done = performance.now() - w.last;
      return;
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
  return true;
`;

const LATER_QUERIES = ['needl', 'needle', 'quick brown fox'];
const FIND_PLAIN = `
  const [query] = arguments;
  const options = { ...app.search.searchBar.options(), regex: false };
  const t0 = performance.now();
  await app.search.runFind(query, options);
  return { ms: performance.now() - t0, count: app.search.matches.length };
`;

async function findRun(file, size) {
  const app = await launchApp();
  try {
    const x = realInput(app);
    const length = await page(app, OPEN, file);
    const grep = timed('grep', ['-c', 'needle', file]);
    const grepI = timed('grep', ['-ci', 'needle', file]);
    const first = await page(app, `return app.active.editor.getValue().indexOf('needle')`);
    await page(app, `app.commands.exec('search.find'); return true;`);
    await x.untilFocus((t) => t.element?.includes('search-in'), 'the find field');
    await page(app, WATCH_FIND, Number(grep.out), first);
    await x.type('needle', { delay: 120 });
    let got = null;
    for (let i = 0; i < 1200 && got === null; i++) {
      got = await app.script('return window.__find.done');
      if (got === null) await sleep(25);
    }
    const waits = await app.script('return window.__find.waits');
    const counter = await page(app, 'return app.search.searchBar.count.textContent').catch(() => '?');
    // The next plain queries on the same text, as the bar runs them once typed.
    await page(app, 'await app.search.workerLoaded(); return true;');
    const later = [];
    for (const query of LATER_QUERIES) later.push({ query, ...(await page(app, FIND_PLAIN, query)), grep: timed('grep', ['-ci', query, file]) });
    return { size, length, got, waits, grep, grepI, counter, later };
  } finally {
    await app.close();
  }
}

const WATCH_REPLACE = `
  const doc = app.active;
  const bar = app.search.searchBar;
  const w = (window.__rep = { t0: 0, text: null, settled: null });
  const btn = [...bar.el.querySelectorAll('button')].find((b) => b.textContent === 'Replace all');
  btn.addEventListener('mousedown', (e) => { w.t0 = e.timeStamp > 0 ? e.timeStamp : performance.now(); }, true);
  const start = doc.editor.snapshot();
  const check = () => {
    if (w.t0 && w.text === null && !doc.editor.sameAs(start)) w.text = performance.now() - w.t0;
    if (w.text !== null && bar.count.textContent === 'No matches' && document.querySelector('.toast')?.textContent.startsWith('Replaced')) {
      w.settled = performance.now() - w.t0;
      return;
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
  return true;
`;

async function replaceRun(file) {
  const copy = file + '.sed';
  copyFileSync(file, copy);
  execFileSync('sed', ['-i', 's/\\bthe\\b/thy/g', copy]);
  copyFileSync(file, copy);
  const t0 = performance.now();
  execFileSync('sed', ['-i', 's/\\bthe\\b/thy/gI', copy]);
  const sed = performance.now() - t0;
  const app = await launchApp();
  try {
    const x = realInput(app);
    await page(app, OPEN, file);
    await page(app, `app.commands.exec('search.replace'); return true;`);
    await x.untilFocus((t) => t.element?.includes('search-in'), 'the replace field');
    await page(
      app,
      `const bar = app.search.searchBar; bar.findInput.value = 'the'; bar.wordBtn.click(); bar.replaceInput.value = 'thy';
      await new Promise((r) => setTimeout(r, 3000)); return true;`,
    );
    await page(app, WATCH_REPLACE);
    await x.click('.searchbar .btn:nth-last-child(2)');
    let got = null;
    for (let i = 0; i < 2400 && !got; i++) {
      got = await app.script('return window.__rep.settled !== null ? window.__rep : null');
      if (!got) await sleep(25);
    }
    const want = hash(readFileSync(copy, 'utf8'));
    const same = (await page(app, `return (${HASH})(app.active.editor.getValue())`)) === want;
    // The edit itself both ways on the same text, each to the second painted
    // frame: the whole new text (as Replace all was made before) and the
    // matched ranges only (as it is made now).
    const ways = await page(
      app,
      `
      const ed = app.active.editor;
      ed.undo();
      const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const text = ed.getValue();
      const matches = [...text.matchAll(/\\bthe\\b/gi)].map((m) => ({ start: m.index, end: m.index + 3 }));
      let t0 = performance.now();
      const parts = []; let at = 0;
      for (const m of matches) { parts.push(text.slice(at, m.start), 'thy'); at = m.end; }
      parts.push(text.slice(at));
      ed.replaceAll(parts.join(''));
      await frames();
      const whole = performance.now() - t0;
      ed.undo();
      await frames();
      t0 = performance.now();
      ed.replaceRanges(matches.map((m) => ({ from: m.start, to: m.end, insert: 'thy' })));
      await frames();
      const ranges = performance.now() - t0;
      ed.undo();
      return { whole, ranges, n: matches.length };`,
    );
    return { sed, got, same, ways };
  } finally {
    await app.close();
    rmSync(copy, { force: true });
  }
}

// Each query run as the bar runs it once typed, timed to the count shown.
const REGEX_QUERIES = ['ne', 'nee', 'need', 'needl', 'needle', 'needle\\b'];
const FIND_REGEX = `
  const [query] = arguments;
  const options = { ...app.search.searchBar.options(), regex: true };
  const t0 = performance.now();
  await app.search.runFind(query, options);
  return { ms: performance.now() - t0, count: app.search.matches.length, shown: app.search.searchBar.count.textContent };
`;

async function regexRun(file) {
  const app = await launchApp();
  try {
    await page(app, OPEN, file);
    await page(app, `app.commands.exec('search.find'); return true;`);
    const rows = [];
    for (const query of REGEX_QUERIES) {
      const r = await page(app, FIND_REGEX, query);
      rows.push({ query, ...r, grep: timed('grep', ['-ciE', query, file]) });
    }
    return rows;
  } finally {
    await app.close();
  }
}

const work = mkdtempSync(join(tmpdir(), 'tv-find-bench-'));
try {
  if (want('find')) {
    const file = join(work, 'big.txt');
    makeFile(file, 100 * MB);
    for (let round = 0; round < 2; round++) {
      const r = await findRun(file, 100 * MB);
      const waits = [...r.waits].sort((a, b) => a - b);
      const ms = r.got ?? NaN;
      console.log(
        `Ctrl+F "needle" in ${r.size / MB} MB (${r.length} characters), the first search after opening: count ${r.counter} with the caret on the first match ${ms.toFixed(0)} ms after the last key; ` +
          `grep -c ${r.grep.ms.toFixed(0)} ms (${r.grep.out}) in the same run, grep -ci ${r.grepI.ms.toFixed(0)} ms; ratio ${(ms / r.grep.ms).toFixed(1)}x grep -c, ${(ms / r.grepI.ms).toFixed(1)}x grep -ci; ` +
          `keys waited ${waits.map((v) => v.toFixed(0)).join(', ')} ms (longest ${waits.at(-1)?.toFixed(0)}); load ${load()}`,
      );
      for (const l of r.later)
        console.log(
          `  then "${l.query}": ${l.ms.toFixed(0)} ms to ${l.count} matches shown; grep -ci ${l.grep.ms.toFixed(0)} ms (${l.grep.out} lines); ratio ${(l.ms / l.grep.ms).toFixed(1)}x; load ${load()}`,
        );
    }
  }
  if (want('regex')) {
    const file = join(work, 'big.txt');
    if (!want('find')) makeFile(file, 100 * MB);
    for (let round = 0; round < 2; round++) {
      const rows = await regexRun(file);
      for (const r of rows) {
        console.log(
          `regex "${r.query}" in 100 MB${r === rows[0] ? ' (the text to the worker)' : ''}: ${r.ms.toFixed(0)} ms to ${r.count} matches shown ("${r.shown}"); grep -ciE ${r.grep.ms.toFixed(0)} ms (${r.grep.out} lines); ratio ${(r.ms / r.grep.ms).toFixed(1)}x; load ${load()}`,
        );
      }
      const later = rows.slice(1);
      const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
      console.log(
        `  after the first query: ${mean(later.map((r) => r.ms)).toFixed(0)} ms a query on average; grep -ciE ${mean(later.map((r) => r.grep.ms)).toFixed(0)} ms; ratio ${(mean(later.map((r) => r.ms)) / mean(later.map((r) => r.grep.ms))).toFixed(1)}x`,
      );
    }
  }
  if (want('replace')) {
    const file = join(work, 'ten.txt');
    makeFile(file, 10 * MB);
    for (let round = 0; round < 2; round++) {
      const r = await replaceRun(file);
      console.log(
        `Replace all of the whole word "the" in 10 MB: text in the editor ${r.got?.text?.toFixed(0)} ms, count settled ${r.got?.settled?.toFixed(0)} ms after the click; ` +
          `sed -i ${r.sed.toFixed(0)} ms; ratio ${(r.got?.text / r.sed).toFixed(1)}x (settled ${(r.got?.settled / r.sed).toFixed(1)}x); same text as sed: ${r.same}; ` +
          `the edit of ${r.ways.n} matches alone: whole new text ${r.ways.whole.toFixed(0)} ms, matched ranges ${r.ways.ranges.toFixed(0)} ms; load ${load()}`,
      );
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
