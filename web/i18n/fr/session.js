// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "Impossible d’enregistrer la sauvegarde de session : {msg}",
  "Backups in web storage": "Sauvegardes dans le stockage web",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "Impossible d’écrire dans le dossier des sauvegardes ({msg}) ; le texte non enregistré est gardé dans le stockage de la vue web en attendant.",
  "Reopening your tabs...": "Réouverture de vos onglets...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    "Le texte non enregistré de « {name} » n’a pas pu être lu ; sa sauvegarde est conservée pour le prochain démarrage.",
  "{n} tab of the last session could not be restored.": "{n} onglet de la dernière session n’a pas pu être restauré.",
  "{n} tabs of the last session could not be restored.": "{n} onglets de la dernière session n’ont pas pu être restaurés.",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    "Les modifications non enregistrées de « {name} » n’ont pas pu être récupérées ; l’onglet affiche le fichier sur le disque.",
  "Torvane will reopen your tabs, unsaved changes included": "Torvane rouvrira vos onglets, modifications non enregistrées comprises",
  "Forget unsaved changes?": "Oublier les modifications non enregistrées ?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "Une sauvegarde contient le texte non enregistré de {n} onglet. Désactiver cette option la supprime définitivement.",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "Des sauvegardes contiennent le texte non enregistré de {n} onglets. Désactiver cette option les supprime définitivement.",
  "Switch off": "Désactiver",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "Les onglets ouverts ne sont plus mémorisés ; Torvane demande quoi faire des modifications non enregistrées à la fermeture",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    "« {name} » a été supprimé ou déplacé par un autre programme. L’onglet est conservé : enregistrez-le pour réécrire le fichier.",
  '"{name}" was deleted or moved by another program.': "« {name} » a été supprimé ou déplacé par un autre programme.",
  "File changed on disk": "Fichier modifié sur le disque",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    "« {name} » a été modifié par un autre programme, et il a ici des modifications non enregistrées. Garder votre version, ou recharger le fichier depuis le disque ?",
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "« {name} » est un lien qu’un autre programme a fait pointer vers un autre fichier, « {target} », et il a ici des modifications non enregistrées. Garder votre version (l’enregistrement l’écrit dans ce fichier), ou recharger ce fichier ?",
  "Keep mine": "Garder la mienne",
  "Reload from disk": "Recharger depuis le disque",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    "« {name} » est de retour sur le disque avec un autre contenu ; votre version dans l’onglet est gardée comme non enregistrée.",
  '"{name}" was changed by another program and has been reloaded.': "« {name} » a été modifié par un autre programme et a été rechargé.",
  "Files changed by other programs are reloaded": "Les fichiers modifiés par d’autres programmes sont rechargés",
  "Files changed by other programs are no longer checked": "Les fichiers modifiés par d’autres programmes ne sont plus vérifiés",
  "Close this browser tab or window to exit.": "Fermez cet onglet ou cette fenêtre du navigateur pour quitter.",
  "Settings not kept": "Réglages non conservés",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "Le stockage de la vue web ne peut pas être écrit ({msg}) ; les réglages et la liste des onglets ouverts ne sont pas conservés tant qu’il ne le peut pas, et aucune sauvegarde du texte non enregistré n’est supprimée entre-temps.",
  "Unsaved text found": "Texte non enregistré trouvé",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "Une sauvegarde de texte non enregistré ne figure pas dans la liste des onglets conservée par la dernière session. L’ouvrir dans un nouvel onglet ?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "{n} sauvegardes de texte non enregistré ne figurent pas dans la liste des onglets conservée par la dernière session. Les ouvrir dans de nouveaux onglets ?",
  "Recovered text": "Texte récupéré",
};
