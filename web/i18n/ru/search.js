// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "Поиск остановлен: регулярное выражение выполняется слишком долго. Попробуйте более простой шаблон.",
};
