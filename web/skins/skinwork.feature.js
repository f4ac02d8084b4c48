// Making and moving skins: the designer, skin files in and out, the gallery of
// published skins, and Notepad++ themes and shortcuts.
import { translate } from '../i18n/index.js';
import { showChoice, showConfirm } from '../shell/dialogs.js';
import { showProgress } from '../shell/progress.js';
import { pickFromList } from '../ui/picker.js';
import { getSetting, setSetting } from '../shell/settings.js';
import { errorText } from '../shell/errors.js';
import { isNative } from '../shell/native.js';
import { download } from '../documents/saving.feature.js';
import { fileDialog } from '../documents/file-dialog.js';
import { hasFile } from '../documents/doc-model.js';
import { addCustomSkin, addCustomSkinSliced, allSkins, applySkin, currentSkin, readImportedSkin, selectSkin } from './engine.js';
import { GALLERY_INDEX_URL, galleryFetch, galleryId, galleryLabel, parseGalleryIndex, skinFileName, skinToJson, validateSkinJson } from './skinfile.js';
import { skinSwatch } from './swatch.js';
import { makeElement } from '../ui/dom.js';

const UNREADABLE = 'unreadable';

async function firstFileText(opening) {
  const files = await opening.pickFiles();
  return files && files.length ? files[0] : null;
}

/** The designer, skin files in and out, the gallery and the Notepad++ imports. */
class Skinwork {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** The designer; customising starts from the skin in force. */
  async designSkin(customise = false) {
    const ctx = this.#ctx;
    const before = currentSkin();
    const { openSkinDesigner } = await import('./designer.js');
    const saved = await openSkinDesigner({ before, apply: (id) => selectSkin(id) }, customise ? before : null, customise);
    if (saved) {
      ctx.skins.setSkin(saved.id);
      ctx.toast(translate('Skin "{name}" saved.', { name: saved.name }));
    } else {
      ctx.skins.setSkin(before.id);
    }
  }

  async exportSkin() {
    const ctx = this.#ctx;
    const skin = currentSkin();
    const name = skinFileName(skin);
    const text = skinToJson(skin);
    const blob = () => new Blob([text], { type: 'application/json' });
    if (!isNative()) {
      download(blob(), name);
      ctx.toast(translate('Exported: {name}', { name }));
      return;
    }
    const doc = ctx.workbench.active;
    const start = doc && hasFile(doc) ? { drive: doc.drive, path: doc.path } : undefined;
    const target = await fileDialog({ title: translate('Export this skin'), mode: 'save', name, start });
    if (!target) return;
    const fileName = String(target.name || '').trim() || name;
    const path = [...target.path, fileName];
    try {
      let exists = true;
      try {
        exists = !!(await target.vfs.stat(path));
      } catch {
        exists = true;
      }
      if (exists) {
        const ok = await showConfirm(
          translate('Replace existing file?'),
          translate('"{name}" already exists. Replace it?', { name: fileName }),
          translate('Replace'),
          true,
        );
        if (!ok) return;
      }
      await target.vfs.write(path, blob());
      ctx.toast(translate('Exported: {name}', { name: fileName }));
    } catch (err) {
      ctx.toast(errorText(err), 'error');
    }
  }

  async importSkinCmd() {
    const ctx = this.#ctx;
    const file = await firstFileText(ctx.opening);
    if (!file) return;
    try {
      const skin = await readImportedSkin(file);
      if (skin.css) {
        const answer = await showChoice(
          translate('Import skin (.json)'),
          translate('This skin file carries its own style sheet, which can change any part of the window.'),
          [
            { label: translate('Keep it'), value: 'keep', primary: true },
            { label: translate('Import without it'), value: 'drop' },
            { label: translate('Cancel'), value: null },
          ],
        );
        if (!answer) return;
        if (answer === 'drop') delete skin.css;
      }
      await addCustomSkinSliced(skin);
      await ctx.skins.setSkin(skin.id);
      ctx.toast(translate('Skin "{name}" imported.', { name: skin.name }));
    } catch (err) {
      ctx.toast(translate('Invalid skin file: {err}', { err: err?.message ?? String(err) }), 'error');
    }
  }

