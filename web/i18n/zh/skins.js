// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "深色",
  "light": "浅色",
  " - custom (Del removes)": " - 自定义（Del 删除）",
  "Skins (live preview)": "皮肤（实时预览）",
  "Keep this skin": "保留此皮肤",
  "Cancel": "取消",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    "单击或按上/下键预览。按 Enter 或“保留此皮肤”应用。D 设计新皮肤；E 导出此皮肤。",
  "Accent": "强调色",
  "OK": "确定",
  "Danger": "危险",
  "Bright colours": "浅色",
  "Dark blue (default)": "深蓝（默认）",
};
