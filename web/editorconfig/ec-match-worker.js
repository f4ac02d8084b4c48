// The EditorConfig matching worker: section globs come from files anyone can
// put in a cloned tree, and one that backtracks for ever costs only this
// worker, which the page ends when its time budget is spent.
import { editorConfigMatch } from './editorconfig.js';

self.onmessage = (event) => {
  const { id, globs, rel } = event.data || {};
  let matches;
  try {
    matches = (globs || []).map((g) => editorConfigMatch(g, rel));
  } catch {
    matches = (globs || []).map(() => false);
  }
  self.postMessage({ id, matches });
};

// Up: the page's time budget for the matching starts now.
self.postMessage({ up: true });
