// The progress dialog of long operations: a file line, a main bar, a slim
// bar for the item count and an info line. Drawing is limited to one update
// per 40 ms so a flood of progress messages does not stall the page.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from './dialogs.js';
import { formatCount } from './format.js';

export const DRAW_INTERVAL_MS = 40;

/** Answers true when an update may be drawn now, remembering when it was. */
export function makeDrawGate(interval = DRAW_INTERVAL_MS, now = () => performance.now()) {
  let last = null;
  return () => {
    const t = now();
    if (last !== null && t - last < interval) return false;
    last = t;
    return true;
  };
}

function share(part, whole) {
  if (!whole || !Number.isFinite(part) || !Number.isFinite(whole) || whole <= 0) return 0;
  return Math.max(0, Math.min(100, (part / whole) * 100));
}

/** What one progress record draws: bar widths in percent and the info line. */
export function progressView(p = {}) {
  const done = Number(p.done) || 0;
  const total = Number(p.total) || 0;
  const main = p.bytesTotal ? share(Number(p.bytesDone) || 0, Number(p.bytesTotal)) : total ? share(done, total) : 0;
  let info = translate('{done} / {total} items', { done, total });
  if (p.bytesTotal) {
    info += '  -  ' + translate('{done} / {total} bytes', { done: formatCount(p.bytesDone || 0), total: formatCount(p.bytesTotal) });
  }
  return { file: p.file ?? '', main, slim: share(done, total), info };
}

export function showProgress(title, cancellable = true) {
  const fileEl = makeElement('div', { cls: 'prog-file', text: translate('Preparing...') });
  const mainFill = makeElement('div', { cls: 'bar-fill' });
  const slimFill = makeElement('div', { cls: 'bar-fill thin' });
  const infoEl = makeElement('div', { cls: 'muted prog-info' });
  const body = makeElement('div', {}, fileEl, makeElement('div', { cls: 'bar' }, mainFill), makeElement('div', { cls: 'bar slim' }, slimFill), infoEl);
  mainFill.style.width = '0%';
  slimFill.style.width = '0%';

  let closed = false;
  const dialog = showDialog(title, body, {
    cls: 'wide-ish',
    closeX: cancellable,
    buttons: cancellable ? [{ label: translate('Cancel (Esc)'), value: null, primary: true }] : [],
  });
  dialog.then(() => {
    closed = true;
  });
  const gate = makeDrawGate();

  return {
    update(progress) {
      if (closed || !gate()) return;
      const view = progressView(progress || {});
      fileEl.textContent = String(view.file);
      mainFill.style.width = `${view.main}%`;
      slimFill.style.width = `${view.slim}%`;
      infoEl.textContent = view.info;
    },
    text(line) {
      fileEl.textContent = String(line ?? '');
    },
    close() {
      closed = true;
      dialog.close(null);
    },
    cancelled() {
      return closed;
    },
  };
}
