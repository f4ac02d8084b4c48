// Texts of this area in this language: English text -> translation.
// Local history, EditorConfig and the workspace tree.
export default {
  ".editorconfig files are used": "Les fichiers .editorconfig sont utilisés",
  ".editorconfig files are ignored": "Les fichiers .editorconfig sont ignorés",
  "before Replace in files": "avant Remplacer dans les fichiers",
  "before a save": "avant un enregistrement",
  "This version is no longer available.": "Cette version n’est plus disponible.",
  "Too different from the current text to show the changes; it can still be restored.":
    "Trop différente du texte actuel pour montrer les changements ; elle peut quand même être restaurée.",
  "Same as the current text.": "Identique au texte actuel.",
  "Since this version: +{a} lines, -{r} lines (green = in the current text, red = only in this version)":
    "Depuis cette version : +{a} lignes, -{r} lignes (vert = dans le texte actuel, rouge = seulement dans cette version)",
  "line": "ligne",
  "Versions": "Versions",
  "File history: {name}": "Historique du fichier : {name}",
  "Restore this version": "Restaurer cette version",
  "The huge-file viewer keeps no history: the file is never changed here.":
    "La visionneuse de gros fichiers ne garde pas d’historique : le fichier n’y est jamais modifié.",
  "The hex viewer keeps no history: the file is never changed here.":
    "La visionneuse hexadécimale ne garde pas d’historique : le fichier n’y est jamais modifié.",
  '"{name}" is not saved to a file yet: there is no history.': "« {name} » n’est pas encore enregistré dans un fichier : il n’y a pas d’historique.",
  'No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.':
    "Pas encore de version antérieure de « {name} ». Torvane garde la version du disque chaque fois qu’il l’écrase.",
  "Local history is off (Settings > Files).": "L’historique local est désactivé (Réglages > Fichiers).",
  "Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.":
    "Version restaurée dans l’onglet. Enregistrez pour l’écrire dans le fichier, ou Ctrl+Z pour revenir en arrière.",
  "Delete local history": "Supprimer l’historique local",
  "Delete every kept version of every file? The files themselves are not touched.":
    "Supprimer toutes les versions gardées de tous les fichiers ? Les fichiers eux-mêmes ne sont pas touchés.",
  "Delete": "Supprimer",
  "Local history deleted.": "Historique local supprimé.",
  "A workspace needs the desktop app.": "Un espace de travail nécessite l’application de bureau.",
  "Open a folder as a workspace": "Ouvrir un dossier comme espace de travail",
  "Workspace: {path}": "Espace de travail : {path}",
  "click to show or hide the sidebar": "cliquer pour afficher ou masquer la barre latérale",
  "Workspace: {name}": "Espace de travail : {name}",
  "Workspace closed: {name}": "Espace de travail fermé : {name}",
  "No folder is open. Files > Open folder... starts a workspace.": "Aucun dossier n’est ouvert. Fichiers > Ouvrir un dossier... démarre un espace de travail.",
  'A name cannot contain \\ / : * ? " < > |.': 'Un nom ne peut pas contenir \\ / : * ? " < > |.',
  "New file...": "Nouveau fichier...",
  "New folder...": "Nouveau dossier...",
  "Refresh": "Actualiser",
  "Collapse all": "Tout replier",
  "Workspace files": "Fichiers de l’espace de travail",
  "This folder is empty.": "Ce dossier est vide.",
  "Open this folder?": "Ouvrir ce dossier ?",
  '"{name}" usually holds thousands of files (dependencies or build output). Opening it in the tree can be slow.':
    "« {name} » contient souvent des milliers de fichiers (dépendances ou résultats de compilation). L’ouvrir dans l’arborescence peut être lent.",
  "New folder": "Nouveau dossier",
  "New file": "Nouveau fichier",
  "Name:": "Nom :",
  '"{name}" already exists here.': "« {name} » existe déjà ici.",
  "Rename": "Renommer",
  "New name:": "Nouveau nom :",
  "This file cannot be renamed here.": "Ce fichier ne peut pas être renommé ici.",
  'Delete the folder "{name}" and everything in it? It goes to the recycle bin when the system has one.':
    "Supprimer le dossier « {name} » et tout son contenu ? Il va dans la corbeille quand le système en a une.",
  'Delete "{name}"? It goes to the recycle bin when the system has one.': "Supprimer « {name} » ? Il va dans la corbeille quand le système en a une.",
  "{n} open tab is in there: it keeps its text, but saving it will write the file back.":
    "{n} onglet ouvert s’y trouve : il garde son texte, mais l’enregistrer réécrira le fichier.",
  "{n} open tabs are in there: they keep their text, but saving one will write the file back.":
    "{n} onglets ouverts s’y trouvent : ils gardent leur texte, mais en enregistrer un réécrira le fichier.",
  "Rename...": "Renommer...",
  "Delete...": "Supprimer...",
  "Copy path": "Copier le chemin",
  "Show in the file manager": "Afficher dans le gestionnaire de fichiers",
};
