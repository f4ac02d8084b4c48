// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "この機能にはデスクトップアプリが必要です。",
  "Cancelled": "キャンセルしました",
  "Close": "閉じる",
  "OK": "OK",
  "Cancel": "キャンセル",
  "Type to filter...": "入力して絞り込み...",
  "Nothing matches.": "一致する項目はありません。",
  "Preparing...": "準備中...",
  "Cancel (Esc)": "キャンセル (Esc)",
  "{done} / {total} items": "{done} / {total} 項目",
  "{done} / {total} bytes": "{done} / {total} バイト",
  "Portable": "ポータブル",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "ポータブルモード: 設定、セッション、履歴はプログラムの隣にあるデータフォルダーに保存されます。",
  "Torvane failed to start: ": "Torvane を起動できませんでした: ",
  "Quick access": "クイックアクセス",
  "Drag to resize the sidebar": "ドラッグしてサイドバーのサイズを変更",
};
