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
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "Портативный режим: настройки, сеанс и история хранятся в папке данных рядом с программой.",
  "Torvane failed to start: ": "Не удалось запустить Torvane: ",
  "Quick access": "Быстрый доступ",
  "Drag to resize the sidebar": "Перетащите, чтобы изменить ширину боковой панели",
};
