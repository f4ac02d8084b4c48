// The first cycle of a directed graph (a Map of node -> Set of nodes), as
// the path that closes it (first node repeated at the end), or null: the
// walk the page uses for its features' `requires`, over the nodes in name
// order.
import { requiresCycle } from '../../web/shell/feature.js';

export function findCycle(edges) {
  const nodes = [...edges.keys()].sort().map((name) => ({ name, requires: [...edges.get(name)] }));
  return requiresCycle(nodes);
}
