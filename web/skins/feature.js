// The skin methods of the controller: choosing, toggling and showing the skin
// in force in the top bar.

import * as skins from './controller.js';
import { currentSkinId, onSkinApplied } from './engine.js';

export const feature = {
  name: 'skins',
  requires: ['workbench'],
  methods: {
    refreshSkinLabel() {
      skins.refreshSkinLabel(this);
    },

    refreshThemeButton() {
      const state = skins.refreshThemeBtn(this);
      if (state) this.emit('theme-icon', state.icon);
    },

    /** Applies and stores a skin by id; answers a promise that settles once it is on the page. */
    setSkin(id) {
      const applied = skins.setSkin(this, id);
      this.refreshSkinLabel();
      this.refreshThemeButton();
      return applied;
    },

    /** Switches between the default dark and bright skins. */
    toggleTheme() {
      const state = skins.toggleTheme(this);
      if (state) this.emit('theme-icon', state.icon);
    },

    /** The skin picker dialog. */
    chooseSkin() {
      return skins.skinPicker(this);
    },
  },
  install(app) {
    // Every skin put on the page, previews included, reaches the features as an event.
    app.addDisposer(onSkinApplied((skin) => app.emit('skin-applied', skin)));
    app.addSettings({ skin: { get: () => currentSkinId(), set: (id) => app.setSkin(id) } });
    app.addCommands({
      skin: () => app.chooseSkin(),
      'theme.toggle': () => app.toggleTheme(),
    });
    app.onStart('layout', () => {
      app.refreshSkinLabel();
      app.refreshThemeButton();
    });
  },
};
