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
  "Portable mode: settings, session and history are kept in a data folder next to the program.":
    "ポータブルモード: 設定、セッション、履歴はプログラムの隣にあるデータフォルダーに保存されます。",
  "Torvane failed to start: ": "Torvane を起動できませんでした: ",
  "Quick access": "クイックアクセス",
  "Drag to resize the sidebar": "ドラッグしてサイドバーのサイズを変更",
  // Help, the guide and the About box
  "A fast, professional, skinnable text and code editor.": "高速でプロ仕様、スキン変更可能なテキスト・コードエディター。",
  "Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.":
    "Web 技術（ネイティブ Web ビュー上の CodeMirror 6）で作られ、Windows・macOS・Linux に対応。",
  "Contents": "目次",
  "Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.":
    "すべてキーボードで操作できます。ショートカットは「設定 > キーボードショートカットの編集」で変更できます。",
  "Torvane help": "Torvane ヘルプ",
  "Version {v}": "バージョン {v}",
  // The file-associations dialog
  "Associate selected": "選択した項目を関連付け",
  "Associated": "関連付けました",
  "Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.":
    "関連付けはユーザーごとで、管理者権限は不要です。保護されたファイルの種類では Windows が確認を求めることがあります。変更前に元のハンドラーをバックアップし、ここで復元できます。",
  "Config and data": "設定とデータ",
  "File associations": "ファイルの関連付け",
  "File associations can only be managed by the desktop app on Windows.": "ファイルの関連付けは Windows のデスクトップアプリでのみ管理できます。",
  "Nothing to do.": "何もすることはありません。",
  "Restore all originals": "すべて元に戻す",
  "Restore selected": "選択した項目を元に戻す",
  "Restored": "元に戻しました",
  "Select none": "選択解除",
  "Source code": "ソースコード",
  "Text documents": "テキスト文書",
  "Web and markup": "Web とマークアップ",
  "changed by another app": "別のアプリが変更",
  "no default app": "既定のアプリなし",
  "none": "なし",
  "opened with Torvane": "Torvane で開く",
  "original: {n}": "元: {n}",
  "unknown": "不明",
  "{n} failed: {list}": "{n} 件失敗: {list}",
  "{verb}: {list}": "{verb}: {list}",
  // The settings dialog
  "0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.":
    "0 でオフ。ディスク上のファイルは未保存の変更がある間、再び保存されます。ファイルのないタブはそのままです。",
  "A command line in the status bar: type a command name and press Enter.": "ステータスバーのコマンド行: コマンド名を入力して Enter を押します。",
  "A scaled-down view of the whole document on the right; click it to jump.": "右側に文書全体の縮小表示。クリックでジャンプします。",
  "Appearance": "外観",
  "Autosave every N minutes": "N 分ごとに自動保存",
  "Autosave when the window loses the focus": "ウィンドウがフォーカスを失ったら自動保存",
  "Classic (1.2)": "クラシック（1.2）",
  "Closing Torvane asks nothing; the next start brings everything back.": "Torvane を閉じても何も尋ねません。次回起動時にすべて戻ります。",
  "Delete all local history...": "ローカル履歴をすべて削除...",
  "Edit keyboard shortcuts...": "キーボードショートカットを編集...",
  "Editor": "エディター",
  "Editor engine": "エディターエンジン",
  "Encoding of new files": "新しいファイルのエンコーディング",
  "Enter selects; Torvane restarts in that language.": "Enter で選択。Torvane はその言語で再起動します。",
  "Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).":
    "ブラウザーの Ctrl+ / Ctrl- のようにすべてが拡大します。エディターのフォントには独自のサイズがあります（エディター）。",
  "Files > File history shows them and restores one. Kept in Torvane, not next to your files.":
    "「ファイル > ファイル履歴」で表示して復元できます。ファイルの横ではなく Torvane 内に保存されます。",
  "Font size": "フォントサイズ",
  "Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.":
    "PATH にインストールされた言語サーバー（typescript-language-server、pylsp、rust-analyzer...）による補完。",
  "Interface language...": "表示言語...",
  "Keep the versions Torvane saves over (local history)": "Torvane が上書きする前の版を保存（ローカル履歴）",
  "Keys and system": "キーとシステム",
  "Line endings of new files": "新しいファイルの改行コード",
  "Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.":
    "プレーンテキスト、Markdown、HTML、LaTeX などのファイルで、16 万 3 千語の英語辞書にない単語に印を付けます。印の付いた単語を右クリックすると候補が出ます。",
  "New (recommended)": "新しいエンジン（推奨）",
  "Open file types with Torvane from Explorer (desktop app).": "エクスプローラーからファイルの種類を Torvane で開きます（デスクトップアプリ）。",
  "Open the same folder again at start": "起動時に同じフォルダーを再び開く",
  "Reload files changed by other programs": "他のプログラムが変更したファイルを再読み込み",
  "Remember open tabs and unsaved changes": "開いているタブと未保存の変更を記憶",
  "Reset": "リセット",
  "Reset all settings...": "すべての設定をリセット...",
  "Reset settings": "設定のリセット",
  "Reset skin, shortcuts, font size and remembered files? Your documents are not touched.":
    "スキン、ショートカット、フォントサイズ、記憶したファイルをリセットしますか？文書には触れません。",
  "Reset this section": "このセクションをリセット",
  "Settings": "設定",
  "Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.":
    "スキン、ショートカット、フォントサイズ、最近のファイル… 開いているタブと文書は残ります。",
  "The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.":
    "クラシックエンジンは Torvane 1.2 のもので、折りたたみ・補完・クローンはありません。切り替えると元に戻す履歴はリセットされます。",
  "The file and the symbol under the caret, above the text.": "テキストの上に、ファイルとカーソル位置のシンボル。",
  "The functions, types and headings of the file, in the sidebar; click one to jump to it.":
    "サイドバーにファイルの関数・型・見出し。クリックでその場所へ移動します。",
  "The workspace folder, its open folders and the sidebar come back with the tabs.":
    "ワークスペースのフォルダー、開いていたフォルダー、サイドバーがタブと一緒に戻ります。",
  "Torvane restarts in that language; your tabs come back.": "Torvane はその言語で再起動し、タブは戻ります。",
  "Use .editorconfig files": ".editorconfig ファイルを使用",
  "Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.":
    "使い慣れたショートカットを使えます: Notepad++（Ctrl+Q コメント、Ctrl+Shift+L 行削除...）または VS Code（Ctrl+D 次の一致、Alt+Up/Down 行の移動...）。自分の変更が優先されます。",
  "Versions kept per file": "ファイルごとに保存する版の数",
  "Window zoom": "ウィンドウのズーム",
  "Words of the document and the language after 2 letters; Ctrl+Space any time.": "2 文字入力後に文書と言語の単語を表示。Ctrl+Space でいつでも。",
  "Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.":
    "ツールメニューに自分のコマンドを: Python でファイルを実行、git status… それぞれにショートカット付き。",
  "Indentation, line endings and clean-ups on save from the project's .editorconfig": "プロジェクトの .editorconfig によるインデント、改行コード、保存時の整理",
};
