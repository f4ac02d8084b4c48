// The skin in force: choosing, toggling and showing it in the top bar.

import * as skins from './controller.js';
import { currentSkinId, onSkinApplied } from './engine.js';
import { makeElement } from '../ui/dom.js';

/** The skin choice and the top bar's skin label; the theme button is told the skin's state. */
class Skins {
  #ctx;
  #unwatch;
  #label = null;

  constructor(ctx) {
    this.#ctx = ctx;
    // Every skin put on the page, previews included, reaches the features as an event.
    this.#unwatch = onSkinApplied((skin) => ctx.emit('skin-applied', skin));
  }

  // The top bar's label of the skin in force, made on first use.
  get #skinLabel() {
    return (this.#label ??= makeElement('span', { cls: 'skin-label muted' }));
  }

  /** Where the skin's label goes on the page. */
  parts() {
    return [{ place: 'top-right', order: 10, el: this.#skinLabel }];
  }

  // What the skin functions read: the top bar's label and the views.
  get #bar() {
    return { skinLabel: this.#skinLabel, workbench: this.#ctx.workbench };
  }

  refreshSkinLabel() {
    skins.refreshSkinLabel(this.#bar);
  }

  refreshThemeButton() {
    this.#ctx.emit('theme-state', skins.themeButtonState());
  }

  /** Applies and stores a skin by id; answers a promise that settles once it is on the page. */
  setSkin(id) {
    const applied = skins.setSkin(this.#bar, id);
    this.refreshSkinLabel();
    this.refreshThemeButton();
    return applied;
  }

  /** Switches between the default dark and bright skins. */
  toggleTheme() {
    skins.toggleTheme(this.#bar);
    this.refreshThemeButton();
  }

  /** The skin picker dialog. */
  chooseSkin() {
    return skins.skinPicker({
      setSkin: (id) => this.setSkin(id),
      refreshSkinLabel: () => this.refreshSkinLabel(),
      refreshThemeButton: () => this.refreshThemeButton(),
      // the picker's one event: the design or export it asks for
      emit: (_, after) => this.#ctx.emit('skin-work', after),
    });
  }

  dispose() {
    this.#unwatch();
  }
}

export const feature = {
  name: 'skins',
  requires: ['workbench'],
  create: (ctx) => new Skins(ctx),
  settings: (skin) => ({ skin: { get: () => currentSkinId(), set: (id) => skin.setSkin(id) } }),
  commands: (skin) => ({
    skin: () => skin.chooseSkin(),
    'theme.toggle': () => skin.toggleTheme(),
  }),
  parts: (skin) => skin.parts(),
  start: (skin) => ({
    layout: () => {
      skin.refreshSkinLabel();
      skin.refreshThemeButton();
    },
  }),
};
