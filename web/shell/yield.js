// Giving the page back to its event loop between slices of long work.

import { track } from './pending.js';

/** Yields to the event loop without the 4 ms clamp of nested timers; `what` names the work that waits. */
export function yieldToLoop(what = 'a slice of long work') {
  if (typeof MessageChannel === 'function') {
    const turn = new Promise((resolve) => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => {
        ch.port1.close();
        resolve();
      };
      ch.port2.postMessage(0);
    });
    return track(turn, what);
  }
  return track(new Promise((resolve) => setTimeout(resolve, 0)), what);
}
