// The page's only door to the desktop back end.
//
// The desktop shell injects its script interface as `window.__TORVANE__`
// before any page script runs; in a plain browser it is absent and every
// native-only feature falls back to browser behaviour. The interface is read
// at call time, never cached at import, so tests can install a fake window.

import { takeEarly } from './early.js';
import { CancelError } from './errors.js';
import { track } from './pending.js';
import { yieldToLoop } from './yield.js';

const NOT_NATIVE = 'This needs the desktop application.';

function bridge() {
  try {
    const w = globalThis.window;
    return (w && w.__TORVANE__) || null;
  } catch {
    return null;
  }
}

/** True inside the desktop shell, false in a plain browser or without a window. */
export function isNative() {
  return bridge() !== null;
}

/**
 * Why the web view's own storage (local storage, IndexedDB) is kept in
 * memory only this run, as the desktop shell says; empty when it is kept on
 * disk or in a plain browser.
 */
export function storageProblem() {
  const problem = bridge()?.storageProblem;
  return typeof problem === 'string' ? problem : '';
}

/**
 * Sends a named command to the back end. Resolves with its JSON answer (or an
 * ArrayBuffer for raw-byte answers); rejects with the back end's sentence.
 */
export function invoke(cmd, args = {}, options = {}) {
  const b = bridge();
  if (!b) return Promise.reject(NOT_NATIVE);
  try {
    return track(Promise.resolve(b.invoke(cmd, args, options)), cmd);
  } catch (err) {
    return Promise.reject(err);
  }
}

// Whether the extension's bridge has a byte call, and that call made with
// its answer (or its throw) as a promise.
function hasByteCall(name) {
  const b = bridge();
  return !!b && typeof b[name] === 'function';
}

function byteCall(name, ...args) {
  if (!hasByteCall(name)) return Promise.reject(NOT_NATIVE);
  try {
    return Promise.resolve(bridge()[name](...args));
  } catch (err) {
    return Promise.reject(err);
  }
}

/** True when the back end takes a text as its UTF-8 bytes, made in the web process (`giveText`). */
export const sendsText = () => hasByteCall('giveText');

/**
 * Hands a text (a string or its pieces in order) to the back end as its
 * UTF-8 bytes, after a byte-order mark when `bom`, every "\n" written as
 * `eol` and a lone surrogate as U+FFFD, as TextEncoder writes it. Answers
 * the body's one-time token, which a command then names as
 * `invoke(cmd, null, {body: token})`; rejects with the sentence of what failed.
 */
export const giveText = (pieces, bom, eol) => byteCall('giveText', pieces, !!bom, eol);

/** True when the back end also takes a text given as its lines (`giveLines`). */
export const sendsLines = () => hasByteCall('giveLines');

/**
 * `giveText` for a text given as its lines (strings without line breaks),
 * each parted from the next by `eol`: the text is never joined into one
 * string. With `pace` (a function answering a promise, such as
 * `yieldToLoop`) the page gets its turn between the runs of lines the web
 * process joins, so a long text never holds a key for long. A paced body
 * (a backup) gives way to an unpaced one (a save) asked for while it is
 * made: it rejects with a CancelError at its next turn, and the web process,
 * which makes one body at a time, goes on to the save's. An unpaced body
 * with `givenUp` (answering true once it is no longer wanted, a save's
 * body made ahead of a write that is not going to happen) stops at its
 * next turn, rejecting with a CancelError.
 */
export function giveLines(lines, bom, eol, pace, givenUp) {
  if (typeof pace !== 'function') {
    // Unpaced is a save: a paced body being made gives way to it at its next turn.
    urgentBodies += 1;
    const made =
      typeof givenUp === 'function'
        ? byteCall('giveLines', lines, !!bom, eol, async () => {
            if (givenUp()) throw new CancelError();
            await yieldToLoop('a body of lines');
          }).catch((err) => {
            throw givenUp() ? new CancelError() : err;
          })
        : byteCall('giveLines', lines, !!bom, eol);
    made.then(settleUrgent, settleUrgent);
    return made;
  }
  let overtaken = false;
  const paced = async () => {
    await pace();
    if (urgentBodies > 0) {
      overtaken = true;
      throw new CancelError();
    }
  };
  return byteCall('giveLines', lines, !!bom, eol, paced).catch((err) => {
    throw overtaken ? new CancelError() : err;
  });
}

