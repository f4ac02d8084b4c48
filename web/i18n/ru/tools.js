// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "Рабочая папка не найдена.",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "Программа терминала не найдена (проверены x-terminal-emulator, gnome-terminal, konsole, xterm ...).",
  "No language server command": "Нет команды языкового сервера",
  "Unknown language server command": "Неизвестная команда языкового сервера",
  "The language server's folder must be an absolute path": "Папка языкового сервера должна быть задана абсолютным путём",
  "The language server is not running": "Языковой сервер не запущен",
  "No stdin for the language server": "Нет стандартного ввода для языкового сервера",
  "No stdout for the language server": "Нет стандартного вывода для языкового сервера",
  "Cannot write to the language server: it stopped reading its input and was stopped":
    "Не удаётся записать в языковой сервер: он перестал читать ввод и был остановлен",
};
