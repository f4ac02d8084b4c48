// Texts of the language-server client in this language.
export default {
  "Language server on": "Serveur de langage activé",
  "Language server off": "Serveur de langage désactivé",
  "The language server for {language} exited.": "Le serveur de langage pour {language} s'est arrêté.",
  "The language server was stopped.": "Le serveur de langage a été arrêté.",
  "The language server did not answer in time.": "Le serveur de langage n'a pas répondu à temps.",
  "Cannot start the language server for {language}: {error}": "Impossible de démarrer le serveur de langage pour {language} : {error}",
  "Turn the language server on first (Config > Settings).": "Activez d'abord le serveur de langage (Configuration > Paramètres).",
  "No language server for {language}.": "Aucun serveur de langage pour {language}.",
  "The language server for {language} cannot do this.": "Le serveur de langage pour {language} ne sait pas faire cela.",
  "No definition found.": "Aucune définition trouvée.",
  "Nothing to rename here.": "Rien à renommer ici.",
  "Cannot open {name}.": "Impossible d'ouvrir {name}.",
  "Rename symbol": "Renommer le symbole",
  "New name:": "Nouveau nom :",
  "{n} change in {files} file(s): review and save.": "{n} modification dans {files} fichier(s) : vérifiez puis enregistrez.",
  "{n} changes in {files} file(s): review and save.": "{n} modifications dans {files} fichier(s) : vérifiez puis enregistrez.",
};
