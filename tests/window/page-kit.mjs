// What the page-driving window tests share: the harness when the program is
// built (and why not otherwise), running code in the page with `app` bound to
// the controller, waiting for the boot, and polling the page. The waits
// themselves are tests/wait-kit.mjs's.
import { existsSync } from 'node:fs';

import { sleep, until as untilTrue, untilEqual as untilSame, idle as pageIdle } from '../wait-kit.mjs';

export { sleep };

export let harness = null;
export let why = '';
try {
  harness = await import('./harness.mjs');
  if (!existsSync(harness.BINARY)) throw new Error(`${harness.BINARY} is missing`);
} catch (err) {
  why = `window harness not available: ${err.message}`;
}

/** Runs an async body in the page with `app` bound to the controller; answers its value. */
export async function ctl(app, body, ...args) {
  const r = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const app = document.querySelector('#app').editorApp;
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(
       (v) => done({ ok: true, v: v === undefined ? null : v }), (e) => done({ ok: false, e: String(e && e.stack || e) }));`,
    ...args,
  );
  if (!r.ok) throw new Error(r.e);
  return r.v;
}

/** Waits until the page has started on the desktop back end. */
export async function ready(app) {
  await untilTrue(
    async () => {
      const boot = await app.script(`return document.querySelector('#app')?.dataset.boot ?? null`);
      if (boot === 'failed') throw new Error(await app.text('#app'));
      return boot === 'native';
    },
    'the page to start on the desktop back end',
    60000,
    100,
  );
}

/**
 * Waits until the page has run the work it scheduled: debounces, slices of
 * long work and bridge calls in flight (see `idle` in web/shell/app.js).
 */
export async function idle(app, ms = 20000) {
  await pageIdle(app, ms);
}

/** Polls a body until it answers something truthy. */
export async function until(app, body, what, ms = 20000) {
  return untilTrue(() => ctl(app, body), what, ms, 100);
}

/** Runs a synchronous page script until it answers `want` (deep-equal); answers what it last gave. */
export async function settled(app, script, want, tries = 100) {
  let got;
  for (let i = 0; i < tries; i++) {
    got = await app.script(script);
    if (JSON.stringify(got) === JSON.stringify(want)) return got;
    await sleep(100);
  }
  return got;
}

/** Polls a body until it answers `want` (deep-equal) or, without `want`, anything truthy; throws past `ms`. */
export async function untilEqual(app, body, want, what, ms = 20000) {
  if (want === undefined) return untilTrue(() => ctl(app, body), what, ms, 100);
  return untilSame(() => ctl(app, body), want, what, ms, 100);
}

/** A small seeded generator of numbers in [0, 1), so that a failing random run can be run again as it was. */
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
