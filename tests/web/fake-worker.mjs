// A worker as the page has one, for page modules that hand work to a
// worker: messages are copied (what a message lists is handed over) and
// come in later tasks. `run(data, post)` is the worker's script, given the
// copied message; a `broken` worker cannot run its script and reports an
// error instead. `made` lists the workers made, to see which were ended.
export function fakeWorkers(run, { broken = false } = {}) {
  const made = [];
  const create = () => {
    const w = {
      onmessage: null,
      onerror: null,
      ended: false,
      postMessage(message) {
        const data = structuredClone(message);
        setTimeout(async () => {
          if (broken) return w.onerror?.({ preventDefault() {} });
          await run(data, (m, give = []) => {
            const copy = structuredClone(m, { transfer: give });
            setTimeout(() => !w.ended && w.onmessage?.({ data: copy }), 0);
          });
        }, 0);
      },
      terminate() {
        w.ended = true;
      },
    };
    made.push(w);
    return w;
  };
  return { create, made };
}
