// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "Не найдено",
  "Access denied": "Доступ запрещён",
  "Already exists": "Уже существует",
  "The folder is not empty": "Папка не пуста",
  "The drive is read-only": "Диск доступен только для чтения",
  "The disk is full": "Диск заполнен",
  "The file is in use by another program": "Файл используется другой программой",
  "Bad drive": "Недопустимый диск",
  "Invalid path": "Недопустимый путь",
  "The path is too long for the system": "Путь слишком длинный для системы",
  "Is a folder": "Это папка",
  "Not a regular file": "Это не обычный файл",
  "A folder with this name exists": "Папка с таким именем уже существует",
  "Refusing to delete a drive root": "Нельзя удалить корневую папку диска",
  "The source and the target are the same file": "Источник и цель — один и тот же файл",
  "Cannot start the digests": "Не удалось начать вычисление контрольных сумм",
  "The command ended without an answer": "Команда завершилась без ответа",
  "The answer is no longer there": "Ответ больше недоступен",
  "No app data folder": "Нет папки данных приложения",
  "Only http(s) links can be opened": "Открывать можно только ссылки http(s)",
};
