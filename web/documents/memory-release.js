// Giving back the memory of closed documents. The web engine collects its
// older objects only when it sees a need, so an editor that was closed
// stays resident until then; once a run of closing ends, the window is
// asked (through the byte extension the desktop window puts on the page)
// to collect and give the freed heap back.

/** How long a run of closing tabs must pause before the collection. */
export const RELEASE_AFTER_MS = 1500;

export class MemoryRelease {
  #timer = 0;
  #ask;

  /** `ask` runs the collection (the desktop window's by default). */
  constructor(ask = () => globalThis.__TORVANE_BYTES__?.releaseMemory?.()) {
    this.#ask = ask;
  }

  /** A document let go: the collection comes once no other follows for a while. */
  soon() {
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = 0;
      Promise.resolve()
        .then(this.#ask)
        .catch(() => {});
    }, RELEASE_AFTER_MS);
  }

  dispose() {
    clearTimeout(this.#timer);
    this.#timer = 0;
  }
}
