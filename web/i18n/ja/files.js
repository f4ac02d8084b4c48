// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "見つかりません",
  "Access denied": "アクセスが拒否されました",
  "Already exists": "既に存在します",
  "The folder is not empty": "フォルダーが空ではありません",
  "The drive is read-only": "ドライブは読み取り専用です",
  "The disk is full": "ディスクがいっぱいです",
  "The file is in use by another program": "ファイルは別のプログラムで使用中です",
  "Bad drive": "無効なドライブです",
  "Invalid path": "無効なパスです",
  "The path is too long for the system": "パスがシステムの上限を超える長さです",
  "Is a folder": "フォルダーです",
  "Not a regular file": "通常のファイルではありません",
  "A folder with this name exists": "同じ名前のフォルダーが既に存在します",
  "Refusing to delete a drive root": "ドライブのルートは削除できません",
  "The source and the target are the same file": "コピー元とコピー先が同じファイルです",
  "Cannot start the digests": "チェックサムの計算を開始できません",
  "The command ended without an answer": "コマンドが応答なしで終了しました",
  "The answer is no longer there": "応答はもう利用できません",
  "No app data folder": "アプリのデータフォルダーがありません",
  "Only http(s) links can be opened": "開けるのは http(s) リンクだけです",
};
