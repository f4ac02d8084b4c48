// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "セッションのバックアップを保存できませんでした: {msg}",
  "Backups in web storage": "バックアップはウェブ保存領域に",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "バックアップ フォルダーに書き込めません（{msg}）。書き込めるようになるまで、未保存のテキストはウェブビューの保存領域に保持されます。",
  "Reopening your tabs...": "タブを開き直しています...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    "「{name}」の未保存のテキストを今は読み込めませんでした。バックアップは次回の起動まで残します。",
  "{n} tab of the last session could not be restored.": "前回のセッションのタブ {n} 個を復元できませんでした。",
  "{n} tabs of the last session could not be restored.": "前回のセッションのタブ {n} 個を復元できませんでした。",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    "「{name}」の未保存の変更を復元できませんでした。タブにはディスク上のファイルを表示しています。",
  "Torvane will reopen your tabs, unsaved changes included": "Torvane は未保存の変更も含めてタブを開き直します",
  "Forget unsaved changes?": "未保存の変更を破棄しますか?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "バックアップにタブ {n} 個分の未保存のテキストがあります。オフにすると完全に削除されます。",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "バックアップにタブ {n} 個分の未保存のテキストがあります。オフにすると完全に削除されます。",
  "Switch off": "オフにする",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "開いているタブは記憶されなくなりました。終了時に Torvane が未保存の変更について確認します",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    "「{name}」は別のプログラムによって削除または移動されました。タブは残ります。保存するとファイルをもう一度書き込みます。",
  '"{name}" was deleted or moved by another program.': "「{name}」は別のプログラムによって削除または移動されました。",
  "File changed on disk": "ディスク上のファイルが変更されました",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    "「{name}」は別のプログラムによって変更されましたが、ここには未保存の変更があります。自分の版を残しますか、それともディスクから読み込み直しますか?",
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "「{name}」は、別のプログラムによって別のファイル「{target}」を指すように変えられたリンクで、ここには未保存の変更があります。自分の版を残しますか（保存するとそのファイルに書き込まれます）、それともそのファイルを読み込み直しますか?",
  "Keep mine": "自分の版を残す",
  "Reload from disk": "ディスクから読み込み直す",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    "「{name}」は別の内容でディスクに戻りました。タブ内のあなたの版は未保存のまま残します。",
  '"{name}" was changed by another program and has been reloaded.': "「{name}」は別のプログラムによって変更されたため、読み込み直しました。",
  "Files changed by other programs are reloaded": "別のプログラムが変更したファイルを読み込み直します",
  "Files changed by other programs are no longer checked": "別のプログラムが変更したファイルを確認しなくなりました",
  "Close this browser tab or window to exit.": "終了するには、このブラウザーのタブかウィンドウを閉じてください。",
  "Settings not kept": "設定を保存できません",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "Web ビューのストレージに書き込めません ({msg})。書き込めるようになるまで設定と開いているタブの一覧は保存されず、その間、未保存テキストのバックアップは削除されません。",
  "Unsaved text found": "未保存のテキストが見つかりました",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "前回のセッションが保存したタブ一覧にない未保存テキストのバックアップがあります。新しいタブで開きますか?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "前回のセッションが保存したタブ一覧にない未保存テキストのバックアップが {n} 件あります。新しいタブで開きますか?",
  "Recovered text": "復元したテキスト",
};
