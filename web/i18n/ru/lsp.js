// Texts of the language-server client in this language.
export default {
  "Language server on": "Языковой сервер включён",
  "Language server off": "Языковой сервер выключен",
  "The language server for {language} exited.": "Языковой сервер для {language} завершил работу.",
  "The language server was stopped.": "Языковой сервер остановлен.",
  "The language server did not answer in time.": "Языковой сервер не ответил вовремя.",
  "Cannot start the language server for {language}: {error}": "Не удаётся запустить языковой сервер для {language}: {error}",
  "Turn the language server on first (Config > Settings).": "Сначала включите языковой сервер (Настройка > Параметры).",
  "No language server for {language}.": "Нет языкового сервера для {language}.",
  "The language server for {language} cannot do this.": "Языковой сервер для {language} этого не умеет.",
  "No definition found.": "Определение не найдено.",
  "Nothing to rename here.": "Здесь нечего переименовывать.",
  "Cannot open {name}.": "Не удаётся открыть {name}.",
  "Rename symbol": "Переименовать символ",
  "New name:": "Новое имя:",
  "{n} change in {files} file(s): review and save.": "Изменений: {n} в файлах: {files}. Проверьте и сохраните.",
  "{n} changes in {files} file(s): review and save.": "Изменений: {n} в файлах: {files}. Проверьте и сохраните.",
};
