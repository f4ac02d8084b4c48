// Small drawn icons in the text colour, for the places that would otherwise
// show arrows, boxes or other symbols as characters. The interface fonts have
// none of them, and the first such character drawn in a style sends the web
// view through every font on the system for one that has it: 35-150 ms, often
// in the middle of a first open.

const SVG = 'http://www.w3.org/2000/svg';

// Shapes on a 16 by 16 grid: filled shapes, or lines where LINE is given.
const LINE = { fill: 'none', stroke: 'currentColor', 'stroke-width': '1.6', 'stroke-linecap': 'round', 'stroke-linejoin': 'round' };
const SHAPES = {
  first: [['path', { d: 'M2.5 3.5v9M14 8H4.5M8 4.5 4.5 8 8 11.5', ...LINE }]],
  prev: [['path', { d: 'M12.5 2v12L2.5 8z' }]],
  next: [['path', { d: 'M3.5 2v12l10-6z' }]],
  last: [['path', { d: 'M13.5 3.5v9M2 8h9.5M8 4.5l3.5 3.5L8 11.5', ...LINE }]],
  up: [['path', { d: 'M2 12.5h12L8 2.5z' }]],
  down: [['path', { d: 'M2 3.5h12l-6 10z' }]],
  // A folder with a plus, a circle of arrow, a box with a minus.
  'new-folder': [['path', { d: 'M2 4.5h4l1.5 1.5H14v7.5H2zM8 8v4M6 10h4', ...LINE }]],
  refresh: [['path', { d: 'M13 8a5 5 0 1 1-1.5-3.6M13 2.5v3h-3', ...LINE }]],
  'collapse-all': [['path', { d: 'M2.5 2.5h11v11h-11zM5.5 8h5', ...LINE }]],
};

/** One of the icons above by name, as an SVG element sized by the `cls` given. */
export function icon(name, cls) {
  const svg = document.createElementNS(SVG, 'svg');
  for (const [key, value] of Object.entries({ class: cls, viewBox: '0 0 16 16', fill: 'currentColor', 'aria-hidden': 'true' })) {
    svg.setAttribute(key, value);
  }
  for (const [tag, attrs] of SHAPES[name] || []) {
    const part = document.createElementNS(SVG, tag);
    for (const [key, value] of Object.entries(attrs)) part.setAttribute(key, value);
    svg.append(part);
  }
  return svg;
}
