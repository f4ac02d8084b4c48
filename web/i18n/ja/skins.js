// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "ダーク",
  "light": "ライト",
  " - custom (Del removes)": " - カスタム（Del で削除）",
  "Skins (live preview)": "スキン（ライブプレビュー）",
  "Keep this skin": "このスキンを使う",
  "Cancel": "キャンセル",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    "クリックまたは上下キーでプレビューします。Enter または「このスキンを使う」で適用します。D で新しいスキンをデザイン、E でこのスキンを書き出します。",
  "Accent": "アクセント",
  "OK": "OK",
  "Danger": "危険",
  "Bright colours": "明るい配色",
  "Dark blue (default)": "ダークブルー（既定）",
};
