// Texts of the language-server client in this language.
export default {
  "Language server on": "言語サーバーをオンにしました",
  "Language server off": "言語サーバーをオフにしました",
  "The language server for {language} exited.": "{language} の言語サーバーが終了しました。",
  "The language server was stopped.": "言語サーバーは停止しました。",
  "The language server did not answer in time.": "言語サーバーが時間内に応答しませんでした。",
  "Cannot start the language server for {language}: {error}": "{language} の言語サーバーを起動できません: {error}",
  "Turn the language server on first (Config > Settings).": "先に言語サーバーをオンにしてください（設定 > 設定）。",
  "No language server for {language}.": "{language} の言語サーバーがありません。",
  "The language server for {language} cannot do this.": "{language} の言語サーバーはこの操作に対応していません。",
  "No definition found.": "定義が見つかりません。",
  "Nothing to rename here.": "ここには名前を変更できるものがありません。",
  "Cannot open {name}.": "{name} を開けません。",
  "Rename symbol": "シンボルの名前を変更",
  "New name:": "新しい名前:",
  "{n} change in {files} file(s): review and save.": "{files} 個のファイルで {n} 件の変更: 確認して保存してください。",
  "{n} changes in {files} file(s): review and save.": "{files} 個のファイルで {n} 件の変更: 確認して保存してください。",
};
