// Texts of the update check in this language.
export default {
  "Download": "Télécharger",
  "Torvane {v} is available": "Torvane {v} est disponible",
  "You have {c}. The download page has the new version.": "Vous avez la {c}. La page de téléchargement propose la nouvelle version.",
  "Update available": "Mise à jour disponible",
  "Download the new version": "Télécharger la nouvelle version",
};
