// The skin picker: a list of every skin that previews the highlighted one live.
import { translate } from '../i18n/index.js';
import { pickFromList } from '../ui/picker.js';
import { allSkins, applySkin, currentSkin, isCustomSkin, removeCustomSkin, skinById } from './engine.js';
import { skinSwatch } from './swatch.js';

function items() {
  return allSkins().map((s) => ({
    label: s.name,
    hint: translate(s.dark ? 'dark' : 'light') + (isCustomSkin(s.id) ? translate(' - custom (Del removes)') : ''),
    value: s.id,
  }));
}

// app supplies setSkin and the top-bar refreshes; designing or exporting the skin is asked with skin-work.
export async function skinPicker(app) {
  let entry = currentSkin();
  const list = items();
  const start = Math.max(
    0,
    list.findIndex((i) => i.value === entry.id),
  );
  let after = null;

  const chosen = await pickFromList(translate('Skins (live preview)'), list, {
    start,
    noFilter: true,
    stayOpen: { ok: translate('Keep this skin'), cancel: translate('Cancel') },
    help: translate('Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.'),
    preview: (item) => skinSwatch(item.value),
    onHighlight: (item) => {
      if (item) applySkin(skinById(item.value));
    },
    onKey: (e, handle) => {
      const item = handle.current;
      if (e.key === 'Delete') {
        if (item && isCustomSkin(item.value)) {
          const wasEntry = item.value === entry.id;
          removeCustomSkin(item.value);
          if (wasEntry) entry = currentSkin();
          handle.setItems(items());
        }
        return true;
      }
      if (e.ctrlKey || e.altKey || e.metaKey) return false;
      if (e.key === 'd' || e.key === 'D') {
        after = 'design';
        handle.close(entry.id);
        return true;
      }
      if (e.key === 'e' || e.key === 'E') {
        after = 'export';
        handle.close(entry.id);
        return true;
      }
      return false;
    },
  });

  if (chosen) app.setSkin(chosen);
  else applySkin(entry);
  app.refreshSkinLabel();
  app.refreshThemeButton();
  if (after === 'design' || after === 'export') app.emit('skin-work', after);
  return chosen;
}
