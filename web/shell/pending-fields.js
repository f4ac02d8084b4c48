// Settings mirrors and state of features that are still being built. Each
// group moves into its feature's `install` when that feature lands, and this
// file shrinks until it is gone. Nothing here has behaviour of its own.

export const feature = {
  name: 'pending-fields',
  install(app) {
    // Skin gallery
    app.galleryFetch = null;
  },
};
