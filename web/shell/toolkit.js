// The page toolkit in one import for components that use several parts of it.
export { makeElement, sleep } from './dom.js';
export { nativePathText, formatSize, formatCount } from './format.js';
export { errorText, CancelError } from './errors.js';
export { showDialog, showAlert, showConfirm, showChoice, promptText, isModalOpen, makeDraggable } from './dialogs.js';
export { pickFromList } from './picker.js';
export { showProgress } from './progress.js';
export { comboFromEvent, normalizeCombo, Keymap } from './keymap.js';
export { openMenuBar, showContextMenu, isMenuOpen } from './menus.js';
