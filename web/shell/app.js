// The application controller: one per page load, built on "#app" and
// started by `start`. The core holds the kernel every feature's context is
// made from (events, the command and setting tables, start steps, clean-up,
// the page's skeleton) and the start order; every feature adds its own
// object, commands, start-up steps and elements (see feature.js and
// features.js).

import { applyStartupSkin } from '../skins/engine.js';
import { currentLanguage, languageInfo } from '../i18n/index.js';
import { isNative, loadNativeInfo, nativeInfo, invoke } from './native.js';
import { showToast } from './toast.js';
import { platformFromText } from './platform.js';
import { checkParts, createShellElements, mountShell } from './app-layout.js';
import { FeatureHooks, installFeature } from './feature.js';
import { FEATURES } from './features.js';
import { focusHome, setFocusHome, watchFocus } from '../ui/focus.js';
import { takeKeys } from './page-shortcuts.js';
import { whenBegins, whenIdle } from './pending.js';

// Start-up timing marks for benchmarks ("torvane:phase-restore", ...).
const mark = (name) => globalThis.performance?.mark?.(`torvane:${name}`);

export class EditorApp {
  constructor(root, services = {}) {
    this.root = root;
    this.services = services;
    this.hooks = new FeatureHooks();

    // The documents are the workbench's (`docs`, `active` below), and so are
    // its two panes and `focusPane`, the index of the pane that has the
    // focus; the panes feature (`this.panes`) draws them.

    // Platform services for the tools, the workspace and the file dialog.
    const app = this;
    this.sys = {
      native: isNative(),
      get platform() {
        return nativeInfo()?.platform;
      },
      fs: (drive) => app.documents.nativeFs(drive),
      locate: async (path) => {
        try {
          const found = await invoke('fs_locate', { paths: [path] });
          return Array.isArray(found) && found.length ? found[0] : null;
        } catch {
          return null;
        }
      },
    };

    this.toastTimer = 0;

    const shell = createShellElements(this);
    // The elements the features put into the page's places, in install order.
    this.parts = [];

    // What every feature's object gets, whatever it requires: the events,
    // the command and setting tables, the start steps, clean-up, messages,
    // the pending-work clock, the platform and the main row with its side
    // column (every other element is a feature's own).
    this.kernel = Object.freeze({
      on: (event, fn) => this.on(event, fn),
      emit: (event, ...args) => this.emit(event, ...args),
      onStart: (phase, fn) => this.onStart(phase, fn),
      addCommands: (runs, when) => this.addCommands(runs, when),
      addUserCommands: (rowsOf) => this.addUserCommands(rowsOf),
      addSettings: (appliers) => this.addSettings(appliers),
      settingApplier: (key) => this.settingApplier(key),
      commandRuns: () => this.commandRuns(),
      userCommandRows: () => this.userCommandRows(),
      addDisposer: (fn) => this.addDisposer(fn),
      toast: (message, kind) => this.toast(message, kind),
      idle: (limitMs) => this.idle(limitMs),
      nextWork: (what) => this.nextWork(what),
      platform: () => this.platform(),
      sys: this.sys,
      services: this.services,
      root: this.root,
      shell,
    });
    // The automated tests' way in: a browser driven by WebDriver finds the
    // controller on "#app" (as `editorApp`), and no other page ever does.
    if (globalThis.navigator?.webdriver) this.root.editorApp = this;
    for (const feature of FEATURES) installFeature(this, feature);
    this.emit('constructed');
  }

  /** The open documents in tab order: the workbench's frozen list, never written here. */
  get docs() {
    return this.workbench.docs;
  }

  /** The active document, or null: the workbench's, changed only by its methods. */
  get active() {
    return this.workbench.active;
  }

  /** The index of the pane that has the focus: the workbench's. */
  get focusPane() {
    return this.workbench.focusPane;
  }

  /** The tab bar of the focused pane. */
  get tabbar() {
    return this.workbench.panes[this.focusPane]?.tabbar ?? null;
  }

  /** The editor host of the focused pane. */
  get editorHost() {
    return this.workbench.panes[this.focusPane]?.host ?? null;
  }

  onStart(phase, fn) {
    this.hooks.onStart(phase, fn);
  }

  addCommands(runs, when) {
    this.hooks.addCommands(runs, when);
  }

