// Giving back the memory of closed documents. The web engine collects its
// older objects only when it sees a need, so an editor that was closed
// stays resident until then; once a run of closing ends, the window is
// asked (through the byte extension the desktop window puts on the page)
// to collect and give the freed heap back. The collector takes any word on
// the stack that looks like a reference for one, so a collection can keep
// what nothing holds any more: while a closed editor outlives the
// collection, another comes later, a few times at growing intervals.

/** How long a run of closing tabs must pause before the collection. */
export const RELEASE_AFTER_MS = 1500;
/** How many collections at most for one run of closing tabs. */
export const RELEASE_TRIES = 4;

export class MemoryRelease {
  #timer = 0;
  #ask;
  #tries = 0;
  // the editors let go that the collector has not freed yet
  #held = 0;
  #registry = null;

  /**
   * `ask` runs the collection (the desktop window's by default); `Registry`
   * tells when an editor let go is freed (the engine's FinalizationRegistry).
   */
  constructor(ask = () => globalThis.__TORVANE_BYTES__?.releaseMemory?.(), Registry = globalThis.FinalizationRegistry) {
    this.#ask = ask;
    if (typeof Registry === 'function') this.#registry = new Registry(() => (this.#held = Math.max(0, this.#held - 1)));
  }

  /** A document let go (`held`, its editor): the collection comes once no other follows for a while. */
  soon(held) {
    if (held && typeof held === 'object' && this.#registry) {
      this.#registry.register(held, 0);
      this.#held++;
    }
    this.#tries = 0;
    this.#arm(RELEASE_AFTER_MS, false);
  }

  #arm(ms, again) {
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = 0;
      // Freed meanwhile, by the engine's own collector.
      if (again && this.#held === 0) return;
      this.#tries++;
      Promise.resolve()
        .then(this.#ask)
        .catch(() => {})
        .then(() => {
          // What the collection freed is counted in a task of its own.
          this.#timer = setTimeout(() => {
            this.#timer = 0;
            if (this.#held > 0 && this.#tries < RELEASE_TRIES) this.#arm(ms * 2, true);
          }, 0);
        });
    }, ms);
  }

  dispose() {
    clearTimeout(this.#timer);
    this.#timer = 0;
    this.#tries = RELEASE_TRIES;
  }
}
