// Settings mirrors and state of features that are still being built. Each
// group moves into its feature's `install` when that feature lands, and this
// file shrinks until it is gone. Nothing here has behaviour of its own.

import { getSetting, getNumberSetting } from './settings.js';

export const feature = {
  name: 'pending-fields',
  install(app) {
    // Session, backups and history
    app.sessionOn = getSetting('sessionRestore') !== false;
    app.store = app.services.store ?? null;
    app.run = '';
    app.changeCount = 0;
    app.written = new Map();
    app.restoredKeys = new Set();
    app.adoptedKeys = new Set();
    app.sessionReady = false;
    app.sessionTimer = 0;
    app.sessionSaving = null;

    // Files, disk and autosave
    app.autoReload = getSetting('autoReload') !== false;
    app.autosaveMinutes = getNumberSetting('autosaveMinutes');
    app.autosaveOnBlur = getSetting('autosaveOnBlur') === true;
    app.autosaveTimer = 0;
    app.checkingDisk = false;
    app.diskTimer = 0;
    app.changedSoon = new Set();
    app.changedTimer = 0;
    app.watchSyncTimer = 0;
    app.watchedKey = '';
    app.nativeWatch = false;

    // Language servers
    app.lspOn = getSetting('lspOn') === true;
    app.lspClients = new Map();
    app.lspStarting = new Map();
    app.lspDocState = new Map();
    app.lspUris = new Map();
    app.lspTransport = null;
  },
};
