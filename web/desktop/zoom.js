// The window zoom: the whole page grows or shrinks in fixed steps, like a
// browser's zoom, and the factor is remembered. The editor font size is a
// separate setting of the controller.

import { getSetting, setSetting } from '../shell/settings.js';
import { invoke, isNative } from '../shell/native.js';

export const ZOOM_STEPS = Object.freeze([0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3]);
const MIN = ZOOM_STEPS[0];
const MAX = ZOOM_STEPS[ZOOM_STEPS.length - 1];
// A factor this close to a step counts as sitting on it.
const TOLERANCE = 0.001;

/** Not a number, or 0 and less, is 1; otherwise only the limits apply. */
export function clampZoom(value) {
  const n = typeof value === 'number' ? value : Number.NaN;
  if (!Number.isFinite(n) || n <= 0) return 1;
  return Math.min(MAX, Math.max(MIN, n));
}

/** The neighbouring step up (direction > 0) or down from a factor. */
export function nextZoomStep(factor, direction) {
  if (direction > 0) return ZOOM_STEPS.find((s) => s > factor + TOLERANCE) ?? MAX;
  for (let i = ZOOM_STEPS.length - 1; i >= 0; i--) if (ZOOM_STEPS[i] < factor - TOLERANCE) return ZOOM_STEPS[i];
  return MIN;
}

let current = clampZoom(getSetting('zoom', 1));
const listeners = new Set();

export function currentZoom() {
  return current;
}

export function zoomLabel(factor = current) {
  return `${Math.round(factor * 100)}%`;
}

export function onZoom(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function cssZoom(factor) {
  const root = document.documentElement;
  if (factor === 1) root.style.removeProperty('zoom');
  else root.style.zoom = String(factor);
}

// The desktop's web view zooms itself (text stays crisp); the plain page and a
// failing web view fall back to CSS zoom on the root element.
async function applyZoom(factor) {
  if (isNative()) {
    try {
      await invoke('plugin:webview|set_webview_zoom', { value: factor });
      document.documentElement.style.removeProperty('zoom');
      return;
    } catch {
      // fall through to CSS zoom
    }
  }
  cssZoom(factor);
}

export async function setWindowZoom(factor) {
  current = clampZoom(factor);
  setSetting('zoom', current);
  await applyZoom(current);
  for (const fn of [...listeners]) fn(current);
  window.dispatchEvent(new Event('resize'));
}

export const zoomIn = () => setWindowZoom(nextZoomStep(current, 1));
export const zoomOut = () => setWindowZoom(nextZoomStep(current, -1));
export const zoomReset = () => setWindowZoom(1);

/** Ctrl+wheel up zooms in; any other Ctrl+wheel movement zooms out. */
export function wheelZoomDirection(e) {
  if (!e.ctrlKey) return 0;
  return e.deltaY < 0 ? 1 : -1;
}

let wheelInstalled = false;

/** Applies the stored factor once and installs the Ctrl+wheel handler. */
export async function initZoom() {
  if (!wheelInstalled) {
    wheelInstalled = true;
    window.addEventListener(
      'wheel',
      (e) => {
        const direction = wheelZoomDirection(e);
        if (!direction) return;
        e.preventDefault();
        if (direction > 0) zoomIn();
        else zoomOut();
      },
      { passive: false },
    );
  }
  if (current !== 1) await applyZoom(current);
}
