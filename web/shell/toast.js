// The controller's one toast: a new message replaces the old one and
// restarts its timer; errors stay twice as long.

export const TOAST_MS = 3500;
export const ERROR_TOAST_MS = 7000;

export function toastDuration(kind) {
  return kind === 'error' ? ERROR_TOAST_MS : TOAST_MS;
}

/**
 * Shows a message in the toast element. `state.toastTimer` holds the timer
 * of the toast on screen; it is cleared and replaced.
 */
export function showToast(el, state, message, kind = 'info') {
  if (!el) return;
  el.textContent = String(message);
  el.className = `toast show ${kind}`;
  if (state.toastTimer) clearTimeout(state.toastTimer);
  state.toastTimer = setTimeout(() => {
    state.toastTimer = 0;
    el.classList.remove('show');
  }, toastDuration(kind));
}
