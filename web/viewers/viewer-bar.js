// The paging controls both read-only viewers show in their bar: first,
// previous, next and last page, and the 0–1,000 position slider.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { sliderOffset } from './hugefile.js';
import { icon } from '../ui/icons.js';

export function barButton(text, title, cls = 'btn hv-btn') {
  return makeElement('button', { cls, text, attrs: { type: 'button', title, 'aria-label': title } });
}

/** A bar button that shows one of the drawn arrows (`icon`). */
export function iconButton(name, title) {
  return makeElement('button', { cls: 'btn hv-btn', attrs: { type: 'button', title, 'aria-label': title } }, icon(name, 'hv-icon'));
}

/**
 * The page buttons and the slider of a viewer with first/prev/next/last,
 * jumpTo(offset), guard(fn) and src.size; answers {group, slider}.
 */
export function pagingControls(viewer) {
  const steps = [
    ['first', translate('Start of the file'), () => viewer.first()],
    ['prev', translate('Previous page (Alt+PageUp)'), () => viewer.prev()],
    ['next', translate('Next page (Alt+PageDown)'), () => viewer.next()],
    ['last', translate('End of the file'), () => viewer.last()],
  ];
  const buttons = steps.map(([icon, title, run]) => {
    const b = iconButton(icon, title);
    b.addEventListener('click', () => viewer.guard(run));
    return b;
  });
  const slider = makeElement('input', {
    cls: 'hv-slider',
    attrs: {
      type: 'range',
      min: '0',
      max: '1000',
      step: '1',
      value: '0',
      title: translate('Position in the file'),
      'aria-label': translate('Position in the file'),
    },
  });
  slider.addEventListener('change', () => viewer.guard(() => viewer.jumpTo(sliderOffset(slider.value, viewer.src.size))));
  return { group: makeElement('span', { cls: 'hv-group' }, ...buttons), slider };
}
