// Texts of this area in this language: English text -> translation.
// Local history, EditorConfig and the workspace tree.
export default {
  ".editorconfig files are used": ".editorconfig ファイルを使用します",
  ".editorconfig files are ignored": ".editorconfig ファイルを無視します",
  "before Replace in files": "「ファイル内で置換」の前",
  "before a save": "保存の前",
  "This version is no longer available.": "このバージョンはもう利用できません。",
  "Too different from the current text to show the changes; it can still be restored.":
    "現在のテキストとの差が大きすぎて変更を表示できません。復元はできます。",
  "Same as the current text.": "現在のテキストと同じです。",
  "Since this version: +{a} lines, -{r} lines (green = in the current text, red = only in this version)":
    "このバージョン以降: +{a} 行、-{r} 行（緑 = 現在のテキストにある、赤 = このバージョンだけにある）",
  "line": "行",
  "Versions": "バージョン",
  "File history: {name}": "ファイルの履歴: {name}",
  "Restore this version": "このバージョンを復元",
  "The huge-file viewer keeps no history: the file is never changed here.": "巨大ファイルビューアーは履歴を保持しません: ここではファイルは変更されません。",
  "The hex viewer keeps no history: the file is never changed here.": "16 進ビューアーは履歴を保持しません: ここではファイルは変更されません。",
  '"{name}" is not saved to a file yet: there is no history.': "「{name}」はまだファイルに保存されていません: 履歴はありません。",
  'No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.':
    "「{name}」の以前のバージョンはまだありません。Torvane はディスク上のバージョンを上書きするたびに保持します。",
  "Local history is off (Settings > Files).": "ローカル履歴はオフです（設定 > ファイル）。",
  "Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.":
    "タブにバージョンを復元しました。保存するとファイルに書き込まれます。Ctrl+Z で元に戻せます。",
  "Delete local history": "ローカル履歴を削除",
  "Delete every kept version of every file? The files themselves are not touched.":
    "すべてのファイルの保持されたバージョンをすべて削除しますか? ファイル自体は変更されません。",
  "Delete": "削除",
  "Local history deleted.": "ローカル履歴を削除しました。",
  "A workspace needs the desktop app.": "ワークスペースにはデスクトップアプリが必要です。",
  "Open a folder as a workspace": "フォルダーをワークスペースとして開く",
  "Workspace: {path}": "ワークスペース: {path}",
  "click to show or hide the sidebar": "クリックしてサイドバーを表示または非表示",
  "Workspace: {name}": "ワークスペース: {name}",
  "Workspace closed: {name}": "ワークスペースを閉じました: {name}",
  "No folder is open. Files > Open folder... starts a workspace.": "フォルダーが開かれていません。ファイル > フォルダーを開く... でワークスペースを始めます。",
  'A name cannot contain \\ / : * ? " < > |.': '名前に \\ / : * ? " < > | は使えません。',
  "New file...": "新しいファイル...",
  "New folder...": "新しいフォルダー...",
  "Refresh": "更新",
  "Collapse all": "すべて折りたたむ",
  "Workspace files": "ワークスペースのファイル",
  "This folder is empty.": "このフォルダーは空です。",
  "Open this folder?": "このフォルダーを開きますか?",
  '"{name}" usually holds thousands of files (dependencies or build output). Opening it in the tree can be slow.':
    "「{name}」には通常、数千のファイル（依存関係やビルド出力）があります。ツリーで開くと遅くなることがあります。",
  "New folder": "新しいフォルダー",
  "New file": "新しいファイル",
  "Name:": "名前:",
  '"{name}" already exists here.': "「{name}」はここに既にあります。",
  "Rename": "名前の変更",
  "New name:": "新しい名前:",
  "This file cannot be renamed here.": "このファイルはここでは名前を変更できません。",
  'Delete the folder "{name}" and everything in it? It goes to the recycle bin when the system has one.':
    "フォルダー「{name}」とその中身をすべて削除しますか? システムにごみ箱があればそこへ移動します。",
  'Delete "{name}"? It goes to the recycle bin when the system has one.': "「{name}」を削除しますか? システムにごみ箱があればそこへ移動します。",
  "{n} open tab is in there: it keeps its text, but saving it will write the file back.":
    "そこに {n} 個のタブが開いています: テキストは残りますが、保存するとファイルが書き戻されます。",
  "{n} open tabs are in there: they keep their text, but saving one will write the file back.":
    "そこに {n} 個のタブが開いています: テキストは残りますが、どれかを保存するとファイルが書き戻されます。",
  "Rename...": "名前の変更...",
  "Delete...": "削除...",
  "Copy path": "パスをコピー",
  "Show in the file manager": "ファイルマネージャーで表示",
};
