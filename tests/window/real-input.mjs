// Real X input for window tests: key presses and clicks that go through the
// X server to whatever window and element has the focus, as a person's do.
// WebDriver's element actions focus the element first and so hide every
// fault where keys land nowhere; these do not.
//
//   import { realInput } from "./real-input.mjs";
//   const x = realInput(app);               // app from launchApp (its own Xvfb display)
//   await x.hover();                         // pointer over the program's window
//   await x.click(".tab:nth-child(2)");      // left click at the element's centre (waits until it is shown)
//   await x.click(".cm-content", { button: 3 });
//   await x.key("ctrl+n", "Escape");         // key combinations, one after another
//   await x.holding("ctrl", () => x.keyHeld("Tab", "shift+Tab"));  // Ctrl held across keys
//   await x.type("hello");                   // text, a key at a time
//   await x.keysThenClick(["a", "b"], "#b", { delay: 40, pause: 300 }); // keys, a pause, a click: one xdotool run
//   await x.focusTarget();                   // where the next key goes: { window, element, editor, active }
//   await x.untilFocus((t) => t.editor !== null && t.editor === t.active, "the editor");
//
// Without a window manager the X focus follows the pointer, so every press
// moves the pointer over the window first. With launchApp({ windowManager:
// true }) openbox decorates and places the window; positions are taken from
// the window's place on the screen, never assumed.
import { spawn } from 'node:child_process';

import { sleep, until } from '../wait-kit.mjs';

/** Runs an X tool on `display`; resolves with its output, rejects when it fails. */
function runX(tool, display, args) {
  return new Promise((resolveRun, reject) => {
    const child = spawn(tool, args, { env: { ...process.env, DISPLAY: display } });
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => (out += c));
    child.stderr.on('data', (c) => (err += c));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolveRun(out) : reject(new Error(`${tool} ${args.join(' ')}: ${code} ${err.trim()}`))));
  });
}

export const xdotool = (display, args) => runX('xdotool', display, args);

// Where the next key goes, told by the page: the element that has the focus,
// the document whose editor holds it, and the active document.
const FOCUS_SCRIPT = `
  const el = document.activeElement;
  const app = document.querySelector('#app')?.editorApp;
  const describe = (e) => {
    if (!e) return null;
    let s = e.tagName.toLowerCase();
    if (e.id) s += '#' + e.id;
    for (const c of e.classList) s += '.' + c;
    return s;
  };
  const docs = app ? app.docs : [];
  const holder = docs.find((d) => d.editor && d.editor.el && d.editor.el.contains(el));
  // A dialog, the palette or a menu over the page.
  const overlay = el && el.closest('.overlay > *, .menu-overlay');
  return {
    window: document.hasFocus(),
    element: describe(el),
    editor: holder ? holder.id : null,
    active: app && app.active ? app.active.id : null,
    overlay: describe(overlay),
    typing: !!el && (el.isContentEditable || el.tagName === 'INPUT' || el.tagName === 'TEXTAREA'),
  };`;

