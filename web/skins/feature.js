// The skin methods of the controller: choosing, toggling and showing the skin
// in force in the top bar.

import * as skins from './controller.js';
import { currentSkinId, onSkinApplied } from './engine.js';

export const feature = {
  name: 'skins',
  methods: {
    refreshSkinLabel() {
      skins.refreshSkinLabel(this);
    },

    refreshThemeButton() {
      skins.refreshThemeBtn(this);
    },

    /** Applies and stores a skin by id. */
    setSkin(id) {
      skins.setSkin(this, id);
      this.refreshSkinLabel();
      this.refreshThemeButton();
      this.emit('skin-changed');
    },

    syncMinimapTheme() {
      skins.syncMinimapTheme(this);
    },

    /** Switches between the default dark and bright skins. */
    toggleTheme() {
      skins.toggleTheme(this);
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
