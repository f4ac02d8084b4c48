// Commands whose answers every start needs and that depend on nothing the
// page does are asked for by the page's first, small script, while the main
// script still loads; the start takes their answers from here. The two
// scripts are built apart, so the answers wait in one slot of the window.

const SLOT = Symbol.for('torvane.early-answers');

/** Sends each command once, now, when the desktop bridge is there. */
export function askEarly(commands) {
  const bridge = globalThis.window?.__TORVANE__;
  if (!bridge) return;
  const asked = (globalThis[SLOT] ??= new Map());
  for (const cmd of commands) {
    if (asked.has(cmd)) continue;
    const answer = Promise.resolve().then(() => bridge.invoke(cmd, {}, {}));
    answer.then(
      () => {
        if (!globalThis.performance?.getEntriesByName?.('torvane:first-answer').length) {
          globalThis.performance?.mark?.('torvane:first-answer');
        }
      },
      () => {},
    );
    asked.set(cmd, answer);
  }
}

/** The answer `askEarly` asked for, once; null when it was not asked. */
export function takeEarly(cmd) {
  const asked = globalThis[SLOT];
  const answer = asked?.get(cmd) ?? null;
  asked?.delete(cmd);
  return answer;
}
