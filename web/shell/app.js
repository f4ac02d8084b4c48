// The application controller: one per page load, built on "#app" and
// started by `start`. It owns the documents, panes, commands, bars, settings
// mirrors and timers; feature modules add their methods to it.

import { applyStartupSkin } from '../skins/engine.js';
import * as skins from '../skins/controller.js';
import { currentLanguage, languageInfo } from '../i18n/index.js';
import { getSetting, getNumberSetting } from './settings.js';
import { isNative, loadNativeInfo, nativeInfo, invoke } from './native.js';
import { errorText } from './errors.js';
import { showToast } from './toast.js';
import { platformFromText } from './platform.js';
import { createShellElements, mountShell, showPortableBadge } from './app-layout.js';

function textList(value) {
  return Array.isArray(value) ? value.filter((v) => typeof v === 'string') : [];
}

export class EditorApp {
  constructor(root, services = {}) {
    // Documents and panes
    this.root = root;
    this.docs = [];
    this.active = null;
    this.seq = 1;
    this.panes = [];
    this.focusPane = 0;
    this.splitRatio = getNumberSetting('splitRatio', 0.15, 0.85);
    this.splitStacked = getSetting('splitStacked') === true;
    this.mru = [];
    this.cycling = null;
    this.cycleKeyUp = null;
    this.cycleKeyDown = null;
    this.endCycle = null;
    this.closed = [];
    this.lastSaved = new Map();
    this.savedMeta = new Map();
    this.opening = new Set();
    this.saving = new Set();

    // Session, backups and history
    this.sessionOn = getSetting('sessionRestore') !== false;
    this.store = services.store ?? this.createBackupStore();
    this.history = services.history ?? this.createHistoryStore();
    this.run = this.newRunId();
    this.changeCount = 0;
    this.written = new Map();
    this.restoredKeys = new Set();
    this.adoptedKeys = new Set();
    this.sessionReady = false;
    this.sessionTimer = 0;
    this.sessionSaving = null;
    this.historyOn = getSetting('historyOn') !== false;
    this.historyPerFile = getNumberSetting('historyPerFile');

    // Files, disk and autosave
    this.autoReload = getSetting('autoReload') !== false;
    this.autosaveMinutes = getNumberSetting('autosaveMinutes');
    this.autosaveOnBlur = getSetting('autosaveOnBlur') === true;
    this.autosaveTimer = 0;
    this.autosaveErrors = new Set();
    this.onBlurAutosave = () => {
      if (this.autosaveOnBlur) this.autosavePass();
    };
    this.checkingDisk = false;
    this.diskTimer = 0;
    this.changedSoon = new Set();
    this.changedTimer = 0;
    this.watchSyncTimer = 0;
    this.watchedKey = '';
    this.nativeWatch = false;
    this.onFocusCheck = () => this.checkDiskAndGit();
    this.newEncoding = getSetting('newEncoding');
    this.newEol = getSetting('newEol');
    this.ecOn = getSetting('editorConfig') !== false;
    this.ecBatch = null;
    this.recent = Array.isArray(getSetting('recent')) ? getSetting('recent') : [];

    // Workspace, outline, preview and compare
    this.ws = null;
    this.wsWidth = getNumberSetting('wsWidth', 160, 600);
    this.wsIndex = [];
    this.wsPanel = null;
    this.wsPaneOn = getSetting('workspacePane') !== false;
    this.onWindowResize = null;
    this.outlineOn = getSetting('outline') === true;
    this.outlinePanel = null;
    this.outlineCache = new Map();
    this.outlineTimer = 0;
    this.outlineClose = null;
    this.breadcrumbsOn = getSetting('breadcrumbs') !== false;
    this.preview = null;
    this.previewFit = null;
    this.cmp = null;

    // Search
    this.searchMatches = [];
    this.searchIndex = 0;
    this.fifHeight = getNumberSetting('fifHeight');
    this.fifFs = null;
    this.openDocOfFile = null;
    this.lastFif = null;
    this.fifHistory = textList(getSetting('fifHistory'));

    // Commands and keys
    this.commands = [];
    this.cmdById = new Map();
    this.keymap = null;
    this.keymapPreset = this.presetIdFor(getSetting('keymapPreset'));
    this.keyHandler = (e) => this.onKey(e);
    this.commandBar = null;
    this.commandBarOn = getSetting('commandBar') !== false;
    this.recording = null;
    this.lastMacro = Array.isArray(getSetting('macro')) ? getSetting('macro') : [];

    // Bars and toast; their elements are made with the others below.
    this.gitState = new Map();
    this.gitTimers = new Map();
    this.wordCounts = null;
    this.statsTimer = 0;
    this.toastTimer = 0;

    // Editor preferences
    this.fontSize = getNumberSetting('fontSize');
    this.tabWidth = Math.round(getNumberSetting('tabWidth', 1, 100));
    this.insertSpaces = getSetting('insertSpaces') === true;
    this.wordWrap = getSetting('wordWrap') === true;
    this.lineNumbers = getSetting('lineNumbers') !== false;
    this.showWhitespace = getSetting('showWhitespace') === true;
    this.minimapOn = getSetting('minimap') !== false;
    this.minimapWidth = getNumberSetting('minimapWidth', 60, Infinity);
    this.autocomplete = getSetting('autocomplete') !== false;
    this.engine = getSetting('editorEngine') === 'classic' ? 'classic' : 'cm6';

    // Snippets
    const snippets = getSetting('snippets');
    this.userSnippets = snippets && typeof snippets === 'object' && !Array.isArray(snippets) ? snippets : {};
    this.snippetStops = null;
    this.snippetIndex = -1;

    // Spelling
    this.spellOn = getSetting('spellOn') === true;
    this.spellWords = textList(getSetting('spellWords'));
    this.spellIgnored = new Set();
    this.spellDict = null;
    this.spellLoading = null;
    this.spellErrorShown = false;
    this.spellLoad = null;

    // Language servers
    this.lspOn = getSetting('lspOn') === true;
    this.lspClients = new Map();
    this.lspStarting = new Map();
    this.lspDocState = new Map();
    this.lspUris = new Map();
    this.lspTransport = null;

    // Tools
    this.tools = [];

    // Platform services for the tools, the workspace and the file dialog.
    this.sys = {
      native: isNative(),
      get platform() {
        return nativeInfo()?.platform;
      },
      fs: (drive) => this.nativeFs(drive),
      locate: async (path) => {
        try {
          const found = await invoke('fs_locate', { paths: [path] });
          return Array.isArray(found) && found.length ? found[0] : null;
        } catch {
          return null;
        }
      },
    };

    // Update check
    this.updateAsked = false;
    this.updateInfo = null;
    this.updateWarned = false;
    this.updateTimer = 0;
    this.galleryFetch = null;

    // Shut-down
    this.quitting = false;

    this.onBeforeUnload = (e) => {
      if (this.sessionOn) {
        this.saveSession();
        return;
      }
      if (this.docs.some((d) => d && d.dirty)) {
        e.preventDefault();
        e.returnValue = '';
      }
    };
    this.onPageHide = () => this.saveSession();

    createShellElements(this);
    this.buildPanes();
    this.searchBar = this.createSearchBar();
    this.findPanel = this.createFindPanel();
    this.tools = this.toolList(this.loadTools());
    this.buildCommands();
    this.commandBar = this.createCommandBar();
    this.rebuildKeymap();
  }

