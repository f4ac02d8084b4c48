// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "Для этого нужно настольное приложение.",
  "Cancelled": "Отменено",
  "Close": "Закрыть",
  "OK": "ОК",
  "Cancel": "Отмена",
  "Type to filter...": "Введите для фильтра...",
  "Nothing matches.": "Ничего не найдено.",
  "Preparing...": "Подготовка...",
  "Cancel (Esc)": "Отмена (Esc)",
  "{done} / {total} items": "{done} / {total} элементов",
  "{done} / {total} bytes": "{done} / {total} байт",
  "Portable": "Портативная версия",
  "Portable mode: settings, session and history are kept in a data folder next to the program.":
    "Портативный режим: настройки, сеанс и история хранятся в папке данных рядом с программой.",
  "Torvane failed to start: ": "Не удалось запустить Torvane: ",
  "Quick access": "Быстрый доступ",
  "Drag to resize the sidebar": "Перетащите, чтобы изменить ширину боковой панели",
  // Help, the guide and the About box
  "A fast, professional, skinnable text and code editor.": "Быстрый профессиональный редактор текста и кода со сменными темами.",
  "Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.":
    "Создан на веб-технологиях (CodeMirror 6 в нативном веб-представлении) для Windows, macOS и Linux.",
  "Contents": "Содержание",
  "Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.":
    "Всё работает с клавиатуры. Сочетания клавиш меняются в «Настройка > Изменить сочетания клавиш».",
  "Torvane help": "Справка Torvane",
  "Version {v}": "Версия {v}",
  // The file-associations dialog
  "Associate selected": "Связать выбранные",
  "Associated": "Связаны",
  "Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.":
    "Сопоставления задаются для пользователя и не требуют прав администратора. Windows может попросить подтвердить защищённые типы файлов. Исходные обработчики сохраняются перед любым изменением, и их можно вернуть здесь.",
  "Config and data": "Настройки и данные",
  "File associations": "Сопоставления файлов",
  "File associations can only be managed by the desktop app on Windows.": "Сопоставлениями файлов можно управлять только в настольном приложении в Windows.",
  "Nothing to do.": "Нечего делать.",
  "Restore all originals": "Вернуть все исходные",
  "Restore selected": "Вернуть выбранные",
  "Restored": "Восстановлены",
  "Select none": "Снять выбор",
  "Source code": "Исходный код",
  "Text documents": "Текстовые документы",
  "Web and markup": "Веб и разметка",
  "changed by another app": "изменено другим приложением",
  "no default app": "нет приложения по умолчанию",
  "none": "нет",
  "opened with Torvane": "открывается в Torvane",
  "original: {n}": "исходно: {n}",
  "unknown": "неизвестно",
  "{n} failed: {list}": "Не удалось ({n}): {list}",
  "{verb}: {list}": "{verb}: {list}",
  // The settings dialog
  "0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.":
    "0 — выключено. Файлы на диске сохраняются снова, пока в них есть несохранённые изменения; вкладки без файла не трогаются.",
  "A command line in the status bar: type a command name and press Enter.": "Командная строка в строке состояния: введите имя команды и нажмите Enter.",
  "A scaled-down view of the whole document on the right; click it to jump.": "Уменьшенный вид всего документа справа; щёлкните, чтобы перейти.",
  "Appearance": "Внешний вид",
  "Autosave every N minutes": "Автосохранение каждые N минут",
  "Autosave when the window loses the focus": "Автосохранение при потере фокуса окном",
  "Classic (1.2)": "Классический (1.2)",
  "Closing Torvane asks nothing; the next start brings everything back.": "При закрытии Torvane ничего не спрашивает; при следующем запуске всё вернётся.",
  "Delete all local history...": "Удалить всю локальную историю...",
  "Edit keyboard shortcuts...": "Изменить сочетания клавиш...",
  "Editor": "Редактор",
  "Editor engine": "Движок редактора",
  "Encoding of new files": "Кодировка новых файлов",
  "Enter selects; Torvane restarts in that language.": "Enter — выбрать; Torvane перезапустится на этом языке.",
  "Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).":
    "Увеличивается всё, как Ctrl+ / Ctrl- в браузере. У шрифта редактора свой размер (Редактор).",
  "Files > File history shows them and restores one. Kept in Torvane, not next to your files.":
    "«Файлы > История файла» показывает их и восстанавливает любую. Хранятся в Torvane, а не рядом с файлами.",
  "Font size": "Размер шрифта",
  "Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.":
    "Подсказки от языкового сервера (typescript-language-server, pylsp, rust-analyzer...), установленного в PATH.",
  "Interface language...": "Язык интерфейса...",
  "Keep the versions Torvane saves over (local history)": "Хранить версии, которые Torvane перезаписывает (локальная история)",
  "Keys and system": "Клавиши и система",
  "Line endings of new files": "Концы строк новых файлов",
  "Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.":
    "Отмечает слова, которых нет в английском словаре на 163 000 слов, в обычном тексте, Markdown, HTML, LaTeX и похожих файлах. Щёлкните отмеченное слово правой кнопкой, чтобы увидеть варианты.",
  "New (recommended)": "Новый (рекомендуется)",
  "Open file types with Torvane from Explorer (desktop app).": "Открывать типы файлов в Torvane из Проводника (настольное приложение).",
  "Open the same folder again at start": "Снова открывать ту же папку при запуске",
  "Reload files changed by other programs": "Перезагружать файлы, изменённые другими программами",
  "Remember open tabs and unsaved changes": "Помнить открытые вкладки и несохранённые изменения",
  "Reset": "Сбросить",
  "Reset all settings...": "Сбросить все настройки...",
  "Reset settings": "Сброс настроек",
  "Reset skin, shortcuts, font size and remembered files? Your documents are not touched.":
    "Сбросить тему, сочетания клавиш, размер шрифта и запомненные файлы? Ваши документы не затрагиваются.",
  "Reset this section": "Сбросить этот раздел",
  "Settings": "Настройки",
  "Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.":
    "Тема, сочетания клавиш, размер шрифта, недавние файлы... Открытые вкладки и документы сохраняются.",
  "The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.":
    "Классический движок — это движок Torvane 1.2: без сворачивания, автодополнения и клонов. При переключении история отмены начинается заново.",
  "The file and the symbol under the caret, above the text.": "Файл и символ под курсором, над текстом.",
  "The functions, types and headings of the file, in the sidebar; click one to jump to it.":
    "Функции, типы и заголовки файла на боковой панели; щёлкните, чтобы перейти.",
  "The workspace folder, its open folders and the sidebar come back with the tabs.":
    "Папка рабочей области, её раскрытые папки и боковая панель вернутся вместе с вкладками.",
  "Torvane restarts in that language; your tabs come back.": "Torvane перезапустится на этом языке; вкладки вернутся.",
  "Use .editorconfig files": "Использовать файлы .editorconfig",
  "Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.":
    "Используйте привычные сочетания: Notepad++ (Ctrl+Q — комментарий, Ctrl+Shift+L — удалить строку...) или VS Code (Ctrl+D — следующее вхождение, Alt+Вверх/Вниз — переместить строку...). Ваши изменения остаются поверх.",
  "Versions kept per file": "Версий на файл",
  "Window zoom": "Масштаб окна",
  "Words of the document and the language after 2 letters; Ctrl+Space any time.": "Слова документа и языка после 2 букв; Ctrl+Пробел в любой момент.",
  "Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.":
    "Ваши команды в меню «Инструменты»: запустить файл в Python, git status... у каждой своё сочетание клавиш.",
  "Indentation, line endings and clean-ups on save from the project's .editorconfig": "Отступы, концы строк и очистка при сохранении из .editorconfig проекта",
};
