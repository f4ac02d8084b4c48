// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "Cette fonction nécessite l’application de bureau.",
  "Cancelled": "Annulé",
  "Close": "Fermer",
  "OK": "OK",
  "Cancel": "Annuler",
  "Type to filter...": "Tapez pour filtrer...",
  "Nothing matches.": "Aucun résultat.",
  "Preparing...": "Préparation...",
  "Cancel (Esc)": "Annuler (Échap)",
  "{done} / {total} items": "{done} / {total} éléments",
  "{done} / {total} bytes": "{done} / {total} octets",
  "Portable": "Portable",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "Mode portable : les paramètres, la session et l’historique sont conservés dans un dossier de données à côté du programme.",
  "Torvane failed to start: ": "Échec du démarrage de Torvane : ",
  "Quick access": "Accès rapide",
  "Drag to resize the sidebar": "Faites glisser pour redimensionner la barre latérale",
};