  /** The tab bar of the focused pane. */
  get tabbar() {
    return this.panes[this.focusPane]?.tabbar ?? null;
  }

  /** The editor host of the focused pane. */
  get editorHost() {
    return this.panes[this.focusPane]?.host ?? null;
  }

  /** The platform from the back end, or the browser's best guess. */
  platform() {
    const known = nativeInfo()?.platform;
    if (known) return known;
    const nav = globalThis.navigator;
    return platformFromText((nav && nav.platform) || (nav && nav.userAgent) || '');
  }

  toast(message, kind = 'info') {
    showToast(this.toastEl, this, message, kind);
  }

  async start() {
    const root = this.root;
    applyStartupSkin();
    this.initZoom();

    const lang = languageInfo(currentLanguage());
    // Dialogs live outside "#app", so the document root carries the language too.
    for (const el of [root, document.documentElement]) {
      el.setAttribute('lang', lang.code);
      el.classList.toggle('rtl-text', !!lang.rtl);
    }

    mountShell(this);

    this.statusWs.hidden = true;
    if (this.outlinePanel) this.outlineClose = () => this.toggleOutline(false);

    this.buildBars();

    for (const [index, pane] of this.panes.entries()) this.wirePane(pane, index);

    this.setupDivider();
    this.setupCompareBar();
    if (this.commandBar?.el) this.commandBar.el.hidden = !this.commandBarOn;
    this.layoutPanes();
    this.refreshSkinLabel();
    this.refreshThemeButton();

    if (isNative()) {
      try {
        await loadNativeInfo();
      } catch {
        // without the record the page behaves as in a browser
      }
    }
    showPortableBadge(this.statusPortable, nativeInfo());

    // The built-in tools depend on the platform, which is known only now.
    this.setTools(this.toolList(this.loadTools()), false);

    // Subscriptions are not awaited; an event sent before one stands is lost.
    this.listenNativeDrops();
    this.listenCliForwarding();
    Promise.resolve()
      .then(() => this.listenCloseRequest())
      .catch(() => {});

    document.addEventListener('keydown', this.keyHandler, true);
    window.addEventListener('beforeunload', this.onBeforeUnload);

    if (this.sessionOn) {
      try {
        await this.restoreSession();
      } catch (err) {
        this.toast(errorText(err), 'error');
      }
    }
    this.sessionReady = true;
    this.applyWorkspaceWidth();

    const workspace = getSetting('workspace');
    if (getSetting('workspaceReopen') !== false && this.isWorkspaceRecord(workspace)) {
      try {
        await this.setWorkspace(workspace, false);
      } catch {
        // a folder that is gone simply is not reopened
      }
    }

    this.statusWs.addEventListener('click', () => this.toggleWorkspacePane());
    this.setupWorkspaceGrip();

    await this.openCliFiles();
    if (this.docs.length === 0) this.newDoc();

    window.addEventListener('pagehide', this.onPageHide);
    this.startAutosave();
    window.addEventListener('blur', this.onBlurAutosave);
    this.watchDisk();
    Promise.resolve()
      .then(() => this.checkForUpdates())
      .catch(() => {});

    if (!root.hasAttribute('tabindex')) root.setAttribute('tabindex', '-1');
    root.focus();
  }

