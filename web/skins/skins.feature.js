// The skin in force: choosing, toggling and showing it in the top bar.

import * as skins from './controller.js';
import { currentSkinId, onSkinApplied } from './engine.js';

/** The skin choice and the top bar's skin label and theme button. */
class Skins {
  #ctx;
  #unwatch;

  constructor(ctx) {
    this.#ctx = ctx;
    // Every skin put on the page, previews included, reaches the features as an event.
    this.#unwatch = onSkinApplied((skin) => ctx.emit('skin-applied', skin));
  }

  // What the skin functions read: the top bar's label and button, and the views.
  get #bar() {
    const ctx = this.#ctx;
    return { skinLabel: ctx.shell.skinLabel, themeBtn: ctx.shell.themeBtn, workbench: ctx.workbench };
  }

  refreshSkinLabel() {
    skins.refreshSkinLabel(this.#bar);
  }

  refreshThemeButton() {
    const state = skins.refreshThemeBtn(this.#bar);
    if (state) this.#ctx.emit('theme-icon', state.icon);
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
    const state = skins.toggleTheme(this.#bar);
    if (state) this.#ctx.emit('theme-icon', state.icon);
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
  start: (skin) => ({
    layout: () => {
      skin.refreshSkinLabel();
      skin.refreshThemeButton();
    },
  }),
};
