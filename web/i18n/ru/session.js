// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "Не удалось сохранить резервную копию сеанса: {msg}",
  "Backups in web storage": "Копии в веб-хранилище",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "Не удаётся записать в папку резервных копий ({msg}); несохранённый текст хранится в хранилище веб-представления, пока запись невозможна.",
  "Reopening your tabs...": "Открываем ваши вкладки снова...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    "Несохранённый текст «{name}» сейчас не удалось прочитать; его копия сохранена до следующего запуска.",
  "{n} tab of the last session could not be restored.": "Не удалось восстановить вкладок прошлого сеанса: {n}.",
  "{n} tabs of the last session could not be restored.": "Не удалось восстановить вкладок прошлого сеанса: {n}.",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    "Несохранённые изменения «{name}» не удалось восстановить; во вкладке показан файл с диска.",
  "Torvane will reopen your tabs, unsaved changes included": "Torvane снова откроет ваши вкладки вместе с несохранёнными изменениями",
  "Forget unsaved changes?": "Забыть несохранённые изменения?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "Резервные копии хранят несохранённый текст вкладок: {n}. Отключение удалит их навсегда.",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "Резервные копии хранят несохранённый текст вкладок: {n}. Отключение удалит их навсегда.",
  "Switch off": "Отключить",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "Открытые вкладки больше не запоминаются; при выходе Torvane спросит о несохранённых изменениях",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    "«{name}» удалён или перемещён другой программой. Вкладка остаётся: сохраните её, чтобы снова записать файл.",
  '"{name}" was deleted or moved by another program.': "«{name}» удалён или перемещён другой программой.",
  "File changed on disk": "Файл изменён на диске",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    "«{name}» изменён другой программой, а здесь в нём есть несохранённые изменения. Оставить вашу версию или загрузить файл с диска заново?",
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "«{name}» — ссылка, которую другая программа направила на другой файл, «{target}», а здесь в нём есть несохранённые изменения. Оставить вашу версию (сохранение запишет её в этот файл) или загрузить этот файл заново?",
  "Keep mine": "Оставить мою",
  "Reload from disk": "Загрузить с диска",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    "«{name}» снова на диске, но с другим содержимым; ваша версия во вкладке остаётся несохранённой.",
  '"{name}" was changed by another program and has been reloaded.': "«{name}» изменён другой программой и загружен заново.",
  "Files changed by other programs are reloaded": "Файлы, изменённые другими программами, загружаются заново",
  "Files changed by other programs are no longer checked": "Файлы, изменённые другими программами, больше не проверяются",
  "Close this browser tab or window to exit.": "Чтобы выйти, закройте эту вкладку или окно браузера.",
  "Settings not kept": "Настройки не сохраняются",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "Не удаётся записать в хранилище веб-представления ({msg}); пока это невозможно, настройки и список открытых вкладок не сохраняются, а резервные копии несохранённого текста не удаляются.",
  "Unsaved text found": "Найден несохранённый текст",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "Резервной копии несохранённого текста нет в списке вкладок, сохранённом прошлым сеансом. Открыть её в новой вкладке?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "Резервных копий несохранённого текста ({n}) нет в списке вкладок, сохранённом прошлым сеансом. Открыть их в новых вкладках?",
  "Recovered text": "Восстановленный текст",
};
