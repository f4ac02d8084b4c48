// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "La búsqueda se detuvo: la expresión regular tarda demasiado. Pruebe un patrón más sencillo.",
};