export function realInput(app) {
  const display = app.display;
  const run = (args) => xdotool(display, args);

  // The program's top-level window: the visible one that carries its process id.
  async function windowId() {
    const deadline = performance.now() + 15000;
    for (;;) {
      const out = await run(['search', '--onlyvisible', '--pid', String(app.process.pid)]).catch(() => '');
      const ids = out.split('\n').filter(Boolean);
      if (ids.length) return ids[ids.length - 1];
      if (performance.now() > deadline) throw new Error("the program's window is not on the screen");
      await sleep(100);
    }
  }

  // Where the page's top-left corner is on the screen. The web view fills the
  // window, so that is the window's own place (inside any frame openbox adds).
  // xwininfo, not xdotool getwindowgeometry: that one counts a frame's offset twice.
  async function geometry() {
    const out = await runX('xwininfo', display, ['-id', await windowId()]);
    const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(out)[1]);
    return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), w: field('Width'), h: field('Height') };
  }
  async function origin() {
    const g = await geometry();
    return { x: g.x, y: g.y };
  }

  // Screen coordinates of the centre of the shown part (or the offset `at`
  // from the top-left) of the first element matching `css`, once it shows.
  async function pointOf(css, at) {
    const deadline = performance.now() + 10000;
    let rect;
    for (;;) {
      // The part of the element that shows: its box cut by every ancestor
      // that clips (a scrolled editor is far wider than its view) and the window.
      rect = await app.script(
        `const el = document.querySelector(arguments[0]);
         if (!el) return null;
         const shown = () => {
           const r = el.getBoundingClientRect();
           let left = r.left, top = r.top, right = r.right, bottom = r.bottom;
           for (let p = el.parentElement; p; p = p.parentElement) {
             const style = getComputedStyle(p);
             if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
             const c = p.getBoundingClientRect();
             left = Math.max(left, c.left); top = Math.max(top, c.top);
             right = Math.min(right, c.right); bottom = Math.min(bottom, c.bottom);
           }
           left = Math.max(left, 0); top = Math.max(top, 0);
           right = Math.min(right, innerWidth); bottom = Math.min(bottom, innerHeight);
           return { x: r.left, y: r.top, w: right - left, h: bottom - top, cx: (left + right) / 2 - r.left, cy: (top + bottom) / 2 - r.top, ratio: window.devicePixelRatio || 1 };
         };
         let box = shown();
         // Scrolled into view only when no part of it shows, as a person would.
         if (!(box.w > 0 && box.h > 0)) {
           el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
           box = shown();
         }
         return box;`,
        css,
      );
      if (rect && rect.w > 0 && rect.h > 0) break;
      if (performance.now() > deadline) throw new Error(rect ? `${css} is not shown` : `nothing on the page matches ${css}`);
      await sleep(50);
    }
    const o = await origin();
    const dx = at ? at.x : rect.cx;
    const dy = at ? at.y : rect.cy;
    return { x: Math.round(o.x + (rect.x + dx) * rect.ratio), y: Math.round(o.y + (rect.y + dy) * rect.ratio) };
  }

  const api = {
    windowId,
    origin,
    pointOf,
    /** Moves the pointer over the middle of the program's window. */
    async hover() {
      const g = await geometry();
      await run(['mousemove', String(g.x + Math.floor(g.w / 2)), String(g.y + Math.floor(g.h / 2))]);
    },
    /** Moves the pointer over the element (its centre, or `at` from its top-left). */
    async moveTo(css, { at } = {}) {
      const p = await pointOf(css, at);
      await run(['mousemove', String(p.x), String(p.y)]);
      return p;
    },
    /** A click at the element: button 1 left, 2 middle, 3 right; `count` 2 for a double click. */
    async click(css, { button = 1, at, count = 1 } = {}) {
      const p = await pointOf(css, at);
      await run(['mousemove', String(p.x), String(p.y)]);
      await run(['click', '--repeat', String(count), '--delay', '60', String(button)]);
      return p;
    },
    /** A click at a point of the page (CSS pixels from its top-left). */
    async clickAt(x, y, { button = 1 } = {}) {
      const o = await origin();
      await run(['mousemove', String(Math.round(o.x + x)), String(Math.round(o.y + y))]);
      await run(['click', String(button)]);
    },
    /** Key combinations ("ctrl+n", "Escape", "ctrl+shift+Tab"), pressed one after another. */
    async key(...combos) {
      await run(['key', '--clearmodifiers', '--delay', '40', ...combos]);
    },
    /** Key combinations pressed with the keys `holding` keeps down still held (Tab inside a held Ctrl). */
    async keyHeld(...combos) {
      await run(['key', '--delay', '40', ...combos]);
    },
    /** A key held down (e.g. "ctrl") while `body` runs, then let go. */
    async holding(key, body) {
      await run(['keydown', key]);
      try {
        await body();
      } finally {
        await run(['keyup', key]);
      }
    },
    /** Text typed a key at a time, `delay` ms apart. */
    async type(text, { delay = 30 } = {}) {
      await run(['type', '--clearmodifiers', '--delay', String(delay), '--', text]);
    },
    /**
     * Keys ("s", "t", "space"...) pressed `delay` ms apart, then after
     * `pause` ms a click at the element: one xdotool run sends them all, so
     * the gaps are a person's and not the test's own latency.
     */
    async keysThenClick(keys, css, { delay = 30, pause = 0 } = {}) {
      const p = await pointOf(css);
      const args = ['key', '--clearmodifiers', '--delay', String(delay), ...keys];
      if (pause) args.push('sleep', String(pause / 1000));
      await run([...args, 'mousemove', String(p.x), String(p.y), 'click', '1']);
    },
    /** The X window that has the keyboard focus now. */
    async xFocus() {
      return (await run(['getwindowfocus', '-f'])).trim();
    },
    /** Where the next key goes, as the page sees it. */
    focusTarget() {
      return app.script(FOCUS_SCRIPT);
    },
    /** Polls `focusTarget` until `want(target)` holds; throws with the last target past `ms`. */
    async untilFocus(want, what, ms = 15000) {
      let last;
      await until(
        async () => want((last = await api.focusTarget())),
        () => `the focus on ${what}: ${JSON.stringify(last)}`,
        ms,
      );
      return last;
    },
    /** Waits until the next key goes to the active document's editor. */
    untilEditorFocused(ms) {
      return api.untilFocus((t) => t.window && t.editor !== null && t.editor === t.active, 'the active editor', ms);
    },
  };
  return api;
}

/** True when `t` (a focusTarget) sends the next key into the active editor. */
export const inActiveEditor = (t) => !!t && t.window && t.editor !== null && t.editor === t.active;
