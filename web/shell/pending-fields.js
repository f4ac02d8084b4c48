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
    // History (the session and its backups belong to the session feature)
    app.history = app.services.history ?? null;
    app.historyOn = getSetting('historyOn') !== false;
    app.historyPerFile = getNumberSetting('historyPerFile');

    // EditorConfig (disk changes and autosave have their own features)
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

    // Minimap (the other editor preferences belong to the editor feature)
    app.minimapOn = getSetting('minimap') !== false;
    app.minimapWidth = getNumberSetting('minimapWidth', 60, Infinity);

    // Snippets
    const snippets = getSetting('snippets');
    app.userSnippets = snippets && typeof snippets === 'object' && !Array.isArray(snippets) ? snippets : {};
    app.snippetStops = null;
    app.snippetIndex = -1;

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
