// Code that the first screen does not need lives in a chunk of its own and
// is read on first use: `lazy(() => import('./x.js'), 'x')` answers a
// function that loads the chunk once and then answers it at once. A failed
// load is tried again on the next use; a load under way counts as the page's
// pending work, so `idle` waits for it.
import { track } from './pending.js';

export function lazy(load, what) {
  let chunk = null;
  return () => {
    if (!chunk) {
      chunk = track(load(), what).catch((err) => {
        chunk = null;
        throw err;
      });
    }
    return chunk;
  };
}
