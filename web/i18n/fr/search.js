// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "La recherche a été arrêtée : l’expression régulière prend trop de temps. Essayez un motif plus simple.",
};
