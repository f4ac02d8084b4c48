// The skin record, the variable set and the pure operations on skins.
// Nothing here touches the page, so the whole model is usable under node.

export const BASE_SKIN_VARS = Object.freeze({
  'font-ui':
    "'Inter', system-ui, -apple-system, 'Segoe UI', 'Noto Sans', 'Microsoft YaHei', 'PingFang SC', 'Yu Gothic UI', 'Meiryo', 'Hiragino Sans', 'Malgun Gothic', 'Apple SD Gothic Neo', 'Noto Sans CJK SC', 'Nirmala UI', 'Noto Sans Devanagari', 'Noto Sans Bengali', 'Segoe UI Arabic', 'Noto Sans Arabic', sans-serif",
  'font-mono': "'JetBrains Mono', ui-monospace, 'Cascadia Code', Menlo, monospace",
  'font-size': '14px',
  'row-h': '27px',
  radius: '10px',
  'radius-sm': '6px',
  gap: '10px',
});

// Interface variables, in the order the designer and the documentation list them.
export const UI_VARS = Object.freeze([
  'font-ui',
  'font-mono',
  'font-size',
  'row-h',
  'radius',
  'radius-sm',
  'gap',
  'bg',
  'bg-alt',
  'panel',
  'panel-alt',
  'fg',
  'fg-dim',
  'accent',
  'accent-soft',
  'accent-hover',
  'accent-fg',
  'cursor',
  'cursor-fg',
  'cursor-off',
  'marked',
  'dir',
  'border',
  'header',
  'status',
  'dialog',
  'danger',
  'ok',
  'track',
  'shadow',
  'glow',
  'glow-soft',
  'app-bg',
  'panel-bg',
  'dialog-bg',
  'icon-dir',
  'icon-arc',
  'icon-img',
  'icon-code',
  'icon-media',
  'icon-file',
]);

export const TOKEN_NAMES = Object.freeze([
  'comment',
  'string',
  'number',
  'keyword',
  'type',
  'constant',
  'function',
  'property',
  'variable',
  'operator',
  'punctuation',
  'tag',
  'attr',
  'heading',
  'emphasis',
  'code',
  'link',
  'key',
  'add',
  'del',
  'hunk',
]);
export const TOKEN_VARS = Object.freeze(TOKEN_NAMES.map((n) => 'tok-' + n));

export function makeSkin(id, name, dark, vars = {}, css) {
  const skin = { id, name, dark: !!dark, vars: { ...BASE_SKIN_VARS, ...vars } };
  if (css) skin.css = css;
  return skin;
}

// The CSS custom property name of a skin variable.
export function cssVarName(name) {
  return name.startsWith('--') ? name : '--' + name;
}

export function hasVar(vars, name) {
  return !!vars && (Object.prototype.hasOwnProperty.call(vars, name) || Object.prototype.hasOwnProperty.call(vars, '--' + name));
}

// Variables exactly as they go onto the root element.
export function mergedVars(skin) {
  return { ...BASE_SKIN_VARS, ...((skin && skin.vars) || {}) };
}

// Fills a custom skin from the default skin's complete set. A skin that brings its own
// plain background colour drops the default's matching gradient, so its colour shows.
export function completeCustomSkin(skin, defaultSkin) {
  const own = skin.vars && typeof skin.vars === 'object' ? skin.vars : {};
  skin.vars = { ...completionBase(own, defaultSkin), ...own };
  return skin;
}

// The default skin's variables a custom skin's own ones are laid over.
export function completionBase(own, defaultSkin) {
  const base = { ...defaultSkin.vars };
  if (hasVar(own, 'bg')) delete base['app-bg'];
  if (hasVar(own, 'panel')) delete base['panel-bg'];
  if (hasVar(own, 'dialog')) delete base['dialog-bg'];
  return base;
}

// The light/dark toggle always lands on one of the two default skins.
export function toggleTargetId(skin) {
  return skin && skin.dark ? 'pellory-light' : 'pellory';
}

export function findSkin(list, id) {
  return list.find((s) => s.id === id) || null;
}
