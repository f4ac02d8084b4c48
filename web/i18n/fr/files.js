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
  // The Encoding menu and the status bar's encoding fields
  '"{name}" already uses {eol} line endings.': "« {name} » utilise déjà des fins de ligne {eol}.",
  '"{name}" has unsaved changes. Reopening it from disk drops them.':
    "« {name} » a des modifications non enregistrées. Le rouvrir depuis le disque les abandonne.",
  '"{name}" is already {enc}.': "« {name} » est déjà en {enc}.",
  '"{name}" will be saved as {enc}': "« {name} » sera enregistré en {enc}",
  '"{name}" will be saved with {eol} line endings': "« {name} » sera enregistré avec des fins de ligne {eol}",
  "Convert anyway": "Convertir quand même",
  "Convert to encoding": "Convertir dans un encodage",
  "Keeps the text and changes how the file is saved (on the next save).":
    "Garde le texte et change la façon d’enregistrer le fichier (au prochain enregistrement).",
  "Line endings": "Fins de ligne",
  "Only a file saved on disk can be reopened. Use Convert to encoding to change how this document is saved.":
    "Seul un fichier enregistré sur le disque peut être rouvert. Utilisez Convertir dans un encodage pour changer la façon d’enregistrer ce document.",
  "Reads the file again from disk in this encoding. Use it when accented letters look wrong.":
    "Relit le fichier depuis le disque dans cet encodage. À utiliser quand les lettres accentuées s’affichent mal.",
  "Reopen": "Rouvrir",
  "Reopen with encoding": "Rouvrir avec un encodage",
  "Reopened as {enc}": "Rouvert en {enc}",
  'Some bytes of "{name}" are not valid UTF-8 and show as �. Saving would write � instead of them.':
    "Certains octets de « {name} » ne sont pas de l’UTF-8 valide et s’affichent comme �. L’enregistrement écrirait � à leur place.",
  "Unix (LF)": "Unix (LF)",
  "Windows (CRLF)": "Windows (CRLF)",
  "classic Mac (CR)": "Mac classique (CR)",
  "save it differently": "l’enregistrer autrement",
  "the text looks wrong": "le texte s’affiche mal",
  '{enc} cannot store {n} character(s) of "{name}": {chars}. They would be saved as "?".':
    "{enc} ne peut pas stocker {n} caractère(s) de « {name} » : {chars}. Ils seraient enregistrés comme « ? ».",
};
