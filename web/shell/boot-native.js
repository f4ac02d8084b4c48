// The page's first script, built on its own ahead of the main one: the
// commands every start sends are asked for while the rest of the page
// loads, so their answers are there when the start needs them. The entry
// imports it too, for a page served without the build.
import { askEarly } from './early.js';

askEarly(['fs_info', 'cli_args']);

// When each file the page asked for up front has come in, for the start-up
// bench: "torvane:in-style", "-fonts", "-chunks" and "-main" (the main
// script, through its own modulepreload), once per file.
function markArrivals() {
  if (globalThis[Symbol.for('torvane.arrival-marks')]) return;
  globalThis[Symbol.for('torvane.arrival-marks')] = true;
  const kind = (link) => {
    if (link.rel === 'stylesheet') return 'style';
    if (link.rel === 'preload') return link.as === 'font' ? 'fonts' : null;
    if (link.rel !== 'modulepreload') return null;
    return /\/index\.js$/.test(link.href) ? 'main' : 'chunks';
  };
  globalThis.document?.addEventListener(
    'load',
    (event) => {
      const name = event.target instanceof HTMLLinkElement ? kind(event.target) : null;
      if (name) globalThis.performance?.mark?.(`torvane:in-${name}`);
    },
    true,
  );
}

markArrivals();
