// Slices of long work that take turns with the window's frames. A slice
// starts just after a frame has been drawn and only one slice runs between
// two frames: slices of different work (the colouring, the outline, the
// minimap, a document being built) queued together would otherwise run back
// to back before the window draws again. After a frame whose drawing took
// long (a document shown for the first time, say) the next slice waits one
// more frame, so that it and the drawing do not share the time between two
// frames. A page without frames (hidden, or no window at all) runs the
// slices on timers.

import { track } from './pending.js';

/** A frame whose drawing took longer than this gives the next frame to the window. */
export const HEAVY_FRAME_MS = 10;
/** At most this many frames in a row are given to the window before a slice runs. */
const MAX_SKIPS = 2;
/** A frame that has not come after this long is not waited for. */
const FRAME_WAIT_MS = 100;

const queue = [];
let frame = 0;
let fallback = 0;
let timer = 0;
let frameAt = -Infinity;
let skips = 0;

const hasFrames = () => typeof requestAnimationFrame === 'function' && !(typeof document !== 'undefined' && document.hidden);

/** Milliseconds since the last frame began (of the page's clock). */
export function sinceFrame() {
  return performance.now() - frameAt;
}

function ask() {
  if (frame || fallback || timer || !queue.length) return;
  if (!hasFrames()) {
    timer = setTimeout(turn, 0);
    return;
  }
  frame = requestAnimationFrame((t) => {
    frame = 0;
    clearTimeout(fallback);
    fallback = 0;
    frameAt = typeof t === 'number' && t <= performance.now() ? t : performance.now();
    timer = setTimeout(turn, 0);
  });
  fallback = setTimeout(() => {
    fallback = 0;
    cancelAnimationFrame(frame);
    frame = 0;
    frameAt = performance.now();
    skips = MAX_SKIPS;
    turn();
  }, FRAME_WAIT_MS);
}

function turn() {
  timer = 0;
  if (!queue.length) return;
  if (hasFrames() && skips < MAX_SKIPS && sinceFrame() > HEAVY_FRAME_MS) {
    skips += 1;
    ask();
    return;
  }
  skips = 0;
  const entry = queue.shift();
  try {
    entry.run();
  } finally {
    ask();
  }
}

/**
 * Runs `fn` in the next turn after a frame; `what` names the work for the
 * page's count of pending work. Answers a handle for `cancelFrameTurn`.
 */
export function inFrameTurn(fn, what = 'a slice of long work') {
  let settle;
  const entry = {
    run: () => {
      try {
        fn();
      } finally {
        settle();
      }
    },
    cancel: () => settle(),
  };
  track(new Promise((resolve) => (settle = resolve)), what);
  queue.push(entry);
  ask();
  return entry;
}

/** Takes a slice from `inFrameTurn` off the queue; a slice that ran or a null handle is let be. */
export function cancelFrameTurn(entry) {
  if (!entry) return;
  const at = queue.indexOf(entry);
  if (at < 0) return;
  queue.splice(at, 1);
  entry.cancel();
}

/** Resolves in the next turn after a frame. */
export function nextFrameTurn(what = 'a slice of long work') {
  return new Promise((resolve) => inFrameTurn(resolve, what));
}