  async skinGallery() {
    const ctx = this.#ctx;
    const progress = showProgress(translate('Skin gallery'), true);
    let data;
    try {
      data = await galleryFetch(GALLERY_INDEX_URL);
    } catch (err) {
      progress.close();
      ctx.toast(translate('The skin gallery is not reachable: {msg}', { msg: err?.message ?? String(err) }), 'error');
      return;
    }
    progress.close();
    const entries = parseGalleryIndex(data);
    if (!entries.length) {
      ctx.toast(translate('The skin gallery is empty for now.'));
      return;
    }
    const entry = currentSkin();
    const loads = new Map();
    const loaded = new Map();
    const load = (e) => {
      if (!loads.has(e.url)) {
        loads.set(
          e.url,
          (async () => {
            try {
              const got = await galleryFetch(e.url);
              const result = validateSkinJson(typeof got === 'string' ? got : JSON.stringify(got));
              if (!result.skin) return UNREADABLE;
              result.skin.id = galleryId(
                result.skin,
                e,
                allSkins().map((s) => s.id),
              );
              return result.skin;
            } catch {
              return UNREADABLE;
            }
          })().then((v) => {
            loaded.set(e.url, v);
            return v;
          }),
        );
      }
      return loads.get(e.url);
    };
    const items = entries.map((e) => ({ label: galleryLabel(e), hint: e.about ?? translate(e.dark ? 'dark' : 'light'), value: e }));
    const chosen = await pickFromList(translate('Skin gallery'), items, {
      noFilter: true,
      stayOpen: { ok: translate('Keep this skin'), cancel: translate('Cancel') },
      help: translate('Click or Up/Down to preview. Enter or "Keep this skin" downloads and keeps it.'),
      onHighlight: (item) => {
        const skin = item && loaded.get(item.value.url);
        if (skin && skin !== UNREADABLE) applySkin(skin);
      },
      preview: (item, handle) => {
        const e = item.value;
        if (loaded.has(e.url)) {
          const skin = loaded.get(e.url);
          return skin === UNREADABLE ? makeElement('div', { cls: 'muted', text: translate('That skin could not be read.') }) : skinSwatch(skin);
        }
        load(e).then((skin) => {
          if (skin === UNREADABLE) applySkin(entry);
          if (handle.current?.value === e) handle.refresh();
        });
        return makeElement('div', { cls: 'muted', text: translate('Loading the skin...') });
      },
    });
    if (chosen) {
      const skin = await load(chosen);
      if (skin === UNREADABLE) {
        ctx.skins.setSkin(entry.id);
        ctx.toast(translate('That skin could not be read.'), 'error');
      } else {
        addCustomSkin(skin);
        ctx.skins.setSkin(skin.id);
        ctx.toast(translate('Skin "{name}" is in your skins.', { name: skin.name }));
      }
    } else {
      applySkin(entry);
    }
    ctx.skins.refreshSkinLabel();
    ctx.skins.refreshThemeButton();
  }

  async importNppThemeCmd() {
    const ctx = this.#ctx;
    const file = await firstFileText(ctx.opening);
    if (!file) return;
    try {
      const { text, npp } = await nppFile(file, translate('Not a Notepad++ stylers.xml file.'));
      const name = String(file.name || '').replace(/\.xml$/i, '');
      const skin = addCustomSkin(npp.stylersToSkin(npp.parseStylers(text, name)));
      ctx.skins.setSkin(skin.id);
      ctx.toast(translate('Theme "{name}" imported from Notepad++.', { name: skin.name }));
    } catch (err) {
      ctx.toast(translate('Invalid skin file: {err}', { err: err?.message ?? String(err) }), 'error');
    }
  }

  async importNppShortcutsCmd() {
    const ctx = this.#ctx;
    const file = await firstFileText(ctx.opening);
    if (!file) return;
    try {
      const { text, npp } = await nppFile(file, translate('Not a Notepad++ shortcuts.xml file.'));
      const { keys, imported } = npp.parseShortcuts(text);
      if (!imported) {
        ctx.toast(translate('No shortcuts from Notepad++ could be matched.'), 'error');
        return;
      }
      const stored = getSetting('keymap', {});
      const overrides = stored && typeof stored === 'object' && !Array.isArray(stored) ? { ...stored } : {};
      const changed = Object.keys(keys);
      for (const id of changed) overrides[id] = keys[id];
      setSetting('keymap', overrides);
      ctx.commands.rebuildKeymap();
      ctx.toast(translate('Shortcuts imported from Notepad++: {n} commands.', { n: changed.length }));
    } catch (err) {
      ctx.toast(translate('Could not import: {err}', { err: err?.message ?? String(err) }), 'error');
    }
  }
}

// A chosen file's text and the Notepad++ reader, or an error with `notOne`
// when the text is no Notepad++ settings file.
async function nppFile(file, notOne) {
  const text = await file.text();
  const npp = await import('./npp.js');
  if (!npp.isNppFile(text)) throw new Error(notOne);
  return { text, npp };
}

export const feature = {
  name: 'skinwork',
  requires: ['commands', 'opening', 'skins', 'workbench'],
  create: (ctx) => new Skinwork(ctx),
  commands: (work) => ({
    'skin.design': () => work.designSkin(false),
    'skin.duplicate': () => work.designSkin(true),
    'skin.export': () => work.exportSkin(),
    'skin.gallery': () => work.skinGallery(),
    'skin.import': () => work.importSkinCmd(),
    'skin.importNpp': () => work.importNppThemeCmd(),
    'keymap.importNpp': () => work.importNppShortcutsCmd(),
  }),
  // The skin picker's "design" and "export" buttons.
  listeners: (work) => ({ 'skin-work': (what) => (what === 'design' ? work.designSkin(true) : work.exportSkin()) }),
};
