// Settings mirrors and state of features that are still being built. Each
// group moves into its feature's `install` when that feature lands, and this
// file shrinks until it is gone. Nothing here has behaviour of its own.

import { getSetting, getNumberSetting } from './settings.js';

function textList(value) {
  return Array.isArray(value) ? value.filter((v) => typeof v === 'string') : [];
}

export const feature = {
  name: 'pending-fields',
  install(app) {
    // Session, backups and history
    app.sessionOn = getSetting('sessionRestore') !== false;
    app.store = app.services.store ?? null;
    app.history = app.services.history ?? null;
    app.run = '';
    app.changeCount = 0;
    app.written = new Map();
    app.restoredKeys = new Set();
    app.adoptedKeys = new Set();
    app.sessionReady = false;
    app.sessionTimer = 0;
    app.sessionSaving = null;
    app.historyOn = getSetting('historyOn') !== false;
    app.historyPerFile = getNumberSetting('historyPerFile');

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
    app.ecOn = getSetting('editorConfig') !== false;
    app.ecBatch = null;

    // Workspace, outline, preview and compare
    app.ws = null;
    app.wsWidth = getNumberSetting('wsWidth', 160, 600);
    app.wsIndex = [];
    app.wsPanel = null;
    app.wsPaneOn = getSetting('workspacePane') !== false;
    app.onWindowResize = null;
    app.outlineOn = getSetting('outline') === true;
    app.outlinePanel = null;
    app.outlineCache = new Map();
    app.outlineTimer = 0;
    app.outlineClose = null;
    app.breadcrumbsOn = getSetting('breadcrumbs') !== false;
    app.preview = null;
    app.previewFit = null;
    app.cmp = null;

    // Search
    app.searchBar = null;
    app.searchMatches = [];
    app.searchIndex = 0;
    app.findPanel = null;
    app.fifHeight = getNumberSetting('fifHeight');
    app.fifFs = null;
    app.openDocOfFile = null;
    app.lastFif = null;
    app.fifHistory = textList(getSetting('fifHistory'));

    // Bars
    app.gitState = new Map();
    app.gitTimers = new Map();

    // Minimap (the other editor preferences belong to the editor feature)
    app.minimapOn = getSetting('minimap') !== false;
    app.minimapWidth = getNumberSetting('minimapWidth', 60, Infinity);

    // Snippets
    const snippets = getSetting('snippets');
    app.userSnippets = snippets && typeof snippets === 'object' && !Array.isArray(snippets) ? snippets : {};
    app.snippetStops = null;
    app.snippetIndex = -1;

    // Spelling
    app.spellOn = getSetting('spellOn') === true;
    app.spellWords = textList(getSetting('spellWords'));
    app.spellIgnored = new Set();
    app.spellDict = null;
    app.spellLoading = null;
    app.spellErrorShown = false;
    app.spellLoad = null;

    // Skin gallery
    app.galleryFetch = null;
  },
};