  addUserCommands(rowsOf) {
    this.hooks.addUserCommands(rowsOf);
  }

  /** The contributed runs: command id -> {run, when?}. */
  commandRuns() {
    return this.hooks.commandRuns;
  }

  /** The rows of the user's own commands (the tools). */
  userCommandRows() {
    return this.hooks.userCommandRows(this);
  }

  addSettings(appliers) {
    this.hooks.addSettings(appliers);
  }

  /** How the feature that applies a setting reads and changes it, or null. */
  settingApplier(key) {
    return this.hooks.settingAppliers.get(key) ?? null;
  }

  on(event, fn) {
    return this.hooks.on(event, fn);
  }

  emit(event, ...args) {
    this.hooks.emit(event, args);
  }

  addDisposer(fn) {
    this.hooks.addDisposer(fn);
  }

  /** Takes a feature's elements for the page's places; an unknown place throws, naming the feature. */
  addParts(name, parts) {
    this.parts.push(...checkParts(name, parts));
  }

  async runPhase(phase) {
    for (const fn of this.hooks.hooksOf(phase)) await fn();
    mark(`phase-${phase}`);
  }

  /** The platform from the back end, or the browser's best guess. */
  platform() {
    const known = nativeInfo()?.platform;
    if (known) return known;
    const nav = globalThis.navigator;
    return platformFromText((nav && nav.platform) || (nav && nav.userAgent) || '');
  }

  /**
   * Resolves once the page's debounced work, slices of long work and calls
   * to the back end have all run and nothing new began across a frame.
   */
  idle(limitMs) {
    return whenIdle(limitMs);
  }

  /** Resolves the next time pending work called `what` begins (a slice of the formatter, say). */
  nextWork(what) {
    return whenBegins(what);
  }

  toast(message, kind = 'info') {
    showToast(this.toastEl, this, message, kind);
  }

  async start() {
    const root = this.root;
    this.markFirstKey();
    applyStartupSkin();
    await this.runPhase('skin');

    const lang = languageInfo(currentLanguage());
    // Dialogs live outside "#app", so the document root carries the language too.
    for (const el of [root, document.documentElement]) {
      el.setAttribute('lang', lang.code);
      el.classList.toggle('rtl-text', !!lang.rtl);
    }

    mountShell(this, this.parts);
    await this.runPhase('layout');

    if (isNative()) {
      try {
        await loadNativeInfo();
      } catch {
        // without the record the page behaves as in a browser
      }
    }
    await this.runPhase('native');

    // Subscriptions are not awaited; an event sent before one stands is lost.
    for (const fn of this.hooks.hooksOf('listen')) {
      Promise.resolve()
        .then(fn)
        .catch((err) => console.error('Torvane:', err));
    }

    await this.runPhase('keys');
    await this.runPhase('restore');
    await this.runPhase('workspace');
    await this.runPhase('files');
    if (this.docs.length === 0) await this.runPhase('empty');
    await this.runPhase('running');

    if (!root.hasAttribute('tabindex')) root.setAttribute('tabindex', '-1');
    // The keys go to the active editor from the first one on.
    setFocusHome({
      focus: () => this.panes.focusActive(),
      owns: (el) => this.workbench.panes.some((pane) => pane.host.contains(el)),
    });
    const unwatch = watchFocus();
    this.addDisposer(() => {
      unwatch();
      setFocusHome(null);
    });
    if (!focusHome()) root.focus();
    takeKeys();
    mark('started');
    // The first frame drawn with the editor in it: when the page's work for
    // it has run (the engine's next frame, after the editor's own measuring)
    // and when it has been drawn.
    globalThis.requestAnimationFrame?.(() => {
      mark('frame-begun');
      setTimeout(() => mark('painted'), 0);
    });
  }

  // The first key an editor takes, once drawn ("torvane:key-shown").
  markFirstKey() {
    const onKey = (event) => {
      if (!this.workbench.panes.some((pane) => pane.host.contains(event.target))) return;
      window.removeEventListener('keydown', onKey, true);
      requestAnimationFrame(() => requestAnimationFrame(() => mark('key-shown')));
    };
    window.addEventListener('keydown', onKey, true);
    this.addDisposer(() => window.removeEventListener('keydown', onKey, true));
  }

  /** Tear-down: every feature's clean-up, last installed first. */
  stop() {
    this.hooks.dispose();
  }
}
