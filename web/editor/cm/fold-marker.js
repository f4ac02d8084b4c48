// The fold gutter's marker: the shared drawn triangle, so the first code file
// shown does not send the web view looking for a font with a triangle in it.
import { translate } from '../../i18n/index.js';
import { twisty } from '../../ui/twisty.js';

export function foldMarker(open) {
  const marker = twisty(open, 'cm-fold-marker');
  marker.title = translate(open ? 'Fold block' : 'Unfold block');
  return marker;
}
