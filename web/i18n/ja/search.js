// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "検索を停止しました: 正規表現の処理に時間がかかりすぎています。もっと単純なパターンを試してください。",
};
