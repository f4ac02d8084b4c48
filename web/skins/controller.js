// The skin functions, written over the record of what they draw (the skin
// label, the theme button and the workbench's views): setSkin, syncMinimapTheme, toggleTheme,
// refreshSkinLabel, refreshThemeBtn, skinSwatch and skinPicker.
import { translate } from '../i18n/index.js';
import { currentSkin, selectSkin } from './engine.js';
import { toggleTargetId } from './model.js';
import { skinSwatch } from './swatch.js';
import { skinPicker } from './picker.js';

export { skinSwatch, skinPicker };

export function setSkin(app, id) {
  const applied = selectSkin(id);
  syncMinimapTheme(app);
  return applied;
}

// Minimaps paint on a canvas, so they re-read the skin's colours when it changes.
export function syncMinimapTheme(app) {
  for (const pane of app.workbench.panes || []) {
    const map = pane && pane.minimap;
    if (map && typeof map.themeChanged === 'function') map.themeChanged();
  }
}

// The light/dark toggle always lands on one of the two default skins.
export function toggleTheme(app) {
  setSkin(app, toggleTargetId(currentSkin()));
  refreshSkinLabel(app);
  return refreshThemeBtn(app);
}

export function refreshSkinLabel(app) {
  if (app.skinLabel) app.skinLabel.textContent = currentSkin().name;
}

// What the theme button shows for the skin in force: the icon's name and its tooltip.
export function themeButtonState(skin = currentSkin()) {
  return {
    icon: skin.dark ? 'sun' : 'moon',
    title: translate(skin.dark ? 'Bright colours' : 'Dark blue (default)') + ' (Ctrl+Alt+D)',
  };
}

// Sets the tooltip and answers the button's state; the icon drawing belongs to
// the top bar.
export function refreshThemeBtn(app) {
  const btn = app.themeBtn;
  if (!btn) return null;
  const state = themeButtonState();
  btn.title = state.title;
  btn.setAttribute('aria-label', state.title);
  btn.dataset.icon = state.icon;
  return state;
}
