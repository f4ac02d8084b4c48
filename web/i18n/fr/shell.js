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
  "Portable mode: settings, session and history are kept in a data folder next to the program.":
    "Mode portable : les paramètres, la session et l’historique sont conservés dans un dossier de données à côté du programme.",
  "Torvane failed to start: ": "Échec du démarrage de Torvane : ",
  "Quick access": "Accès rapide",
  "Drag to resize the sidebar": "Faites glisser pour redimensionner la barre latérale",
  // Help, the guide and the About box
  "A fast, professional, skinnable text and code editor.": "Un éditeur de texte et de code rapide, professionnel et personnalisable par thèmes.",
  "Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.":
    "Construit avec les technologies du web (CodeMirror 6 dans une vue web native), pour Windows, macOS et Linux.",
  "Contents": "Sommaire",
  "Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.":
    "Tout fonctionne au clavier. Les raccourcis se changent dans Configuration > Modifier les raccourcis clavier.",
  "Torvane help": "Aide de Torvane",
  "Version {v}": "Version {v}",
  // The file-associations dialog
  "Associate selected": "Associer la sélection",
  "Associated": "Associées",
  "Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.":
    "Les associations sont propres à chaque utilisateur et ne demandent pas de droits d’administrateur. Windows peut vous demander de confirmer les types de fichiers protégés. Les gestionnaires d’origine sont sauvegardés avant tout changement et peuvent être restaurés ici.",
  "Config and data": "Configuration et données",
  "File associations": "Associations de fichiers",
  "File associations can only be managed by the desktop app on Windows.":
    "Les associations de fichiers ne se gèrent que depuis l’application de bureau sous Windows.",
  "Nothing to do.": "Rien à faire.",
  "Restore all originals": "Tout restaurer à l’origine",
  "Restore selected": "Restaurer la sélection",
  "Restored": "Restaurées",
  "Select none": "Ne rien sélectionner",
  "Source code": "Code source",
  "Text documents": "Documents texte",
  "Web and markup": "Web et balisage",
  "changed by another app": "modifié par une autre application",
  "no default app": "aucune application par défaut",
  "none": "aucun",
  "opened with Torvane": "ouvert avec Torvane",
  "original: {n}": "origine : {n}",
  "unknown": "inconnu",
  "{n} failed: {list}": "{n} en échec : {list}",
  "{verb}: {list}": "{verb} : {list}",
  // The settings dialog
  "0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.":
    "0 le désactive. Les fichiers enregistrés sur le disque sont réenregistrés tant qu’ils ont des modifications ; les onglets sans fichier ne sont pas touchés.",
  "A command line in the status bar: type a command name and press Enter.":
    "Une ligne de commande dans la barre d’état : tapez le nom d’une commande et appuyez sur Entrée.",
  "A scaled-down view of the whole document on the right; click it to jump.": "Une vue réduite de tout le document à droite ; cliquez pour y sauter.",
  "Appearance": "Apparence",
  "Autosave every N minutes": "Enregistrer automatiquement toutes les N minutes",
  "Autosave when the window loses the focus": "Enregistrer automatiquement quand la fenêtre perd le focus",
  "Classic (1.2)": "Classique (1.2)",
  "Closing Torvane asks nothing; the next start brings everything back.": "Fermer Torvane ne demande rien ; le prochain démarrage ramène tout.",
  "Delete all local history...": "Supprimer tout l’historique local...",
  "Edit keyboard shortcuts...": "Modifier les raccourcis clavier...",
  "Editor": "Éditeur",
  "Editor engine": "Moteur de l’éditeur",
  "Encoding of new files": "Encodage des nouveaux fichiers",
  "Enter selects; Torvane restarts in that language.": "Entrée sélectionne ; Torvane redémarre dans cette langue.",
  "Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).":
    "Tout grandit, comme Ctrl+ / Ctrl- dans un navigateur. La police de l’éditeur a sa propre taille (Éditeur).",
  "Files > File history shows them and restores one. Kept in Torvane, not next to your files.":
    "Fichiers > Historique du fichier les montre et en restaure une. Conservées dans Torvane, pas à côté de vos fichiers.",
  "Font size": "Taille de police",
  "Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.":
    "Intellisense d’un serveur de langage (typescript-language-server, pylsp, rust-analyzer...) installé dans le PATH.",
  "Interface language...": "Langue de l’interface...",
  "Keep the versions Torvane saves over (local history)": "Garder les versions que Torvane écrase (historique local)",
  "Keys and system": "Touches et système",
  "Line endings of new files": "Fins de ligne des nouveaux fichiers",
  "Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.":
    "Marque les mots qu’un dictionnaire anglais de 163 000 mots ne connaît pas, dans le texte brut, Markdown, HTML, LaTeX et fichiers semblables. Clic droit sur un mot marqué pour des suggestions.",
  "New (recommended)": "Nouveau (recommandé)",
  "Open file types with Torvane from Explorer (desktop app).": "Ouvrir des types de fichiers avec Torvane depuis l’Explorateur (application de bureau).",
  "Open the same folder again at start": "Rouvrir le même dossier au démarrage",
  "Reload files changed by other programs": "Recharger les fichiers modifiés par d’autres programmes",
  "Remember open tabs and unsaved changes": "Se souvenir des onglets ouverts et des modifications non enregistrées",
  "Reset": "Réinitialiser",
  "Reset all settings...": "Réinitialiser tous les réglages...",
  "Reset settings": "Réinitialiser les réglages",
  "Reset skin, shortcuts, font size and remembered files? Your documents are not touched.":
    "Réinitialiser le thème, les raccourcis, la taille de police et les fichiers mémorisés ? Vos documents ne sont pas touchés.",
  "Reset this section": "Réinitialiser cette section",
  "Settings": "Réglages",
  "Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.":
    "Thème, raccourcis, taille de police, fichiers récents... Vos onglets ouverts et vos documents sont conservés.",
  "The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.":
    "Le moteur classique est celui de Torvane 1.2 : ni pliage, ni complétion, ni clones. L’historique d’annulation repart de zéro au changement.",
  "The file and the symbol under the caret, above the text.": "Le fichier et le symbole sous le curseur, au-dessus du texte.",
  "The functions, types and headings of the file, in the sidebar; click one to jump to it.":
    "Les fonctions, types et titres du fichier, dans la barre latérale ; cliquez pour y aller.",
  "The workspace folder, its open folders and the sidebar come back with the tabs.":
    "Le dossier de l’espace de travail, ses dossiers ouverts et la barre latérale reviennent avec les onglets.",
  "Torvane restarts in that language; your tabs come back.": "Torvane redémarre dans cette langue ; vos onglets reviennent.",
  "Use .editorconfig files": "Utiliser les fichiers .editorconfig",
  "Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.":
    "Utilisez les raccourcis que vous connaissez : Notepad++ (Ctrl+Q commenter, Ctrl+Shift+L supprimer la ligne...) ou VS Code (Ctrl+D occurrence suivante, Alt+Haut/Bas déplacer la ligne...). Vos propres changements restent prioritaires.",
  "Versions kept per file": "Versions conservées par fichier",
  "Window zoom": "Zoom de la fenêtre",
  "Words of the document and the language after 2 letters; Ctrl+Space any time.": "Mots du document et du langage après 2 lettres ; Ctrl+Espace à tout moment.",
  "Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.":
    "Vos propres commandes dans le menu Outils : lancer le fichier avec Python, git status... chacune avec un raccourci.",
  "Indentation, line endings and clean-ups on save from the project's .editorconfig":
    "Indentation, fins de ligne et nettoyage à l’enregistrement d’après le .editorconfig du projet",
};
