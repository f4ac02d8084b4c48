// Texts of the update check in this language.
export default {
  "Download": "Скачать",
  "Torvane {v} is available": "Доступна версия Torvane {v}",
  "You have {c}. The download page has the new version.": "У вас версия {c}. Новая версия есть на странице загрузки.",
  "Update available": "Доступно обновление",
  "Download the new version": "Скачать новую версию",
};
