// The engine factory. The map names every engine the page can build; an id
// that is not in the map gets the default engine.

import { CmEditor } from './cm/editor.js';

/** Engine id -> engine class; every class takes (host, options). */
export const ENGINES = {
  cm6: CmEditor,
};

/** The engine id new documents get when nothing else is chosen. */
export const DEFAULT_ENGINE = 'cm6';

/**
 * A new engine of the given kind, built with the preferences. The engine
 * does not attach itself: the caller places its `el`.
 * @param {string} engineId "cm6" or "classic"
 * @param {Element|null} host
 * @param {import('./interface.js').EditorOptions} [options]
 */
export function createEditor(engineId, host, options = {}) {
  const Engine = Object.prototype.hasOwnProperty.call(ENGINES, engineId) ? ENGINES[engineId] : ENGINES[DEFAULT_ENGINE];
  return new Engine(host, options);
}
