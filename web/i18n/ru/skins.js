// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "тёмная",
  "light": "светлая",
  " - custom (Del removes)": " — своя (Del удаляет)",
  "Skins (live preview)": "Темы (живой просмотр)",
  "Keep this skin": "Оставить эту тему",
  "Cancel": "Отмена",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    "Щелчок или Вверх/Вниз — предпросмотр. Enter или «Оставить эту тему» — применить. D — создать новую тему; E — экспортировать эту.",
  "Accent": "Акцент",
  "OK": "OK",
  "Danger": "Опасность",
  "Bright colours": "Светлые цвета",
  "Dark blue (default)": "Тёмно-синий (по умолчанию)",
};
