// The arrows of the viewers' bars, drawn as small shapes in the text colour.
// The interface fonts have no arrow characters, and the first such character
// drawn at a size sends the engine through every font on the system for one
// that has it: 35-150 ms in the middle of a viewer's first open.

const SVG = 'http://www.w3.org/2000/svg';

// Shapes on a 16 by 16 grid: filled triangles, and an arrow against a bar
// for the ends of the file.
const LINE = { fill: 'none', stroke: 'currentColor', 'stroke-width': '1.6', 'stroke-linecap': 'round', 'stroke-linejoin': 'round' };
const SHAPES = {
  first: [['path', { d: 'M2.5 3.5v9M14 8H4.5M8 4.5 4.5 8 8 11.5', ...LINE }]],
  prev: [['path', { d: 'M12.5 2v12L2.5 8z' }]],
  next: [['path', { d: 'M3.5 2v12l10-6z' }]],
  last: [['path', { d: 'M13.5 3.5v9M2 8h9.5M8 4.5l3.5 3.5L8 11.5', ...LINE }]],
  up: [['path', { d: 'M2 12.5h12L8 2.5z' }]],
  down: [['path', { d: 'M2 3.5h12l-6 10z' }]],
};

/** One of the bar's arrows ("first", "prev", "next", "last", "up", "down") as an SVG element. */
export function barIcon(name) {
  const svg = document.createElementNS(SVG, 'svg');
  for (const [key, value] of Object.entries({ class: 'hv-icon', viewBox: '0 0 16 16', fill: 'currentColor', 'aria-hidden': 'true' })) {
    svg.setAttribute(key, value);
  }
  for (const [tag, attrs] of SHAPES[name] || []) {
    const part = document.createElementNS(SVG, tag);
    for (const [key, value] of Object.entries(attrs)) part.setAttribute(key, value);
    svg.append(part);
  }
  return svg;
}
