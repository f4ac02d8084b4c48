// The small triangle before something that opens and closes (a fold, a
// folder, a group of results), drawn by the style sheet rather than as a
// character: the interface and code fonts have no triangles, and the first
// such character drawn sends the web view through every font on the system
// for one that has it, 35-150 ms in the middle of a first open.
import { makeElement } from './dom.js';

/** A closed (pointing right) or open (pointing down) triangle in the text colour. */
export function twisty(open, cls = '') {
  return makeElement('span', { cls: `twisty ${open ? 'open' : 'closed'}${cls ? ' ' + cls : ''}`, attrs: { 'aria-hidden': 'true' } });
}