// The unpaced bodies asked for and not yet made, and the saves under way.
let urgentBodies = 0;
const settleUrgent = () => {
  urgentBodies -= 1;
};

/**
 * Holds paced bodies back while a save is under way, from its bytes to its
 * file's commit: one being made gives way at its next turn (and its disk
 * write never runs beside the save's). Answers the function that lets go.
 */
export function holdPaced() {
  urgentBodies += 1;
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    settleUrgent();
  };
}

/**
 * A message stream from the back end, passed to a command as an argument
 * value. The transport numbers the messages and may deliver them out of
 * order; the handler always sees them in the order they were sent.
 */
export class Channel {
  #handler;
  #id = null;
  #next = 0;
  #early = new Map();
  #count = -1;
  #closed = false;

  constructor(onmessage) {
    this.#handler = typeof onmessage === 'function' ? onmessage : null;
    const b = bridge();
    if (b) {
      this.#id = b.channel(
        (index, message) => this.#receive(index, message),
        (count) => this.#end(count),
      );
    }
  }

  get id() {
    return this.#id;
  }

  get onmessage() {
    return this.#handler;
  }

  set onmessage(fn) {
    this.#handler = typeof fn === 'function' ? fn : null;
  }

  // How a channel travels inside a command's JSON arguments.
  toJSON() {
    return { __channel: this.#id };
  }

  #receive(index, message) {
    if (this.#closed || !Number.isInteger(index) || index < this.#next) return;
    if (this.#count >= 0 && index >= this.#count) return;
    this.#early.set(index, message);
    while (this.#early.has(this.#next)) {
      const msg = this.#early.get(this.#next);
      this.#early.delete(this.#next);
      this.#next += 1;
      this.#deliver(msg);
    }
    this.#maybeClose();
  }

  #end(count) {
    if (this.#closed) return;
    this.#count = Number.isInteger(count) && count >= 0 ? count : this.#next;
    for (const index of this.#early.keys()) {
      if (index >= this.#count) this.#early.delete(index);
    }
    this.#maybeClose();
  }

  #deliver(msg) {
    const fn = this.#handler;
    if (!fn) return;
    try {
      fn(msg);
    } catch (err) {
      // A faulty handler must not stall the stream; report it on its own.
      queueMicrotask(() => {
        throw err;
      });
    }
  }

  #maybeClose() {
    if (this.#count < 0 || this.#next < this.#count) return;
    this.#closed = true;
    this.#early.clear();
    const b = bridge();
    if (b && this.#id !== null) {
      try {
        b.dropChannel(this.#id);
      } catch {
        // the window is going away; nothing left to forget
      }
    }
  }
}

let info = null;

/** Reads the back end's file-system information once and keeps it. */
export async function loadNativeInfo() {
  const answer = await (takeEarly('fs_info') ?? invoke('fs_info'));
  info = answer;
  globalThis.performance?.mark?.('torvane:native-info');
  return answer;
}

/** The cached file-system information, or null before it is loaded. */
export function nativeInfo() {
  return info;
}

// Operation ids start at a random point so ids of an earlier page load that
// the back end may still hold are unlikely to be reused.
let opCounter = Math.floor(Math.random() * 1000000);

/** The next operation id for a cancellable command. */
export function newOp() {
  opCounter = (opCounter + 1) % 2000000000;
  return opCounter;
}

/**
 * Awaits an already started command while polling the user's cancel test
 * every 100 ms; the first time it answers true, one fs_cancel goes out.
 * The command's own outcome is what the caller sees.
 */
export async function cancellable(op, isCancelled, call) {
  let timer = null;
  let done = false; // guards against a tick already queued when the timer stops
  const stop = () => {
    done = true;
    if (timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
  if (typeof isCancelled === 'function') {
    timer = setInterval(() => {
      if (done) return;
      let yes = false;
      try {
        yes = !!isCancelled();
      } catch {
        yes = false;
      }
      if (!yes) return;
      stop();
      invoke('fs_cancel', { op }).catch(() => {});
    }, 100);
  }
  try {
    return await call;
  } finally {
    stop();
  }
}

const native = Object.freeze({
  Channel,
  cancellable,
  giveLines,
  giveText,
  invoke,
  isNative,
  loadNativeInfo,
  nativeInfo,
  newOp,
  sendsLines,
  sendsText,
});
export { native };
export default native;
