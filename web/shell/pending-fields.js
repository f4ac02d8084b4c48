// Settings mirrors and state of features that are still being built. Each
// group moves into its feature's `install` when that feature lands, and this
// file shrinks until it is gone. Nothing here has behaviour of its own.

import { getSetting } from './settings.js';

export const feature = {
  name: 'pending-fields',
  install(app) {
    // Language servers
    app.lspOn = getSetting('lspOn') === true;
    app.lspClients = new Map();
    app.lspStarting = new Map();
    app.lspDocState = new Map();
    app.lspUris = new Map();
    app.lspTransport = null;

    // Skin gallery
    app.galleryFetch = null;
  },
};
