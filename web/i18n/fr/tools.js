// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "Le dossier de travail est introuvable.",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "Aucun terminal trouvé (essayés : x-terminal-emulator, gnome-terminal, konsole, xterm ...).",
  "No language server command": "Aucune commande de serveur de langage",
  "Unknown language server command": "Commande de serveur de langage inconnue",
  "The language server's folder must be an absolute path": "Le dossier du serveur de langage doit être un chemin absolu",
  "The language server is not running": "Le serveur de langage n’est pas en cours d’exécution",
  "No stdin for the language server": "Pas d’entrée standard pour le serveur de langage",
  "No stdout for the language server": "Pas de sortie standard pour le serveur de langage",
  "Cannot write to the language server: it stopped reading its input and was stopped":
    "Impossible d’écrire au serveur de langage : il ne lisait plus son entrée et a été arrêté",
};
