// The page's entry: carry old settings over, pick the interface language,
// load its table, then build and start the controller on "#app".
// `data-boot` on "#app" tells test drivers how far the start got:
// started, then browser or native, or failed.

import './shell/boot-settings.js';
import './shell/boot-native.js';
import { chooseLanguage, loadLanguage, translate } from './i18n/index.js';
import { EditorApp } from './shell/app.js';
import { isNative, nativeInfo } from './shell/native.js';
import { takeKeys } from './shell/page-shortcuts.js';

const language = chooseLanguage();

function failureMessage(err) {
  return err instanceof Error ? err.message : String(err);
}

const mark = (name) => globalThis.performance?.mark?.(`torvane:${name}`);

async function boot() {
  mark('modules');
  const root = document.querySelector('#app');
  if (root) root.dataset.boot = 'started';
  try {
    await loadLanguage(language);
  } catch {
    // the page goes on in English
  }
  try {
    const app = new EditorApp(root);
    mark('constructed');
    await app.start();
    const info = nativeInfo();
    if (info && info.version !== undefined) root.dataset.version = String(info.version);
    root.dataset.boot = isNative() ? 'native' : 'browser';
  } catch (err) {
    if (root) {
      root.textContent = translate('Torvane failed to start: ') + failureMessage(err);
      root.dataset.boot = 'failed';
    }
    // The keys typed meanwhile are not kept from the window for ever.
    takeKeys();
    console.error(err);
  }
}

boot();
