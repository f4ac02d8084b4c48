// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "Introuvable",
  "Access denied": "Accès refusé",
  "Already exists": "Existe déjà",
  "The folder is not empty": "Le dossier n’est pas vide",
  "The drive is read-only": "Le lecteur est en lecture seule",
  "The disk is full": "Le disque est plein",
  "The file is in use by another program": "Le fichier est utilisé par un autre programme",
  "Bad drive": "Lecteur non valide",
  "Invalid path": "Chemin non valide",
  "The path is too long for the system": "Le chemin est trop long pour le système",
  "Is a folder": "C’est un dossier",
  "Not a regular file": "Ce n’est pas un fichier ordinaire",
  "A folder with this name exists": "Un dossier portant ce nom existe déjà",
  "Refusing to delete a drive root": "Impossible de supprimer la racine d’un lecteur",
  "The source and the target are the same file": "La source et la cible sont le même fichier",
  "Cannot start the digests": "Impossible de démarrer le calcul des empreintes",
  "The command ended without an answer": "La commande s’est terminée sans réponse",
  "The answer is no longer there": "La réponse n’est plus disponible",
  "No app data folder": "Aucun dossier de données de l’application",
  "Only http(s) links can be opened": "Seuls les liens http(s) peuvent être ouverts",
};