  stop() {
    clearTimeout(this.outlineTimer);
    if (this.cycling && typeof this.endCycle === 'function') this.endCycle();
    clearTimeout(this.sessionTimer);
    clearInterval(this.diskTimer);
    clearInterval(this.autosaveTimer);
    clearTimeout(this.statsTimer);
    clearTimeout(this.updateTimer);
    window.removeEventListener('focus', this.onFocusCheck);
    window.removeEventListener('blur', this.onBlurAutosave);
    if (this.onWindowResize) window.removeEventListener('resize', this.onWindowResize);
    document.removeEventListener('keydown', this.keyHandler, true);
    this.sessionReady = false;
  }

  // Tab bars scroll sideways under a plain mouse wheel.
  wirePane(pane, index) {
    if (pane.tabbar) {
      pane.tabbar.addEventListener(
        'wheel',
        (e) => {
          if (e.ctrlKey || Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
          pane.tabbar.scrollLeft += e.deltaY;
          e.preventDefault();
        },
        { passive: false },
      );
    }
    if (pane.el) pane.el.addEventListener('focusin', () => this.focusView(index));
    if (pane.host) {
      pane.host.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        this.showEditorMenu(e.clientX, e.clientY);
      });
    }
    this.setupMinimap(pane, index);
  }

  // ---------------------------------------------------------------------
  // Seams. Each method below is where a feature module plugs in; until it
  // does, the method does nothing (or gives the empty answer) so the start
  // sequence runs through in its final order.
  // ---------------------------------------------------------------------

  /** Backup store for unsaved text (session restore module). */
  createBackupStore() {
    return null;
  }

  /** Local-history store of saved versions (history module). */
  createHistoryStore() {
    return null;
  }

  /** Id of this page load, used in backup keys (session module). */
  newRunId() {
    return '';
  }

  /** A file layer for one back-end drive (page file layer). */
  nativeFs() {
    return null;
  }

  /** The preset id a stored preset name stands for (key-map presets). */
  presetIdFor(id) {
    return typeof id === 'string' ? id : 'torvane';
  }

  /** The find bar with its find, next, replace, replace-all and close callbacks. */
  createSearchBar() {
    return null;
  }

  /** The find-in-files results panel. */
  createFindPanel() {
    return null;
  }

  /** The user's tool list, or the built-in one of the platform. */
  loadTools() {
    return [];
  }

  // A loader that answers nothing keeps the list already in force.
  toolList(list) {
    return Array.isArray(list) ? list : this.tools;
  }

  /** Replaces the tool list and rebuilds commands and keys; `store` writes it. */
  setTools(tools, store = true) {
    void store;
    this.tools = Array.isArray(tools) ? tools : [];
    this.buildCommands();
    this.rebuildKeymap();
  }

  /** The command table. */
  buildCommands() {}

  /** The command bar in the status bar. */
  createCommandBar() {
    return null;
  }

  /** The key map from the preset and the user's overrides. */
  rebuildKeymap() {}

  /** The document key handler (capture phase). */
  onKey() {}

  /** Window zoom and the Ctrl+wheel handler. */
  initZoom() {}

  /** The two panes with their tab bars, breadcrumbs and editor hosts. */
  buildPanes() {}

  /** Menu bar, top-bar buttons and F-key bar. */
  buildBars() {}

  focusView() {}

  showEditorMenu() {}

  setupMinimap() {}

  setupDivider() {}

  setupCompareBar() {}

  layoutPanes() {}

  refreshSkinLabel() {
    skins.refreshSkinLabel(this);
  }

  refreshThemeButton() {
    skins.refreshThemeBtn(this);
  }

  /** Applies and stores a skin by id. */
  setSkin(id) {
    skins.setSkin(this, id);
    this.refreshSkinLabel();
    this.refreshThemeButton();
  }

  syncMinimapTheme() {
    skins.syncMinimapTheme(this);
  }

  /** Switches between the default dark and bright skins. */
  toggleTheme() {
    skins.toggleTheme(this);
  }

  /** The skin picker dialog. */
  chooseSkin() {
    return skins.skinPicker(this);
  }

  toggleOutline() {}

  /** Opens files dropped on the window. */
  listenNativeDrops() {}

  /** Opens the paths that a second launch hands over. */
  listenCliForwarding() {}

  /** Vetoes the window's close request to ask about unsaved work. */
  listenCloseRequest() {}

  saveSession() {}

  async restoreSession() {}

  applyWorkspaceWidth() {}

  /** Whether a stored value is a workspace record that can be reopened. */
  isWorkspaceRecord() {
    return false;
  }

  async setWorkspace() {}

  toggleWorkspacePane() {}

  setupWorkspaceGrip() {}

  /** Opens the files named on the command line. */
  async openCliFiles() {}

  /** Opens a new untitled document. */
  newDoc() {}

  startAutosave() {}

  autosavePass() {}

  checkDiskAndGit() {}

  watchDisk() {}

  checkForUpdates() {}
}
