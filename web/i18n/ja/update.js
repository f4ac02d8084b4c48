// Texts of the update check in this language.
export default {
  "Download": "ダウンロード",
  "Torvane {v} is available": "Torvane {v} が利用可能です",
  "You have {c}. The download page has the new version.": "お使いのバージョンは {c} です。ダウンロードページに新しいバージョンがあります。",
  "Update available": "アップデートがあります",
  "Download the new version": "新しいバージョンをダウンロード",
};
