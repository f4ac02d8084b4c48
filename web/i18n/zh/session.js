// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "无法保存会话备份：{msg}",
  "Backups in web storage": "备份存于网页存储",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "无法写入备份文件夹（{msg}）；未保存的文本暂存在网页视图的存储中，直到可以写入为止。",
  "Reopening your tabs...": "正在重新打开你的标签页...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.': "“{name}”未保存的文本现在无法读取；其备份会保留到下次启动。",
  "{n} tab of the last session could not be restored.": "上次会话有 {n} 个标签页无法恢复。",
  "{n} tabs of the last session could not be restored.": "上次会话有 {n} 个标签页无法恢复。",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.': "“{name}”未保存的更改无法恢复；该标签页显示磁盘上的文件。",
  "Torvane will reopen your tabs, unsaved changes included": "Torvane 将重新打开你的标签页，包括未保存的更改",
  "Forget unsaved changes?": "丢弃未保存的更改？",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.": "备份中保存着 {n} 个标签页未保存的文本。关闭此项会将其永久删除。",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.": "备份中保存着 {n} 个标签页未保存的文本。关闭此项会将其永久删除。",
  "Switch off": "关闭",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit": "不再记住打开的标签页；退出时 Torvane 会询问未保存的更改",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    "“{name}”已被其他程序删除或移动。标签页会保留：保存它即可重新写入文件。",
  '"{name}" was deleted or moved by another program.': "“{name}”已被其他程序删除或移动。",
  "File changed on disk": "磁盘上的文件已更改",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    "“{name}”已被其他程序更改，而这里有未保存的更改。保留你的版本，还是从磁盘重新加载文件？",
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "“{name}”是一个链接，已被其他程序指向另一个文件“{target}”，而这里有未保存的更改。保留你的版本（保存时写入那个文件），还是重新加载那个文件？",
  "Keep mine": "保留我的",
  "Reload from disk": "从磁盘重新加载",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.': "“{name}”已回到磁盘但内容不同；标签页中你的版本保留为未保存。",
  '"{name}" was changed by another program and has been reloaded.': "“{name}”已被其他程序更改，并已重新加载。",
  "Files changed by other programs are reloaded": "会重新加载被其他程序更改的文件",
  "Files changed by other programs are no longer checked": "不再检查被其他程序更改的文件",
  "Close this browser tab or window to exit.": "要退出，请关闭此浏览器标签页或窗口。",
  "Settings not kept": "设置未保存",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "无法写入网页视图的存储（{msg}）；在可以写入之前，设置和打开的标签列表不会保存，期间也不会删除未保存文本的备份。",
  "Unsaved text found": "发现未保存的文本",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "有一份未保存文本的备份不在上次会话保存的标签列表中。要在新标签中打开吗？",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "有 {n} 份未保存文本的备份不在上次会话保存的标签列表中。要在新标签中打开它们吗？",
  "Recovered text": "恢复的文本",
};
