// A tab strip that holds more tabs than it shows says so: its "data-more"
// attribute names the sides with hidden tabs ("left", "right" or both), and
// the style sheet fades those edges. It follows scrolling, resizing and tabs
// coming and going.

/**
 * The sides of a strip that hide tabs: "left" when the first tab begins
 * before the strip's left edge, "right" when the last one ends after its
 * right edge (rectangles as getBoundingClientRect gives them).
 */
export function hiddenSides(box, first, last) {
  if (!first || !last) return '';
  const sides = [];
  // a fraction of a pixel of rounding is not a hidden tab
  if (first.left < box.left - 1) sides.push('left');
  if (last.right > box.right + 1) sides.push('right');
  return sides.join(' ');
}

/** Keeps `strip`'s "data-more" current; answers a function that stops it. */
export function watchTabOverflow(strip) {
  let frame = 0;
  const update = () => {
    frame = 0;
    const tabs = strip.children;
    const more = tabs.length ? hiddenSides(strip.getBoundingClientRect(), tabs[0].getBoundingClientRect(), tabs[tabs.length - 1].getBoundingClientRect()) : '';
    if (more) {
      if (strip.dataset.more !== more) strip.dataset.more = more;
    } else if ('more' in strip.dataset) delete strip.dataset.more;
  };
  const later = () => {
    if (!frame) frame = requestAnimationFrame(update);
  };
  strip.addEventListener('scroll', later, { passive: true });
  const resized = typeof ResizeObserver === 'function' ? new ResizeObserver(later) : null;
  resized?.observe(strip);
  const changed = typeof MutationObserver === 'function' ? new MutationObserver(later) : null;
  changed?.observe(strip, { childList: true, subtree: true, characterData: true });
  later();
  return () => {
    strip.removeEventListener('scroll', later);
    resized?.disconnect();
    changed?.disconnect();
    if (frame) cancelAnimationFrame(frame);
  };
}
