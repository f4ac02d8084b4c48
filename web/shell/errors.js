// How failures become texts for the user, and the silent cancel.

import { translate } from '../i18n/index.js';

/** Thrown when the user cancelled; callers catch it by name and stay silent. */
export class CancelError extends Error {
  constructor() {
    super('Cancelled');
    this.name = 'CancelError';
  }
}

function isDomException(err) {
  return typeof DOMException !== 'undefined' && err instanceof DOMException;
}

/** The text an error toast shows for a failure of any kind. */
export function errorText(err) {
  if (isDomException(err)) return `${err.name}: ${err.message}`;
  if (err instanceof Error) return translate(err.message);
  return translate(String(err));
}
