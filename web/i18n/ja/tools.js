// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "作業フォルダーが見つかりません。",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "端末プログラムが見つかりません（x-terminal-emulator、gnome-terminal、konsole、xterm ... を試しました）。",
  "No language server command": "言語サーバーのコマンドがありません",
  "Unknown language server command": "不明な言語サーバーのコマンドです",
  "The language server's folder must be an absolute path": "言語サーバーのフォルダーは絶対パスで指定してください",
  "The language server is not running": "言語サーバーは実行されていません",
  "No stdin for the language server": "言語サーバーの標準入力がありません",
  "No stdout for the language server": "言語サーバーの標準出力がありません",
  "Cannot write to the language server: it stopped reading its input and was stopped": "言語サーバーに書き込めません: 入力を読まなくなったため停止しました",
};
